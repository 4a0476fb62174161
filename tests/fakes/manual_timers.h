#pragma once

#include "platform/timer_source.h"

#include <QList>
#include <QPointer>
#include <algorithm>

// Pause timers on a clock the test moves by hand: nothing fires until
// advance() passes a timer's moment. Installed for its lifetime.
class ManualTimers : public TimerSource
{
public:
    class Timer : public PauseTimer
    {
    public:
        Timer(ManualTimers *source, QObject *parent) : PauseTimer(parent), m_source(source) {}
        void start(int ms) override
        {
            m_pauseMs = ms;
            m_dueMs = m_source->m_nowMs + ms;
            m_active = true;
        }
        void stop() override { m_active = false; }
        bool isActive() const override { return m_active; }
        int pauseMs() const { return m_pauseMs; } // the last pause started
        qint64 dueMs() const { return m_dueMs; }

    private:
        ManualTimers *m_source;
        int m_pauseMs = 0;
        qint64 m_dueMs = 0;
        bool m_active = false;
    };

    ManualTimers() { TimerSource::setInstance(this); }
    ~ManualTimers() override { TimerSource::setInstance(nullptr); }

    PauseTimer *create(QObject *parent) override
    {
        m_timers.removeIf([](const QPointer<Timer> &timer) { return timer.isNull(); });
        auto *timer = new Timer(this, parent);
        m_timers.append(timer);
        return timer;
    }

    // The timers running now, soonest first.
    QList<Timer *> active() const
    {
        QList<Timer *> list;
        for (const QPointer<Timer> &timer : m_timers) {
            if (timer && timer->isActive())
                list.append(timer);
        }
        std::sort(list.begin(), list.end(), [](Timer *a, Timer *b) { return a->dueMs() < b->dueMs(); });
        return list;
    }

    // Moves the time on, firing each timer whose moment comes, in order.
    void advance(qint64 ms)
    {
        const qint64 until = m_nowMs + ms;
        for (;;) {
            const QList<Timer *> running = active();
            if (running.isEmpty() || running.first()->dueMs() > until)
                break;
            Timer *next = running.first();
            m_nowMs = next->dueMs();
            next->stop();
            emit next->timeout();
        }
        m_nowMs = until;
    }

    qint64 nowMs() const { return m_nowMs; }

private:
    qint64 m_nowMs = 0;
    QList<QPointer<Timer>> m_timers;
};
