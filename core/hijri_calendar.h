#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

// The tabular ("civil") Islamic calendar: a 30-year cycle of 354- and
// 355-day years, months of alternately 30 and 29 days, counted from the
// civil epoch, Julian day 1948439.5 (16 July 622, Julian calendar). The
// day arithmetic is QCalendar's Islamic civil calendar; this class adds the
// carrying of month and day values, the clamping of extreme values, the
// English names and texts.
// A user's day adjustment is applied to the Gregorian date before these
// conversions, never inside them.

struct HijriDate
{
    int year = 1;  // AH
    int month = 1; // 1..12
    int day = 1;   // 1..30

    bool operator==(const HijriDate &) const = default;

    // The Hijri date of the calendar day of a date-time (its own year,
    // month and day; the time of day is ignored).
    static HijriDate fromGregorian(const QDateTime &date);
    static HijriDate fromGregorian(QDate date);
};

class IslamicCivil
{
public:
    // Local (device zone) midnight of the Gregorian day that the Hijri date
    // names. Months outside 1..12 carry into neighbouring years, days beyond
    // the month's length into the following days. Day numbers up to the
    // Gregorian reform (JD 2299160) come out in the Julian calendar. Days
    // more than about a million years from the epoch are clamped to that
    // range (also in fromGregorian).
    static QDateTime toGregorian(int year, int month, int day);
    // The same day as a date, without a zone.
    static QDate toGregorianDate(int year, int month, int day);

    // 29 or 30 (months outside 1..12 carry into neighbouring years).
    static int monthLength(int year, int month);

    // English month names, index 0 = Muharram.
    static const QStringList &monthNames();
    // The name of month 1..12; empty for any other value.
    static QString monthName(int month);

    // "Friday, Ramadan 7, 1446 AH": the English weekday of the Gregorian date,
    // then month name, day and year of its Hijri date.
    static QString fullStyle(const QDateTime &date);

    // Reads "7 Ramadan 1446" (day, exact month name, year, single spaces;
    // surrounding whitespace allowed) and gives toGregorian of it.
    static std::optional<QDateTime> parseDayMonthYear(const QString &text);

    // Julian day of the midnight that begins a Gregorian day (ends in .5).
    static double _gregorianToJd(int year, int month, int day);
    // Julian day (ends in .5) of the first day of a Hijri month 1..12.
    static double _monthStart(int year, int month);
};
