#pragma once

#include <QByteArray>
#include <QList>
#include <QRectF>
#include <optional>

// One finished page of the Ramadan timetable PDF: an opaque RGB raster
// (8 bits per channel, rows from the top, no gap between rows) and the
// store link's rectangle in page points with the origin at the top left.
struct PdfPage
{
    int pixelWidth = 0;
    int pixelHeight = 0;
    QByteArray pixels; // pixelWidth * pixelHeight * 3 bytes
    std::optional<QRectF> link;
};

// A minimal PDF 1.4 writer: one full-page image per page (zlib deflate)
// and one link annotation over the page's store link. No text objects, no
// fonts, no info dictionary. Every page has the same size.
class PdfWriter
{
public:
    static constexpr double kPageHeight = 841.8;

    // The page width in points and the address the link annotations open.
    PdfWriter(double pageWidth, QByteArray link);

    // The whole file. With N pages it holds 4N + 2 objects: the catalogue,
    // the page tree, then per page its page, content, image and link.
    QByteArray build(const QList<PdfPage> &pages);
    // The same in steps, so a caller can let the screen draw between
    // pages: begin with the page count, add every page in order, finish.
    void begin(int pageCount);
    void addPage(const PdfPage &page);
    QByteArray finish();

    // A real number with exactly two decimals, C locale ("841.80"); a value
    // that is not finite is written as 0.00.
    static QByteArray _n(double value);
    // A zlib stream (two-byte header, deflate at level 6, Adler-32); empty
    // when zlib fails.
    static QByteArray deflate(const QByteArray &data);
    // The text for a literal string between parentheses: "\", "(" and ")"
    // escaped with a backslash; anything else unchanged.
    static QByteArray escapeLiteral(const QByteArray &text);

private:
    void _raw(const QByteArray &text);
    void _obj(int number, const QByteArray &dictionary, const QByteArray *stream = nullptr);
    void writePage(int index, const PdfPage &page);

    double m_pageWidth;
    double m_pageHeight = kPageHeight;
    QByteArray m_out;
    QList<qint64> m_offsets; // object k at index k - 1
    QByteArray m_link;
    int m_pageCount = 0;
    int m_added = 0;
};
