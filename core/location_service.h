#pragma once

#include "counter_notifier.h"
#include "platform/location_provider.h"

#include <QObject>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

// The position prayer times are computed for (the device's position or the
// place the user chose by hand, falling back to the Kaaba), live position
// updates, reverse geocoding to a "city,country" text, and the geometry of
// the Qibla: Vincenty distances on WGS-84 and the bearing to the Kaaba.
class LocationService : public QObject
{
    Q_OBJECT
public:
    static constexpr double kKaabaLatitude = 21.42667;
    static constexpr double kKaabaLongitude = 39.82611;
    static constexpr GeoPosition kKaaba{kKaabaLatitude, kKaabaLongitude};

    // The process-wide service. Tests make their own instances.
    static LocationService &instance();
    LocationService() = default;

    // Bumped on every device fix, and by the location settings when the
    // user switches to automatic location or saves a manual place.
    static CounterNotifier &locationChanged();

    // The position for prayer times: with automatic location (isAutolocation
    // absent or true) the live fix, else UserLastLocation, else the Kaaba;
    // with a manual place Manual_Location, and when that is absent or
    // unreadable the Kaaba, switching back to automatic location.
    GeoPosition currentLocation();
    // True while currentLocation() is the Kaaba for want of any position
    // (automatic location with neither a fix nor a stored last position).
    bool isKaabaFallback() const;
    // Makkah's own zone, hours east of UTC: times of the fallback position
    // are computed and shown in it.
    static constexpr double kMakkahZoneHours = 3.0;
    // The device's own position: the live fix, else UserLastLocation, else
    // the Kaaba.
    GeoPosition deviceLocation() const;
    std::optional<GeoPosition> liveFix() const { return m_fix; }

    // Starts live fixes once per process: the last known position first,
    // then updates with a 100 m distance filter. Failures are ignored.
    QCoro::Task<void> startUpdating();

    // "Locality,Country" of the first place found ("CountryLocality" in
    // Taiwan); nothing when nothing is found or the geocoder fails.
    // Requests run one at a time, in the order they were made.
    QCoro::Task<std::optional<QString>> addressCityCountry(double latitude, double longitude);

    // What a screen shows for the place of a known position whose name is
    // not known yet: a neutral placeholder, never "No Location".
    static QString pendingPlaceText() { return QStringLiteral("\u2026"); }
    // ... and once the geocoder has found no name for it: the position
    // itself, "51.5074, -0.1278".
    static QString positionLabel(double latitude, double longitude);

    static double distanceBetween(double lat1, double lng1, double lat2, double lng2);
    static double distanceToKaaba(double latitude, double longitude);
    // Initial great-circle bearing to the Kaaba, radians in [0, 2π).
    static double qiblaBearing(double latitude, double longitude);

    // The stored form of a position: "lat,lng", each number the shortest
    // decimal text that reads back as the same real, a whole number with
    // ".0", C locale ("51.5,-0.12"). For finite numbers: check positions
    // (parsePosition's rules) before storing them.
    static QString positionText(double latitude, double longitude);
    // Reads that form back. Nothing unless the text is exactly two real
    // numbers, finite and within -90..90 and -180..180.
    static std::optional<GeoPosition> parsePosition(const QString &text);
    // The position stored under a preference key; nothing when absent or
    // unreadable (an unreadable text is logged, and stays stored).
    static std::optional<GeoPosition> _read(const QString &key);

    // Takes a device fix: keeps it, writes UserLastLocation, bumps
    // locationChanged. A fix that is not a valid position is logged and
    // dropped.
    void _setPosition(const GeoPosition &position);

private:
    std::optional<GeoPosition> m_fix;
    bool m_subscribed = false;

    // Serialises reverse geocoding: each request takes a ticket and waits
    // until it is served.
    quint64 m_nextTicket = 0;
    quint64 m_serving = 0;

signals:
    void _geocodeTurnFinished();
};
