/*
 * Checks the tabular civil Islamic calendar: conversion to and from Gregorian dates, month
 * lengths, month names, the long text form and the parser. Fixed reference dates anchor the
 * arithmetic, and a day by day comparison with Qt's calendar covers the span between 1600 and
 * 2400. Other tests take the edges: months and days out of range that carry over, huge values that
 * are clamped, and the change from the Julian to the Gregorian calendar. Where a result is a
 * moment and not just a date, a FakeClock sets the local zone.
 */
#include "fakes/test_main.h"
#include "core/hijri_calendar.h"
#include "fakes/fake_clock.h"

#include <QCalendar>
#include <QTest>
#include <limits>

using namespace Qt::StringLiterals;

class TestHijriCalendar : public QObject
{
    Q_OBJECT

private slots:
    void referenceDates_data();
    void referenceDates();
    void civilEpochIsJulianCalendar();
    void agreesWithQtIslamicCivil();
    void monthLengthFollowsTheCycle();
    void monthAndDayValuesCarry_data();
    void monthAndDayValuesCarry();
    void toGregorianIsStartOfLocalDay();
    void monthNames();
    void fullStyle_data();
    void fullStyle();
    void parseDayMonthYear_data();
    void parseDayMonthYear();
    void extremeValuesAreClamped_data();
    void extremeValuesAreClamped();
};

// Values far outside any calendar (found by fuzzing) give the nearest end
// of the covered range, never a wrapped or invalid date.
void TestHijriCalendar::extremeValuesAreClamped_data()
{
    constexpr int kMax = std::numeric_limits<int>::max();
    constexpr int kMin = std::numeric_limits<int>::min();
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("day");
    QTest::addColumn<bool>("late"); // clamped to the last day, else the first
    // Multiplying such a year by twelve already overflows an int, so plain int arithmetic would
    // wrap round to some unrelated date.
    QTest::newRow("largest year and month") << kMax << kMax << 1 << true;
    QTest::newRow("largest everything") << kMax << kMax << kMax << true;
    // The year outweighs the day: the smallest int as a day goes back only about six million
    // years, against a year of over two thousand million.
    QTest::newRow("largest year, smallest day") << kMax << 12 << kMin << true;
    QTest::newRow("smallest year and month") << kMin << kMin << 1 << false;
    QTest::newRow("smallest everything") << kMin << kMin << kMin << false;
    // With year 1 the same day value decides alone, and leads far past the early end.
    QTest::newRow("smallest day") << 1 << 1 << kMin << false;
}

void TestHijriCalendar::extremeValuesAreClamped()
{
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, day);
    QFETCH(bool, late);
    const QDate date = IslamicCivil::toGregorianDate(year, month, day);
    QVERIFY(date.isValid());
    // A thousand million years is beyond the range as well, so this yields the end itself. The
    // year limits below then keep the two sides from agreeing on a wrong value.
    const QDate end = late ? IslamicCivil::toGregorianDate(1000000000, 1, 1) : IslamicCivil::toGregorianDate(-1000000000, 1, 1);
    QCOMPARE(date, end);
    if (late)
        QVERIFY(date.year() > 900000 && date.year() < 1100000);
    else
        QVERIFY(date.year() < -900000 && date.year() > -1100000);
    // And back: the Hijri date of the far end is a real date, its year of
    // the same sign and size.
    const HijriDate back = HijriDate::fromGregorian(date);
    // Before year 1 the day counts are negative. Division that rounds towards zero would leave
    // negative remainders there, and with them a month or day outside its range.
    QVERIFY(back.month >= 1 && back.month <= 12);
    QVERIFY(back.day >= 1 && back.day <= 30);
    QVERIFY(late ? back.year > 900000 : back.year < -900000);
    // Gregorian dates at QDate's own ends are clamped the same way.
    const HijriDate far = HijriDate::fromGregorian(QDate::fromJulianDay(late ? 700000000000 : -700000000000));
    // Both dates lie beyond the covered range, by very different distances, so they must end on
    // the same Hijri date. The first has a day number that does not fit in 32 bits.
    QCOMPARE(far, HijriDate::fromGregorian(late ? QDate(1200000, 1, 1) : QDate(-1200000, 1, 1)));
}

