/*
 * Drives the widget from two timers and the window's expose events. start() loads the view before
 * either timer runs; after that the minute timer and the window becoming exposed both lead to
 * appear(), while updates keep their own period.
 */
#include "widget_host.h"

#include "device_time.h"
#include "today_view_controller.h"

#include <QEvent>
#include <QQuickWindow>
#include <QWindow>

WidgetHost::WidgetHost(QWindow *window, TodayViewController *widget, QObject *parent)
    : QObject(parent), m_window(window), m_widget(widget)
{
    // Single shot, since armMinute() measures the wait afresh each time and so keeps to the clock
    // without drifting.
    m_minute.setSingleShot(true);
    connect(&m_minute, &QTimer::timeout, this, [this] {
        appear();
        armMinute();
    });
    m_update.setInterval(15 * 60 * 1000);
    connect(&m_update, &QTimer::timeout, this, [this] {
        m_widget->widgetPerformUpdate([this](TodayViewController::UpdateResult) { ++m_updates; });
    });
}

void WidgetHost::start()
{
    m_widget->viewDidLoad();
    m_window->installEventFilter(this);
    armMinute();
    m_update.start();
}

int WidgetHost::msecsToNextMinute()
{
    const QTime t = companion::DeviceTime::now().time();
    // At 12:00:30.250 this gives 29750; on a full minute it gives 60000, never 0.
    return 60000 - (t.second() * 1000 + t.msec());
}

void WidgetHost::armMinute()
{
    m_minute.start(msecsToNextMinute());
}

void WidgetHost::appear()
{
    ++m_appearances;
    m_widget->viewWillAppear();
}

bool WidgetHost::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Expose) {
        const bool exposed = m_window->isExposed();
        if (exposed && !m_exposed)
            appear();
        m_exposed = exposed;
    }
    return QObject::eventFilter(watched, event);
}

void WidgetHost::touchAfterFirstFrame()
{
    auto *quick = qobject_cast<QQuickWindow *>(m_window);
    if (!quick) {
        m_widget->touchesBegan();
        return;
    }
    // Shared with the lambda, so it can disconnect itself after one frame.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(quick, &QQuickWindow::frameSwapped, this, [this, connection] {
        disconnect(*connection);
        m_widget->touchesBegan();
    }, Qt::QueuedConnection);
}
