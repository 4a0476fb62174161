#include "tap_walk.h"

#include "base/log_categories.h"
#include "base/quick/tap_targets.h"
#include "base/quick/snapshot.h"
#include "core/navigation/navigator.h"

#include <QCoreApplication>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <memory>

namespace {
// After a tap, an answer or a Back, the next step waits until where the
// user is has stayed the same for a while (a page that loads slowly on a
// busy machine is pushed late), at most for a long while.
constexpr int kLookEveryMs = 150;
constexpr int kStillMs = 750;
constexpr int kMostWaitMs = 15000;
constexpr int kMostTaps = 40;
constexpr int kMostBacks = 8;
// A tap that left the page (its back button, a new theme that rebuilds the
// screens): the launch is shown again, as the user would tap the
// notification again, at most this often.
constexpr int kMostReopens = 6;

// Where the user is: the page on the root stack, how deep every shown stack
// is, and how many layers lie over the pages.
struct Place
{
    QQuickItem *front = nullptr;
    int rootDepth = 0;
    int depth = 0;
    int layers = 0;
    bool operator==(const Place &) const = default;
};

void addDepths(QQuickItem *item, int *depth)
{
    if (!item || !item->isVisible())
        return;
    if (Navigator::isStack(item))
        *depth += item->property("depth").toInt();
    for (QQuickItem *child : item->childItems())
        addDepths(child, depth);
}

Place placeOf(QQuickWindow *window)
{
    Place place;
    Navigator &navigator = Navigator::instance();
    if (QQuickItem *stack = navigator.rootStack()) {
        place.front = stack->property("currentItem").value<QQuickItem *>();
        place.rootDepth = stack->property("depth").toInt();
    }
    addDepths(window->contentItem(), &place.depth);
    if (QQuickItem *overlay = navigator.overlay()) {
        for (QQuickItem *child : overlay->childItems())
            place.layers += child->isVisible() && child != navigator.rootStack() ? 1 : 0;
    }
    return place;
}

void say(const QString &line)
{
    std::printf("host: tap walk %s\n", qPrintable(line));
    std::fflush(stdout);
}

struct Walk
{
    QPointer<QQuickWindow> window;
    std::function<void()> reopen;
    QTimer start;
    Place home;
    QPointer<QQuickItem> front; // home.front, while it lives
    QString page;
    QString control;
    int next = 0;
    int tapped = 0;
    int reopened = 0;
    bool started = false;
};

std::shared_ptr<Walk> &current()
{
    static std::shared_ptr<Walk> walk;
    return walk;
}

void tapNext(const std::shared_ptr<Walk> &walk);

void whenSettled(const std::shared_ptr<Walk> &walk, std::function<void()> next, Place last = {}, int stillMs = -1,
                 int waitedMs = 0)
{
    QTimer::singleShot(kLookEveryMs, walk->window, [=] {
        const Place now = placeOf(walk->window);
        const int still = now == last && stillMs >= 0 ? stillMs + kLookEveryMs : 0;
        if (still >= kStillMs || waitedMs >= kMostWaitMs)
            next();
        else
            whenSettled(walk, next, now, still, waitedMs + kLookEveryMs);
    });
}

// Takes the page in front as the one the walk taps.
void settleOnFront(const std::shared_ptr<Walk> &walk)
{
    walk->home = placeOf(walk->window);
    walk->front = walk->home.front;
    walk->page = walk->home.front ? walk->home.front->objectName() : QString();
    if (walk->page.isEmpty())
        walk->page = QStringLiteral("(unnamed page)");
}

void returnHome(const std::shared_ptr<Walk> &walk, int backs)
{
    if (!walk->window)
        return;
    const Place place = placeOf(walk->window);
    if (place == walk->home) {
        tapNext(walk);
        return;
    }
    // A sheet or an alert that lay over the page when the walk began (a
    // launch pop-up) was answered: the page as it is now is tapped on.
    if (walk->front && place.front == walk->front && place.rootDepth == walk->home.rootDepth
        && place.layers < walk->home.layers) {
        settleOnFront(walk);
        tapNext(walk);
        return;
    }
    // The page itself went (nothing lies above where it was).
    if ((!walk->front || place.front != walk->front) && place.rootDepth <= walk->home.rootDepth
        && place.layers <= walk->home.layers) {
        say(QStringLiteral("left %1 by %2").arg(walk->page, walk->control));
        if (!walk->reopen || walk->reopened >= kMostReopens) {
            say(QStringLiteral("tapped %1 controls on %2").arg(walk->tapped).arg(walk->page));
            QCoreApplication::exit(0);
            return;
        }
        ++walk->reopened;
        walk->reopen();
        whenSettled(walk, [walk] {
            settleOnFront(walk);
            say(QStringLiteral("back on ") + walk->page);
            tapNext(walk);
        });
        return;
    }
    Navigator &navigator = Navigator::instance();
    if (backs < kMostBacks && (navigator.confirm() || navigator.goBack())) {
        whenSettled(walk, [walk, backs] { returnHome(walk, backs + 1); });
        return;
    }
    auto text = [](const Place &p) {
        return QStringLiteral("%1, root depth %2, depth %3, layers %4")
            .arg(p.front ? p.front->objectName() : QStringLiteral("nothing"))
            .arg(p.rootDepth)
            .arg(p.depth)
            .arg(p.layers);
    };
    say(QStringLiteral("cannot return to %1 after %2 (at %3; was %4)")
            .arg(walk->page, walk->control, text(place), text(walk->home)));
    QCoreApplication::exit(3);
}

void tapNext(const std::shared_ptr<Walk> &walk)
{
    if (!walk->window)
        return;
    const QList<QQuickItem *> targets = harness::tapTargets(walk->window);
    if (walk->next >= targets.size() || walk->next >= kMostTaps) {
        say(QStringLiteral("tapped %1 controls on %2").arg(walk->tapped).arg(walk->page));
        QCoreApplication::exit(0);
        return;
    }
    QQuickItem *control = targets.at(walk->next++);
    walk->control = harness::describeControl(control);
    say(QStringLiteral("taps ") + walk->control);
    harness::tap(control);
    ++walk->tapped;
    whenSettled(walk, [walk] { returnHome(walk, 0); });
}

void begin(const std::shared_ptr<Walk> &walk)
{
    if (!walk->window || walk->started)
        return;
    walk->started = true;
    settleOnFront(walk);
    say(QStringLiteral("on %1 starts").arg(walk->page));
    if (const QString texts = qEnvironmentVariable("SUMAVEL_TAP_WALK_TEXTS"); !texts.isEmpty()) {
        if (!harness::writeTexts(walk->window->contentItem(), texts))
            qCWarning(lcHost).noquote() << "host: the tap walk cannot write" << texts;
    }
    tapNext(walk);
}
} // namespace

void TapWalk::install(QQuickWindow *window, std::function<void()> reopen)
{
    bool given = false;
    const int afterMs = qEnvironmentVariableIntValue("SUMAVEL_TAP_WALK_AFTER_MS", &given);
    if (!given)
        return;
    auto walk = std::make_shared<Walk>();
    walk->window = window;
    walk->reopen = std::move(reopen);
    walk->start.setSingleShot(true);
    walk->start.setInterval(std::max(0, afterMs));
    QObject::connect(&walk->start, &QTimer::timeout, window, [weak = std::weak_ptr<Walk>(walk)] {
        if (const auto walk = weak.lock())
            whenSettled(walk, [walk] { begin(walk); });
    });
    current() = walk;
    walk->start.start();
}

void TapWalk::launchShown()
{
    if (const auto &walk = current(); walk && !walk->started)
        walk->start.start();
}
