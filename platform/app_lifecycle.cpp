#include "app_lifecycle.h"
#include "platform_slot.h"

#include <QGuiApplication>

using AppLifecycleSlot = PlatformSlot<AppLifecycle, DesktopAppLifecycle>;

AppLifecycle &AppLifecycle::instance() { return AppLifecycleSlot::get(); }
void AppLifecycle::setInstance(AppLifecycle *lifecycle) { AppLifecycleSlot::set(lifecycle); }

DesktopAppLifecycle::DesktopAppLifecycle()
{
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (!app)
        return;
    connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive) {
            if (m_wasInactive)
                emit resumed();
            m_wasInactive = false;
        } else {
            m_wasInactive = true;
        }
    });
}
