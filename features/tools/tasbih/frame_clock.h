#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

// The time base of the counter's animations: a time in milliseconds and a
// tick per frame while running. Tests drive their own clock.
class FrameClock : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual double nowMs() const = 0;
    // Ticks are wanted (true) or not.
    virtual void setRunning(bool running) = 0;

signals:
    void tick();
};

// The display's clock: a tick about every 16 ms while running.
class TimerFrameClock : public FrameClock
{
    Q_OBJECT
public:
    explicit TimerFrameClock(QObject *parent = nullptr) : FrameClock(parent)
    {
        m_elapsed.start();
        m_timer.setInterval(16);
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, &FrameClock::tick);
    }
    double nowMs() const override { return double(m_elapsed.nsecsElapsed()) / 1e6; }
    void setRunning(bool running) override
    {
        if (running && !m_timer.isActive())
            m_timer.start();
        else if (!running)
            m_timer.stop();
    }

private:
    QElapsedTimer m_elapsed;
    QTimer m_timer;
};
