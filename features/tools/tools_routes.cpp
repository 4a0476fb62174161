/*
 * Maps the tools routes to their QML pages and turns the loosely typed navigation argument into
 * what each page expects. The converters fall back to a default on a foreign argument, so a wrong
 * one opens the page in its add mode or at position 0 instead of failing.
 */
#include "tools_routes.h"

#include "core/navigation/route_args.h"

AddTasbihArgs AddTasbihArgs::from(const QVariant &argument)
{
    if (const auto same = RouteArgs::record<AddTasbihArgs>(argument))
        return *same;
    return {};
}

AddZakatArgs AddZakatArgs::from(const QVariant &argument)
{
    if (const auto same = RouteArgs::record<AddZakatArgs>(argument))
        return *same;
    return {};
}

int tasbihCountIndex(const QVariant &argument)
{
    if (const auto n = RouteArgs::integer(argument))
        return *n;
    // The integer test comes first; a map such as {"indexTasbih": 3} gives 3, and one whose entry
    // is missing or no integer gives 0.
    if (RouteArgs::isMap(argument))
        return RouteArgs::integer(RouteArgs::toMap(argument).value(QStringLiteral("indexTasbih"))).value_or(0);
    return 0;
}

RouteMap toolsRoutes()
{
    return {
        {AppRoute::tasbih, pageIgnoringArgs(QStringLiteral("features/tools/tasbih/TasbihScreen.qml"))},
        {AppRoute::addTasbih, [](const QVariant &args) {
             // The record travels inside a QVariant, which is how the page can receive the onSave
             // function along with the plain fields.
             return RoutePage::of(QStringLiteral("features/tools/tasbih/AddTasbihScreen.qml"),
                                  QVariant::fromValue(AddTasbihArgs::from(args)));
         }},
        {AppRoute::tasbihCount, [](const QVariant &args) {
             return RoutePage::of(QStringLiteral("features/tools/tasbih/TasbihCountScreen.qml"), tasbihCountIndex(args));
         }},
        {AppRoute::zakat, pageIgnoringArgs(QStringLiteral("features/tools/zakat/ZakatCalculatorScreen.qml"))},
        {AppRoute::addZakat, [](const QVariant &args) {
             return RoutePage::of(QStringLiteral("features/tools/zakat/AddZakatScreen.qml"),
                                  QVariant::fromValue(AddZakatArgs::from(args)));
         }},
    };
}
