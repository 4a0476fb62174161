#pragma once

class QQuickWindow;

// The memory benchmark's walk (bench/bench_memory.cpp). When
// SUMAVEL_ROUTE_WALK holds a JSON array of {"route": NAME, "args": VALUE},
// the host prints
//   "host: walk starts rss-kb R"
// once settled on the dashboard (after SUMAVEL_ROUTE_WALK_START_MS when
// given, else 3 s), opens each route in turn above it, leaves
// it the way the keyboard's Back would, printing after each route
//   "host: left NAME rss-kb R page kept|destroyed"
// (the page: the root stack's top while the route was shown), and once back
// on the dashboard and settled prints one line
//   "host: walked N routes rss-kb R peak-kb P"
// after which the application quits. Without the variable nothing happens.
namespace RouteWalk {
void install(QQuickWindow *window);
}
