// The next-prayer model and the two screens that show it: the dashboard and
// the daily timetable read the same prayer, time text and countdown.
#include "fakes/test_main.h"
#include "core/hijri_calendar.h"
#include "core/location_service.h"
#include "core/prayer_settings.h"
#include "fakes/fake_platform.h"
#include "features/prayer/next_prayer.h"
#include "features/prayer/prayer_calc.h"
#include "features/prayer/prayer_timings_state.h"
#include "london_fixture.h"
#include "screens/dashboard/dashboard_state.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// London, 5 March 2026: Fajr 04:46, Dhuhr 12:12, Asr 15:09 (15:08:36 by the
// engine), Maghrib 17:48, Isha 19:32.
struct Fixture : LondonFixture
{
    FakeAppLifecycle lifecycle;
};
} // namespace

class TestNextPrayer : public QObject
{
    Q_OBJECT
private slots:
    void model_data();
    void model();
    void bothScreensShowTheSameTime_data();
    void bothScreensShowTheSameTime();
    void countdownFromTheFirstFrame();
    void neverAnUnreadableTime_data();
    void neverAnUnreadableTime();
    void dailyHeaderNamesTheShownDay();
    void kaabaFallbackIsMakkahsOwnTime();
    void ramadanFallsBackToTheCivilCalendar_data();
    void ramadanFallsBackToTheCivilCalendar();
};

void TestNextPrayer::model_data()
{
    QTest::addColumn<QTime>("now");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("afterIsha");
    QTest::addColumn<qint64>("secondsLeft");
    QTest::newRow("before Fajr") << QTime(1, 0) << u"Fajr"_s << false << qint64(3 * 3600 + 46 * 60);
    QTest::newRow("Sunrise is not a prayer") << QTime(6, 40) << u"Dhuhr"_s << false << qint64(5 * 3600 + 32 * 60);
    QTest::newRow("Asr ahead") << QTime(15, 8, 30) << u"Asr"_s << false << qint64(30);
    QTest::newRow("through its own minute") << QTime(15, 9, 40) << u"Asr"_s << false << qint64(-40);
    QTest::newRow("the next minute") << QTime(15, 10) << u"Maghrib"_s << false << qint64(2 * 3600 + 38 * 60);
    // Tomorrow's Fajr is a minute or so earlier than today's.
    QTest::newRow("after Isha") << QTime(19, 33) << u"Fajr"_s << true << qint64(-1);
}

void TestNextPrayer::model()
{
    QFETCH(QTime, now);
    QFETCH(QString, name);
    QFETCH(bool, afterIsha);
    QFETCH(qint64, secondsLeft);
    Fixture f;
    const NextPrayer next = NextPrayer::at(at(5, now));
    QCOMPARE(next.name(), name);
    QCOMPARE(next.afterIsha(), afterIsha);
    QCOMPARE(next.fiveTimes24().size(), 5);
    QCOMPARE(next.dayTexts().size(), 7);
    QCOMPARE(next.day().date(), QDate(2026, 3, afterIsha ? 6 : 5));
    const std::optional<qint64> left = next.secondsLeft(at(5, now));
    QVERIFY(left);
    if (afterIsha) {
        const std::optional<int> fajr = hhmmMinutes(next.time24());
        QVERIFY(fajr);
        QCOMPARE(*left, qint64(*fajr) * 60 + 86'400 - QTime(0, 0).secsTo(now));
    } else {
        QCOMPARE(*left, secondsLeft);
    }
}

void TestNextPrayer::bothScreensShowTheSameTime_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("position");
    QTest::addColumn<QTime>("now");
    QTest::addColumn<QString>("expected");
    const QString fixture = u"51.5,-0.12"_s;
    QTest::newRow("24-hour") << 0 << fixture << QTime(15, 8, 30) << u"15:09"_s;
    QTest::newRow("12-hour") << 1 << fixture << QTime(15, 8, 30) << u"03:09 PM"_s;
    QTest::newRow("12-hour plain") << 2 << fixture << QTime(15, 8, 30) << u"03:09"_s;
    // The engine's decimal hours (Asr at 15:08:36 is 15.14), not the
    // rounded minute's (15:09 would read 15.15).
    QTest::newRow("decimal") << 3 << fixture << QTime(15, 8, 30) << u"15.14"_s;
    // Charing Cross, a few seconds later: Asr at 15:08:5x.
    QTest::newRow("decimal, Charing Cross") << 3 << u"51.5074,-0.1278"_s << QTime(15, 8, 30) << u"15.15"_s;
    QTest::newRow("decimal after Isha") << 3 << fixture << QTime(20, 0) << QString();
}

