// The root application headless: splash, intro, home shell, every route,
// tabs with their own stacks, notification taps and quick actions. Any
// warning in the log fails the test that caused it.
#include "fakes/test_main.h"
#include "fakes/explore_routes.h"
#include "fakes/fake_host_channels.h"
#include "fakes/fake_location_provider.h"
#include "fakes/fake_platform.h"
#include "fakes/fake_platform_views.h"
#include "fakes/fake_web_views.h"
#include "fakes/test_support.h"
#include "fakes/quick_support.h"

#include "app/app_main.h"
#include "app/app_root.h"
#include "core/navigation/app_route.h"
#include "core/navigation/app_routes.h"
#include "core/app_colors.h"
#include "core/l10n.h"
#include "core/prefs.h"
#include "features/quran/quran_routes.h"
#include "features/tools/tools_routes.h"
#include "screens/intro_state.h"
#include "screens/screen_pages.h"
#include "services/notification_tap.h"
#include "services/pending_route.h"

#include <QAccessible>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QQmlEngine>
#include <QQmlContext>
#include <QQmlExpression>
#include <QPointer>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;

namespace {
QStringList g_warnings;
QtMessageHandler g_previous = nullptr;

void failOnWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg)
        g_warnings << message;
    if (g_previous)
        g_previous(type, context, message);
}

QVariantMap json(const char *text)
{
    return QJsonDocument::fromJson(text).toVariant().toMap();
}


} // namespace

class TestAppScreens : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void firstStartShowsSplashThenIntro();
    void introDotsFollowTheFinger();
    void startButtonOnlyOnTheLastPage();
    void introFollowsRightToLeftSwipes();
    void secondStartGoesFromSplashToHome();
    void everyRouteOpensAndCloses();
    void presentSlidesAPageOverEverything();
    void screensGetTheirArgumentRecords();
    void tabsKeepTheirOwnStacks();
    void tabBarShowsTheActiveTab();
    void notificationTapOpensAboveTheTabs();
    void verseTapOpensChapterThenVerse();
    void tapDuringSplashWaitsForTheHomeShell();
    void quickActionsAtLaunchAndWhileRunning();
    void hostOpensARouteByName();
    void routeAskedForAgainTakesThePlaceOfItsPage();
    void routeBeforeTheRootSkipsTheSplash();
    void launchFrameShowsTheLaunchPage_data();
    void launchFrameShowsTheLaunchPage();
    void firstRunThemeSheetOverALaunchRouteClosesAlone();
    void languageChangeRestartsOnTheHomeShell();
    void screenReadersHearTheChosenLanguage_data();
    void screenReadersHearTheChosenLanguage();

private:
    void load();
    QQuickItem *find(const QString &name) const;
    QList<QQuickItem *> findAll(const QString &name) const;
    QQuickItem *waitFor(const QString &name, int timeoutMs = 30000) const;
    QQuickItem *top(const QString &stackName) const;
    int depth(const QString &stackName) const;
    void click(QQuickItem *item);
    // Drags across the page view by dx points and waits until it settles.
    void swipe(QQuickItem *pager, int dx);
    void back(const QString &stackName);
    QQuickItem *tabPage(int tab) const;

    std::unique_ptr<TestDataDir> m_data;
    std::unique_ptr<FakeHostChannels> m_host;
    // Location access granted: the dashboard's location alert covers the
    // whole window when access is refused.
    std::unique_ptr<FakeLocationProvider> m_location;
    // The mosque finder's search and the map's view, without network or host.
    std::unique_ptr<FakeHttpClient> m_http;
    std::unique_ptr<FakePlatformViews> m_views;
    std::unique_ptr<FakeWebViews> m_web;
    std::unique_ptr<QQuickView> m_view;
};

void TestAppScreens::initTestCase()
{
    g_previous = qInstallMessageHandler(failOnWarnings);
}

void TestAppScreens::init()
{
    g_warnings.clear();
    m_data = std::make_unique<TestDataDir>();
    m_host = std::make_unique<FakeHostChannels>();
    m_host->answer(u"sumavel/widgets"_s, u"setThemeColor"_s, true);
    m_host->answer(u"sumavel/widgets"_s, u"updateLocation"_s, true); // the dashboard's place name
    m_location = std::make_unique<FakeLocationProvider>();
    m_http = std::make_unique<FakeHttpClient>();
    m_http->handler = [](const HttpRequest &) {
        return HttpResponse{200, R"({"results": [{"name": "M", "geometry": {"location": {"lat": 21.5, "lng": 39.9}}}]})", {}};
    };
    m_views = std::make_unique<FakePlatformViews>();
    m_web = std::make_unique<FakeWebViews>();
    // The settings page writes its log, with the device's region and calendar, when it closes.
    m_host->answer(u"sumavel/device_info"_s, u"region"_s, QVariantMap{{u"code"_s, u"GB"_s}});
    m_host->answer(u"sumavel/device_info"_s, u"calendar"_s, QVariantMap{{u"calendar"_s, u"gregorian"_s}});
    AppRoot::instance().setHomeShown(false);
    NotificationTap::tapped().take();
    PendingRoute::pending().take();
}

void TestAppScreens::cleanup()
{
    releaseView(m_view);
    m_data.reset();
    m_host.reset();
    m_location.reset();
    m_http.reset();
    m_views.reset();
    m_web.reset();
    L10n::instance().setLanguage(u"en"_s);
    const QStringList warnings = g_warnings;
    g_warnings.clear();
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(u'\n')));
}

