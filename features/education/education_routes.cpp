/*
 * Maps the education routes to their QML pages. Two of them turn the loose route argument into a
 * checked value when the page is made, so the pillars page gets an index in range and the salah
 * detail page a SalahDetailArgs; the others ignore their argument.
 */
#include "education_routes.h"

#include "core/navigation/route_args.h"

#include <algorithm>

SalahDetailArgs SalahDetailArgs::from(const QVariant &argument)
{
    // Tried before the map, so an argument that is already a record passes through with no
    // conversion.
    if (const auto same = RouteArgs::record<SalahDetailArgs>(argument))
        return *same;
    SalahDetailArgs args;
    if (!RouteArgs::isMap(argument))
        return args;
    const QVariantMap map = RouteArgs::toMap(argument);
    args.navTitle = RouteArgs::text(map.value(QStringLiteral("navTitle"))).value_or(QString());
    args.timeTitle = RouteArgs::text(map.value(QStringLiteral("timeTitle"))).value_or(QString());
    return args;
}

int pillarStartIndex(const QVariant &argument)
{
    // An argument of 7 gives 4, -2 gives 0, and one that is no integer gives 0.
    return std::clamp(RouteArgs::integer(argument).value_or(0), 0, 4);
}

RouteMap educationRoutes()
{
    return {
        {AppRoute::education, pageIgnoringArgs(QStringLiteral("features/education/EducationScreen.qml"))},
        {AppRoute::wudu, pageIgnoringArgs(QStringLiteral("features/education/WuduScreen.qml"))},
        {AppRoute::wuduDetail, pageIgnoringArgs(QStringLiteral("features/education/WuduDetailScreen.qml"))},
        {AppRoute::pillars, [](const QVariant &args) {
             return RoutePage::of(QStringLiteral("features/education/PillarsScreen.qml"), pillarStartIndex(args));
         }},
        {AppRoute::salah, pageIgnoringArgs(QStringLiteral("features/education/SalahScreen.qml"))},
        {AppRoute::salahDetail, [](const QVariant &args) {
             return RoutePage::of(QStringLiteral("features/education/SalahDetailScreen.qml"),
                                  QVariant::fromValue(SalahDetailArgs::from(args)));
         }},
    };
}
