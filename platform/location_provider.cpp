#include "location_provider.h"
#include "desktop/gazetteer.h"
#include "platform_slot.h"

using Slot = PlatformSlot<LocationProvider, DesktopLocationProvider>;

LocationProvider &LocationProvider::instance() { return Slot::get(); }
void LocationProvider::setInstance(LocationProvider *provider) { Slot::set(provider); }

LocationPermission DesktopLocationProvider::checkPermission()
{
    return m_position ? LocationPermission::WhileInUse : LocationPermission::Denied;
}

QCoro::Task<LocationPermission> DesktopLocationProvider::requestPermission()
{
    co_return checkPermission();
}

QCoro::Task<std::optional<GeoPosition>> DesktopLocationProvider::lastKnownPosition()
{
    co_return m_position;
}

void DesktopLocationProvider::startUpdates(double)
{
    m_updating = true;
    if (m_position)
        emit positionUpdated(*m_position);
}

void DesktopLocationProvider::setPosition(const GeoPosition &position)
{
    m_position = position;
    if (m_updating)
        emit positionUpdated(position);
}

QCoro::Task<QList<Placemark>> DesktopLocationProvider::reverseGeocode(double latitude, double longitude,
                                                                      QString *error)
{
    // The nearest town of the offline gazetteer; a position farther than
    // this from every town has no place.
    constexpr double kMaxTownDistanceMetres = 300000;
    const Gazetteer &gazetteer = Gazetteer::shared();
    QList<Placemark> marks;
    if (gazetteer.isEmpty()) {
        if (error)
            *error = QStringLiteral("no gazetteer loaded");
    } else if (const auto town = gazetteer.nearest(latitude, longitude, kMaxTownDistanceMetres)) {
        // The gazetteer knows towns only: the street and area parts stay empty.
        Placemark mark;
        mark.locality = town->name;
        mark.country = town->country;
        mark.isoCountryCode = town->countryCode;
        marks.append(mark);
    }
    co_return marks;
}
