// The Ramadan timetable PDF: the writer's bytes against golden files, the
// structure of real exports (offsets, objects, image size, link), the
// pages drawn, the file written through a temporary name, and the files
// checked by qpdf and poppler's tools.
#include "fakes/test_main.h"
#include "features/prayer/pdf_writer.h"
#include "features/prayer/ramadan_pdf.h"
#include "fakes/test_support.h"
#include "fakes/unwritable_dirs.h"

#include <qcoro/qcorotask.h>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <zlib.h>

using namespace Qt::StringLiterals;

namespace {
const QByteArray kLink = "https://apps.example.com/app/sumavel";

// Builds rows whose texts repeat but keep two-digit numbers. Row 30 (i = 29) reads "Day 30", 18 +
// 9 = "27 Feb, Wed", 05:39 and 17:49.
QList<QStringList> rowsOf(int count)
{
    QList<QStringList> rows;
    for (int i = 0; i < count; ++i)
        rows.append({u"Day %1"_s.arg(i + 1), u"%1 Feb, Wed"_s.arg(18 + i % 10), u"05:%1"_s.arg(10 + i % 40),
                     u"17:%1"_s.arg(20 + i % 30)});
    return rows;
}

QByteArray render(int rows, double width = 390)
{
    return RamadanPdf::render(rowsOf(rows), u"*The dates are provisional."_s, u"Ramadan Timing 2026"_s, width, kLink);
}

// The text of object k ("k 0 obj\n" up to "endobj") at the offset the
// cross-reference table gives.
QList<qint64> xrefOffsets(const QByteArray &pdf)
{
    // The added 1 steps over the newline, so xref is the position of the word itself. The search
    // does not match "startxref", where no newline precedes "xref".
    const qint64 xref = pdf.indexOf("\nxref\n") + 1;
    const QList<QByteArray> lines = pdf.mid(xref).split('\n');
    // The second line reads like "0 7": first object number, then the number of entries, with the
    // free entry 0 included.
    const int count = lines.value(1).split(' ').value(1).toInt();
    // Entry 0 is skipped, so object k lands at index k - 1 of the result. Its line is 2 + k, and
    // the first ten characters are the zero-padded offset.
    QList<qint64> offsets;
    for (int k = 1; k < count; ++k)
        offsets.append(lines.value(2 + k).left(10).toLongLong());
    return offsets;
}

QByteArray objectAt(const QByteArray &pdf, qint64 offset)
{
    const qint64 end = pdf.indexOf("endobj\n", offset);
    return pdf.mid(offset, end - offset);
}

QByteArray inflate(const QByteArray &zlibStream, qsizetype expected)
{
    // The 16 spare bytes let a slightly longer result show up as a wrong size. One that does not
    // fit makes uncompress fail, which gives an empty array.
    QByteArray out(expected + 16, Qt::Uninitialized);
    // On entry the room available, on return the number of bytes written.
    uLongf size = uLongf(out.size());
    if (uncompress(reinterpret_cast<Bytef *>(out.data()), &size, reinterpret_cast<const Bytef *>(zlibStream.constData()),
                   uLong(zlibStream.size()))
        != Z_OK)
        return {};
    out.truncate(qsizetype(size));
    return out;
}

QByteArray streamOf(const QByteArray &object)
{
    // 7 is the length of "stream\n". The end is searched from the back, because the compressed
    // bytes between may hold anything, and the newline before "endstream" is not part of the data.
    const qint64 start = object.indexOf("stream\n") + 7;
    const qint64 end = object.lastIndexOf("\nendstream");
    return object.mid(start, end - start);
}

// Runs a tool on the machine; the test fails when it is missing (scripts/setup installs it).
struct ToolRun
{
    // -1 remains when the tool is not found, and is also set when it crashed, so comparing with 0
    // covers both.
    int exitCode = -1;
    QString out;
};
ToolRun run(const QString &tool, const QStringList &args)
{
    ToolRun result;
    // The reason goes into out, which callers print when the exit code is wrong.
    if (QStandardPaths::findExecutable(tool).isEmpty()) {
        result.out = u"%1 is not installed (scripts/setup installs qpdf and poppler-utils)"_s.arg(tool);
        return result;
    }
    QProcess process;
    process.start(tool, args);
    process.waitForFinished(60000);
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
    return result;
}

// Darkest grey level (0 black, 255 white) inside a rectangle of page points.
int darkest(const PdfPage &page, const QRectF &points)
{
    // Pages are drawn at 3 pixels per point: 390 points become 1170 pixels.
    const QRect px(int(points.left() * 3), int(points.top() * 3), int(points.width() * 3), int(points.height() * 3));
    int least = 255;
    // Clamped to the page, so a rectangle reaching over the edge reads no bytes outside the
    // raster.
    for (int y = std::max(0, px.top()); y <= std::min(page.pixelHeight - 1, px.bottom()); ++y) {
        for (int x = std::max(0, px.left()); x <= std::min(page.pixelWidth - 1, px.right()); ++x) {
            // Pixels are stored row after row, three bytes each, with no padding at the end of a
            // row.
            const auto *p = reinterpret_cast<const uchar *>(page.pixels.constData()) + (qsizetype(y) * page.pixelWidth + x) * 3;
            // The smallest channel counts, so coloured ink is dark too: pure blue gives 0. A
            // result of 255 means that every pixel in the rectangle is pure white.
            least = std::min(least, int(std::min({p[0], p[1], p[2]})));
        }
    }
    return least;
}
} // namespace

