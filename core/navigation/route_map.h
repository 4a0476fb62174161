#pragma once

#include "app_route.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>
#include <functional>

// What a route builder makes: the QML file of the page (relative to the
// Sumavel module, e.g. "features/finder/QiblaScreen.qml") and the initial
// properties it is created with. A page that takes an argument declares
// `property var routeArgs`; its builder hands the parsed argument record
// there (a Q_GADGET value such as QuranDetailArgs, or a number).
struct RoutePage
{
    QString qmlFile;
    QVariantMap properties;

    static constexpr auto kRouteArgs = "routeArgs";

    // A page of the module without properties.
    static RoutePage of(const QString &qmlFile) { return {qmlFile, {}}; }
    // A page of the module that gets the parsed argument as routeArgs.
    static RoutePage of(const QString &qmlFile, const QVariant &routeArgs)
    {
        return {qmlFile, {{QString::fromLatin1(kRouteArgs), routeArgs}}};
    }

    // The type name of the page ("QiblaScreen").
    QString screenName() const;
    QUrl source() const;
    // True when the page's QML file is part of the module.
    bool exists() const;
    // The page's description for QML: {"screen", "source", "properties"}.
    QVariantMap toMap() const;
};

// A builder takes one optional argument object (an invalid QVariant for
// none) and makes a new page each time it is called.
using RouteBuilder = std::function<RoutePage(const QVariant &args)>;

// The builder of a page that ignores its argument.
RouteBuilder pageIgnoringArgs(const QString &qmlFile);

// An insertion-ordered map from routes to builders. Inserting a route that
// is already present replaces its builder and keeps its position.
class RouteMap
{
public:
    RouteMap() = default;
    RouteMap(std::initializer_list<std::pair<AppRoute, RouteBuilder>> entries);

    void insert(AppRoute route, RouteBuilder builder);
    // Adds every entry of other, in its order.
    void addAll(const RouteMap &other);

    bool contains(AppRoute route) const { return m_builders.contains(route); }
    // The builder, or an empty function when the route has none.
    RouteBuilder builder(AppRoute route) const { return m_builders.value(route); }
    const QList<AppRoute> &routes() const { return m_order; }
    qsizetype size() const { return m_order.size(); }

private:
    QList<AppRoute> m_order;
    QHash<AppRoute, RouteBuilder> m_builders;
};
