/*
 * Checks a dashboard's state object by driving it with a fake clock, location provider and host
 * channels, then reading back its texts, signals and timer flags. A typical test builds the
 * fixture first, makes a DashboardState, calls start(), and then moves the clock by hand and calls
 * tick(), or stores a setting and bumps a notifier. Prefs, PrayerSettings, the default locale and
 * the record of having asked for location are reached through statics, so they outlive a single
 * state object, and several tests set or reset them on purpose. The last tests need no state
 * object: they check static functions for layout, count size and picture choice.
 */
#include "fakes/test_main.h"
#include "core/app_font.h"
#include "core/app_image.h"
#include "core/l10n.h"
#include "core/location_service.h"
#include "core/prayer_settings.h"
#include "core/prefs.h"
#include "core/remote_config_service.h"
#include "fakes/fake_clock.h"
#include "fakes/fake_host_channels.h"
#include "fakes/fake_location_provider.h"
#include "fakes/fake_platform.h"
#include "fakes/test_support.h"
#include "london_fixture.h"
#include "screens/dashboard/dashboard_state.h"
#include "services/compass_service.h"

#include <QFontMetricsF>
#include <QSignalSpy>
#include <QTest>
#include <QtMath>

using namespace Qt::StringLiterals;

namespace {

// A dashboard at London on 5 March 2026 (first-launch settings): Fajr
// 04:46, Sunrise 06:37, Dhuhr 12:12, Asr 15:09, Maghrib 17:48, Isha 19:32.
struct Fixture : LondonFixture
{
    // Lives exactly as long as the fixture. Tests declare the fixture before the state, so C++
    // destroys it after the state, and the fakes are still there while the dashboard is torn down.
    FakeAppLifecycle lifecycle;
};
} // namespace

// Qt Test calls the private slots one after another in declaration order within one process. A
// value left in a static therefore carries over into later functions unless something resets it.
class TestDashboardState : public QObject
{
    Q_OBJECT
private slots:
    // A slot ending in _data is not a test of its own: Qt Test runs it to fill a table, then calls
    // the slot of the same name without the ending once per row.
    void pictureVariants_data();
    void pictureVariants();
    void onlyTemplatesAreTinted();
    void initialValues();
    void nextPrayerAndCountdown();
    void nowMomentAndHandOver();
    void sunriseIsNeverNext();
    void afterIshaAndMidnight();
    void unreadableTimesAreSkipped();
    void settingsChangeRecomputesAtOnce();
    void timeFormats_data();
    void timeFormats();
    void hijriAdjustment();
    void ramadanCountdown();
    void ramadanCountdownRegionAndTitle();
    void ramadanTickChangesOnlyTheCounts();
    void outOfSightTheCountdownsRest();
    void locationLabel();
    void knownPositionIsShownBeforeItsName();
    void locationAlertOncePerLaunch();
    void permissionRefused();
    void permissionGrantedFeedsQibla();
    void outOfSightTheArrowRests();
    void lateGrantOnResume();
    void displayMode();
    void releasesTimersWithTheScreen();
    void boardMetrics();
    void countsFitTheirWidth_data();
    void countsFitTheirWidth();
};

// start() is deliberately not called, so these are the values a view would bind to before any
// time, date or place has been computed.
void TestDashboardState::initialValues()
{
    Fixture f;
    DashboardState state;
    QCOMPARE(state.nextPrayerLabel(), u"-"_s);
    QCOMPARE(state.nextTimeText(), u"-"_s);
    QCOMPARE(state.countdownText(), u"-"_s);
    QCOMPARE(state.dateText(), u"------"_s);
    QCOMPARE(state.artName(), u"Maghrib"_s);
    QCOMPARE(state.rowTexts(), QStringList(5, u"-"_s));
    // Nothing known yet: a neutral placeholder, never "No Location".
    QCOMPARE(state.locationLabel(), LocationService::pendingPlaceText());
    QCOMPARE(state.qiblaText(), u"Please enabled location for accurate qibla direction."_s);
}

// The fixture's clock stands at 15:08:30, which is why the first countdown to Asr at 15:09:00
// reads 30 seconds.
void TestDashboardState::nextPrayerAndCountdown()
{
    Fixture f;
    DashboardState state;
    state.start();
    QCOMPARE(state.nextPrayerName(), u"Asr"_s);
    QCOMPARE(state.nextTimeText(), u"15:09"_s);
    QCOMPARE(state.artName(), u"Asr"_s);
    // Rows are the five prayers without Sunrise, counted from 0: Fajr 0, Dhuhr 1, Asr 2, Maghrib
    // 3, Isha 4. The same index is used for rowTexts() and rowStates().
    QCOMPARE(state.nextRow(), 2);
    QCOMPARE(state.rowTexts(), (QStringList{u"04:46"_s, u"12:12"_s, u"15:09"_s, u"17:48"_s, u"19:32"_s}));
    QCOMPARE(state.rowStates(), (QStringList{u"icon_complete_pray"_s, u"icon_complete_pray"_s, u"icon_next_pray"_s,
                                             u"icon_remain_pray"_s, u"icon_remain_pray"_s}));
    QCOMPARE(state.sunriseText(), u"06:37"_s);
    QCOMPARE(state.sunsetText(), u"17:48"_s); // the Maghrib time
    QCOMPARE(state.dateText(), u"05/03/2026"_s);
    QVERIFY(state.prayerTimerActive());
    // start() has to fill the countdown itself; if it left this to the timer, the placeholder "-"
    // would stay visible for the first second.
    QCOMPARE(state.countdownText(), u"00:00:30"_s); // at once, before the first tick

    // The countdown follows the clock, one tick a second.
    f.clock.advance(1);
    state.tick();
    QCOMPARE(state.countdownText(), u"00:00:29"_s);

    // The real timer ticks too.
    f.clock.set(at(5, QTime(13, 58, 50)));
    // No tick() follows here on purpose. The wait below runs the event loop, so the state's own
    // timer has to do the work. The fake clock stands still meanwhile, so 15:09:00 - 13:58:50 =
    // 01:10:10 holds however many ticks happen before the check, and the long limit only matters
    // on a slow machine.
    state.comparePrayer();
    QTRY_COMPARE_WITH_TIMEOUT(state.countdownText(), u"01:10:10"_s, 30000);
}

