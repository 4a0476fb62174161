/*
 * Pins the colour table, the tints made from the user's theme, the font styles and the contrast
 * correction to expected values. Colours are compared as 0xAARRGGBB numbers, so a wrong opacity
 * fails like a wrong hue. The tests on the user's theme write its name into the shared Prefs
 * instance and read the outcome back through AppColors or Prefs; they create a TestDataDir before
 * the first write. The contrast tests check limits instead of exact colours, except where a colour
 * must come back unchanged.
 */
#include "fakes/test_main.h"
#include "core/app_colors.h"
#include "core/app_font.h"
#include "core/prefs.h"
#include "fakes/test_support.h"

#include <QtTest>

class TestAppColors : public QObject
{
    Q_OBJECT

private slots:
    void namedColours_data();
    void namedColours();
    void lookupTellsAbsence();
    void themeNamesInPickerOrder();
    void tableShape();
    void tintsFollowTheStoredTheme_data();
    void tintsFollowTheStoredTheme();
    void borderTintReplacesOnlyOpacity_data();
    void borderTintReplacesOnlyOpacity();
    void textStyles_data();
    void textStyles();
    void systemFontWeight();
    void readableReachesContrastKeepingHue_data();
    void readableReachesContrastKeepingHue();
    void themeInkReadsOnEveryTheme();
};

void TestAppColors::namedColours_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<uint>("argb");
    QTest::newRow("first theme") << "ThemeColor1" << 0xFF69B31Eu;
    QTest::newRow("default theme") << "ThemeColor14" << 0xFF007FFFu;
    QTest::newRow("last theme") << "ThemeColor27" << 0xFF8A3324u;
    // The same text is also the preference key under which the user's theme is stored. As a colour
    // name it stands for this one fixed entry.
    QTest::newRow("fixed primary, not the user's theme") << "Primary_Theme_Color" << 0xFF037AFFu;
    // 0x3F is 63 of 255, about a quarter.
    QTest::newRow("translucent entry") << "AppTheme_Opacity25" << 0x3F037AFFu;
    QTest::newRow("background") << "ColorBackground" << 0xFFFFFFFFu;
    QTest::newRow("lower-case entry") << "lightGrayBorder" << 0xFFCECECEu;
    // From here on the names are not in the table and give opaque black. The match is exact: case
    // and spaces count, and hex text is not parsed.
    QTest::newRow("beyond the themes") << "ThemeColor28" << 0xFF000000u;
    QTest::newRow("theme zero") << "ThemeColor0" << 0xFF000000u;
    QTest::newRow("empty") << "" << 0xFF000000u;
    QTest::newRow("wrong case") << "themecolor1" << 0xFF000000u;
    QTest::newRow("leading space") << " ThemeColor1" << 0xFF000000u;
    QTest::newRow("hex text is not a name") << "#FF0000" << 0xFF000000u;
}

void TestAppColors::namedColours()
{
    QFETCH(QString, name);
    QFETCH(uint, argb);
    QCOMPARE(AppColors::named(name).rgba(), QRgb(argb));
}

void TestAppColors::lookupTellsAbsence()
{
    QVERIFY(!AppColors::lookup(QStringLiteral("ThemeColor28")).has_value());
    QVERIFY(!AppColors::lookup(QString()).has_value());
    // Black in the table would be indistinguishable through named(); lookup tells.
    QCOMPARE(AppColors::lookup(QStringLiteral("ScreenTitle"))->rgba(), QRgb(0xFF404040));
}

void TestAppColors::themeNamesInPickerOrder()
{
    const QStringList names = AppColors::themeNames();
    QCOMPARE(names.size(), 27);
    QCOMPARE(names.at(0), QStringLiteral("ThemeColor1"));
    // Position 9 tells numeric order from text order, which would put ThemeColor10 right after
    // ThemeColor1.
    QCOMPARE(names.at(9), QStringLiteral("ThemeColor10"));
    QCOMPARE(names.at(26), QStringLiteral("ThemeColor27"));
    for (const QString &name : names)
        QVERIFY2(AppColors::lookup(name).has_value(), qPrintable(name));
}

void TestAppColors::tableShape()
{
    const QStringList all = AppColors::allNames();
    // The 27 themes and ten other entries; adding or removing one changes this number.
    QCOMPARE(all.size(), 37);
    QStringList translucent;
    for (const QString &name : all) {
        if (AppColors::named(name).alpha() != 255)
            translucent << name;
    }
    QCOMPARE(translucent, QStringList{QStringLiteral("AppTheme_Opacity25")});
    QCOMPARE(AppColors::background().rgba(), QRgb(0xFFFFFFFF));
    QCOMPARE(AppColors::lightGrayBorder().rgba(), QRgb(0xFFCECECE));
    QCOMPARE(AppColors::introDeselect().rgba(), QRgb(0xFFA5D0FF));
}

