#include "app_main.h"
#include "base/log_categories.h"

#include "app_root.h"
#include "core/navigation/app_route.h"
#include "core/navigation/app_routes.h"
#include "core/navigation/navigator.h"
#include "core/app_fonts.h"
#include "screens/screen_pages.h"
#include "screens/splash_state.h"
#include "services/pending_route.h"
#include "core/l10n.h"
#include "core/location_service.h"
#include "core/prayer_settings.h"
#include "core/prefs.h"
#include "base/signal_wait.h"
#include "core/remote_config_service.h"
#include "features/app_settings/location_settings.h"
#include "features/tools/tools_startup.h"
#include "platform/app_lifecycle.h"
#include "platform/location_provider.h"
#include "services/notification_service.h"
#include "services/legacy_migration.h"
#include "services/shortcut_service.h"
#include "services/sync_service.h"
#include "services/widget_bridge.h"
#include "services/maps_key_service.h"

#include <QDebug>
#include <QImage>
#include <QImageReader>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include "platform/cached_network_factory.h"
#include "platform/disk_cache.h"
#include <QQuickImageProvider>
#include <QQuickItem>
#include <QQuickView>
#include <QTimer>
#include <QCoroTimer>
#include <array>
#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <limits>

namespace {

// Decodes the splash logo ahead of the first frame so the splash screen
// shows it at once; the root may wait for it at most three seconds.
class SplashLogo : public QQuickImageProvider
{
    Q_OBJECT
public:
    static constexpr auto kAsset = ":/assets/images/splash_logo.png";

    SplashLogo() : QQuickImageProvider(QQuickImageProvider::Image) {}
    ~SplashLogo() override
    {
        if (m_decoding.valid())
            m_decoding.wait();
    }

    void start(qreal devicePixelRatio)
    {
        // Decoded on a thread of its own while start-up goes on; the image
        // comes back through this object's event queue. The destructor waits
        // for the thread, and a result still queued then is dropped with it.
        m_decoding = std::async(std::launch::async, [this, devicePixelRatio] {
            QImage image = decode(devicePixelRatio);
            QMetaObject::invokeMethod(
                this,
                [this, image = std::move(image)]() mutable {
                    m_image = std::move(image);
                    m_done = true;
                    emit finished();
                },
                Qt::QueuedConnection);
        });
    }

    QCoro::Task<void> waitFinished()
    {
        // The wait, not this provider, is the context of the time-out and of
        // the signal, so a decoding that ends in the same pass as the
        // time-out leaves nothing behind that could resume a finished wait.
        if (!m_done)
            co_await SignalWait<>(this, &SplashLogo::finished, std::chrono::seconds(3));
    }

    QImage requestImage(const QString &, QSize *size, const QSize &) override
    {
        if (size)
            *size = m_image.size();
        return m_image;
    }

signals:
    void finished();

private:
    static QImage decode(qreal devicePixelRatio)
    {
        // The format named and not probed: probing would load every image
        // plugin (PDF and WebP among them) before the first frame.
        QImageReader reader(QString::fromLatin1(kAsset), "png");
        reader.setAutoDetectImageFormat(false);
        const QSize size = reader.size();
        if (size.isValid())
            reader.setScaledSize(size * std::min<qreal>(devicePixelRatio, 3.0) / 3.0);
        return reader.read(); // a missing or bad file counts as decoded
    }

    std::future<void> m_decoding;
    QImage m_image;
    bool m_done = false;
};

// One turn of the event loop between two steps of the start-up sequence.
// The QML engine's loader thread loads the root's imports meanwhile and
// needs the UI thread once for each plugin it imports: without these turns
// it would wait for the whole sequence.
QCoro::Task<void> nextTurn()
{
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
}

void listen(CounterNotifier &notifier, QCoro::Task<void> (*send)())
{
    QObject::connect(&notifier, &CounterNotifier::changed, &notifier, [send] { send(); });
}

} // namespace

