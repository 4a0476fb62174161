#pragma once

#include "app_route.h"
#include "route_map.h"

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// The route registry: the merged route table of every feature, and the
// operations that build, open (push) and present (slide up) the page of a
// route. Navigators are Navigator.qml items (a StackView marked with
// isNavigator); the root navigator and the sheet layer above it belong to
// the root application, which attaches them when it is built.
class AppRoutes : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QQuickItem *rootNavigator READ rootNavigator NOTIFY rootChanged)

public:
    static AppRoutes &instance();
    static AppRoutes *create(QQmlEngine *, QJSEngine *);

    // Made on first use: prayer, alarm, Quran, assistant, content,
    // education, tools, finder, settings and account maps, in this order.
    static const RouteMap &routeTable();
    // The page of a route with the argument handed to its builder as it
    // is; the placeholder page when the route has no builder or its
    // screen's QML file is not part of the module yet.
    static RoutePage build(AppRoute route, const QVariant &args = {});
    static RoutePage placeholder(const QString &routeName);
    // False for moreOptions and settings, which open inside a tab.
    static bool hidesBottomBar(AppRoute route);

    // Pushes the route's page on the root navigator when it hides the tab
    // bar, else on the nearest navigator of context. Returns the page.
    QQuickItem *open(QQuickItem *context, AppRoute route, bool animated = false, const QVariant &args = {});
    // Slides the route's page up over everything. Returns the page.
    QQuickItem *present(AppRoute route, const QVariant &args = {});

    // Navigation primitives.
    QQuickItem *push(QQuickItem *navigator, const RoutePage &page, bool animated);
    QQuickItem *pushOnRoot(const RoutePage &page, bool animated) { return push(m_root, page, animated); }
    QQuickItem *presentPage(const RoutePage &page);
    // Replaces every page of the root navigator without a transition.
    QQuickItem *replaceRoot(const RoutePage &page);
    // The nearest navigator that holds item (walking up its parents).
    static QQuickItem *navigatorOf(QQuickItem *item);

    QQuickItem *rootNavigator() const { return m_root; }
    QQuickItem *sheetLayer() const { return m_sheets; }

    // QML side, routes by name.
    Q_INVOKABLE void attachRoot(QQuickItem *navigator, QQuickItem *sheetLayer);
    Q_INVOKABLE QVariantMap buildPage(const QString &route, const QVariant &args = {}) const;
    Q_INVOKABLE QQuickItem *open(QQuickItem *context, const QString &route, bool animated = false,
                                 const QVariant &args = {});
    Q_INVOKABLE QQuickItem *present(QQuickItem *context, const QString &route, const QVariant &args = {});
    Q_INVOKABLE bool hidesBottomBar(const QString &route) const;
    // Closes a page: a presented page slides down, a pushed one is popped.
    Q_INVOKABLE void close(QQuickItem *page);
    // True when a back button of page has somewhere to go.
    Q_INVOKABLE bool canGoBack(QQuickItem *page) const;

signals:
    void rootChanged();

private:
    AppRoutes() = default;
    std::optional<AppRoute> routeNamed(const QString &name) const;

    QPointer<QQuickItem> m_root;
    QPointer<QQuickItem> m_sheets;
};
