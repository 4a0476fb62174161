#include "hijri_calendar.h"

#include "platform/clock.h"
#include "base/prayer_day.h"

#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {
constexpr double kCivilEpoch = 1948439.5; // Julian day of 1 Muharram 1 AH
// The days the conversions cover: about a million years either side of the
// epoch. A day outside (from a huge year, month or day value) is clamped to
// the nearest end, so every year stays far within the range of int.
constexpr double kFirstDay = -364000000.5;
constexpr double kLastDay = 367000000.5;

double clampDay(double jd)
{
    return std::clamp(jd, kFirstDay, kLastDay);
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

double monthStart(long long year, int month)
{
    return std::ceil(29.5 * (month - 1)) + 354.0 * double(year - 1)
        + double(floorDiv(11 * year + 3, 30)) + kCivilEpoch;
}

// Julian day number (an integer, noon-based) to a calendar date: Julian
// calendar up to the Gregorian reform, Gregorian after it. QDate has no
// year 0, so astronomical year 0 is 1 BC (-1).
QDate dateOfDayNumber(double z)
{
    double a = z;
    if (z > 2299160) {
        const double alpha = std::floor((z - 1867216.25) / 36524.25);
        a = z + 1 + alpha - std::floor(alpha / 4);
    }
    const double b = a + 1524;
    const double c = std::floor((b - 122.1) / 365.25);
    const double d = std::floor(365.25 * c);
    const double e = std::floor((b - d) / 30.6001);
    const int day = int(b - d - std::floor(30.6001 * e));
    const int month = e > 13 ? int(e - 13) : int(e - 1);
    int year = month < 3 ? int(c - 4715) : int(c - 4716);
    if (year <= 0)
        --year;
    return QDate(year, month, day);
}
} // namespace

double IslamicCivil::_gregorianToJd(int year, int month, int day)
{
    return prayer_day::julianDate(year, month, day);
}

double IslamicCivil::_monthStart(int year, int month) { return monthStart(year, month); }

HijriDate HijriDate::fromGregorian(const QDateTime &date) { return fromGregorian(date.date()); }

HijriDate HijriDate::fromGregorian(QDate date)
{
    // QDate counts 1 BC as -1; the day formula wants astronomical years.
    const int gy = date.year() < 0 ? date.year() + 1 : date.year();
    const double jd = clampDay(IslamicCivil::_gregorianToJd(gy, date.month(), date.day()));
    const long long year = (long long)std::floor(((jd - kCivilEpoch) * 30 + 10646) / 10631);
    int month = int(std::ceil((jd - (monthStart(year, 1) + 29)) / 29.5)) + 1;
    month = std::clamp(month, 1, 12);
    const int day = int(std::lround(jd - monthStart(year, month))) + 1;
    return {int(year), month, day};
}

QDate IslamicCivil::toGregorianDate(int year, int month, int day)
{
    const YearMonth ym = normalise(year, month);
    const double z = clampDay(monthStart(ym.year, ym.monthIndex + 1) + (double(day) - 1)) + 0.5;
    return dateOfDayNumber(z);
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
    const YearMonth next = normalise(ym.year, ym.monthIndex + 2);
    return int(std::lround(monthStart(next.year, next.monthIndex + 1)
                           - monthStart(ym.year, ym.monthIndex + 1)));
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
