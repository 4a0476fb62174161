/*
 * Keeps the two directions of a location manager apart. Requests only add a word to a list and
 * trigger no answer, so a test has to send the fix or permission change itself. The sending
 * methods emit at once, whether or not anything was requested.
 */
#pragma once

#include "position_source.h"

#include <QList>

// The widget's location manager in tests: records the requests and sends
// whatever a test asks for (fix lists, empty lists, pauses and resumes,
// failures, permission changes) synchronously.
class FakePositionSource : public PositionSource
{
    Q_OBJECT
public:
    using PositionSource::PositionSource;

    void requestWhenInUseAuthorization() override { requests << QStringLiteral("whenInUse"); }
    void requestAlwaysAuthorization() override { requests << QStringLiteral("always"); }
    void requestLocation() override { requests << QStringLiteral("location"); }
    void startUpdatingLocation() override { requests << QStringLiteral("updates"); }
    void startUpdatingHeading() override { requests << QStringLiteral("heading"); }
    void startMonitoringSignificantLocationChanges() override { requests << QStringLiteral("significant"); }
    std::optional<QGeoPositionInfo> latestPosition() const override { return latest; }

    void sendFixes(const QList<QGeoCoordinate> &fixes)
    {
        QList<QGeoPositionInfo> infos;
        // Fixes are stamped with the real UTC time, not with the time of a fake clock.
        for (const QGeoCoordinate &c : fixes)
            infos << QGeoPositionInfo(c, QDateTime::currentDateTimeUtc());
        // Set before the signal so that a slot calling latestPosition() gets the new fix. An empty
        // list keeps the previous one but is still emitted.
        if (!infos.isEmpty())
            latest = infos.last();
        emit positionsUpdated(infos);
    }
    void sendAuthorization(Authorization status) { emit authorizationChanged(status); }
    void pause() { emit updatesPaused(); }
    void resume() { emit updatesResumed(); }
    void fail(const QString &description) { emit failed(description); }
    void sendHeading(double degrees) { emit headingUpdated(degrees); }

    QStringList requests;
    std::optional<QGeoPositionInfo> latest;
};
