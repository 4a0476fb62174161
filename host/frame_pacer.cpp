/*
 * Paces a window's redraws by filtering its update requests. eventFilter passes a request on when
 * a full interval has gone by since the last frame; otherwise it swallows it and starts the hold
 * timer, whose timeout runs release to send a new one. Both paths record the frame's time, from
 * which the next wait is counted.
 */
#include "frame_pacer.h"
#include "platform/timer_source.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace {
qint64 steadyMs()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return clock.elapsed();
}
} // namespace

FramePacer::FramePacer(QWindow *window, int intervalMs, Clock clock)
    : QObject(window)
    , m_window(window)
    , m_intervalMs(std::max(intervalMs, 1))
    , m_clock(clock ? std::move(clock) : Clock(steadyMs))
    , m_hold(TimerSource::instance().create(this))
{
    connect(m_hold, &PauseTimer::timeout, this, &FramePacer::release);
    window->installEventFilter(this);
}

int FramePacer::refreshIntervalMs(const QScreen *screen)
{
    const double hertz = screen && screen->refreshRate() >= 1 ? screen->refreshRate() : 60.0;
    // 60 Hz gives 16.67, so 17; 144 Hz gives 6.94, so 7.
    return int(std::ceil(1000.0 / hertz));
}

bool FramePacer::holding() const
{
    return m_hold->isActive();
}

bool FramePacer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window || event->type() != QEvent::UpdateRequest || m_releasing)
        return false;
    // Asked again while one waits: the held redraw draws it too.
    if (m_hold->isActive())
        return true;
    const qint64 now = m_clock();
    const qint64 since = now - m_lastFrameMs;
    if (!m_drawn || since >= m_intervalMs) {
        m_drawn = true;
        m_lastFrameMs = now;
        return false;
    }
    // With an interval of 17 and 5 ms gone by, 12 remain.
    m_hold->start(int(m_intervalMs - since));
    return true;
}

void FramePacer::release()
{
    if (!m_window)
        return;
    m_lastFrameMs = m_clock();
    // sendEvent runs eventFilter again before returning; the flag lets this request through to the
    // window.
    m_releasing = true;
    QEvent request(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(m_window, &request);
    m_releasing = false;
}
