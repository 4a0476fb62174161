#pragma once

#include <QObject>

// A single-shot timer whose pauses a test can drive by hand. Code that waits
// between rounds of background work (the polls of live queries) takes its
// timers from TimerSource::instance() instead of creating a QTimer, so a
// test moves the time and sees each pause as it is set.
class PauseTimer : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    // Fires timeout once, after ms milliseconds; a running pause is replaced.
    virtual void start(int ms) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;

signals:
    void timeout();
};

class TimerSource
{
public:
    virtual ~TimerSource() = default;
    // A stopped timer owned by parent.
    virtual PauseTimer *create(QObject *parent) = 0;

    static TimerSource &instance();
    static void setInstance(TimerSource *source); // nullptr restores the desktop source
};

// Pauses on the event loop's clock (QTimer).
class DesktopTimerSource : public TimerSource
{
public:
    PauseTimer *create(QObject *parent) override;
};
