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
    // The manual place's IANA zone ("ManualLocationTimeZone"). Empty when
    // none is known: the empty text is stored for a place that came without
    // one, and nothing at all by versions before the zone was kept.
    static QByteArray manualTimeZone();
    static void setManualTimeZone(const QByteArray &ianaId);
    // The manual place's offset from UTC in hours on a date, before the
    // daylight-saving choice: its zone's offset on that date when the zone
    // is known here, else TimeZoneHourDifference (an unknown zone name is
    // logged once).
    static double manualZoneHours(const QDate &date);
    // Rewrites TimeZoneHourDifference to the manual zone's offset in force
    // today (the widget, the watch and earlier versions read it). True when
    // it changed; nothing changes with automatic location or no zone.
    static bool followManualZone();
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
    // dayLightTime(). The base zone is the offset in force on that date: the
    // manual place's own (manualZoneHours) when automatic location is off,
    // else the device's, so a date across a clock change gets its own
    // offset. Without a date: today.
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
