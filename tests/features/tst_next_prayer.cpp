// The next-prayer model and the two screens that show it: the dashboard and
// the daily timetable read the same prayer, time text and countdown.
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

QTEST_MAIN(TestNextPrayer)
#include "tst_next_prayer.moc"