class TestRamadanPdf : public QObject
{
    Q_OBJECT
private slots:
    void writerMatchesGoldenFiles_data();
    void writerMatchesGoldenFiles();
    void numbersAndEscapes();
    void onePageStructure();
    void twoPagesStructure();
    void pagesRepeatTitleHeaderAndFooter();
    void noRowsStillDrawsThePage();
    void rightToLeftTextsDraw();
    void exportWritesThroughATemporaryName();
    void exportWithoutDocumentsDirectoryGivesNoPath();
    void toolsAcceptTheFile();
};

void TestRamadanPdf::writerMatchesGoldenFiles_data()
{
    QTest::addColumn<QString>("golden");
    QTest::addColumn<int>("pages");
    QTest::addColumn<QByteArray>("link");
    QTest::newRow("one page") << u"writer_one_page.pdf"_s << 1 << kLink;
    QTest::newRow("two pages") << u"writer_two_pages.pdf"_s << 2 << kLink;
    // Parentheses and the backslash have a meaning inside a PDF string, so this link must be
    // escaped in the file.
    QTest::newRow("link with parentheses") << u"writer_escaped_link.pdf"_s << 1
                                           << QByteArray("https://example.com/a(b)\\c");
}

// Small synthetic pages: a 4 x 3 raster with a red, a green and a blue
// pixel, the link box of a 120-point-wide page.
void TestRamadanPdf::writerMatchesGoldenFiles()
{
    QFETCH(QString, golden);
    QFETCH(int, pages);
    QFETCH(QByteArray, link);
    QList<PdfPage> list;
    for (int i = 0; i < pages; ++i) {
        PdfPage page;
        page.pixelWidth = 4;
        page.pixelHeight = 3;
        // 4 * 3 pixels of three bytes, 36 in all, white to begin with.
        page.pixels = QByteArray(4 * 3 * 3, char(0xFF));
        page.pixels[0] = char(0xFF), page.pixels[1] = 0, page.pixels[2] = 0;
        // Byte 15 is the second pixel of the second row: one row of 12 bytes plus one pixel of 3.
        page.pixels[4 * 3 + 3] = 0, page.pixels[4 * 3 + 4] = char(0xFF), page.pixels[4 * 3 + 5] = 0;
        // Bytes 33 to 35 are the last pixel. Its red part depends on the page, 0 then 40, so
        // swapped or repeated pages would change the file.
        page.pixels[35] = char(0xFF), page.pixels[33] = char(i * 40), page.pixels[34] = 0;
        page.link = QRectF(QPointF(16, 803.8), QPointF(104, 819.8));
        list.append(page);
    }
    const QByteArray bytes = PdfWriter(120, link).build(list);
    const QString path = sourceDir() + u"/tests/features/fixtures/pdf/"_s + golden;
    // With this variable set the golden file is rewritten from the present output. The block
    // closes the file, so the bytes are on disk before they are read back below.
    if (qEnvironmentVariableIsSet("SUMAVEL_UPDATE_GOLDEN")) {
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }
    QFile file(path);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
    QCOMPARE(bytes, file.readAll());
}