void TestHijriCalendar::referenceDates_data()
{
    QTest::addColumn<QDate>("gregorian");
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("day");
    // Tabular civil calendar, from Calendrical Calculations' formula.
    QTest::newRow("1 Muharram 1400") << QDate(1979, 11, 21) << 1400 << 1 << 1;
    QTest::newRow("1 Muharram 1445") << QDate(2023, 7, 19) << 1445 << 1 << 1;
    QTest::newRow("1 Ramadan 1446") << QDate(2025, 3, 1) << 1446 << 9 << 1;
    QTest::newRow("7 Ramadan 1446") << QDate(2025, 3, 7) << 1446 << 9 << 7;
    QTest::newRow("10 Dhu'l-Hijjah 1440") << QDate(2019, 8, 12) << 1440 << 12 << 10;
    QTest::newRow("1 Muharram 1000") << QDate(1591, 10, 19) << 1000 << 1 << 1;
    // The 30th exists because 1442 is a leap year: (11 * 1442 + 14) % 30 is 6, which is below 11.
    QTest::newRow("30 Dhu'l-Hijjah 1442, leap") << QDate(2021, 8, 9) << 1442 << 12 << 30;
}

void TestHijriCalendar::referenceDates()
{
    QFETCH(QDate, gregorian);
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, day);
    QCOMPARE(IslamicCivil::toGregorianDate(year, month, day), gregorian);
    // The extra parentheses keep the commas between the braces from being read as further
    // arguments of the QCOMPARE macro.
    QCOMPARE(HijriDate::fromGregorian(gregorian), (HijriDate{year, month, day}));
    // The time of day and the zone of a date-time play no part.
    const QDateTime lateEvening(gregorian, QTime(23, 59, 59), QTimeZone("Pacific/Kiritimati"));
    // One second before midnight, rounding to the nearest day would already give the next date.
    QCOMPARE(HijriDate::fromGregorian(lateEvening), (HijriDate{year, month, day}));
}

void TestHijriCalendar::civilEpochIsJulianCalendar()
{
    // Astronomical Julian days begin at noon, so a midnight ends in .5.
    QCOMPARE(IslamicCivil::_monthStart(1, 1), 1948439.5);
    // Day numbers before the Gregorian reform come out in the Julian calendar.
    QCOMPARE(IslamicCivil::toGregorianDate(1, 1, 1), QDate(622, 7, 16));
    // The last Julian day and the first Gregorian day of the reform.
    const HijriDate lastJulian = HijriDate::fromGregorian(QDate(1582, 10, 15).addDays(-1));
    // QDate counts by Gregorian rules even before the reform, so the day before 15 October is 14
    // October to it. fromGregorian() takes that as the real day, while toGregorianDate() writes
    // the same day with its Julian numbers, 4 October. Before the reform a date therefore does not
    // come back unchanged.
    QCOMPARE(IslamicCivil::toGregorianDate(lastJulian.year, lastJulian.month, lastJulian.day),
             QDate(1582, 10, 4));
    const HijriDate firstGregorian = HijriDate::fromGregorian(QDate(1582, 10, 15));
    QCOMPARE(IslamicCivil::toGregorianDate(firstGregorian.year, firstGregorian.month, firstGregorian.day),
             QDate(1582, 10, 15));
}

// Qt's own tabular Islamic calendar, day by day over eight centuries, in
// both directions, with every month's length.
void TestHijriCalendar::agreesWithQtIslamicCivil()
{
    const QCalendar qt(QCalendar::System::IslamicCivil);
    QVERIFY(qt.isValid());
    // The start lies after the reform, where both directions must give the same date again.
    for (QDate date(1600, 1, 1); date <= QDate(2400, 12, 31); date = date.addDays(1)) {
        const QCalendar::YearMonthDay parts = qt.partsFromDate(date);
        const HijriDate ours = HijriDate::fromGregorian(date);
        // A plain comparison with QFAIL lets the message name the date that differs, which matters
        // in a loop over some 290,000 days.
        if (ours != HijriDate{parts.year, parts.month, parts.day})
            QFAIL(qPrintable(u"%1: ours %2-%3-%4, Qt %5-%6-%7"_s.arg(date.toString(Qt::ISODate))
                                 .arg(ours.year).arg(ours.month).arg(ours.day)
                                 .arg(parts.year).arg(parts.month).arg(parts.day)));
        if (IslamicCivil::toGregorianDate(ours.year, ours.month, ours.day) != date)
            QFAIL(qPrintable(u"%1 does not come back from its Hijri date"_s.arg(date.toString(Qt::ISODate))));
        // Checking on the first of a month compares each length once. The two functions take year
        // and month in opposite order.
        if (parts.day == 1 && IslamicCivil::monthLength(parts.year, parts.month)
                                  != qt.daysInMonth(parts.month, parts.year))
            QFAIL(qPrintable(u"length of %1-%2"_s.arg(parts.year).arg(parts.month)));
    }
}

