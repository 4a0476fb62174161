/*
 * Pins down the plain functions behind the prayer and Ramadan screens: time and number texts,
 * parsing of stored dates, calendar differences, the choice of banner and the route table. Most
 * checks pass literal values straight to a function and compare the result. Those that depend on
 * the present moment or on stored settings put a FakeClock in place and write to Prefs first. The
 * region check also changes the process-wide default locale and puts it back at its end.
 */
#include "fakes/test_main.h"
#include "core/prayer_settings.h"
#include "core/prefs.h"
#include "fakes/fake_clock.h"
#include "fakes/test_support.h"
#include "core/navigation/app_routes.h"
#include "features/prayer/prayer_calc.h"

#include <QLocale>
#include <QTest>

using namespace Qt::StringLiterals;

class TestPrayerCalc : public QObject
{
    Q_OBJECT
private slots:
    void formatTime_data();
    void formatTime();
    void hhmmMinutes_data();
    void hhmmMinutes();
    void fmt02Values();
    void objcPercent2f_data();
    void objcPercent2f();
    void decimalHours();
    void ramadanParse_data();
    void ramadanParse();
    void ramadanDatesByRegion();
    void monthYearTitle_data();
    void monthYearTitle();
    void calendarDifference();
    void countdownTexts();
    void betweenDates();
    void passedAndBanner_data();
    void passedAndBanner();
    void fivePrayers();
    void routes();
};

void TestPrayerCalc::formatTime_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("expected");
    // Dashes stand for a time that could not be computed and must come through unchanged in
    // formats 0 to 3.
    for (int f = 0; f <= 3; ++f)
        QTest::addRow("unreadable-%d", f) << u"-----"_s << f << u"-----"_s;
    QTest::newRow("24h") << u"07:05"_s << 0 << u"07:05"_s;
    // On the 12-hour clock hour 0 is written 12, so midnight and noon differ by their suffix
    // alone.
    QTest::newRow("midnight-am") << u"00:00"_s << 1 << u"12:00 AM"_s;
    QTest::newRow("00:05") << u"00:05"_s << 1 << u"12:05 AM"_s;
    QTest::newRow("noon-pm") << u"12:00"_s << 1 << u"12:00 PM"_s;
    // 13 - 12 = 1, and the hour keeps its two digits: 01:07, not 1:07.
    QTest::newRow("13:07-pm") << u"13:07"_s << 1 << u"01:07 PM"_s;
    QTest::newRow("no-suffix") << u"23:59"_s << 2 << u"11:59"_s;
    // Format 3 gets the 24-hour text back from this function; the decimal form comes from
    // decimalHours.
    QTest::newRow("decimal-unchanged") << u"13:07"_s << 3 << u"13:07"_s;
}

void TestPrayerCalc::formatTime()
{
    QFETCH(QString, text);
    QFETCH(int, format);
    QFETCH(QString, expected);
    QCOMPARE(PrayerCalc::formatTime(text, format), expected);
}

void TestPrayerCalc::hhmmMinutes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected"); // -1: none
    // Single digits are accepted: 9 * 60 + 7 = 547.
    QTest::newRow("short") << u"9:7"_s << 547;
    QTest::newRow("blanks") << u" 09:30 "_s << 570;
    // Hours end at 23 and minutes at 59, so the largest result is 23 * 60 + 59 = 1439.
    QTest::newRow("24:00") << u"24:00"_s << -1;
    QTest::newRow("09:60") << u"09:60"_s << -1;
    QTest::newRow("seconds") << u"9:30:00"_s << -1;
    QTest::newRow("dashes") << u"-----"_s << -1;
    QTest::newRow("sign") << u"-1:30"_s << -1;
    QTest::newRow("last minute") << u"23:59"_s << 1439;
}

void TestPrayerCalc::hhmmMinutes()
{
    QFETCH(QString, text);
    QFETCH(int, expected);
    // No valid time gives a negative minute, so -1 can stand for the empty optional.
    QCOMPARE(::hhmmMinutes(text).value_or(-1), expected);
}

