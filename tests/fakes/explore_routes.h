#pragma once

#include "core/navigation/app_route.h"

#include <QList>
#include <QSize>
#include <QString>
#include <QVariant>

class QQuickItem;
class QQuickView;

// The routes that the exploring tests walk (the crawler, the layout check):
// every registered route with the argument that opens a real screen (as the
// host's --route-args would) and the outside services it needs. A new screen
// is explored by adding its row here.
struct ExploreRoute
{
    enum Service {
        None = 0,
        Places = 1,    // the places search (fixture server)
        Assistant = 2, // the assistant's text-generation proxy (fixture server)
    };
    AppRoute route;
    QVariant args;
    int services = None;
};

const QList<ExploreRoute> &exploreRoutes();

// Opens the route by its name, as the host's --route does: on the first tab
// of the home shell shown below root. False when that tab never shows or
// the route does not open.
bool openRoute(QQuickItem *root, AppRoute route, const QVariant &args = {});

// Loads the root application into the view at the window's size, waits for
// its home shell and opens the route there; without a route the home shell
// stays in front. An empty text when all went well, else what went wrong.
QString openRoute(QQuickView &view, const ExploreRoute *route, QSize window = QSize(390, 844));
