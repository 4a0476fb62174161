#pragma once

#include "core/navigation/app_route.h"
#include "core/value_notifier.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <qcoro/qcorotask.h>

// The application icon's quick actions. The host shell reports the chosen
// action's type ("sumavel/shortcuts"); its screen is published on
// pending(), the home shell's pending route, which opens it above the tabs.
class ShortcutService
{
public:
    // Listens to the host's "open" calls, then takes the action that
    // launched the application, if any. A failing channel is ignored.
    static QCoro::Task<void> init();
    static ValueNotifier<AppRoute> &pending();
    // The screen of a quick-action type; nothing for an unknown type.
    static std::optional<AppRoute> routeForType(const QString &type);
    // Every quick-action type, in the order of the icon's menu.
    static QStringList types();
};
