#include "fakes/test_main.h"
#include "core/app_font.h"
#include "core/app_fonts.h"
#include "core/l10n.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QRawFont>
#include <QTextLayout>
#include <QtTest>

namespace {
// Glyphs that the font engine could not find anywhere, fallbacks included,
// come out as glyph index 0 (the empty box).
int missingGlyphs(const QString &text, const QFont &font, QStringList *fonts = nullptr)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    int missing = 0;
    for (const QGlyphRun &run : layout.glyphRuns()) {
        if (fonts)
            fonts->append(run.rawFont().familyName());
        for (const quint32 index : run.glyphIndexes()) {
            if (index == 0)
                ++missing;
        }
    }
    return missing;
}
} // namespace

class TestAppFonts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void robotoWeightsAreRegistered_data();
    void robotoWeightsAreRegistered();
    void loadingTwiceAddsNothing();
    void quranTextUsesTheShippedUthmaniFace();
    void fallbacksFollowTheLanguage_data();
    void fallbacksFollowTheLanguage();
    void everyLanguageRendersWithoutMissingGlyphs_data();
    void everyLanguageRendersWithoutMissingGlyphs();
    void latinTextKeepsThePlatformFace_data();
    void latinTextKeepsThePlatformFace();

private:
    QString m_platformFace; // what the platform draws its own font with, before any substitution
};

void TestAppFonts::initTestCase()
{
    const QStringList families = AppFonts::loadBundled();
    QVERIFY2(families.contains(QStringLiteral("Roboto")), qPrintable(families.join(", ")));
    QVERIFY2(families.contains(QStringLiteral("Alatsi")), qPrintable(families.join(", ")));
    QVERIFY(QFontDatabase::families().contains(QStringLiteral("Roboto")));
    QFont platform = QGuiApplication::font();
    platform.setStyleStrategy(QFont::NoFontMerging);
    m_platformFace = QFontInfo(platform).family();
    QVERIFY(!m_platformFace.isEmpty());
}

void TestAppFonts::quranTextUsesTheShippedUthmaniFace()
{
    // Ayat al-Kursi's opening, with the small high letters and the dagger alif
    // that only a Quran face draws well.
    const QString verse = QStringLiteral("ٱللَّهُ لَآ إِلَٰهَ إِلَّا هُوَ ٱلْحَىُّ ٱلْقَيُّومُ");
    const QFont font = AppFont::quran(21);
    QCOMPARE(font.family(), QStringLiteral("Amiri Quran"));
    QCOMPARE(font.pixelSize(), 21);
    QCOMPARE(QFontInfo(font).family(), QStringLiteral("Amiri Quran"));
    QStringList used;
    QCOMPARE(missingGlyphs(verse, font, &used), 0);
    QVERIFY2(used.contains(QStringLiteral("Amiri Quran")), qPrintable(used.join(", ")));
}

void TestAppFonts::robotoWeightsAreRegistered_data()
{
    QTest::addColumn<int>("weight");
    QTest::newRow("light") << 300;
    QTest::newRow("regular") << 400;
    QTest::newRow("medium") << 500;
    QTest::newRow("semi-bold") << 600;
    QTest::newRow("bold") << 700;
}

void TestAppFonts::robotoWeightsAreRegistered()
{
    QFETCH(int, weight);
    QFont font(QStringLiteral("Roboto"));
    font.setWeight(QFont::Weight(weight));
    font.setPixelSize(16);
    const QFontInfo info(font);
    QCOMPARE(info.family(), QStringLiteral("Roboto"));
    QCOMPARE(int(info.weight()), weight);
    // The exact face is used, not a synthesised one.
    QTextLayout layout(QStringLiteral("Fajr"), font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    QVERIFY(!runs.isEmpty());
    QCOMPARE(int(runs.first().rawFont().weight()), weight);
}

void TestAppFonts::loadingTwiceAddsNothing()
{
    const int before = QFontDatabase::styles(QStringLiteral("Roboto")).size();
    AppFonts::loadBundled();
    QCOMPARE(QFontDatabase::styles(QStringLiteral("Roboto")).size(), before);
}

void TestAppFonts::fallbacksFollowTheLanguage_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("family");
    // The same Han text in a row of languages: each switch must take effect
    // although the text was drawn before with another language's font.
    QTest::newRow("Japanese") << "ja" << "設定 日本語" << "Noto Sans CJK JP";
    QTest::newRow("Chinese (Traditional)") << "zh-Hant" << "設定 日本語" << "Noto Sans CJK TC";
    QTest::newRow("Korean") << "ko" << "設定 日本語" << "Noto Sans CJK KR";
    QTest::newRow("Chinese (Simplified)") << "zh-Hans" << "設定 日本語" << "Noto Sans CJK SC";
    QTest::newRow("English") << "en" << "設定 日本語" << "Noto Sans CJK SC";
    QTest::newRow("Urdu") << "ur" << "نماز کے اوقات" << "Noto Naskh Arabic UI";
    QTest::newRow("Arabic") << "ar" << "مواقيت الصلاة" << "Noto Sans Arabic UI";
    QTest::newRow("Bengali") << "bn-BD" << "নামাজের সময়সূচি" << "Noto Sans Bengali UI";
    QTest::newRow("Hindi") << "hi" << "नमाज़ के समय" << "Noto Sans Devanagari UI";
    QTest::newRow("Thai") << "th" << "เวลาละหมาด" << "Noto Sans Thai UI";
}

