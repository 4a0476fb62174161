/*
 * Draws two Qt Quick effects on the CPU as QImages: fitted, tinted pictures and blurred shadows.
 * In both items a changed property that affects the image, or a resize, asks for a polish;
 * updatePolish() then makes the new image, and the scene graph draws it through paint() or
 * updatePaintNode(). Picture files go through one cache for the whole process. It hands out
 * QImages that share their pixels, and by that sharing it tells which pictures are still held.
 * Shadows are not cached: each item keeps its own image together with its margin.
 */
#include "ui_effects.h"
#include "base/log_categories.h"
#include "page_memory.h"

#include <QCache>
#include <QDebug>
#include <QHash>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QtMath>
#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

namespace {
constexpr int kMaxDecodeSide = 4096;

// A reader of the picture at path. The format is named by the file's
// suffix, not probed: probing asks every image plugin installed (PDF, TIFF,
// WebP, ...), each loaded for it, before the first frame that shows a
// picture. A file its suffix does not open is probed after all.
struct PictureReader
{
    explicit PictureReader(const QString &path) : reader(path, QFileInfo(path).suffix().toLower().toLatin1())
    {
        reader.setAutoDetectImageFormat(false);
    }
    // The reader of a file its suffix did not open: probed by content.
    void probe()
    {
        // The reader knows its file name through its device, so the name is taken before the
        // device is dropped.
        const QString path = reader.fileName();
        reader.setDevice(nullptr);
        reader.setFileName(path);
        reader.setFormat(QByteArray());
        reader.setAutoDetectImageFormat(true);
    }
    QImageReader reader;
};

// Decoded pictures shared by every TintedImage on the UI thread: the same
// icon in every row of a list is decoded once per size and tint. Those no
// item shows any more go when the pages that showed them have gone.
struct PictureCache
{
    QHash<QString, QSize> naturalSizes; // an invalid size: unreadable
    QCache<QString, QImage> pictures{32 * 1024 * 1024}; // cost in bytes

    static PictureCache &instance()
    {
        static PictureCache cache;
        return cache;
    }

    PictureCache()
    {
        // The notifier outlives this cache (it lives for the process): the
        // connection goes with the cache, not with the notifier.
        m_releasing = QObject::connect(&PageMemory::instance(), &PageMemory::releasing, &PageMemory::instance(),
                                       [this] { dropUnshown(); });
    }
    ~PictureCache() { QObject::disconnect(m_releasing); }
    PictureCache(const PictureCache &) = delete;
    PictureCache &operator=(const PictureCache &) = delete;

    // Pictures that only the cache holds (no item draws them) go: a page
    // left does not keep its pictures, one opened again decodes them anew.
    void dropUnshown()
    {
        const QList<QString> keys = pictures.keys();
        for (const QString &key : keys) {
            const QImage *picture = pictures.object(key);
            // Items hold a QImage sharing the cached pixels, so a detached one has no holder but
            // the cache.
            if (picture && picture->isDetached())
                pictures.remove(key);
        }
    }

    QSize naturalSize(const QString &path, QString *error)
    {
        const auto it = naturalSizes.constFind(path);
        if (it != naturalSizes.cend())
            return *it;
        PictureReader named(path);
        QSize size = named.reader.size();
        if (!size.isValid()) {
            named.probe();
            size = named.reader.size();
        }
        // The error is given only on the call that reads the file. Later calls return the
        // remembered invalid size and leave error empty, so many items showing one unreadable path
        // log it once.
        if (!size.isValid())
            *error = named.reader.errorString();
        naturalSizes.insert(path, size);
        return size;
    }