bool AppMain::openRoute(const QString &name, const QVariant &args)
{
    const auto route = appRouteFromName(name);
    if (!route)
        return false;
    // Straight to the home shell (past the splash and the intro), which
    // opens the route above its tabs once it is on screen. The route waits
    // before the shell is built, so that the shell knows it is there.
    PendingRoute::pendingArgs() = args;
    PendingRoute::pending().setValue(*route);
    if (!AppRoutes::instance().rootStack())
        AppRoot::startOnHomeShell(); // the root, built later, starts there
    else if (!AppRoot::instance().homeShown())
        AppRoutes::instance().replaceRoot(ScreenPages::homeShell());
    return true;
}

void AppMain::afterLaunchFrame(QQuickWindow *window, QObject *context, std::function<void()> action)
{
    // A launch straight to a page first draws the home shell alone, which
    // then takes the waiting route: the frame that counts is the first one
    // that began with the route taken. Any other launch counts its first
    // frame.
    const bool onHomeShell = AppRoot::startsOnHomeShell() || AppRoutes::instance().homeShown();
    auto routeTaken = std::make_shared<std::atomic<bool>>(!(onHomeShell && PendingRoute::pending().value()));
    auto connections = std::make_shared<std::array<QMetaObject::Connection, 2>>();
    if (!*routeTaken) {
        (*connections)[0] = QObject::connect(
            window, &QQuickWindow::afterAnimating, context,
            [routeTaken] {
                if (!PendingRoute::pending().value())
                    *routeTaken = true;
            },
            Qt::DirectConnection);
    }
    // Swapped on the window's render thread, if it has one: the action runs
    // on the context's thread.
    (*connections)[1] = QObject::connect(
        window, &QQuickWindow::frameSwapped, context,
        [routeTaken, connections, context = QPointer<QObject>(context), action = std::move(action)] {
            if (!*routeTaken || !context)
                return;
            for (const QMetaObject::Connection &connection : *connections)
                QObject::disconnect(connection);
            QMetaObject::invokeMethod(context, action);
        },
        Qt::DirectConnection);
}

std::future<void> AppMain::preloadControls()
{
    // An engine of the thread's own imports them: the modules' libraries are
    // loaded and their types registered once for the process, so the view's
    // engine later finds them ready.
    return std::async(std::launch::async, [] {
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport QtQuick.Controls\nQtObject {}\n",
                          QUrl(QStringLiteral("qrc:/preload_controls.qml")));
    });
}

const char *AppMain::rootUrl()
{
    return "qrc:/qt/qml/Sumavel/app/SumavelApp.qml";
}

void AppMain::_appDidFinishLaunching()
{
    Prefs &prefs = Prefs::instance();
    prefs.setBool(QStringLiteral("ReStartRoot"), false);

    if (!prefs.getBool(QStringLiteral("isFirstLaunchVersion")).value_or(false)) {
        prefs.setBool(QStringLiteral("isFirstLaunchVersion"), true);
        prefs.setBool(QStringLiteral("isAutolocation"), true);
    }

    if (!prefs.getBool(QStringLiteral("Launch_App_First_Time")).value_or(false)) {
        prefs.setBool(QStringLiteral("Launch_App_First_Time"), true);
        prefs.setBool(QStringLiteral("Fajr"), true);
        prefs.setBool(QStringLiteral("Dhuhr"), false);
        prefs.setBool(QStringLiteral("Asr"), true);
        prefs.setBool(QStringLiteral("Maghrib"), false);
        prefs.setBool(QStringLiteral("Isha"), true);
        PrayerSettings::setCalculationMethod(3);
        PrayerSettings::setJuristicMethod(0);
        PrayerSettings::setAdjustMethod(2);
        PrayerSettings::setTimeFormatMethod(0);
        PrayerSettings::setIsPrayerNotificationOn(true);
        PrayerSettings::setDaylightSavingTime(0);
        PrayerSettings::setDistanceType(QStringLiteral("0"));
        ToolsStartup::seedDefaultTasbihs();
    }

    // The built-in places key is a build setting; a stored value, also an
    // empty one, stays. Without a built-in key nothing is written.
    const QString placesKey = MapsKeyService::builtInKey();
    if (!prefs.contains(QStringLiteral("place_api_key_ios")) && !placesKey.isEmpty())
        prefs.setString(QStringLiteral("place_api_key_ios"), placesKey);

    // Counts up to the integer maximum and stays there.
    const int opened = prefs.getInt(QStringLiteral("App_Open_Count")).value_or(0);
    prefs.setInt(QStringLiteral("App_Open_Count"), opened < std::numeric_limits<int>::max() ? opened + 1 : opened);
    prefs.setBool(QStringLiteral("Show_Update_Popup"), true);
}

