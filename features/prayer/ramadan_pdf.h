#pragma once

#include "pdf_writer.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QStringList>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

// The Ramadan timetable as a printable PDF: every page is drawn with
// QPainter into a raster at three pixels per point (texts laid out by Qt,
// so any script draws as on screen) and written as one image per page by
// PdfWriter, with a link annotation over the store link of the footer.
class RamadanPdf
{
public:
    static constexpr double kPageHeight = PdfWriter::kPageHeight;
    static constexpr int kScale = 3;
    static constexpr auto kFileName = "RamadanTimings.pdf";

    // One page being drawn, white, scaled so that drawing uses points.
    class PageDrawer
    {
    public:
        explicit PageDrawer(QSizeF pageSize);
        ~PageDrawer();
        PageDrawer(const PageDrawer &) = delete;
        PageDrawer &operator=(const PageDrawer &) = delete;

        // The text laid out as one centred left-to-right paragraph of the
        // box's width (longer texts wrap), top-aligned and clipped to the box.
        void text(const QString &text, const QRectF &box, const QFont &font, const QColor &color = Qt::black);
        void strokeRect(const QRectF &box);
        void setLink(const QRectF &box) { m_link = box; }
        // Ends the drawing and hands out the RGB raster; the drawer is spent.
        PdfPage finish();

    private:
        QSizeF m_pageSize;
        QImage m_image;
        std::unique_ptr<QPainter> m_painter;
        std::optional<QRectF> m_link;
    };

    // Draws the pages of the rows (one list of texts per row, one per
    // column), each with the title, the column header and the footer, and
    // writes them to RamadanTimings.pdf in the documents directory. The
    // result is the file's path, or an empty text when the directory is
    // missing or the file could not be written (an earlier file then stays
    // whole). Errors while drawing or compressing are thrown to the caller.
    // The work is done on a worker, so the screen keeps drawing; `progress`
    // hears how far it is (0-100), on the caller's thread.
    static QCoro::Task<QString> exportPdf(QList<QStringList> rows, QString disclaimer, QString title, double width,
                                          std::function<void(int percent)> progress = {});

    // The file's bytes for the rows and the store link, without writing.
    static QByteArray render(const QList<QStringList> &rows, const QString &disclaimer, const QString &title,
                             double width, const QByteArray &storeLink);
    // The pages alone (for the benchmark and the file).
    static QList<PdfPage> drawPages(const QList<QStringList> &rows, const QString &disclaimer, const QString &title,
                                    double width, const QByteArray &storeLink);
    // Writes the bytes to the documents directory through a temporary file
    // renamed when complete; the path, or empty on failure.
    static QString writeFile(const QByteArray &bytes);
    // The same into the folder given (any thread).
    static QString writeFileTo(const QString &dir, const QByteArray &bytes);
    // The store link of the footer (the build setting).
    static QByteArray storeLink();
};