void TestAppScreens::load()
{
    m_view = std::make_unique<QQuickView>();
    const QString error = showRootApp(*m_view);
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

QList<QQuickItem *> TestAppScreens::findAll(const QString &name) const
{
    QList<QQuickItem *> found;
    collect(m_view ? m_view->rootObject() : nullptr, name, &found);
    return found;
}

QQuickItem *TestAppScreens::find(const QString &name) const
{
    return findShown(m_view ? m_view->rootObject() : nullptr, name);
}

QQuickItem *TestAppScreens::waitFor(const QString &name, int timeoutMs) const
{
    return waitForShown(m_view ? m_view->rootObject() : nullptr, name, timeoutMs);
}

QQuickItem *TestAppScreens::top(const QString &stackName) const
{
    const QList<QQuickItem *> stacks = findAll(stackName);
    return stacks.isEmpty() ? nullptr : stacks.first()->property("currentItem").value<QQuickItem *>();
}

int TestAppScreens::depth(const QString &stackName) const
{
    const QList<QQuickItem *> stacks = findAll(stackName);
    return stacks.isEmpty() ? -1 : stacks.first()->property("depth").toInt();
}

void TestAppScreens::click(QQuickItem *item)
{
    QVERIFY(item);
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, centre.toPoint());
}

void TestAppScreens::swipe(QQuickItem *pager, int dx)
{
    const QPoint from = pager->mapToScene({pager->width() / 2 - dx / 2.0, 300}).toPoint();
    QTest::mousePress(m_view.get(), Qt::LeftButton, {}, from);
    for (int step = 1; step <= 10; ++step)
        QTest::mouseMove(m_view.get(), from + QPoint(dx * step / 10, 0), 10);
    QTest::mouseRelease(m_view.get(), Qt::LeftButton, {}, from + QPoint(dx, 0), 10);
    QVERIFY(waitUntil([&] { return !pager->property("moving").toBool(); }));
}

void TestAppScreens::back(const QString &stackName)
{
    QQuickItem *page = top(stackName);
    QVERIFY(page);
    QList<QQuickItem *> buttons;
    collect(page, u"backButton"_s, &buttons);
    QVERIFY(!buttons.isEmpty() && buttons.first()->isVisible());
    const int before = depth(stackName);
    click(buttons.first());
    QVERIFY(waitUntil([&] { return depth(stackName) == before - 1; }));
}

QQuickItem *TestAppScreens::tabPage(int tab) const
{
    return top(u"tabNavigator"_s + QString::number(tab));
}

void TestAppScreens::firstStartShowsSplashThenIntro()
{
    QElapsedTimer clock;
    clock.start();
    load();
    // The splash's two seconds and its three-second cap on decoding start
    // while it loads: at least two seconds from before, at most the cap
    // from after (how long loading takes is the machine's business).
    const qint64 loadedAfter = clock.elapsed();
    QVERIFY(find(u"splashScreen"_s));
    QVERIFY(find(u"splashLogo"_s));
    QVERIFY(!Prefs::instance().isIntroShown());
    QVERIFY(waitFor(u"introScreen"_s, 4000 + int(loadedAfter)));
    const qint64 shownAfter = clock.elapsed();
    QVERIFY2(shownAfter >= 2000 && shownAfter - loadedAfter < 3300,
             qPrintable(QStringLiteral("%1 ms, loaded after %2 ms").arg(shownAfter).arg(loadedAfter)));
    QVERIFY(!find(u"splashScreen"_s)); // replaced, not covered
    QCOMPARE(depth(u"rootNavigator"_s), 1);
    QVERIFY(Prefs::instance().isIntroShown());
    QCOMPARE(find(u"introTitle"_s)->property("text").toString(), u"Prayer Timing"_s);
}

void TestAppScreens::introDotsFollowTheFinger()
{
    // The colour of each dot, from the page view's position.
    const QColor theme = Prefs::instance().themeInk();
    const QColor off = AppColors::introDeselect();
    QCOMPARE(IntroPagesModel::dotColor(2, 2.0, theme).rgba(), theme.rgba());
    QCOMPARE(IntroPagesModel::dotColor(3, 2.0, theme).rgba(), off.rgba());
    QCOMPARE(IntroPagesModel::dotColor(0, 5.0, theme).rgba(), off.rgba());
    const QColor half = IntroPagesModel::dotColor(1, 0.5, theme);
    QVERIFY(qAbs(half.redF() - (off.redF() + theme.redF()) / 2) < 0.01);
    QVERIFY(qAbs(half.greenF() - (off.greenF() + theme.greenF()) / 2) < 0.01);

    load();
    AppRoutes::instance().replaceRoot(ScreenPages::intro());
    QQuickItem *pager = waitFor(u"introPager"_s);
    QVERIFY(pager);
    QVERIFY(waitUntil([&] { return pager->width() > 0; }));
    // Halfway between the first two pages both dots are half lit.
    pager->setProperty("contentX", pager->width() * 0.5);
    const QColor dot0 = find(u"introDot0"_s)->property("color").value<QColor>();
    const QColor dot1 = find(u"introDot1"_s)->property("color").value<QColor>();
    QVERIFY(qAbs(dot0.redF() - dot1.redF()) < 0.01 && qAbs(dot0.blueF() - dot1.blueF()) < 0.01);
    QVERIFY(dot0 != theme && dot0 != off);
    QCOMPARE(find(u"introDot2"_s)->property("color").value<QColor>().rgba(), off.rgba());
    // A quarter of the way the first dot is still the brighter one.
    pager->setProperty("contentX", pager->width() * 0.25);
    const QColor quarter0 = find(u"introDot0"_s)->property("color").value<QColor>();
    QVERIFY(qAbs(quarter0.redF() - (off.redF() + (theme.redF() - off.redF()) * 0.75)) < 0.01);
}