void TestPrayerCalc::fmt02Values()
{
    QCOMPARE(fmt02(0), u"00"_s);
    QCOMPARE(fmt02(5), u"05"_s);
    // The minus sign counts towards the width of two, so -3 gets no zero; wider values are not
    // cut.
    QCOMPARE(fmt02(-3), u"-3"_s);
    QCOMPARE(fmt02(-123), u"-123"_s);
    QCOMPARE(fmt02(100), u"100"_s);
}

void TestPrayerCalc::objcPercent2f_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    // 5.125 and 5.375 are exact in binary, so they are true ties and go to the even last digit:
    // 5.12 and 5.38. 5.135 has no exact binary form, so the stored neighbour decides and no tie
    // rule applies.
    QTest::newRow("tie-to-even") << 5.125 << u"5.12"_s;
    QTest::newRow("tie-up") << 5.375 << u"5.38"_s;
    QTest::newRow("no-tie-in-float") << 5.135 << u"5.14"_s;
    QTest::newRow("negative-tie") << -0.125 << u"-0.12"_s;
    // Rounding carries into the whole part, so a value below 24 can still read 24.00.
    QTest::newRow("rounds-up") << 23.99999 << u"24.00"_s;
    QTest::newRow("plain") << 5.2 << u"5.20"_s;
    QTest::newRow("nan") << std::nan("") << u"nan"_s;
    QTest::newRow("inf") << HUGE_VAL << u"inf"_s;
    QTest::newRow("-inf") << -HUGE_VAL << u"-inf"_s;
}

void TestPrayerCalc::objcPercent2f()
{
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(::objcPercent2f(value), expected);
}

void TestPrayerCalc::decimalHours()
{
    // Hours plus minutes / 60.
    QCOMPARE(PrayerCalc::decimalHours(u"05:59"_s), u"5.98"_s);
    // The hour is not padded and two decimals are kept: 30 / 60 gives 13.50, and 6 / 60 gives 5.10
    // below.
    QCOMPARE(PrayerCalc::decimalHours(u"13:30"_s), u"13.50"_s);
    QCOMPARE(PrayerCalc::decimalHours(u"05:06"_s), u"5.10"_s);
    QCOMPARE(PrayerCalc::decimalHours(u"-----"_s), u"-----"_s);
}

void TestPrayerCalc::ramadanParse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("absent");
    QTest::addColumn<QDate>("expected");
    QTest::newRow("padded with blanks") << u" 10-03-2026 "_s << false << QDate(2026, 3, 10);
    QTest::newRow("short") << u"1-3-2026"_s << false << QDate(2026, 3, 1);
    // An invalid QDate in the expected column means that parse must return nothing. Dates that the
    // calendar lacks are refused, not rolled over into the next month.
    QTest::newRow("31 April") << u"31-4-2026"_s << false << QDate();
    QTest::newRow("29 Feb 2025") << u"29-2-2025"_s << false << QDate();
    QTest::newRow("29 Feb 2028") << u"29-2-2028"_s << false << QDate(2028, 2, 29);
    // The order is day, month, year, so a text that begins with the year is refused.
    QTest::newRow("iso order") << u"2026-03-01"_s << false << QDate();
    QTest::newRow("day 0") << u"0-3-2026"_s << false << QDate();
    QTest::newRow("month 13") << u"1-13-2026"_s << false << QDate();
    QTest::newRow("absent") << QString() << true << QDate();
}

void TestPrayerCalc::ramadanParse()
{
    FakeClock clock;
    QFETCH(QString, text);
    QFETCH(bool, absent);
    QFETCH(QDate, expected);
    // The flag separates a setting that was never stored (nullopt) from one stored as some text.
    const auto parsed = RamadanDates::parse(absent ? std::nullopt : std::optional<QString>(text));
    QCOMPARE(parsed.has_value(), expected.isValid());
    if (parsed) {
        QCOMPARE(parsed->date(), expected);
        // A parsed date stands for the start of its day.
        QCOMPARE(parsed->time(), QTime(0, 0));
    }
}

