/*
 * Holds the process-wide waiting route and its argument, created on first use.
 */
#include "pending_route.h"

ValueNotifier<AppRoute> &PendingRoute::pending()
{
    static auto *notifier = new ValueNotifier<AppRoute>;
    return *notifier;
}

QVariant &PendingRoute::pendingArgs()
{
    static QVariant args;
    return args;
}
