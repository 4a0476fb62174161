// The feature grid: the remote switches in their order, the geometry, and
// on the screen the busy flag, switches arriving while it shows and the
// profile tile's three ways.
#include "fakes/test_main.h"
#include "fakes/fake_cloud.h"
#include "fakes/fake_host_channels.h"
#include "fakes/fake_location_provider.h"
#include "fakes/quick_support.h"
#include "fakes/test_support.h"
#include "features/app_settings/settings_fakes.h"

#include "app/app_root.h"
#include "core/navigation/app_routes.h"
#include "core/l10n.h"
#include "core/network_guard.h"
#include "core/prefs.h"
#include "core/remote_config_service.h"
#include "features/finder/more_options_state.h"

#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickView>
#include <QSignalSpy>
#include <QtTest>
#include <qcoro/qcorotask.h>

using namespace Qt::StringLiterals;

// Checks the feature grid on two levels: the static rules of MoreOptionsState and GridGeometry
// without a window, and the running QML screen in a real view. The data-driven tests write
// switches to Prefs and read visibleIndices back, or hand widths to forWidth. The screen tests
// start with openGrid, reach the state object through grid, tap through its meta-object and watch
// the opening signal with a spy. init sets up fresh fakes, and cleanup takes them down after the
// view, whose screens may still call on them.
class TestMoreOptions : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void switchesHideTiles_data();
    void switchesHideTiles();
    void geometry_data();
    void geometry();

    void gridShowsTilesAndFollowsSwitches();
    void busyFlagLetsOneTapOpenOneScreen();
    void profileTileChoosesItsScreen();

private:
    void openGrid();
    MoreOptionsState *grid() const;
    QList<QQuickItem *> shownTiles() const;
    void tapTile(int index);
    // The expression runs in the page's own QML context with the page as its scope object, so
    // Navigator resolves as it does in the page's QML and the page itself is the screen that gets
    // closed.
    static void closePage(QQuickItem *page)
    {
        QQmlExpression close(qmlContext(page), page, u"Navigator.closeScreen(this)"_s);
        close.evaluate();
    }

    // Members are destroyed in reverse order of declaration, so the view goes first and the data
    // directory last even without cleanup. Keep that order when adding a fake.
    std::unique_ptr<TestDataDir> m_data;
    std::unique_ptr<FakeHostChannels> m_host;
    std::unique_ptr<FakeLocationProvider> m_location;
    std::unique_ptr<RecordingAnalytics> m_analytics;
    std::unique_ptr<QQuickView> m_view;
};

void TestMoreOptions::init()
{
    m_data = std::make_unique<TestDataDir>();
    m_host = std::make_unique<FakeHostChannels>();
    m_host->answer(u"sumavel/widgets"_s, u"setThemeColor"_s, true);
    m_host->answer(u"sumavel/widgets"_s, u"updateLocation"_s, true);
    m_location = std::make_unique<FakeLocationProvider>();
    m_analytics = std::make_unique<RecordingAnalytics>();
    // The check is a coroutine that answers true at once, so the tests don't depend on the network
    // state of the machine.
    NetworkGuard::setCheck([]() -> QCoro::Task<bool> { co_return true; });
}

void TestMoreOptions::cleanup()
{
    releaseView(m_view);
    // An empty function takes the always-true check out again, so it doesn't outlive the test. The
    // fakes then go in the reverse of the order in which init made them.
    NetworkGuard::setCheck({});
    m_analytics.reset();
    m_location.reset();
    m_host.reset();
    m_data.reset();
}

// Each row gives the stored switches and the indices in the full tile list that they hide. The
// spelling that counts differs by switch: the assistant goes on YES but not on yes, the books on
// Yes but not on YES, the partner on No but not on no, and education even on yEs. One shared
// comparison for all of them would break some of these rows.
void TestMoreOptions::switchesHideTiles_data()
{
    QTest::addColumn<QVariantMap>("switches");
    QTest::addColumn<QList<int>>("hidden");
    QTest::newRow("none") << QVariantMap() << QList<int>();
    QTest::newRow("assistant and books")
        << QVariantMap{{u"DisableQuranAI"_s, u"YES"_s}, {u"ios_disabled_booksLib"_s, u"Yes"_s}} << QList<int>{5, 17};
    QTest::newRow("books in capitals stay") << QVariantMap{{u"ios_disabled_booksLib"_s, u"YES"_s}} << QList<int>();
    QTest::newRow("partner No") << QVariantMap{{u"ios_dorvexa_enabled"_s, u"No"_s}} << QList<int>{20};
    QTest::newRow("partner no stays") << QVariantMap{{u"ios_dorvexa_enabled"_s, u"no"_s}} << QList<int>();
    QTest::newRow("education any case")
        << QVariantMap{{u"android_disabled_islamicEducation"_s, u"yEs"_s}} << QList<int>{16};
    QTest::newRow("assistant lower case stays") << QVariantMap{{u"DisableQuranAI"_s, u"yes"_s}} << QList<int>();
}

