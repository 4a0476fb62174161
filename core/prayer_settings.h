#pragma once

#include "counter_notifier.h"
#include "pray_time/pray_time.h"

#include <QDateTime>
#include <QString>

// The prayer settings kept in the preference store, and the notifier that
// announces a finished settings change. Nothing is cached: every getter
// reads the store. Setters write and do not notify; a screen that changes
// settings writes them, then calls storeSettingData().
class PrayerSettings
{
public:
    static int calculationMethod();
    static void setCalculationMethod(int value);
    static int juristicMethod();
    static void setJuristicMethod(int value);
    static int adjustMethod();
    static void setAdjustMethod(int value);
    static int timeFormatMethod();
    static void setTimeFormatMethod(int value);
    static int daylightSavingTime();
    static void setDaylightSavingTime(int value);
    static int imsakTimeDiff();
    static void setImsakTimeDiff(int value);
    static bool isAutoLocation();
    static void setIsAutoLocation(bool value);
    static double timeZoneHourDiff();
    static void setTimeZoneHourDiff(double value);
    static QString distanceType();
    static void setDistanceType(const QString &value);
    static bool isPrayerNotificationOn();
    static void setIsPrayerNotificationOn(bool value);

    // Hours added for the user's daylight-saving choice: 0, -1 or +1.
    static double dayLightTime();
    static int hijriAdjustDay();
    // False when the store refused it (nothing changed).
    static bool setHijriAdjustDay(int days);
    static bool _isSouthAsia();
    // Now, with its day moved by hijriAdjustDay().
    static QDateTime hijriDate();

    // An engine with the stored calculation method, juristic method and
    // high-latitude rule; a stored index outside its range gives jafari,
    // shafii or midNight.
    static PrayTime newPrayTime();
    // The zone handed to the engine for a date: the base zone plus
    // dayLightTime(). The base zone is the manual TimeZoneHourDifference when
    // automatic location is off; otherwise the device's UTC offset in force
    // on that date (so a date across a daylight-saving change gets its own
    // offset). Without a date: today.
    static double _zone(const PrayTime &engine, const QDate &date);
    static double _zone(const PrayTime &engine);
    // The seven times of the date at the position under the stored settings.
    static QStringList timesFor(const QDate &date, double lat, double lng);
    static QStringList timesFor(const QDateTime &date, double lat, double lng);
    static QList<double> floatTimesFor(const QDate &date, double lat, double lng);
    static QList<double> floatTimesFor(const QDateTime &date, double lat, double lng);
    // The same in a fixed zone (hours east of UTC) instead of the device's.
    static QStringList timesInZone(const QDate &date, double lat, double lng, double zoneHours);
    static QList<double> floatTimesInZone(const QDate &date, double lat, double lng, double zoneHours);

    // Bumps settingsStored (listeners run at once, in registration order)
    // and returns the value it had before.
    static int storeSettingData();
    static CounterNotifier &settingsStored();
};
