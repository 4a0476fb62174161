#pragma once

// The yardstick of the engine's benchmark: a plain single-pass port of the
// day's formulas, written the way they read: every time asks for its own sun
// position (fourteen per day), the start hours and the method row sit in
// local arrays, and each of the seven texts is written straight into its
// own five characters. The engine must not cost more than this.

#include <QString>
#include <QStringList>

#include <cmath>

namespace plain_pray_time {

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
inline double dsin(double d) { return std::sin(d * 3.141592653589793 / 180.0); }
inline double dcos(double d) { return std::cos(d * 3.141592653589793 / 180.0); }
inline double dtan(double d) { return std::tan(d * 3.141592653589793 / 180.0); }
inline double deg(double r) { return r * 180.0 / 3.141592653589793; }

struct Sun
{
    double declination;
    double equation;
};

inline Sun sunPosition(double jd)
{
    const double d = jd - 2451545.0;
    const double g = fixAngle(357.529 + 0.98560028 * d);
    const double q = fixAngle(280.459 + 0.98564736 * d);
    const double l = fixAngle(q + 1.915 * dsin(g) + 0.020 * dsin(2 * g));
    const double e = 23.439 - 0.00000036 * d;
    const double ra = fixHour(deg(std::atan2(dcos(e) * dsin(l), dcos(l))) / 15.0);
    return {deg(std::asin(dsin(e) * dsin(l))), q / 15.0 - ra};
}

inline double midDay(double jDate, double t) { return fixHour(12 - sunPosition(jDate + t).equation); }

inline double timeAt(double jDate, double lat, double t, double angle)
{
    const double decl = sunPosition(jDate + t).declination;
    const double noon = midDay(jDate, t);
    const double v = deg(std::acos((-dsin(angle) - dsin(decl) * dsin(lat)) / (dcos(decl) * dcos(lat)))) / 15.0;
    return angle > 90 ? noon - v : noon + v;
}

// method: {Fajr angle, Maghrib selector, Maghrib value, Isha selector, Isha
// value}; asrFactor 1 or 2; rule 0 middle of the night, 1 one-seventh,
// 2 angle-based.
inline QStringList dayTexts(int year, int month, int day, double lat, double lng, double zone,
                            const double (&method)[5], int asrFactor, int rule)
{
    double y = year, m = month;
    if (month < 3) {
        y -= 1;
        m += 12;
    }
    const double a = std::floor(y / 100.0);
    const double b = 2 - a + std::floor(a / 4.0);
    const double jDate = std::floor(365.25 * (y + 4716)) + std::floor(30.6001 * (m + 1)) + day + b - 1524.5 - lng / 360.0;

    double t[7] = {5, 6, 12, 13, 18, 18, 18};
    for (double &x : t)
        x /= 24.0;
    const double asrDecl = sunPosition(jDate + t[3]).declination;
    double times[7] = {
        timeAt(jDate, lat, t[0], 180 - method[0]),
        timeAt(jDate, lat, t[1], 179.167),
        midDay(jDate, t[2]),
        timeAt(jDate, lat, t[3], -deg(std::atan2(1.0, asrFactor + dtan(std::fabs(lat - asrDecl))))),
        timeAt(jDate, lat, t[4], 0.833),
        timeAt(jDate, lat, t[5], method[2]),
        timeAt(jDate, lat, t[6], method[4]),
    };
    for (double &x : times)
        x += zone - lng / 15.0;
    if (method[1] == 1)
        times[5] = times[4] + method[2] / 60.0;
    if (method[3] == 1)
        times[6] = times[5] + method[4] / 60.0;

    const auto portion = [rule](double angle) {
        return rule == 1 ? double(0.14286f) : rule == 2 ? angle / 60.0 : 0.5;
    };
    const double night = fixHour(times[1] - times[4]);
    const double fajr = portion(method[0]) * night;
    if (std::isnan(times[0]) || fixHour(times[1] - times[0]) > fajr)
        times[0] = times[1] - fajr;
    const double isha = portion(method[3] == 0 ? method[4] : 18) * night;
    if (std::isnan(times[6]) || fixHour(times[6] - times[4]) > isha)
        times[6] = times[4] + isha;
    const double maghrib = portion(method[1] == 0 ? method[2] : 4) * night;
    if (std::isnan(times[5]) || fixHour(times[5] - times[4]) > maghrib)
        times[5] = times[4] + maghrib;

    QStringList texts;
    texts.reserve(7);
    for (double h : times) {
        if (!std::isfinite(h)) {
            texts.append(QStringLiteral("-----"));
            continue;
        }
        h = fixHour(h + 0.5 / 60.0);
        const int hours = int(std::floor(h));
        const int minutes = int(std::floor((h - hours) * 60.0));
        QString text(5, Qt::Uninitialized);
        QChar *out = text.data();
        out[0] = QChar(u'0' + hours / 10);
        out[1] = QChar(u'0' + hours % 10);
        out[2] = QLatin1Char(':');
        out[3] = QChar(u'0' + minutes / 10);
        out[4] = QChar(u'0' + minutes % 10);
        texts.append(text);
    }
    return texts;
}

} // namespace plain_pray_time
