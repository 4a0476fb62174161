// The desktop host shell: creates the application and a phone-sized window,
// answers App's platform channels, and runs App's start-up sequence.
#include "account_chooser.h"
#include "frame_pacer.h"
#include "base/log_categories.h"
#include "host_options.h"
#include "instance_guard.h"
#include "base/quick/idle_probe.h"
#include "base/system_zone.h"
#include "host_services.h"
#include "map_view_host.h"
#include "route_walk.h"
#include "tap_walk.h"
#include "termination.h"
#include "base/quick/snapshot.h"
#include "watch_server.h"

#include "app/app_main.h"
#include "base/private_files.h"
#include "build_settings.h"
#include "core/navigation/app_route.h"
#include "core/prefs.h"
#include "platform/address_settings.h"
#include "platform/app_directories.h"
#include "platform/cloud/cloud_backend.h"
#include "platform/cloud/embedded_cloud_auth.h"
#include "platform/identity_provider.h"
#include "platform/clock.h"
#include "platform/desktop/desktop_host_channels.h"
#include "platform/local_notifications.h"
#include "platform/location_provider.h"
#include "platform/platform_views.h"
#include "services/shortcut_service.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QGuiApplication>
#include <QJsonValue>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>
#include <QLocale>
#include <QQuickItem>
#include <QQuickView>
#include <QScreen>
#include <QThread>
#include <QUuid>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The exit code of a host that ends with changes it could not save.
constexpr int kUnsavedChangesExit = 4;

void finishScreenshot(QQuickView *view, const HostOptions &options)
{
    const QImage image = view->grabWindow();
    if (image.isNull() || !image.save(options.screenshot)) {
        std::fprintf(stderr, "host: cannot write the screenshot %s\n", qPrintable(options.screenshot));
        QCoreApplication::exit(1);
        return;
    }
    if (!options.dumpTexts.isEmpty()) {
        // The whole window: boxes and notices lie over the root item.
        if (!harness::writeTexts(view->contentItem(), options.dumpTexts)) {
            std::fprintf(stderr, "host: cannot write %s\n", qPrintable(options.dumpTexts));
            QCoreApplication::exit(1);
            return;
        }
    }
    std::printf("host: screenshot written to %s\n", qPrintable(options.screenshot));
    QCoreApplication::exit(0);
}

// Why a link was not applied, in words (the backend's code for anything
// unforeseen).
QString linkRefusal(const QString &code)
{
    if (code == QLatin1String("invalid-action-code"))
        return QStringLiteral("this link is unknown or was already used; ask the app for a new mail");
    if (code == QLatin1String("expired-action-code"))
        return QStringLiteral("this link has expired; ask the app for a new mail");
    if (code == QLatin1String("weak-password"))
        return QStringLiteral("the new password is too short; it needs at least %1 characters")
            .arg(CloudAuth::kMinimumPasswordLength);
    if (code == QLatin1String("missing-password"))
        return QStringLiteral("no new password was given; type it after \"New password:\"");
    return QStringLiteral("the cloud store refused it (%1)").arg(code);
}

