/*
 * Holds the process's current position source and plays the device's location manager on the
 * desktop. Permission is decided at the first request, while its signal and the fix are posted to
 * later turns of the event loop, so callers are never re-entered.
 */
#include "position_source.h"

#include "desktop_position_source.h"

#include <QTimer>

namespace {
PositionSource *&current()
{
    static PositionSource *source = nullptr;
    return source;
}
} // namespace

PositionSource &PositionSource::instance()
{
    if (!current()) {
        static DesktopPositionSource fallback;
        // The source is not owned. Setting null makes the next call return to this fallback.
        current() = &fallback;
    }
    return *current();
}

void PositionSource::setInstance(PositionSource *source)
{
    current() = source;
}

DesktopPositionSource::DesktopPositionSource(std::optional<QGeoPositionInfo> fix, QObject *parent)
    : PositionSource(parent), m_fix(std::move(fix))
{
}

void DesktopPositionSource::authorize()
{
    if (m_status != Authorization::NotDetermined)
        return;
    m_status = m_fix ? Authorization::AuthorizedWhenInUse : Authorization::Denied;
    // The status is already set when the request returns; only the signal waits. An update asked
    // for earlier is served after it.
    QTimer::singleShot(0, this, [this] {
        emit authorizationChanged(m_status);
        if (m_updating && !m_deliveredUpdate)
            deliver();
    });
}

void DesktopPositionSource::requestWhenInUseAuthorization()
{
    authorize();
}

void DesktopPositionSource::requestAlwaysAuthorization()
{
    authorize();
}

void DesktopPositionSource::deliver()
{
    if (!granted() || !m_fix)
        return;
    // Marked when posted, not when emitted, so a pending permission callback does not post the
    // same fix twice.
    m_deliveredUpdate = true;
    QTimer::singleShot(0, this, [this] { emit positionsUpdated({*m_fix}); });
}

void DesktopPositionSource::requestLocation()
{
    // Asked before the permission is answered, the position follows the answer.
    if (m_status == Authorization::NotDetermined)
        m_updating = true;
    else
        deliver();
}

void DesktopPositionSource::startUpdatingLocation()
{
    m_updating = true;
    if (granted() && !m_deliveredUpdate)
        deliver();
}

std::optional<QGeoPositionInfo> DesktopPositionSource::latestPosition() const
{
    return granted() ? m_fix : std::nullopt;
}