void TestPrayerCalc::ramadanDatesByRegion()
{
    TestDataDir dir;
    FakeClock clock;
    Prefs::instance().setString(u"Ramadan_Start_Date"_s, u"18-2-2026"_s);
    Prefs::instance().setString(u"Ramadan_End_Date"_s, u"19-3-2026"_s);

    // Outside South Asia the keys without a suffix are read.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    QCOMPARE(RamadanDates::start()->date(), QDate(2026, 2, 18));
    QCOMPARE(RamadanDates::end()->date(), QDate(2026, 3, 19));

    // South Asia reads only the _India keys; until both are there, the
    // civil calendar's Ramadan.
    QLocale::setDefault(QLocale(QLocale::Urdu, QLocale::Pakistan));
    // Taken from the fake clock's date, so the expected fallback does not depend on the day the
    // test runs.
    const auto calendar = RamadanDates::calendarRamadan(clock.now().date());
    QCOMPARE(RamadanDates::start()->date(), calendar.first);
    Prefs::instance().setString(u"Ramadan_Start_Date_India"_s, u"19-2-2026"_s);
    // With the start key alone stored, the end still comes from the calendar: a half-filled pair
    // is not used.
    QCOMPARE(RamadanDates::end()->date(), calendar.second);
    Prefs::instance().setString(u"Ramadan_End_Date_India"_s, u"20-3-2026"_s);
    QCOMPARE(RamadanDates::start()->date(), QDate(2026, 2, 19));
    QCOMPARE(RamadanDates::end()->date(), QDate(2026, 3, 20));
    // The default locale belongs to the whole process, so it is put back for the tests that
    // follow.
    QLocale::setDefault(QLocale::c());
}

void TestPrayerCalc::monthYearTitle_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("expected");
    QTest::newRow("28 Dec 2024") << QDate(2024, 12, 28) << u"Dec 2024"_s;
    // With weeks that begin on Sunday, this day opens the week holding 1 January 2025, and a
    // week-based year would print 2025.
    QTest::newRow("29 Dec 2024: calendar year") << QDate(2024, 12, 29) << u"Dec 2024"_s;
    QTest::newRow("31 Dec 2022") << QDate(2022, 12, 31) << u"Dec 2022"_s;
    // By ISO weeks this Friday still belongs to week 53 of 2026; the title must say 2027.
    QTest::newRow("1 Jan 2027") << QDate(2027, 1, 1) << u"Jan 2027"_s;
}

void TestPrayerCalc::monthYearTitle()
{
    QFETCH(QDate, date);
    QFETCH(QString, expected);
    QCOMPARE(::monthYearTitle(date), expected);
}

void TestPrayerCalc::calendarDifference()
{
    FakeClock clock;
    const QTimeZone zone("Europe/London");
    const QDateTime a(QDate(2026, 3, 1), QTime(10, 0), zone);
    const QDateTime b(QDate(2026, 3, 3), QTime(9, 0), zone);
    // 47 hours apart: one full day and 23 hours. With the dates swapped, each non-zero part turns
    // negative, not just the first.
    QCOMPARE(calendarDayHourMinuteSecond(a, b), (CalendarDifference{1, 23, 0, 0}));
    QCOMPARE(calendarDayHourMinuteSecond(b, a), (CalendarDifference{-1, -23, 0, 0}));
    // Across the spring change the clock time is kept: one calendar day.
    const QDateTime before(QDate(2026, 3, 28), QTime(12, 0), zone);
    const QDateTime after(QDate(2026, 3, 29), QTime(12, 0, 5), zone);
    // British clocks go forward on 29 March 2026, so only 23 hours and 5 seconds really pass, yet
    // the result is one day and 5 seconds.
    QCOMPARE(calendarDayHourMinuteSecond(before, after), (CalendarDifference{1, 0, 0, 5}));
}

void TestPrayerCalc::countdownTexts()
{
    FakeClock clock;
    const QTimeZone zone("Europe/London");
    const QDateTime now(QDate(2026, 2, 28), QTime(23, 0), zone);
    // The parts are days, hours, minutes and seconds. From 23:00:00 to 00:00:01 is 1 hour and 1
    // second, although the month changes between them.
    QCOMPARE(ramadanCountdownTexts(now, QDateTime(QDate(2026, 3, 1), QTime(0, 0, 1), zone)),
             (QStringList{u"00"_s, u"01"_s, u"00"_s, u"01"_s}));
    // Moves the time to 23:17:42, so that hours, minutes and seconds are all non-zero; a part of
    // 00 would carry no minus sign. Without a target date the texts must still come as four parts.
    const QStringList past = ramadanCountdownTexts(now.addSecs(17 * 60 + 42), std::nullopt);
    QCOMPARE(past.size(), 4);
    for (const QString &part : past)
        QVERIFY2(part.startsWith(u'-'), qPrintable(part));
}

