/*
 * Turns Qt's application state changes into two signals: a background flag shared by the process,
 * and a return to the foreground.
 */
#include "app_lifecycle.h"
#include "platform_slot.h"

#include <QGuiApplication>

using AppLifecycleSlot = PlatformSlot<AppLifecycle, DesktopAppLifecycle>;

AppLifecycle &AppLifecycle::instance() { return AppLifecycleSlot::get(); }
void AppLifecycle::setInstance(AppLifecycle *lifecycle) { AppLifecycleSlot::set(lifecycle); }

AppBackground &AppBackground::instance()
{
    static AppBackground *background = new AppBackground; // lives for the process
    return *background;
}

void AppBackground::setInBackground(bool inBackground)
{
    if (m_inBackground == inBackground)
        return;
    // Stored before the signal, so a slot that asks isInBackground() sees the new value.
    m_inBackground = inBackground;
    emit changed(inBackground);
}

DesktopAppLifecycle::DesktopAppLifecycle()
{
    // The QGuiApplication must exist before this object; without one nothing is connected and
    // resumed() is never sent from here.
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (!app)
        return;
    connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        // A merely inactive window is not in the background. The flag is updated before resumed(),
        // so its slots already see the foreground.
        AppBackground::instance().setInBackground(state == Qt::ApplicationHidden || state == Qt::ApplicationSuspended);
        if (state == Qt::ApplicationActive) {
            // The first activation at start is no return: only inactive, then active, sends
            // resumed().
            if (m_wasInactive)
                emit resumed();
            m_wasInactive = false;
        } else {
            m_wasInactive = true;
        }
    });
}
