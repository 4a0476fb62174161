/*
 * Turns PDF pages into pictures without blocking the view: a model for a whole document, a
 * thumbnail of the first page and an item that paints a picture. The model has no rows until the
 * page count arrives, so requestPage() turns down every index before that. A finished render is
 * stored by page index and reported as a change of its row. The coroutines check m_alive after
 * their wait, before they touch a member.
 */
#include "pdf_pages_view.h"

#include "core/pdf_renderer.h"

#include <QPainter>
#include <cmath>

PdfPagesModel::PdfPagesModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

PdfPagesModel::~PdfPagesModel() = default;

int PdfPagesModel::rowCount(const QModelIndex &parent) const
{
    // The count of -1 for "not known yet" shows as no rows.
    return parent.isValid() ? 0 : qMax(0, m_count);
}

QVariant PdfPagesModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    switch (role) {
    case PageRole:
        return index.row();
    case ImageRole:
        return m_images.value(index.row());
    case ReadyRole:
        return m_images.contains(index.row());
    case HeightRatioRole: {
        // Height over width: the drawn page's, else the white sheet's.
        const QImage image = m_images.value(index.row());
        // The placeholder gives 707 / 500 = 1.414; a drawn page of 1000 by 1400 pixels gives 1.4.
        return image.isNull() || image.width() == 0 ? 1.0 / kPlaceholderRatio : double(image.height()) / image.width();
    }
    default:
        return {};
    }
}

QHash<int, QByteArray> PdfPagesModel::roleNames() const
{
    return {{PageRole, "page"}, {ImageRole, "image"}, {ReadyRole, "ready"}, {HeightRatioRole, "heightRatio"}};
}

void PdfPagesModel::setPath(const QString &path)
{
    if (path == m_path)
        return;
    m_path = path;
    emit pathChanged();
    if (m_count < 0 && !m_path.isEmpty())
        askCount();
}

void PdfPagesModel::setZoom(double zoom)
{
    // Limited before the comparison, so a request beyond 4 while the zoom is already 4 emits
    // nothing.
    const double clamped = qBound(1.0, zoom, kMaxZoom);
    if (qFuzzyCompare(clamped, m_zoom))
        return;
    m_zoom = clamped;
    emit zoomChanged();
}

void PdfPagesModel::pinchActive(bool active)
{
    if (active)
        m_pinchStart = m_zoom;
}

void PdfPagesModel::pinchScale(double scale)
{
    // The scale counts from the start of the pinch: from zoom 2, a scale of 1.5 gives 3, and 2.5
    // gives 5, cut to 4. Multiplying the current zoom would add up the steps.
    setZoom(m_pinchStart * scale);
}

int PdfPagesModel::pixelWidth(double logicalWidth, double pixelRatio)
{
    // 411 × 2.625 = 1078.875 becomes 1079.
    return int(std::round(logicalWidth * pixelRatio));
}

QCoro::Task<void> PdfPagesModel::askCount()
{
    const std::weak_ptr<bool> alive = m_alive;
    const int count = co_await PdfRenderer::pageCount(m_path);
    if (alive.expired())
        co_return;
    beginResetModel();
    m_count = count;
    endResetModel();
    emit countChanged();
}

void PdfPagesModel::requestPage(int index, int widthPixels)
{
    // A page is asked for once, at the first width known.
    if (index < 0 || index >= rowCount() || widthPixels <= 0 || m_requested.contains(index))
        return;
    // Marked before rendering begins, so a second call during the wait starts nothing. A call with
    // width 0 is not marked, and the row can ask again once it has a width.
    m_requested.insert(index, true);
    render(index, widthPixels);
}

QCoro::Task<void> PdfPagesModel::render(int index, int widthPixels)
{
    const std::weak_ptr<bool> alive = m_alive;
    const auto bytes = co_await PdfRenderer::renderPage(m_path, index, widthPixels);
    // A page that fails keeps the white sheet, since no image is stored for it.
    if (alive.expired() || !bytes)
        co_return;
    QImage image;
    if (!image.loadFromData(*bytes))
        co_return;
    m_images.insert(index, image);
    // The parameter hides the method index(), hence this->.
    emit dataChanged(this->index(index), this->index(index), {ImageRole, ReadyRole, HeightRatioRole});
    emit pageReady(index);
}

PdfThumbnailState::PdfThumbnailState(QObject *parent)
    : QObject(parent)
{
}

void PdfThumbnailState::setPath(const QString &path)
{
    if (path == m_path)
        return;
    m_path = path;
    emit pathChanged();
    refresh();
}

void PdfThumbnailState::setWidthPixels(int width)
{
    if (width == m_width)
        return;
    m_width = width;
    emit pathChanged();
    refresh();
}

void PdfThumbnailState::refresh()
{
    if (m_path.isEmpty()) {
        m_image = QImage();
        // Forgetting the key lets the same path and width be rendered again after the path was
        // empty.
        m_renderedKey.clear();
        emit imageChanged();
        return;
    }
    // Path and width together name a rendering, as in "a.pdf@200"; a repeated request for the same
    // pair is skipped.
    const QString key = m_path + u'@' + QString::number(m_width);
    if (m_width <= 0 || key == m_renderedKey)
        return;
    m_renderedKey = key;
    render(m_path, m_width);
}

// The path is taken by value, because m_path may change during the wait and is compared with it
// afterwards.
QCoro::Task<void> PdfThumbnailState::render(QString path, int width)
{
    const std::weak_ptr<bool> alive = m_alive;
    const auto bytes = co_await PdfRenderer::renderPage(path, 0, width);
    // A late picture of a previous path is dropped here.
    if (alive.expired() || path != m_path)
        co_return;
    QImage image;
    if (bytes)
        image.loadFromData(*bytes);
    // A failed render stores a null image, so the picture of the previous path does not stay.
    m_image = image;
    emit imageChanged();
}

PdfPageImage::PdfPageImage(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
}

void PdfPageImage::setImage(const QImage &image)
{
    // A page that has no new picture keeps the one it shows.
    if (image.isNull() && !m_image.isNull())
        return;
    m_image = image;
    emit imageChanged();
    update();
}

void PdfPageImage::paint(QPainter *painter)
{
    if (m_image.isNull())
        return;
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    // The picture is stretched to the item, so its proportions hold only when the item has the
    // same ratio.
    painter->drawImage(QRectF(0, 0, width(), height()), m_image);
}
