/*
 * Drives the state behind the daily prayer screen without drawing it. Each test sets up the London
 * fixture, creates a PrayerTimingsState and calls start, then reads the table, next index, banner,
 * header and countdown. Most time changes are made by moving the fixture's clock and calling tick
 * by hand, so that one step can be checked at a time; the first test instead waits for the state's
 * own timer. The sound and address tests go through the shared Prefs, which the state reads and,
 * for sounds, writes.
 */
#include "fakes/test_main.h"
#include "core/prayer_settings.h"
#include "core/prefs.h"
#include "fakes/fake_clock.h"
#include "fakes/fake_host_channels.h"
#include "fakes/fake_location_provider.h"
#include "fakes/test_support.h"
#include "london_fixture.h"
#include "features/prayer/prayer_timings_state.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// London, 5 March 2026: Fajr 04:46, Dhuhr 12:12, Asr 15:09, Maghrib 17:48, Isha 19:32.
using Fixture = LondonFixture;
} // namespace

class TestPrayerTimingsState : public QObject
{
    Q_OBJECT
private slots:
    void showsTodayWithTheNextPrayer();
    void countdownNowAndHandOver();
    void afterIshaShowsTomorrow();
    void timeFormats_data();
    void timeFormats();
    void soundSwitches();
    void address();
};

void TestPrayerTimingsState::showsTodayWithTheNextPrayer()
{
    Fixture f;
    PrayerTimingsState state;
    // The placeholder shown before start; it has two parts, where a running countdown has three.
    QCOMPARE(state.countdown(), u"00:00"_s);
    state.start();
    QCOMPARE(state.table(), (QStringList{u"04:46"_s, u"12:12"_s, u"15:09"_s, u"17:48"_s, u"19:32"_s}));
    // Indexes count the five prayers from Fajr at 0, so 2 is Asr.
    QCOMPARE(state.nextIndex(), 2);
    QCOMPARE(state.banner(), u"banner_asr"_s);
    QCOMPARE(state.nextTime(), u"15:09"_s);
    QVERIFY(state.shownDayIsToday());
    QCOMPARE(state.header(), u"Thursday March 05, 2026\n16 Ramadan 1447"_s);
    QTRY_COMPARE_WITH_TIMEOUT(state.countdown(), u"00:00:30"_s, 30000); // the running timer
}

void TestPrayerTimingsState::countdownNowAndHandOver()
{
    Fixture f;
    PrayerTimingsState state;
    state.start();
    f.setNow(5, QTime(15, 8, 59));
    state.tick();
    QCOMPARE(state.countdown(), u"00:00:01"_s);
    f.setNow(5, QTime(15, 9, 30));
    state.tick();
    QCOMPARE(state.countdown(), u"Now"_s);
    // A prayer remains next until its minute is over, so at 15:09:30 the index has not moved.
    QCOMPARE(state.nextIndex(), 2); // through its own minute
    f.setNow(5, QTime(15, 10, 0));
    state.tick();
    // This tick hands over to Maghrib but still shows Now; the next tick is the first to show the
    // new countdown, 17:48:00 - 15:10:01 = 02:37:59.
    QCOMPARE(state.countdown(), u"Now"_s);
    QCOMPARE(state.nextIndex(), 3);
    QCOMPARE(state.banner(), u"banner_maghrib"_s);
    f.setNow(5, QTime(15, 10, 1));
    state.tick();
    QCOMPARE(state.countdown(), u"02:37:59"_s);
}

