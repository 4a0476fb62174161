/*
 * Turns the events of the position source and the stored places into one answer to where the user
 * is. Signals from the source update the fix in memory, and usually the stored one, and then call
 * the listener, which is expected to ask currentLocation() for the position. That call reads the
 * stored flags afresh, so a change between automatic and manual location takes effect without a
 * restart. The fix has to be updated before the listener is called, because the answer is taken
 * from it.
 */
#include "location_manager.h"
#include "base/log_categories.h"

#include <QDebug>
#include <QTimer>

namespace {
const QString kIsAutolocation = QStringLiteral("isAutolocation");
const QString kUserLastLocation = QStringLiteral("UserLastLocation");
const QString kIsQuibla = QStringLiteral("IsQuibla");
const QString kManualLocation = QStringLiteral("Manual_Location");
} // namespace

LocationManager &LocationManager::shared()
{
    // Made once and not deleted, so references to it stay valid until the process ends. The source
    // and the data folder are taken at this first call; PositionSource::setInstance and
    // GlanceStore::setDataDir have to come before it.
    static LocationManager *instance =
        new LocationManager(&PositionSource::instance(), GlanceStore::appGroup(), GlanceStore::own());
    return *instance;
}

LocationManager::LocationManager(PositionSource *source, const GlanceStore &appGroup, const GlanceStore &own,
                                 QObject *parent)
    : QObject(parent), m_source(source), m_userDefaultGroup(appGroup), m_own(own)
{
    connect(m_source, &PositionSource::authorizationChanged, this, &LocationManager::onAuthorizationChanged);
    connect(m_source, &PositionSource::positionsUpdated, this, &LocationManager::onPositionsUpdated);
    connect(m_source, &PositionSource::headingUpdated, this, [this](double degrees) {
        if (m_didUpdateHeading)
            m_didUpdateHeading(degrees);
    });
    connect(m_source, &PositionSource::updatesPaused, this,
            [] { qCInfo(lcWidget).noquote() << "locationManagerDidPauseLocationUpdates"; });
    connect(m_source, &PositionSource::updatesResumed, this,
            [] { qCInfo(lcWidget).noquote() << "locationManagerDidResumeLocationUpdates"; });
    connect(m_source, &PositionSource::failed, this, [](const QString &description) {
        qCInfo(lcWidget).noquote() << "CLLocationManager didFailWithError:== " + description;
    });

    // Waiting for the event loop lets the caller install its callbacks before any answer arrives.
    // On the desktop source the first request settles the permission, the second then changes
    // nothing, and requestLocation finds the answer already known.
    QTimer::singleShot(0, this, [this] {
        m_source->requestWhenInUseAuthorization();
        m_source->requestAlwaysAuthorization();
        m_source->requestLocation();
    });
    m_source->startUpdatingHeading();
    m_source->startUpdatingLocation();
    m_source->startMonitoringSignificantLocationChanges();
}

QGeoCoordinate LocationManager::followDevice() const
{
    // The fix in memory comes first, then what the source knows now, then the fix stored by an
    // earlier run, which bridges the time until a new one arrives.
    if (m_location)
        return *m_location;
    if (const auto latest = m_source->latestPosition(); latest && latest->coordinate().isValid())
        return latest->coordinate();
    const GlanceStore::StoredPosition stored = m_own.position(kUserLastLocation, QStringLiteral("lng"));
    if (stored.shape == GlanceStore::Shape::Position)
        return stored.coordinate;
    return kaaba();
}

QGeoCoordinate LocationManager::currentLocation()
{
    // Either flag is enough: IsQuibla makes the widget follow the device even when the app is set
    // to a manual place.
    if (m_userDefaultGroup.flag(kIsAutolocation) || m_own.flag(kIsQuibla))
        return followDevice();

    // The manual place: the app's, which the host keeps in the app group,
    // before the widget's own entry.
    GlanceStore::StoredPosition manual = m_userDefaultGroup.position(kManualLocation, QStringLiteral("long"));
    // Only an absent entry gives way to the widget's own. A malformed one in the app group does
    // not, so an older place of the widget cannot stand in for it.
    if (manual.shape == GlanceStore::Shape::Absent)
        manual = m_own.position(kManualLocation, QStringLiteral("long"));
    switch (manual.shape) {
    case GlanceStore::Shape::Position:
        return manual.coordinate;
    // A place lacking a usable coordinate gives the Kaaba but leaves the manual setting alone,
    // unlike the two cases below.
    case GlanceStore::Shape::Incomplete:
        return kaaba();
    case GlanceStore::Shape::Absent:
    case GlanceStore::Shape::NotAMap:
        break;
    }
    // No manual place: back to automatic location, so the next call follows the device.
    m_userDefaultGroup.set(kIsAutolocation, true);
    // This call still answers the Kaaba; the next one reads the flag as true and goes to
    // followDevice(). If the write was refused, the next call comes through here again.
    return kaaba();
}

void LocationManager::notify()
{
    if (m_didUpdateLocation)
        m_didUpdateLocation(true);
}

void LocationManager::onPositionsUpdated(const QList<QGeoPositionInfo> &positions)
{
    // With IsQuibla set, the position comes from the source rather than from the list, and it is
    // not written to UserLastLocation. If the source has no valid position, the fix in memory is
    // cleared, so followDevice() falls through to the stored one.
    if (m_own.flag(kIsQuibla)) {
        const auto latest = m_source->latestPosition();
        m_location = latest && latest->coordinate().isValid() ? std::optional(latest->coordinate()) : std::nullopt;
        notify();
        return;
    }
    if (!positions.isEmpty()) {
        const QGeoCoordinate fix = positions.last().coordinate();
        if (fix.isValid()) {
            m_location = fix;
            if (!m_own.setPosition(kUserLastLocation, fix, QStringLiteral("lng")))
                qCWarning(lcWidget).noquote() << "LocationManager: the last fix was not stored; the stored one stays";
        } else {
            qCWarning(lcWidget).noquote() << "LocationManager: a fix without a position, ignored";
        }
    }
    // Reached for an empty list and for an invalid fix too: the listener then recomputes from the
    // position kept so far.
    notify();
}

void LocationManager::onAuthorizationChanged(PositionSource::Authorization status)
{
    switch (status) {
    case PositionSource::Authorization::NotDetermined:
        qCInfo(lcWidget).noquote() << "the location permission dialog haven't shown before, user haven't tap allow/disallow";
        break;
    case PositionSource::Authorization::Restricted:
        qCInfo(lcWidget).noquote() << "parental control setting disallow location data";
        break;
    case PositionSource::Authorization::Denied:
        qCInfo(lcWidget).noquote() << "user tap 'disallow' on the permission dialog, cant get location data";
        break;
    case PositionSource::Authorization::AuthorizedAlways:
    case PositionSource::Authorization::AuthorizedWhenInUse:
        qCInfo(lcWidget).noquote()
            << "authorizedAlways:= user allow app to get location data when app is active or in background";
        qCInfo(lcWidget).noquote() << "authorizedWhenInUse:= user allow app to get location data only when app is active";
        // A position may be available from latestPosition() as soon as permission is given, before
        // any fix is delivered, so the listener is told now. The other states change no position
        // and stay silent.
        notify();
        break;
    }
}
