#pragma once

// The astronomy of one prayer day, shared word for word by the application's
// engine (core/pray_time) and the companions' engine (companions/engine).
// Both compute the same seven times from the same method table, the same
// start hours, the same single pass and the same high-latitude limits; what
// differs between them (settings, output forms, zone handling, offsets)
// stays in each engine. Header-only (Qt Core only) so that the companions
// can compile it without linking anything of the application.

#include <array>
#include <cmath>
#include <optional>

#include <QString>

namespace prayer_day {

// Result positions, in every form.
enum TimeIndex { Fajr = 0, Sunrise, Dhuhr, Asr, Sunset, Maghrib, Isha, TimeCount };

using DayTimes = std::array<double, TimeCount>;

// One row of the method table: Fajr angle; Maghrib selector (0 = the value
// is an angle below the horizon, 1 = minutes after sunset) and value; Isha
// selector (0 = angle, 1 = minutes after Maghrib) and value.
struct MethodRow
{
    double fajrAngle;
    double maghribSelector;
    double maghribValue;
    double ishaSelector;
    double ishaValue;
};

// Indexed by calculation method: Jafari, Karachi, ISNA, MWL, Makkah, Egypt,
// Tehran, Custom.
inline constexpr std::array<MethodRow, 8> methodTable{{
    {16, 0, 4, 0, 14},
    {18, 1, 0, 0, 18},
    {15, 1, 0, 0, 15},
    {18, 1, 0, 0, 17},
    {18.5, 1, 0, 1, 90},
    {19.5, 1, 0, 0, 17.5},
    {17.7, 0, 4.5, 0, 14},
    {18, 1, 0, 0, 17},
}};

// High-latitude rules: middle of the night, one-seventh, angle-based.
enum HighLatitudeRule { MidNight = 0, OneSeventh = 1, AngleBased = 2 };

// 0.14286 held in single precision, widened: 0.14285999536514282, not 1/7.
inline double oneSeventh()
{
    static const double value = static_cast<double>(0.14286f);
    return value;
}

inline constexpr double pi = 3.141592653589793;

inline double fixAngle(double a)
{
    a = a - 360.0 * std::floor(a / 360.0);
    return a < 0 ? a + 360.0 : a;
}

inline double fixHour(double h)
{
    h = h - 24.0 * std::floor(h / 24.0);
    return h < 0 ? h + 24.0 : h;
}

inline double dtr(double d) { return (d * pi) / 180.0; }
inline double rtd(double r) { return (r * 180.0) / pi; }
inline double dsin(double d) { return std::sin(dtr(d)); }
inline double dcos(double d) { return std::cos(dtr(d)); }
inline double dtan(double d) { return std::tan(dtr(d)); }
inline double darcsin(double x) { return rtd(std::asin(x)); }
inline double darccos(double x) { return rtd(std::acos(x)); }
inline double darctan2(double y, double x) { return rtd(std::atan2(y, x)); }
inline double darccot(double x) { return rtd(std::atan2(1.0, x)); }

// Julian day of a Gregorian date at 0 h; January and February count as
// months 13 and 14 of the year before.
inline double julianDate(int year, int month, int day)
{
    double y = year;
    double m = month;
    if (month < 3) {
        y -= 1;
        m += 12;
    }
    const double a = std::floor(y / 100.0);
    const double b = 2 - a + std::floor(a / 4.0);
    return std::floor(365.25 * (y + 4716)) + std::floor(30.6001 * (m + 1)) + day + b - 1524.5;
}

// The seven times of one day, in hours of the zone, before any reduction
// into 0..24: one pass from the start hours, zone and longitude correction,
// minute-based Maghrib and Isha, then the high-latitude limits, which every
// rule applies. NaN where the sun never reaches the angle.
//
// The start hours 5, 6, 12, 13 and 18 (Sunset, Maghrib and Isha share 18)
// need five sun positions, each computed once together with the terms its
// times share; a time that the minute rules replace is not computed at all.
// Every value is the same expression, evaluated in the same order, as the
// formula it comes from, so the results are the same to the last bit.
class DayComputation
{
public:
    DayComputation(const MethodRow &row, int asrFactor, int highLatitudeRule)
        : m_row(row), m_asrFactor(asrFactor), m_rule(highLatitudeRule)
    {
    }

