#pragma once

#include "frame_group.h"

#include <QObject>
#include <QTimer>

class ExtensionDelegate;

// The next-prayer screen: the next entry's name and time, "Time Left" with a
// countdown that ticks every second, and the day's arc behind them.
class InterfaceController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString prayerTitle READ prayerTitle NOTIFY textsChanged)
    Q_PROPERTY(QString prayerTime READ prayerTime NOTIFY textsChanged)
    Q_PROPERTY(QString caption READ caption NOTIFY textsChanged)
    Q_PROPERTY(QString timeLeft READ timeLeft NOTIFY textsChanged)
    Q_PROPERTY(bool topGroupVisible READ topGroupVisible NOTIFY textsChanged)
    Q_PROPERTY(FrameGroup *mainGroup READ mainGroup CONSTANT)
    Q_PROPERTY(FrameGroup *indicator READ indicator CONSTANT)
public:
    explicit InterfaceController(ExtensionDelegate *delegate, QObject *parent = nullptr);

    void didBecomeActive();
    void didDeactivate() {}

    void refreshView();
    void timerMethod();
    void timeSlider();

    // Seconds as "00:00:ss", "00:mm:ss" or "h:mm:ss".
    static QString timeFormat(double seconds);
    // Frames of the day's arc played at a given hour: floor(H * 100 / 24) + 1.
    static int arcFrames(int hour) { return hour * 100 / 24 + 1; }

    QString prayerTitle() const { return m_title; }
    QString prayerTime() const { return m_time; }
    QString caption() const { return m_caption; }
    QString timeLeft() const { return m_timeLeft; }
    bool topGroupVisible() const { return m_topGroupVisible; }
    FrameGroup *mainGroup() { return &m_mainGroup; }
    FrameGroup *indicator() { return &m_indicator; }

signals:
    void textsChanged();

private:
    ExtensionDelegate *m_delegate;
    QTimer m_timer;
    FrameGroup m_mainGroup;
    FrameGroup m_indicator{0};
    QString m_title;
    QString m_time;
    QString m_caption;
    QString m_timeLeft;
    bool m_topGroupVisible = false;
};
