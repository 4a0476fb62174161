#pragma once

#include "core/navigation/app_route.h"
#include "core/value_notifier.h"

#include <QVariant>

// A route waiting for the home shell to open it above the tabs: the screen
// of a home-screen quick action (the shortcut handler sets it) or of the
// host's --route flag. The home shell takes it and resets it to nothing.
class PendingRoute
{
public:
    static ValueNotifier<AppRoute> &pending();
    // The argument handed to the pending route's builder (the host's
    // --route-args); the home shell takes it with the route.
    static QVariant &pendingArgs();
};
