// The dashboard and the daily timetable drawn in a window: the dashboard is
// the first tab of the home shell, its prayer card opens the daily screen,
// and right-to-left languages mirror the rows while times stay readable.
#include "fakes/test_main.h"
#include "screens/dashboard/dashboard_state.h"
#include "app/app_main.h"
#include "app/app_root.h"
#include "core/l10n.h"
#include "core/prayer_settings.h"
#include "core/prefs.h"
#include "fakes/fake_clock.h"
#include "fakes/fake_host_channels.h"
#include "fakes/fake_location_provider.h"
#include "fakes/quick_support.h"
#include "fakes/test_support.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;

class TestPrayerScreensQml : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs init before and cleanup after each test function, so every test gets fresh
    // fakes and a new view.
    void init();
    void cleanup();
    void dashboardIsTheFirstTab();
    void prayerCardOpensTheDailyScreen();
    void rightToLeft();
    void refusedLocationShowsTheAlert();
    void decimalTimesMatchOnBothScreens();
    void displayModeDialog();

private:
    // Called by a test after its own settings, so that the scene is built with them already in
    // place.
    void load();
    QQuickItem *waitFor(const QString &name) const;
    QString text(const QString &name) const;

    std::unique_ptr<TestDataDir> m_data;
    std::unique_ptr<FakeHostChannels> m_host;
    std::unique_ptr<FakeLocationProvider> m_location;
    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<QQuickView> m_view;
};

void TestPrayerScreensQml::init()
{
    m_data = std::make_unique<TestDataDir>();
    m_host = std::make_unique<FakeHostChannels>();
    m_host->answer(u"sumavel/widgets"_s, u"updateLocation"_s, true);
    m_location = std::make_unique<FakeLocationProvider>();
    // 30 seconds before Asr at 15:09, which makes the first expected countdown 00:00:30.
    m_clock = std::make_unique<FakeClock>(QDateTime(QDate(2026, 3, 5), QTime(15, 8, 30), QTimeZone("Europe/London")));
    // Whatever the coordinates, the answer is London, so the location label can be compared with a
    // fixed text.
    m_location->geocoder = [](double, double) {
        FakeLocationProvider::GeocodeAnswer answer;
        answer.marks = {Placemark{u"London"_s, u"United Kingdom"_s, u"GB"_s}};
        return answer;
    };
    Prefs::instance().setIntroShown();
    Prefs::instance().setString(u"UserLastLocation"_s, u"51.5,-0.12"_s);
    // The expected times hold for this combination of settings and the coordinates stored above;
    // changing one of them can move the times.
    PrayerSettings::setCalculationMethod(3);
    PrayerSettings::setJuristicMethod(0);
    PrayerSettings::setAdjustMethod(2);
    // AppRoot is a single instance that outlives each test, so the flag left by the previous one
    // is cleared.
    AppRoot::instance().setHomeShown(false);
}

void TestPrayerScreensQml::cleanup()
{
    // The view goes first, while the clock, location and host fakes its scene may still use are
    // alive. The fakes then go in the reverse order of their creation.
    releaseView(m_view);
    // The language is shared by the whole process; without this, the Arabic of rightToLeft would
    // carry over into later tests.
    L10n::instance().setLanguage(u"en"_s);
    m_clock.reset();
    m_location.reset();
    m_host.reset();
    m_data.reset();
}

void TestPrayerScreensQml::load()
{
    m_view = std::make_unique<QQuickView>();
    const QString error = showRootApp(*m_view);
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

QQuickItem *TestPrayerScreensQml::waitFor(const QString &name) const
{
    // Looks the item up afresh on each poll, since it may not exist yet when the wait begins.
    // After 8 seconds the result of the last lookup is returned, which is null if no item had that
    // name.
    QQuickItem *item = nullptr;
    (void)QTest::qWaitFor([&] { return (item = findItem(m_view->rootObject(), name)) && item->isVisible(); }, 8000);
    return item;
}

QString TestPrayerScreensQml::text(const QString &name) const
{
    QQuickItem *item = findItem(m_view->rootObject(), name);
    // A missing item yields a text with its name, so a failed comparison tells which item was
    // absent instead of dereferencing null.
    return item ? item->property("text").toString() : u"<missing %1>"_s.arg(name);
}

void TestPrayerScreensQml::dashboardIsTheFirstTab()
{
    load();
    QVERIFY(waitFor(u"dashboardScreen"_s));
    QCOMPARE(text(u"nextPrayerLabel"_s), u"Asr"_s);
    QCOMPARE(text(u"nextPrayerTime"_s), u"15:09"_s);
    // Polled, as the countdown may be filled in some time after the first frame.
    QTRY_COMPARE_WITH_TIMEOUT(text(u"countdownText"_s), u"00:00:30"_s, 30000);
    QCOMPARE(text(u"prayerRowTime3"_s), u"17:48"_s);
    QCOMPARE(text(u"dateText"_s), u"05/03/2026"_s);
    QTRY_COMPARE(text(u"locationLabel"_s), u"London,United Kingdom"_s);

    // One second later, past Asr's minute: Maghrib.
    m_clock->set(QDateTime(QDate(2026, 3, 5), QTime(15, 10, 1), QTimeZone("Europe/London")));
    QTRY_COMPARE_WITH_TIMEOUT(text(u"nextPrayerTime"_s), u"17:48"_s, 30000);
    // 17:48:00 minus 15:10:01 is 2 hours, 37 minutes and 59 seconds.
    QTRY_COMPARE_WITH_TIMEOUT(text(u"countdownText"_s), u"02:37:59"_s, 30000);
}

void TestPrayerScreensQml::prayerCardOpensTheDailyScreen()
{
    load();
    QQuickItem *card = waitFor(u"prayerTimesCard"_s);
    QVERIFY(card);
    // mouseClick takes window coordinates, so the card's centre is mapped from the card's own
    // space to the scene.
    const QPointF centre = card->mapToScene(QPointF(card->width() / 2, card->height() / 2));
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, centre.toPoint());
    QVERIFY(waitFor(u"prayerTimingsScreen"_s));
    QTRY_COMPARE(text(u"bannerNextTime"_s), u"15:09"_s);
    // Rows count from 0, so row 4 is Isha, the last of the five.
    QTRY_COMPARE(text(u"prayerTime4"_s), u"19:32"_s);
}