void TestHijriCalendar::monthLengthFollowsTheCycle()
{
    int leapYears = 0;
    for (int year = 1; year <= 30; ++year) {
        // The leap rule is written out again here, independent of the tested code. Year 1 gives 25
        // and is common, year 2 gives 6 and is a leap year; eleven of the thirty years are.
        const bool leap = (11 * year + 14) % 30 < 11;
        leapYears += leap;
        int days = 0;
        for (int month = 1; month <= 12; ++month) {
            // Odd months have 30 days and even ones 29, which makes 354; a leap year adds its day
            // to month 12.
            const int expected = month == 12 ? (leap ? 30 : 29) : (month % 2 ? 30 : 29);
            // 1410 is 47 times 30, so year + 1410 has the same place in the cycle and must have
            // the same lengths.
            QCOMPARE(IslamicCivil::monthLength(year + 1410, month), expected);
            days += IslamicCivil::monthLength(year, month);
        }
        QCOMPARE(days, leap ? 355 : 354);
    }
    QCOMPARE(leapYears, 11);
}

void TestHijriCalendar::monthAndDayValuesCarry_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("day");
    QTest::addColumn<int>("sameYear");
    QTest::addColumn<int>("sameMonth");
    QTest::addColumn<int>("sameDay");
    QTest::newRow("month 13") << 1445 << 13 << 1 << 1446 << 1 << 1;
    QTest::newRow("month 0") << 1446 << 0 << 5 << 1445 << 12 << 5;
    // Month 0 is the last month of the year before, so -12 is twelve months earlier still: month
    // 12 of 1444.
    QTest::newRow("month -12") << 1446 << -12 << 1 << 1444 << 12 << 1;
    QTest::newRow("month 25") << 1440 << 25 << 3 << 1442 << 1 << 3;
    QTest::newRow("day 31 of a 30-day month") << 1446 << 9 << 31 << 1446 << 10 << 1;
    QTest::newRow("day 30 of a 29-day month") << 1446 << 2 << 30 << 1446 << 3 << 1;
    // Day 0 is the day before the first, here the 29th of month 8, which as an even month has no
    // 30th.
    QTest::newRow("day 0") << 1446 << 9 << 0 << 1446 << 8 << 29;
}

void TestHijriCalendar::monthAndDayValuesCarry()
{
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, day);
    QFETCH(int, sameYear);
    QFETCH(int, sameMonth);
    QFETCH(int, sameDay);
    // Both sides use the same function, so this shows only that the two spellings agree; the
    // reference dates show that the result is right.
    QCOMPARE(IslamicCivil::toGregorianDate(year, month, day),
             IslamicCivil::toGregorianDate(sameYear, sameMonth, sameDay));
    // When a day carries, the two sides name different months, whose lengths may differ. With day
    // 1 just the month carries.
    if (day == 1)
        QCOMPARE(IslamicCivil::monthLength(year, month), IslamicCivil::monthLength(sameYear, sameMonth));
}

void TestHijriCalendar::toGregorianIsStartOfLocalDay()
{
    {
        // toGregorian() is given no zone, so the expected Riyadh midnight has to come from this
        // clock. The block ends its life before the next zone is set.
        FakeClock clock(QDateTime(QDate(2025, 3, 1), QTime(12, 0)), QTimeZone("Asia/Riyadh"));
        const QDateTime start = IslamicCivil::toGregorian(1446, 9, 1);
        QCOMPARE(start, QDateTime(QDate(2025, 3, 1), QTime(0, 0), QTimeZone("Asia/Riyadh")));
    }
    {
        // São Paulo skipped midnight when summer time began on 4 November 2018.
        const QTimeZone saoPaulo("America/Sao_Paulo");
        FakeClock clock(QDateTime(QDate(2018, 11, 1), QTime(12, 0)), saoPaulo);
        const HijriDate h = HijriDate::fromGregorian(QDate(2018, 11, 4));
        const QDateTime start = IslamicCivil::toGregorian(h.year, h.month, h.day);
        // A fixed 00:00 would fall into the gap on this date. The day's first real moment is
        // 01:00, and the date must not slip back to the 3rd.
        QVERIFY(start.isValid());
        QCOMPARE(start.date(), QDate(2018, 11, 4));
        QCOMPARE(start.time(), QTime(1, 0));
    }
}

void TestHijriCalendar::monthNames()
{
    const QStringList names = IslamicCivil::monthNames();
    QCOMPARE(names.size(), 12);
    QCOMPARE(names.first(), u"Muharram"_s);
    // Months count from 1, while the list starts at index 0.
    QCOMPARE(IslamicCivil::monthName(9), u"Ramadan"_s);
    // The two bytes are U+02BB in UTF-8. A hex escape goes on for as long as hex digits follow;
    // here the space ends it, and in the name of month 12 the letter l.
    QCOMPARE(IslamicCivil::monthName(3), QString::fromUtf8("Rabi\xCA\xBB I"));
    QCOMPARE(IslamicCivil::monthName(12), QString::fromUtf8("Dhu\xCA\xBBl-Hijjah"));
    QCOMPARE(names.join(QString()).count(QChar(0x02BB)), 6); // Dhuʻl-Qiʻdah has two
    QVERIFY(!names.join(QString()).contains(u'\''));
    // Numbers on either side of 1 to 12 give an empty name and do not carry as they do in the
    // conversion.
    QCOMPARE(IslamicCivil::monthName(0), QString());
    QCOMPARE(IslamicCivil::monthName(13), QString());
}