void TestRamadanPdf::numbersAndEscapes()
{
    QCOMPARE(PdfWriter::_n(841.8), QByteArray("841.80"));
    QCOMPARE(PdfWriter::_n(390), QByteArray("390.00"));
    // The subtraction is not exact in binary; two decimals hide the remainder. This is also how a
    // height measured from the top becomes one measured from the bottom, as PDF wants.
    QCOMPARE(PdfWriter::_n(841.8 - 819.8), QByteArray("22.00"));
    // A PDF has no way to write "nan" as a number, so zero takes its place.
    QCOMPARE(PdfWriter::_n(std::nan("")), QByteArray("0.00"));
    QCOMPARE(PdfWriter::escapeLiteral("https://apps.apple.com/app/id1"), QByteArray("https://apps.apple.com/app/id1"));
    QCOMPARE(PdfWriter::escapeLiteral("a(b)\\c"), QByteArray("a\\(b\\)\\\\c"));
    // A zlib stream, not qCompress's length-prefixed form.
    const QByteArray packed = PdfWriter::deflate(QByteArray(1000, 'x'));
    // 0x78 opens a zlib stream with the usual 32 KiB window. qCompress would put four length bytes
    // first, here 00 00 03 E8 for 1000.
    QCOMPARE(quint8(packed.at(0)), quint8(0x78));
    QCOMPARE(inflate(packed, 1000), QByteArray(1000, 'x'));
}

void TestRamadanPdf::onePageStructure()
{
    const QByteArray pdf = render(29);
    // The header is 15 bytes long, which is why object 1 starts at offset 15.
    QCOMPARE(pdf.left(15).toHex(' '), QByteArray("25 50 44 46 2d 31 2e 34 0a 25 e2 e3 cf d3 0a"));
    const QList<qint64> offsets = xrefOffsets(pdf);
    // The sixth offset is compared with itself, since it follows the compressed image, whose
    // length is not fixed here. The comparison still demands exactly six objects and the first
    // five offsets.
    QCOMPARE(offsets, (QList<qint64>{15, 64, 121, 273, 359, offsets.value(5)}));
    for (int k = 1; k <= offsets.size(); ++k)
        QVERIFY2(pdf.mid(offsets.at(k - 1)).startsWith(QByteArray::number(k) + " 0 obj\n"), qPrintable(QString::number(k)));

    QCOMPARE(objectAt(pdf, offsets.at(1)), QByteArray("2 0 obj\n<< /Type /Pages /Kids [3 0 R] /Count 1 >>\n"));
    QVERIFY(objectAt(pdf, offsets.at(2)).contains("/MediaBox [0 0 390.00 841.80]"));
    // The matrix stretches the image, one unit square in PDF, over the whole page. The stream
    // between the newlines is 36 bytes long.
    QCOMPARE(objectAt(pdf, offsets.at(3)),
             QByteArray("4 0 obj\n<< /Length 36 >>\nstream\nq 390.00 0 0 841.80 0 0 cm /Im0 Do Q\nendstream\n"));
    const QByteArray image = objectAt(pdf, offsets.at(4));
    QVERIFY(image.contains("/Width 1170 /Height 2525 /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode"));
    const QByteArray stream = streamOf(image);
    QVERIFY(image.contains("/Length " + QByteArray::number(stream.size()) + " >>"));
    // 1170 * 2525 pixels * 3 bytes = 8,862,750.
    QCOMPARE(inflate(stream, 8'862'750).size(), 8'862'750);
    // The link box is measured from the top when drawn and from the bottom here: 841.8 - 819.8 =
    // 22 and 841.8 - 803.8 = 38.
    QCOMPARE(objectAt(pdf, offsets.at(5)),
             "6 0 obj\n<< /Type /Annot /Subtype /Link /Rect [16.00 22.00 374.00 38.00] /Border [0 0 0] /A << /S /URI "
             "/URI ("
                 + kLink + ") >> >>\n");

    const qint64 xref = pdf.indexOf("\nxref\n") + 1;
    // Six objects plus the free entry 0 make 7.
    QVERIFY(pdf.mid(xref).startsWith("xref\n0 7\n0000000000 65535 f \n"));
    // startxref must give the position of the table itself, because readers begin there.
    QVERIFY(pdf.endsWith("trailer\n<< /Size 7 /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n"));
}

