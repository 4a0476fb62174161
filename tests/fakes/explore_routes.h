#pragma once

#include "core/navigation/app_route.h"

#include <QList>
#include <QVariant>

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
