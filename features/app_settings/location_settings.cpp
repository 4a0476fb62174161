#include "location_settings.h"

#include "core/location_service.h"
#include "core/prayer_settings.h"
#include "core/prefs.h"
#include "platform/clock.h"
#include "services/widget_bridge.h"

#include <QTimeZone>

QCoro::Task<void> saveManualLocation(PickedPlace place)
{
    Prefs &prefs = Prefs::instance();
    prefs.setString(QStringLiteral("Manual_Location"), LocationService::positionText(place.latitude, place.longitude));
    // Whole minutes, truncated toward zero.
    const int minutes = place.utcOffsetMinutes.value_or(Clock::instance().now().offsetFromUtc() / 60);
    PrayerSettings::setTimeZoneHourDiff(minutes / 60.0);
    PrayerSettings::setIsAutoLocation(false);
    prefs.setString(QStringLiteral("ManualLocationAddress"), place.formattedAddress);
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
