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
};

void TestAppColors::namedColours_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<uint>("argb");
    QTest::newRow("first theme") << "ThemeColor1" << 0xFF69B31Eu;
    QTest::newRow("default theme") << "ThemeColor14" << 0xFF007FFFu;
    QTest::newRow("last theme") << "ThemeColor27" << 0xFF8A3324u;
    QTest::newRow("fixed primary, not the user's theme") << "Primary_Theme_Color" << 0xFF037AFFu;
    QTest::newRow("translucent entry") << "AppTheme_Opacity25" << 0x3F037AFFu;
    QTest::newRow("background") << "ColorBackground" << 0xFFFFFFFFu;
    QTest::newRow("lower-case entry") << "lightGrayBorder" << 0xFFCECECEu;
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
    QCOMPARE(names.at(9), QStringLiteral("ThemeColor10"));
    QCOMPARE(names.at(26), QStringLiteral("ThemeColor27"));
    for (const QString &name : names)
        QVERIFY2(AppColors::lookup(name).has_value(), qPrintable(name));
}

void TestAppColors::tableShape()
{
    const QStringList all = AppColors::allNames();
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
    QTest::newRow("half") << QColor::fromRgba(0x80123456) << 0x26123456u;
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
    QTest::newRow("bold, fractional size rounds") << AppFont::bold(16.6) << 700 << 17;
}

void TestAppColors::textStyles()
{
    QFETCH(QFont, font);
    QFETCH(int, weight);
    QFETCH(int, pixelSize);
    QCOMPARE(font.family(), QStringLiteral("Roboto"));
    QCOMPARE(int(font.weight()), weight);
    QCOMPARE(font.pixelSize(), pixelSize);
    QCOMPARE(font.pointSizeF(), -1.0); // never a point size
}

void TestAppColors::systemFontWeight()
{
    QCOMPARE(int(AppFont::system(14).weight()), 400);
    QCOMPARE(int(AppFont::system(14, {{QStringLiteral("weight"), 600}}).weight()), 600);
    QCOMPARE(int(AppFont::system(14, {{QStringLiteral("weight"), QStringLiteral("heavy")}}).weight()), 400);
    QCOMPARE(AppFont::system(14).pixelSize(), 14);
    QCOMPARE(AppFont::system(14).family(), QGuiApplication::font().family());
}

SUMAVEL_TEST_MAIN(TestAppColors)
#include "tst_app_colors.moc"
