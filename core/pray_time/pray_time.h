#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QStringList>

#include <array>

// Calculation conventions; the index is what the preference store keeps.
enum class CalculationMethod { jafari = 0, karachi, isna, mwl, makkah, egypt, tehran, custom };
enum class JuristicMethod { shafii = 0, hanafi };
enum class AdjustMethodHigherLatitude { midNight = 0, oneSeventh, angleBased };

// The prayer-time engine: the seven times Fajr, Sunrise, Dhuhr, Asr, Sunset,
// Maghrib and Isha of a calendar date at a position, for a zone in hours
// east of UTC. An engine is configured once when it is made and keeps
// nothing between calls; callers make a fresh one per computation
// (PrayerSettings::newPrayTime()).
class PrayTime
{
public:
    static constexpr int timeCount = 7;
    // The text of a time that has no solution at this latitude and date.
    static const QString invalidTime;

    // A value outside its enumeration falls back to jafari, shafii or
    // midNight respectively.
    explicit PrayTime(CalculationMethod method = CalculationMethod::jafari,
                      JuristicMethod juristic = JuristicMethod::shafii,
                      AdjustMethodHigherLatitude highLatitude = AdjustMethodHigherLatitude::midNight);

    CalculationMethod calculationMethod() const { return m_method; }
    JuristicMethod juristicMethod() const { return m_juristic; }
    AdjustMethodHigherLatitude adjustMethod() const { return m_highLatitude; }

    // Seven "HH:mm" texts (24-hour, rounded to the nearest minute) or
    // "-----". Only the calendar fields of the date count; an invalid date
    // gives seven "-----" (and NaN in the decimal form).
    QStringList prayerTimesDate(const QDate &date, double lat, double lng, double zone) const;
    QStringList prayerTimesDate(const QDateTime &date, double lat, double lng, double zone) const;
    QStringList getDatePrayerTimes(int year, int month, int day, double lat, double lng, double zone) const;

    // The same times as decimal hours of the local day, unrounded, each in
    // 0 <= t < 24, NaN for an invalid time.
    QList<double> prayerTimesFloat(const QDate &date, double lat, double lng, double zone) const;
    QList<double> prayerTimesFloat(const QDateTime &date, double lat, double lng, double zone) const;

    // The device's UTC offset in force now, in hours (5.5, -4).
    static double getZone();
    // The device's UTC offset in force at local noon of the given date (now
    // for an invalid date).
    static double getZone(const QDate &date);

private:
    std::array<double, timeCount> rawTimes(int year, int month, int day, double lat, double lng, double zone) const;

    CalculationMethod m_method;
    JuristicMethod m_juristic;
    AdjustMethodHigherLatitude m_highLatitude;
};