QCoro::Task<void> AppMain::startServices()
{
    // 3. Portrait only until the root knows the device.
    AppOrientation::allowPortraitOnly();
    // 4. Preferences.
    if (!Prefs::instance().isOpen())
        Prefs::instance().init();
    WidgetBridge::followThemeColor();
    // 5. One-time import of an earlier version's settings.
    if (!Prefs::instance().getBool(QStringLiteral("LegacyDefaultsMigrated")).value_or(false))
        co_await LegacyMigration::migrateIfNeeded();
    co_await nextTurn();
    // 6. Launch writes and first-launch defaults.
    _appDidFinishLaunching();
    // A manual place's stored offset follows its zone's clock changes; one
    // stored by an earlier version without its zone gets its town's (looked
    // up off the UI thread, not awaited).
    PrayerSettings::followManualZone();
    adoptManualPlaceZone();
    co_await nextTurn();
    // 7. Language.
    L10n::instance().init();
    // 8. Date formats: QLocale carries the data of every locale built in.
    co_await nextTurn();
    // 9. Cloud backend.
    const bool backendReady = co_await RemoteConfigService::initFirebase();
    // 10. Background cloud sync (not awaited).
    if (backendReady)
        SyncService::appDidFinishLaunching();
    // 11. Remote configuration (not awaited).
    RemoteConfigService::fetchConfiguration();
    co_await nextTurn();
    // 12. Notifications; their listeners come before the bridge's.
    co_await NotificationService::init();
    // 13. Alarms the import brought.
    co_await LegacyMigration::scheduleMigratedAlarms();
    co_await nextTurn();
    // 14. Quick actions.
    co_await ShortcutService::init();
    // A device that already lets us read its position (access granted in an
    // earlier run, or the desktop host's given position) has its fix taken
    // now, so the watch, the widget and the reminders get the user's place
    // without waiting for the intro to be passed. Nothing is asked here: the
    // dashboard asks for access when it needs it.
    if (const LocationPermission access = LocationProvider::instance().checkPermission();
        access == LocationPermission::Always || access == LocationPermission::WhileInUse)
        LocationService::instance().startUpdating(); // not awaited; failures are ignored
    co_await nextTurn();
    // 15. Widget and watch bridge: send now, then follow the notifiers.
    WidgetBridge::sendDataToWatch();
    listen(PrayerSettings::settingsStored(), &WidgetBridge::sendDataToWatch);
    listen(LocationService::locationChanged(), &WidgetBridge::sendDataToWatch);
    WidgetBridge::syncSettings();
    listen(PrayerSettings::settingsStored(), &WidgetBridge::syncSettings);
    WidgetBridge::refreshPrayerData();
    listen(PrayerSettings::settingsStored(), &WidgetBridge::refreshPrayerData);
    listen(LocationService::locationChanged(), &WidgetBridge::refreshPrayerData);
    co_await nextTurn();
    // 16. Back in the foreground: refresh the widget's data.
    QObject::connect(&AppLifecycle::instance(), &AppLifecycle::resumed, &AppLifecycle::instance(),
                     []() -> QCoro::Task<void> {
                         followManualPlaceZone();
                         co_await WidgetBridge::refreshPrayerData();
                         co_await WidgetBridge::updateWidgetData();
                     });
}

