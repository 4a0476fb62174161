/*
 * Builds the list of routes to explore and opens them in the root application. Each registered
 * route is paired with an argument: most of the special ones are fixed values, while the
 * supplication and kalima pages take theirs from the app's own content. The list is built on the
 * first call of exploreRoutes() and kept for the rest of the process. Opening goes through the
 * home shell: the view overload loads the application and waits for the shell, then hands over to
 * the overload that finds the first tab's page and opens the route by name.
 */
#include "explore_routes.h"
#include "quick_support.h"

#include "core/app_database.h"
#include "core/navigation/app_routes.h"
#include "features/alarm/alarm_record.h"
#include "features/content/content_common.h"
#include "features/content/dua_screen.h"

#include <QDebug>
#include <QFile>
#include <QJsonDocument>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

namespace {
QVariant json(const char *text)
{
    return QJsonDocument::fromJson(text).toVariant();
}

// The English supplications' category with the most supplications (a page
// that scrolls), as their list hands it to its detail page.
QVariant longestDuaCategory()
{
    const auto text = ContentAssets::readText(QStringLiteral("data/dua_en.json"));
    QVariantList categories;
    try {
        categories = text ? DuaScreenState::parseCategories(*text) : QVariantList();
    } catch (const std::exception &e) {
        // The assignment never happened when parsing throws, so the list is still empty and the
        // function goes on to return an empty title and no supplications.
        qWarning("explore routes: the supplications do not read: %s", e.what());
    }
    QVariantMap category;
    for (const QVariant &each : std::as_const(categories)) {
        // The comparison is strict, so among equally long categories the first one wins: sizes 4,
        // 9, 9 give the second. A category without supplications is never chosen, as the starting
        // size is 0.
        if (each.toMap().value(QStringLiteral("duas")).toList().size()
            > category.value(QStringLiteral("duas")).toList().size())
            category = each.toMap();
    }
    return QVariantMap{{QStringLiteral("title"), category.value(QStringLiteral("title")).toString()},
                       {QStringLiteral("duas"), category.value(QStringLiteral("duas"))}};
}

// The first kalima of the shipped content database, as the kalima list
// hands it to its detail page (its position chooses the recitation).
QVariant firstKalima()
{
    QVariantMap row;
    QTemporaryDir folder;
    const QString path = folder.filePath(AppDatabase::fileName());
    // The query runs on a copy in a temporary folder, which is removed with the folder object, so
    // the shipped database is not opened itself.
    if (folder.isValid() && QFile::copy(AppDatabase::assetPath(), path)) {
        const QString connection = QStringLiteral("explore-routes-kalma");
        {
            // The inner block ends the lives of db and query before removeDatabase() below; Qt
            // warns that a connection is still in use if either one outlives it.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
            db.setDatabaseName(path);
            if (db.open()) {
                QSqlQuery query(QStringLiteral("SELECT * FROM kalma"), db);
                if (query.next()) {
                    const QSqlRecord record = query.record();
                    // Keys the row by column name, so the page receives every column of the table
                    // as it is.
                    for (int i = 0; i < record.count(); ++i)
                        row.insert(record.fieldName(i), record.value(i));
                }
            }
        }
        QSqlDatabase::removeDatabase(connection);
    }
    // Also reached when the copy or the opening failed; the route then still gets its argument,
    // with an empty row and title.
    if (row.isEmpty())
        qWarning("explore routes: no kalima in the content database");
    return QVariantMap{{QStringLiteral("kalima"), row},
                       {QStringLiteral("kalimaIndex"), 1},
                       {QStringLiteral("title"), row.value(QStringLiteral("kalma_title")).toString()}};
}
} // namespace

const QList<ExploreRoute> &exploreRoutes()
{
    // A function-local static: the supplications are parsed and the database is read once, and
    // callers may keep pointers to the entries because the list is const and stays alive until the
    // process ends.
    static const QList<ExploreRoute> routes = [] {
        // The argument of the routes that show an empty page without one,
        // as the pages that open them hand it over.
        const QHash<AppRoute, ExploreRoute> special{
            {AppRoute::quranDetail, {AppRoute::quranDetail, 1}},
            {AppRoute::duaDetail, {AppRoute::duaDetail, longestDuaCategory()}},
            {AppRoute::kalimaDetail, {AppRoute::kalimaDetail, firstKalima()}},
            // The first row of the salah guide's first prayer.
            {AppRoute::salahDetail,
             {AppRoute::salahDetail, json(R"({"navTitle": "Fajr: 2 Rakaat Sunnah", "timeTitle": "Fajr"})")}},
            // As the sign-in and sign-up pages send a new account there.
            {AppRoute::emailVerification,
             {AppRoute::emailVerification,
              json(R"({"userEmail": "amina.rahman@example.com", "fullName": "Amina Rahman", "defaultUserName": "amina"})")}},
            // As the alarm editor asks for a tone, with its current one.
            {AppRoute::soundList,
             {AppRoute::soundList, QVariantMap{{QStringLiteral("selectedSoundName"), QString::fromLatin1(AlarmRecord::kDefaultSound)}}}},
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
        // The order follows allAppRoutes(), and a route without a row above gets an empty argument
        // and needs no service. A row for a route that allAppRoutes() does not return would have
        // no effect.
        for (AppRoute route : allAppRoutes())
            all.append(special.value(route, ExploreRoute{route, {}}));
        return all;
    }();
    return routes;
}

bool openRoute(QQuickItem *root, AppRoute route, const QVariant &args)
{
    QQuickItem *tab = nullptr;
    // The condition also stores the page it finds, so tab is set once the wait succeeds.
    if (!waitUntil([&] { return (tab = currentPageOf(root, QStringLiteral("tabNavigator0"))) != nullptr; }))
        return false;
    return AppRoutes::instance().open(tab, appRouteName(route), false, args) != nullptr;
}

QString openRoute(QQuickView &view, const ExploreRoute *route, QSize window)
{
    const QString error = showRootApp(view, window);
    if (!error.isEmpty())
        return QStringLiteral("the root application did not load: ") + error;
    // The tab that openRoute() looks for belongs to the home shell, so the shell must be shown
    // before a route is opened.
    if (!waitForShown(view.contentItem(), QStringLiteral("homeShell")))
        return QStringLiteral("the home shell never showed");
    if (route && !openRoute(view.contentItem(), route->route, route->args))
        return appRouteName(route->route) + QStringLiteral(" did not open");
    return {};
}
