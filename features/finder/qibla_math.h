#pragma once

#include <QString>

// The Qibla screen's angle arithmetic and number texts.
class QiblaMath
{
public:
    // value in fixed-point notation with `digits` decimals, rounded on its
    // exact binary value with ties to even; "nan", "inf", "-inf"; a negative
    // value or negative zero keeps its "-" ("-0.00").
    static QString cFixed(int digits, double value);
    // The value rounded to single precision.
    static double toFloat(double value);
    // The bearing in degrees with two decimals.
    static QString qiblaAngleText(double radians);
    // The device's angle to the Qibla, "10°", "-60°": from the true heading
    // when above 0, else the magnetic one.
    static QString deviceAngleDegree(double trueHeading, double magneticHeading, double qiblaRadians);
    // The heading the needle follows: true when above 0, else magnetic.
    static double headingOf(double trueHeading, double magneticHeading);
    // tr("distance_from_qibla") + " " + km with two decimals + " km \n" + address.
    static QString distanceText(const QString &address, double metres);
};
