/*
 * Turns routes into pages and moves those pages on and off the screen. A route is looked up in the
 * merged table and built, then either pushed on a StackView navigator by calling its QML functions
 * or created here as a sheet that slides over everything. The overloads taking a route name
 * resolve it and unwrap QML arguments before joining the same path. Both pushing and presenting
 * depend on attachRoot having supplied the root navigator and sheet layer; until then they warn
 * and return null.
 */
#include "app_routes.h"

#include "features/account/account_routes.h"
#include "features/content/content_routes.h"
#include "features/education/education_routes.h"
#include "features/finder/finder_routes.h"
#include "features/quran/quran_routes.h"
#include "features/quran_ai/quran_ai_routes.h"
#include "features/tools/tools_routes.h"

#include <QDebug>
#include <QJSValue>
#include <QPropertyAnimation>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlProperty>

namespace {
constexpr int kSheetSlideMs = 300;
const char *const kPushedAnimated = "_sumavelPushedAnimated";

QVariant plainArgs(const QVariant &args)
{
    // Objects and arrays from QML may arrive wrapped; screens get plain values.
    if (args.metaType() == QMetaType::fromType<QJSValue>())
        return args.value<QJSValue>().toVariant();
    return args;
}

QQuickItem *itemOf(const QVariant &value)
{
    // Gives null for an invalid value as well as for an object that is no item, so callers need no
    // separate check for a failed QML call.
    return qobject_cast<QQuickItem *>(value.value<QObject *>());
}
} // namespace

AppRoutes &AppRoutes::instance()
{
    // Created on first use and never deleted, so it stays usable while other statics are destroyed
    // at exit.
    static AppRoutes *routes = new AppRoutes;
    return *routes;
}

AppRoutes *AppRoutes::create(QQmlEngine *, QJSEngine *)
{
    QQmlEngine::setObjectOwnership(&instance(), QQmlEngine::CppOwnership);
    return &instance();
}

const RouteMap &AppRoutes::routeTable()
{
    // Prayer timetables, alarms and settings add their maps here, in the
    // order of the comments, when their screens are built; until then
    // their routes open the placeholder page.
    static const RouteMap table = [] {
        RouteMap merged; // prayerRoutes(), then alarmRoutes()
        merged.addAll(quranRoutes());
        merged.addAll(quranAiRoutes());
        merged.addAll(contentRoutes());
        merged.addAll(educationRoutes());
        merged.addAll(toolsRoutes());
        merged.addAll(finderRoutes());
        // appSettingsRoutes()
        merged.addAll(accountRoutes());
        return merged;
    }();
    return table;
}

RoutePage AppRoutes::placeholder(const QString &routeName)
{
    return {QStringLiteral("app/PlaceholderScreen.qml"), {{QStringLiteral("name"), routeName}}};
}

RoutePage AppRoutes::build(AppRoute route, const QVariant &args)
{
    const RouteBuilder builder = routeTable().builder(route);
    if (!builder)
        return placeholder(appRouteName(route));
    RoutePage page = builder(args);
    if (!page.exists())
        return placeholder(appRouteName(route));
    return page;
}

bool AppRoutes::hidesBottomBar(AppRoute route)
{
    return route != AppRoute::moreOptions && route != AppRoute::settings;
}

QQuickItem *AppRoutes::navigatorOf(QQuickItem *item)
{
    // The search includes the item itself. An item without the isNavigator property yields an
    // invalid value, which reads as false, and the walk goes on to its parent.
    for (QQuickItem *it = item; it; it = it->parentItem()) {
        if (it->property("isNavigator").toBool())
            return it;
    }
    return nullptr;
}

QQuickItem *AppRoutes::open(QQuickItem *context, AppRoute route, bool animated, const QVariant &args)
{
    // For a route that hides the bottom bar the context is not looked at. For the others, a
    // context outside any navigator falls back to the root one on the next line.
    QQuickItem *navigator = hidesBottomBar(route) ? m_root.data() : navigatorOf(context);
    return push(navigator ? navigator : m_root.data(), build(route, args), animated);
}

QQuickItem *AppRoutes::present(AppRoute route, const QVariant &args)
{
    return presentPage(build(route, args));
}

QQuickItem *AppRoutes::push(QQuickItem *navigator, const RoutePage &page, bool animated)
{
    if (!navigator) {
        qWarning().noquote() << "AppRoutes: no navigator to show" << page.screenName();
        return nullptr;
    }
    // Functions written in QML take and return QVariant, hence the wrapping of each argument. If
    // the call fails, the result stays invalid and the caller gets null.
    QVariant result;
    QMetaObject::invokeMethod(navigator, "pushPage", Q_RETURN_ARG(QVariant, result),
                              Q_ARG(QVariant, page.source()), Q_ARG(QVariant, page.properties),
                              Q_ARG(QVariant, animated));
    QQuickItem *item = itemOf(result);
    // Remembered on the page itself, so that close() pops it with the same animation setting it
    // was pushed with.
    if (item)
        item->setProperty(kPushedAnimated, animated);
    return item;
}

QQuickItem *AppRoutes::replaceRoot(const RoutePage &page)
{
    if (!m_root) {
        qWarning().noquote() << "AppRoutes: no root navigator to show" << page.screenName();
        return nullptr;
    }
    QVariant result;
    QMetaObject::invokeMethod(m_root, "replaceAll", Q_RETURN_ARG(QVariant, result),
                              Q_ARG(QVariant, page.source()), Q_ARG(QVariant, page.properties));
    return itemOf(result);
}

