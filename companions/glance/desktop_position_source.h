#pragma once

#include "position_source.h"

// The desktop's location manager: the position given on the command line is
// the device's fix. With a fix the permission is granted, without one it is
// denied, as in the host. It reports one authorisation event, at the first
// permission request, and delivers the fix once updates or a single request
// are asked for with the permission granted. There is no compass and no
// significant-change monitoring on the desktop.
class DesktopPositionSource : public PositionSource
{
    Q_OBJECT
public:
    explicit DesktopPositionSource(std::optional<QGeoPositionInfo> fix = std::nullopt, QObject *parent = nullptr);

    void requestWhenInUseAuthorization() override;
    void requestAlwaysAuthorization() override;
    void requestLocation() override;
    void startUpdatingLocation() override;
    void startUpdatingHeading() override {}
    void startMonitoringSignificantLocationChanges() override {}
    std::optional<QGeoPositionInfo> latestPosition() const override;

private:
    void authorize();
    void deliver();
    bool granted() const { return m_status == Authorization::AuthorizedWhenInUse; }

    std::optional<QGeoPositionInfo> m_fix;
    Authorization m_status = Authorization::NotDetermined;
    bool m_updating = false;
    bool m_deliveredUpdate = false;
};
