#pragma once

#include <QObject>
#include <QPointer>
#include <QWindow>

#include <functional>

class PauseTimer;
class QScreen;

// At most one frame per refresh of the screen, and no frame later than it
// needs to be. A window asked to redraw after a quiet spell (a countdown's
// new second) is drawn in the same pass of the event loop, so the change
// and its frame cost one wake-up; redraws asked for in a row (an animation,
// a page's frames) are held until one refresh interval has passed since the
// last frame, then drawn together. The host turns Qt's own pause before
// each redraw off (QT_QPA_UPDATE_IDLE_TIME=0): that pause delays every lone
// redraw by a second wake-up, and with no pause at all the software
// renderer draws as fast as it can while anything animates.
//
// It holds the window's update requests (QEvent::UpdateRequest), so it
// paces every render loop alike; the clock (steady milliseconds) and the
// hold's timer (TimerSource) can be driven by a test.
class FramePacer : public QObject
{
    Q_OBJECT
public:
    using Clock = std::function<qint64()>;
    FramePacer(QWindow *window, int intervalMs, Clock clock = {});

    // One refresh of the window's screen in whole milliseconds (rounded up,
    // so that frames never come faster than the screen shows them); 17 for
    // a screen of unknown rate.
    static int refreshIntervalMs(const QScreen *screen);

    int intervalMs() const { return m_intervalMs; }
    // A redraw is waiting for the interval to pass.
    bool holding() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void release();

    QPointer<QWindow> m_window;
    int m_intervalMs;
    Clock m_clock;
    PauseTimer *m_hold;
    qint64 m_lastFrameMs = 0;
    bool m_drawn = false;
    bool m_releasing = false;
};
