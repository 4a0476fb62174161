/*
 * Decides on each appearance whether to show the Ramadan art or a countdown to the start date.
 * Outside the period a one-second timer recomputes the four texts from the clock, so late ticks
 * add no drift, until nothing is left and the art takes over.
 */
#include "ramadan_countdown_screen.h"

#include "platform/clock.h"
#include "prayer_calc.h"
#include "services/fir_analytics.h"

namespace {
// "00" or a negative text: nothing left of that part.
bool notPositive(const QString &text)
{
    return text == QLatin1String("00") || text.startsWith(QLatin1Char('-'));
}
} // namespace

RamadanCountdownState::RamadanCountdownState(QObject *parent)
    : QObject(parent)
{
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &RamadanCountdownState::_updateTimer);
}

void RamadanCountdownState::start()
{
    _viewWillAppear();
}

void RamadanCountdownState::_viewWillAppear()
{
    m_start = RamadanDates::start();
    const std::optional<QDateTime> end = RamadanDates::end();
    const bool inside = appDelegateIsBetweenDate(Clock::instance().now(), m_start, end);
    // Stopped first, so a countdown from an earlier appearance does not keep ticking behind the
    // art.
    m_timer.stop();
    m_showingArt = inside;
    if (!inside)
        m_timer.start();
    emit changed();
    FirAnalytics::logEvent(QStringLiteral("ramadan_countdown_page_visit"));
}

void RamadanCountdownState::_updateTimer()
{
    const QStringList texts = ramadanCountdownTexts(Clock::instance().now(), m_start);
    m_days = texts.value(0);
    m_hours = texts.value(1);
    m_minutes = texts.value(2);
    m_seconds = texts.value(3);
    // One positive part keeps the countdown going: 00, 00, 00, 05 continues, while 00, 00, 00, 00
    // or -2, -3, 00, -10 (start already past) ends it.
    if (std::all_of(texts.cbegin(), texts.cend(), notPositive)) {
        m_timer.stop();
        m_showingArt = true;
    }
    emit changed();
}
