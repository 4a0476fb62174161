/*
 * Writes a PDF byte by byte into one buffer, with object numbers fixed in advance by the page
 * count. begin() writes the header, catalogue and page tree, addPage() appends four objects per
 * page, and finish() adds the cross-reference table and hands the buffer over. The table depends
 * on the byte offset that _obj notes for each object, so everything must be appended in order and
 * nothing already written may change length.
 */
#include "pdf_writer.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <zlib.h>

PdfWriter::PdfWriter(double pageWidth, QByteArray link)
    : m_pageWidth(pageWidth)
    , m_link(std::move(link))
{
}

QByteArray PdfWriter::_n(double value)
{
    // "inf" or "nan" would not be a number in PDF syntax.
    if (!std::isfinite(value))
        value = 0;
    char buffer[64];
    const int length = std::snprintf(buffer, sizeof buffer, "%.2f", value);
    return QByteArray(buffer, length > 0 ? length : 0);
}

QByteArray PdfWriter::deflate(const QByteArray &data)
{
    // compressBound gives the worst-case size, so one call suffices. compress2 then replaces size
    // with the length really used, to which the buffer is cut.
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    QByteArray out(static_cast<qsizetype>(size), Qt::Uninitialized);
    const int result = compress2(reinterpret_cast<Bytef *>(out.data()), &size,
                                 reinterpret_cast<const Bytef *>(data.constData()), static_cast<uLong>(data.size()), 6);
    if (result != Z_OK)
        return {};
    out.truncate(static_cast<qsizetype>(size));
    return out;
}

QByteArray PdfWriter::escapeLiteral(const QByteArray &text)
{
    QByteArray out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '\\' || c == '(' || c == ')')
            out += '\\';
        out += c;
    }
    return out;
}

void PdfWriter::_raw(const QByteArray &text)
{
    m_out += text;
}

void PdfWriter::_obj(int number, const QByteArray &dictionary, const QByteArray *stream)
{
    while (m_offsets.size() < number)
        m_offsets.append(0);
    // The offset must be noted before the object's first byte is appended, since the
    // cross-reference table points at its number.
    m_offsets[number - 1] = m_out.size();
    _raw(QByteArray::number(number) + " 0 obj\n" + dictionary + "\n");
    if (stream) {
        // The line break before "endstream" is not part of the data, so the dictionary's /Length
        // counts the stream's bytes alone.
        _raw("stream\n");
        _raw(*stream);
        _raw("\nendstream\n");
    }
    _raw("endobj\n");
}

void PdfWriter::writePage(int index, const PdfPage &page)
{
    // Objects 1 and 2 are the catalogue and the page tree, so page 0 owns 3 to 6 and page 1 owns 7
    // to 10. begin() uses the same formula for /Kids; change both together.
    const int a = 4 * index + 3;
    const QByteArray w = _n(m_pageWidth);
    const QByteArray h = _n(m_pageHeight);
    const QByteArray ref = " 0 R";
    _obj(a, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + w + " " + h + "] /Contents " + QByteArray::number(a + 1)
                + ref + " /Resources << /XObject << /Im0 " + QByteArray::number(a + 2) + ref + " >> >>"
                + " /Annots [" + QByteArray::number(a + 3) + ref + "]" + " >>");

    // An image is drawn into a unit square; the matrix stretches it to the full page, whatever its
    // pixel size.
    const QByteArray content = "q " + w + " 0 0 " + h + " 0 0 cm /Im0 Do Q";
    _obj(a + 1, "<< /Length " + QByteArray::number(content.size()) + " >>", &content);

    // Even empty input compresses to a few bytes, so an empty result can only mean failure.
    const QByteArray image = deflate(page.pixels);
    if (image.isEmpty())
        throw std::runtime_error("zlib could not compress the page image");
    _obj(a + 2,
         "<< /Type /XObject /Subtype /Image /Width " + QByteArray::number(page.pixelWidth) + " /Height "
             + QByteArray::number(page.pixelHeight)
             + " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode /Length "
             + QByteArray::number(image.size()) + " >>",
         &image);

    // Drawing coordinates run down from the top; the page's run up from the bottom.
    const QRectF link = page.link.value_or(QRectF());
    // On a page 841.80 high, a link from 100 to 120 below the top becomes 721.80 to 741.80. A page
    // without a link gets a rectangle of no area, which keeps the count at four objects per page.
    _obj(a + 3, "<< /Type /Annot /Subtype /Link /Rect [" + _n(link.left()) + " " + _n(m_pageHeight - link.bottom())
                    + " " + _n(link.right()) + " " + _n(m_pageHeight - link.top())
                    + "] /Border [0 0 0] /A << /S /URI /URI (" + escapeLiteral(m_link) + ") >> >>");
}

QByteArray PdfWriter::build(const QList<PdfPage> &pages)
{
    begin(int(pages.size()));
    for (const PdfPage &page : pages)
        addPage(page);
    return finish();
}

void PdfWriter::begin(int pageCount)
{
    m_out.clear();
    m_offsets.clear();
    m_pageCount = pageCount;
    m_added = 0;
    _raw("%PDF-1.4\n");
    // Bytes above 127 in a comment near the start tell transfer tools that the file is binary.
    _raw(QByteArray("%\xE2\xE3\xCF\xD3\n"));
    _obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
    QByteArray kids;
    // The page objects do not exist yet, but their numbers are known: three pages give 3, 7 and
    // 11. This is why the count must be announced.
    for (int i = 0; i < pageCount; ++i)
        kids += (i ? " " : "") + QByteArray::number(4 * i + 3) + " 0 R";
    _obj(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pageCount) + " >>");
}

void PdfWriter::addPage(const PdfPage &page)
{
    if (m_added >= m_pageCount)
        throw std::logic_error("PdfWriter: more pages than announced");
    writePage(m_added++, page);
}

QByteArray PdfWriter::finish()
{
    // With fewer pages, /Kids and the table would refer to objects that were never written.
    if (m_added != m_pageCount)
        throw std::logic_error("PdfWriter: fewer pages than announced");
    const int objects = 4 * m_pageCount + 2;
    // Taken before the table is appended, because startxref must give the position of the word
    // "xref".
    const qint64 xref = m_out.size();
    _raw("xref\n0 " + QByteArray::number(objects + 1) + "\n0000000000 65535 f \n");
    // Each entry must be exactly 20 bytes, hence the ten padded digits and the space before the
    // line break.
    for (int k = 1; k <= objects; ++k)
        _raw(QByteArray::number(m_offsets.value(k - 1)).rightJustified(10, '0') + " 00000 n \n");
    _raw("trailer\n<< /Size " + QByteArray::number(objects + 1) + " /Root 1 0 R >>\nstartxref\n"
         + QByteArray::number(xref) + "\n%%EOF\n");
    // Moves the bytes out and leaves the buffer empty; another file has to start with begin().
    return std::exchange(m_out, {});
}
