#pragma once

#include <QDateTime>
#include <QObject>
#include <QTimeZone>
#include <optional>

// "Now" for the whole application. Every place that needs the current time
// or the device's time zone asks here, so tests and the host can fix it.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;      // in the device zone
    virtual QTimeZone timeZone() const = 0; // the device zone

    static Clock &instance();
    static void setInstance(Clock *clock); // nullptr restores the desktop clock

    // A clock that jumps (a fixed moment set again, a test moving time)
    // says so here, so whatever waits for a moment can look again.
    static void announceMoved();
};

// Tells listeners that "now" jumped (see Clock::announceMoved).
class ClockEvents : public QObject
{
    Q_OBJECT
public:
    static ClockEvents &instance();

signals:
    void moved();
};

// The desktop clock: the system time and zone, or a fixed moment given by
// the host (--now) that does not advance.
class DesktopClock : public Clock
{
public:
    QDateTime now() const override;
    QTimeZone timeZone() const override;

    void setFixed(const QDateTime &moment)
    {
        m_fixed = moment;
        announceMoved();
    }

private:
    std::optional<QDateTime> m_fixed;
};