void TestNextPrayer::bothScreensShowTheSameTime()
{
    QFETCH(int, format);
    QFETCH(QString, position);
    QFETCH(QTime, now);
    QFETCH(QString, expected);
    Fixture f;
    Prefs::instance().setString(u"UserLastLocation"_s, position);
    f.setNow(5, now);
    PrayerSettings::setTimeFormatMethod(format);
    DashboardState dashboard;
    dashboard.start();
    PrayerTimingsState daily;
    daily.start();
    QCOMPARE(dashboard.nextTimeText(), daily.nextTime());
    QCOMPARE(dashboard.nextRow(), daily.nextIndex());
    if (expected.isEmpty())
        return; // after Isha: tomorrow's Fajr on both, today's table on the daily screen
    QCOMPARE(dashboard.nextTimeText(), expected);
    QCOMPARE(dashboard.rowTexts(), daily.table());
    QCOMPARE(daily.table().at(2), expected);
}

void TestNextPrayer::countdownFromTheFirstFrame()
{
    // The countdown is there as soon as the screens start, not one tick later.
    Fixture f;
    DashboardState dashboard;
    dashboard.start();
    QCOMPARE(dashboard.countdownText(), u"00:00:30"_s);
    PrayerTimingsState daily;
    daily.start();
    QCOMPARE(daily.countdown(), u"00:00:30"_s);

    // In the prayer's minute both open on the "Now" text.
    f.setNow(5, QTime(15, 9, 20));
    DashboardState later;
    later.start();
    QCOMPARE(later.countdownText(), u"Now Asr"_s);
    PrayerTimingsState laterDaily;
    laterDaily.start();
    QCOMPARE(laterDaily.countdown(), u"Now"_s);
}

void TestNextPrayer::neverAnUnreadableTime_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QDate>("day");
    const QTimeZone oslo("Europe/Oslo");
    // Midnight sun: no Fajr, Maghrib or Isha; after the last readable prayer
    // the next is tomorrow's first readable one, not tomorrow's "-----" Fajr.
    QTest::newRow("Tromsø, 21 June 23:30") << QDateTime(QDate(2026, 6, 21), QTime(23, 30), oslo) << QDate(2026, 6, 22);
    // Polar night: no sunrise nor sunset.
    QTest::newRow("Tromsø, 15 December noon") << QDateTime(QDate(2026, 12, 15), QTime(12, 0), oslo) << QDate(2026, 12, 15);
}