    // jDate: the Julian day of the date less longitude/360.
    DayTimes compute(double jDate, double lat, double lng, double zone) const
    {
        const double sinLat = dsin(lat);
        const double cosLat = dcos(lat);
        const SunAt fajr = sunAt(jDate, 5.0 / 24.0, sinLat, cosLat);
        const SunAt sunrise = sunAt(jDate, 6.0 / 24.0, sinLat, cosLat);
        const SunAt dhuhr = sunAt(jDate, 12.0 / 24.0, sinLat, cosLat);
        const SunAt asr = sunAt(jDate, 13.0 / 24.0, sinLat, cosLat);
        const SunAt evening = sunAt(jDate, 18.0 / 24.0, sinLat, cosLat);

        DayTimes times;
        times[Fajr] = timeAt(fajr, 180 - m_row.fajrAngle);
        times[Sunrise] = timeAt(sunrise, 179.167);
        times[Dhuhr] = dhuhr.noon;
        times[Asr] = timeAt(asr, -darccot(m_asrFactor + dtan(std::fabs(lat - asr.declination))));
        times[Sunset] = timeAt(evening, 0.833);

        const double shift = zone - lng / 15.0;
        for (int i = Fajr; i <= Sunset; ++i)
            times[i] += shift;
        times[Maghrib] = m_row.maghribSelector == 1 ? times[Sunset] + m_row.maghribValue / 60.0
                                                    : timeAt(evening, m_row.maghribValue) + shift;
        times[Isha] = m_row.ishaSelector == 1 ? times[Maghrib] + m_row.ishaValue / 60.0
                                              : timeAt(evening, m_row.ishaValue) + shift;
        adjustHighLatTimes(times);
        return times;
    }

private:
    // The sun at one start hour: its declination, the local noon it gives
    // and the two products of the hour-angle formula.
    struct SunAt
    {
        double declination;
        double noon;
        double sinProduct; // sin D * sin lat
        double cosProduct; // cos D * cos lat
    };

    static SunAt sunAt(double jDate, double t, double sinLat, double cosLat)
    {
        const double d = jDate + t - 2451545.0;
        const double g = fixAngle(357.529 + 0.98560028 * d);
        const double q = fixAngle(280.459 + 0.98564736 * d);
        const double l = fixAngle(q + 1.915 * dsin(g) + 0.020 * dsin(2 * g));
        const double e = 23.439 - 0.00000036 * d;
        const double sinL = dsin(l);
        const double declination = darcsin(dsin(e) * sinL);
        const double ra = fixHour(darctan2(dcos(e) * sinL, dcos(l)) / 15.0);
        const double equation = q / 15.0 - ra;
        return {declination, fixHour(12 - equation), dsin(declination) * sinLat, dcos(declination) * cosLat};
    }

    // The time the sun stands at the angle below the horizon (more than 90:
    // before noon).
    static double timeAt(const SunAt &sun, double angle)
    {
        const double v = darccos((-dsin(angle) - sun.sinProduct) / sun.cosProduct) / 15.0;
        return angle > 90 ? sun.noon - v : sun.noon + v;
    }

    double nightPortion(double angle) const
    {
        switch (m_rule) {
        case OneSeventh:
            return oneSeventh();
        case AngleBased:
            return angle / 60.0;
        default:
            return 0.5;
        }
    }

    void adjustHighLatTimes(DayTimes &times) const
    {
        const double night = fixHour(times[Sunrise] - times[Sunset]);

        const double fajrPortion = nightPortion(m_row.fajrAngle) * night;
        if (std::isnan(times[Fajr]) || fixHour(times[Sunrise] - times[Fajr]) > fajrPortion)
            times[Fajr] = times[Sunrise] - fajrPortion;

        const double ishaAngle = m_row.ishaSelector == 0 ? m_row.ishaValue : 18;
        const double ishaPortion = nightPortion(ishaAngle) * night;
        if (std::isnan(times[Isha]) || fixHour(times[Isha] - times[Sunset]) > ishaPortion)
            times[Isha] = times[Sunset] + ishaPortion;

        const double maghribAngle = m_row.maghribSelector == 0 ? m_row.maghribValue : 4;
        const double maghribPortion = nightPortion(maghribAngle) * night;
        if (std::isnan(times[Maghrib]) || fixHour(times[Maghrib] - times[Sunset]) > maghribPortion)
            times[Maghrib] = times[Sunset] + maghribPortion;
    }

    MethodRow m_row;
    int m_asrFactor;
    int m_rule;
};

// A time rounded to the nearest minute on the 24-hour clock: half a minute
// added, reduced into 0..24, then hours and minutes floored. Nothing for NaN
// (or an infinite time, which a non-finite zone or position gives).
struct ClockTime
{
    int hours;
    int minutes;
};

inline std::optional<ClockTime> roundedClockTime(double h)
{
    if (!std::isfinite(h))
        return std::nullopt;
    h = fixHour(h + 0.5 / 60.0);
    if (!(h >= 0 && h <= 24)) // only for absurd magnitudes, where the reduction loses every digit
        return std::nullopt;
    const double hours = std::floor(h);
    const double minutes = std::floor((h - hours) * 60.0);
    return ClockTime{static_cast<int>(hours), static_cast<int>(minutes)};
}

// "HH:mm" with two-digit hours and minutes, written straight into the
// one allocation of the text.
inline QString clockText(const ClockTime &time)
{
    QString text(5, Qt::Uninitialized);
    QChar *out = text.data();
    out[0] = QChar(u'0' + time.hours / 10 % 10);
    out[1] = QChar(u'0' + time.hours % 10);
    out[2] = QLatin1Char(':');
    out[3] = QChar(u'0' + time.minutes / 10 % 10);
    out[4] = QChar(u'0' + time.minutes % 10);
    return text;
}

} // namespace prayer_day
