/*
 * Lays the timetable out page by page in points, rasterises each page and turns the rasters into
 * one PDF file. Pages keeps the pen position and decides when a page is full, and PageDrawer does
 * the painting and converts its image to packed RGB. The order is fixed: open a page, add rows,
 * draw the footer, finish the page, then take the pages. drawPages and exportPdf both follow it,
 * but exportPdf spells the steps out on a worker so that it can report progress between rows and
 * pages.
 */
#include "ramadan_pdf.h"
#include "base/log_categories.h"

#include "base/atomic_file.h"
#include "base/worker.h"

#include "build_settings.h"
#include "core/app_fonts.h"
#include "platform/app_directories.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QTextOption>
#include <chrono>
#include <cmath>
#include <qcoro/qcorofuture.h>

namespace {
// All sizes and positions are in points from the top left of the page. The footer's bands are
// fixed, and the first starts 10 points under the lowest row, so moving one limit means checking
// the others.
constexpr double kMargin = 16;
constexpr double kTitleHeight = 30;
constexpr double kTitleAdvance = 38;
constexpr double kHeaderHeight = 24;
constexpr double kRowHeight = 22;
constexpr double kLowestRowBottom = RamadanPdf::kPageHeight - 100; // 741.8
constexpr double kDisclaimerTop = 751.8, kDisclaimerBottom = 781.8;
constexpr double kNameTop = 789.8, kNameBottom = 801.8;
constexpr double kLinkTop = 803.8, kLinkBottom = 819.8;
constexpr double kCellInset = 4;

// The app's bundled Roboto (the same metrics on every machine; scripts it
// lacks fall back to the families the app substitutes for the language) at
// a size in points of the page.
QFont pageFont(int size, bool bold = false, bool italic = false, bool underline = false)
{
    // A static local is initialised once, even when several threads arrive together, so the fonts
    // are loaded before the first QFont is made and not again for later calls.
    static const bool loaded = (AppFonts::loadBundled(), true);
    Q_UNUSED(loaded);
    QFont font(QStringLiteral("Roboto"));
    // Pixels here are the painter's units, which the page scale makes points: size 12 covers 36
    // pixels of the raster.
    font.setPixelSize(size);
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    font.setItalic(italic);
    font.setUnderline(underline);
    // Glyphs placed at their design positions: the painter is scaled.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

int roundedPixels(double points)
{
    // Rounds to the nearest whole pixel: a height of 841.8 points gives 2525.4, so 2525 rows of
    // pixels.
    return int(std::lround(points * RamadanPdf::kScale));
}

// One export: the finished pages, the page being drawn and the pen.
class Pages
{
public:
    Pages(QString title, QString disclaimer, double width, QByteArray link)
        : m_title(std::move(title))
        , m_disclaimer(std::move(disclaimer))
        , m_width(width)
        , m_link(std::move(link))
    {
    }

    void addNewPage()
    {
        // The previous page must be stored before its drawer is replaced, which also keeps the
        // pages in reading order. On the first call there is none and nothing is stored.
        finishPage();
        m_drawer = std::make_unique<RamadanPdf::PageDrawer>(QSizeF(m_width, RamadanPdf::kPageHeight));
        // The pen starts again at 16; the title moves it to 54 and the column header to 78, where
        // the first row goes.
        m_y = kMargin;
        drawTitle();
        drawRow({QStringLiteral("Day"), QStringLiteral("Date"), QStringLiteral("Suhoor"), QStringLiteral("Iftar")},
                pageFont(14, true), kHeaderHeight);
    }

    void finishPage()
    {
        if (m_drawer)
            m_pages.append(m_drawer->finish());
        // With the drawer gone, a second call adds no duplicate page.
        m_drawer.reset();
    }

    void addRow(const QStringList &cells)
    {
        // Tests the bottom edge of the row before drawing it. From 78, thirty rows of 22 end at
        // 738 and fit above 741.8; a thirty-first would end at 760 and opens a new page. The
        // footer has to come first, because addNewPage closes the current drawer. A page must
        // already be open when this is called.
        if (m_y + kRowHeight > kLowestRowBottom) {
            drawDisclaimerAndFooter();
            addNewPage();
        }
        drawRow(cells, pageFont(12), kRowHeight);
    }

    void drawDisclaimerAndFooter()
    {
        // Uses the fixed bands and leaves the pen alone, so it may be drawn at any moment before
        // finishPage. addRow calls it for full pages; whoever ends the document calls it for the
        // last one.
        const double right = m_width - kMargin;
        m_drawer->text(m_disclaimer, QRectF(QPointF(kMargin, kDisclaimerTop), QPointF(right, kDisclaimerBottom)),
                       pageFont(10, false, true));
        m_drawer->text(QStringLiteral("Sumavel"), QRectF(QPointF(kMargin, kNameTop), QPointF(right, kNameBottom)),
                       pageFont(10));
        const QRectF link(QPointF(kMargin, kLinkTop), QPointF(right, kLinkBottom));
        m_drawer->text(QString::fromLatin1(m_link), link, pageFont(10, false, false, true), QColor(0, 0, 255));
        // The same rectangle serves the visible text and the clickable area, so the two can't
        // drift apart.
        m_drawer->setLink(link);
    }

    QList<PdfPage> takePages() { return std::exchange(m_pages, {}); }
    bool drawing() const { return bool(m_drawer); }

private:
    void drawTitle()
    {
        m_drawer->text(m_title, QRectF(kMargin, m_y, m_width - 2 * kMargin, kTitleHeight), pageFont(18, true));
        m_y += kTitleAdvance;
    }

    void drawRow(const QStringList &cells, const QFont &font, double height)
    {
        // A row without cells leaves a blank gap of its height and keeps the division below from
        // having a zero divisor.
        if (cells.isEmpty()) {
            m_y += height;
            return;
        }
        // Columns share the width equally: a page 360 points wide leaves 328 between the margins,
        // 82 for each of four cells.
        const double cell = (m_width - 2 * kMargin) / cells.size();
        double x = kMargin;
        for (const QString &text : cells) {
            const QRectF box(x, m_y, cell, height);
            m_drawer->strokeRect(box);
            // The inset leaves 14 of a row's 22 points for text, so lines that wrap beyond that
            // are clipped by the drawer.
            m_drawer->text(text, box.adjusted(kCellInset, kCellInset, -kCellInset, -kCellInset), font);
            x += cell;
        }
        m_y += height;
    }

    QString m_title;
    QString m_disclaimer;
    double m_width;
    QByteArray m_link;
    QList<PdfPage> m_pages;
    std::unique_ptr<RamadanPdf::PageDrawer> m_drawer;
    double m_y = kMargin;
};
} // namespace

RamadanPdf::PageDrawer::PageDrawer(QSizeF pageSize)
    : m_pageSize(pageSize)
    , m_image(roundedPixels(pageSize.width()), roundedPixels(pageSize.height()), QImage::Format_RGB32)
{
    // A new QImage has undefined contents, so it is filled before anything is painted.
    m_image.fill(Qt::white);
    m_painter = std::make_unique<QPainter>(&m_image);
    m_painter->setRenderHint(QPainter::Antialiasing);
    m_painter->setRenderHint(QPainter::TextAntialiasing);
    m_painter->scale(kScale, kScale);
    m_painter->fillRect(QRectF(QPointF(0, 0), pageSize), Qt::white);
}

// Members are destroyed in reverse order, so the painter goes before the image it paints on. Keep
// m_image declared ahead of m_painter.
RamadanPdf::PageDrawer::~PageDrawer() = default;

void RamadanPdf::PageDrawer::text(const QString &text, const QRectF &box, const QFont &font, const QColor &color)
{
    if (!m_painter || box.width() <= 0 || box.height() <= 0)
        return;
    QTextOption option(Qt::AlignHCenter | Qt::AlignTop);
    // Breaks at words where possible and inside a word that is wider than the box.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(Qt::LeftToRight);
    // The saved state keeps this box's clip from cutting off whatever is drawn next.
    m_painter->save();
    m_painter->setClipRect(box);
    m_painter->setFont(font);
    m_painter->setPen(color);
    m_painter->drawText(box, text, option);
    m_painter->restore();
}

void RamadanPdf::PageDrawer::strokeRect(const QRectF &box)
{
    if (!m_painter)
        return;
    m_painter->save();
    m_painter->setPen(QPen(Qt::black, 1));
    m_painter->setBrush(Qt::NoBrush);
    m_painter->drawRect(box);
    m_painter->restore();
}

PdfPage RamadanPdf::PageDrawer::finish()
{
    // Ends painting before the pixels are read and the image released. From here on text and
    // strokeRect find no painter and return.
    m_painter.reset();
    PdfPage page;
    page.pixelWidth = m_image.width();
    page.pixelHeight = m_image.height();
    page.link = m_link;
    // Three bytes a pixel: 1080 by 2525 pixels take 8,181,000 bytes. The cast comes first so that
    // the product is computed in qsizetype and not in int.
    page.pixels.resize(qsizetype(page.pixelWidth) * page.pixelHeight * 3);
    char *out = page.pixels.data();
    // QImage pads its rows; the PDF's rows follow each other without a gap.
    for (int y = 0; y < page.pixelHeight; ++y) {
        // The cast relies on Format_RGB32, which stores each pixel as one 32-bit QRgb; another
        // image format would need another loop.
        const QRgb *row = reinterpret_cast<const QRgb *>(m_image.constScanLine(y));
        for (int x = 0; x < page.pixelWidth; ++x) {
            *out++ = char(qRed(row[x]));
            *out++ = char(qGreen(row[x]));
            *out++ = char(qBlue(row[x]));
        }
    }
    // Frees the 32-bit raster now that the RGB copy is complete, so a page isn't held twice.
    m_image = QImage();
    return page;
}

QList<PdfPage> RamadanPdf::drawPages(const QList<QStringList> &rows, const QString &disclaimer, const QString &title,
                                     double width, const QByteArray &storeLink)
{
    Pages pages(title, disclaimer, width, storeLink);
    // Opened before the loop, so an empty list of rows still yields one page with title, header
    // and footer.
    pages.addNewPage();
    for (const QStringList &row : rows)
        pages.addRow(row);
    pages.drawDisclaimerAndFooter();
    pages.finishPage();
    return pages.takePages();
}

QByteArray RamadanPdf::render(const QList<QStringList> &rows, const QString &disclaimer, const QString &title,
                              double width, const QByteArray &storeLink)
{
    return PdfWriter(width, storeLink).build(drawPages(rows, disclaimer, title, width, storeLink));
}

QString RamadanPdf::writeFile(const QByteArray &bytes)
{
    return writeFileTo(AppDirectories::instance().documentsDir(), bytes);
}

QString RamadanPdf::writeFileTo(const QString &dir, const QByteArray &bytes)
{
    // The empty text is tested separately because QDir takes it as the current directory, which
    // would pass the existence check.
    if (dir.isEmpty() || !QDir(dir).exists()) {
        qCWarning(lcPrayer).noquote() << "RamadanPdf: no documents directory";
        return {};
    }
    const QString path = dir + QLatin1Char('/') + QLatin1String(kFileName);
    QString error;
    if (!AtomicFile::write(path, bytes, &error)) {
        qCWarning(lcPrayer).noquote() << "RamadanPdf: could not write" << path + QStringLiteral(": ") + error;
        return {};
    }
    return path;
}

QByteArray RamadanPdf::storeLink()
{
    return QByteArray(BuildSettings::storePage);
}

QCoro::Task<QString> RamadanPdf::exportPdf(QList<QStringList> rows, QString disclaimer, QString title, double width,
                                           std::function<void(int percent)> progress)
{
    // Drawing takes the first half, compressing the pages the second. Both
    // run on a worker (a month of rows takes a quarter of a second), which
    // posts its progress to this thread; the screen draws meanwhile.
    if (progress)
        progress(0);
    // Called on the worker; the queued call carries the percentage by value to the application
    // object's thread, so the callback doesn't run on the worker.
    auto report = [progress](int percent) {
        if (progress)
            QMetaObject::invokeMethod(QCoreApplication::instance(), [progress, percent] { progress(percent); },
                                      Qt::QueuedConnection);
    };
    // Looked up before the work starts and captured by value, so the worker needs only the
    // finished path.
    const QString dir = AppDirectories::instance().documentsDir();
    // Made before it is awaited: no temporary of the work in the await.
    QFuture<QString> written = Worker::run([rows = std::move(rows), disclaimer = std::move(disclaimer),
                                    title = std::move(title), width, report, dir] {
        const QByteArray link = storeLink();
        Pages pages(title, disclaimer, width, link);
        pages.addNewPage();
        for (qsizetype i = 0; i < rows.size(); ++i) {
            pages.addRow(rows.at(i));
            // With 30 rows the fifteenth reports 25. An empty list skips the loop, and with it the
            // division by zero, and the report of 50 below still comes.
            report(int(50 * (i + 1) / rows.size()));
        }
        pages.drawDisclaimerAndFooter();
        pages.finishPage();
        report(50);
        QList<PdfPage> drawn = pages.takePages();
        PdfWriter writer(width, link);
        writer.begin(int(drawn.size()));
        for (qsizetype i = 0; i < drawn.size(); ++i) {
            // Pages go in one at a time between begin, which is told their number, and finish,
            // which yields the bytes.
            writer.addPage(drawn.at(i));
            drawn[i] = PdfPage(); // its raster is compressed: let it go
            // Two pages report 75 and 100; the 100 is posted before the file is written.
            report(50 + int(50 * (i + 1) / drawn.size()));
        }
        return writeFileTo(dir, writer.finish());
    });
    const QString path = co_await written;
    co_return path;
}
