/*
 * Turns a route and its argument into a page and hands that page to the Navigator. The typed calls
 * and QML's calls by name meet in build(), which falls back to the placeholder page. The table is
 * fixed at its first use, so its factory has to be registered before that. attachRoot() supplies
 * the stack that the root queries and replaceRoot() work on, while pushes go to the root stack the
 * Navigator holds itself.
 */
#include "app_routes.h"
#include "base/log_categories.h"

#include "navigator.h"
#include "screen_result.h"

#include <QDebug>
#include <QJSValue>
#include <QQmlContext>
#include <QQmlEngine>

namespace {
QVariant plainArgs(const QVariant &args)
{
    // Objects and arrays from QML may arrive wrapped; screens get plain values.
    if (args.metaType() == QMetaType::fromType<QJSValue>())
        return args.value<QJSValue>().toVariant();
    return args;
}
} // namespace

AppRoutes &AppRoutes::instance()
{
    // Created on first use and not deleted, so references to it stay valid until the process ends.
    static AppRoutes *routes = new AppRoutes;
    return *routes;
}

AppRoutes *AppRoutes::create(QQmlEngine *, QJSEngine *)
{
    // Without explicit C++ ownership the QML engine could delete the singleton, which C++ code
    // goes on using through instance().
    QQmlEngine::setObjectOwnership(&instance(), QQmlEngine::CppOwnership);
    return &instance();
}

namespace {
AppRoutes::TableFactory &tableFactory()
{
    // A local static is initialised at the first call, so a factory can be registered even while
    // other globals are still being constructed.
    static AppRoutes::TableFactory factory = nullptr;
    return factory;
}
} // namespace

void AppRoutes::setTableFactory(TableFactory factory)
{
    // Has an effect only before the first routeTable() call; after that the merged table no longer
    // changes.
    tableFactory() = factory;
}

const RouteMap &AppRoutes::routeTable()
{
    // Merged once, on first use, from the maps the application assembles;
    // without them every route opens the placeholder page.
    static const RouteMap table = tableFactory() ? tableFactory()() : RouteMap();
    return table;
}

RoutePage AppRoutes::placeholder(const QString &routeName)
{
    return {QStringLiteral("core/navigation/PlaceholderScreen.qml"), {{QStringLiteral("name"), routeName}}};
}

RoutePage AppRoutes::build(AppRoute route, const QVariant &args)
{
    const RouteBuilder builder = routeTable().builder(route);
    if (!builder)
        return placeholder(appRouteName(route));
    RoutePage page = builder(args);
    // A builder may name a screen whose file is absent; the placeholder stands in for it just as
    // for a route without a builder.
    if (!page.exists())
        return placeholder(appRouteName(route));
    return page;
}

bool AppRoutes::hidesBottomBar(AppRoute route)
{
    return route != AppRoute::moreOptions && route != AppRoute::settings;
}

QObject *AppRoutes::open(QQuickItem *context, AppRoute route, bool animated, const QVariant &args)
{
    const RoutePage page = build(route, args);
    // Without a context there is no nearest navigator to search for, so even moreOptions and
    // settings go on the root then.
    if (hidesBottomBar(route) || !context)
        return pushOnRoot(page, animated);
    return Navigator::instance().pushPage(context, page.source(), page.properties, animated);
}

QObject *AppRoutes::present(QQuickItem *context, AppRoute route, const QVariant &args)
{
    return presentPage(build(route, args), context);
}

QObject *AppRoutes::presentPage(const RoutePage &page, QQuickItem *context)
{
    return Navigator::instance().presentPage(context ? context : m_root.data(), page.source(), page.properties);
}

QObject *AppRoutes::pushOnRoot(const RoutePage &page, bool animated)
{
    return Navigator::instance().pushPageOnRoot(page.source(), page.properties, animated);
}

bool AppRoutes::showsOnTop(const RoutePage &page) const
{
    // At depth 1 only the root page is there, which showOnRoot() does not replace, so it does not
    // count as a page on top.
    QQuickItem *top = m_root && m_root->property("depth").toInt() > 1
                          ? m_root->property("currentItem").value<QQuickItem *>()
                          : nullptr;
    // The file a page was made from is the base of its own context.
    const QQmlContext *context = top ? qmlContext(top) : nullptr;
    // A page without a canLeave property gives an invalid variant, which differs from false, so it
    // counts as one that can be left.
    return context && context->baseUrl() == page.source() && top->property("canLeave") != QVariant(false);
}

QObject *AppRoutes::showOnRoot(const RoutePage &page, const std::optional<RoutePage> &under)
{
    QList<Navigator::Page> pages;
    // The order is bottom to top: the Navigator takes the last entry as the page asked for.
    if (under)
        pages.append({under->source(), under->properties});
    pages.append({page.source(), page.properties});
    return Navigator::instance().showHandedOver(pages);
}

void AppRoutes::replaceRoot(const RoutePage &page)
{
    if (!m_root) {
        qCWarning(lcUi).noquote() << "AppRoutes: no root navigator to show" << page.screenName();
        return;
    }
    QVariant result;
    QMetaObject::invokeMethod(m_root, "replaceAll", Q_RETURN_ARG(QVariant, result),
                              Q_ARG(QVariant, page.source()), Q_ARG(QVariant, page.properties));
}

bool AppRoutes::isInRoot(const QQuickItem *item) const
{
    if (!m_root)
        return false;
    // Walks up the visual parents, starting with the item itself, so the root stack counts as
    // inside itself.
    for (const QQuickItem *it = item; it; it = it->parentItem()) {
        if (it == m_root)
            return true;
    }
    return false;
}

bool AppRoutes::isRootTop(const QQuickItem *item) const
{
    return item && m_root && m_root->property("currentItem").value<QQuickItem *>() == item;
}

void AppRoutes::setHomeShown(bool shown)
{
    if (m_homeShown == shown)
        return;
    m_homeShown = shown;
    emit homeShownChanged();
}

void AppRoutes::attachRoot(QQuickItem *rootStack)
{
    m_root = rootStack;
}

std::optional<AppRoute> AppRoutes::routeNamed(const QString &name) const
{
    const auto route = appRouteFromName(name);
    if (!route)
        qCWarning(lcUi).noquote() << "AppRoutes: unknown route" << name;
    return route;
}

QVariantMap AppRoutes::buildPage(const QString &route, const QVariant &args) const
{
    const auto value = routeNamed(route);
    // An unknown name still gives a page, the placeholder showing that name, whereas open() and
    // present() return null for it.
    return value ? build(*value, plainArgs(args)).toMap() : placeholder(route).toMap();
}

QObject *AppRoutes::open(QQuickItem *context, const QString &route, bool animated, const QVariant &args)
{
    const auto value = routeNamed(route);
    return value ? open(context, *value, animated, plainArgs(args)) : nullptr;
}

QObject *AppRoutes::present(QQuickItem *context, const QString &route, const QVariant &args)
{
    const auto value = routeNamed(route);
    return value ? present(context, *value, plainArgs(args)) : nullptr;
}

bool AppRoutes::hidesBottomBar(const QString &route) const
{
    const auto value = appRouteFromName(route);
    // Looks the name up directly instead of through routeNamed(), so an unknown name logs no
    // warning here; it counts as hiding the bar.
    return !value || hidesBottomBar(*value);
}
