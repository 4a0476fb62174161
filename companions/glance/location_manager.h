#pragma once

#include "glance_store.h"
#include "position_source.h"

#include <QGeoCoordinate>
#include <QObject>
#include <functional>
#include <optional>

// The widget's source of the user's position. It follows the device's
// position, keeps the last fix in memory and in the widget's own store
// ("UserLastLocation"), and answers currentLocation by a fixed order of
// sources that honours the user's choice between automatic and manual
// location, falling back to the Kaaba. Its one listener is told whenever
// the position may have changed.
class LocationManager : public QObject
{
    Q_OBJECT
public:
    // The process-wide source, on the device's location manager and the
    // stores of the data folder; made on first use.
    static LocationManager &shared();

    // Starts the source: asks for permission and one position once the
    // caller's turn of the event loop is over, and starts updates now.
    LocationManager(PositionSource *source, const GlanceStore &appGroup, const GlanceStore &own,
                    QObject *parent = nullptr);

    static QGeoCoordinate kaaba() { return {21.42667, 39.82611}; }

    // Never absent; see the order of sources in the implementation.
    QGeoCoordinate currentLocation();
    // The last fix received, absent until the first one.
    std::optional<QGeoCoordinate> location() const { return m_location; }

    void setDidUpdateLocation(std::function<void(bool)> callback) { m_didUpdateLocation = std::move(callback); }
    void setDidUpdateHeading(std::function<void(double)> callback) { m_didUpdateHeading = std::move(callback); }

private:
    void onAuthorizationChanged(PositionSource::Authorization status);
    void onPositionsUpdated(const QList<QGeoPositionInfo> &positions);
    void notify();
    QGeoCoordinate followDevice() const;

    PositionSource *m_source;
    GlanceStore m_userDefaultGroup;
    GlanceStore m_own;
    std::optional<QGeoCoordinate> m_location;
    std::function<void(bool)> m_didUpdateLocation;
    std::function<void(double)> m_didUpdateHeading;
};
