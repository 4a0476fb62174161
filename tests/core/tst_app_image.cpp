/*
 * Checks the image catalogue that AppImage and ImageCatalog read: its size and order, the way from
 * a name to a path under assets/img/, the qrc URL made from that path, and the template flags.
 * Names are matched exactly, and an unknown one gives no path, yet provider() still answers it
 * with a .png path. The last test ties the list to the resources built into the program, so an
 * entry without its file fails here.
 */
#include "fakes/test_main.h"
#include "core/app_image.h"

#include <QFile>
#include <QSet>
#include <QtTest>

class TestAppImage : public QObject
{
    Q_OBJECT

private slots:
    void catalogueShape();
    void paths_data();
    void paths();
    void providerFallsBackToPng();
    void resourceUrlKeepsNameCharacters_data();
    void resourceUrlKeepsNameCharacters();
    void templates_data();
    void templates();
    void everyEntryIsAnAppResource();
};

// The totals are exact on purpose: a change to the catalogue has to change these numbers too.
// Putting the names in a set drops duplicates, so an equal size shows that each name occurs once.
void TestAppImage::catalogueShape()
{
    const QStringList names = AppImage::names();
    QCOMPARE(names.size(), 345);
    QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), 345);
    QCOMPARE(AppImage::vectorNames().size(), 22);
    QCOMPARE(AppImage::templateNames().size(), 130);
    QStringList sorted = names; // code-unit order, as the list is kept
    // QString's own comparison goes by code unit, not by locale: digits come first, then capitals,
    // then small letters, as in "99names_allah", "Hajj (Pilgrim)Piller", "quran".
    std::sort(sorted.begin(), sorted.end());
    QCOMPARE(names, sorted);
    int svgs = 0;
    for (const QString &name : names) {
        const QString path = *AppImage::path(name);
        // The dot is part of the prefix, so the extension must follow the whole name directly.
        QVERIFY(path.startsWith(QStringLiteral("assets/img/") + name + QLatin1Char('.')));
        // A bool adds 0 or 1, so the sum can be held against the size of vectorNames().
        svgs += path.endsWith(QStringLiteral(".svg"));
    }
    QCOMPARE(svgs, 22);
    for (const QString &name : AppImage::templateNames())
        QVERIFY2(AppImage::exists(name), qPrintable(name));
}

void TestAppImage::paths_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("path"); // empty: not in the catalogue
    QTest::newRow("raster") << "icon_GoBack" << "assets/img/icon_GoBack.png";
    QTest::newRow("vector") << "quran" << "assets/img/quran.svg";
    QTest::newRow("vector with digits") << "99names_allah" << "assets/img/99names_allah.svg";
    QTest::newRow("curly apostrophe") << QString::fromUtf8("Allah’s Name")
                                      << QString::fromUtf8("assets/img/Allah’s Name.png");
    QTest::newRow("brackets") << "Hajj (Pilgrim)Piller" << "assets/img/Hajj (Pilgrim)Piller.png";
    QTest::newRow("space and digit") << "icon_edit 1" << "assets/img/icon_edit 1.png";
    QTest::newRow("space in a vector's twin") << "prayer timings" << "assets/img/prayer timings.png";
    // From here on the lookup must refuse near misses: no folding of apostrophes or case, no
    // trimming, and no extension in a name.
    QTest::newRow("straight apostrophe is another name") << "Allah's Name" << "";
    QTest::newRow("wrong case") << "Quran" << "";
    QTest::newRow("trailing space") << "icon_edit 1 " << "";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("a file name is not a name") << "quran.svg" << "";
}

void TestAppImage::paths()
{
    QFETCH(QString, name);
    QFETCH(QString, path);
    QCOMPARE(AppImage::exists(name), !path.isEmpty());
    // value_or turns "no value" into an empty string, so the one column serves both the optional
    // of AppImage and the plain string of ImageCatalog.
    QCOMPARE(AppImage::path(name).value_or(QString()), path);
    QCOMPARE(ImageCatalog::path(name), path);
    QCOMPARE(ImageCatalog::source(name).isEmpty(), path.isEmpty());
}

void TestAppImage::providerFallsBackToPng()
{
    QCOMPARE(AppImage::provider(QStringLiteral("foo")), QStringLiteral("assets/img/foo.png"));
    QCOMPARE(AppImage::provider(QStringLiteral("quran")), QStringLiteral("assets/img/quran.svg"));
    QCOMPARE(AppImage::providerUrl(QStringLiteral("foo")), QUrl(QStringLiteral("qrc:/assets/img/foo.png")));
}

void TestAppImage::resourceUrlKeepsNameCharacters_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("space") << "alarm 1";
    QTest::newRow("curly apostrophe") << QString::fromUtf8("Allah’s Name");
    QTest::newRow("brackets") << "Hajj (Pilgrim)Piller";
    // Put into a URL unescaped, "#" would start a fragment, "?" a query, and "%20" would read back
    // as a space.
    QTest::newRow("URL syntax outside the catalogue") << "a#b?c%20d";
}

void TestAppImage::resourceUrlKeepsNameCharacters()
{
    QFETCH(QString, name);
    const QUrl url = AppImage::providerUrl(name);
    QCOMPARE(url.scheme(), QStringLiteral("qrc"));
    // QUrl::path() gives the decoded form, so the name must come back letter for letter, behind
    // the slash that makes the path absolute.
    QCOMPARE(url.path(), QLatin1Char('/') + AppImage::provider(name));
    QVERIFY(url.fragment().isEmpty());
    QVERIFY(url.query().isEmpty());
    // A URL made from the text form reads back the same (as QML hands it on).
    QCOMPARE(QUrl(url.toString()).path(), url.path());
}

void TestAppImage::templates_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("isTemplate");
    QTest::newRow("cross") << "cross" << true;
    QTest::newRow("vector template") << "pillerBackground" << true;
    QTest::newRow("with a space") << "icon_reset 1" << true;
    QTest::newRow("raster, not template") << "SplashLogo" << false;
    QTest::newRow("vector, not template") << "quran" << false;
    // An unknown name is simply not a template; it is no error.
    QTest::newRow("not in the catalogue") << "foo" << false;
}

void TestAppImage::templates()
{
    QFETCH(QString, name);
    QFETCH(bool, isTemplate);
    QCOMPARE(AppImage::isTemplate(name), isTemplate);
}

void TestAppImage::everyEntryIsAnAppResource()
{
    // What the image component reads: ":/" + the catalogue path.
    QStringList missing;
    // Missing names are gathered first, so that one run reports them all. For "quran" the file
    // looked up is ":/assets/img/quran.svg".
    for (const QString &name : AppImage::names()) {
        if (!QFile::exists(QLatin1Char(':') + AppImage::resourceUrl(*AppImage::path(name)).path()))
            missing << name;
    }
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral(", "))));
}

SUMAVEL_TEST_MAIN(TestAppImage)
#include "tst_app_image.moc"