    QImage picture(const QString &path, QSize decode, qreal ratio, const QColor &tint, QString *error)
    {
        // For example ":/a.png|2|48x48|ff112233". The ratio is in the key because it is stored in
        // the picture. No tint leaves the last part empty, while transparent black gives "0", so
        // the two stay apart.
        const QString key = path + QLatin1Char('|') + QString::number(ratio) + QLatin1Char('|')
                            + QString::number(decode.width()) + QLatin1Char('x')
                            + QString::number(decode.height()) + QLatin1Char('|')
                            + (tint.isValid() ? QString::number(tint.rgba(), 16) : QString());
        if (const QImage *hit = pictures.object(key))
            return *hit;
        PictureReader named(path);
        named.reader.setScaledSize(decode);
        QImage image = named.reader.read();
        if (image.isNull()) {
            named.probe();
            named.reader.setScaledSize(decode);
            image = named.reader.read();
        }
        // A failed decode is not cached, so the next call tries the file again.
        if (image.isNull()) {
            *error = named.reader.errorString();
            return {};
        }
        if (tint.isValid())
            image = TintedImage::tinted(image, tint);
        image.setDevicePixelRatio(ratio);
        // The cached copy shares its pixels with image. insert() deletes its object at once when
        // the cost is above the limit, so image is returned, not the cached pointer: 4096 x 4096
        // at 4 bytes is 64 MiB, twice the limit.
        pictures.insert(key, new QImage(image), int(std::min<qsizetype>(image.sizeInBytes(), INT_MAX)));
        return image;
    }

private:
    QMetaObject::Connection m_releasing;
};

qreal pixelRatio(const QQuickItem *item)
{
    return item->window() ? item->window()->effectiveDevicePixelRatio() : 1.0;
}
} // namespace

// ---------------------------------------------------------------- TintedImage

TintedImage::TintedImage(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void TintedImage::setSource(const QUrl &source)
{
    if (m_source == source)
        return;
    m_source = source;
    invalidate();
    emit sourceChanged();
}

void TintedImage::setFit(Fit fit)
{
    if (m_fit == fit)
        return;
    m_fit = fit;
    invalidate();
    emit fitChanged();
}

void TintedImage::setTint(const QColor &tint)
{
    if (m_tint == tint)
        return;
    m_tint = tint;
    invalidate();
    emit tintChanged();
}

void TintedImage::setAlignment(Qt::Alignment alignment)
{
    if (m_alignment == alignment)
        return;
    m_alignment = alignment;
    // Alignment moves the picture without resizing it, so no new decode is needed; paint() works
    // out the place anew.
    update();
    emit alignmentChanged();
}

void TintedImage::invalidate()
{
    // Only marks the item for updatePolish(), so setting source, fit and tint in a row costs one
    // decode.
    polish();
}

void TintedImage::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        invalidate();
}

void TintedImage::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickPaintedItem::itemChange(change, value);
    // Either change can bring another pixel ratio, and a picture is decoded for one ratio.
    if (change == ItemDevicePixelRatioHasChanged || change == ItemSceneChange)
        invalidate();
}

// Turns "qrc:/a/b.png" into ":/a/b.png" and a file URL into its path. Other schemes give an empty
// path, which updatePolish() takes as no picture, without a log line.
QString TintedImage::localPath() const
{
    if (m_source.scheme() == QLatin1String("qrc"))
        return QLatin1Char(':') + m_source.path();
    if (m_source.isLocalFile())
        return m_source.toLocalFile();
    return {};
}

// A 100 x 50 picture in an 80 x 80 box: Contain gives 80 x 40 at (0, 20), Cover gives 160 x 80 at
// (-40, 0), Fill gives the box itself. Left wins over right, and top over bottom.
QRectF TintedImage::placement(const QSizeF &natural, const QSizeF &box, Fit fit, Qt::Alignment alignment)
{
    if (natural.isEmpty() || box.isEmpty())
        return {};
    QSizeF size = box;
    if (fit != Fill)
        size = natural.scaled(box, fit == Contain ? Qt::KeepAspectRatio : Qt::KeepAspectRatioByExpanding);
    qreal x = (box.width() - size.width()) / 2;
    qreal y = (box.height() - size.height()) / 2;
    if (alignment & Qt::AlignLeft)
        x = 0;
    else if (alignment & Qt::AlignRight)
        x = box.width() - size.width();
    if (alignment & Qt::AlignTop)
        y = 0;
    else if (alignment & Qt::AlignBottom)
        y = box.height() - size.height();
    return {QPointF(x, y), size};
}

QImage TintedImage::tinted(const QImage &picture, const QColor &tint)
{
    // Source-in reads coverage from the alpha channel; a picture without one counts as fully
    // covered and becomes a plain block of the tint.
    QImage out = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter p(&out);
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(out.rect(), tint);
    return out;
}

