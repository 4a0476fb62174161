// The guides' shared pieces: bold phrases, the shadow, the home's layout,
// the pillars' layouts and stepping, the wudu steps.
#include "fakes/test_main.h"
#include "fakes/test_support.h"
#include "features/app_settings/settings_fakes.h"

#include "core/app_image.h"
#include "core/prefs.h"
#include "features/education/education_kit.h"
#include "features/education/education_state.h"
#include "features/education/pillars_state.h"
#include "features/education/wudu_state.h"

#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;

using Runs = QList<std::pair<QString, bool>>;

// Pure functions are checked against tables here: the split into bold runs, the shadow and the
// layouts for given sizes. The state objects are driven directly, without a page, by calling
// next(), previous() and their setters and reading the properties back. Expected positions are
// worked out again in the test from width or height, so a changed constant shows up as a failed
// comparison. Slots that touch preferences or analytics create their own data directory and
// recorder first, which then outlive the state.
class TestEducationKit : public QObject
{
    Q_OBJECT

private slots:
    void boldRuns_data();
    void boldRuns();
    void boldHtmlKeepsSpacesAndEscapes();
    void shadowBlur_data();
    void shadowBlur();
    void homeLayout_data();
    void homeLayout();
    void cellIconsFollowTheTheme();
    void pillarsLayout_data();
    void pillarsLayout();
    void pillarsStepWithinBoundsAndLogStartPillar_data();
    void pillarsStepWithinBoundsAndLogStartPillar();
    void wuduSteps();
};

void TestEducationKit::boldRuns_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Runs>("runs");
    QTest::newRow("empty") << QString() << Runs();
    QTest::newRow("no phrase") << u"Stand up straight."_s << Runs{{u"Stand up straight."_s, false}};
    QTest::newRow("twice, with words around")
        << u"Say Allahu Akbar and then Allahu Akbar again"_s
        << Runs{{u"Say "_s, false}, {u"Allahu Akbar"_s, true}, {u" and then "_s, false},
                {u"Allahu Akbar"_s, true}, {u" again"_s, false}};
    // Other capitals make it a different text, so the phrase is not found and all of it stays one
    // plain run.
    QTest::newRow("case-sensitive") << u"say allahu akbar"_s << Runs{{u"say allahu akbar"_s, false}};
    // Two phrases that touch become one bold run, not two; the result has no neighbouring runs of
    // the same weight.
    QTest::newRow("whole text, adjacent phrases")
        << u"Translation:Allahu Akbar"_s << Runs{{u"Translation:Allahu Akbar"_s, true}};
    // The phrase with brackets comes out whole, and the shorter one with the colon is still found
    // after it. The line break and the bullet between them belong to a plain run.
    QTest::newRow("a phrase inside a longer one")
        << u"· Additional Surah (e.g., Surah Al-Ikhlas):\n· Additional Surah: x"_s
        << Runs{{u"· "_s, false}, {u"Additional Surah (e.g., Surah Al-Ikhlas):"_s, true}, {u"\n· "_s, false},
                {u"Additional Surah:"_s, true}, {u" x"_s, false}};
}

void TestEducationKit::boldRuns()
{
    QFETCH(QString, text);
    QFETCH(Runs, runs);
    Runs actual;
    for (const TextRun &run : createBoldAttributedText(text))
        actual.append({run.text, run.bold});
    QCOMPARE(actual, runs);
    // Pins the size of the phrase list, so adding or removing a phrase means changing this number
    // as well.
    QCOMPARE(boldPhrases().size(), 33);
}

void TestEducationKit::boldHtmlKeepsSpacesAndEscapes()
{
    const QString html = boldAttributedHtml(u"a <b> &\n   Allahu Akbar"_s);
    // The text's own markup is escaped, while the line break becomes a tag. The three blanks after
    // it survive thanks to pre-wrap; HTML would otherwise collapse them.
    QCOMPARE(html, u"<div style=\"white-space:pre-wrap\">a &lt;b&gt; &amp;<br/>   "
                   "<span style=\"font-weight:500\">Allahu Akbar</span></div>"_s);
}

