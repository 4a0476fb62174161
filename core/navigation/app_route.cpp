/*
 * Translates routes to and from their identifiers through Qt's meta-object data, so a value added
 * to the enumeration needs no second table here.
 */
#include "app_route.h"

#include <QMetaEnum>

namespace {
QMetaEnum routeEnum()
{
    return QMetaEnum::fromType<AppRoute>();
}
} // namespace

QString appRouteName(AppRoute route)
{
    // A number outside the enumeration has no key; the null pointer then becomes an empty string.
    return QString::fromLatin1(routeEnum().valueToKey(static_cast<int>(route)));
}

std::optional<AppRoute> appRouteFromName(const QString &name)
{
    bool ok = false;
    const int value = routeEnum().keyToValue(name.toLatin1().constData(), &ok);
    // keyToValue also accepts a scoped "AppRoute::x" form; only bare identifiers count.
    if (!ok || name.contains(QLatin1Char(':')))
        return std::nullopt;
    return static_cast<AppRoute>(value);
}

const QList<AppRoute> &allAppRoutes()
{
    // Built on the first call and kept, so the returned reference stays valid.
    static const QList<AppRoute> routes = [] {
        QList<AppRoute> list;
        const QMetaEnum meta = routeEnum();
        for (int i = 0; i < meta.keyCount(); ++i)
            list.append(static_cast<AppRoute>(meta.value(i)));
        return list;
    }();
    return routes;
}