// Walks the clock over the minute of a prayer. The prayer stays next for its whole minute, from
// 15:09:00 to 15:09:59, and the hand-over comes on the first tick at 15:10:00.
void TestDashboardState::nowMomentAndHandOver()
{
    Fixture f;
    DashboardState state;
    state.start();
    f.clock.set(at(5, QTime(15, 8, 59)));
    state.tick();
    QCOMPARE(state.countdownText(), u"00:00:01"_s);
    f.clock.set(at(5, QTime(15, 9, 0)));
    state.tick();
    QCOMPARE(state.countdownText(), u"Now Asr"_s);
    QCOMPARE(state.nextPrayerName(), u"Asr"_s); // through its own minute
    f.clock.set(at(5, QTime(15, 9, 59)));
    state.tick();
    QCOMPARE(state.countdownText(), u"Now Asr"_s);
    QCOMPARE(state.nextPrayerName(), u"Asr"_s);
    f.clock.set(at(5, QTime(15, 10, 0)));
    // Within this tick the text and the next prayer disagree: the name is already Maghrib while
    // the text still says Asr. A change to the order of work inside tick() would show up here
    // first.
    state.tick(); // still the "Now" text, but the recomputation moved on
    QCOMPARE(state.countdownText(), u"Now Asr"_s);
    QCOMPARE(state.nextPrayerName(), u"Maghrib"_s);
    f.clock.set(at(5, QTime(15, 10, 1)));
    state.tick();
    // From 15:10:01 to 17:48:00 are 2 hours, 37 minutes and 59 seconds, so the countdown now runs
    // to the new prayer.
    QCOMPARE(state.countdownText(), u"02:37:59"_s);
    QCOMPARE(state.nextTimeText(), u"17:48"_s);
    QCOMPARE(state.artName(), u"Maghrib"_s);
}

void TestDashboardState::sunriseIsNeverNext()
{
    Fixture f;
    // 05:00 lies between Fajr at 04:46 and Sunrise at 06:37, the one stretch of the day in which
    // Sunrise is the nearest of the computed times and has to be passed over for Dhuhr.
    f.clock.set(at(5, QTime(5, 0)));
    DashboardState state;
    state.start();
    QCOMPARE(state.nextPrayerName(), u"Dhuhr"_s);
    QCOMPARE(state.nextRow(), 1);
    QCOMPARE(state.artName(), u"Dhuhr"_s);
    f.clock.set(at(5, QTime(12, 12, 0)));
    state.tick();
    QCOMPARE(state.countdownText(), u"Now Dhuhr"_s);
}

void TestDashboardState::afterIshaAndMidnight()
{
    Fixture f;
    // One minute after Isha at 19:32, so Isha's own minute is over and no prayer is left today.
    f.clock.set(at(5, QTime(19, 33, 0)));
    DashboardState state;
    state.start();
    QVERIFY(state.nextDayMode());
    QCOMPARE(state.nextPrayerName(), u"Fajr"_s);
    QCOMPARE(state.nextRow(), 0);
    QCOMPARE(state.artName(), u"Fajr"_s);
    QCOMPARE(state.dateText(), u"06/03/2026"_s); // tomorrow's rows and dates
    // Tomorrow's Fajr differs slightly from today's 04:46, so the expected values below are worked
    // out from the row text and not written as constants.
    const QString fajr = state.rowTexts().at(0);
    QCOMPARE(state.nextTimeText(), fajr);
    state.tick();
    const int fajrMinutes = fajr.left(2).toInt() * 60 + fajr.mid(3).toInt();
    // Seconds from now to tomorrow's Fajr: the 86400 of a full day carry the difference over
    // midnight. With a Fajr of 04:44 that is 17040 + 86400 - 70380 = 33060, shown as 09:11:00.
    // Both times are whole minutes, hence the fixed ":00" in the expected text.
    const int left = fajrMinutes * 60 + 86400 - (19 * 3600 + 33 * 60);
    QCOMPARE(state.countdownText(), u"%1:%2:00"_s.arg(left / 3600, 2, 10, QChar(u'0')).arg(left % 3600 / 60, 2, 10, QChar(u'0')));

    // 12-hour format: the next day's time text stays 24-hour.
    PrayerSettings::setTimeFormatMethod(1);
    // The setter alone is not enough to refresh a running dashboard; storing the settings is what
    // makes it recompute, and it does so before the call returns.
    PrayerSettings::storeSettingData();
    QCOMPARE(state.nextTimeText(), fajr);

    // After midnight the dashboard counts to today's Fajr again.
    PrayerSettings::setTimeFormatMethod(0);
    f.clock.set(at(6, QTime(0, 0, 1)));
    // The first tick after midnight notices the new day and recomputes. The second one below then
    // brings the countdown text up to date, about four hours and three quarters before Fajr.
    state.tick();
    QVERIFY(!state.nextDayMode());
    QCOMPARE(state.nextPrayerName(), u"Fajr"_s);
    QCOMPARE(state.dateText(), u"06/03/2026"_s);
    state.tick();
    QCOMPARE(state.countdownText().left(3), u"04:"_s);
}