// Follows a link of a mail the embedded cloud backend wrote to outbox/, as
// a click in a mail program would: the address is verified, or (for a
// reset link) the new password read from the standard input is set.
int applyLink(const QString &text)
{
    const QUrl link(text, QUrl::StrictMode);
    const QString mode = EmbeddedCloudAuth::actionLinkMode(link);
    if (mode.isEmpty()) {
        std::fprintf(stderr, "host: --apply-link: not a link of the app's account mails\n");
        return 2;
    }
    QString error;
    if (!CloudBackend::instance().open(CloudBackend::defaultPath(), &error)) {
        std::fprintf(stderr, "host: cannot open the cloud store: %s\n", qPrintable(error));
        return 1;
    }
    QString password;
    if (mode == QLatin1String("resetPassword")) {
        std::fprintf(stderr, "New password: ");
        QFile in;
        if (in.open(stdin, QIODevice::ReadOnly))
            password = QString::fromUtf8(in.readLine()).remove(QLatin1Char('\n')).remove(QLatin1Char('\r'));
    }
    const QString result = EmbeddedCloudAuth::applyActionLink(link, password);
    CloudBackend::instance().close();
    if (!result.isEmpty()) {
        std::fprintf(stderr, "host: the link was not applied: %s\n", qPrintable(linkRefusal(result)));
        return 1;
    }
    std::printf("host: %s\n", mode == QLatin1String("resetPassword") ? "the password was changed" : "the address is verified");
    return 0;
}
// The data folder is the user's alone. One the app makes now is made 0700
// (by the usability check). The default folder is the app's own: when an
// earlier version left it open to others, it is brought to 0700 folders
// and 0600 files. A folder named with --data-dir that was there already
// may not be the app's: it is never changed, with a warning when others
// have rights on it.
void secureDataFolder(const QString &root, bool named, bool existed)
{
    if (!existed)
        return;
    if (named) {
        if (const int others = PrivateFiles::rightsOfOthers(root))
            std::fprintf(stderr,
                         "host: others have rights on the data folder %s (%03o); the app leaves a folder it did not"
                         " make as it is\n",
                         qPrintable(root), others);
        return;
    }
    bool open = false;
    for (const QString &folder : {QString(), QStringLiteral("/Library"), QStringLiteral("/Documents"),
                                  QStringLiteral("/tmp"), QStringLiteral("/AppGroup")})
        open = open || PrivateFiles::rightsOfOthers(root + folder) != 0;
    if (!open)
        return;
    QStringList failed;
    const int changed = PrivateFiles::restrictTree(root, &failed);
    std::printf("host: the data folder %s was open to others: %d folders and files made the user's only\n",
                qPrintable(root), changed);
    for (const QString &path : std::as_const(failed))
        std::fprintf(stderr, "host: cannot make %s the user's only\n", qPrintable(path));
}

// --cloud-store names a new file, or a regular file that is an SQLite
// database already; anything else is refused before anything is created,
// written or changed. Returns the problem, empty when the path is usable.
// The path's mode is never changed: a warning says when others can read it.
QString checkCloudStore(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    // Opened to read only, without waiting (a pipe) and without becoming
    // the controlling terminal (a device), then looked at as opened.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int code = errno;
        struct stat link {};
        if (code == ENOENT && ::lstat(name.constData(), &link) == 0)
            return QStringLiteral("%1 is a link to nothing").arg(path);
        if (code == ENOENT)
            return {}; // a new file
        return QStringLiteral("%1 cannot be read: %2").arg(path, QString::fromLocal8Bit(std::strerror(code)));
    }
    struct stat info {};
    char header[16] = {};
    const bool statOk = ::fstat(fd, &info) == 0;
    const ssize_t got = statOk && S_ISREG(info.st_mode) ? ::read(fd, header, sizeof header) : 0;
    ::close(fd);
    if (!statOk)
        return QStringLiteral("%1 cannot be read").arg(path);
    if (S_ISDIR(info.st_mode))
        return QStringLiteral("%1 is a folder, not a database file").arg(path);
    if (!S_ISREG(info.st_mode))
        return QStringLiteral("%1 is not a regular file").arg(path);
    // An empty file is what a start cut short leaves: SQLite begins it anew.
    static constexpr char kSqlite[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f', 'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
    if (info.st_size != 0 && (got != sizeof header || std::memcmp(header, kSqlite, sizeof header) != 0))
        return QStringLiteral("%1 is not an SQLite database").arg(path);
    if ((info.st_mode & 077) != 0)
        std::fprintf(stderr, "host: --cloud-store %s: others have rights on it (%03o); it is left as it is\n",
                     qPrintable(path), unsigned(info.st_mode & 077));
    return {};
}