QCoro::Task<void> AppMain::main(QQuickView *view)
{
    QPointer<QQuickView> window(view);
    // The shipped fonts are registered on a thread of their own (the font
    // database locks itself) while the services start, and the fallbacks
    // for other scripts follow the language; both before the root exists,
    // so before anything draws text.
    auto fonts = std::async(std::launch::async, [] { AppFonts::loadBundled(); });
    // 1. The view gets no content until the root is released (step 18).
    // 2. Decode the splash logo (not awaited). A launch straight to a page
    // never shows the splash: nothing is decoded and nothing waits for it.
    QPointer<SplashLogo> splash;
    if (!AppRoot::startsOnHomeShell()) {
        splash = new SplashLogo;
        view->engine()->addImageProvider(QStringLiteral("splash"), splash); // the engine owns it
        SplashState::setLogo(QUrl(QStringLiteral("image://splash/logo")));
        splash->start(view->screen() ? view->devicePixelRatio() : 3.0);
    }
    // The root's QML, with its imports and their plugins, is loaded on the
    // QML engine's loader thread while the services start; setSource in
    // step 18 then finds it ready.
    view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    // Remote pictures (profile photos) through a disk cache.
    if (!view->engine()->networkAccessManagerFactory()) {
        static CachedNetworkFactory networkFactory;
        view->engine()->setNetworkAccessManagerFactory(&networkFactory);
    }
    const QUrl root(QString::fromLatin1(rootUrl()));
    QPointer<QQmlComponent> preload = new QQmlComponent(view->engine(), root, QQmlComponent::Asynchronous, view);

    // The notification jobs that start-up queues run after the first frame.
    NotificationService::_holdQueue();
    // The preference writes of start-up are saved once the launch's page is
    // drawn (see below).
    Prefs::instance().holdSaves();
    co_await startServices();
    // The fonts are waited for with the event loop running.
    while (fonts.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
    AppFonts::followLanguage();
    co_await nextTurn();

    // 17. Wait for the splash logo (three seconds at most).
    if (splash)
        co_await splash->waitFinished();
    // 18. The root application.
    if (!window) {
        NotificationService::_releaseQueue();
        Prefs::instance().releaseSaves();
        co_return;
    }
    window->setResizeMode(QQuickView::SizeRootObjectToView);
    window->setSource(root);
    delete preload;
    // The orientations follow the split-view state of the window's size.
    auto follow = [w = window.data()] { OrientationPolicy::screenSizeChanged(QSizeF(w->size())); };
    QObject::connect(window, &QWindow::widthChanged, window, follow);
    QObject::connect(window, &QWindow::heightChanged, window, follow);
    follow();
    // The first frame of the launch's page releases the notification queue
    // and the preference saves; a window that is never shown releases them
    // after a short while.
    const auto releaseHeld = [] {
        NotificationService::_releaseQueue();
        Prefs::instance().releaseSaves();
    };
    afterLaunchFrame(window, window, releaseHeld);
    QTimer::singleShot(kQueueHoldCapMs, releaseHeld);
    // The caches are trimmed once the app has settled, off the path to the first frame.
    QTimer::singleShot(kCachePruneDelayMs, [] { DiskCache::pruneAll(); });
    for (const QQmlError &error : window->errors())
        qCWarning(lcApp).noquote() << "AppMain:" << error.toString();
    // A damaged saved sign-in was set aside at start: the user learns that
    // nothing was lost.
    if (const QString notice = SyncService::sessionSetAsideNotice(); !notice.isEmpty() && window->rootObject())
        Navigator::instance().showSimpleAlert(window->rootObject(), QJSValue(L10n::instance().tr(QStringLiteral("OK"))),
                                              QJSValue(notice), QJSValue(QString()), QJSValue());
}

#include "app_main.moc"