void TestNextPrayer::neverAnUnreadableTime()
{
    QFETCH(QDateTime, now);
    QFETCH(QDate, day);
    Fixture f;
    FakeClock tromso(now, now.timeZone());
    Prefs::instance().setString(u"UserLastLocation"_s, u"69.65,18.96"_s);
    const NextPrayer next = NextPrayer::at(now);
    QVERIFY2(hhmmMinutes(next.time24()), qPrintable(next.name() + u' ' + next.time24()));
    QCOMPARE(next.day().date(), day);
    const std::optional<qint64> left = next.secondsLeft(now);
    QVERIFY(left && *left > 0 && *left < 2 * 86'400);

    DashboardState dashboard;
    dashboard.start();
    PrayerTimingsState daily;
    daily.start();
    QVERIFY(dashboard.nextTimeText() != u"-----"_s);
    QCOMPARE(dashboard.nextTimeText(), next.timeText());
    QCOMPARE(daily.nextTime(), next.timeText());
    QVERIFY(dashboard.countdownText() != u"-"_s);
    // "-----" rows are neither passed nor next.
    const QStringList five = next.fiveTimes24();
    for (int row = 0; row < 5; ++row) {
        if (hhmmMinutes(five.at(row)))
            continue;
        QCOMPARE(dashboard.rowStates().at(row), u"icon_remain_pray"_s);
        QCOMPARE(daily.rowIcons().at(row), u"icon_pray_remain"_s);
    }
    QCOMPARE(dashboard.rowStates().count(u"icon_next_pray"_s), 1);
    QCOMPARE(daily.rowIcons().count(u"icon_pray_next"_s), 1);
}

void TestNextPrayer::dailyHeaderNamesTheShownDay()
{
    // After Isha the table shows tomorrow at once, under tomorrow's date.
    Fixture f;
    f.setNow(5, QTime(19, 40));
    PrayerTimingsState daily;
    daily.start();
    QVERIFY2(daily.header().startsWith(u"Friday March 06, 2026\n"_s), qPrintable(daily.header()));
    QCOMPARE(daily.table().value(0), u"04:44"_s);
    QCOMPARE(daily.nextIndex(), 0);
    QVERIFY(!daily.shownDayIsToday());
    QCOMPARE(daily.rowIcons(), QStringList({u"icon_pray_next"_s, u"icon_pray_remain"_s, u"icon_pray_remain"_s,
                                            u"icon_pray_remain"_s, u"icon_pray_remain"_s}));
}

void TestNextPrayer::kaabaFallbackIsMakkahsOwnTime()
{
    Fixture f;
    Prefs::instance().remove(u"UserLastLocation"_s);
    QVERIFY(LocationService::instance().isKaabaFallback());
    // The engine's Makkah times in Makkah's zone, whatever the device's zone.
    QCOMPARE(PrayerCalc::fivePrayers(PrayerCalc::times24(at(5, QTime(15, 8, 30)))).value(1), u"12:32"_s);
    // 15:08:30 in London is 18:08:30 in Makkah: Maghrib is next, there.
    const NextPrayer next = NextPrayer::at(at(5, QTime(15, 8, 30)));
    QCOMPARE(next.name(), u"Maghrib"_s);
    QVERIFY(next.secondsLeft(at(5, QTime(15, 8, 30))).value_or(-1) > 0);
    DashboardState dashboard;
    dashboard.start();
    QTRY_COMPARE(dashboard.locationLabel(), u"Makkah"_s);
    PrayerTimingsState daily;
    daily.start();
    QTRY_COMPARE(daily.address(), u"Makkah"_s);

    // A position ends the fallback.
    Prefs::instance().setString(u"UserLastLocation"_s, u"51.5,-0.12"_s);
    QVERIFY(!LocationService::instance().isKaabaFallback());
    QCOMPARE(PrayerCalc::fivePrayers(PrayerCalc::times24(at(5, QTime(15, 8, 30)))).value(1), u"12:12"_s);
}

void TestNextPrayer::ramadanFallsBackToTheCivilCalendar_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<bool>("inRamadan");
    QTest::newRow("inside Ramadan 1447") << QDate(2026, 3, 5) << true;
    QTest::newRow("before Ramadan 1448") << QDate(2026, 6, 21) << false;
}

void TestNextPrayer::ramadanFallsBackToTheCivilCalendar()
{
    QFETCH(QDate, today);
    QFETCH(bool, inRamadan);
    Fixture f;
    f.clock.set(QDateTime(today, QTime(15, 8, 30), kLondon));
    const auto [start, end] = DashboardState::civilRamadan(today);
    QCOMPARE(HijriDate::fromGregorian(start).month, 9);
    QCOMPARE(HijriDate::fromGregorian(start).day, 1);
    QCOMPARE(HijriDate::fromGregorian(end).month, 10);
    QVERIFY(today < end);
    QVERIFY(start.daysTo(end) == 29 || start.daysTo(end) == 30);
    DashboardState dashboard;
    dashboard.start();
    QCOMPARE(dashboard.inRamadan(), inRamadan);
    if (!inRamadan)
        QVERIFY(dashboard.ramadanCounts() != QStringList({u"00"_s, u"00"_s, u"00"_s, u"00"_s}));
    // The day after Ramadan counts to the next one.
    const auto [nextStart, nextEnd] = DashboardState::civilRamadan(end);
    QVERIFY(nextStart > end);
    QVERIFY(start.daysTo(nextStart) >= 354 && start.daysTo(nextStart) <= 355);
}

SUMAVEL_TEST_MAIN(TestNextPrayer)
#include "tst_next_prayer.moc"