void TestAppScreens::startButtonOnlyOnTheLastPage()
{
    load();
    AppRoutes::instance().replaceRoot(ScreenPages::intro());
    QQuickItem *pager = waitFor(u"introPager"_s);
    QVERIFY(pager);
    QVERIFY(waitUntil([&] { return pager->width() > 0; }));
    QVERIFY(!find(u"introStart"_s));

    const QStringList titles = {u"Prayer Timing"_s, u"Ramadan Timing"_s, u"Quran/AI Quran Chat"_s,
                                u"Color Theme Selection"_s, u"Qibla Compass"_s, u"Tasbih Counter"_s};
    for (int page = 0; page < 6; ++page) {
        pager->setProperty("contentX", pager->width() * page);
        QCOMPARE(find(u"introTitle"_s)->property("text").toString(), titles[page]);
        QCOMPARE(find(u"introStart"_s) != nullptr, page == 5);
    }
    // Back past halfway hides it again; short of halfway keeps it.
    pager->setProperty("contentX", pager->width() * 4.6);
    QVERIFY(find(u"introStart"_s));
    pager->setProperty("contentX", pager->width() * 4.4);
    QVERIFY(!find(u"introStart"_s));
    QCOMPARE(find(u"introDescription"_s)->property("text").toString(),
             u"Find the Qibla direction with precision, no matter where you are"_s);

    // Real swipes to the last page, then Start.
    pager->setProperty("contentX", 0);
    for (int i = 0; i < 6 && !find(u"introStart"_s); ++i)
        swipe(pager, -250);
    QQuickItem *start = find(u"introStart"_s);
    QVERIFY(start);
    QCOMPARE(find(u"introStartLabel"_s)->property("color").value<QColor>(), QColor(Qt::white));
    QCOMPARE(start->property("color").value<QColor>(), Prefs::instance().themeInk());
    click(find(u"introStartButton"_s));
    QVERIFY(waitFor(u"homeShell"_s));
    QVERIFY(!find(u"introScreen"_s));
    QCOMPARE(depth(u"rootNavigator"_s), 1);
    QVERIFY(AppRoot::instance().homeShown());
}

void TestAppScreens::introFollowsRightToLeftSwipes()
{
    L10n::instance().setLanguage(u"ar"_s);
    load();
    AppRoutes::instance().replaceRoot(ScreenPages::intro());
    QQuickItem *pager = waitFor(u"introPager"_s);
    QVERIFY(pager);
    QVERIFY(waitUntil([&] { return pager->width() > 0; }));
    const QColor theme = Prefs::instance().themeColor();
    QCOMPARE(find(u"introTitle"_s)->property("text").toString(), u"Prayer Timing"_s);
    QCOMPARE(find(u"introDot0"_s)->property("color").value<QColor>().rgba(), theme.rgba());
    // The first dot sits at the right edge, and the next page comes from the left.
    QVERIFY(find(u"introDot0"_s)->mapToScene({0, 0}).x() > find(u"introDot5"_s)->mapToScene({0, 0}).x());
    swipe(pager, 250);
    QCOMPARE(find(u"introTitle"_s)->property("text").toString(), u"Ramadan Timing"_s);
    QCOMPARE(find(u"introDot1"_s)->property("color").value<QColor>().rgba(), theme.rgba());
    QCOMPARE(find(u"introDot0"_s)->property("color").value<QColor>().rgba(), AppColors::introDeselect().rgba());
}

void TestAppScreens::secondStartGoesFromSplashToHome()
{
    // The intro was opened on the first start (and perhaps left early).
    Prefs::instance().setIntroShown();
    QElapsedTimer clock;
    clock.start();
    load();
    QVERIFY(find(u"splashScreen"_s));
    QVERIFY(waitFor(u"homeShell"_s));
    QVERIFY(clock.elapsed() >= 2000);
    QVERIFY(!find(u"introScreen"_s));
    QVERIFY(!find(u"splashScreen"_s));
    QCOMPARE(depth(u"rootNavigator"_s), 1);
}