void TestAppColors::tintsFollowTheStoredTheme_data()
{
    QTest::addColumn<QVariant>("stored"); // invalid: nothing stored
    QTest::addColumn<uint>("border");
    QTest::addColumn<uint>("light");
    // 0x26 is 38 of 255, about 15 %, and 0x0D is 13, about 5 %. With nothing stored, or with an
    // unknown name, both tints come from the default 007FFF of ThemeColor14, not from the black
    // that named() gives.
    QTest::newRow("nothing stored") << QVariant() << 0x26007FFFu << 0x0D007FFFu;
    QTest::newRow("ThemeColor1") << QVariant(QStringLiteral("ThemeColor1")) << 0x2669B31Eu << 0x0D69B31Eu;
    QTest::newRow("unknown name") << QVariant(QStringLiteral("ThemeColor99")) << 0x26007FFFu << 0x0D007FFFu;
    QTest::newRow("translucent table entry") << QVariant(QStringLiteral("AppTheme_Opacity25")) << 0x26037AFFu
                                             << 0x0D037AFFu;
}

void TestAppColors::tintsFollowTheStoredTheme()
{
    QFETCH(QVariant, stored);
    QFETCH(uint, border);
    QFETCH(uint, light);
    TestDataDir data;
    // An invalid variant leaves the key unwritten, which is a different case from a stored empty
    // text.
    if (stored.isValid())
        Prefs::instance().setString(QStringLiteral("Primary_Theme_Color"), stored.toString());
    QCOMPARE(AppColors::borderThemeColor().rgba(), QRgb(border));
    QCOMPARE(Prefs::instance().lightThemeColor().rgba(), QRgb(light));
}

void TestAppColors::borderTintReplacesOnlyOpacity_data()
{
    QTest::addColumn<QColor>("color");
    QTest::addColumn<uint>("expected");
    QTest::newRow("opaque") << QColor::fromRgba(0xFF123456) << 0x26123456u;
    // The opacity is replaced, not multiplied: 15 % of 0x80 would give 0x13 instead of 0x26.
    QTest::newRow("half") << QColor::fromRgba(0x80123456) << 0x26123456u;
    // A fully transparent colour still carries its red, green and blue, and they must come
    // through.
    QTest::newRow("transparent") << QColor::fromRgba(0x00FEDCBA) << 0x26FEDCBAu;
}

void TestAppColors::borderTintReplacesOnlyOpacity()
{
    QFETCH(QColor, color);
    QFETCH(uint, expected);
    QCOMPARE(AppColors::borderThemeColor(color).rgba(), QRgb(expected));
}

void TestAppColors::textStyles_data()
{
    QTest::addColumn<QFont>("font");
    QTest::addColumn<int>("weight");
    QTest::addColumn<int>("pixelSize");
    QTest::newRow("regular") << AppFont::regular(14) << 400 << 14;
    QTest::newRow("light") << AppFont::light(12) << 300 << 12;
    QTest::newRow("medium") << AppFont::medium(18) << 500 << 18;
    QTest::newRow("semi-bold") << AppFont::semiBold(30) << 600 << 30;
    // 16.6 becomes 17; cutting off the fraction would give 16.
    QTest::newRow("bold, fractional size rounds") << AppFont::bold(16.6) << 700 << 17;
}

void TestAppColors::textStyles()
{
    QFETCH(QFont, font);
    QFETCH(int, weight);
    QFETCH(int, pixelSize);
    // QFont reports the family that was asked for, so this holds even where Roboto is not
    // installed.
    QCOMPARE(font.family(), QStringLiteral("Roboto"));
    QCOMPARE(int(font.weight()), weight);
    QCOMPARE(font.pixelSize(), pixelSize);
    QCOMPARE(font.pointSizeF(), -1.0); // never a point size
}

void TestAppColors::systemFontWeight()
{
    QCOMPARE(int(AppFont::system(14).weight()), 400);
    QCOMPARE(int(AppFont::system(14, {{QStringLiteral("weight"), 600}}).weight()), 600);
    // A weight that is not a number is ignored and the regular 400 stays.
    QCOMPARE(int(AppFont::system(14, {{QStringLiteral("weight"), QStringLiteral("heavy")}}).weight()), 400);
    QCOMPARE(AppFont::system(14).pixelSize(), 14);
    QCOMPARE(AppFont::system(14).family(), QGuiApplication::font().family());
}