// What a later launch hands to the host already running on its folder,
// named by an id of its own so that the host serves it once however often
// it is sent.
QJsonObject handOverRequest(const HostOptions &options)
{
    QJsonObject request;
    request.insert(QStringLiteral("id"), QUuid::createUuid().toString(QUuid::WithoutBraces));
    if (!options.route.isEmpty())
        request.insert(QStringLiteral("route"), options.route);
    if (options.routeArgs.isValid())
        request.insert(QStringLiteral("routeArgs"), QJsonValue::fromVariant(options.routeArgs));
    if (!options.shortcut.isEmpty())
        request.insert(QStringLiteral("shortcut"), options.shortcut);
    if (!options.tapNotification.isEmpty())
        request.insert(QStringLiteral("tapNotification"), options.tapNotification);
    if (!options.openedLink.isEmpty())
        request.insert(QStringLiteral("link"), options.openedLink);
    return request;
}

// Makes this process the data folder's host, or hands this launch to the
// host that is (and returns the exit code). A host that was killed leaves
// no lock behind. One that is starting or busy answers when it gets to the
// request: it is given a minute, and the same request (the same id) is sent
// again whenever a connection ends without an answer.
std::optional<int> settleInstance(InstanceGuard &guard, const HostOptions &options, const QString &root)
{
    const QDeadlineTimer deadline(60000);
    const QJsonObject request = handOverRequest(options);
    QString problem;
    for (;;) {
        QString error;
        switch (guard.tryLock(&error)) {
        case InstanceGuard::Lock::Taken:
            if (!guard.listen(&error))
                std::fprintf(stderr, "host: %s; a later launch on this data folder cannot reach this host\n",
                             qPrintable(error));
            return std::nullopt;
        case InstanceGuard::Lock::Failed:
            std::fprintf(stderr, "host: %s; nothing keeps a second host off this data folder\n", qPrintable(error));
            return std::nullopt;
        case InstanceGuard::Lock::Busy:
            break;
        }
        if (!options.screenshot.isEmpty()) {
            std::fprintf(stderr,
                         "host: another host is running on the data folder %s; a screenshot needs a data folder "
                         "of its own (--data-dir)\n",
                         qPrintable(root));
            return 1;
        }
        const int patienceMs = int(std::max<qint64>(deadline.remainingTime(), 1));
        if (const auto answer = InstanceGuard::handOver(root, request, patienceMs, &problem)) {
            if (answer->contains(QStringLiteral("error"))) {
                std::fprintf(stderr, "host: the running host refused this launch: %s\n",
                             qPrintable(answer->value(QStringLiteral("error")).toString()));
                return 1;
            }
            std::printf("host: handed over to the host already running on %s\n", qPrintable(root));
            // What configures a process stays with the one that runs.
            static const QStringList kHandedOver = {"data-dir", "route", "route-args", "shortcut", "tap-notification"};
            QStringList kept;
            for (const QString &flag : options.given)
                if (!kHandedOver.contains(flag) && !kept.contains(QStringLiteral("--") + flag))
                    kept << QStringLiteral("--") + flag;
            if (!kept.isEmpty())
                std::printf("host: the running host keeps its own settings; not applied: %s\n",
                            qPrintable(kept.join(QStringLiteral(", "))));
            return 0;
        }
        if (deadline.hasExpired()) {
            std::fprintf(stderr, "host: another host holds the data folder %s but does not answer (%s)\n",
                         qPrintable(root), qPrintable(problem));
            return 1;
        }
        QThread::msleep(100);
    }
}
// The icon from App's resources: the launch logo is drawn for the splash
// screen (720 px, 2 MB decoded), far larger than any window icon, so it is
// decoded once at the largest size a desktop shows.
QIcon bundledIcon()
{
    constexpr int kIconSide = 256;
    QImageReader reader(QStringLiteral(":/assets/images/splash_logo.png"), "png");
    reader.setAutoDetectImageFormat(false);
    if (const QSize natural = reader.size(); natural.isValid())
        reader.setScaledSize(natural.scaled(QSize(kIconSide, kIconSide), Qt::KeepAspectRatio).boundedTo(natural));
    const QImage image = reader.read();
    if (image.isNull()) {
        qCWarning(lcHost).noquote() << "host: cannot read the window icon -" << reader.errorString();
        return {};
    }
    return QIcon(QPixmap::fromImage(image));
}

