#include "explore_routes.h"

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