// An item without a size of its own takes two rounds. Its box is empty in the first, so only the
// natural size is read; setImplicitSize() then resizes the item, and geometryChange() asks for the
// second round, which decodes.
void TintedImage::updatePolish()
{
    const bool wasReady = ready();
    const QSize oldNatural = m_naturalSize;
    const QString path = localPath();
    QImage picture;
    QSize natural;
    if (!path.isEmpty()) {
        PictureCache &cache = PictureCache::instance();
        QString error;
        natural = cache.naturalSize(path, &error);
        const QRectF target = placement(natural, size(), m_fit, m_alignment);
        if (natural.isValid() && !target.isEmpty()) {
            const qreal ratio = pixelRatio(this);
            // A 24 x 24 target at ratio 1.5 decodes at 36 x 36. The lower bound keeps very flat
            // pictures: 1000 x 1 fitted to a width of 100 is 0.1 high, which would round to 0.
            QSize decode = (target.size() * ratio).toSize().expandedTo(QSize(1, 1));
            decode = decode.boundedTo(QSize(kMaxDecodeSide, kMaxDecodeSide));
            picture = cache.picture(path, decode, ratio, m_tint, &error);
        }
        if (!error.isEmpty() && m_reportedBad != path) {
            m_reportedBad = path;
            qCWarning(lcUi).noquote() << "TintedImage: cannot read" << path << "-" << error;
        }
    }
    // Null after a failure, so an unreadable source does not keep showing the old picture.
    m_picture = picture;
    m_naturalSize = natural.isValid() ? natural : QSize();
    setImplicitSize(std::max(0, m_naturalSize.width()), std::max(0, m_naturalSize.height()));
    update();
    if (wasReady != ready() || oldNatural != m_naturalSize)
        emit readyChanged();
}

void TintedImage::paint(QPainter *painter)
{
    if (m_picture.isNull())
        return;
    const QRectF target = placement(m_naturalSize, size(), m_fit, m_alignment);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setClipRect(QRectF(QPointF(0, 0), size()));
    painter->drawImage(target, m_picture);
}

// ----------------------------------------------------------------- SoftShadow

SoftShadow::SoftShadow(QQuickItem *parent) : QQuickItem(parent)
{
    // Without this flag the scene graph does not call updatePaintNode().
    setFlag(ItemHasContents, true);
}

#define SOFT_SHADOW_SETTER(setter, member, type)  \
    void SoftShadow::setter(type v)               \
    {                                             \
        if (member == v)                          \
            return;                               \
        member = v;                               \
        invalidate();                             \
        emit shapeChanged();                      \
    }
SOFT_SHADOW_SETTER(setColor, m_color, const QColor &)
SOFT_SHADOW_SETTER(setCornerRadius, m_cornerRadius, qreal)
SOFT_SHADOW_SETTER(setBlurRadius, m_blurRadius, qreal)
SOFT_SHADOW_SETTER(setOffsetX, m_offsetX, qreal)
SOFT_SHADOW_SETTER(setOffsetY, m_offsetY, qreal)
SOFT_SHADOW_SETTER(setSpread, m_spread, qreal)
#undef SOFT_SHADOW_SETTER

void SoftShadow::invalidate()
{
    polish();
}

void SoftShadow::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        invalidate();
}

void SoftShadow::updatePolish()
{
    // A blurred shadow has no detail to lose: one pixel per point is enough,
    // and the texture is scaled up with linear filtering.
    m_image = render(size(), m_cornerRadius, m_blurRadius, m_spread, m_color, 1.0, &m_margin);
    // Makes updatePaintNode() upload the new image; otherwise an existing node would keep its old
    // texture.
    m_imageChanged = true;
    update();
}

namespace {
// Box sizes of three passes whose sum approximates a Gaussian of sigma.
std::vector<int> boxesForGauss(qreal sigma)
{
    const qreal ideal = std::sqrt(12 * sigma * sigma / 3 + 1);
    int lower = int(std::floor(ideal));
    if (lower % 2 == 0)
        --lower;
    const int upper = lower + 2;
    const qreal m = (12 * sigma * sigma - 3 * lower * lower - 4 * 3 * lower - 3 * 3) / (-4 * lower - 4);
    const int mRounded = int(std::round(m));
    std::vector<int> sizes;
    for (int i = 0; i < 3; ++i)
        sizes.push_back(i < mRounded ? lower : upper);
    return sizes;
}

// One box pass of radius r along rows (or columns), zero outside the image.
void boxPass(QImage &img, int r, bool horizontal)
{
    if (r <= 0)
        return;
    uchar *bits = img.bits();
    const qsizetype stride = img.bytesPerLine();
    const int w = img.width(), h = img.height();
    const int lines = horizontal ? h : w;
    const int len = horizontal ? w : h;
    const qsizetype lineStep = horizontal ? stride : 1;
    const qsizetype step = horizontal ? 1 : stride;
    // Results are written in place, so the sums read this copy and not pixels already blurred.
    std::vector<int> line(len);
    const int window = 2 * r + 1;
    for (int l = 0; l < lines; ++l) {
        uchar *p = bits + l * lineStep;
        for (int i = 0; i < len; ++i)
            line[i] = p[i * step];
        int sum = 0;
        for (int i = 0; i <= std::min(r, len - 1); ++i)
            sum += line[i];
        for (int i = 0; i < len; ++i) {
            // Dividing by the full window at the edges too makes pixels outside count as zero;
            // half the window is added to round to nearest.
            p[i * step] = uchar((sum + window / 2) / window);
            const int add = i + r + 1;
            const int sub = i - r;
            if (add < len)
                sum += line[add];
            if (sub >= 0)
                sum -= line[sub];
        }
    }
}
} // namespace