// Qt's pause before each redraw is turned off: the window's FramePacer
// draws a lone redraw at once and paces redraws in a row to the screen.
// Set before the first window asks to redraw (Qt reads it then); a value
// given by the user is kept.
void leavePacingToThePacer()
{
    if (!qEnvironmentVariableIsSet("QT_QPA_UPDATE_IDLE_TIME"))
        qputenv("QT_QPA_UPDATE_IDLE_TIME", "0");
}
} // namespace

int main(int argc, char *argv[])
{
    // Whatever the app, Qt or SQLite creates from here on is the user's
    // alone, whatever umask the host was started with.
    PrivateFiles::restrictNewFiles();

    const bool offscreen = HostOptions::wantsOffscreen(argc, argv)
        || (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"));
    if (offscreen && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen" && qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    // The web pages are drawn by processes of their own (sumavel-webpage),
    // which set up the web engine for themselves: nothing here loads it.
    QGuiApplication app(argc, argv);
    keepLogLinesPlain();
    leavePacingToThePacer();
    QGuiApplication::setApplicationName(QStringLiteral("Sumavel"));
    QGuiApplication::setOrganizationName(QStringLiteral("Sumavel"));
    QGuiApplication::setApplicationVersion(QString::fromUtf8(BuildSettings::appVersion));
    // The installed desktop entry and icon theme name the app "sumavel".
    QGuiApplication::setDesktopFileName(QStringLiteral("sumavel"));
    // The zone is looked up once here, on the main thread, and then only
    // when the system's zone changes.
    SystemZone::instance();
    // The offline place names are loaded on a worker thread when a place is
    // first named (Gazetteer::whenLoaded), not beside the start-up, where
    // the load slowed the first frame.

    QString error;
    const auto parsed = HostOptions::parse(app.arguments().mid(1), &error);
    if (!parsed) {
        std::fprintf(stderr, "host: %s\n%s\n", qPrintable(error), qPrintable(HostOptions::usage()));
        return 2;
    }
    const HostOptions options = *parsed;
    if (options.help) {
        std::printf("%s", qPrintable(HostOptions::helpText()));
        return 0;
    }
    if (options.version) {
        std::printf("%s\n", qPrintable(HostOptions::versionText()));
        return 0;
    }
    if (!options.route.isEmpty() && !appRouteFromName(options.route)) {
        QStringList names;
        for (const AppRoute route : allAppRoutes())
            names << appRouteName(route);
        std::fprintf(stderr, "host: unknown route '%s'; the routes are: %s\n%s\n", qPrintable(options.route),
                     qPrintable(names.join(QStringLiteral(", "))), qPrintable(HostOptions::usage()));
        return 2;
    }
    if (!options.shortcut.isEmpty() && !ShortcutService::routeForType(options.shortcut)) {
        std::fprintf(stderr, "host: unknown quick action '%s'; the quick actions are: %s\n%s\n",
                     qPrintable(options.shortcut), qPrintable(ShortcutService::types().join(QStringLiteral(", "))),
                     qPrintable(HostOptions::usage()));
        return 2;
    }
    // Platform facilities as the host configures them.
    auto &dirs = static_cast<DesktopAppDirectories &>(AppDirectories::instance());
    if (!options.dataDir.isEmpty())
        dirs.setRoot(QDir(options.dataDir).absolutePath());
    if (!options.cloudStore.isEmpty()) {
        const QString store = QFileInfo(options.cloudStore).absoluteFilePath();
        if (const QString problem = checkCloudStore(store); !problem.isEmpty()) {
            std::fprintf(stderr, "host: --cloud-store %s; nothing was changed\n", qPrintable(problem));
            return 2;
        }
        CloudBackend::setStorePath(store);
    }
    const bool existed = QFileInfo::exists(dirs.root());
    // One clear error now instead of a failed write at every step. A full
    // disk is no reason to stay closed: the app opens with what it has
    // stored and tells the user that changes cannot be saved, and a later
    // launch is still handed over.
    bool diskFull = false;
    if (const QString problem = dirs.checkUsable(&diskFull); !problem.isEmpty()) {
        if (!diskFull) {
            std::fprintf(stderr, "host: %s\n", qPrintable(problem));
            return 1;
        }
        std::fprintf(stderr, "host: %s; starting with what is stored, changes are not saved until there is room\n",
                     qPrintable(problem));
    }
    secureDataFolder(dirs.root(), !options.dataDir.isEmpty(), existed);
    // A run on a folder of its own keeps to it: QML's compiled cache too
    // (by default in the user's cache folder), read when the engine starts.
    if (!options.dataDir.isEmpty() && !qEnvironmentVariableIsSet("QML_DISK_CACHE_PATH"))
        qputenv("QML_DISK_CACHE_PATH", QFile::encodeName(dirs.cacheRoot() + QStringLiteral("/qmlcache")));
    // The cloud store is shared by design (several hosts on one file): a
    // link is followed beside a running host.
    if (!options.applyLink.isEmpty())
        return applyLink(options.applyLink);
    // Started once QML's cache folder is chosen: the preloading engine
    // writes its compiled files there. Awaited, if need be, before the
    // application object goes.
    const std::future<void> controls = AppMain::preloadControls();

    // One host per data folder: the one that runs gets this launch.
    InstanceGuard guard(dirs.root());
    if (const std::optional<int> handedOver = settleInstance(guard, options, dirs.root()))
        return *handedOver;
    // From here on there is something to save at the end.
    Termination::install();
    if (!options.idpAccount.isEmpty())
        DesktopIdentityProvider::setAccount(options.idpAccount);
    else
        AccountChooser::install();
    if (!options.locale.isEmpty())
        QLocale::setDefault(QLocale(options.locale));
    if (options.now)
        static_cast<DesktopClock &>(Clock::instance()).setFixed(*options.now);
    if (options.latitude)
        static_cast<DesktopLocationProvider &>(LocationProvider::instance())
            .setPosition({*options.latitude, *options.longitude});
    for (const auto &[name, value] : options.settings)
        AddressSettings::setOverride(name, value);
    if (!options.tapNotification.isEmpty())
        static_cast<DesktopLocalNotifications &>(LocalNotifications::instance()).setLaunchTap(options.tapNotification);

    auto &channels = static_cast<DesktopHostChannels &>(HostChannels::instance());
    HostServices services(dirs.root());
    // What start-up gives the widget and the watch is written to the
    // app-group files once the launch's page is on screen (or after a short
    // while when it is never drawn): each write waits for the disk.
    services.holdWrites();
    services.setPendingShortcut(options.shortcut);
    services.setHeading(options.heading);
    services.install(&channels);
    MapViewHost::install(&static_cast<DesktopPlatformViews &>(PlatformViews::instance()), &channels);
    WatchServer watch(&services);
    watch.listen(WatchServer::socketName(dirs.root()));

    QQuickView view;
    view.setTitle(QStringLiteral("Sumavel"));
    view.resize(options.windowSize);
    view.setColor(Qt::white);
    new FramePacer(&view, FramePacer::refreshIntervalMs(view.screen())); // owned by the view

    // A launch straight to a page: the root is built on the home shell,
    // without the splash screen it would leave at once.
    if (!options.route.isEmpty())
        AppMain::openRoute(options.route, options.routeArgs);

    // The start-up benchmarks (bench/bench_startup.cpp, bench/bench_idle.cpp)
    // set this to the moment they started the process (steady clock, ns):
    // the first frame is reported in milliseconds since then, and the host
    // quits. With --route, the frame counted is the first one showing the
    // route's page (the home shell opens it after its own first frame).
    if (const qint64 started = qgetenv("SUMAVEL_STARTUP_PROBE").toLongLong(); started > 0) {
        AppMain::afterLaunchFrame(&view, &app, [started] {
            const qint64 now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count();
            std::printf("host: first frame after %.1f ms\n", double(now - started) / 1e6);
            std::fflush(stdout);
            QCoreApplication::exit(0);
        });
    }
    AppMain::afterLaunchFrame(&view, &services, [&services] { services.releaseWrites(); });
    QTimer::singleShot(AppMain::kQueueHoldCapMs, &services, [&services] { services.releaseWrites(); });
    // The window's icon is looked up once the launch's page is drawn: the
    // theme lookup loads the icon and image plugins, a fifth of the time to
    // the first frame, for a picture in the title bar. Run from the build
    // tree the icon comes from App's resources. Queued: after the frame's
    // own listeners.
    AppMain::afterLaunchFrame(&view, &app, [&app] {
        QTimer::singleShot(0, &app, [] {
            // The bundled picture is decoded only where no icon theme has one.
            const QIcon icon = QIcon::fromTheme(QStringLiteral("sumavel"));
            QGuiApplication::setWindowIcon(icon.isNull() ? bundledIcon() : icon);
        });
    });
    // Later launches on this folder: shown once the app is up, in order.
    bool appUp = false;
    QList<QJsonObject> waiting;
    // What the user came by last (this launch, or a later one): the tap
    // walk shows it again when a tap left its page.
    QJsonObject lastShown = handOverRequest(options);
    auto show = [&](const QJsonObject &request, const char *who = "a later launch") {
        lastShown = request;
        view.show();
        if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
            view.raise();
            view.requestActivate();
        }
        QStringList what;
        if (const QString route = request.value(QStringLiteral("route")).toString(); !route.isEmpty()) {
            if (AppMain::openRoute(route, request.value(QStringLiteral("routeArgs")).toVariant()))
                what << QStringLiteral("route '%1'").arg(route);
            else
                qCWarning(lcHost).noquote() << "host: a later launch asked for the unknown route" << route;
        }
        if (const QString type = request.value(QStringLiteral("shortcut")).toString(); !type.isEmpty()) {
            services.setPendingShortcut(type);
            channels.callApp(QStringLiteral("sumavel/shortcuts"), QStringLiteral("open"), type);
            what << QStringLiteral("quick action '%1'").arg(type);
        }
        if (const QString tap = request.value(QStringLiteral("tapNotification")).toString(); !tap.isEmpty()) {
            if (static_cast<DesktopLocalNotifications &>(LocalNotifications::instance()).tapPending(tap))
                what << QStringLiteral("notification '%1'").arg(tap);
        }
        if (request.contains(QStringLiteral("link")))
            what << QStringLiteral("the app's link");
        std::printf("host: %s brought %s to the front\n", who,
                    what.isEmpty() ? "the window" : qPrintable(what.join(QStringLiteral(", "))));
        std::fflush(stdout);
        TapWalk::launchShown();
    };
    QObject::connect(&guard, &InstanceGuard::requested, &app, [&](const QJsonObject &request) {
        if (appUp)
            show(request);
        else
            waiting.append(request);
    });

    QCoro::connect(AppMain::main(&view), &app, [&] {
        view.show();
        appUp = true;
        // Queued: after this launch's own route.
        QTimer::singleShot(0, &app, [&] {
            for (const QJsonObject &request : std::exchange(waiting, {}))
                show(request);
        });
        IdleProbe::install(&view, "host");
        RouteWalk::install(&view);
        TapWalk::install(&view, [&] { show(lastShown, "the tap walk"); });
        if (!options.screenshot.isEmpty())
            QTimer::singleShot(options.afterMs, &view, [&] { finishScreenshot(&view, options); });
        else if (offscreen)
            std::printf("host: running offscreen (no display). Take a screenshot with:\n"
                        "  build/bin/host --data-dir DIR --screenshot shot.png [--after MS] [--route NAME]\n");
    });
    const int code = app.exec();
    // Quitting saved what was pending; what a full disk kept from the
    // store is lost now: said, and the exit code is not a success.
    if (Prefs::instance().hasUnsavedChanges()) {
        std::fprintf(stderr, "host: changes could not be saved and are lost (%s)\n",
                     qPrintable(Prefs::instance().saveError()));
        return code == 0 ? kUnsavedChangesExit : code;
    }
    return code;
}
