#pragma once

#include <QObject>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

struct GeoPosition
{
    double latitude = 0;
    double longitude = 0;
    bool operator==(const GeoPosition &) const = default;
};

// One result of reverse geocoding. Any part may be empty when the
// geocoder does not know it.
struct Placemark
{
    Placemark() = default;
    // A town: what the offline gazetteer knows.
    Placemark(QString locality, QString country, QString isoCountryCode)
        : locality(std::move(locality)), country(std::move(country)), isoCountryCode(std::move(isoCountryCode))
    {
    }

    QString locality;       // city or town
    QString country;        // country name
    QString isoCountryCode; // two letters
    QString postalCode;
    QString administrativeArea;    // state or province
    QString subAdministrativeArea; // county or district
    QString thoroughfare;          // street
    QString subThoroughfare;       // house number
};

enum class LocationPermission { Denied, DeniedForever, WhileInUse, Always, Unknown };

// The device's location facility: permission, last known position, position
// updates and reverse geocoding. Failures come back as empty results.
class LocationProvider : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool isServiceEnabled() = 0;
    virtual LocationPermission checkPermission() = 0;
    virtual QCoro::Task<LocationPermission> requestPermission() = 0;
    // Opens the application's page in the system settings; false when it cannot.
    virtual bool openAppSettings() = 0;

    virtual QCoro::Task<std::optional<GeoPosition>> lastKnownPosition() = 0;
    // Starts position updates; every fix arrives as positionUpdated.
    virtual void startUpdates(double distanceFilterMetres) = 0;

    // Empty list when nothing is found; error set when the facility failed.
    virtual QCoro::Task<QList<Placemark>> reverseGeocode(double latitude, double longitude,
                                                         QString *error = nullptr) = 0;

    static LocationProvider &instance();
    static void setInstance(LocationProvider *provider);

signals:
    void positionUpdated(const GeoPosition &position);
    void updateError(const QString &message);
};

// Desktop: the position comes from the host (--position); without one the
// device has no position and the permission reads as denied. Like a
// device's facility it delivers each position once: the position given as
// the last known one is not sent again when updates start, and a move
// closer than the distance filter to the last delivered position is
// dropped.
class DesktopLocationProvider : public LocationProvider
{
    Q_OBJECT
public:
    using LocationProvider::LocationProvider;

    bool isServiceEnabled() override { return m_position.has_value(); }
    LocationPermission checkPermission() override;
    QCoro::Task<LocationPermission> requestPermission() override;
    bool openAppSettings() override { return false; }
    QCoro::Task<std::optional<GeoPosition>> lastKnownPosition() override;
    void startUpdates(double distanceFilterMetres) override;
    QCoro::Task<QList<Placemark>> reverseGeocode(double latitude, double longitude,
                                                 QString *error = nullptr) override;

    // The host's position; moving it delivers an update when updates run.
    void setPosition(const GeoPosition &position);

private:
    // Sends the position when it is at least the filter's distance from the
    // last one delivered (always when none was).
    void deliver(const GeoPosition &position);

    std::optional<GeoPosition> m_position;
    std::optional<GeoPosition> m_delivered;
    double m_distanceFilter = 0;
    bool m_updating = false;
};