void TestAppScreens::everyRouteOpensAndCloses()
{
    AppRoot::instance().setHomeShown(true);
    load();
    QVERIFY(waitFor(u"homeShell"_s));
    QVERIFY(waitUntil([&] { return tabPage(0) != nullptr; }));
    for (AppRoute route : allAppRoutes()) {
        const QString name = appRouteName(route);
        const bool inTab = !AppRoutes::hidesBottomBar(route);
        const QString stack = inTab ? u"tabNavigator0"_s : u"rootNavigator"_s;
        QObject *result = AppRoutes::instance().open(tabPage(0), route, false);
        QVERIFY2(result, qPrintable(name));
        QCOMPARE(depth(stack), 2);
        QQuickItem *page = top(stack);
        QVERIFY(page);
        QCOMPARE(page->x(), 0.0); // in place at once, no slide
        QVERIFY(!findAll(stack).value(0)->property("busy").toBool());
        const RoutePage built = AppRoutes::build(route);
        if (built.screenName() == u"PlaceholderScreen"_s) {
            QCOMPARE(page->objectName(), u"placeholderScreen"_s);
            QCOMPARE(page->property("name").toString(), name);
            QList<QQuickItem *> texts;
            collect(page, u"placeholderText"_s, &texts);
            QCOMPARE(texts.value(0)->property("text").toString(), name + u"\nnot ported yet"_s);
            QCOMPARE(texts.value(0)->property("color").value<QColor>().rgba(), QColor::fromRgbF(0, 0, 0, 0.54f).rgba());
            QList<QQuickItem *> titles;
            collect(page, u"barTitle"_s, &titles);
            QCOMPARE(titles.value(0)->property("text").toString(), name);
        }
        // Pages without a back button close through their own buttons.
        static const QHash<AppRoute, QString> ownClose{{AppRoute::rateApp, u"rateMaybeLater"_s},
                                                       {AppRoute::appUpdate, u"appUpdateNotNow"_s},
                                                       {AppRoute::privacy, u"privacyClose"_s}};
        if (ownClose.contains(route)) {
            QList<QQuickItem *> buttons;
            collect(page, ownClose.value(route), &buttons);
            QVERIFY2(!buttons.isEmpty(), qPrintable(name));
            click(buttons.first());
            QVERIFY2(waitUntil([&] { return depth(stack) == 1; }), qPrintable(name));
        } else if (route == AppRoute::quranAIChat) {
            // A new room asks before it closes; one opened without a
            // question may have said so in an alert.
            QQmlExpression close(qmlContext(page), page, u"Navigator.closeScreen(this)"_s);
            close.evaluate();
            QVERIFY(waitUntil([&] { return depth(stack) == 1; }));
            QList<QQuickItem *> ok;
            collect(m_view->contentItem(), u"toolsAlertButton_0"_s, &ok);
            if (!ok.isEmpty())
                click(ok.first());
            QVERIFY(waitUntil([&] {
                QList<QQuickItem *> alerts;
                collect(m_view->contentItem(), u"toolsAlert"_s, &alerts);
                return alerts.isEmpty();
            }));
        } else if (route == AppRoute::themeColor || route == AppRoute::soundList || route == AppRoute::addTasbih
                   || route == AppRoute::moreOptions) {
            // The theme sheet, the tone list and the tasbih editor have no back
            // button (they close through their own buttons), nor has the grid, a
            // tab's first page.
            QQmlExpression close(qmlContext(page), page, u"Navigator.closeScreen(this)"_s);
            close.evaluate();
            QVERIFY2(!close.hasError(), qPrintable(close.error().toString()));
            QVERIFY(waitUntil([&] { return depth(stack) == 1; }));
        } else {
            back(stack);
        }
        QCOMPARE(depth(stack), 1);
        QVERIFY2(g_warnings.isEmpty(), qPrintable(name + u": "_s + g_warnings.join(u'\n')));
    }
}

void TestAppScreens::presentSlidesAPageOverEverything()
{
    AppRoot::instance().setHomeShown(true);
    load();
    QVERIFY(waitFor(u"homeShell"_s));
    QVERIFY(AppRoutes::instance().present(tabPage(0), AppRoute::addTasbih));
    QQuickItem *presented = waitFor(u"presentedScreen"_s);
    QVERIFY(presented);
    QList<QQuickItem *> pages;
    collect(presented, u"addTasbihScreen"_s, &pages);
    QCOMPARE(pages.size(), 1);
    QVERIFY(find(u"homeShell"_s)); // still drawn below
    QCOMPARE(depth(u"rootNavigator"_s), 1);
}

void TestAppScreens::screensGetTheirArgumentRecords()
{
    // A feature screen receives its parsed record through the navigator and
    // QML unchanged, in a pushed and in a presented page.
    AppRoot::instance().setHomeShown(true);
    load();
    QVERIFY(waitFor(u"homeShell"_s));
    const RoutePage built = AppRoutes::routeTable().builder(AppRoute::quranDetail)(
        json(R"({"index": 18, "english_name": "Al-Kahf", "meaning": "m", "indexSura": 9})"));
    const RoutePage probe = RoutePage::of(u"tests/RouteArgsProbe.qml"_s, built.properties.value(u"routeArgs"_s));
    QVERIFY(probe.exists());
    QVERIFY(AppRoutes::instance().pushOnRoot(probe, false));
    QQuickItem *page = top(u"rootNavigator"_s);
    QCOMPARE(page->objectName(), u"routeArgsProbe"_s);
    const QVariant args = page->property("routeArgs");
    QCOMPARE(args.metaType(), QMetaType::fromType<QuranDetailArgs>());
    QCOMPARE(args.value<QuranDetailArgs>().indexQuran, 18);
    QCOMPARE(args.value<QuranDetailArgs>().title, u"Al-Kahf"_s);
    QCOMPARE(args.value<QuranDetailArgs>().selectedRow, 9);

    AddTasbihArgs edit;
    edit.edit = true;
    edit.index = 2;
    int saved = 0;
    edit.onSave = [&saved](const QVariantMap &) { ++saved; return true; };
    QVERIFY(AppRoutes::instance().presentPage(RoutePage::of(u"tests/RouteArgsProbe.qml"_s, QVariant::fromValue(edit))));
    QList<QQuickItem *> presented;
    collect(waitFor(u"presentedScreen"_s), u"routeArgsProbe"_s, &presented);
    QVERIFY(!presented.isEmpty());
    const AddTasbihArgs received = AddTasbihArgs::from(presented.first()->property("routeArgs"));
    QVERIFY(received.edit);
    QCOMPARE(received.index, 2);
    QVERIFY(received.onSave);
    received.onSave({});
    QCOMPARE(saved, 1);
}