void TestEducationKit::shadowBlur_data()
{
    QTest::addColumn<qreal>("radius");
    QTest::addColumn<qreal>("blur");
    // The rows fit half the radius less one half, divided by 0.57735: 15 gives 7 / 0.57735, about
    // 12.12, and 5 gives about 3.46. Radius 1 comes to exactly 0, and 0 would turn negative, so it
    // is held at 0.
    QTest::newRow("15") << 15.0 << 7 / 0.57735;
    QTest::newRow("5") << 5.0 << 2 / 0.57735;
    QTest::newRow("1: none") << 1.0 << 0.0;
    QTest::newRow("0: none") << 0.0 << 0.0;
}

void TestEducationKit::shadowBlur()
{
    QFETCH(qreal, radius);
    QFETCH(qreal, blur);
    const IosShadow shadow = IosShadow::of({0, 2}, radius);
    QCOMPARE(shadow.blurRadius, blur);
    QCOMPARE(shadow.offset, QPointF(0, 2));
    // rgb() reports full opacity whatever the alpha is, so the colour is compared here and the
    // alpha separately: 51 is 20 percent of 255.
    QCOMPARE(shadow.color.rgb(), QColor(0x55, 0x55, 0x55).rgb());
    QCOMPARE(shadow.color.alpha(), 51);
}

void TestEducationKit::homeLayout_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<bool>("pad");
    QTest::addColumn<bool>("urdu");
    QTest::addColumn<bool>("rtl");
    QTest::newRow("phone") << 390.0 << false << false << false;
    QTest::newRow("phone Urdu, right to left") << 390.0 << false << true << true;
    QTest::newRow("pad") << 768.0 << true << false << false;
}

// Rebuilds the grid from the width alone. For the phone: share = (390 - 80) / 3 = 103.33, tile =
// 102.33, row height 148.33, or 158.33 in Urdu, and gap = (350 - 307) / 2 = 21.5. For the pad:
// share 162, tile 161, row height 207, gap 28.
void TestEducationKit::homeLayout()
{
    QFETCH(double, width);
    QFETCH(bool, pad);
    QFETCH(bool, urdu);
    QFETCH(bool, rtl);
    const EducationLayout layout = EducationLayout::forWidth(width, pad, urdu, rtl);
    const int columns = pad ? 4 : 3;
    const double share = (width - 40.0 * (columns - 1)) / columns;
    const double tile = share - 1;
    const double rowHeight = share + (urdu ? 55 : 45);
    const double gap = (width - 40 - columns * tile) / (columns - 1);
    // Right to left mirrors the leading edge and takes off the tile's width, since x is still the
    // left side: 390 - 20 - 102.33 = 267.67 for the first cell.
    auto x = [&](double leading) { return rtl ? width - leading - tile : leading; };

    // Headers and cells share one flat list: two headers, two cells in the first section and five
    // in the second. The indexes below depend on this order.
    QCOMPARE(layout.items.size(), 2 + 2 + 5);
    const QList<EducationItem> &items = layout.items;
    // First section: header, one row of two cells in the first two columns.
    QVERIFY(items[0].header);
    QCOMPARE(items[0].titleKey, u"How to Perform Wudu And Salah properly"_s);
    QCOMPARE(items[0].height, 50.0);
    // The header's 50 points and 15 more.
    QCOMPARE(items[1].y, 65.0);
    QCOMPARE(items[1].x, x(20));
    QCOMPARE(items[2].x, x(20 + tile + gap));
    QCOMPARE(items[1].height, rowHeight);
    // Second section after the row and 10 points.
    const double second = 65 + rowHeight + 10;
    QVERIFY(items[3].header);
    QCOMPARE(items[3].y, second);
    const QList<EducationItem> pillars = items.mid(4);
    QCOMPARE(pillars[4].titleKey, u"Hajj (Pilgrim)"_s);
    QCOMPARE(pillars[4].icon, u"hajj"_s);
    const double firstRow = second + 65;
    const double secondRow = firstRow + rowHeight + 10;
    if (!pad) {
        // Rows of 3 and 2: the last two in the first two columns.
        QCOMPARE(pillars[2].y, firstRow);
        QCOMPARE(pillars[3].y, secondRow);
        QCOMPARE(pillars[3].x, pillars[0].x);
        QCOMPARE(pillars[4].x, pillars[1].x);
    } else {
        // Rows of 4 and 1: the single cell centred.
        QCOMPARE(pillars[3].y, firstRow);
        QCOMPARE(pillars[4].y, secondRow);
        // Centred between the side margins of 20: 20 + (728 - 161) / 2 = 303.5, instead of the
        // first column at 20.
        QCOMPARE(pillars[4].x, 20 + (width - 40 - tile) / 2);
    }
    // The last row is followed by the same 10 points as the others, so the phone's content ends at
    // 605.
    QCOMPARE(layout.contentHeight, secondRow + rowHeight + 10);
}