void TestDashboardState::unreadableTimesAreSkipped()
{
    // Midsummer far north: the sun does not set, so some times are "-----".
    Fixture f;
    // The place is stored as "latitude,longitude" before the state is made, so start() computes
    // with it instead of London. The time zone remains London's, which the clock values below use
    // too.
    Prefs::instance().setString(u"UserLastLocation"_s, u"78.22,15.65"_s);
    f.clock.set(QDateTime(QDate(2026, 6, 21), QTime(22, 0), kLondon));
    DashboardState state;
    state.start();
    // Fajr, Sunrise, Maghrib and Isha cannot be computed here: after Asr
    // the dashboard turns to tomorrow's first readable prayer (not its
    // "-----" Fajr) and counts to it.
    QCOMPARE(state.currentTimes().at(0), u"-----"_s);
    // currentTimes() has more entries than the rows because it also holds Sunrise at index 1:
    // Dhuhr is at 2, Asr at 3 and Maghrib at 5, while rowTexts() has Maghrib at 3.
    QCOMPARE(state.currentTimes().at(5), u"-----"_s);
    QVERIFY(state.nextDayMode());
    QVERIFY2(state.nextTimeText() != u"-----"_s && state.nextPrayerName() != u"Fajr"_s,
             qPrintable(state.nextPrayerName()));
    QCOMPARE(state.rowTexts().at(3), u"-----"_s);
    // In next-day mode the rows belong to tomorrow, so even an unreadable Fajr counts as still to
    // come and not as completed.
    QCOMPARE(state.rowStates().at(0), u"icon_remain_pray"_s);
    state.tick();
    QVERIFY(state.countdownText() != u"-"_s);
    QVERIFY(state.prayerTimerActive());

    // The next day recomputes and counts to its first readable prayer.
    f.clock.set(QDateTime(QDate(2026, 6, 22), QTime(10, 0), kLondon));
    // As after an ordinary midnight, one tick recomputes for the new day and the next one writes
    // the countdown.
    state.tick();
    QVERIFY(!state.nextDayMode());
    QCOMPARE(state.nextPrayerName(), u"Dhuhr"_s);
    const QString dhuhr = state.currentTimes().at(2);
    state.tick();
    // Seconds from 10:00 to Dhuhr on the same day, so nothing is added for midnight. A Dhuhr of
    // 12:00 would give 43200 - 36000 = 7200, shown as 02:00:00.
    const int left = (dhuhr.left(2).toInt() * 60 + dhuhr.mid(3).toInt()) * 60 - 10 * 3600;
    QCOMPARE(state.countdownText(), u"%1:%2:00"_s.arg(left / 3600, 2, 10, QChar(u'0')).arg(left % 3600 / 60, 2, 10, QChar(u'0')));

    // After Asr with Maghrib and Isha unreadable, the countdown does not
    // stick to them: it turns to the next day.
    const QString asr = state.currentTimes().at(3);
    // Sets the clock to exactly one minute after Asr, the first moment at which Asr stops being
    // the next prayer. Only unreadable times remain for the day then, and waiting for one of them
    // would leave the dashboard without a target.
    f.clock.set(QDateTime(QDate(2026, 6, 22), QTime(asr.left(2).toInt(), asr.mid(3).toInt()), kLondon).addSecs(60));
    state.tick();
    state.tick();
    QVERIFY(state.nextDayMode());
}

// Neither a tick nor an event loop runs between storing and checking, so the recomputation has to
// happen inside storeSettingData().
void TestDashboardState::settingsChangeRecomputesAtOnce()
{
    Fixture f;
    DashboardState state;
    state.start();
    QCOMPARE(state.rowTexts().at(2), u"15:09"_s);
    PrayerSettings::setJuristicMethod(1); // Hanafi: a later Asr
    PrayerSettings::storeSettingData();
    // Comparing the texts as strings is enough: in 24-hour format with leading zeros, alphabetical
    // order is also order in time.
    QVERIFY(state.rowTexts().at(2) > u"15:09"_s);
    QCOMPARE(state.nextPrayerName(), u"Asr"_s);
    const QString hanafiAsr = state.rowTexts().at(2);
    PrayerSettings::setCalculationMethod(2); // ISNA: another Fajr angle
    PrayerSettings::storeSettingData();
    QVERIFY(state.rowTexts().at(0) != u"04:46"_s);
    // The second change touches only Fajr here; the Asr rule chosen before must survive it, as the
    // two settings are independent.
    QCOMPARE(state.rowTexts().at(2), hanafiAsr);
}

void TestDashboardState::timeFormats_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("fajr");
    QTest::addColumn<QString>("asr");
    // Columns are the stored format number, then the texts of Fajr and Asr. One morning and one
    // afternoon time are needed to tell the formats apart: 04:46 looks the same with and without
    // the 12-hour clock, 15:09 does not.
    QTest::newRow("24-hour") << 0 << u"04:46"_s << u"15:09"_s;
    QTest::newRow("12-hour") << 1 << u"04:46 AM"_s << u"03:09 PM"_s;
    QTest::newRow("12-hour plain") << 2 << u"04:46"_s << u"03:09"_s;
    // The engine's decimal hours, as on the daily timetable (Asr falls at 15:08:36).
    QTest::newRow("decimal") << 3 << u"4.77"_s << u"15.14"_s;
}

void TestDashboardState::timeFormats()
{
    QFETCH(int, format);
    QFETCH(QString, fajr);
    QFETCH(QString, asr);
    Fixture f;
    // Set before the state exists, so start() picks it up and nothing needs to be stored or
    // announced.
    PrayerSettings::setTimeFormatMethod(format);
    DashboardState state;
    state.start();
    QCOMPARE(state.rowTexts().at(0), fajr);
    QCOMPARE(state.rowTexts().at(2), asr);
    QCOMPARE(state.nextTimeText(), asr);
}

// The adjustment is in whole days and moves the Hijri date alone: -1 turns 16 Ramadan into 15
// Ramadan, at once when the settings are stored.
void TestDashboardState::hijriAdjustment()
{
    Fixture f;
    DashboardState state;
    state.start();
    QCOMPARE(state.hijriText(), u"16 Ramadan"_s);
    PrayerSettings::setHijriAdjustDay(-1);
    PrayerSettings::storeSettingData();
    QCOMPARE(state.hijriText(), u"15 Ramadan"_s);
}

// A tick of the Ramadan countdown re-announces the counts, only when they
// changed, and nothing else of the card; the prayer countdown likewise.
// Covered or hidden, nothing ticks; back in sight the countdowns show the
// current second at once and tick again.
void TestDashboardState::outOfSightTheCountdownsRest()
{
    Fixture f;
    // A start date in the following year keeps the Ramadan countdown running. Without stored dates
    // 5 March 2026 would count as inside Ramadan and that timer would not run at all.
    Prefs::instance().setString(u"Ramadan_Start_Date"_s, u"8-2-2027"_s);
    Prefs::instance().setString(u"Ramadan_End_Date"_s, u"9-3-2027"_s);
    f.clock.set(QDateTime(QDate(2026, 3, 5), QTime(15, 8, 30), kLondon));
    DashboardState state;
    state.start();
    QVERIFY(!state.inRamadan());
    QCOMPARE(state.countdownText(), u"00:00:30"_s);
    QVERIFY(state.prayerTimerActive());
    QVERIFY(state.ramadanTimerActive());
    const QStringList counts = state.ramadanCounts();

    // Both timers must stop here, and the two counts freeze at their last values until the
    // dashboard is back in sight.
    state.setOnScreen(false);
    QVERIFY(!state.prayerTimerActive());
    QVERIFY(!state.ramadanTimerActive());
    // A recomputation out of sight (settings stored) starts no timer.
    state.comparePrayer();
    QVERIFY(!state.prayerTimerActive());

    f.clock.advance(20);
    QSignalSpy countdown(&state, &DashboardState::countdownChanged);
    state.setOnScreen(true);
    // One signal for the 20 seconds missed, not one for each. It comes straight from
    // setOnScreen(true), since no event loop has run that could have fired a timer.
    QCOMPARE(countdown.count(), 1);
    QCOMPARE(state.countdownText(), u"00:00:10"_s);
    QVERIFY(state.prayerTimerActive());
    QVERIFY(state.ramadanTimerActive());
    QVERIFY(state.ramadanCounts() != counts);
    // The seconds field after 20 more seconds, wrapped at the minute; adding 60 first keeps the
    // value from going negative. For example 31 becomes (31 + 60 - 20) % 60 = 11, and 5 becomes
    // 45.
    QCOMPARE(state.ramadanCounts().last(), u"%1"_s.arg((counts.last().toInt() + 60 - 20) % 60, 2, 10, QChar(u'0')));
}

