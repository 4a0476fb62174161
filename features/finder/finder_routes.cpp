/*
 * Ties the finder routes to their QML pages and turns the map route's loosely typed argument into
 * a MapArgs. The map page is the only one here that receives its argument; the others are built to
 * ignore it.
 */
#include "finder_routes.h"

#include "core/navigation/route_args.h"

MapArgs MapArgs::fromArgs(const QVariant &argument)
{
    // A ready record passes through unchanged, with its place and flag intact.
    if (const auto same = RouteArgs::record<MapArgs>(argument))
        return *same;
    MapArgs args;
    // A bare integer sets the view type alone: 2 gives type 2 with no chosen place.
    if (const auto type = RouteArgs::integer(argument)) {
        args.viewType = *type;
    } else if (RouteArgs::isMap(argument)) {
        const QVariantMap map = RouteArgs::toMap(argument);
        args.viewType = RouteArgs::integer(map.value(QStringLiteral("viewType"))).value_or(1);
        const QVariant place = map.value(QStringLiteral("selectedPlace"));
        if (RouteArgs::isMap(place)) {
            args.selectedPlace = RouteArgs::toMap(place);
            // The flag follows the type check, so the screen need not guess from the map's
            // contents whether a place was given.
            args.hasSelectedPlace = true;
        }
    }
    return args;
}

RouteMap finderRoutes()
{
    return {
        {AppRoute::moreOptions, pageIgnoringArgs(QStringLiteral("features/finder/MoreOptionsScreen.qml"))},
        {AppRoute::qibla, pageIgnoringArgs(QStringLiteral("features/finder/QiblaScreen.qml"))},
        {AppRoute::mosquesFinder, pageIgnoringArgs(QStringLiteral("features/finder/MosquesFinderScreen.qml"))},
        {AppRoute::map, [](const QVariant &args) {
             // Converting here means the screen gets a complete MapArgs even when the route is
             // opened without an argument.
             return RoutePage::of(QStringLiteral("features/finder/MapScreen.qml"),
                                  QVariant::fromValue(MapArgs::fromArgs(args)));
         }},
        {AppRoute::makkahLive, pageIgnoringArgs(QStringLiteral("features/finder/MakkahLiveScreen.qml"))},
        {AppRoute::dorvexa, pageIgnoringArgs(QStringLiteral("features/finder/DorvexaScreen.qml"))},
    };
}
