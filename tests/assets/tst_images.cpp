// Every picture of the image catalogue is in the resources, decodes, has the
// size the manifest gives, shows something, and template pictures are single
// colour shapes (only their alpha varies) so that a tint colours them fully.
#include "fakes/test_main.h"
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QProcess>
#include <QSet>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTest>

#include "fakes/test_support.h"

namespace {

struct Entry {
    QString name;
    bool vector = false;
    bool templ = false;
    QSize size;
};

QList<Entry> readManifest(QString *error)
{
    QList<Entry> entries;
    QFile file(sourceDir() + QStringLiteral("/assets/svg/img/manifest.tsv"));
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot open ") + file.fileName();
        return entries;
    }
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).chopped(1);
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList f = line.split(QLatin1Char('\t'));
        if (f.size() != 5) {
            *error = QStringLiteral("bad manifest row: ") + line;
            return {};
        }
        entries.append({f[0], f[1] == QLatin1String("svg"), f[2] == QLatin1String("1"),
                        QSize(f[3].toInt(), f[4].toInt())});
    }
    return entries;
}

// What a picture shows: how much of it is covered, how many distinct pixel
// values and colours (of the covered pixels) it has, and the alpha range.
struct Stats {
    qsizetype covered = 0;
    qsizetype total = 0;
    qsizetype distinctPixels = 0;
    qsizetype distinctColours = 0;
    int minAlpha = 255;
    int maxAlpha = 0;
};

Stats statsOf(const QImage &source)
{
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    Stats s;
    QSet<QRgb> pixels;
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb px = line[x];
            ++s.total;
            s.minAlpha = qMin(s.minAlpha, qAlpha(px));
            s.maxAlpha = qMax(s.maxAlpha, qAlpha(px));
            if (pixels.size() < 4096)
                pixels.insert(px);
            // Faint edge pixels carry rounded colours; judge colour on the
            // pixels that are at least half covered.
            if (qAlpha(px) >= 128 && colours.size() < 4096)
                colours.insert(px & 0x00FFFFFF);
            if (qAlpha(px) > 0)
                ++s.covered;
        }
    }
    s.distinctPixels = pixels.size();
    s.distinctColours = colours.size();
    return s;
}

QImage renderVector(const QString &path, QSize *defaultSize)
{
    QSvgRenderer renderer(path);
    if (!renderer.isValid())
        return {};
    *defaultSize = renderer.defaultSize();
    QImage image(renderer.defaultSize() * 3, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    painter.end();
    return image;
}

} // namespace

class TestImages : public QObject
{
    Q_OBJECT

private slots:
    void manifestMatchesCatalogue()
    {
        QString error;
        const QList<Entry> entries = readManifest(&error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(entries.size(), 345);
        QSet<QString> names;
        int vectors = 0;
        int templates = 0;
        for (const Entry &e : entries) {
            names.insert(e.name);
            vectors += e.vector;
            templates += e.templ;
            QVERIFY2(e.size.width() > 0 && e.size.height() > 0, qPrintable(e.name));
        }
        QCOMPARE(names.size(), 345);
        QCOMPARE(vectors, 22);
        QCOMPARE(templates, 130);
        // Names with blanks and punctuation are kept exactly.
        for (const char *name : {"Allah\u2019s Name", "Hajj (Pilgrim)Piller", "icon_edit 1", "mosques_finder 1",
                                 "Icon feather-check-circle", "prayer timings"})
            QVERIFY2(names.contains(QString::fromUtf8(name)), name);
    }

    void picture_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("vector");
        QTest::addColumn<bool>("templ");
        QTest::addColumn<QSize>("size");
        QString error;
        const QList<Entry> entries = readManifest(&error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        for (const Entry &e : entries)
            QTest::newRow(e.name.toUtf8().constData()) << e.name << e.vector << e.templ << e.size;
    }

    void picture()
    {
        QFETCH(QString, name);
        QFETCH(bool, vector);
        QFETCH(bool, templ);
        QFETCH(QSize, size);

        const QString path = QStringLiteral(":/assets/img/") + name + (vector ? QStringLiteral(".svg")
                                                                               : QStringLiteral(".png"));
        QVERIFY2(QFile::exists(path), qPrintable(path));
        // The other type is not there: a name has exactly one file.
        QVERIFY(!QFile::exists(QStringLiteral(":/assets/img/") + name
                               + (vector ? QStringLiteral(".png") : QStringLiteral(".svg"))));

        QImage image;
        if (vector) {
            QSize defaultSize;
            image = renderVector(path, &defaultSize);
            QVERIFY2(!image.isNull(), "not a valid SVG");
            QCOMPARE(defaultSize, size);
        } else {
            QVERIFY(image.load(path));
            QCOMPARE(image.size(), size);
        }

        const Stats s = statsOf(image);
        // Something is drawn: at least 1 % of the picture is covered, and it
        // is not one flat value (no blank or single-colour placeholder).
        QVERIFY2(s.covered * 100 >= s.total, qPrintable(QStringLiteral("covered %1 of %2").arg(s.covered).arg(s.total)));
        QVERIFY2(s.distinctPixels >= 2, "one pixel value only");

        if (templ) {
            // One colour, shape given by alpha: transparent background and
            // solid parts.
            QVERIFY2(s.distinctColours <= 1, qPrintable(QStringLiteral("%1 colours").arg(s.distinctColours)));
            QCOMPARE(s.minAlpha, 0);
            QVERIFY2(s.maxAlpha >= 200, "no solid part");
        } else {
            QVERIFY2(s.distinctPixels >= 3, "too few pixel values for a coloured picture");
        }
    }

    // Screens reach the pictures through QML image sources: names with
    // blanks, parentheses and a typographic apostrophe load as written, and
    // vector pictures load through the SVG image reader.
    void loadsInQml_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QSize>("size");
        QTest::newRow("apostrophe") << QStringLiteral("Allah\u2019s Name.png") << QSize(180, 180);
        QTest::newRow("parentheses") << QStringLiteral("Hajj (Pilgrim)Piller.png") << QSize(600, 720);
        QTest::newRow("blank") << QStringLiteral("icon_edit 1.png") << QSize(90, 90);
        QTest::newRow("vector") << QStringLiteral("quran.svg") << QSize(50, 50);
        QTest::newRow("vector template") << QStringLiteral("icon_Sound_Off.svg") << QSize(30, 30);
    }

