#pragma once

#include "platform/location_provider.h"

#include <QPointer>
#include <QTimer>
#include <functional>
#include <qcoro/qcorotimer.h>

// A location facility for tests: a settable last known position, position
// updates sent by the test, and reverse geocoding from a handler that may
// take time (delayMs) so that overlapping requests can be observed.
class FakeLocationProvider : public LocationProvider
{
    Q_OBJECT
public:
    FakeLocationProvider() { LocationProvider::setInstance(this); }
    ~FakeLocationProvider() override { LocationProvider::setInstance(nullptr); }

    struct GeocodeAnswer
    {
        QList<Placemark> marks;
        QString error;
        int delayMs = 0;
    };

    bool isServiceEnabled() override { return serviceEnabled; }
    LocationPermission checkPermission() override { return permission; }
    QCoro::Task<LocationPermission> requestPermission() override
    {
        ++permissionRequests;
        permission = permissionAnswer;
        co_return permission;
    }
    bool openAppSettings() override
    {
        ++settingsOpened;
        return true;
    }
    // Delivers a fix as the device would.
    void move(double latitude, double longitude) { emit positionUpdated({latitude, longitude}); }

    QCoro::Task<std::optional<GeoPosition>> lastKnownPosition() override
    {
        ++lastKnownCalls;
        co_return lastKnown;
    }

    void startUpdates(double distanceFilterMetres) override
    {
        ++startUpdatesCalls;
        distanceFilter = distanceFilterMetres;
    }

    QCoro::Task<QList<Placemark>> reverseGeocode(double latitude, double longitude, QString *error) override
    {
        geocodeRequests.append({latitude, longitude});
        maxInFlight = std::max(maxInFlight, ++inFlight);
        const GeocodeAnswer answer = geocoder ? geocoder(latitude, longitude) : GeocodeAnswer{};
        if (answer.delayMs > 0) {
            // A slow answer may outlive the test that asked for it: once
            // this fake is gone, touch none of its members.
            const QPointer<FakeLocationProvider> self(this);
            QTimer timer;
            timer.setSingleShot(true);
            timer.start(answer.delayMs);
            co_await timer;
            if (!self)
                co_return {};
        }
        --inFlight;
        if (error)
            *error = answer.error;
        co_return answer.marks;
    }

    bool serviceEnabled = true;
    LocationPermission permission = LocationPermission::WhileInUse;
    // What a permission request answers.
    LocationPermission permissionAnswer = LocationPermission::WhileInUse;
    int permissionRequests = 0;
    int settingsOpened = 0;
    std::optional<GeoPosition> lastKnown;
    std::function<GeocodeAnswer(double, double)> geocoder;

    int lastKnownCalls = 0;
    int startUpdatesCalls = 0;
    double distanceFilter = -1;
    QList<GeoPosition> geocodeRequests;
    int inFlight = 0;
    int maxInFlight = 0;
};