void TestDashboardState::ramadanTickChangesOnlyTheCounts()
{
    Fixture f;
    Prefs::instance().setString(u"Ramadan_Start_Date"_s, u"8-2-2027"_s);
    Prefs::instance().setString(u"Ramadan_End_Date"_s, u"9-3-2027"_s);
    // Half a minute past the hour, so one second more crosses no minute, hour or day boundary and
    // only the last of the four counts may change. The 100 milliseconds keep the clock off the
    // exact edge of a second.
    const QDateTime start(QDate(2026, 3, 5), QTime(13, 0, 30, 100), kLondon);
    f.clock.set(start);
    DashboardState state;
    state.start();
    QVERIFY(!state.inRamadan());
    // The spies are attached after start(), so the signals of the first computation are not
    // counted. The test never runs the event loop, so the real timers add none either, and the
    // counts below come from the direct calls alone.
    QSignalSpy counts(&state, &DashboardState::ramadanCountsChanged);
    QSignalSpy card(&state, &DashboardState::ramadanChanged);
    QSignalSpy countdown(&state, &DashboardState::countdownChanged);
    QSignalSpy prayer(&state, &DashboardState::prayerChanged);
    const QStringList before = state.ramadanCounts();

    // Two calls within one second must stay silent: the state compares with what it already shows
    // before it announces anything.
    state.updateRamadanTimer(); // the same second
    state.tick();
    QCOMPARE(counts.count(), 0);
    QCOMPARE(countdown.count(), 0);

    f.clock.set(start.addSecs(1));
    state.updateRamadanTimer();
    state.tick();
    QCOMPARE(counts.count(), 1);
    QCOMPARE(countdown.count(), 1);
    QVERIFY(state.ramadanCounts() != before);
    // Days, hours and minutes are as before. Together with the difference above, this leaves the
    // seconds as the one field that moved.
    QCOMPARE(state.ramadanCounts().mid(0, 3), before.mid(0, 3));
    QCOMPARE(card.count(), 0);
    QCOMPARE(prayer.count(), 0);
    QVERIFY(state.ramadanTimerActive());
    QVERIFY(state.prayerTimerActive());
}

void TestDashboardState::ramadanCountdown()
{
    Fixture f;
    // The region decides which stored dates are used, so it is fixed here: with this one the keys
    // without a suffix count.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    {
        DashboardState state;
        state.start();
        // No dates stored: the civil calendar's Ramadan 1447 runs on 5 March.
        QVERIFY(state.inRamadan());
        QVERIFY(!state.ramadanTimerActive());
    }
    Prefs::instance().setString(u"Ramadan_Start_Date"_s, u"1-3-2026"_s);
    Prefs::instance().setString(u"Ramadan_End_Date"_s, u"30-3-2026"_s);
    f.clock.set(QDateTime(QDate(2026, 2, 28), QTime(23, 0), kLondon));
    DashboardState state;
    state.start();
    // The counts are days, hours, minutes and seconds, two digits each. Exactly one hour before
    // the first day begins, they read one hour and one second: the count runs one second past
    // midnight.
    QCOMPARE(state.ramadanCounts(), (QStringList{u"00"_s, u"01"_s, u"00"_s, u"01"_s}));
    // Half a second past midnight leaves half a second of that extra one. Less than a whole second
    // ends the countdown and stops its timer, so "00 00 00 00" does not linger.
    f.clock.set(at(1, QTime(0, 0, 0, 500)));
    state.updateRamadanTimer(); // less than a second left
    QVERIFY(state.inRamadan());
    QVERIFY(!state.ramadanTimerActive());

    // Inside the dates the greeting shows at once; a new fetch with later
    // dates starts counting again.
    f.clock.set(at(5, QTime(12, 0)));
    RemoteConfigService::refreshRamadanDate().bump();
    QVERIFY(state.inRamadan());
    QVERIFY(!state.ramadanTimerActive());
    Prefs::instance().setString(u"Ramadan_Start_Date"_s, u"8-2-2027"_s);
    Prefs::instance().setString(u"Ramadan_End_Date"_s, u"9-3-2027"_s);
    // The new dates take effect with this bump. The state then has to leave the greeting again and
    // restart a timer it had stopped.
    RemoteConfigService::refreshRamadanDate().bump();
    QVERIFY(!state.inRamadan());
    QVERIFY(state.ramadanTimerActive());
    // From 5 March 2026 to 8 February 2027 are about 340 days, so the day count can need three
    // digits and does not wrap at a month or at two digits.
    QVERIFY(state.ramadanCounts().at(0).toInt() > 300);

    // Calendar arithmetic: day 31 of February is 3 March.
    QCOMPARE(DashboardState::parseDdMmYyyy(u"31-2-2026"_s), QDate(2026, 3, 3));
    QVERIFY(!DashboardState::parseDdMmYyyy(u"1-x-2026"_s));
    QVERIFY(!DashboardState::parseDdMmYyyy(std::nullopt));
}

