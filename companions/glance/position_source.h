#pragma once

#include <QGeoPositionInfo>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

// The device's location manager as the widget sees it: permission requests,
// a single position request, continuous updates, heading updates and the
// monitoring of significant changes. Its events arrive as signals on the
// main thread, always after the call that caused them has returned.
class PositionSource : public QObject
{
    Q_OBJECT
public:
    enum class Authorization { NotDetermined, Restricted, Denied, AuthorizedAlways, AuthorizedWhenInUse };
    Q_ENUM(Authorization)

    using QObject::QObject;

    // The source in use; a desktop source without a fix until one is set.
    static PositionSource &instance();
    static void setInstance(PositionSource *source);

    virtual void requestWhenInUseAuthorization() = 0;
    virtual void requestAlwaysAuthorization() = 0;
    virtual void requestLocation() = 0;
    virtual void startUpdatingLocation() = 0;
    virtual void startUpdatingHeading() = 0;
    virtual void startMonitoringSignificantLocationChanges() = 0;
    // The most recent position the device knows, if any.
    virtual std::optional<QGeoPositionInfo> latestPosition() const = 0;

signals:
    void authorizationChanged(PositionSource::Authorization status);
    void positionsUpdated(const QList<QGeoPositionInfo> &positions);
    void headingUpdated(double degrees);
    void updatesPaused();
    void updatesResumed();
    void failed(const QString &description);
};
