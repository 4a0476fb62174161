/*
 * Types an answer out on a timer, or shows it whole when there is no room or the room refuses the
 * claim. The properties have to be set before componentComplete, which claims the key and starts
 * the timer; ticks then lengthen the shown text until the ends run out. The room hears when typing
 * starts, advances and stops.
 */
#include "typewriter_state.h"

#include "chat_room_state.h"
#include "quran_ai_kit.h"

TypewriterState::TypewriterState(QObject *parent) : QObject(parent)
{
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(kTick);
    connect(&m_timer, &QTimer::timeout, this, &TypewriterState::tick);
}

TypewriterState::~TypewriterState()
{
    // Without this, the room would not hear that typing ended when a bubble is destroyed halfway.
    if (m_timer.isActive() && m_room)
        m_room->reportTyping(false);
}

void TypewriterState::show(const QString &text)
{
    if (m_shown == text)
        return;
    m_shown = text;
    emit shownTextChanged();
}

void TypewriterState::stop()
{
    m_timer.stop();
    emit runningChanged();
}

void TypewriterState::componentComplete()
{
    m_complete = true;
    if (!m_room || !m_room->claimAnimation(m_key)) {
        show(m_text);
        return;
    }
    // The split is made once, when typing starts.
    m_ends = graphemeEnds(m_text);
    m_position = 0;
    show(QString());
    m_room->reportTyping(true);
    m_timer.start();
    emit runningChanged();
}

void TypewriterState::tick()
{
    if (!m_room) {
        stop(); // the room is gone: nothing to report to
        return;
    }
    ++m_ticks;
    if (m_position < m_ends.size()) {
        // With ends {1, 3}, two ticks show left(1) and left(3), and a third stops the timer.
        show(m_text.left(m_ends[m_position]));
        ++m_position;
        m_room->typingTick();
        return;
    }
    stop();
    m_room->reportTyping(false, true);
}

void TypewriterState::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    emit textChanged();
    if (m_complete && !m_timer.isActive())
        show(m_text);
}

void TypewriterState::setAnimationKey(int key)
{
    if (key == m_key)
        return;
    m_key = key;
    emit animationKeyChanged();
    if (m_complete && key == 0 && m_timer.isActive()) {
        stop();
        show(m_text);
        if (m_room)
            m_room->reportTyping(false);
    }
}
