#include "clock.h"
#include "platform_slot.h"

using ClockSlot = PlatformSlot<Clock, DesktopClock>;

Clock &Clock::instance() { return ClockSlot::get(); }
void Clock::setInstance(Clock *clock) { ClockSlot::set(clock); }

ClockEvents &ClockEvents::instance()
{
    static auto *events = new ClockEvents;
    return *events;
}

void Clock::announceMoved()
{
    emit ClockEvents::instance().moved();
}

QDateTime DesktopClock::now() const
{
    if (m_fixed)
        return m_fixed->toTimeZone(timeZone());
    return QDateTime::currentDateTime();
}

QTimeZone DesktopClock::timeZone() const
{
    return QTimeZone::systemTimeZone();
}