    void loadsInQml()
    {
        QFETCH(QString, file);
        QFETCH(QSize, size);
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nImage {}", QUrl());
        std::unique_ptr<QObject> image(component.create());
        QVERIFY2(image, qPrintable(component.errorString()));
        image->setProperty("source", QUrl(QStringLiteral("qrc:/assets/img/") + file));
        QTRY_COMPARE(image->property("status").toInt(), 1); // Image.Ready
        QCOMPARE(image->property("sourceSize").toSize(), size);
    }

    // The build's renderer draws every good line of a list and fails the
    // build (non-zero exit, a message naming the file) on a bad one, so a
    // broken drawing can never ship as a missing picture.
    void rendererListMode()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString good = dir.filePath(QStringLiteral("a b (c)\u2019.svg"));
        QFile svg(good);
        QVERIFY(svg.open(QIODevice::WriteOnly));
        svg.write("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\" viewBox=\"0 0 10 10\">"
                  "<circle cx=\"5\" cy=\"5\" r=\"4\" fill=\"#007FFF\"/></svg>");
        svg.close();
        const QString out = dir.filePath(QStringLiteral("out dir/a b (c)\u2019.png"));
        const QString missingOut = dir.filePath(QStringLiteral("missing.png"));
        QFile list(dir.filePath(QStringLiteral("list.tsv")));
        QVERIFY(list.open(QIODevice::WriteOnly));
        list.write((good + "\t" + out + "\t30\t20\n").toUtf8());
        list.write((dir.filePath(QStringLiteral("nothing.svg")) + "\t" + missingOut + "\t30\t30\n").toUtf8());
        list.write("only\ttwo\n");
        list.close();

        QProcess run;
        run.start(QStringLiteral(SVG_RENDER), {QStringLiteral("--list"), list.fileName()});
        QVERIFY(run.waitForFinished(30000));
        QCOMPARE(run.exitStatus(), QProcess::NormalExit);
        QCOMPARE(run.exitCode(), 1);
        const QString messages = QString::fromLocal8Bit(run.readAllStandardError());
        QVERIFY2(messages.contains(QStringLiteral("nothing.svg")), qPrintable(messages));
        QVERIFY2(messages.contains(QStringLiteral("expected 4 tab-separated fields")), qPrintable(messages));

        QImage image;
        QVERIFY(image.load(out));
        QCOMPARE(image.size(), QSize(30, 20));
        QVERIFY(!QFile::exists(missingOut));
    }
};

SUMAVEL_TEST_MAIN(TestImages)
#include "tst_images.moc"
