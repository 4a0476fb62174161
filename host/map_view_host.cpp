/*
 * Registers a factory that builds a tile map from QML for a platform view and ties it to a channel
 * named after the view's id. Calls from the app reach the map's TileMapState, and its callout taps
 * go back over the same channel. The factory keeps the raw channels pointer, so that object must
 * outlive it.
 */
#include "map_view_host.h"
#include "base/log_categories.h"

#include "core/l10n.h"
#include "platform/desktop/desktop_host_channels.h"
#include "platform/desktop/tile_map_state.h"
#include "platform/platform_views.h"

#include <QDebug>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

namespace {
constexpr auto kMapUrl = "qrc:/qt/qml/Sumavel/platform/desktop/TileMapView.qml";

QQuickItem *makeMap(DesktopHostChannels *channels, int id, const QVariantMap &params, QQuickItem *parent)
{
    QQmlEngine *engine = nullptr;
    // An item not made by QML has no engine of its own, so the nearest ancestor with one is used.
    for (QQuickItem *item = parent; item && !engine; item = item->parentItem())
        engine = qmlEngine(item);
    if (!engine) {
        qCWarning(lcHost).noquote() << "MapViewHost: the map has no QML engine to be made in";
        return nullptr;
    }
    QQmlComponent component(engine, QUrl(QString::fromLatin1(kMapUrl)));
    auto *map = qobject_cast<QQuickItem *>(component.create(qmlContext(parent) ? qmlContext(parent) : engine->rootContext()));
    auto *state = map ? map->property("mapState").value<TileMapState *>() : nullptr;
    // Catches both a failed creation and a root item without a TileMapState; deleting a null map
    // does nothing.
    if (!state) {
        qCWarning(lcHost).noquote() << "MapViewHost: the map cannot be made:" << component.errorString().trimmed();
        delete map;
        return nullptr;
    }
    // The QObject parent owns the map, while the parent item only places it in the scene.
    map->setParent(parent);
    map->setParentItem(parent);
    state->setUnavailableText(L10n::instance().tr(QStringLiteral("Map tiles unavailable")));
    state->setParams(params);

    const QString channel = QString::fromLatin1(MapViewHost::kChannelPrefix) + QString::number(id);
    // The handler may be called after the map is destroyed; the QPointer is null by then.
    const QPointer<TileMapState> alive(state);
    channels->registerMethod(channel, QStringLiteral("setMapType"), [alive](const QVariant &arguments) {
        bool ok = false;
        const int type = arguments.toInt(&ok);
        if (!alive)
            return ChannelReply::failure(QStringLiteral("the map view is gone"));
        if (!ok)
            return ChannelReply::failure(QStringLiteral("setMapType needs an integer"));
        alive->setMapType(type);
        return ChannelReply{};
    });
    // With channels as context, the connection ends when either object goes.
    QObject::connect(state, &TileMapState::calloutTapped, channels, [channels, channel](int tag) {
        channels->callApp(channel, QStringLiteral("calloutTapped"), tag);
    });
    return map;
}
} // namespace

void MapViewHost::install(DesktopPlatformViews *views, DesktopHostChannels *channels)
{
    views->registerFactory(QString::fromLatin1(kViewType), [channels](int id, const QVariantMap &params, QQuickItem *parent) {
        return makeMap(channels, id, params, parent);
    });
}