void TestEducationKit::cellIconsFollowTheTheme()
{
    // Declared before the state and so destroyed after it; the theme set further down belongs to
    // this directory's preferences.
    TestDataDir data;
    EducationState state;
    state.setContentWidth(390);
    EducationItemsModel *items = state.items();
    QSignalSpy reset(items, &QAbstractItemModel::modelReset);
    auto icons = [items] {
        QStringList list;
        for (int row = 0; row < items->rowCount(); ++row)
            list << items->data(items->index(row), EducationItemsModel::IconRole).toString();
        return list;
    };
    // The empty strings are the two section headers, which have no icon and must stay without one
    // in the bold set too.
    const QStringList plain = {u""_s, u"wudu"_s, u"salah"_s, u""_s, u"faith"_s, u"salah"_s,
                               u"fasting"_s, u"charity"_s, u"hajj"_s};
    QCOMPARE(icons(), plain);
    QVERIFY(!items->data(items->index(1), EducationItemsModel::TintedRole).toBool());
    // Another theme: the bold icons, tinted, and the cells drawn again.
    Prefs::instance().setThemeColorName(u"ThemeColor3"_s);
    // At least one reset is required but not how many, since the views only need to read the rows
    // again.
    QVERIFY(!reset.isEmpty());
    QStringList bold;
    for (const QString &icon : plain)
        bold << (icon.isEmpty() ? icon : u"Bold"_s + icon);
    QCOMPARE(icons(), bold);
    QVERIFY(items->data(items->index(1), EducationItemsModel::TintedRole).toBool());
    // Icon names are built by adding a prefix, so a missing picture would go unnoticed without
    // this check of both sets.
    for (const QString &icon : bold + plain)
        QVERIFY2(icon.isEmpty() || AppImage::exists(icon), qPrintable(icon));
}

void TestEducationKit::pillarsLayout_data()
{
    QTest::addColumn<double>("height");
    QTest::addColumn<bool>("pad");
    QTest::addColumn<bool>("duo");
    QTest::addColumn<double>("titleTop");
    QTest::addColumn<double>("picture");
    QTest::addColumn<double>("descriptionTop");
    QTest::addColumn<double>("inset");
    QTest::addColumn<double>("margin");
    // Below a certain height the phone switches to a tighter arrangement: the picture shrinks to
    // 120 and the description starts 194 below the title's top. In the other three rows that
    // distance is 339.
    QTest::newRow("compact phone") << 600.0 << false << false << 198.0 << 120.0 << 392.0 << 35.0 << 55.0;
    QTest::newRow("tall phone") << 700.0 << false << false << 55.0 << 200.0 << 394.0 << 35.0 << 55.0;
    QTest::newRow("pad") << 900.0 << true << false << 400.0 << 200.0 << 739.0 << 150.0 << 200.0;
    // The inset of a split pad scales with the width; at the 744 passed by the test the factor is
    // 1 and 150 remains.
    QTest::newRow("split pad") << 1000.0 << true << true << 300.0 << 200.0 << 639.0 << 744 * 150 / 744.0
                               << 200.0;
}

void TestEducationKit::pillarsLayout()
{
    QFETCH(double, height);
    QFETCH(bool, pad);
    QFETCH(bool, duo);
    // The width stays at 744 for all rows, so what differs between them comes from the height and
    // the two flags.
    const PillarsLayout l = PillarsLayout::normal(height, 744, pad, duo);
    QTEST(l.titleTop, "titleTop");
    QTEST(l.picture, "picture");
    QTEST(l.descriptionTop, "descriptionTop");
    QTEST(l.arrowInset, "inset");
    QTEST(l.sideMargin, "margin");
    // The picture takes 0.4 of the panel's width within limits. At height 720 the panel is about
    // 511 wide, so the share of 204.5 is cut to 200; at 500 the share applies as it is; at 200 it
    // is held at 80.
    const PillarsWideLayout wide = PillarsWideLayout::forHeight(720);
    QCOMPARE(wide.panelWidth, 700 * 1024 / 1402.0);
    QCOMPARE(wide.picture, 200.0);
    const PillarsWideLayout lower = PillarsWideLayout::forHeight(500);
    QCOMPARE(lower.picture, 0.4 * lower.panelWidth);
    QCOMPARE(PillarsWideLayout::forHeight(200).picture, 80.0);
}

