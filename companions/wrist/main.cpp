// wrist: the watch companion on the desktop, in a watch-sized window or
// rendered to a PNG snapshot. It asks the host for the prayer settings over
// a local socket, keeps the last ones in its own store and computes the
// times itself.
#include "base/log_categories.h"
#include "build_settings.h"
#include "base/quick/idle_probe.h"
#include "base/system_zone.h"
#include "device_time.h"
#include "extension_delegate.h"
#include "harness_options.h"
#include "interface_controller.h"
#include "mosque_lists.h"
#include "prayer_times_controller.h"
#include "tasbih_controller.h"
#include "watch_session.h"
#include "wrist_pages.h"
#include "wrist_store.h"

#include "base/private_files.h"
#include "base/quick/snapshot.h"
#include "base/watch_socket.h"

#include <QDir>
#include <QGuiApplication>
#include <QLocale>
#include <QQuickItem>
#include <QQuickView>
#include <QTimeZone>
#include <cstdio>

namespace {
const QString kPlacesBase = QStringLiteral("SUMAVEL_PLACES_BASE_URL");

// An empty result accepts the value, otherwise the result is the error text. Text that is no
// integer fails through ok, as toInt would return 0 for it, which is a real page.
QString checkPage(const QString &value)
{
    bool ok = false;
    const int page = value.toInt(&ok);
    return ok && page >= 0 && page < WristPages::kPageCount
        ? QString()
        : QStringLiteral("--page needs 0 to %1, got '%2'").arg(WristPages::kPageCount - 1).arg(value);
}

// Follows the same convention as checkPage: empty means accepted. The name ends at the first '=',
// so the value may contain more of them.
QString checkSetting(const QString &value)
{
    const qsizetype eq = value.indexOf(QLatin1Char('='));
    // Covers both a missing '=' (-1) and an empty name (0).
    if (eq <= 0)
        return QStringLiteral("--setting needs NAME=VALUE, got '%1'").arg(value);
    if (value.left(eq) != kPlacesBase)
        return QStringLiteral("--setting: only %1 can be set").arg(kPlacesBase);
    // Strict parsing refuses malformed text that the default tolerant mode would try to repair.
    // The host is tested separately because a URL can be valid without one.
    const QUrl url(value.mid(eq + 1), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()
        || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        return QStringLiteral("--setting: %1 needs an http or https address").arg(kPlacesBase);
    return {};
}
} // namespace

// Sets up in dependency order: options, then clock and locale, then store, delegate and screens,
// then the session and the view. Returns 2 for bad arguments, 1 when the view cannot be loaded,
// and otherwise the event loop's result.
int main(int argc, char *argv[])
{
    // What this process creates in the data folder is the user's alone.
    PrivateFiles::restrictNewFiles();
    // Has to come before the application object, whose constructor already selects the platform
    // plugin.
    const bool offscreen = harness::prepareOffscreen(argc, argv);
    QGuiApplication app(argc, argv);
    keepLogLinesPlain();
    SystemZone::instance(); // looked up once, then on the system's zone changes
    QGuiApplication::setApplicationName(QStringLiteral("wrist"));
    QGuiApplication::setOrganizationName(QStringLiteral("Sumavel"));

    HarnessParser parser(QStringLiteral("wrist"),
                         QStringLiteral("The watch companion of Sumavel: the next prayer, the day's times, the nearest\n"
                                        "mosques and a tasbih counter, from the settings the host running on the same\n"
                                        "data folder sends."));
    parser.addValueFlag(QStringLiteral("--page"), QStringLiteral("N"), checkPage,
                        QStringLiteral("The page shown first: 0 next prayer, 1 day list, 2 mosques, 3 tasbih."));
    parser.addValueFlag(QStringLiteral("--setting"), QStringLiteral("NAME=VALUE"), checkSetting,
                        QStringLiteral("Replaces the places address %1 (http or https) for this run; keys cannot "
                                       "be set this way.").arg(kPlacesBase));
    QString error;
    const auto parsed = parser.parse(app.arguments().mid(1), &error);
    if (!parsed) {
        // Errors go to stderr, while help and version go to stdout and return 0, so their output
        // can be piped.
        std::fprintf(stderr, "wrist: %s\n%s\n", qPrintable(error), qPrintable(parser.usage()));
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
    // Made absolute because both the store's path and the socket's name are derived from it.
    const QString dataDir = QDir(options.dataDir.isEmpty() ? harness::defaultDataDir() : options.dataDir).absolutePath();
    // Set before the screens exist, since a default-constructed QLocale takes the default in force
    // at that moment.
    if (!options.locale.isEmpty())
        QLocale::setDefault(QLocale(options.locale));
    // The clock is fixed before the delegate and the screens are built, so they do not start on
    // the real time and then jump.
    if (options.now)
        companion::DeviceTime::fix(*options.now, SystemZone::instance().zone());
    QUrl placesBase(QString::fromUtf8(BuildSettings::placesBaseUrl));
    // Takes everything after the first '=', matching the cut in checkSetting: "A=b=c" gives "b=c".
    if (options.has(QStringLiteral("--setting")))
        placesBase = QUrl(options.value(QStringLiteral("--setting")).section(QLatin1Char('='), 1, -1));

    // These objects hold plain pointers to the ones declared before them. Locals are destroyed in
    // reverse order, so the store and the delegate outlive the screens that use them; keep this
    // order when adding one.
    WristStore store(WristStore::pathIn(dataDir));
    ExtensionDelegate delegate(&store);
    InterfaceController nextPrayer(&delegate);
    PrayerTimesController dayList(&delegate);
    MosqueLists mosques(&delegate, &store, placesBase, QString::fromUtf8(BuildSettings::placesApiKey));
    TasbihController tasbih(&store);
    WristPages pages(&nextPrayer, &dayList, &mosques, &tasbih);
    // No check of the conversion here: form and range are the business of checkPage.
    if (options.has(QStringLiteral("--page")))
        pages.setCurrentPage(options.value(QStringLiteral("--page")).toInt());

    WatchSession session(watchSocketName(dataDir));
    // Called only after the screens are built, because a signal the delegate emits before they
    // have connected to it would be lost to them.
    delegate.applicationDidFinishLaunching(&session);
    // Background tasks: the desktop hands the watch none, so there is
    // nothing to complete.

    QQuickView view;
    view.setTitle(QStringLiteral("Sumavel"));
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.setColor(Qt::black);
    // Must precede setSource, which creates the root object and hands it these values. The cast to
    // QObject gives the variant a type that QML can use.
    view.setInitialProperties({{QStringLiteral("pages"), QVariant::fromValue(static_cast<QObject *>(&pages))}});
    view.setSource(QUrl(QStringLiteral("qrc:/wrist/WristView.qml")));
    // A missing or faulty QML file shows up here rather than as an exception, so without this test
    // an empty window would stay open.
    if (view.status() != QQuickView::Ready || !view.rootObject()) {
        std::fprintf(stderr, "wrist: the watch's view cannot be loaded\n");
        return 1;
    }
    view.resize(198, 242);
    // A minimized window counts as not shown, just like a hidden one. The view is declared after
    // the pages and so is destroyed first, which keeps the captured reference valid.
    QObject::connect(&view, &QWindow::visibilityChanged, &pages, [&pages](QWindow::Visibility visibility) {
        pages.setShown(visibility != QWindow::Hidden && visibility != QWindow::Minimized);
    });
    view.show();
    // States the shown state outright instead of relying on the signal, so true may be reported
    // twice.
    pages.setShown(true);
    IdleProbe::install(&view, "wrist");
    if (!options.screenshot.isEmpty())
        harness::takeSnapshot(&view, view.rootObject(), QStringLiteral("wrist"), options.screenshot,
                              options.dumpTexts, options.afterMs,
                              // Connected to the phone: its answer is in the picture,
                              // with the countdown the timer shows at its next tick.
                              [&] {
                                  // Without a phone there is no answer to wait for, so the picture
                                  // need not be held back.
                                  if (!session.isConnected())
                                      return true;
                                  // An answer may leave the delegate without a due time, and then
                                  // no countdown ever appears; it is waited for only when there is
                                  // one.
                                  return delegate.answered()
                                         && (!delegate.prayerDate() || !nextPrayer.timeLeft().isEmpty());
                              });
    else if (offscreen)
        std::printf("wrist: running offscreen (no display). Take a screenshot with:\n"
                    "  build/bin/wrist --screenshot wrist.png [--page N]\n");
    return app.exec();
}