void TestDashboardState::ramadanCountdownRegionAndTitle()
{
    Fixture f;
    // The default locale belongs to the whole process, which is why it is set back at the end of
    // the test.
    QLocale::setDefault(QLocale(QLocale::Urdu, QLocale::Pakistan));
    Prefs::instance().setString(u"Ramadan_Start_Date"_s, u"1-4-2026"_s);
    Prefs::instance().setString(u"Ramadan_End_Date"_s, u"30-4-2026"_s);
    DashboardState state;
    state.start();
    QCOMPARE(state.ramadanCounts(), QStringList(4, u"00"_s)); // only the _India keys count here
    // The title is put together anew on each call: the checks below change the stored date and see
    // the new year without a bump. The year is the last part of the text between dashes, so "2028"
    // alone is enough although it is no full date.
    QVERIFY(state.ramadanTitle().endsWith(u" 2026"_s));
    Prefs::instance().setString(u"Ramadan_Start_Date_India"_s, u"1-3-2027"_s);
    QVERIFY(state.ramadanTitle().endsWith(u" 2027"_s));
    Prefs::instance().setString(u"Ramadan_Start_Date_India"_s, u"2028"_s);
    QVERIFY(state.ramadanTitle().endsWith(u" 2028"_s));
    QLocale::setDefault(QLocale::c());
}

void TestDashboardState::locationLabel()
{
    Fixture f;
    {
        // Each case has a state of its own in a scope of its own, because preferences and geocoder
        // are changed between them and the label should come from a fresh start().
        DashboardState state;
        state.start();
        // The name arrives later through the event loop, so the label is polled; right after
        // start() it may still be the placeholder.
        QTRY_COMPARE(state.locationLabel(), u"London,United Kingdom"_s);
    }
    // Manual place without a stored address: the geocoder's name.
    Prefs::instance().setBool(u"isAutolocation"_s, false);
    // The fake geocoder answers London for any position, so seeing London for these coordinates
    // shows that the name came from the geocoder and not from the stored position.
    Prefs::instance().setString(u"Manual_Location"_s, u"48.85,2.35"_s);
    {
        DashboardState state;
        state.start();
        QTRY_COMPARE(state.locationLabel(), u"London,United Kingdom"_s);
    }
    // ... and where the geocoder names nothing: the position itself.
    f.provider.geocoder = [](double, double) { return FakeLocationProvider::GeocodeAnswer{}; };
    {
        DashboardState state;
        state.start();
        QTRY_COMPARE(state.locationLabel(), u"48.8500, 2.3500"_s);
    }
    // Manual place with an address, geocoding empty: the stored address.
    Prefs::instance().setString(u"ManualLocationAddress"_s, u"Paris,France"_s);
    // The geocoder still names nothing, so the stored address is used ahead of the bare
    // coordinates of the case before.
    DashboardState state;
    state.start();
    QTRY_COMPARE(state.locationLabel(), u"Paris,France"_s);
}

