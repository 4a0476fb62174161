/*
 * Answers the current time and zone, and passes a change of the system's zone on through the same
 * signal that announceMoved() emits.
 */
#include "clock.h"
#include "platform_slot.h"
#include "base/system_zone.h"

using ClockSlot = PlatformSlot<Clock, DesktopClock>;

Clock &Clock::instance() { return ClockSlot::get(); }
void Clock::setInstance(Clock *clock) { ClockSlot::set(clock); }

ClockEvents &ClockEvents::instance()
{
    static auto *events = [] {
        auto *made = new ClockEvents;
        // Local times move with the system's zone.
        QObject::connect(&SystemZone::instance(), &SystemZone::changed, made, &ClockEvents::moved);
        return made;
    }();
    return *events;
}

void Clock::announceMoved()
{
    emit ClockEvents::instance().moved();
}

QDateTime DesktopClock::now() const
{
    // The instant stays fixed while its zone follows the device: 12:00 UTC reads 14:00 at UTC+2.
    if (m_fixed)
        return m_fixed->toTimeZone(timeZone());
    return QDateTime::currentDateTime();
}

QTimeZone DesktopClock::timeZone() const
{
    return SystemZone::instance().zone();
}