void TestRamadanPdf::twoPagesStructure()
{
    const QByteArray pdf = render(31);
    const QList<qint64> offsets = xrefOffsets(pdf);
    // Two shared objects and four for each page: 2 + 2 * 4 = 10. The second page takes numbers 7
    // to 10.
    QCOMPARE(offsets.size(), 10);
    // Object 3 starts 6 bytes later than in the one-page file, 121 + 6, because the page list
    // gained " 7 0 R".
    QCOMPARE(offsets.at(2), 127);
    QCOMPARE(objectAt(pdf, offsets.at(1)), QByteArray("2 0 obj\n<< /Type /Pages /Kids [3 0 R 7 0 R] /Count 2 >>\n"));
    QVERIFY(objectAt(pdf, offsets.at(6)).contains("/Contents 8 0 R /Resources << /XObject << /Im0 9 0 R >> >> /Annots [10 0 R]"));
    // The size counts the free entry too: 10 + 1.
    QVERIFY(pdf.contains("trailer\n<< /Size 11 /Root 1 0 R >>"));
    // A page holds 30 rows: 30 fills the first page exactly.
    QCOMPARE(xrefOffsets(render(30)).size(), 6);
}

void TestRamadanPdf::pagesRepeatTitleHeaderAndFooter()
{
    const QList<PdfPage> pages = RamadanPdf::drawPages(rowsOf(31), u"Provisional"_s, u"Ramadan Timing"_s, 390, kLink);
    QCOMPARE(pages.size(), 2);
    for (const PdfPage &page : pages) {
        QCOMPARE(page.pixelWidth, 1170);
        QCOMPARE(page.pixelHeight, 2525);
        QCOMPARE(page.pixels.size(), 1170 * 2525 * 3);
        QCOMPARE(page.link, QRectF(QPointF(16, 803.8), QPointF(374, 819.8)));
        // White paper gives 255, so a value below 100 proves that something was drawn there.
        QVERIFY(darkest(page, QRectF(100, 18, 190, 24)) < 100);   // title
        QVERIFY(darkest(page, QRectF(20, 58, 60, 16)) < 100);     // "Day" of the header row
        QVERIFY(darkest(page, QRectF(20, 790, 350, 10)) < 100);   // "Sumavel"
        QCOMPARE(darkest(page, QRectF(0, 0, 15, 841)), 255);       // the left margin stays white
    }
    // Page 2 holds the 31st row only: its second row position is empty.
    QVERIFY(darkest(pages.at(1), QRectF(20, 82, 60, 14)) < 100);
    // Rows stand 22 points apart: the first is looked for at 82, the second at 104.
    QCOMPARE(darkest(pages.at(1), QRectF(20, 104, 60, 14)), 255);
    // The link is pure blue.
    const PdfPage &first = pages.first();
    bool blue = false;
    // Scans whole pixel rows from 806 to 818 points, inside the link box of 803.8 to 819.8, and
    // stops at the first match. The cast matters because a plain char may be signed, and 255 would
    // then read as -1.
    for (qsizetype i = qsizetype(806 * 3) * 1170 * 3; i < qsizetype(818 * 3) * 1170 * 3 && !blue; i += 3)
        blue = uchar(first.pixels[i]) == 0 && uchar(first.pixels[i + 1]) == 0 && uchar(first.pixels[i + 2]) == 255;
    QVERIFY(blue);
}