void TestPrayerTimingsState::afterIshaShowsTomorrow()
{
    Fixture f;
    // Isha was at 19:32, so no prayer is left on 5 March.
    f.setNow(5, QTime(22, 0));
    PrayerTimingsState state;
    state.start();
    QCOMPARE(state.banner(), u"banner_fajr"_s);
    QCOMPARE(state.nextIndex(), 0);
    // Tomorrow from the first frame, under tomorrow's date.
    QVERIFY(!state.shownDayIsToday());
    QCOMPARE(state.table().at(0), u"04:44"_s); // 6 March
    QVERIFY(state.header().startsWith(u"Friday March 06, 2026\n17 Ramadan"_s));
    // A tick must not bring the old day back, so the same checks are repeated after it.
    state.tick();
    QVERIFY(!state.shownDayIsToday());
    QCOMPARE(state.table().at(0), u"04:44"_s);
    QVERIFY(state.header().startsWith(u"Friday March 06, 2026\n17 Ramadan"_s));
    // 2 hours to midnight plus 4:44 of the next day.
    QCOMPARE(state.countdown(), u"06:44:00"_s);

    // The first tick of the new day shows that day with Fajr next.
    f.setNow(6, QTime(0, 0, 0));
    state.tick();
    QVERIFY(state.shownDayIsToday());
    QCOMPARE(state.nextIndex(), 0);
    // The tick before this one changes the day; the countdown is compared after a second one, and
    // midnight to 04:44 is 04:44:00.
    state.tick();
    QCOMPARE(state.countdown(), u"04:44:00"_s);
}

void TestPrayerTimingsState::timeFormats_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("next");
    QTest::newRow("24-hour") << 0 << u"15:09"_s;
    QTest::newRow("12-hour") << 1 << u"03:09 PM"_s;
    QTest::newRow("decimal") << 3 << u"15.14"_s; // the engine's decimal hours, not the rounded minute
}

void TestPrayerTimingsState::timeFormats()
{
    QFETCH(int, format);
    QFETCH(QString, next);
    Fixture f;
    PrayerSettings::setTimeFormatMethod(format);
    PrayerTimingsState state;
    state.start();
    QCOMPARE(state.nextTime(), next);
    // The table uses the same format as the banner: the first two characters, the hour, must
    // match, such as 03 in the 12-hour form.
    QCOMPARE(state.table().at(2).left(2), next.left(2));
}

void TestPrayerTimingsState::soundSwitches()
{
    Fixture f;
    // Master switch off: every row shows off whatever its flag.
    Prefs::instance().setBool(u"Selected_Prayer_Notification_On_or_Off"_s, false);
    Prefs::instance().setBool(u"Asr"_s, true);
    PrayerTimingsState state;
    state.start();
    QCOMPARE(state.soundOn(), (QList<bool>{false, false, false, false, false}));
    // Watches the shared notifier from here on, so that signals sent before the first tap are not
    // counted.
    QSignalSpy stored(&PrayerSettings::settingsStored(), &CounterNotifier::changed);
    state.clickSound(2);
    // The tap turns on what the row showed as off, and the master with it.
    QCOMPARE(Prefs::instance().getBool(u"Selected_Prayer_Notification_On_or_Off"_s), true);
    QCOMPARE(stored.count(), 1);
    QCOMPARE(Prefs::instance().getBool(u"Asr"_s), true);
    QCOMPARE(state.soundOn(), (QList<bool>{false, false, true, false, false}));
    // With the master on a tap inverts the row; a flag never stored shows
    // off and its first tap stores true.
    state.clickSound(2);
    QCOMPARE(Prefs::instance().getBool(u"Asr"_s), false);
    // Still 1: switching a single row sends no further signal, unlike the tap that also turned the
    // master on.
    QCOMPARE(stored.count(), 1);
    QVERIFY(!Prefs::instance().contains(u"Isha"_s));
    state.clickSound(4);
    QCOMPARE(Prefs::instance().getBool(u"Isha"_s), true);
    state.clickSound(7); // out of range: nothing
    QCOMPARE(state.soundOn(), (QList<bool>{false, false, false, false, true}));
}

void TestPrayerTimingsState::address()
{
    Fixture f;
    {
        PrayerTimingsState state;
        state.start();
        QTRY_COMPARE(state.address(), u"London,United Kingdom"_s);
    }
    Prefs::instance().setBool(u"isAutolocation"_s, false);
    Prefs::instance().setString(u"Manual_Location"_s, u"48.85,2.35"_s);
    Prefs::instance().setString(u"ManualLocationAddress"_s, u"Paris,France"_s);
    PrayerTimingsState state;
    state.start();
    // Compared at once, without polling: the stored manual address is there as soon as start
    // returns.
    QCOMPARE(state.address(), u"Paris,France"_s);
}

SUMAVEL_TEST_MAIN(TestPrayerTimingsState)
#include "tst_prayer_timings_state.moc"
