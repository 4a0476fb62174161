#pragma once

#include <QString>
#include <QVariant>
#include <qcoro/qcorotask.h>

#include <functional>
#include <future>

class QQuickView;
class QQuickWindow;
class QObject;

// The entry point the host shell calls once: runs the start-up sequence and
// then shows the root application in the given view.
class AppMain
{
public:
    static QCoro::Task<void> main(QQuickView *view);
    // Imports the Qt Quick Controls modules (with the Fusion style, its
    // Basic fallback and the templates) on a thread of their own while the
    // host and the services start: a launch otherwise waits for the QML
    // loader thread to load and register them after its own QtQuick import.
    // Called once, with the application object made; the future is done
    // when they are.
    static std::future<void> preloadControls();
    // The writes of every launch, first-launch defaults included.
    static void _appDidFinishLaunching();
    // Start-up sequence up to, not including, showing the root (for tests).
    static QCoro::Task<void> startServices();
    // Opens a screen by its route name above the home shell, its builder
    // given args (invalid: no argument); false when no route of that name
    // exists. Called before main(), the root starts on the home shell
    // instead of the splash screen and opens the screen from there.
    static bool openRoute(const QString &name, const QVariant &args = {});
    // Runs the action once on the context's thread, after the first frame
    // that shows the page this launch opens: the first frame of the window,
    // or, for a launch straight to a page (openRoute before main), the first
    // frame drawn after the home shell opened that page. Work the user
    // cannot see before then waits for it. Call before the window is shown.
    static void afterLaunchFrame(QQuickWindow *window, QObject *context, std::function<void()> action);
    // The longest the notification queue waits for the first frame.
    static constexpr int kQueueHoldCapMs = 2000;
    // When the caches are pruned after start-up.
    static constexpr int kCachePruneDelayMs = 10000;
    // The QML file of the root application.
    static const char *rootUrl();
};