void TestPrayerCalc::betweenDates()
{
    const QDateTime start(QDate(2026, 2, 18), QTime(0, 0));
    const QDateTime end(QDate(2026, 3, 19), QTime(0, 0));
    // A missing bound leaves that side open, and both bounds belong to the range: one second
    // outside either of them is already out.
    QVERIFY(appDelegateIsBetweenDate(start, std::nullopt, std::nullopt));
    QVERIFY(appDelegateIsBetweenDate(start, start, end));
    QVERIFY(appDelegateIsBetweenDate(end, start, end));
    QVERIFY(!appDelegateIsBetweenDate(start.addSecs(-1), start, end));
    QVERIFY(!appDelegateIsBetweenDate(end.addSecs(1), start, end));
    QVERIFY(appDelegateIsBetweenDate(end.addDays(9), start, std::nullopt));
}

void TestPrayerCalc::passedAndBanner_data()
{
    // London, 5 March 2026: Fajr 04:46, Dhuhr 12:12, Asr 15:09, Maghrib 17:48, Isha 19:32.
    QTest::addColumn<QTime>("now");
    QTest::addColumn<QString>("banner");
    QTest::newRow("before fajr") << QTime(3, 0) << u"banner_fajr"_s;
    // 40 seconds into Dhuhr's minute Dhuhr is still the banner; it gives way to Asr when the clock
    // reads 12:13.
    QTest::newRow("dhuhr minute") << QTime(12, 12, 40) << u"banner_dhuhr"_s;
    QTest::newRow("minute after dhuhr") << QTime(12, 13) << u"banner_asr"_s;
    // With the day's five prayers passed, the banner wraps round to Fajr.
    QTest::newRow("after isha") << QTime(19, 33) << u"banner_fajr"_s;
}

void TestPrayerCalc::passedAndBanner()
{
    TestDataDir dir;
    QFETCH(QTime, now);
    QFETCH(QString, banner);
    FakeClock clock(QDateTime(QDate(2026, 3, 5), now, QTimeZone("Europe/London")));
    Prefs::instance().setString(u"UserLastLocation"_s, u"51.5,-0.12"_s);
    QCOMPARE(PrayerBanners::current(), banner);
}

void TestPrayerCalc::fivePrayers()
{
    // Seven times go in; positions 1 and 4, sunrise and sunset, are dropped and the order of the
    // rest is kept.
    const QStringList day{u"a"_s, u"sunrise"_s, u"b"_s, u"c"_s, u"sunset"_s, u"d"_s, u"e"_s};
    QCOMPARE(PrayerCalc::fivePrayers(day), (QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s}));
    // Uncomputable times are skipped, never counted, never stop the walk.
    const QStringList five{u"-----"_s, u"12:00"_s, u"-----"_s, u"18:00"_s, u"20:00"_s};
    // At 19:00, 12:00 and 18:00 have passed and 20:00 has not, so the count is 2 in spite of the
    // dashes before and between them.
    QCOMPARE(PrayerCalc::passedCount(five, 19 * 60), 2);
    QCOMPARE(PrayerCalc::passedCount(five, 18 * 60), 1); // its own minute: not passed
}

void TestPrayerCalc::routes()
{
    const RouteMap map = prayerRoutes();
    // Lists compare by position, so the order of registration is checked as well as the set of
    // routes.
    QCOMPARE(map.routes(), (QList<AppRoute>{AppRoute::prayerTimings, AppRoute::monthlyPrayerTimings,
                                            AppRoute::ramadanTimings, AppRoute::ramadanCountdown,
                                            AppRoute::islamicCalendar}));
    QCOMPARE(AppRoutes::build(AppRoute::prayerTimings, QVariant(3)).qmlFile,
             u"features/prayer/PrayerTimingsScreen.qml"_s);
}

SUMAVEL_TEST_GUILESS_MAIN(TestPrayerCalc)
#include "tst_prayer_calc.moc"
