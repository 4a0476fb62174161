#pragma once

#include "features/tools/tasbih/frame_clock.h"

// A frame clock the test moves by hand: advance(ms) moves the time and
// sends one tick when ticks are wanted.
class ManualFrameClock : public FrameClock
{
    Q_OBJECT
public:
    using FrameClock::FrameClock;
    double nowMs() const override { return m_now; }
    void setRunning(bool running) override { m_running = running; }
    bool running() const { return m_running; }
    void advance(double ms)
    {
        m_now += ms;
        if (m_running)
            emit tick();
    }
    // Frames of 16 ms until ticks stop (or the limit).
    void runOut(int limitMs = 10000)
    {
        for (int spent = 0; m_running && spent < limitMs; spent += 16)
            advance(16);
    }

private:
    double m_now = 1000;
    bool m_running = false;
};