void TestMoreOptions::switchesHideTiles()
{
    QFETCH(QVariantMap, switches);
    QFETCH(QList<int>, hidden);
    for (auto it = switches.cbegin(); it != switches.cend(); ++it)
        Prefs::instance().setString(it.key(), it.value().toString());
    // The expected list is the full range without the hidden indices, in rising order, so the
    // comparison checks the order as well as the set.
    QList<int> expected;
    for (int i = 0; i < MoreOptionsState::kTileCount; ++i)
        if (!hidden.contains(i))
            expected << i;
    QCOMPARE(MoreOptionsState::visibleIndices(), expected);
    // With 5 and 17 hidden the list runs 0, 1, 2, 3, 4, 6 and on, so position 5 holds full index
    // 6. A position on the grid has to go through visibleIndices before it is looked up in
    // fullTiles.
    if (hidden == QList<int>{5, 17})
        QCOMPARE(MoreOptionsState::fullTiles()[expected[5]].route, AppRoute::ramadanWishes);
}

void TestMoreOptions::geometry_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<bool>("urdu");
    QTest::addColumn<double>("tile");
    QTest::addColumn<double>("cell");
    // The tile widths fit 83 being taken off before dividing by 3 columns: 375 - 83 = 292 and 292
    // / 3 = 97.33, while 390 gives 307 / 3 = 102.33. The cell is 46 higher than the tile, or 56
    // for Urdu, so 97.33 becomes 143.33 or 153.33.
    QTest::newRow("375") << 375.0 << false << 97.33 << 143.33;
    QTest::newRow("375 Urdu") << 375.0 << true << 97.33 << 153.33;
    QTest::newRow("390") << 390.0 << false << 102.33 << 148.33;
    QTest::newRow("390 Urdu") << 390.0 << true << 102.33 << 158.33;
}

void TestMoreOptions::geometry()
{
    QFETCH(double, width);
    QFETCH(bool, urdu);
    QFETCH(double, tile);
    QFETCH(double, cell);
    const GridGeometry g = GridGeometry::forWidth(width, false, urdu);
    QCOMPARE(g.columns, 3);
    // A third of a whole number has no exact decimal form, so the result is rounded to the table's
    // two decimals before comparing.
    QCOMPARE(std::round(g.tile * 100) / 100, tile);
    QCOMPARE(std::round(g.cellHeight * 100) / 100, cell);
    QCOMPARE(g.gap, 21.5);
    const GridGeometry pad = GridGeometry::forWidth(768, true, false);
    QCOMPARE(pad.columns, 4);
    QCOMPARE(pad.share, (768 - 120) / 4.0);
}

// Brings up the whole app rather than the screen alone, so that pages open through AppRoutes and
// close through Navigator. The route is opened only once the home shell is visible.
void TestMoreOptions::openGrid()
{
    AppRoot::instance().setHomeShown(true);
    m_view = std::make_unique<QQuickView>();
    const QString error = showRootApp(*m_view);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(waitForShown(m_view->contentItem(), u"homeShell"_s));
    QVERIFY(AppRoutes::instance().open(nullptr, AppRoute::moreOptions, false));
    QVERIFY(waitForShown(m_view->contentItem(), u"moreOptionsScreen"_s));
}

MoreOptionsState *TestMoreOptions::grid() const
{
    QQuickItem *screen = findShown(m_view->contentItem(), u"moreOptionsScreen"_s);
    return screen ? screen->findChild<MoreOptionsState *>() : nullptr;
}

// Asks for every possible tile name and skips those not shown, so a position in the result is the
// place among the shown tiles.
QList<QQuickItem *> TestMoreOptions::shownTiles() const
{
    QList<QQuickItem *> tiles;
    QQuickItem *screen = findShown(m_view->contentItem(), u"moreOptionsScreen"_s);
    for (int i = 0; i < MoreOptionsState::kTileCount; ++i)
        if (QQuickItem *tile = findShown(screen, u"tile_%1"_s.arg(i)))
            tiles << tile;
    return tiles;
}

// Calls tap by name. The state lives on the calling thread, so the call runs directly, and
// whatever it does before its first wait can be checked as soon as this returns.
void TestMoreOptions::tapTile(int index)
{
    QMetaObject::invokeMethod(grid(), "tap", Q_ARG(int, index));
}