void TestHijriCalendar::fullStyle_data()
{
    QTest::addColumn<QDateTime>("date");
    QTest::addColumn<QString>("expected");
    QTest::newRow("7 Ramadan 1446") << QDateTime(QDate(2025, 3, 7), QTime(9, 30)) << u"Friday, Ramadan 7, 1446 AH"_s;
    QTest::newRow("U+02BB month") << QDateTime(QDate(2025, 10, 1), QTime(0, 0))
                                  << QString::fromUtf8("Wednesday, Rabi\xCA\xBB II 8, 1447 AH");
    // The Hijri day changes at midnight together with the Gregorian one, not at sunset.
    QTest::newRow("last minute of the day") << QDateTime(QDate(2023, 7, 19), QTime(23, 59))
                                            << u"Wednesday, Muharram 1, 1445 AH"_s;
}

void TestHijriCalendar::fullStyle()
{
    QFETCH(QDateTime, date);
    QFETCH(QString, expected);
    // The weekday stays English whatever the device's locale.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString text = IslamicCivil::fullStyle(date);
    // Restored before the comparison, because a failing QCOMPARE leaves the function at once and
    // would pass the German locale on to later tests.
    QLocale::setDefault(saved);
    QCOMPARE(text, expected);
}

// Accepted are one or two digits for the day, the month name exactly as monthName() spells it, and
// up to four digits for the year, with single spaces between them. White space is forgiven at the
// two ends only.
void TestHijriCalendar::parseDayMonthYear_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("expected"); // invalid: nothing
    QTest::newRow("plain") << u"1 Ramadan 1446"_s << QDate(2025, 3, 1);
    QTest::newRow("two-digit day") << u"07 Ramadan 1446"_s << QDate(2025, 3, 7);
    QTest::newRow("surrounding spaces") << u"  7 Ramadan 1446 \n"_s << QDate(2025, 3, 7);
    QTest::newRow("month name with U+02BB") << QString::fromUtf8("12 Rabi\xCA\xBB I 1447") << QDate(2025, 9, 5);
    // Only the form of the day is checked, not the month's length: Safar has 29 days, so the 30th
    // becomes 1 Rabiʻ I, 5 September 2024.
    QTest::newRow("day beyond the month carries") << u"30 Safar 1446"_s << QDate(2024, 9, 5);
    // So early a year comes out with Julian numbers, as in the epoch test.
    QTest::newRow("short year") << u"1 Muharram 1"_s << QDate(622, 7, 16);
    QTest::newRow("other letter case") << u"7 ramadan 1446"_s << QDate();
    QTest::newRow("hyphens") << u"7-Ramadan-1446"_s << QDate();
    QTest::newRow("three-digit day") << u"007 Ramadan 1446"_s << QDate();
    QTest::newRow("five-digit year") << u"7 Ramadan 14460"_s << QDate();
    QTest::newRow("ASCII apostrophe") << u"12 Rabi' I 1447"_s << QDate();
    QTest::newRow("without the sign") << u"12 Rabi I 1447"_s << QDate();
    QTest::newRow("double space") << u"7  Ramadan 1446"_s << QDate();
    QTest::newRow("unknown month") << u"7 Ramadhan 1446"_s << QDate();
    // Digits of other scripts are refused, even though Unicode counts them as digits.
    QTest::newRow("Arabic-Indic digits") << QString::fromUtf8("\xD9\xA7 Ramadan 1446") << QDate();
    QTest::newRow("empty") << QString() << QDate();
}

void TestHijriCalendar::parseDayMonthYear()
{
    QFETCH(QString, text);
    QFETCH(QDate, expected);
    // The parser returns the start of a local day, which depends on the zone, so the clock is put
    // under the test's control first.
    FakeClock clock;
    const std::optional<QDateTime> parsed = IslamicCivil::parseDayMonthYear(text);
    // An invalid date in the row means that the text must be refused. The test stops there, since
    // there is no value to look into.
    if (!expected.isValid()) {
        QVERIFY(!parsed);
        return;
    }
    QVERIFY(parsed);
    QCOMPARE(parsed->date(), expected);
    QCOMPARE(parsed->time(), QTime(0, 0));
}

SUMAVEL_TEST_GUILESS_MAIN(TestHijriCalendar)
#include "tst_hijri_calendar.moc"