void SoftShadow::blurAlpha(QImage &alpha, qreal sigma)
{
    if (sigma <= 0 || alpha.isNull())
        return;
    for (int box : boxesForGauss(sigma)) {
        const int r = (box - 1) / 2;
        boxPass(alpha, r, true);
        boxPass(alpha, r, false);
    }
}

QImage SoftShadow::render(QSizeF size, qreal cornerRadius, qreal blurRadius, qreal spread,
                          const QColor &color, qreal scale, int *margin)
{
    *margin = 0;
    if (size.isEmpty() || !color.isValid() || color.alpha() == 0)
        return {};
    const qreal sigma = blurRadius > 0 ? blurRadius * 0.57735 + 0.5 : 0;
    // Blur 10 and spread 0 give sigma 6.27 and a margin of 19. At scale 1 the boxes are then 11,
    // 13 and 13, which reach 5 + 6 + 6 = 17 pixels, inside the margin. A negative spread does not
    // narrow it.
    const int m = int(std::ceil(3 * sigma + std::max<qreal>(spread, 0)));
    *margin = m;
    const QSizeF full(size.width() + 2 * m, size.height() + 2 * m);
    const QSize px = (full * scale).toSize().boundedTo(QSize(kMaxDecodeSide, kMaxDecodeSide));
    if (px.isEmpty())
        return {};
    QImage alpha(px, QImage::Format_Alpha8);
    alpha.fill(0);
    {
        // The inner block ends this painter before blurAlpha() writes to the same pixels.
        QPainter p(&alpha);
        p.setRenderHint(QPainter::Antialiasing);
        // Scales by the real pixel size, so rounding or the side limit squeezes the shape instead
        // of cutting it.
        p.scale(qreal(px.width()) / full.width(), qreal(px.height()) / full.height());
        const QRectF shape(m - spread, m - spread, size.width() + 2 * spread, size.height() + 2 * spread);
        const qreal r = std::max<qreal>(0, cornerRadius + spread);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawRoundedRect(shape, r, r);
    }
    blurAlpha(alpha, sigma * scale);

    QImage out(px, QImage::Format_ARGB32_Premultiplied);
    const int ca = color.alpha();
    for (int y = 0; y < px.height(); ++y) {
        const uchar *src = alpha.constScanLine(y);
        auto *dst = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < px.width(); ++x) {
            // The premultiplied format allows no channel above alpha, so alpha is worked out first
            // and the colour scaled by it. Coverage 128 with colour alpha 51 gives 26; adding 127
            // rounds to nearest.
            const int a = (src[x] * ca + 127) / 255;
            dst[x] = qRgba((color.red() * a + 127) / 255, (color.green() * a + 127) / 255,
                           (color.blue() * a + 127) / 255, a);
        }
    }
    return out;
}

QSGNode *SoftShadow::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    if (m_image.isNull() || !window()) {
        delete old;
        return nullptr;
    }
    auto *node = static_cast<QSGImageNode *>(old);
    if (!node) {
        node = window()->createImageNode();
        node->setOwnsTexture(true);
        // A new node has no texture, even when this image was already uploaded for an earlier
        // node.
        m_imageChanged = true;
    }
    if (m_imageChanged) {
        node->setTexture(window()->createTextureFromImage(m_image));
        m_imageChanged = false;
    }
    node->setFiltering(QSGTexture::Linear);
    // With margin 19 and offset (0, 4) the rect starts at (-19, -15) and is 38 wider and taller
    // than the item, so the shape inside keeps the item's size.
    node->setRect(QRectF(m_offsetX - m_margin, m_offsetY - m_margin,
                         width() + 2 * m_margin, height() + 2 * m_margin));
    return node;
}