void TestAppScreens::tabsKeepTheirOwnStacks()
{
    AppRoot::instance().setHomeShown(true);
    load();
    QVERIFY(waitFor(u"homeShell"_s));
    QVERIFY(waitUntil([&] { return tabPage(0) != nullptr; }));
    // settings opens inside the tab: the tab bar stays.
    AppRoutes::instance().open(tabPage(0), AppRoute::settings);
    QCOMPARE(depth(u"tabNavigator0"_s), 2);
    QCOMPARE(depth(u"rootNavigator"_s), 1);
    QVERIFY(find(u"tabBar"_s));
    // Another tab has its own stack; coming back finds the page again.
    click(find(u"tabButton2"_s));
    QCOMPARE(depth(u"tabNavigator2"_s), 1);
    QVERIFY(find(u"tabNavigator2"_s));
    QVERIFY(!find(u"tabNavigator0"_s));
    AppRoutes::instance().open(tabPage(2), AppRoute::moreOptions);
    QCOMPARE(depth(u"tabNavigator2"_s), 2);
    click(find(u"tabButton0"_s));
    QCOMPARE(depth(u"tabNavigator0"_s), 2);
    QCOMPARE(tabPage(0)->objectName(), u"settingsScreen"_s);
    QCOMPARE(depth(u"tabNavigator2"_s), 2);
    // qibla from inside the tab covers the tab bar.
    AppRoutes::instance().open(tabPage(0), AppRoute::qibla, true);
    QCOMPARE(depth(u"rootNavigator"_s), 2);
    QQuickItem *root = findAll(u"rootNavigator"_s).value(0);
    QVERIFY(root->property("busy").toBool()); // the slide-in runs
    QTRY_VERIFY(!root->property("busy").toBool());
    QCOMPARE(depth(u"tabNavigator0"_s), 2);
    QVERIFY(waitUntil([&] { return !find(u"tabBar"_s); }));
}

void TestAppScreens::tabBarShowsTheActiveTab()
{
    AppRoot::instance().setHomeShown(true);
    load();
    QVERIFY(waitFor(u"homeShell"_s));
    const QColor grey(0x76, 0x76, 0x76);
    const QColor theme = Prefs::instance().themeInk();
    const QStringList labels = {u"dashboard"_s, u"islamic_tools"_s, u"quran"_s, u"settings"_s};
    for (int tab = 0; tab < 4; ++tab) {
        QCOMPARE(find(u"tabLabel"_s + QString::number(tab))->property("text").toString(), L10n::instance().tr(labels[tab]));
        QCOMPARE(find(u"tabIcon"_s + QString::number(tab))->property("color").value<QColor>(), tab == 0 ? theme : grey);
    }
    QCOMPARE(find(u"tabBar"_s)->height(), 50.0);
    click(find(u"tabButton3"_s));
    QCOMPARE(find(u"tabIcon3"_s)->property("color").value<QColor>(), theme);
    QCOMPARE(find(u"tabIcon0"_s)->property("color").value<QColor>(), grey);
    // Each tab's first page: the dashboard, then its route's page, built
    // when the tab is first chosen and kept after.
    const QStringList pages = {u"moreOptionsScreen"_s, u"quranScreen"_s, u"settingsScreen"_s};
    for (int tab = 1; tab < 4; ++tab) {
        click(find(u"tabButton"_s + QString::number(tab)));
        QVERIFY(tabPage(tab));
        QCOMPARE(tabPage(tab)->objectName(), pages[tab - 1]);
    }
    click(find(u"tabButton0"_s));
    QCOMPARE(tabPage(3)->objectName(), pages[2]);
}

void TestAppScreens::notificationTapOpensAboveTheTabs()
{
    AppRoot::instance().setHomeShown(true);
    load();
    QVERIFY(waitFor(u"homeShell"_s));
    click(find(u"tabButton2"_s));
    QVERIFY(waitUntil([&] { return depth(u"rootNavigator"_s) == 1; }));
    NotificationTap::tapped().setValue(NotificationTap(json(R"({"screen_id": 1})")));
    QCOMPARE(depth(u"rootNavigator"_s), 2);
    QCOMPARE(top(u"rootNavigator"_s)->objectName(), u"prayerTimingsScreen"_s); // the daily timetable
    QVERIFY(!NotificationTap::tapped().value());
    QVERIFY(!find(u"tabBar"_s));
    // The next reminder tapped while its page is shown: shown anew, in place.
    const QPointer<QQuickItem> first = top(u"rootNavigator"_s);
    NotificationTap::tapped().setValue(NotificationTap(json(R"({"screen_id": 1})")));
    QCOMPARE(depth(u"rootNavigator"_s), 2);
    QCOMPARE(top(u"rootNavigator"_s)->objectName(), u"prayerTimingsScreen"_s);
    QTRY_VERIFY_WITH_TIMEOUT(first.isNull(), 30000); // deleted later, as a popped page
    back(u"rootNavigator"_s);
    QVERIFY(find(u"tabBar"_s));
    QVERIFY(find(u"tabNavigator2"_s)); // back on the tab that was shown
    // A tap without a screen opens nothing and is still taken.
    NotificationTap::tapped().setValue(NotificationTap(json(R"({"Alarm_Identifier": "A"})")));
    QCOMPARE(depth(u"rootNavigator"_s), 1);
    QVERIFY(!NotificationTap::tapped().value());
}

