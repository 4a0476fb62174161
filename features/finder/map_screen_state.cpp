/*
 * Turns the route's arguments and the shared place list into the parameters of the host's map
 * view, and turns a tapped callout into a request for directions. The arguments are kept in
 * m_args, and markers and creationParams are worked out from it on every read. Calls to and from
 * the host use the channel of one view, so nothing passes either way until viewCreated has stored
 * an id. A pin's tag goes out with the markers, comes back through onHostCall and ends in
 * openDirections, which must read it by the same view type rule that handed it out.
 */
#include "map_screen_state.h"
#include "places_store.h"

#include "core/device.h"
#include "core/l10n.h"
#include "core/location_service.h"
#include "core/navigation/route_args.h"
#include "platform/host_channels.h"
#include "services/fir_analytics.h"

#include <QQuickWindow>

MapScreenState::MapScreenState(QObject *parent) : QObject(parent)
{
    // Connected for the whole life of the object, before an id is known; onHostCall drops the
    // calls that belong to other channels.
    connect(&HostChannels::instance(), &HostChannels::methodCalled, this, &MapScreenState::onHostCall);
}

void MapScreenState::setRouteArgs(const QVariant &args)
{
    m_args = MapArgs::fromArgs(args);
    emit argsChanged();
    emit creationParamsChanged();
}

QStringList MapScreenState::segmentTitles() const
{
    const L10n &l10n = L10n::instance();
    const QString group = QStringLiteral("Finder"), id = QStringLiteral("nWx-1V-NlO");
    return {l10n.sb(group, id, QStringLiteral("segmentTitles[0]"), QStringLiteral("Standard")),
            l10n.sb(group, id, QStringLiteral("segmentTitles[1]"), QStringLiteral("Satellite")),
            l10n.sb(group, id, QStringLiteral("segmentTitles[2]"), QStringLiteral("Hybrid"))};
}

bool MapScreenState::isPad() const
{
    // Without a screen, or while the screen is in no window, the answer is false and
    // creationParams takes the 2000 metre region.
    const QQuickWindow *window = m_screen ? m_screen->window() : nullptr;
    return window && Device::isPad(window->size());
}

QVariantMap MapScreenState::marker(const QVariantMap &place, int tag)
{
    const auto [lat, lng] = PlacesStore::placeLocation(place);
    const auto title = RouteArgs::text(place.value(QStringLiteral("name")));
    const auto subtitle = RouteArgs::text(place.value(QStringLiteral("vicinity")));
    // The subtitle key is present even when there is no vicinity text: it then holds an explicit
    // null.
    return {
        {QStringLiteral("lat"), lat},
        {QStringLiteral("lng"), lng},
        {QStringLiteral("title"), title.value_or(QStringLiteral("Unknown charge"))},
        {QStringLiteral("subtitle"), subtitle ? QVariant(*subtitle) : QVariant::fromValue(nullptr)},
        {QStringLiteral("tag"), tag},
    };
}

QVariantList MapScreenState::markers() const
{
    QVariantList list;
    if (m_args.viewType == 1) {
        const QList<QVariantMap> &places = PlacesStore::places();
        list.reserve(places.size());
        // The tag is the index in the shared list, so three places get the tags 0, 1 and 2, and
        // openDirections can look the place up again.
        for (qsizetype i = 0; i < places.size(); ++i)
            list.append(marker(places[i], int(i)));
    } else if (m_args.hasSelectedPlace) {
        // Here 1 is a fixed mark and not an index; openDirections compares with the same value.
        list.append(marker(m_args.selectedPlace, 1));
    }
    return list;
}

QVariantMap MapScreenState::creationParams() const
{
    const GeoPosition centre = LocationService::instance().currentLocation();
    return {
        {QStringLiteral("centerLat"), centre.latitude},
        {QStringLiteral("centerLng"), centre.longitude},
        {QStringLiteral("regionMeters"), isPad() ? 5000.0 : 2000.0},
        {QStringLiteral("mapType"), m_mapType},
        {QStringLiteral("calloutButton"), m_args.viewType == 1},
        {QStringLiteral("markers"), markers()},
    };
}

void MapScreenState::start()
{
    FirAnalytics::logEvent(QStringLiteral("view_item"), {{QStringLiteral("Event_Name"), QStringLiteral("MapViewController")}});
}

void MapScreenState::viewCreated(int id)
{
    m_viewId = id;
    emit viewIdChanged();
}

void MapScreenState::chooseMapType(const QVariant &segment)
{
    m_mapType = RouteArgs::integer(segment).value_or(0);
    emit mapTypeChanged();
    emit creationParamsChanged();
    // Before the view exists the choice is just kept in m_mapType, where creationParams picks it
    // up.
    if (m_viewId < 0)
        return;
    // The answer is not awaited; a host without the method keeps its type.
    HostChannels::instance().invokeMethod(QString::fromLatin1(kChannelPrefix) + QString::number(m_viewId),
                                          QStringLiteral("setMapType"), m_mapType);
}

void MapScreenState::onHostCall(const QString &channel, const QString &method, const QVariant &arguments)
{
    // With view id 7 only "sumavel/apple_map_7" passes, so a callout of another map view is
    // ignored.
    if (m_viewId < 0 || channel != QString::fromLatin1(kChannelPrefix) + QString::number(m_viewId)
        || method != QLatin1String("calloutTapped"))
        return;
    const auto tag = RouteArgs::integer(arguments);
    // An unreadable tag is dropped and not replaced by 0, because 0 is the tag of a real pin.
    if (!tag)
        return;
    const L10n &l10n = L10n::instance();
    emit directionsRequested(*tag, l10n.tr(QStringLiteral("Open direction in")),
                             {l10n.tr(QStringLiteral("Apple Map")), l10n.tr(QStringLiteral("Google Map"))},
                             l10n.tr(QStringLiteral("Cancel")));
}

void MapScreenState::openDirections(int tag, int application)
{
    const QString base = application == 0 ? PlacesStore::appleMapsBase() : PlacesStore::googleMapsBase();
    // The chosen place's own pin leads to it, whatever the shared list holds.
    if (m_args.viewType != 1) {
        if (m_args.hasSelectedPlace && tag == 1)
            PlacesStore::openDirections(m_args.selectedPlace, base);
        return;
    }
    const QList<QVariantMap> &places = PlacesStore::places();
    // The shared list may have changed since the pin was made, so the tag is checked against its
    // present size.
    if (tag >= 0 && tag < places.size())
        PlacesStore::openDirections(places[tag], base);
}