void TestAppFonts::fallbacksFollowTheLanguage()
{
    QFETCH(QString, code);
    QFETCH(QString, text);
    QFETCH(QString, family);
    QVERIFY2(QFontDatabase::families().contains(family), qPrintable(family + " is not installed (scripts/setup)"));
    AppFonts::applyLanguage(code);
    QCOMPARE(AppFonts::fallbackFamilies(code).value(0).isEmpty(), false);
    QFont font(QStringLiteral("Roboto"));
    font.setPixelSize(18);
    QStringList used;
    QCOMPARE(missingGlyphs(text, font, &used), 0);
    QVERIFY2(used.contains(family, Qt::CaseInsensitive), qPrintable(used.join(", ")));

    // The platform's own font (the system text style) takes the same fallbacks.
    QFont system = QGuiApplication::font();
    system.setPixelSize(18);
    used.clear();
    QCOMPARE(missingGlyphs(text, system, &used), 0);
    QVERIFY2(used.contains(family, Qt::CaseInsensitive),
             qPrintable(QGuiApplication::font().family() + ": " + used.join(", ")));
}

void TestAppFonts::everyLanguageRendersWithoutMissingGlyphs_data()
{
    QTest::addColumn<QString>("code");
    for (const QString &code : L10n::codes())
        QTest::newRow(qPrintable(code)) << code;
}

void TestAppFonts::everyLanguageRendersWithoutMissingGlyphs()
{
    QFETCH(QString, code);
    const QHash<QString, QString> table = L10n::load(code);
    QVERIFY(!table.isEmpty());
    AppFonts::applyLanguage(code);
    QFont font(QStringLiteral("Roboto"));
    font.setPixelSize(18);
    // Every text of the table, in the family the text styles use.
    QStringList used;
    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        const int missing = missingGlyphs(it.value(), font, &used);
        QVERIFY2(missing == 0, qPrintable(QStringLiteral("%1: %2 missing glyphs in \"%3\"")
                                              .arg(code).arg(missing).arg(it.value())));
    }
    used.removeDuplicates();
    qInfo().noquote() << code << "drawn with:" << used.join(", ");
}

void TestAppFonts::latinTextKeepsThePlatformFace_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("weight");
    QTest::newRow("English") << "en" << 400;
    QTest::newRow("English, bold") << "en" << 700;
    QTest::newRow("Arabic") << "ar" << 400;
    QTest::newRow("Urdu") << "ur" << 600;
    QTest::newRow("Japanese") << "ja" << 400;
}

void TestAppFonts::latinTextKeepsThePlatformFace()
{
    // The platform's font may be a generic name ("Sans Serif") that the
    // platform maps to one of its families: Latin text in it is drawn with
    // that family, never with a script's fallback face.
    QFETCH(QString, code);
    QFETCH(int, weight);
    AppFonts::applyLanguage(code);
    QFont system = QGuiApplication::font();
    system.setPixelSize(10);
    system.setWeight(QFont::Weight(weight));
    QStringList used;
    QCOMPARE(missingGlyphs(QStringLiteral("Islamic Tools, Settings 05:30"), system, &used), 0);
    used.removeDuplicates();
    QCOMPARE(used.size(), 1);
    QVERIFY2(used.first().compare(m_platformFace, Qt::CaseInsensitive) == 0,
             qPrintable(QGuiApplication::font().family() + " drawn with " + used.join(", ") + ", not " + m_platformFace));
    // Its script fallbacks still draw what it lacks.
    used.clear();
    QCOMPARE(missingGlyphs(QStringLiteral("مواقيت 設定"), system, &used), 0);
    QVERIFY2(used.size() >= 2, qPrintable(used.join(", ")));
}

SUMAVEL_TEST_MAIN(TestAppFonts)
#include "tst_app_fonts.moc"
