/*
 * Turns loosely typed route arguments into typed records and ties each content route to its QML
 * page. The two detail routes pass their argument through from(), so their pages receive a
 * complete record whatever the caller sent; the other routes ignore arguments. A record that
 * already has the right type comes back unchanged, so from() can safely run again on its own
 * result, as the supplication detail state does.
 */
#include "content_routes.h"

#include "core/navigation/route_args.h"

DuaDetailArgs DuaDetailArgs::from(const QVariant &argument)
{
    if (const auto same = RouteArgs::record<DuaDetailArgs>(argument))
        return *same;
    DuaDetailArgs args;
    if (!RouteArgs::isMap(argument))
        return args;
    const QVariantMap map = RouteArgs::toMap(argument);
    args.title = RouteArgs::text(map.value(QStringLiteral("title"))).value_or(QString());
    const QVariant duas = map.value(QStringLiteral("duas"));
    if (RouteArgs::isList(duas)) {
        for (const QVariant &dua : duas.toList()) {
            // Entries that are not maps are dropped and the rest close up: a map, a number and a
            // map give two entries.
            if (RouteArgs::isMap(dua))
                args.duas.append(RouteArgs::toMap(dua));
        }
    }
    return args;
}

KalimaDetailArgs KalimaDetailArgs::from(const QVariant &argument)
{
    if (const auto same = RouteArgs::record<KalimaDetailArgs>(argument))
        return *same;
    KalimaDetailArgs args;
    if (!RouteArgs::isMap(argument))
        return args;
    const QVariantMap map = RouteArgs::toMap(argument);
    args.kalima = RouteArgs::toMap(map.value(QStringLiteral("kalima")));
    // The default covers only a value that yields no number.
    args.kalimaIndex = RouteArgs::truncated(map.value(QStringLiteral("kalimaIndex"))).value_or(1);
    const auto title = RouteArgs::text(map.value(QStringLiteral("title")));
    // The row must be read before this, as it supplies the fallback title. The test is whether a
    // title exists, not whether it has content.
    args.title = title ? *title : RouteArgs::text(args.kalima.value(QStringLiteral("kalma_title"))).value_or(QString());
    return args;
}

RouteMap contentRoutes()
{
    return {
        {AppRoute::dua, pageIgnoringArgs(QStringLiteral("features/content/DuaScreen.qml"))},
        {AppRoute::duaDetail, [](const QVariant &args) {
             return RoutePage::of(QStringLiteral("features/content/DuaDetailScreen.qml"),
                                  QVariant::fromValue(DuaDetailArgs::from(args)));
         }},
        {AppRoute::kalimas, pageIgnoringArgs(QStringLiteral("features/content/KalimaScreen.qml"))},
        {AppRoute::kalimaDetail, [](const QVariant &args) {
             return RoutePage::of(QStringLiteral("features/content/KalimaDetailScreen.qml"),
                                  QVariant::fromValue(KalimaDetailArgs::from(args)));
         }},
        {AppRoute::namesOfAllah, pageIgnoringArgs(QStringLiteral("features/content/NamesOfAllahScreen.qml"))},
        {AppRoute::ramadanWishes, pageIgnoringArgs(QStringLiteral("features/content/RamadanWishesScreen.qml"))},
        {AppRoute::book, pageIgnoringArgs(QStringLiteral("features/content/BookScreen.qml"))},
    };
}