// A slow geocoder (the first answer of a cold start): while the position is
// known and its name is not, the times, the Qibla bearing and distance are
// shown, with a neutral placeholder for the name; "No Location" and the
// call to enable location never appear; the name fills in when it comes.
void TestDashboardState::knownPositionIsShownBeforeItsName()
{
    Fixture f;
    // Whether location was asked for is remembered across state objects. Without this reset an
    // earlier test could have used up the one request, and viewDidLoadPopups() would not ask here.
    DashboardState::_forgetLocationAsked();
    f.provider.geocoder = [](double, double) {
        return FakeLocationProvider::GeocodeAnswer{{Placemark(u"London"_s, u"United Kingdom"_s, u"GB"_s)}, {}, 1500};
    };
    DashboardState state;
    QStringList labels, qiblaTexts;
    // Records the texts at every change of place. The waits below see only the states they poll
    // for; a wrong text shown for a moment in between would go unnoticed without these lists.
    connect(&state, &DashboardState::placeChanged, &state, [&] {
        labels << state.locationLabel();
        qiblaTexts << state.qiblaText();
    });
    state.start();
    state.viewDidLoadPopups();
    const double km = LocationService::distanceToKaaba(51.5, -0.12) / 1000.0;
    const QString distance = u"Your Distance to Kaaba %1 km \n"_s.arg(km, 0, 'f', 2);
    // The limit of 1000 is below the 1500 in the geocoder's answer, so the distance has to appear
    // while the name is still outstanding. The distance needs only the position, and the
    // placeholder stands where the name will go.
    QTRY_COMPARE_WITH_TIMEOUT(state.qiblaText(), distance + LocationService::pendingPlaceText(), 1000);
    QCOMPARE(state.locationLabel(), LocationService::pendingPlaceText());
    QCOMPARE(state.qiblaBearing(), LocationService::qiblaBearing(51.5, -0.12));
    QCOMPARE(state.rowTexts(), (QStringList{u"04:46"_s, u"12:12"_s, u"15:09"_s, u"17:48"_s, u"19:32"_s}));
    QTRY_COMPARE_WITH_TIMEOUT(state.locationLabel(), u"London,United Kingdom"_s, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(state.qiblaText(), distance + u"London,United Kingdom"_s, 10000);
    for (const QString &label : labels)
        QVERIFY2(label != u"No Location"_s, qPrintable(labels.join(u" | "_s)));
    for (const QString &text : qiblaTexts)
        QVERIFY2(!text.startsWith(u"Please enabled location"_s), qPrintable(qiblaTexts.join(u" | "_s)));
}

// The alert for refused location access comes once per launch: a dashboard
// made again (after a change of language) does not ask again, and with a
// manual place it is not asked at all.
void TestDashboardState::locationAlertOncePerLaunch()
{
    Fixture f;
    DashboardState::_forgetLocationAsked();
    f.provider.permission = LocationPermission::DeniedForever;
    {
        DashboardState state;
        QSignalSpy alert(&state, &DashboardState::locationAlertRequested);
        state.start();
        state.viewDidLoadPopups();
        QTRY_COMPARE(alert.count(), 1);
        // Closes the alert without going to the system settings before the state goes away, as a
        // user who declines would.
        state.closeLocationAlert(false);
    }
    {
        DashboardState state;
        QSignalSpy alert(&state, &DashboardState::locationAlertRequested);
        state.start();
        state.viewDidLoadPopups();
        // An alert that must not come cannot be waited for, so the event loop runs for a short
        // while to give a wrong one the chance to appear before the count is checked.
        QTest::qWait(50);
        QCOMPARE(alert.count(), 0);
        QVERIFY(!state.locationAlertShown());
    }
    DashboardState::_forgetLocationAsked(); // a new launch, with a manual place
    Prefs::instance().setBool(u"isAutolocation"_s, false);
    Prefs::instance().setString(u"Manual_Location"_s, u"48.85,2.35"_s);
    DashboardState state;
    QSignalSpy alert(&state, &DashboardState::locationAlertRequested);
    state.start();
    state.viewDidLoadPopups();
    QTest::qWait(50);
    QCOMPARE(alert.count(), 0);
}

void TestDashboardState::permissionRefused()
{
    Fixture f;
    DashboardState::_forgetLocationAsked();
    // Two steps are simulated: access is denied so far but may still be asked for, and the answer
    // to that request is a final no. Exactly one request and one alert must result.
    f.provider.permission = LocationPermission::Denied;
    f.provider.permissionAnswer = LocationPermission::DeniedForever;
    DashboardState state;
    QSignalSpy alert(&state, &DashboardState::locationAlertRequested);
    state.start();
    state.viewDidLoadPopups();
    QTRY_COMPARE(alert.count(), 1);
    QCOMPARE(f.provider.permissionRequests, 1);
    QVERIFY(!state.accessGranted());
    QCOMPARE(state.qiblaAngle(), 0.0);
    QCOMPARE(state.qiblaText(), u"Please enabled location for accurate qibla direction."_s);
    state.openAppSettings();
    QCOMPARE(f.provider.settingsOpened, 1);
}

void TestDashboardState::permissionGrantedFeedsQibla()
{
    Fixture f;
    DashboardState::_forgetLocationAsked();
    f.provider.permission = LocationPermission::Denied;
    f.provider.permissionAnswer = LocationPermission::WhileInUse;
    DashboardState state;
    QSignalSpy alert(&state, &DashboardState::locationAlertRequested);
    state.start();
    state.viewDidLoadPopups();
    QTRY_VERIFY(state.accessGranted());
    QTRY_VERIFY(state.qiblaText().startsWith(u"Your Distance to Kaaba "_s));
    const double km = LocationService::distanceToKaaba(51.5, -0.12) / 1000.0;
    QCOMPARE(state.qiblaText(), u"Your Distance to Kaaba %1 km \nLondon,United Kingdom"_s.arg(km, 0, 'f', 2));
    QCOMPARE(alert.count(), 0);
    const double bearing = LocationService::qiblaBearing(51.5, -0.12);
    QCOMPARE(state.qiblaBearing(), bearing);
    // Without a heading the arrow stays at 0 and does not show the bare bearing, which would point
    // wrongly unless the device happened to face north.
    QCOMPARE(state.qiblaAngle(), 0.0); // no heading yet

    ChannelEventStream *stream = f.channels.eventStream(u"sumavel/compass"_s);
    // The event is delivered directly, so its effect can be checked on the next line without
    // waiting.
    emit stream->event(QVariantMap{{u"magneticHeading"_s, 90.0}});
    QCOMPARE(*state.heading(), 90.0);
    // The arrow's angle is the bearing minus the heading, in radians, while the heading arrives in
    // degrees. A bearing of 119 degrees with a heading of 90 would turn the arrow by 29 degrees.
    // The small tolerance covers rounding in the conversion.
    QVERIFY(qAbs(state.qiblaAngle() - (bearing - M_PI / 2)) < 1e-12);

    // A sweep of compass events moves the arrow and nothing else.
    QSignalSpy heading(&state, &DashboardState::headingChanged);
    QSignalSpy others[] = {QSignalSpy(&state, &DashboardState::prayerChanged),
                           QSignalSpy(&state, &DashboardState::countdownChanged),
                           QSignalSpy(&state, &DashboardState::placeChanged),
                           QSignalSpy(&state, &DashboardState::ramadanChanged),
                           QSignalSpy(&state, &DashboardState::displayModeChanged)};
    // The first round repeats the heading of 90 already held, and the count of 10 includes it: in
    // sight, every event is announced, changed or not.
    for (int i = 0; i < 10; ++i)
        emit stream->event(QVariantMap{{u"magneticHeading"_s, 90.0 + i}});
    QCOMPARE(heading.count(), 10);
    for (const QSignalSpy &spy : others)
        QCOMPARE(spy.count(), 0);
}

// Covered or hidden, headings are kept but turn nothing; back in sight the
// arrow turns once, to the latest heading.
void TestDashboardState::outOfSightTheArrowRests()
{
    Fixture f;
    DashboardState::_forgetLocationAsked();
    f.provider.permission = LocationPermission::WhileInUse;
    DashboardState state;
    state.start();
    state.viewDidLoadPopups();
    QTRY_VERIFY(state.accessGranted());
    // Waits for the position as well as for the permission, since the bearing used below depends
    // on it.
    QTRY_VERIFY(state.qiblaText().startsWith(u"Your Distance to Kaaba "_s));
    ChannelEventStream *stream = f.channels.eventStream(u"sumavel/compass"_s);
    emit stream->event(QVariantMap{{u"magneticHeading"_s, 90.0}});
    QCOMPARE(*state.heading(), 90.0);

    QSignalSpy heading(&state, &DashboardState::headingChanged);
    state.setOnScreen(false);
    for (int i = 1; i <= 10; ++i)
        emit stream->event(QVariantMap{{u"magneticHeading"_s, 90.0 + i}});
    // Silence alone would also fit a state that drops the events; the heading of 100 in the next
    // line shows that the last one was kept.
    QCOMPARE(heading.count(), 0);
    QCOMPARE(*state.heading(), 100.0);

    state.setOnScreen(true);
    QCOMPARE(heading.count(), 1);
    QVERIFY(qAbs(state.qiblaAngle() - (state.qiblaBearing() - 100.0 * M_PI / 180)) < 1e-12);
    emit stream->event(QVariantMap{{u"magneticHeading"_s, 120.0}});
    QCOMPARE(heading.count(), 2);
    // Back out of sight with nothing new: nothing to announce on return.
    state.setOnScreen(false);
    state.setOnScreen(true);
    QCOMPARE(heading.count(), 2);
}

void TestDashboardState::lateGrantOnResume()
{
    // viewDidLoadPopups() is not called here, so the permission can be noticed only through the
    // resumed signal.
    Fixture f;
    f.provider.permission = LocationPermission::DeniedForever;
    DashboardState state;
    state.start();
    emit AppLifecycle::instance().resumed();
    // Gives the check started by the first resume time to finish, so that the refusal is really
    // the answer to it and not just the initial value.
    QTest::qWait(20);
    QVERIFY(!state.accessGranted());
    f.provider.permission = LocationPermission::Always; // granted in the system settings
    emit AppLifecycle::instance().resumed();
    QTRY_VERIFY(state.accessGranted());
    QCOMPARE(f.provider.permissionRequests, 0); // no new request, no alert
    QTRY_VERIFY(state.qiblaText().startsWith(u"Your Distance to Kaaba "_s));
}

void TestDashboardState::displayMode()
{
    Fixture f;
    DashboardState state;
    // The mode is a text, "1" unless something is stored. Choosing the mode already in use must
    // neither write the preference nor signal, so the key stays absent until a real change.
    QSignalSpy changed(&state, &DashboardState::displayModeChanged);
    QCOMPARE(state.homeScreenType(), u"1"_s);
    state.switchHomeScreenType(u"1"_s);
    QVERIFY(!Prefs::instance().contains(u"HomeScreenType"_s)); // same mode: nothing stored
    QCOMPARE(changed.count(), 0);
    state.switchHomeScreenType(u"0"_s);
    QCOMPARE(Prefs::instance().getString(u"HomeScreenType"_s), u"0"_s);
    QCOMPARE(changed.count(), 1);
}

void TestDashboardState::releasesTimersWithTheScreen()
{
    Fixture f;
    auto *state = new DashboardState;
    state->start();
    // A QPointer turns null when its object is destroyed, without keeping it alive, which lets the
    // end of the test confirm that the state is gone.
    QPointer<DashboardState> guard(state);
    delete state;
    // Notifiers no longer reach the deleted state.
    PrayerSettings::storeSettingData();
    // These notifiers outlive any dashboard. A connection not tied to the state's lifetime would
    // now run code on a deleted object, most likely ending the test with a crash instead of a
    // failed check.
    LocationService::locationChanged().bump();
    RemoteConfigService::refreshRamadanDate().bump();
    QVERIFY(!guard);
}

void TestDashboardState::boardMetrics()
{
    const QVariantMap phone = DashboardState::metrics(QSizeF(390, 844));
    QCOMPARE(phone.value(u"isPad"_s).toBool(), false);
    QCOMPARE(phone.value(u"boardH"_s).toDouble(), 1293.0);
    QCOMPARE(phone.value(u"qiblaTop"_s).toDouble(), 762.5);

    const QVariantMap pad = DashboardState::metrics(QSizeF(1024, 1366));
    QVERIFY(pad.value(u"isPad"_s).toBool());
    // The tablet board grows with the screen height: for 1366 points this is (676.17 + 493) /
    // 0.4717716, about 2478. The phone values above are plain constants of one screen size.
    const double headerH = (0.495 * 1366 + 493) / 0.4717716;
    QCOMPARE(pad.value(u"boardH"_s).toDouble(), headerH);
    QCOMPARE(pad.value(u"calendarTop"_s).toDouble(), 0.26 * 1366 + 332);
    // Cards follow one another 30 points apart and the pillars end inside the board.
    const auto v = [&](const char *key) { return pad.value(QString::fromLatin1(key)).toDouble(); };
    // Positions are checked against one another and not against numbers, so a changed card height
    // must move everything below it along. The 30 in these sums is the gap between two cards.
    QCOMPARE(v("countTop"), v("calendarTop") + v("calendarH") + 30);
    QCOMPARE(v("qiblaTop"), v("quranTop") + v("cardH") + 30);
    QCOMPARE(v("wuduTop"), v("tasbihTop") + v("cardH") + 30);
    QVERIFY(v("pillarsTop") + v("pillarsH") <= headerH);
    QCOMPARE(v("aiW"), 0.08 * 1366 * 50 / 53);
}

void TestDashboardState::countsFitTheirWidth_data()
{
    QTest::addColumn<QStringList>("counts");
    QTest::addColumn<double>("area");
    QTest::addColumn<QSizeF>("screen");
    QTest::addColumn<double>("base");
    QTest::addColumn<double>("floor");
    QTest::addColumn<QString>("where"); // "base", "between" or "floor"
    const QStringList usual{u"12"_s, u"05"_s, u"33"_s, u"09"_s};
    QTest::newRow("phone, room to spare") << usual << 270.0 << QSizeF(390, 844) << 30.0 << 15.0 << u"base"_s;
    QTest::newRow("phone, narrow") << usual << 150.0 << QSizeF(390, 844) << 30.0 << 15.0 << u"between"_s;
    QTest::newRow("phone, many days") << QStringList{u"1234"_s, u"23"_s, u"59"_s, u"59"_s} << 200.0 << QSizeF(390, 844)
                                      << 30.0 << 15.0 << u"between"_s;
    QTest::newRow("phone, too narrow: the floor") << usual << 60.0 << QSizeF(390, 844) << 30.0 << 15.0 << u"floor"_s;
    // On tablets base and floor depend on the size class, here about 48.8 and 24.4; the large ones
    // use about 69.4 and 34.7 in either orientation. The floor is half the base in every row of
    // this table.
    QTest::newRow("small tablet") << usual << 300.0 << QSizeF(768, 1024) << 257 * 0.19 << 257 * 0.19 / 2 << u"base"_s;
    QTest::newRow("large tablet") << usual << 600.0 << QSizeF(1024, 1366) << 257 * 0.27 << 257 * 0.27 / 2
                                 << u"base"_s;
    QTest::newRow("large tablet, landscape, narrow") << usual << 250.0 << QSizeF(1366, 1024) << 257 * 0.27
                                                     << 257 * 0.27 / 2 << u"between"_s;
}

void TestDashboardState::countsFitTheirWidth()
{
    QFETCH(QStringList, counts);
    QFETCH(double, area);
    QFETCH(QSizeF, screen);
    QFETCH(double, base);
    QFETCH(double, floor);
    QFETCH(QString, where);
    // Both sides have to reach 640, so a phone held sideways, wide but low, remains a phone.
    const bool pad = screen.width() >= 640 && screen.height() >= 640;
    // What is left of the width with the counts and three ":" at a size.
    const auto spare = [&](qreal size) {
        const QFontMetricsF m(pad ? AppFont::bold(size) : AppFont::regular(size));
        qreal used = 3 * m.horizontalAdvance(u':');
        for (const QString &c : counts)
            used += m.horizontalAdvance(c);
        return area - used;
    };
    // The size starts at the base and goes down by 1 until 24 points are left over or the next
    // step would fall below the floor. Four counts and three colons have six gaps between them, so
    // 24 points mean gaps of at least 4.
    const DashboardState::CountFit fit = DashboardState::countFit(counts, area, screen);
    QCOMPARE(fit.bold, pad);
    // Each kind of row has its own check: "base" allows no step down, "floor" means the steps ran
    // out without room, and "between" means further steps were possible but not needed.
    if (where == u"base"_s)
        QCOMPARE(fit.size, base);
    else if (where == u"floor"_s)
        QVERIFY2(fit.size - 1 < floor && spare(fit.size) < 24, qPrintable(QString::number(fit.size)));
    else
        QVERIFY2(fit.size < base && fit.size - 1 >= floor, qPrintable(QString::number(fit.size)));
    QVERIFY2(fit.size <= base && fit.size >= floor, qPrintable(QString::number(fit.size)));
    // The distance from the base must be a whole number of steps. Rounding can turn 6 into
    // 5.9999999, whose remainder is nearly 1 and not nearly 0, so both ends are accepted.
    QVERIFY(qFuzzyIsNull(std::fmod(base - fit.size, 1.0)) || qFuzzyCompare(std::fmod(base - fit.size, 1.0), 1.0));
    // The first size from the top that leaves 24 points, else the last size tried.
    if (fit.size < base)
        QVERIFY2(spare(fit.size + 1) < 24, "a larger size would have fitted");
    if (spare(fit.size) < 24)
        QVERIFY2(fit.size - 1 < floor, "stopped above the floor without room");
    // Count, gap, ":", gap, ... fills the width exactly when there is room.
    QCOMPARE(fit.gap, std::max<qreal>(0, spare(fit.size) / 6));
}

void TestDashboardState::pictureVariants_data()
{
    QTest::addColumn<QString>("plain");
    QTest::addColumn<bool>("defaultTheme");
    QTest::addColumn<bool>("pad");
    QTest::addColumn<bool>("rtl");
    QTest::addColumn<QString>("drawn");
    QTest::addColumn<bool>("tinted");
    QTest::newRow("plain Quran") << "icon_quran" << true << false << false << "icon_quran" << false;
    QTest::newRow("themed Quran") << "icon_quran" << false << false << false << "bold_quran" << true;
    QTest::newRow("themed wudu") << "wudu" << false << false << false << "Boldwudu" << true;
    QTest::newRow("themed pillar") << "faith" << false << false << false << "Boldfaith" << true;
    QTest::newRow("plain clock keeps colours") << "clock" << true << false << false << "clock" << false;
    QTest::newRow("themed clock") << "clock" << false << false << false << "clock_bold" << true;
    QTest::newRow("themed clock, tablet") << "clock" << false << true << false << "clock_Bold_Ipad" << true;
    // The sun keeps its own colours under any theme, so neither a bold variant nor a tint may be
    // chosen, unlike the other themed rows.
    QTest::newRow("sunrise keeps colours") << "icon_sunrise" << false << false << false << "icon_sunrise" << false;
    QTest::newRow("tasbih, right to left") << "icon_tasbih" << true << false << true << "icon_tasbihRight" << false;
    QTest::newRow("themed tasbih, right to left") << "icon_tasbih" << false << false << true << "icon_tasbihBoldRight" << true;
    QTest::newRow("plain Quran, tablet") << "icon_quran" << true << true << false << "icon_quranIpad" << false;
    // The patterns and the chevron are tinted even under the default theme. The chevron also keeps
    // its name from right to left, so no mirrored picture is looked up for it.
    QTest::newRow("pattern, default theme") << "iconGrediantSquare" << true << false << false << "iconGrediantSquare" << true;
    QTest::newRow("pattern, tablet") << "iconBgTasbih" << false << true << false << "iconBgTasbihIpad" << true;
    QTest::newRow("chevron") << "icon_right" << true << false << true << "icon_right" << true;
}

void TestDashboardState::pictureVariants()
{
    QFETCH(QString, plain);
    QFETCH(bool, defaultTheme);
    QFETCH(bool, pad);
    QFETCH(bool, rtl);
    QFETCH(QString, drawn);
    QFETCH(bool, tinted);
    QCOMPARE(DashboardState::pictureFor(plain, defaultTheme, pad, rtl), drawn);
    // An invalid colour means that the picture is drawn as it is. Red is no special case; any
    // valid colour would do to tell the two answers apart.
    QCOMPARE(DashboardState::tintFor(plain, drawn, defaultTheme, Qt::red).isValid(), tinted);
}

void TestDashboardState::onlyTemplatesAreTinted()
{
    // Over every picture of the board in every theme kind, device class and
    // direction: the drawn picture is in the catalogue, and a tinted one is
    // a template (a coloured picture would turn into a solid shape).
    for (const QString &plain : DashboardState::boardPictures()) {
        // Three bits give all eight combinations: 1 is the default theme, 2 the tablet, 4 right to
        // left. Mask 5, for example, is the default theme on a phone from right to left.
        for (int mask = 0; mask < 8; ++mask) {
            const bool defaultTheme = mask & 1, pad = mask & 2, rtl = mask & 4;
            const QString drawn = DashboardState::pictureFor(plain, defaultTheme, pad, rtl);
            QVERIFY2(AppImage::exists(drawn), qPrintable(drawn));
            if (DashboardState::tintFor(plain, drawn, defaultTheme, Qt::red).isValid())
                QVERIFY2(AppImage::isTemplate(drawn), qPrintable(drawn));
            // The opposite direction of the check above: under another theme every picture has to
            // take its colour, except the suns and the Qibla picture. A new coloured picture that
            // should stay as it is needs an exception here.
            if (!defaultTheme && !plain.startsWith(u"icon_sun"_s) && plain != u"icon_qibla"_s)
                QVERIFY2(DashboardState::tintFor(plain, drawn, defaultTheme, Qt::red).isValid(),
                         qPrintable(plain + u" takes no theme colour as "_s + drawn));
        }
    }
}

// The class with Q_OBJECT is defined in a .cpp file, so its generated meta-object code has to be
// included below, after the class; without it the slots could not be found and the program would
// not link.
SUMAVEL_TEST_MAIN(TestDashboardState)
#include "tst_dashboard_state.moc"
