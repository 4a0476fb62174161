/*
 * Provides pause timers backed by QTimer, handed out through a replaceable process-wide source.
 */
#include "timer_source.h"
#include "platform_slot.h"

#include <QTimer>

namespace {
class DesktopPauseTimer : public PauseTimer
{
public:
    explicit DesktopPauseTimer(QObject *parent) : PauseTimer(parent)
    {
        m_timer.setSingleShot(true);
        // Forwards the inner timer's signal as the interface's own, so callers connect to
        // PauseTimer alone.
        connect(&m_timer, &QTimer::timeout, this, &PauseTimer::timeout);
    }
    // Starting a running QTimer restarts it with the new interval, which is how a running pause
    // gets replaced.
    void start(int ms) override { m_timer.start(ms); }
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
};
} // namespace

using TimerSlot = PlatformSlot<TimerSource, DesktopTimerSource>;

TimerSource &TimerSource::instance() { return TimerSlot::get(); }
void TimerSource::setInstance(TimerSource *source) { TimerSlot::set(source); }

PauseTimer *DesktopTimerSource::create(QObject *parent) { return new DesktopPauseTimer(parent); }
