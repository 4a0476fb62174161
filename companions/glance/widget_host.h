#pragma once

#include <QObject>
#include <QTimer>

class QWindow;
class TodayViewController;

// The desktop's stand-in for the system's widget host: it tells the widget
// that its view has loaded, that it is about to appear (whenever the window
// becomes exposed and at every full minute of the device clock), asks it
// for an update every 15 minutes, and passes touches on.
class WidgetHost : public QObject
{
    Q_OBJECT
public:
    WidgetHost(QWindow *window, TodayViewController *widget, QObject *parent = nullptr);

    // "View loaded"; then the host follows the window and the clock.
    void start();
    // One touch once the window has drawn its first frame.
    void touchAfterFirstFrame();

    int appearances() const { return m_appearances; }
    int updates() const { return m_updates; }
    static int msecsToNextMinute();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void appear();
    void armMinute();

    QWindow *m_window;
    TodayViewController *m_widget;
    QTimer m_minute;
    QTimer m_update;
    bool m_exposed = false;
    int m_appearances = 0;
    int m_updates = 0;
};
