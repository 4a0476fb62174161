#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <array>

namespace companion {

// The companions' prayer-time engine. It computes the same seven times as
// the application's engine, and adds what is the companions' own: settings
// that ignore a value out of range, four output formats from one entry
// point, per-time offsets, and the two device-zone operations. Callers make
// a new engine for every computation; one engine is used by one thread.
class PrayTime
{
public:
    // Result for a time that does not exist (the sun never reaches the angle).
    const QString InvalidTime = QStringLiteral("-----");
    // Passes of the time computation.
    const qint64 numIterations = 1;

    // Jafari, Shafii, middle of the night, 24-hour; all offsets 0.
    PrayTime();
    PrayTime(qint64 juristic, qint64 calculation);

    // Each takes its range (0..7, 0..1, 0..2, 0..3) and ignores any other
    // value, a negative one included; the field keeps its previous value.
    void setCalculationMethod(qint64 method);
    void setJuristicMethod(qint64 method);
    void setHighLatitudsMethod(qint64 method);
    void setTimeFormat(qint64 format);

    // Minutes added to the seven times, from the keys "fajr", "sunrise",
    // "dhuhr", "asr", "sunset", "maghrib", "isha". All seven must be there:
    // otherwise nothing changes and false is returned.
    bool tune(const QVariantMap &offsetMinutes);

    // The device's offset from UTC in hours, in single precision, at the
    // current instant, or in force at local noon of the given date.
    static double getTimeZone();
    static double getTimeZone(const QDateTime &date);
    // The daylight-saving part of the device's offset in SECONDS (0 outside
    // daylight saving), at the current instant or at local noon of the date.
    static double detectDaylightSaving();
    static double detectDaylightSaving(const QDateTime &date);

    // The seven times Fajr, Sunrise, Dhuhr, Asr, Sunset, Maghrib, Isha of the
    // date's calendar day in the device's zone. Formats 0..2 give texts
    // ("HH:mm", "hh:mm AM", "hh:mm"), format 3 unrounded hours as numbers,
    // neither rounded nor reduced into 0..24, NaN where a time does not exist.
    QVariantList prayerTimesDate(const QDateTime &date, double latitude, double longitude, double timezone);

    qint64 calculationMethod() const { return calcMethod; }
    qint64 juristicMethod() const { return asrJuristic; }
    qint64 highLatitudsMethod() const { return adjustHighLats; }
    qint64 timeFormatMethod() const { return timeFormat; }
    std::array<double, 7> tuneOffsets() const { return offsets; }

private:
    QVariant format(double time) const;

    std::array<double, 7> offsets{};
    qint64 calcMethod = 0;
    qint64 asrJuristic = 0;
    qint64 adjustHighLats = 0;
    qint64 timeFormat = 0;
    double lat = 0;
    double lng = 0;
    double timeZone = 0;
    double jDate = 0;
};

} // namespace companion
