// The theme colour sheet's state without a window: the grid's columns and
// gaps, what the sheet starts with, and what each apply button stores and
// logs.
#include "fakes/test_main.h"
#include "fakes/fake_host_channels.h"
#include "fakes/test_support.h"
#include "settings_fakes.h"

#include "core/app_colors.h"
#include "core/prefs.h"
#include "features/app_settings/theme_color_state.h"

#include <QSignalSpy>
#include <QTest>
#include <cmath>
#include <memory>

using namespace Qt::StringLiterals;

// Drives ThemeColorState directly, with no window, and reads the results back from Prefs, the
// colour model, the signals and the recorded analytics. init() and cleanup() surround each test
// function with a new data folder, recorder and fake host, so a colour stored by one test does not
// reach the next. Tests that need a stored theme write it before start(), because start() takes
// the selection from Prefs. After that, choose() changes only what the sheet shows, while
// applyTheme() and applyDefault() write the preference, raise themeChanged and log an event.
class TestThemeColor : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void grid_data();
    void grid();
    void sheetStart();
    void choosingRecolours();
    void applyTheme();
    void storedNameNotAmongTheColours();

private:
    std::unique_ptr<TestDataDir> m_data;
    std::unique_ptr<RecordingAnalytics> m_analytics;
    std::unique_ptr<FakeHostChannels> m_host;
};

void TestThemeColor::init()
{
    m_data = std::make_unique<TestDataDir>();
    m_analytics = std::make_unique<RecordingAnalytics>();
    m_host = std::make_unique<FakeHostChannels>();
    // A setThemeColor call on this channel gets true from the fake, so applying a colour needs no
    // real widget host.
    m_host->answer(u"sumavel/widgets"_s, u"setThemeColor"_s, true);
}

// Releases in the reverse order of init(), so the data folder outlives the host and the recorder.
void TestThemeColor::cleanup()
{
    m_host.reset();
    m_analytics.reset();
    m_data.reset();
}

void TestThemeColor::grid_data()
{
    QTest::addColumn<qreal>("width");
    QTest::addColumn<int>("columns");
    QTest::addColumn<qreal>("gap");
    // Circles are 48 wide: five take 240 and leave 60 for four gaps, 15 each. Six would take 288
    // and leave only 2.4 a gap, so the count stays at five.
    QTest::newRow("300") << 300.0 << 5 << 15.0;
    QTest::newRow("phone, 390 less margins") << 330.0 << 5 << 22.5;
    QTest::newRow("one circle") << 100.0 << 1 << 0.0;
    // Even with no width there is one column, which keeps the row count's division valid; a single
    // column has no gap to share out.
    QTest::newRow("nothing") << 0.0 << 1 << 0.0;
    // The count stops at 100. Those circles take 4800, and the remaining 1200 is shared by the 99
    // gaps between them.
    QTest::newRow("wider than 100 columns") << 6000.0 << 100 << (6000.0 - 4800.0) / 99;
}

void TestThemeColor::grid()
{
    QFETCH(qreal, width);
    QFETCH(int, columns);
    QFETCH(qreal, gap);
    QCOMPARE(ThemeColorState::columnsFor(width), columns);
    QCOMPARE(ThemeColorState::spacingFor(width), gap);
    // Five columns give 27 / 5 = 5.4, rounded up to six rows. The 27.0 matters: integer division
    // would drop the part row and give 5.
    if (width == 300.0)
        QCOMPARE(int(std::ceil(27.0 / columns)), 6);
}

void TestThemeColor::sheetStart()
{
    Prefs::instance().setThemeColorName(u"ThemeColor3"_s);
    ThemeColorState state;
    state.start();
    QCOMPARE(ThemeColorState::arrThemeColor().size(), 27);
    QCOMPARE(ThemeColorState::arrThemeColor().first(), u"ThemeColor1"_s);
    // The title starts in the fixed blue, whatever theme is stored.
    QCOMPARE(state.titleColor(), QColor(0xFF037AFF));
    // Indexes count from 0, so the stored ThemeColor3 is index 2.
    QCOMPARE(state.selectedIndex(), 2);
    // start() itself records that the sheet has been shown; no button is needed for that.
    QCOMPARE(Prefs::instance().getBool(u"showThemePopup"_s), std::optional(true));
    QCOMPARE(m_analytics->names(), QStringList{u"theme_color_clicked"_s});
    // Unlike the title, the apply button has the stored theme's colour from the start.
    QCOMPARE(state.applyColor(), QColor(0xFF00A36C));
    QCOMPARE(state.defaultColor(), AppColors::named(u"ThemeColor14"_s));
    auto *model = state.colors();
    QCOMPARE(model->rowCount(), 27);
    QVERIFY(model->data(model->index(2), ThemeColorListModel::SelectedRole).toBool());
    QVERIFY(!model->data(model->index(3), ThemeColorListModel::SelectedRole).toBool());
}