QQuickItem *AppRoutes::presentPage(const RoutePage &page)
{
    // The layer's own engine is used, so the sheet shares its singletons and image providers. The
    // pointer clears itself when the layer is destroyed, and presenting then ends in the warning
    // below.
    QQmlEngine *engine = m_sheets ? qmlEngine(m_sheets) : nullptr;
    if (!engine) {
        qWarning().noquote() << "AppRoutes: no sheet layer to present" << page.screenName();
        return nullptr;
    }
    QQmlComponent component(engine, page.source());
    QObject *object = component.createWithInitialProperties(page.properties, qmlContext(m_sheets));
    // Fails both when nothing could be created and when the file's root object is not a visual
    // item; in the second case the object exists and has to be deleted.
    auto *item = qobject_cast<QQuickItem *>(object);
    if (!item) {
        qWarning().noquote() << "AppRoutes: cannot present" << page.screenName() << component.errorString();
        delete object;
        return nullptr;
    }
    QQmlEngine::setObjectOwnership(item, QQmlEngine::CppOwnership);
    // The two parents do different work: the object parent deletes the sheet along with the layer,
    // and the visual parent puts it on screen. close() recognises a sheet by the visual one.
    item->setParent(m_sheets);
    item->setParentItem(m_sheets);
    // Checked first because setProperty on an undeclared name would silently add a dynamic
    // property.
    if (item->metaObject()->indexOfProperty("presented") >= 0)
        item->setProperty("presented", true);
    QQuickItem *layer = m_sheets;
    // The size is copied rather than anchored, since filling the layer with anchors would also fix
    // y, which the slide has to move. The item is the connections' context, so they end with it.
    const auto fit = [item, layer] { item->setSize(layer->size()); };
    fit();
    connect(layer, &QQuickItem::widthChanged, item, fit);
    connect(layer, &QQuickItem::heightChanged, item, fit);

    // With a layer 800 high, y runs from 800, just below the lower edge, to 0 within 300 ms.
    auto *slide = new QPropertyAnimation(item, "y", item);
    slide->setDuration(kSheetSlideMs);
    slide->setEasingCurve(QEasingCurve::OutCubic);
    slide->setStartValue(layer->height());
    slide->setEndValue(0.0);
    item->setY(layer->height());
    slide->start(QAbstractAnimation::DeleteWhenStopped);
    return item;
}

void AppRoutes::attachRoot(QQuickItem *navigator, QQuickItem *sheetLayer)
{
    m_root = navigator;
    m_sheets = sheetLayer;
    // Emitted after both pointers are set, so a listener sees the new navigator together with its
    // sheet layer.
    emit rootChanged();
}

std::optional<AppRoute> AppRoutes::routeNamed(const QString &name) const
{
    const auto route = appRouteFromName(name);
    if (!route)
        qWarning().noquote() << "AppRoutes: unknown route" << name;
    return route;
}

QVariantMap AppRoutes::buildPage(const QString &route, const QVariant &args) const
{
    const auto value = routeNamed(route);
    // An unknown name still gives a page, the placeholder showing that name, whereas open() and
    // present() return null for it.
    return value ? build(*value, plainArgs(args)).toMap() : placeholder(route).toMap();
}

QQuickItem *AppRoutes::open(QQuickItem *context, const QString &route, bool animated, const QVariant &args)
{
    const auto value = routeNamed(route);
    return value ? open(context, *value, animated, plainArgs(args)) : nullptr;
}

QQuickItem *AppRoutes::present(QQuickItem *, const QString &route, const QVariant &args)
{
    const auto value = routeNamed(route);
    return value ? present(*value, plainArgs(args)) : nullptr;
}

bool AppRoutes::hidesBottomBar(const QString &route) const
{
    const auto value = appRouteFromName(route);
    // An unknown name counts as hiding the bar. The lookup bypasses routeNamed(), so asking about
    // one logs no warning.
    return !value || hidesBottomBar(*value);
}

void AppRoutes::close(QQuickItem *page)
{
    if (!page)
        return;
    if (m_sheets && page->parentItem() == m_sheets) {
        // The page lives on while it slides out; this mark keeps a second close during that time
        // from starting another slide.
        if (page->property("_sumavelClosing").toBool())
            return;
        page->setProperty("_sumavelClosing", true);
        auto *slide = new QPropertyAnimation(page, "y", page);
        slide->setDuration(kSheetSlideMs);
        slide->setEasingCurve(QEasingCurve::OutCubic);
        // No start value is set, so the slide begins at the current y. A sheet closed while still
        // opening, say at y 300, goes down from there, and starting this animation stops the
        // opening one on the same property.
        slide->setEndValue(m_sheets->height());
        connect(slide, &QPropertyAnimation::finished, page, &QObject::deleteLater);
        slide->start(QAbstractAnimation::DeleteWhenStopped);
        return;
    }
    // Starts at the parent, so that a page which is itself a navigator is not taken for the one
    // holding it. At depth 1 nothing is popped, which keeps a navigator's first page; at depth 2
    // the pop goes ahead.
    QQuickItem *navigator = navigatorOf(page->parentItem());
    if (!navigator || navigator->property("depth").toInt() < 2)
        return;
    QMetaObject::invokeMethod(navigator, "popPage", Q_ARG(QVariant, QVariant::fromValue<QObject *>(page)),
                              Q_ARG(QVariant, page->property(kPushedAnimated).toBool()));
}

bool AppRoutes::canGoBack(QQuickItem *page) const
{
    if (!page)
        return false;
    // These conditions mirror those of close(): a sheet can go back whatever lies beneath it, a
    // pushed page only from depth 2 upwards. Change them together, or a back button may show that
    // does nothing.
    if (m_sheets && page->parentItem() == m_sheets)
        return true;
    QQuickItem *navigator = navigatorOf(page->parentItem());
    return navigator && navigator->property("depth").toInt() > 1;
}