void TestRamadanPdf::noRowsStillDrawsThePage()
{
    const QList<PdfPage> pages = RamadanPdf::drawPages({}, u"Provisional"_s, u"Ramadan Timing"_s, 390, kLink);
    // An empty list still makes one page, with title, header and disclaimer.
    QCOMPARE(pages.size(), 1);
    QVERIFY(darkest(pages.first(), QRectF(100, 18, 190, 24)) < 100);
    QVERIFY(darkest(pages.first(), QRectF(20, 58, 60, 16)) < 100);
    // The body is 660 points high, 30 rows of 22, and must be white throughout.
    QCOMPARE(darkest(pages.first(), QRectF(17, 79, 356, 660)), 255); // no table body
    QVERIFY(darkest(pages.first(), QRectF(20, 752, 350, 28)) < 100);  // disclaimer
    QCOMPARE(xrefOffsets(render(0)).size(), 6);
}

void TestRamadanPdf::rightToLeftTextsDraw()
{
    const QList<PdfPage> pages = RamadanPdf::drawPages({{u"اليوم ١"_s, u"١٨ فبراير"_s, u"٠٥:١٠"_s, u"١٧:٥٠"_s}},
                                                       u"مواعيد تقديرية"_s, u"مواقيت رمضان 2026"_s, 390, kLink);
    QCOMPARE(pages.size(), 1);
    // Checks that ink is there, not which letters it forms.
    QVERIFY(darkest(pages.first(), QRectF(20, 82, 80, 14)) < 128);
    QVERIFY(darkest(pages.first(), QRectF(100, 18, 190, 24)) < 128);
}

void TestRamadanPdf::exportWritesThroughATemporaryName()
{
    TestDataDir data;
    // An older export is in place, so the new one has to replace it under the same name.
    const QString earlier = data.documentsDir() + u"/RamadanTimings.pdf"_s;
    {
        QFile old(earlier);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("earlier export");
    }
    // Runs the event loop until the coroutine has finished, then hands over its result.
    const QString path = QCoro::waitFor(RamadanPdf::exportPdf(rowsOf(3), u"d"_s, u"t"_s, 390));
    QCOMPARE(path, earlier);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().startsWith("%PDF-1.4\n"));
    // Nothing but the file is left in the folder.
    QCOMPARE(QDir(data.documentsDir()).entryList(QDir::Files), QStringList{u"RamadanTimings.pdf"_s});
}

void TestRamadanPdf::exportWithoutDocumentsDirectoryGivesNoPath()
{
    QTemporaryDir tmp;
    UnwritableDirs dirs(tmp.path() + u"/blocker"_s);
    // Failure is reported as an empty path, both by the whole export and by writeFile on its own.
    QCOMPARE(QCoro::waitFor(RamadanPdf::exportPdf(rowsOf(3), u"d"_s, u"t"_s, 390)), QString());
    QCOMPARE(RamadanPdf::writeFile("bytes"), QString());
}

