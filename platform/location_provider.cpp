#include "location_provider.h"
#include "desktop/gazetteer.h"
#include "platform_slot.h"

#include <algorithm>
#include <cmath>

using LocationProviderSlot = PlatformSlot<LocationProvider, DesktopLocationProvider>;

LocationProvider &LocationProvider::instance() { return LocationProviderSlot::get(); }
void LocationProvider::setInstance(LocationProvider *provider) { LocationProviderSlot::set(provider); }

LocationPermission DesktopLocationProvider::checkPermission()
{
    return m_position ? LocationPermission::WhileInUse : LocationPermission::Denied;
}

QCoro::Task<LocationPermission> DesktopLocationProvider::requestPermission()
{
    co_return checkPermission();
}

namespace {
// Great-circle distance in metres on a sphere of the mean Earth radius:
// plenty for a filter of some metres.
double sphericalDistance(const GeoPosition &a, const GeoPosition &b)
{
    constexpr double kRadius = 6371008.8;
    constexpr double kDegToRad = 0.017453292519943295;
    const double dLat = (b.latitude - a.latitude) * kDegToRad;
    const double dLng = (b.longitude - a.longitude) * kDegToRad;
    const double h = std::sin(dLat / 2) * std::sin(dLat / 2)
        + std::cos(a.latitude * kDegToRad) * std::cos(b.latitude * kDegToRad) * std::sin(dLng / 2) * std::sin(dLng / 2);
    return 2 * kRadius * std::asin(std::sqrt(std::clamp(h, 0.0, 1.0)));
}
} // namespace

QCoro::Task<std::optional<GeoPosition>> DesktopLocationProvider::lastKnownPosition()
{
    // The caller has this position now: updates start from it.
    if (m_position)
        m_delivered = m_position;
    co_return m_position;
}

void DesktopLocationProvider::startUpdates(double distanceFilterMetres)
{
    m_updating = true;
    m_distanceFilter = std::max(0.0, distanceFilterMetres);
    if (m_position)
        deliver(*m_position);
}

void DesktopLocationProvider::setPosition(const GeoPosition &position)
{
    m_position = position;
    if (m_updating)
        deliver(position);
}

void DesktopLocationProvider::deliver(const GeoPosition &position)
{
    if (m_delivered && sphericalDistance(*m_delivered, position) < m_distanceFilter)
        return;
    m_delivered = position;
    emit positionUpdated(position);
}

QCoro::Task<QList<Placemark>> DesktopLocationProvider::reverseGeocode(double latitude, double longitude,
                                                                      QString *error)
{
    // The nearest town of the offline gazetteer; a position farther than
    // this from every town has no place.
    constexpr double kMaxTownDistanceMetres = 300000;
    // Loaded, and the town looked up, off the UI thread.
    const std::optional<Gazetteer::Place> town =
        co_await Gazetteer::nearestOffThread(latitude, longitude, kMaxTownDistanceMetres);
    QList<Placemark> marks;
    if (Gazetteer::shared().isEmpty()) {
        if (error)
            *error = QStringLiteral("no gazetteer loaded");
    } else if (town) {
        // The gazetteer knows towns only: the street and area parts stay empty.
        Placemark mark;
        mark.locality = town->name;
        mark.country = town->country;
        mark.isoCountryCode = town->countryCode;
        marks.append(mark);
    }
    co_return marks;
}
