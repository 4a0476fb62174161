// glance: the home-screen widget on the desktop, in its own small window or
// rendered to a PNG snapshot. It reads the prayer settings the host keeps in
// the app group of the data folder and computes today's times itself.
#include "base/log_categories.h"
#include "desktop_position_source.h"
#include "base/system_zone.h"
#include "device_time.h"
#include "glance_store.h"
#include "harness_options.h"
#include "base/private_files.h"
#include "base/quick/snapshot.h"
#include "today_view_controller.h"
#include "url_opener.h"
#include "widget_host.h"

#include <QDir>
#include <QGuiApplication>
#include <QLocale>
#include <QQuickItem>
#include <QQuickView>
#include <QTimeZone>
#include <cstdio>

// The order of the set-up matters: the data folder, locale, clock and position source are all in
// place before the controller is used, because stores and the location manager take them over when
// they are made. Returns 2 for a bad command line, 1 when the view cannot be loaded, and otherwise
// the event loop's result.
int main(int argc, char *argv[])
{
    // What this process creates in the data folder is the user's alone.
    PrivateFiles::restrictNewFiles();
    // Has to run before QGuiApplication is constructed, since the constructor chooses the platform
    // plugin.
    const bool offscreen = harness::prepareOffscreen(argc, argv);
    QGuiApplication app(argc, argv);
    keepLogLinesPlain();
    SystemZone::instance(); // looked up once, then on the system's zone changes
    QGuiApplication::setApplicationName(QStringLiteral("glance"));
    QGuiApplication::setOrganizationName(QStringLiteral("Sumavel"));

    HarnessParser parser(QStringLiteral("glance"),
                         QStringLiteral("The home-screen widget of Sumavel: today's prayer times at the user's place,\n"
                                        "from the prayer settings the host keeps in the data folder."));
    parser.addValueFlag(QStringLiteral("--position"), QStringLiteral("LAT,LON"), harness::checkPosition,
                        QStringLiteral("The device's position in degrees; with it location access is granted, "
                                       "without it denied."));
    parser.addSwitch(QStringLiteral("--touch"), QStringLiteral("One touch on the widget after its first frame "
                                                               "(opens the app through its link)."));
    QString error;
    const auto parsed = parser.parse(app.arguments().mid(1), &error);
    // Errors go to stderr with the usage text, while help and version go to stdout and end with 0.
    // All three leave before any store or window is made.
    if (!parsed) {
        std::fprintf(stderr, "glance: %s\n%s\n", qPrintable(error), qPrintable(parser.usage()));
        return 2;
    }
    const HarnessOptions &options = *parsed;
    if (options.help) {
        std::printf("%s", qPrintable(parser.help()));
        return 0;
    }
    if (options.version) {
        std::printf("%s\n", qPrintable(parser.versionText()));
        return 0;
    }

    harness::keepQmlCacheIn(options);
    // A relative folder is made absolute here, against the current directory. The stores made
    // below copy this path, so it must be set first.
    GlanceStore::setDataDir(QDir(options.dataDir.isEmpty() ? harness::defaultDataDir() : options.dataDir).absolutePath());
    // The default reaches only QLocale objects made after this line.
    if (!options.locale.isEmpty())
        QLocale::setDefault(QLocale(options.locale));
    // Fixed before the position below, whose time stamp is read from the same clock.
    if (options.now)
        companion::DeviceTime::fix(*options.now, SystemZone::instance().zone());

    // The device's position: the fix given, with the permission granted.
    std::optional<QGeoPositionInfo> fix;
    if (const auto position = harness::parsePosition(options.value(QStringLiteral("--position"))))
        fix = QGeoPositionInfo(QGeoCoordinate(position->first, position->second), companion::DeviceTime::now());
    DesktopPositionSource positions(fix);
    // setInstance keeps only the pointer. The object lives on this stack frame until exec() has
    // returned, and it is set before LocationManager::shared() can take the fallback source.
    PositionSource::setInstance(&positions);

    DesktopUrlOpener opener;
    // Declared before the view, so it is destroyed after it: the QML scene does not outlive the
    // object it is bound to.
    TodayViewController widget(GlanceStore::appGroup(), GlanceStore::own(), &opener);

    QQuickView view;
    view.setTitle(QStringLiteral("Sumavel"));
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    // Initial properties are applied while the root object is created, so they must be given
    // before setSource. Bindings then find the widget from their first evaluation.
    view.setInitialProperties({{QStringLiteral("widget"), QVariant::fromValue(static_cast<QObject *>(&widget))}});
    view.setSource(QUrl(QStringLiteral("qrc:/glance/GlanceView.qml")));
    // A qrc source is loaded synchronously, so the outcome can be tested right away.
    if (view.status() != QQuickView::Ready || !view.rootObject()) {
        std::fprintf(stderr, "glance: the widget's view cannot be loaded\n");
        return 1;
    }
    // With SizeRootObjectToView this also sets the size of the root item, and so of the snapshot's
    // content.
    view.resize(360, 180);

    WidgetHost host(&view, &widget);
    host.start();
    view.show();
    if (options.has(QStringLiteral("--touch")))
        host.touchAfterFirstFrame();
    // The view has been shown by now, so there is a scene to capture. Offscreen without a
    // screenshot the program keeps running, and the hint tells the user why no window appears.
    if (!options.screenshot.isEmpty())
        harness::takeSnapshot(&view, view.rootObject(), QStringLiteral("glance"), options.screenshot,
                              options.dumpTexts, options.afterMs);
    else if (offscreen)
        std::printf("glance: running offscreen (no display). Take a screenshot with:\n"
                    "  build/bin/glance --screenshot glance.png [--position LAT,LON]\n");
    return app.exec();
}
