/*
 * Turns quick-action types reported by the host into routes on the pending-route notifier. A type
 * arrives in two ways: as a host call while the application runs, handled by onHostCall, or left
 * waiting from the launch, which init asks for. Both go through routeOf and a fixed table, and
 * both empty the pending arguments before publishing the route.
 */
#include "shortcut_service.h"

#include "platform/host_channels.h"
#include "services/pending_route.h"

#include <QPointer>

namespace {
const QString kChannel = QStringLiteral("sumavel/shortcuts");

QCoro::Task<QVariant> takePending()
{
    const ChannelReply reply = co_await HostChannels::instance().invokeMethod(kChannel, QStringLiteral("takePending"));
    co_return reply.ok() ? reply.value : QVariant();
}

std::optional<AppRoute> routeOf(const QVariant &type)
{
    if (type.typeId() != QMetaType::QString)
        return std::nullopt;
    return ShortcutService::routeForType(type.toString());
}

// The arguments are taken by value because they are read after the wait, when the signal's
// references are gone.
QCoro::Task<void> onHostCall(QString channel, QString method, QVariant arguments)
{
    if (channel != kChannel || method != QLatin1String("open"))
        co_return;
    co_await takePending(); // clears the host's pending type
    PendingRoute::pendingArgs() = QVariant();
    // An unknown type publishes an empty route here, whereas init leaves the pending route as it
    // was.
    ShortcutService::pending().setValue(routeOf(arguments));
}

// The channel registry the handler listens to (tests replace it).
QPointer<HostChannels> s_listened;
QMetaObject::Connection s_connection;
} // namespace

ValueNotifier<AppRoute> &ShortcutService::pending() { return PendingRoute::pending(); }

namespace {
struct QuickAction
{
    const char *type;
    AppRoute route;
};
constexpr QuickAction kQuickActions[] = {
    {"Prayer_Timings_3DTouch", AppRoute::prayerTimings},
    {"Ramadan_Timings_3DTouch", AppRoute::ramadanTimings},
    {"Qibla_Compass_3DTouch", AppRoute::qibla},
    {"Daily_Duas_3DTouch", AppRoute::dua},
};
} // namespace

std::optional<AppRoute> ShortcutService::routeForType(const QString &type)
{
    for (const QuickAction &action : kQuickActions) {
        if (type == QLatin1String(action.type))
            return action.route;
    }
    return std::nullopt;
}

QStringList ShortcutService::types()
{
    QStringList types;
    for (const QuickAction &action : kQuickActions)
        types << QLatin1String(action.type);
    return types;
}

QCoro::Task<void> ShortcutService::init()
{
    HostChannels *channels = &HostChannels::instance();
    // Connects once per registry, and before asking for the waiting type, so that an open call
    // made during that request is heard.
    if (s_listened != channels) {
        QObject::disconnect(s_connection);
        s_connection = QObject::connect(channels, &HostChannels::methodCalled, channels,
                                        [](const QString &channel, const QString &method, const QVariant &args) {
                                            onHostCall(channel, method, args);
                                        });
        s_listened = channels;
    }
    const std::optional<AppRoute> route = routeOf(co_await takePending());
    if (route) {
        PendingRoute::pendingArgs() = QVariant();
        pending().setValue(route);
    }
}
