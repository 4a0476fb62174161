#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <optional>

// One settings dictionary from the phone, as the watch reads it. Missing
// method keys read as 0; the position must be there.
struct WatchSettings
{
    qint64 calculationMethod = 0; // "CalculationMethod" 0..7
    qint64 juristicMethod = 0;    // "JuristicMethod" 0..1
    qint64 adjustMethod = 0;      // "AdjustMethod" 0..2
    qint64 timeFormatMethod = 0;  // "TimeFormatMethod" 0..3
    qint64 daylightSaving = 0;    // "DaylightSavingTime": 0 none, 1 one hour less, other one hour more
    double latitude = 0;          // "Latitude"
    double longitude = 0;         // "Longitude"
    QString distanceType;         // "DistanceType": "1" miles, anything else kilometres
    // "TimeZoneHourDifference": the manual place's offset from UTC in hours
    // (-14..14), absent with automatic location (the watch's own zone).
    std::optional<double> placeZoneHours;
    // "TimeZoneIdentifier": the manual place's IANA zone, when the phone
    // knows it; its offset on each day replaces placeZoneHours.
    QByteArray placeZone;
    QByteArray json;              // the dictionary as received, compact, keys in the sender's order

    // The hour the daylight-saving choice adds to the zone.
    int daylightSavingHours() const { return daylightSaving == 0 ? 0 : daylightSaving == 1 ? -1 : 1; }
    bool miles() const { return distanceType == QLatin1String("1"); }
    // The manual place's offset from UTC in hours on a day: its zone's on
    // that day when the watch knows the zone, else placeZoneHours; nothing
    // with automatic location.
    std::optional<double> placeHoursOn(const QDate &day) const;

    // Reads one dictionary. Refused, with the reason: not one JSON object;
    // Latitude or Longitude missing, not a finite number or out of range; a
    // method that is not a whole number in its range; a DistanceType that
    // is neither text nor number; a TimeZoneHourDifference that is not a
    // number within -14..14; a TimeZoneIdentifier that is not text. A zone
    // the watch does not know is kept but not used (logged by the reader).
    static std::optional<WatchSettings> parse(const QByteArray &json, QString *why);
};
