#include "app_lifecycle.h"
#include "platform_slot.h"

#include <QGuiApplication>

using Slot = PlatformSlot<AppLifecycle, DesktopAppLifecycle>;

AppLifecycle &AppLifecycle::instance() { return Slot::get(); }
void AppLifecycle::setInstance(AppLifecycle *lifecycle) { Slot::set(lifecycle); }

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
