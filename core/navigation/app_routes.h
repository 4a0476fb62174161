#pragma once

#include "app_route.h"
#include "route_map.h"

#include <QObject>
#include <optional>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// The route registry: the merged route table of every feature, and the
// operations that build, open (push) and present (slide up) the page of a
// route. Opening and presenting go through the Navigator (its root stack
// and overlay are set by the root application) and return the
// page's pending result (a ScreenResult).
class AppRoutes : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static AppRoutes &instance();
    static AppRoutes *create(QQmlEngine *, QJSEngine *);

    // The application registers how the merged table is made (features
    // contribute their maps, app/ assembles them); the table is made on
    // first use.
    using TableFactory = RouteMap (*)();
    static void setTableFactory(TableFactory factory);
    static const RouteMap &routeTable();
    // The page of a route with the argument handed to its builder as it
    // is; the placeholder page when the route has no builder or its
    // screen's QML file is not part of the module yet.
    static RoutePage build(AppRoute route, const QVariant &args = {});
    static RoutePage placeholder(const QString &routeName);
    // False for moreOptions and settings, which open inside a tab.
    static bool hidesBottomBar(AppRoute route);

    // Pushes the route's page on the root navigator when it hides the tab
    // bar, else on the nearest navigator of context.
    QObject *open(QQuickItem *context, AppRoute route, bool animated = false, const QVariant &args = {});
    // Slides the route's page up over everything.
    QObject *present(QQuickItem *context, AppRoute route, const QVariant &args = {});
    // Pushes a page on the root navigator (over the tabs).
    QObject *pushOnRoot(const RoutePage &page, bool animated);
    // Shows a page a launch asks for (the host's route, a quick action, a
    // notification tap, a later launch handed over) over the tabs, without a
    // transition (Navigator::showHandedOver): a page of the same screen on
    // the root navigator is gone back to and shown anew in its place (with
    // the new argument), and a page of another screen takes the place of
    // what an earlier request opened, so requests never pile up. `under`,
    // when given, goes below the page when the page is not open already (a
    // reader's chapter list). Pages that cannot be left (canLeave: false)
    // stay, and the page goes above them.
    QObject *showOnRoot(const RoutePage &page, const std::optional<RoutePage> &under = std::nullopt);
    // Whether the page on top of the root navigator (over the tabs) is one
    // of the page's screen that showOnRoot would replace.
    bool showsOnTop(const RoutePage &page) const;
    // Slides a page up over everything.
    QObject *presentPage(const RoutePage &page, QQuickItem *context = nullptr);
    // Replaces every page of the root navigator without a transition.
    void replaceRoot(const RoutePage &page);

    // Whether the home shell has been shown in this process: a rebuild of
    // the root then lands there instead of on the splash screen.
    bool homeShown() const { return m_homeShown; }
    void setHomeShown(bool shown);

    QQuickItem *rootStack() const { return m_root; }
    // True when item lies inside the current root navigator (a root
    // replaced by a rebuild no longer counts).
    bool isInRoot(const QQuickItem *item) const;
    // True when item is the top page of the current root navigator.
    bool isRootTop(const QQuickItem *item) const;

    // QML side, routes by name. attachRoot is called by the root
    // application with its root stack (which has replaceAll(source, properties)).
    Q_INVOKABLE void attachRoot(QQuickItem *rootStack);
    Q_INVOKABLE QVariantMap buildPage(const QString &route, const QVariant &args = {}) const;
    Q_INVOKABLE QObject *open(QQuickItem *context, const QString &route, bool animated = false,
                              const QVariant &args = {});
    Q_INVOKABLE QObject *present(QQuickItem *context, const QString &route, const QVariant &args = {});
    Q_INVOKABLE bool hidesBottomBar(const QString &route) const;

signals:
    void homeShownChanged();

private:
    AppRoutes() = default;
    std::optional<AppRoute> routeNamed(const QString &name) const;

    QPointer<QQuickItem> m_root;
    bool m_homeShown = false;
};