void TestAppColors::readableReachesContrastKeepingHue_data()
{
    QTest::addColumn<QColor>("ink");
    QTest::addColumn<QColor>("paper");
    QTest::addColumn<qreal>("size");
    QTest::addColumn<qreal>("needed");
    QTest::addColumn<bool>("kept");
    QTest::newRow("grey tab label on white") << QColor(0x99, 0x99, 0x99) << QColor(Qt::white) << 11.0 << 4.5 << false;
    QTest::newRow("light placeholder on white") << QColor(0xC4, 0xC4, 0xC6) << QColor(Qt::white) << 17.0 << 4.5 << false;
    QTest::newRow("default theme on white") << QColor(0x00, 0x7F, 0xFF) << QColor(Qt::white) << 15.0 << 4.5 << false;
    // The same blue as in the row above has a contrast of about 3.8 on white: too little for the
    // 4.5 needed at size 15, enough for the 3.0 needed at 18, so here it is kept.
    QTest::newRow("large text needs less") << QColor(0x00, 0x7F, 0xFF) << QColor(Qt::white) << 18.0 << 3.0 << true;
    QTest::newRow("dark theme is kept") << QColor(0x00, 0x64, 0x00) << QColor(Qt::white) << 15.0 << 4.5 << true;
    // Ink and paper are both dark, so the ink has to move away from the paper, towards light.
    QTest::newRow("dark text on a dark card turns light") << QColor(0x55, 0x33, 0x99) << QColor(0x20, 0x20, 0x30) << 15.0
                                                          << 4.5 << false;
    // Black at 90 of 255 over white is drawn as a mid grey with a contrast of about 2.5. Taken as
    // opaque black it would pass at 21 and wrongly be kept.
    QTest::newRow("faded ink is read as drawn") << QColor(0, 0, 0, 90) << QColor(Qt::white) << 15.0 << 4.5 << false;
}

void TestAppColors::readableReachesContrastKeepingHue()
{
    QFETCH(QColor, ink);
    QFETCH(QColor, paper);
    QFETCH(qreal, size);
    QFETCH(qreal, needed);
    QFETCH(bool, kept);
    const QColor out = AppColors::readable(ink, paper, size);
    QVERIFY2(AppColors::contrast(out, paper) >= needed, qPrintable(out.name()));
    // Kept colours leave before the upper limit below, which they may exceed: the dark green has
    // about 7.4 on white.
    if (kept) {
        QCOMPARE(out, ink);
        return;
    }
    // Keeps the correction small: plain black on white would also be readable, but at 21 it fails
    // here.
    QVERIFY2(AppColors::contrast(out, paper) < needed + 0.3, "moved no further than needed");
    // Hue means little for near-greys, and Qt gives -1 for pure grey, so only clearly coloured,
    // opaque inks are compared. The 4 degrees leave room for rounding to whole channel values.
    if (ink.hsvSaturation() > 40 && ink.alpha() == 255)
        QVERIFY2(std::abs(out.hsvHue() - ink.hsvHue()) <= 4, qPrintable(out.name()));
}

void TestAppColors::themeInkReadsOnEveryTheme()
{
    TestDataDir data;
    for (const QString &name : AppColors::themeNames()) {
        Prefs::instance().setString(QStringLiteral("Primary_Theme_Color"), name);
        const QColor ink = Prefs::instance().themeInk(), theme = Prefs::instance().themeColor();
        // The theme at 5 % over white, channel by channel: a channel of 0 gives 0.95 and a full
        // one stays 1.
        const QColor tint = QColor::fromRgbF(0.95 + 0.05 * theme.redF(), 0.95 + 0.05 * theme.greenF(), 0.95 + 0.05 * theme.blueF());
        QVERIFY2(AppColors::contrast(ink, Qt::white) >= 4.5, qPrintable(name));
        // The tint is a little darker than white, so for dark ink this is the stricter of the two
        // checks.
        QVERIFY2(AppColors::contrast(ink, tint) >= 4.5, qPrintable(name + QStringLiteral(" on its light tint")));
        // A theme that is already readable on the tint must be used unchanged; the ink may differ
        // only where contrast demands it.
        if (AppColors::contrast(theme, tint) >= 4.5)
            QCOMPARE(ink, theme);
    }
}

SUMAVEL_TEST_MAIN(TestAppColors)
#include "tst_app_colors.moc"