void TestThemeColor::choosingRecolours()
{
    ThemeColorState state;
    state.start();
    QCOMPARE(state.selectedIndex(), 13); // nothing stored: ThemeColor14
    // Attached after start(), so the count of 1 below belongs to choose() alone.
    QSignalSpy changed(&state, &ThemeColorState::selectionChanged);
    state.choose(4);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(state.titleColor(), AppColors::named(u"ThemeColor5"_s));
    QCOMPARE(state.applyColor(), AppColors::named(u"ThemeColor5"_s));
    auto *model = state.colors();
    QVERIFY(model->data(model->index(4), ThemeColorListModel::SelectedRole).toBool());
    QVERIFY(!model->data(model->index(13), ThemeColorListModel::SelectedRole).toBool());
    // 27 is one past the last index, 26. Such a choice is ignored and the earlier selection stays.
    state.choose(27);
    QCOMPARE(state.selectedIndex(), 4);
    // Nothing is stored before a button is pressed.
    QVERIFY(!Prefs::instance().contains(u"Primary_Theme_Color"_s));
}

void TestThemeColor::applyTheme()
{
    ThemeColorState state;
    state.start();
    state.choose(2);
    QSignalSpy closing(&state, &ThemeColorState::closeRequested);
    // themeChanged is compared with its value before the button press, so the test does not depend
    // on where the counter starts.
    const int themes = Prefs::instance().themeChanged.value();
    // Drops the event that start() logged, leaving only what the apply button adds.
    m_analytics->events.clear();
    state.applyTheme();
    QCOMPARE(Prefs::instance().getString(u"Primary_Theme_Color"_s), std::optional(u"ThemeColor3"_s));
    QCOMPARE(Prefs::instance().getBool(u"ReStartRoot"_s), std::optional(true));
    QCOMPARE(Prefs::instance().themeChanged.value(), themes + 1);
    QCOMPARE(m_analytics->names(), QStringList{u"theme_color_applied"_s});
    QCOMPARE(m_analytics->events.first().parameters, (QVariantMap{{u"Color_Name"_s, u"ThemeColor3"_s}}));
    QCOMPARE(closing.size(), 1);
    // The same colour again is stored and logged again.
    state.applyTheme();
    QCOMPARE(Prefs::instance().themeChanged.value(), themes + 2);
    QCOMPARE(m_analytics->events.size(), 2);
}

void TestThemeColor::storedNameNotAmongTheColours()
{
    // Written by key, so Prefs holds a name that none of the 27 colours has.
    Prefs::instance().setString(u"Primary_Theme_Color"_s, u"ThemeColor99"_s);
    ThemeColorState state;
    state.start();
    // An unknown name selects nothing rather than falling back to ThemeColor14, which happens only
    // when no name is stored.
    QCOMPARE(state.selectedIndex(), -1);
    QCOMPARE(state.applyColor(), Prefs::instance().themeColor());
    const int themes = Prefs::instance().themeChanged.value();
    m_analytics->events.clear();
    state.applyTheme(); // does nothing
    QCOMPARE(Prefs::instance().themeChanged.value(), themes);
    QVERIFY(m_analytics->events.isEmpty());
    // The default button needs no selection: it stores ThemeColor14, moves the selection to index
    // 13 and logs once.
    state.applyDefault();
    QCOMPARE(Prefs::instance().getString(u"Primary_Theme_Color"_s), std::optional(u"ThemeColor14"_s));
    QCOMPARE(state.selectedIndex(), 13);
    QCOMPARE(m_analytics->events.size(), 1);
    QCOMPARE(m_analytics->events.first().parameters, (QVariantMap{{u"Color_Name"_s, u"ThemeColor14"_s}}));
}

SUMAVEL_TEST_MAIN(TestThemeColor)
#include "tst_theme_color.moc"
