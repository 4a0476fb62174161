#include "hijri_calendar.h"

#include "platform/clock.h"
#include "base/prayer_day.h"

#include <QCalendar>
#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {
// The day arithmetic is Qt's Islamic civil calendar (the same 30-year
// cycle and epoch). Qt counts the years before 1 AH from -1 down; ours
// keep a year 0 (the year before 1 AH), so that month values carry across it
// as numbers do.
const QCalendar &civil()
{
    static const QCalendar calendar(QCalendar::System::IslamicCivil);
    return calendar;
}

int qtYear(long long year)
{
    return int(year <= 0 ? year - 1 : year);
}

int ourYear(int qtYear)
{
    return qtYear < 0 ? qtYear + 1 : qtYear;
}

// The days the conversions cover, as Julian day numbers: about a million
// years either side of the epoch. A day outside (from a huge year, month or
// day value) is clamped to the nearest end, so every year stays far within
// the range of int.
constexpr qint64 kFirstDay = -364000000;
constexpr qint64 kLastDay = 367000001;
// Qt's calendars compute in 32 bits, which holds some 200 000 years about
// their epochs: farther days and years are moved by whole cycles (30 Hijri
// years, 4 Julian years) into the hundred thousand years about the epochs.
constexpr long long kYearLimit = 100000;
constexpr qint64 kDayLimit = 35000000;
constexpr qint64 kCivilEpoch = 1948440;  // 1 Muharram 1 AH
constexpr qint64 kJulianEpoch = 1721424; // 1 January 1 AD, Julian calendar

qint64 clampDay(qint64 dayNumber)
{
    return std::clamp(dayNumber, kFirstDay, kLastDay);
}

long long floorDiv(long long a, long long b)
{
    long long q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

long long floorMod(long long a, long long b) { return a - floorDiv(a, b) * b; }

// (year, month) with any month value, as a year and a month index 0..11.
struct YearMonth
{
    long long year;
    int monthIndex;
};

YearMonth normalise(long long year, long long month)
{
    const long long n = 12 * year + month - 1;
    const long long m0 = floorMod(n, 12);
    return {(n - m0) / 12, int(m0)};
}

// The calendar repeats every 30 years of 10631 days: a year far outside
// Qt's comfortable range is taken as the same year of a cycle near 1440 AH,
// that many cycles away.
constexpr long long kCycleYears = 30;
constexpr qint64 kCycleDays = 10631;

struct CycleYear
{
    long long year;   // within kYearLimit
    long long cycles; // whole cycles between it and the asked year
};

CycleYear inRange(long long year)
{
    if (year >= -kYearLimit && year <= kYearLimit)
        return {year, 0};
    const long long base = floorMod(year - 1411, kCycleYears) + 1411;
    return {base, (year - base) / kCycleYears};
}

// Julian day number of the first day of a Hijri month 1..12.
qint64 monthStart(long long year, int month)
{
    const CycleYear y = inRange(year);
    return civil().dateFromParts(qtYear(y.year), month, 1).toJulianDay() + y.cycles * kCycleDays;
}

// The date of a Julian day number: in the Julian calendar up to the
// Gregorian reform (day 2299160, 4 October 1582), in the Gregorian after it.
QDate dateOfDayNumber(qint64 dayNumber)
{
    if (dayNumber > 2299160)
        return QDate::fromJulianDay(dayNumber);
    constexpr qint64 kFourYears = 1461;
    long long cycles = 0;
    if (dayNumber < kJulianEpoch - kDayLimit) {
        cycles = floorDiv(dayNumber - kJulianEpoch, kFourYears);
        dayNumber -= cycles * kFourYears;
    }
    static const QCalendar julian(QCalendar::System::Julian);
    const QCalendar::YearMonthDay parts = julian.partsFromDate(QDate::fromJulianDay(dayNumber));
    // Astronomical years (with a year 0) move by the cycles; QDate has none.
    const long long year = (parts.year < 0 ? parts.year + 1 : parts.year) + 4 * cycles;
    return QDate(int(year <= 0 ? year - 1 : year), parts.month, parts.day);
}
} // namespace

double IslamicCivil::_gregorianToJd(int year, int month, int day)
{
    return prayer_day::julianDate(year, month, day);
}

double IslamicCivil::_monthStart(int year, int month) { return double(monthStart(year, month)) - 0.5; }

HijriDate HijriDate::fromGregorian(const QDateTime &date) { return fromGregorian(date.date()); }

HijriDate HijriDate::fromGregorian(QDate date)
{
    qint64 dayNumber = clampDay(date.toJulianDay());
    long long cycles = 0;
    if (dayNumber < kCivilEpoch - kDayLimit || dayNumber > kCivilEpoch + kDayLimit) {
        cycles = floorDiv(dayNumber - kCivilEpoch, kCycleDays);
        dayNumber -= cycles * kCycleDays;
    }
    const QCalendar::YearMonthDay parts = civil().partsFromDate(QDate::fromJulianDay(dayNumber));
    return {int(ourYear(parts.year) + kCycleYears * cycles), parts.month, parts.day};
}

QDate IslamicCivil::toGregorianDate(int year, int month, int day)
{
    const YearMonth ym = normalise(year, month);
    return dateOfDayNumber(clampDay(monthStart(ym.year, ym.monthIndex + 1) + (qint64(day) - 1)));
}

QDateTime IslamicCivil::toGregorian(int year, int month, int day)
{
    // The start of the day: midnight, or the first moment after it where a
    // zone skips midnight.
    return toGregorianDate(year, month, day).startOfDay(Clock::instance().timeZone());
}

int IslamicCivil::monthLength(int year, int month)
{
    const YearMonth ym = normalise(year, month);
    return civil().daysInMonth(ym.monthIndex + 1, qtYear(inRange(ym.year).year));
}

const QStringList &IslamicCivil::monthNames()
{
    // The sign in four names is U+02BB MODIFIER LETTER TURNED COMMA.
    static const QStringList names = {
        u"Muharram"_s,    u"Safar"_s,        u"Rabi\u02BB I"_s,        u"Rabi\u02BB II"_s,
        u"Jumada I"_s,    u"Jumada II"_s,    u"Rajab"_s,               u"Sha\u02BBban"_s,
        u"Ramadan"_s,     u"Shawwal"_s,      u"Dhu\u02BBl-Qi\u02BBdah"_s, u"Dhu\u02BBl-Hijjah"_s,
    };
    return names;
}

QString IslamicCivil::monthName(int month)
{
    return month >= 1 && month <= 12 ? monthNames().at(month - 1) : QString();
}

QString IslamicCivil::fullStyle(const QDateTime &date)
{
    static const QLocale enUs(QLocale::English, QLocale::UnitedStates);
    const HijriDate h = HijriDate::fromGregorian(date);
    return enUs.toString(date.date(), u"dddd"_s) + u", "_s + monthName(h.month) + u' '
        + QString::number(h.day) + u", "_s + QString::number(h.year) + u" AH"_s;
}

std::optional<QDateTime> IslamicCivil::parseDayMonthYear(const QString &text)
{
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(u"([0-9]{1,2}) (.+) ([0-9]{1,4})"_s));
    const QRegularExpressionMatch m = pattern.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const qsizetype index = monthNames().indexOf(m.captured(2));
    if (index < 0)
        return std::nullopt;
    return toGregorian(m.captured(3).toInt(), int(index) + 1, m.captured(1).toInt());
}
