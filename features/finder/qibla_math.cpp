/*
 * Turns headings, bearings and distances into the numbers and texts of the Qibla screen. Angles in
 * degrees are first rounded to single precision by toFloat and then written by cFixed, so the
 * order of these two roundings decides the digits shown. No state is kept between calls.
 */
#include "qibla_math.h"

#include "core/l10n.h"

#include <charconv>
#include <cmath>
#include <numbers>

QString QiblaMath::cFixed(int digits, double value)
{
    if (std::isnan(value))
        return QStringLiteral("nan");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
    // to_chars rounds the exact binary value correctly, ties to even.
    char buffer[400];
    // The largest double has 309 digits before the point, so the buffer leaves room for about 90
    // decimals; a longer request fails and reads "nan". The sign is left out here and added back
    // below.
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                            std::chars_format::fixed, digits);
    if (error != std::errc())
        return QStringLiteral("nan");
    const QString text = QString::fromLatin1(buffer, int(end - buffer));
    return std::signbit(value) ? QLatin1Char('-') + text : text;
}

double QiblaMath::toFloat(double value)
{
    return double(float(value));
}

QString QiblaMath::qiblaAngleText(double radians)
{
    return cFixed(2, toFloat(radians * 180 / std::numbers::pi));
}

double QiblaMath::headingOf(double trueHeading, double magneticHeading)
{
    return trueHeading > 0 ? trueHeading : magneticHeading;
}

QString QiblaMath::deviceAngleDegree(double trueHeading, double magneticHeading, double qiblaRadians)
{
    const double h = headingOf(trueHeading, magneticHeading);
    const double qd = toFloat(qiblaRadians * 180 / std::numbers::pi);
    const double e = std::fabs(h - qd);
    const QString degree = QStringLiteral("\u00B0");
    if (e > 180) {
        if (qd - e == 0)
            return QStringLiteral("0") + degree;
        const double f = toFloat(90 - (qd - e));
        const double e2 = toFloat(180 - std::fabs(f));
        return cFixed(0, e2) + degree;
    }
    // The sign depends on the heading's range, not on the side the Qibla lies: with the Qibla at
    // 110, heading 50 gives "60°" and heading 100 gives "-10°".
    const bool unsigned_ = (h >= 272 && h <= 360) || (h >= 0 && h <= 93);
    const QString whole = cFixed(0, e);
    // Straight at the Qibla reads "0°", never "-0°".
    return (unsigned_ || whole == QLatin1String("0") ? QString() : QStringLiteral("-")) + whole + degree;
}

QString QiblaMath::distanceText(const QString &address, double metres)
{
    // The distance with its Latin unit and the address are isolated, so that
    // a right-to-left label keeps them whole and in place.
    return L10n::instance().tr(QStringLiteral("distance_from_qibla")) + QLatin1Char(' ') + QChar(0x2068)
           + cFixed(2, metres / 1000) + QStringLiteral(" km") + QChar(0x2069) + QStringLiteral(" \n") + QChar(0x2068)
           + address + QChar(0x2069);
}
