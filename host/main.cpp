// The desktop host shell: creates the application and a phone-sized window,
// answers App's platform channels, and runs App's start-up sequence.
#include "account_chooser.h"
#include "host_options.h"
#include "host_services.h"
#include "map_view_host.h"
#include "base/quick/snapshot.h"
#include "watch_server.h"

#include "app/app_main.h"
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

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QLocale>
#include <QQuickItem>
#include <QQuickView>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <unistd.h>

namespace {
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
        std::fprintf(stderr, "host: the link was not applied: %s\n", qPrintable(result));
        return 1;
    }
    std::printf("host: %s\n", mode == QLatin1String("resetPassword") ? "the password was changed" : "the address is verified");
    return 0;
}
} // namespace

int main(int argc, char *argv[])
{
    const bool offscreen = HostOptions::wantsOffscreen(argc, argv)
        || (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"));
    if (offscreen && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen" && qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");

    // The web pages (Qt WebView over QtWebEngine) need the shared OpenGL
    // contexts, set before the application object. The web engine itself is
    // loaded with the first page (the QtWebView QML module), not here:
    // loading it at start-up took a sixth of the time to the first frame.
    // The engine's renderer sandbox refuses to run as root (containers,
    // CI), which would end the whole process: only then is it turned off.
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Sumavel"));
    QGuiApplication::setOrganizationName(QStringLiteral("Sumavel"));
    // The installed desktop entry and icon theme name the app "sumavel"; run
    // from the build tree the icon comes from App's resources.
    QGuiApplication::setDesktopFileName(QStringLiteral("sumavel"));
    QGuiApplication::setWindowIcon(
        QIcon::fromTheme(QStringLiteral("sumavel"), QIcon(QStringLiteral(":/assets/images/splash_logo.png"))));

    QString error;
    const auto parsed = HostOptions::parse(app.arguments().mid(1), &error);
    if (!parsed) {
        std::fprintf(stderr, "host: %s\n%s\n", qPrintable(error), qPrintable(HostOptions::usage()));
        return 2;
    }
    const HostOptions options = *parsed;
    if (options.help) {
        std::printf("%s\n", qPrintable(HostOptions::usage()));
        return 0;
    }

    // Platform facilities as the host configures them.
    auto &dirs = static_cast<DesktopAppDirectories &>(AppDirectories::instance());
    if (!options.dataDir.isEmpty())
        dirs.setRoot(QDir(options.dataDir).absolutePath());
    if (!options.cloudStore.isEmpty())
        CloudBackend::setStorePath(QFileInfo(options.cloudStore).absoluteFilePath());
    // One clear error now instead of a failed write at every step.
    if (const QString problem = dirs.checkUsable(); !problem.isEmpty()) {
        std::fprintf(stderr, "host: %s\n", qPrintable(problem));
        return 1;
    }
    if (!options.applyLink.isEmpty())
        return applyLink(options.applyLink);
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

    // The start-up benchmark (bench/bench_startup.cpp) sets this to the
    // moment it started the process (steady clock, ns): the first frame is
    // reported in milliseconds since then, and the host quits.
    if (const qint64 started = qgetenv("SUMAVEL_STARTUP_PROBE").toLongLong(); started > 0) {
        QObject::connect(
            &view, &QQuickWindow::frameSwapped, &app,
            [started] {
                const qint64 now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                       std::chrono::steady_clock::now().time_since_epoch())
                                       .count();
                std::printf("host: first frame after %.1f ms\n", double(now - started) / 1e6);
                std::fflush(stdout);
                QCoreApplication::exit(0);
            },
            Qt::ConnectionType(Qt::DirectConnection | Qt::SingleShotConnection));
    }
    QCoro::connect(AppMain::main(&view), &app, [&] {
        view.show();
        if (!options.route.isEmpty() && !AppMain::openRoute(options.route, options.routeArgs)) {
            std::fprintf(stderr, "host: unknown route '%s'\n%s\n", qPrintable(options.route),
                         qPrintable(HostOptions::usage()));
            QCoreApplication::exit(2);
            return;
        }
        if (!options.screenshot.isEmpty())
            QTimer::singleShot(options.afterMs, &view, [&] { finishScreenshot(&view, options); });
        else if (offscreen)
            std::printf("host: running offscreen (no display). Take a screenshot with:\n"
                        "  build/bin/host --screenshot shot.png [--after MS] [--route NAME]\n");
    });
    return app.exec();
}
