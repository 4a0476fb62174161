#pragma once

class QQuickWindow;

// The memory benchmark's walk (bench/bench_memory.cpp). When
// SUMAVEL_ROUTE_WALK holds a JSON array of {"route": NAME, "args": VALUE},
// the host opens each route in turn above the dashboard, leaves it the way
// the keyboard's Back would, and once back on the dashboard and settled
// prints one line
//   "host: walked N routes rss-kb R peak-kb P"
// after which the application quits. Without the variable nothing happens.
namespace RouteWalk {
void install(QQuickWindow *window);
}