void TestAppScreens::verseTapOpensChapterThenVerse()
{
    AppRoot::instance().setHomeShown(true);
    load();
    QVERIFY(waitFor(u"homeShell"_s));
    QVERIFY(waitUntil([&] { return tabPage(0) != nullptr; }));
    NotificationTap::tapped().setValue(NotificationTap(json(
        R"({"index": "18", "english_name": "Al-Kahf", "meaning": "Read today's verse from the Quran", "indexSura": 9})")));
    QCOMPARE(depth(u"rootNavigator"_s), 3);
    QCOMPARE(top(u"rootNavigator"_s)->objectName(), u"quranDetailScreen"_s);
    // Tomorrow's verse tapped while today's is read takes its place.
    const QPointer<QQuickItem> first = top(u"rootNavigator"_s);
    NotificationTap::tapped().setValue(NotificationTap(json(
        R"({"index": "2", "english_name": "Al-Baqarah", "meaning": "Read today's verse from the Quran", "indexSura": 255})")));
    QCOMPARE(depth(u"rootNavigator"_s), 3);
    QCOMPARE(top(u"rootNavigator"_s)->objectName(), u"quranDetailScreen"_s);
    QTRY_VERIFY_WITH_TIMEOUT(first.isNull(), 30000); // deleted later, as a popped page
    back(u"rootNavigator"_s);
    QCOMPARE(top(u"rootNavigator"_s)->objectName(), u"quranScreen"_s);
    back(u"rootNavigator"_s);
    QCOMPARE(depth(u"rootNavigator"_s), 1);
    QVERIFY(find(u"tabBar"_s));
}

void TestAppScreens::tapDuringSplashWaitsForTheHomeShell()
{
    Prefs::instance().setIntroShown();
    load();
    QVERIFY(find(u"splashScreen"_s));
    NotificationTap::tapped().setValue(NotificationTap(json(R"({"screen_id": "8"})")));
    QTest::qWait(200);
    QVERIFY(NotificationTap::tapped().value()); // waits
    QCOMPARE(depth(u"rootNavigator"_s), 1);
    QVERIFY(waitUntil([&] { return depth(u"rootNavigator"_s) == 2; }));
    QVERIFY(find(u"homeShell"_s) == nullptr); // covered by the opened page
    QCOMPARE(top(u"rootNavigator"_s)->objectName(), u"duaScreen"_s);
    QVERIFY(!NotificationTap::tapped().value());
}

void TestAppScreens::quickActionsAtLaunchAndWhileRunning()
{
    // The action that launched the app waits for the home shell's first frame.
    PendingRoute::pending().setValue(AppRoute::ramadanTimings);
    AppRoot::instance().setHomeShown(true);
    load();
    QVERIFY(waitUntil([&] { return depth(u"rootNavigator"_s) == 2; }));
    QCOMPARE(top(u"rootNavigator"_s)->objectName(), u"ramadanTimingsScreen"_s);
    QVERIFY(!PendingRoute::pending().value());
    // The chosen tab fills in behind the page once it is shown (the others
    // when first chosen): back, the dashboard is there.
    QVERIFY(waitUntil([&] { return depth(u"tabNavigator0"_s) == 1; }));
    for (int tab = 1; tab < 4; ++tab)
        QCOMPARE(depth(u"tabNavigator"_s + QString::number(tab)), 0);
    back(u"rootNavigator"_s);
    QVERIFY(tabPage(0));
    QCOMPARE(tabPage(0)->objectName(), u"dashboardScreen"_s);
    // One used while the app runs opens at once.
    PendingRoute::pending().setValue(AppRoute::qibla);
    QCOMPARE(depth(u"rootNavigator"_s), 2);
    QCOMPARE(top(u"rootNavigator"_s)->objectName(), u"qiblaScreen"_s);
}

void TestAppScreens::hostOpensARouteByName()
{
    load();
    QVERIFY(find(u"splashScreen"_s));
    QVERIFY(!AppMain::openRoute(u"nowhere"_s));
    QVERIFY(AppMain::openRoute(u"zakat"_s));
    QVERIFY(waitUntil([&] { return depth(u"rootNavigator"_s) == 2; }));
    QCOMPARE(top(u"rootNavigator"_s)->objectName(), u"zakatCalculatorScreen"_s);
    back(u"rootNavigator"_s);
    QVERIFY(find(u"homeShell"_s));
    // The splash is gone for good: its timer opens nothing later.
    QTest::qWait(2300);
    QCOMPARE(depth(u"rootNavigator"_s), 1);
    QVERIFY(find(u"homeShell"_s));
    // A route's argument (the host's --route-args) travels with it and is used once.
    const QVariantMap args{{u"title"_s, u"Privacy"_s}, {u"url"_s, u"https://example.org"_s}};
    QVERIFY(AppMain::openRoute(u"webView"_s, args));
    QVERIFY(waitUntil([&] { return depth(u"rootNavigator"_s) == 2; }));
    QCOMPARE(top(u"rootNavigator"_s)->objectName(), u"webViewScreen"_s);
    QCOMPARE(top(u"rootNavigator"_s)->property("title").toString(), u"Privacy"_s);
    QVERIFY(!PendingRoute::pendingArgs().isValid());
}

// A route asked for again while its page is on top (a later launch handed
// over, a quick action used twice) takes that page's place, with its new
// argument: the stack does not grow and the page it replaced is destroyed.
// Another route goes above it, and Back goes down the stack as before.
void TestAppScreens::routeAskedForAgainTakesThePlaceOfItsPage()
{
    load();
    QVERIFY(AppMain::openRoute(u"zakat"_s));
    QVERIFY(waitUntil([&] { return depth(u"rootNavigator"_s) == 2; }));
    QPointer<QQuickItem> first = top(u"rootNavigator"_s);
    QCOMPARE(first->objectName(), u"zakatCalculatorScreen"_s);
    for (int i = 0; i < 3; ++i)
        QVERIFY(AppMain::openRoute(u"zakat"_s));
    // Deleted later, as a page that is popped.
    QTRY_VERIFY_WITH_TIMEOUT(!first, 30000);
    QCOMPARE(depth(u"rootNavigator"_s), 2);
    QCOMPARE(top(u"rootNavigator"_s)->objectName(), u"zakatCalculatorScreen"_s);
    // Another route takes the place of what the earlier hand-over opened,
    // rather than piling up on it.
    const QPointer<QQuickItem> zakat = top(u"rootNavigator"_s);
    QVERIFY(AppMain::openRoute(u"webView"_s, QVariantMap{{u"title"_s, u"Privacy"_s}, {u"url"_s, u"https://example.org"_s}}));
    QVERIFY(waitUntil([&] {
        const QQuickItem *shown = top(u"rootNavigator"_s);
        return shown && shown->property("title").toString() == u"Privacy"_s;
    }));
    QPointer<QQuickItem> privacy = top(u"rootNavigator"_s);
    QCOMPARE(depth(u"rootNavigator"_s), 2);
    QTRY_VERIFY_WITH_TIMEOUT(!zakat, 30000);
    QVERIFY(AppMain::openRoute(u"webView"_s, QVariantMap{{u"title"_s, u"Terms"_s}, {u"url"_s, u"https://example.org/terms"_s}}));
    QTRY_VERIFY_WITH_TIMEOUT(!privacy, 30000);
    QCOMPARE(depth(u"rootNavigator"_s), 2);
    QCOMPARE(top(u"rootNavigator"_s)->property("title").toString(), u"Terms"_s);
    // Left, the page goes as any other.
    const QPointer<QQuickItem> terms = top(u"rootNavigator"_s);
    back(u"rootNavigator"_s);
    QCOMPARE(depth(u"rootNavigator"_s), 1);
    QVERIFY(find(u"homeShell"_s));
    QTRY_VERIFY_WITH_TIMEOUT(!terms, 30000);
}

// The host's --route is known before the root is built: the root starts on
// the home shell, which opens the page above its tabs; no splash is made.
void TestAppScreens::routeBeforeTheRootSkipsTheSplash()
{
    QVERIFY(AppMain::openRoute(u"zakat"_s));
    load();
    QVERIFY(!find(u"splashScreen"_s));
    QVERIFY(waitUntil([&] { return depth(u"rootNavigator"_s) == 2; }));
    QCOMPARE(top(u"rootNavigator"_s)->objectName(), u"zakatCalculatorScreen"_s);
    QVERIFY(!find(u"splashScreen"_s));
    back(u"rootNavigator"_s);
    QVERIFY(waitUntil([&] { return tabPage(0) != nullptr; }));
    QCOMPARE(tabPage(0)->objectName(), u"dashboardScreen"_s);
    // The next root built in this process starts as usual again.
    releaseView(m_view);
    AppRoot::instance().setHomeShown(false);
    load();
    QVERIFY(find(u"splashScreen"_s));
}

// Work held until the launch's page is drawn (the notification queue, the
// host's window icon) runs after the first frame of a plain launch, and after
// the frame that shows the page of a launch straight to a page, not after the
// home shell's own first frame before it.
void TestAppScreens::launchFrameShowsTheLaunchPage_data()
{
    QTest::addColumn<QString>("route");
    QTest::addColumn<QString>("page");
    QTest::addColumn<int>("depth");
    QTest::newRow("plain launch") << QString() << u"splashScreen"_s << 1;
    QTest::newRow("straight to a page") << u"zakat"_s << u"zakatCalculatorScreen"_s << 2;
}

void TestAppScreens::launchFrameShowsTheLaunchPage()
{
    QFETCH(QString, route);
    QFETCH(QString, page);
    QFETCH(int, depth);
    if (!route.isEmpty())
        QVERIFY(AppMain::openRoute(route));
    m_view = std::make_unique<QQuickView>();
    int runs = 0;
    QString shown;
    int shownDepth = 0;
    AppMain::afterLaunchFrame(m_view.get(), m_view.get(), [&] {
        ++runs;
        shown = top(u"rootNavigator"_s) ? top(u"rootNavigator"_s)->objectName() : QString();
        shownDepth = this->depth(u"rootNavigator"_s);
    });
    const QString error = showRootApp(*m_view);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(waitUntil([&] { return runs > 0; }));
    QCOMPARE(shown, page);
    QCOMPARE(shownDepth, depth);
    // Once only, whatever is drawn next.
    m_view->contentItem()->update();
    QTest::qWait(100);
    QCOMPARE(runs, 1);
}

void TestAppScreens::firstRunThemeSheetOverALaunchRouteClosesAlone()
{
    // A first launch straight into the login page (the host's --route login):
    // the first-run theme sheet comes a moment later, over the login page.
    load();
    Prefs::instance().remove(u"showThemePopup"_s);
    QVERIFY(AppMain::openRoute(u"login"_s));
    QVERIFY(waitUntil([&] { return depth(u"rootNavigator"_s) == 2; }));
    QPointer<QQuickItem> login = top(u"rootNavigator"_s);
    QVERIFY(login);
    QCOMPARE(login->objectName(), u"loginScreen"_s);
    QQuickItem *sheet = waitFor(u"themeColorScreen"_s);
    QVERIFY(sheet);
    QVERIFY(waitForStill(m_view->rootObject()));
    QQuickItem *button = waitFor(u"applyDefaultButton"_s);
    QVERIFY(button);
    // The sheet slides up; tap the button where it comes to rest.
    QVERIFY(waitUntil([&] {
        const QPointF at = button->mapToScene(QPointF(0, button->height()));
        QTest::qWait(50);
        return button->mapToScene(QPointF(0, button->height())) == at && at.y() <= m_view->height();
    }));
    click(button);

    QVERIFY(waitUntil([&] { return !find(u"themeColorScreen"_s); }));
    QCOMPARE(Prefs::instance().themeColorName(), u"ThemeColor14"_s);
    // Whatever the sheet's closing sets in motion has settled.
    QTest::qWait(500);
    QVERIFY(waitForStill(m_view->rootObject()));
    QVERIFY2(login, "the login page was destroyed");
    QCOMPARE(depth(u"rootNavigator"_s), 2);
    QCOMPARE(top(u"rootNavigator"_s), login.data());
    QVERIFY(shown(login));
}

void TestAppScreens::languageChangeRestartsOnTheHomeShell()
{
    AppRoot::instance().setHomeShown(true);
    load();
    QPointer<QQuickItem> shell = waitFor(u"homeShell"_s);
    QVERIFY(shell);
    QVERIFY(find(u"tabButton0"_s)->mapToScene({0, 0}).x() < find(u"tabButton3"_s)->mapToScene({0, 0}).x());
    AppRoutes::instance().open(tabPage(0), AppRoute::qibla);
    QCOMPARE(depth(u"rootNavigator"_s), 2);

    L10n::instance().setLanguage(u"ar"_s);
    QTRY_VERIFY(shell.isNull()); // qWait also runs the deferred deletes
    QVERIFY(waitFor(u"homeShell"_s));
    QVERIFY(!find(u"splashScreen"_s));
    QCOMPARE(depth(u"rootNavigator"_s), 1); // pages opened before are gone
    // Right to left: the first tab sits at the right edge.
    QVERIFY(find(u"tabButton0"_s)->mapToScene({0, 0}).x() > find(u"tabButton3"_s)->mapToScene({0, 0}).x());

    shell = find(u"homeShell"_s);
    Prefs::instance().setThemeColorName(u"ThemeColor3"_s);
    QTRY_VERIFY(shell.isNull()); // qWait also runs the deferred deletes
    QVERIFY(waitFor(u"homeShell"_s));
    QCOMPARE(find(u"tabIcon0"_s)->property("color").value<QColor>(), Prefs::instance().themeInk());
}

// The names that screen readers give icon-only controls come from the
// chosen language's table, as the shown texts do.
void TestAppScreens::screenReadersHearTheChosenLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<AppRoute>("route");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("name");
    QTest::newRow("English, back") << u"en"_s << AppRoute::prayerTimings << u"backButton"_s << u"Back"_s;
    QTest::newRow("Arabic, back") << u"ar"_s << AppRoute::prayerTimings << u"backButton"_s << u"رجوع"_s;
    QTest::newRow("Arabic, next month") << u"ar"_s << AppRoute::monthlyPrayerTimings << u"nextMonth"_s << u"التالي"_s;
    QTest::newRow("Urdu, previous month") << u"ur"_s << AppRoute::monthlyPrayerTimings << u"previousMonth"_s
                                          << u"پچھلا"_s;
}

void TestAppScreens::screenReadersHearTheChosenLanguage()
{
    QFETCH(QString, language);
    QFETCH(AppRoute, route);
    QFETCH(QString, item);
    QFETCH(QString, name);
    L10n::instance().setLanguage(language);
    AppRoot::instance().setHomeShown(true);
    load();
    QVERIFY(waitFor(u"homeShell"_s));
    QVERIFY(openRoute(m_view->rootObject(), route));
    QQuickItem *control = waitFor(item);
    QVERIFY2(control, qPrintable(item));
    QAccessibleInterface *reader = QAccessible::queryAccessibleInterface(control);
    QVERIFY(reader);
    QCOMPARE(reader->role(), QAccessible::Button);
    QCOMPARE(reader->text(QAccessible::Name), name);
}

SUMAVEL_TEST_MAIN(TestAppScreens)
#include "tst_app_screens.moc"