void TestEducationKit::pillarsStepWithinBoundsAndLogStartPillar_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("title");
    // Start values outside 0 to 4 are moved to the nearest end: -3 opens Faith and 9 opens Hajj.
    QTest::newRow("-3") << -3 << u"Faith"_s;
    QTest::newRow("2") << 2 << u"Fasting"_s;
    QTest::newRow("9") << 9 << u"Hajj (Pilgrim)"_s;
}

void TestEducationKit::pillarsStepWithinBoundsAndLogStartPillar()
{
    QFETCH(int, start);
    QFETCH(QString, title);
    TestDataDir data;
    RecordingAnalytics analytics;
    PillarsState state;
    state.setStartIndex(start);
    QCOMPARE(state.title(), title);
    // The picture's name is made from the title, so rewording a title also needs a picture of the
    // new name.
    QCOMPARE(state.picture(), title + u"Piller"_s);
    QVERIFY(AppImage::exists(state.picture()));
    // Six steps are more than the five pillars need, so both ends are reached, and pushed against,
    // from any start.
    for (int i = 0; i < 6; ++i)
        state.previous();
    QCOMPARE(state.index(), 0);
    QVERIFY(!state.canGoBack());
    for (int i = 0; i < 6; ++i)
        state.next();
    QCOMPARE(state.index(), 4);
    QVERIFY(!state.canGoForward());
    QVERIFY(state.description().startsWith(u"The practice of Hajj"_s));
    // Called after stepping to the last pillar, yet the event must carry the starting one: the row
    // with -3 logs Faith while Hajj is shown. A single event also shows that stepping logs
    // nothing.
    state.opened();
    QCOMPARE(analytics.events.size(), 1);
    QCOMPARE(analytics.events[0].name, u"five_pillars_of_islam_page_visit"_s);
    QCOMPARE(analytics.events[0].parameters, QVariantMap({{u"Piller_Name"_s, title}}));
}

void TestEducationKit::wuduSteps()
{
    QCOMPARE(WuduDetailState::titleOf(0), u"Starting Supplication [1 of 9]"_s);
    // The opening supplication has no picture, which is why the loop below starts at 1.
    QCOMPARE(WuduDetailState::imageOf(0), QString());
    // Leading blanks and the blank line with four spaces are part of the text, so trimming or
    // reformatting it would fail here.
    QVERIFY(WuduDetailState::textOf(0).startsWith(QString(8, u' ') + u"First of all"_s));
    QVERIFY(WuduDetailState::textOf(0).contains(u"on what you are doing.\n    \n        Niyyah doesn't"_s));
    for (int i = 1; i < WuduDetailState::kCount; ++i) {
        // Titles count from 1 and pictures from the index: step 1 is "[2 of 9]" and shows 1wudu.
        QVERIFY2(WuduDetailState::titleOf(i).endsWith(u" [%1 of 9]"_s.arg(i + 1)), qPrintable(WuduDetailState::titleOf(i)));
        QCOMPARE(WuduDetailState::imageOf(i), u"%1wudu"_s.arg(i));
        QVERIFY(AppImage::exists(WuduDetailState::imageOf(i)));
    }
    WuduDetailState state;
    state.previous();
    QCOMPARE(state.index(), 0);
    // Twelve steps overshoot the nine on purpose; the index has to stop at the last one.
    for (int i = 0; i < 12; ++i)
        state.next();
    QCOMPARE(state.title(), u"Wash Your Feet [9 of 9]"_s);
    QVERIFY(!state.canGoForward());
}

SUMAVEL_TEST_GUILESS_MAIN(TestEducationKit)
#include "tst_education_kit.moc"
