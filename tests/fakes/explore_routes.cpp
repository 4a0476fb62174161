#include "explore_routes.h"
#include "quick_support.h"

#include "core/navigation/app_routes.h"

#include <QJsonDocument>

namespace {
QVariant json(const char *text)
{
    return QJsonDocument::fromJson(text).toVariant();
}
} // namespace

const QList<ExploreRoute> &exploreRoutes()
{
    static const QList<ExploreRoute> routes = [] {
        // The argument of the routes that show an empty page without one.
        const QHash<AppRoute, ExploreRoute> special{
            {AppRoute::quranDetail, {AppRoute::quranDetail, 1}},
            {AppRoute::quran, {AppRoute::quran, {}}},
            {AppRoute::pillars, {AppRoute::pillars, 0}},
            {AppRoute::tasbihCount, {AppRoute::tasbihCount, json(R"({"indexTasbih": 0})")}},
            {AppRoute::webView, {AppRoute::webView, json(R"({"title": "Privacy", "url": "http://127.0.0.1:9/privacy"})")}},
            {AppRoute::mosquesFinder, {AppRoute::mosquesFinder, {}, ExploreRoute::Places}},
            {AppRoute::map, {AppRoute::map, {}, ExploreRoute::Places}},
            {AppRoute::quranAI, {AppRoute::quranAI, {}, ExploreRoute::Assistant}},
            {AppRoute::quranAIChat, {AppRoute::quranAIChat, {}, ExploreRoute::Assistant}},
            {AppRoute::quranAIHistory, {AppRoute::quranAIHistory, {}, ExploreRoute::Assistant}},
        };
        QList<ExploreRoute> all;
        for (AppRoute route : allAppRoutes())
            all.append(special.value(route, ExploreRoute{route, {}}));
        return all;
    }();
    return routes;
}

bool openRoute(QQuickItem *root, AppRoute route, const QVariant &args)
{
    QQuickItem *tab = nullptr;
    if (!waitUntil([&] { return (tab = currentPageOf(root, QStringLiteral("tabNavigator0"))) != nullptr; }))
        return false;
    return AppRoutes::instance().open(tab, appRouteName(route), false, args) != nullptr;
}

QString openRoute(QQuickView &view, const ExploreRoute *route, QSize window)
{
    const QString error = showRootApp(view, window);
    if (!error.isEmpty())
        return QStringLiteral("the root application did not load: ") + error;
    if (!waitForShown(view.contentItem(), QStringLiteral("homeShell")))
        return QStringLiteral("the home shell never showed");
    if (route && !openRoute(view.contentItem(), route->route, route->args))
        return appRouteName(route->route) + QStringLiteral(" did not open");
    return {};
}