void TestRamadanPdf::toolsAcceptTheFile()
{
    QTemporaryDir dir;
    const QString one = dir.filePath(u"one.pdf"_s);
    const QString two = dir.filePath(u"two.pdf"_s);
    // 29 and 31 rows lie on either side of the 30 that fit on a page. Each file is closed at the
    // end of its turn, before a tool opens it.
    for (const auto &[path, rows] : {std::pair{one, 29}, std::pair{two, 31}}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(render(rows));
    }

    ToolRun check = run(u"qpdf"_s, {u"--check"_s, one});
    QVERIFY2(check.exitCode == 0, qPrintable(check.out));
    QVERIFY(check.out.contains(u"No syntax or stream encoding errors found"_s));
    check = run(u"qpdf"_s, {u"--check"_s, two});
    QVERIFY2(check.exitCode == 0, qPrintable(check.out));

    const ToolRun xref = run(u"qpdf"_s, {u"--show-xref"_s, one});
    QVERIFY2(xref.exitCode == 0, qPrintable(xref.out));
    // These are the offsets that onePageStructure expects, now as read by an independent parser.
    QVERIFY(xref.out.contains(u"1/0: uncompressed; offset = 15"_s));
    QVERIFY(xref.out.contains(u"2/0: uncompressed; offset = 64"_s));
    QVERIFY(xref.out.contains(u"3/0: uncompressed; offset = 121"_s));
    QVERIFY(xref.out.contains(u"4/0: uncompressed; offset = 273"_s));
    QVERIFY(xref.out.contains(u"5/0: uncompressed; offset = 359"_s));

    const ToolRun info = run(u"pdfinfo"_s, {one});
    QVERIFY2(info.exitCode == 0, qPrintable(info.out));
    QVERIFY(info.out.contains(QRegularExpression(u"Pages:\\s+1\\n"_s)));
    QVERIFY(info.out.contains(QRegularExpression(u"Page size:\\s+390 x 841.8 pts"_s)));
    QVERIFY(info.out.contains(QRegularExpression(u"PDF version:\\s+1.4"_s)));
    // The trailer names just the size and the root, so there is no document information to print.
    QVERIFY(!info.out.contains(u"Title:"_s));
    QVERIFY(!info.out.contains(u"Producer:"_s));
    QVERIFY(!info.out.contains(u"CreationDate:"_s));

    const ToolRun text = run(u"pdftotext"_s, {one, u"-"_s});
    QCOMPARE(text.exitCode, 0);
    // The page is a picture, so no text can be extracted; what remains is the form feed that ends
    // the page.
    QCOMPARE(text.out, u"\f"_s);

    const ToolRun fonts = run(u"pdffonts"_s, {one});
    QCOMPARE(fonts.exitCode, 0);
    QCOMPARE(fonts.out.trimmed().split(u'\n').size(), 2); // the table's head only

    const ToolRun images = run(u"pdfimages"_s, {u"-list"_s, one});
    QCOMPARE(images.exitCode, 0);
    const QStringList lines = images.out.trimmed().split(u'\n');
    // Two lines of table head and a single image.
    QCOMPARE(lines.size(), 3);
    QVERIFY2(lines.at(2).contains(QRegularExpression(u"image\\s+1170\\s+2525\\s+rgb\\s+3\\s+8"_s)), qPrintable(lines.at(2)));

    // Page 2 of the two-page file shows the title and the header again.
    const ToolRun ppm = run(u"pdftoppm"_s, {u"-r"_s, u"72"_s, u"-f"_s, u"2"_s, u"-l"_s, u"2"_s, u"-png"_s, two,
                                            dir.filePath(u"page"_s)});
    QCOMPARE(ppm.exitCode, 0);
    const QStringList rendered = QDir(dir.path()).entryList({u"page*.png"_s});
    // The tool adds the page number to the name, hence the wildcard; asking for page 2 alone must
    // leave one file.
    QCOMPARE(rendered.size(), 1);
    const QImage page(dir.filePath(rendered.first()));
    // At 72 dots per inch a pixel is a point, and 841.8 is rounded up to 842. The rectangles used
    // for drawPages therefore fit here without scaling.
    QCOMPARE(page.size(), QSize(390, 842));
    auto darkIn = [&](QRect r) {
        int least = 255;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                least = std::min(least, qGray(page.pixel(x, y)));
        return least;
    };
    QVERIFY(darkIn(QRect(100, 18, 190, 24)) < 128);
    QVERIFY(darkIn(QRect(20, 58, 60, 16)) < 128);
}

SUMAVEL_TEST_MAIN(TestRamadanPdf)
#include "tst_ramadan_pdf.moc"
