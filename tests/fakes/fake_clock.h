/*
 * Serves as the process-wide Clock; set() and advance() store the new time before announcing it,
 * so a listener that reads now() gets the moved time.
 */
#pragma once

#include "platform/clock.h"

// A clock that stands still until the test moves it.
class FakeClock : public Clock
{
public:
    explicit FakeClock(QDateTime now = QDateTime(QDate(2026, 3, 5), QTime(12, 0)),
                       QTimeZone zone = QTimeZone("Europe/London"))
        : m_zone(zone), m_now(now.toTimeZone(zone))
    {
        Clock::setInstance(this);
    }
    ~FakeClock() override { Clock::setInstance(nullptr); }

    QDateTime now() const override { return m_now; }
    QTimeZone timeZone() const override { return m_zone; }

    void set(const QDateTime &now)
    {
        // Keeps the instant but expresses it in the clock's zone, as the constructor does.
        m_now = now.toTimeZone(m_zone);
        announceMoved();
    }
    void advance(qint64 seconds)
    {
        m_now = m_now.addSecs(seconds);
        announceMoved();
    }

private:
    QTimeZone m_zone;
    QDateTime m_now;
};
