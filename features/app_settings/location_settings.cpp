/*
 * Writes a manually chosen place into the stored settings and keeps its offset in step with its
 * zone. saveManualLocation stores a place picked from the search, adoptManualPlaceZone later looks
 * for the zone of a stored place that has none, and followManualPlaceZone refreshes the offset
 * from a zone already stored. They share the entries Manual_Location and ManualLocationTimeZone;
 * once the second exists, even as an empty text, the zone question counts as settled.
 */
#include "location_settings.h"

#include "core/location_service.h"
#include "core/prayer_settings.h"
#include "core/prefs.h"
#include "platform/clock.h"
#include "base/place_zone.h"
#include "services/widget_bridge.h"

#include "base/log_categories.h"
#include "platform/desktop/gazetteer.h"

#include <QTimeZone>

QCoro::Task<void> saveManualLocation(PickedPlace place)
{
    Prefs &prefs = Prefs::instance();
    prefs.setString(QStringLiteral("Manual_Location"), LocationService::positionText(place.latitude, place.longitude));
    // The place's zone, so that every date gets its own offset; the empty
    // text for a place without one (its offset then stands for every date).
    const QTimeZone zone = PlaceZone::zone(place.timeZone);
    PrayerSettings::setManualTimeZone(zone.isValid() ? place.timeZone : QByteArray());
    // The offset in force now: the service's, else the zone's, else the
    // device's; whole minutes, truncated toward zero.
    const QDateTime now = Clock::instance().now();
    const int minutes = place.utcOffsetMinutes.value_or(zone.isValid() ? zone.offsetFromUtc(now) / 60
                                                                        : now.offsetFromUtc() / 60);
    // Divided by 60.0 to keep the fraction: 345 minutes become 5.75 hours, where whole-number
    // division would give 5.
    PrayerSettings::setTimeZoneHourDiff(minutes / 60.0);
    PrayerSettings::setIsAutoLocation(false);
    prefs.setString(QStringLiteral("ManualLocationAddress"), place.formattedAddress);
    // Announced after the position, zone, offset, mode and address are written, so that whoever
    // reads the settings in reply finds one whole place.
    LocationService::locationChanged().bump();
    PrayerSettings::storeSettingData();
    co_await WidgetBridge::updateLocation(place.formattedAddress);
}

bool deviceClockKeepsPlaceTime(const PickedPlace &place)
{
    const Clock &clock = Clock::instance();
    const QTimeZone device = clock.timeZone();
    const QDateTime now = clock.now();
    if (!place.timeZone.isEmpty()) {
        const QTimeZone zone(place.timeZone);
        if (zone.isValid()) {
            if (device.id() == zone.id())
                return true;
            // Compares thirteen moments, from now (month 0) to a year on. Two zones that agree
            // today may change their clocks differently: one with summer time and one without
            // match in winter but part at a summer sample.
            for (int month = 0; month <= 12; ++month) {
                const QDateTime at = now.addMonths(month);
                if (zone.offsetFromUtc(at) != device.offsetFromUtc(at))
                    return false;
            }
            return true;
        }
    }
    return place.utcOffsetMinutes && *place.utcOffsetMinutes == device.offsetFromUtc(now) / 60;
}

QCoro::Task<bool> adoptManualPlaceZone()
{
    const QString zoneKey = QStringLiteral("ManualLocationTimeZone");
    const QString positionKey = QStringLiteral("Manual_Location");
    Prefs &prefs = Prefs::instance();
    // The entry's presence is tested, not its value, because an empty text records that an earlier
    // look found no zone.
    if (PrayerSettings::isAutoLocation() || prefs.contains(zoneKey))
        co_return false;
    const QString stored = prefs.getString(positionKey).value_or(QString());
    const std::optional<GeoPosition> position = LocationService::parsePosition(stored);
    if (!position)
        co_return false;
    constexpr double kSameTownMetres = 1000;
    const std::optional<Gazetteer::Place> town =
        co_await Gazetteer::nearestOffThread(position->latitude, position->longitude, kSameTownMetres);
    // Tested before a missing town is taken as an answer; otherwise an unread gazetteer would
    // store the empty zone below and end the search for good.
    if (Gazetteer::shared().isEmpty())
        co_return false; // no towns to look at: the next start tries again
    // The user may have chosen another place or mode meanwhile.
    if (PrayerSettings::isAutoLocation() || prefs.contains(zoneKey)
        || prefs.getString(positionKey).value_or(QString()) != stored)
        co_return false;
    const double hours = PrayerSettings::timeZoneHourDiff();
    const QTimeZone zone = town ? PlaceZone::zone(town->timeZone) : QTimeZone();
    // The stored offset may come from the other half of the year: 1.0 saved in winter still fits a
    // zone that stands at 2.0 today.
    if (!zone.isValid() || !PlaceZone::hasOffsetWithinYear(zone, hours, Clock::instance().now().date())) {
        PrayerSettings::setManualTimeZone(QByteArray());
        qCInfo(lcPlaces).noquote() << "LocationSettings: the manual place keeps its fixed offset" << hours;
        co_return false;
    }
    PrayerSettings::setManualTimeZone(town->timeZone);
    PrayerSettings::followManualZone();
    qCInfo(lcPlaces).noquote() << "LocationSettings: the manual place follows the zone"
                               << QString::fromUtf8(town->timeZone) << "of" << town->name;
    PrayerSettings::storeSettingData();
    co_return true;
}

void followManualPlaceZone()
{
    if (PrayerSettings::followManualZone())
        WidgetBridge::sendDataToWatch();
}