void TestMoreOptions::gridShowsTilesAndFollowsSwitches()
{
    openGrid();
    QList<QQuickItem *> tiles = shownTiles();
    QCOMPARE(tiles.size(), 21);
    QCOMPARE(std::round(tiles[0]->width() * 100) / 100, 102.33); // the window is 390 wide
    // Every title is read whole: two lines at most, scaled down rather than cut.
    for (QQuickItem *tile : std::as_const(tiles)) {
        QQuickItem *title = findItem(tile, u"tileTitle"_s);
        const QString text = title->property("text").toString();
        QVERIFY2(!title->property("truncated").toBool(), qPrintable(text));
        QVERIFY2(title->property("lineCount").toInt() <= 2, qPrintable(text));
        QVERIFY2(title->property("contentHeight").toReal() <= title->height() + 0.5, qPrintable(text));
    }
    // Switches arriving while the grid shows apply at once.
    Prefs::instance().setString(u"DisableQuranAI"_s, u"YES"_s);
    Prefs::instance().setString(u"ios_disabled_booksLib"_s, u"Yes"_s);
    // Both preferences are written before the bump, so a re-read set off by it finds both; 21
    // tiles less 2 gives the 19 waited for.
    RemoteConfigService::refreshRamadanDate().bump();
    QVERIFY(waitUntil([&] { return shownTiles().size() == 19; }));
    QQuickItem *sixth = findItem(shownTiles()[5], u"tileTitle"_s);
    QCOMPARE(sixth->property("text").toString(), L10n::instance().tr(u"ramadan_wishes"_s));
}

void TestMoreOptions::busyFlagLetsOneTapOpenOneScreen()
{
    openGrid();
    MoreOptionsState *state = grid();
    QSignalSpy opening(state, &MoreOptionsState::opening);
    tapTile(0);
    QVERIFY(state->busy());
    tapTile(3); // ignored while the first screen is open
    QCOMPARE(opening.size(), 1);
    QCOMPARE(opening[0][0].toInt(), int(AppRoute::prayerTimings));
    QQuickItem *opened = waitForShown(m_view->contentItem(), u"prayerTimingsScreen"_s);
    if (!opened)
        opened = waitForShown(m_view->contentItem(), u"placeholderScreen"_s);
    QVERIFY(opened);
    closePage(opened);
    // The flag falls some time after the page closes. A tap made before that would be ignored like
    // the one on tile 3.
    QVERIFY(waitUntil([&] { return !state->busy(); }));
    // The mosque finder releases the flag before it opens.
    tapTile(10);
    QVERIFY(!state->busy());
    QCOMPARE(opening.last()[0].toInt(), int(AppRoute::mosquesFinder));
}

void TestMoreOptions::profileTileChoosesItsScreen()
{
    TestCloud cloud;
    QVERIFY(cloud.ok());
    openGrid();
    MoreOptionsState *state = grid();
    QSignalSpy opening(state, &MoreOptionsState::opening);

    // Signed out: sign-in, from the profile.
    tapTile(4);
    // Compared without a wait: when signed out, the signal comes before tap returns. The later
    // taps wait for theirs.
    QCOMPARE(opening.size(), 1);
    QCOMPARE(opening[0][0].toInt(), int(AppRoute::login));
    QCOMPARE(opening[0][1].toMap(), (QVariantMap{{u"isFromProfile"_s, true}}));
    QVERIFY(m_analytics->names().contains(u"Login_page_visit"_s));
    QQuickItem *login = waitForShown(m_view->contentItem(), u"loginScreen"_s);
    QVERIFY(login);
    closePage(login);
    QVERIFY(waitUntil([&] { return !state->busy(); }));

    // An e-mail account not yet verified: the verification, with the name
    // from the user document.
    const QString uid = cloud.signUp(u"ann@example.org"_s, QStringLiteral("secret-pass-1"), TestCloud::Unverified);
    QVERIFY(!uid.isEmpty());
    const QString written = QCoro::waitFor(cloud.documents()->set(
        u"users/"_s + uid, {{u"user_first_name"_s, u" Ann"_s}, {u"user_last_name"_s, u""_s}}));
    QVERIFY2(written.isEmpty(), qPrintable(written));
    // The preference stays set after the backend sign-out below, so the last tap is a different
    // case from the first: with no backend user either time, it opens the profile instead of the
    // login.
    Prefs::instance().setBool(u"User_Is_login"_s, true);
    tapTile(4);
    QVERIFY(waitUntil([&] { return opening.size() == 2; }));
    QCOMPARE(opening[1][0].toInt(), int(AppRoute::emailVerification));
    // The whole map is compared, so a missing or extra key fails. The leading space of the stored
    // first name must not reach fullName.
    QCOMPARE(opening[1][1].toMap(), (QVariantMap{{u"userEmail"_s, u"ann@example.org"_s},
                                                 {u"fullName"_s, u"Ann"_s},
                                                 {u"defaultUserName"_s, QString()},
                                                 {u"isLinkingAnonymous"_s, false}}));
    QVERIFY(m_analytics->names().contains(u"Email_verification_page_visit"_s));
    QQuickItem *verification = waitForShown(m_view->contentItem(), u"emailVerificationScreen"_s);
    QVERIFY(verification);
    closePage(verification);
    QVERIFY(waitUntil([&] { return !state->busy(); }));

    // Without a backend user (signed out of the backend): the profile.
    QCoro::waitFor(cloud.auth()->signOut());
    tapTile(4);
    QVERIFY(waitUntil([&] { return opening.size() == 3; }));
    QCOMPARE(opening[2][0].toInt(), int(AppRoute::profile));
}

SUMAVEL_TEST_MAIN(TestMoreOptions)
#include "tst_more_options.moc"