void TestPrayerScreensQml::rightToLeft()
{
    // Set before load, so the scene is built in Arabic from the start.
    L10n::instance().setLanguage(u"ar"_s);
    load();
    QQuickItem *row = waitFor(u"prayerRow0"_s);
    QVERIFY(row);
    QQuickItem *time = findItem(row, u"prayerRowTime0"_s);
    QVERIFY(time);
    // The row is mirrored, but the digits and their order must stay as they are in English.
    QCOMPARE(time->property("text").toString(), u"04:46"_s);
    // The time stands at the left edge of its row, the name at the right.
    QVERIFY(time->mapToItem(row, QPointF(0, 0)).x() < row->width() / 3);
    // The next-prayer text moves to the right half of the window in this direction.
    QQuickItem *panel = findItem(m_view->rootObject(), u"nextPrayerTime"_s);
    QVERIFY(panel->mapToScene(QPointF(0, 0)).x() > m_view->width() / 2);
}

void TestPrayerScreensQml::refusedLocationShowsTheAlert()
{
    DashboardState::_forgetLocationAsked(); // a new launch

    // The state before asking is a refusal that can still be asked about; the request itself is
    // then answered with a permanent one.
    m_location->permission = LocationPermission::Denied;
    m_location->permissionAnswer = LocationPermission::DeniedForever;
    load();
    QQuickItem *alert = waitFor(u"locationAlert"_s);
    QVERIFY(alert);
    // Exactly one request: the final refusal leads to the alert, not to a second question.
    QCOMPARE(m_location->permissionRequests, 1);
    QCOMPARE(text(u"qiblaText"_s), u"Please enabled location for accurate qibla direction."_s);
    QQuickItem *ok = findItem(alert, u"locationAlertOk"_s);
    const QPointF centre = ok->mapToScene(QPointF(ok->width() / 2, ok->height() / 2));
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, centre.toPoint());
    QTRY_VERIFY(!alert->isVisible());
    // The OK button does more than close the alert: it opens the settings once.
    QCOMPARE(m_location->settingsOpened, 1);
}

void TestPrayerScreensQml::decimalTimesMatchOnBothScreens()
{
    PrayerSettings::setTimeFormatMethod(3);
    load();
    QQuickItem *card = waitFor(u"prayerTimesCard"_s);
    QVERIFY(card);
    // Asr reads 15:09 elsewhere, and 9 / 60 would give 15.15. The expected 15.14 therefore comes
    // from the unrounded time, and the card, the row and the daily screen must agree on it.
    QCOMPARE(text(u"nextPrayerTime"_s), u"15.14"_s);
    QCOMPARE(text(u"prayerRowTime2"_s), u"15.14"_s);
    const QPointF centre = card->mapToScene(QPointF(card->width() / 2, card->height() / 2));
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, centre.toPoint());
    QVERIFY(waitFor(u"prayerTimingsScreen"_s));
    QTRY_COMPARE(text(u"bannerNextTime"_s), u"15.14"_s);
    // The rows are made a moment after the banner on a busy machine.
    QTRY_COMPARE(text(u"prayerTime2"_s), u"15.14"_s);
}

void TestPrayerScreensQml::displayModeDialog()
{
    // Starts from mode 0, so that the 1 found at the end can only come from the dialog.
    Prefs::instance().setString(u"HomeScreenType"_s, u"0"_s);
    load();
    QQuickItem *button = waitFor(u"displayModeButton"_s);
    QVERIFY(button);
    const auto click = [this](QQuickItem *item) {
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, centre.toPoint());
    };
    click(button);
    QQuickItem *dialog = waitFor(u"displayModeDialog"_s);
    QVERIFY(dialog);
    QQuickItem *board = findItem(dialog, u"modeRow1"_s);
    QVERIFY(board);
    click(board);
    QVERIFY(dialog->isVisible()); // a choice alone does not close it
    // A depth of 1 means that no screen was pushed on top of the home shell by the click.
    QCOMPARE(findItem(m_view->rootObject(), u"rootNavigator"_s)->property("depth").toInt(), 1); // nor reaches the cards below
    // The choice takes effect with this button: it closes the dialog, stores the mode and brings
    // up the board.
    click(findItem(dialog, u"switchModeButton"_s));
    QTRY_VERIFY(!dialog->isVisible());
    QCOMPARE(Prefs::instance().getString(u"HomeScreenType"_s), u"1"_s);
    QVERIFY(waitFor(u"dashboardBoard"_s));
}

SUMAVEL_TEST_MAIN(TestPrayerScreensQml)
#include "tst_prayer_screens_qml.moc"
