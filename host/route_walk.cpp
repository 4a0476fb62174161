#include "route_walk.h"

#include "app/app_main.h"
#include "base/log_categories.h"
#include "base/quick/idle_probe.h"
#include "core/navigation/navigator.h"
#include "core/page_memory.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QQuickWindow>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {
// Time a screen gets to load before it is left, between two Backs, and on
// the dashboard before the figure is read.
constexpr int kShownMs = 1200;
constexpr int kBackMs = 400;
constexpr int kSettleMs = 3000;
// Once back, the time before the figure of the route is read: what the page
// left is released once it has gone (PageMemory).
constexpr int kLeftMs = PageMemory::kQuietMs + 300;
// A screen that cannot be left is left above the dashboard after this many
// Backs; the next route opens over it (and its page is reported kept).
constexpr int kMostBacks = 6;

struct Walk
{
    QPointer<QQuickWindow> window;
    QJsonArray routes;
    int next = 0;
    int opened = 0;
    // The route being left and its page (the root stack's top while shown).
    QString route;
    QPointer<QQuickItem> page;
};

QQuickItem *rootTop()
{
    QQuickItem *stack = Navigator::instance().rootStack();
    return stack ? stack->property("currentItem").value<QQuickItem *>() : nullptr;
}

// One line per route left: the resident memory once back, and whether the
// page it opened is still alive.
void reportLeft(const Walk &walk)
{
    if (walk.route.isEmpty())
        return;
    std::printf("host: left %s rss-kb %ld page %s\n", qPrintable(walk.route), IdleProbe::residentKb(),
                walk.page ? "kept" : "destroyed");
    std::fflush(stdout);
}

void step(const std::shared_ptr<Walk> &walk);

void back(const std::shared_ptr<Walk> &walk, int backs)
{
    // As a user at the keyboard: Return answers a dialog on top (an error's
    // "Ok", a screen's "Exit?"), Back leaves the rest.
    Navigator &navigator = Navigator::instance();
    if (backs < kMostBacks && (navigator.confirm() || navigator.goBack())) {
        QTimer::singleShot(kBackMs, walk->window, [walk, backs] { back(walk, backs + 1); });
        return;
    }
    QTimer::singleShot(kLeftMs, walk->window, [walk] { step(walk); });
}

void step(const std::shared_ptr<Walk> &walk)
{
    reportLeft(*walk);
    walk->route.clear();
    if (walk->next >= walk->routes.size()) {
        QTimer::singleShot(kSettleMs, walk->window, [walk] {
            std::printf("host: walked %d routes rss-kb %ld peak-kb %ld\n", walk->opened, IdleProbe::residentKb(),
                        IdleProbe::peakResidentKb());
            std::fflush(stdout);
            QCoreApplication::exit(0);
        });
        return;
    }
    const QJsonObject entry = walk->routes.at(walk->next++).toObject();
    const QString name = entry.value(QStringLiteral("route")).toString();
    if (!AppMain::openRoute(name, entry.value(QStringLiteral("args")).toVariant())) {
        qCWarning(lcHost).noquote() << "host: the route walk skips the unknown route" << name;
        step(walk);
        return;
    }
    ++walk->opened;
    walk->route = name;
    QTimer::singleShot(kShownMs, walk->window, [walk] {
        walk->page = rootTop();
        back(walk, 0);
    });
}
} // namespace

void RouteWalk::install(QQuickWindow *window)
{
    const QByteArray value = qgetenv("SUMAVEL_ROUTE_WALK");
    if (value.isEmpty())
        return;
    const QJsonDocument document = QJsonDocument::fromJson(value);
    if (!document.isArray()) {
        qCWarning(lcHost).noquote() << "host: SUMAVEL_ROUTE_WALK is not a JSON array of routes; no walk";
        return;
    }
    auto walk = std::make_shared<Walk>();
    walk->window = window;
    walk->routes = document.array();
    // The first route's figure is read against a dashboard as settled as the
    // one the benchmark reads on its own, when it says how long that takes.
    bool given = false;
    const int startMs = qEnvironmentVariableIntValue("SUMAVEL_ROUTE_WALK_START_MS", &given);
    QTimer::singleShot(given && startMs > 0 ? startMs : kSettleMs, window, [walk] {
        std::printf("host: walk starts rss-kb %ld\n", IdleProbe::residentKb());
        std::fflush(stdout);
        step(walk);
    });
}
