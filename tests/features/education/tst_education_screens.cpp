// The education screens in the running application: the home's cells, the
// pillars from their route, the wudu introduction and pager, the salah
// rows and their step pagers.
#include "fakes/test_main.h"
#include "fakes/fake_host_channels.h"
#include "fakes/fake_location_provider.h"
#include "fakes/quick_support.h"
#include "fakes/test_support.h"
#include "features/app_settings/settings_fakes.h"

#include "app/app_root.h"
#include "core/navigation/app_routes.h"
#include "core/network_guard.h"
#include "core/prefs.h"
#include "features/education/salah_state.h"

#include <QJsonDocument>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickView>
#include <QtTest>
#include <qcoro/qcorotask.h>

using namespace Qt::StringLiterals;

// Starts the whole root application in a view for each test, opens an education route through
// AppRoutes and checks the shown texts, pictures and arrows together with the recorded analytics
// events. init() builds the fakes and then the view, and cleanup() takes them down again, so a
// test finds nothing left in the members by the one before. open() and settled() hand back a page,
// textOf() reads a named item inside it, and tap() sends a mouse click through the window. The
// root stack animates its page changes, so the tests wait for a state instead of reading it
// straight after a tap.
class TestEducationScreens : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void pillarsRouteStartsAtItsArgument_data();
    void pillarsRouteStartsAtItsArgument();
    void homeCellsOpenTheGuides();
    void wuduPagerStepsThroughNineSteps();
    void salahRowsOpenTheirPagers();
    void salahDetailRoute_data();
    void salahDetailRoute();

private:
    // Searches begin at the window's content item, so a page is found wherever the root stack has
    // placed it.
    QQuickItem *root() const { return m_view->contentItem(); }
    // Returns null when the screen is not shown in time, so callers verify the result before they
    // read from it. It does not wait for the slide to end; settled() does.
    QQuickItem *open(AppRoute route, const QVariant &args, const QString &screen);
    // The page once it is shown and has slid into place.
    QQuickItem *settled(const QString &screen);
    // A failed check inside this helper marks the test as failed but leaves only the helper, so
    // the calling test runs on to its next own check.
    void tap(QQuickItem *item);
    QString textOf(QQuickItem *scope, const QString &name) const;
    static void closePage(QQuickItem *page)
    {
        // The expression runs in the page's own QML context with the page as its scope object, so
        // "this" is the page being closed and Navigator resolves as it would in the page's own
        // code.
        QQmlExpression close(qmlContext(page), page, u"Navigator.closeScreen(this)"_s);
        close.evaluate();
    }

    std::unique_ptr<TestDataDir> m_data;
    std::unique_ptr<FakeHostChannels> m_host;
    std::unique_ptr<FakeLocationProvider> m_location;
    std::unique_ptr<RecordingAnalytics> m_analytics;
    std::unique_ptr<QQuickView> m_view;
};

void TestEducationScreens::init()
{
    // The data directory is made first and released last, so it is there for as long as the view
    // and the other fakes exist.
    m_data = std::make_unique<TestDataDir>();
    m_host = std::make_unique<FakeHostChannels>();
    // The channel replies are set before showRootApp(), so they are in place for calls made while
    // the application starts.
    m_host->answer(u"sumavel/widgets"_s, u"setThemeColor"_s, true);
    m_host->answer(u"sumavel/widgets"_s, u"updateLocation"_s, true);
    m_location = std::make_unique<FakeLocationProvider>();
    m_analytics = std::make_unique<RecordingAnalytics>();
    // The network check is replaced by a coroutine that reports a connection at once, so the
    // outcome does not hang on the machine running the tests. cleanup() takes it out again.
    NetworkGuard::setCheck([]() -> QCoro::Task<bool> { co_return true; });
    Prefs::instance().setBool(u"showThemePopup"_s, true); // no first-run theme sheet over the pages
    AppRoot::instance().setHomeShown(true);
    m_view = std::make_unique<QQuickView>();
    // An empty string means the application was loaded; otherwise the text becomes the failure
    // message.
    const QString error = showRootApp(*m_view);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(waitForShown(root(), u"homeShell"_s));
    // Events logged during start-up are dropped here. Tests compare exact counts and whole lists
    // of names, which would otherwise include the home's own events.
    m_analytics->events.clear();
}

void TestEducationScreens::cleanup()
{
    // The view goes first, while the fakes it may still call exist; the fakes follow in the
    // reverse order of their making.
    releaseView(m_view);
    NetworkGuard::setCheck({});
    m_analytics.reset();
    m_location.reset();
    m_host.reset();
    m_data.reset();
}

QQuickItem *TestEducationScreens::open(AppRoute route, const QVariant &args, const QString &screen)
{
    AppRoutes::instance().open(nullptr, route, false, args);
    return waitForShown(root(), screen);
}

QQuickItem *TestEducationScreens::settled(const QString &screen)
{
    QQuickItem *page = waitForShown(root(), screen);
    QQuickItem *stack = AppRoutes::instance().rootStack();
    // A page counts as settled when its left edge is within half a pixel of the scene's left edge
    // and the stack reports no running transition. Null is returned both for a page that never
    // appeared and for one that did not come to rest.
    if (page && !waitUntil([&] { return qAbs(page->mapToScene({0, 0}).x()) < 0.5 && !stack->property("busy").toBool(); })) {
        return nullptr;
    }
    return page;
}

void TestEducationScreens::tap(QQuickItem *item)
{
    QVERIFY(item);
    QQuickItem *stack = AppRoutes::instance().rootStack();
    // The centre is worked out after this wait, because a position taken during a slide would no
    // longer fit when the click arrives.
    QVERIFY(waitUntil([&] { return !stack->property("busy").toBool(); }));
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, centre.toPoint());
}

QString TestEducationScreens::textOf(QQuickItem *scope, const QString &name) const
{
    QQuickItem *item = findShown(scope, name);
    // A missing item gives a readable marker instead of an empty text, so a failed comparison
    // shows "<pillarTitle not shown>" and can't be mistaken for a blank title.
    return item ? item->property("text").toString() : u"<%1 not shown>"_s.arg(name);
}

void TestEducationScreens::pillarsRouteStartsAtItsArgument_data()
{
    QTest::addColumn<QVariant>("args");
    QTest::addColumn<QString>("title");
    // The argument is a zero-based index: 2 is the third pillar, Fasting. 7 lies past the last
    // index, 4, and leads to the last pillar.
    QTest::newRow("7") << QVariant(7) << u"Hajj (Pilgrim)"_s;
    // The text "2" is not taken as the number 2. The page then starts at the first pillar, which
    // is why this row expects Faith and the next one Fasting.
    QTest::newRow("text \"2\"") << QVariant(u"2"_s) << u"Faith"_s;
    QTest::newRow("2") << QVariant(2) << u"Fasting"_s;
}

void TestEducationScreens::pillarsRouteStartsAtItsArgument()
{
    QFETCH(QVariant, args);
    QFETCH(QString, title);
    QQuickItem *page = open(AppRoute::pillars, args, u"pillarsScreen"_s);
    QVERIFY(page);
    QCOMPARE(textOf(page, u"pillarTitle"_s), title);
    // The picture's name is the title with a fixed ending, for example "FaithPiller", so a changed
    // title needs a picture of the matching name.
    QCOMPARE(findShown(page, u"pillarPicture"_s)->property("name").toString(), title + u"Piller"_s);
    QCOMPARE(m_analytics->events.size(), 1);
    QCOMPARE(m_analytics->events[0].parameters.value(u"Piller_Name"_s).toString(), title);

    QQuickItem *next = findShown(page, u"pillarNext"_s);
    QVERIFY(next);
    // The arrow stands inside the card (inside its white side frames), the
    // card ends inside the window, and the description stops above the
    // light silhouette at the card's foot.
    QQuickItem *card = findShown(page, u"pillarsCard"_s);
    QVERIFY(card);
    // The rectangle is narrowed by 30 on each side and keeps its height: a card from x 10 to 310
    // leaves 40 to 280 for the arrow.
    const QRectF shownCard = card->mapRectToScene(QRectF(0, 0, card->width(), card->height())).adjusted(30, 0, -30, 0);
    QVERIFY(shownCard.contains(next->mapRectToScene(QRectF(0, 0, next->width(), next->height()))));
    QVERIFY(shownCard.bottom() < page->window()->height());
    QQuickItem *description = findShown(page, u"pillarDescription"_s);
    // The lower edge of the description is mapped into the card's coordinates, where silhouetteTop
    // is measured. Half a pixel is allowed for rounding.
    QVERIFY(description->mapToItem(card, QPointF(0, description->height())).y()
            <= card->property("silhouetteTop").toReal() + 0.5);
    // The Fasting row enters neither branch: it has neighbours on both sides, so only the shared
    // layout and event checks apply to it.
    if (title == u"Hajj (Pilgrim)") {
        // The last pillar: the next arrow is dimmed and does nothing.
        QVERIFY(!next->isEnabled());
        QCOMPARE(findItem(next, u"arrowImage"_s)->opacity(), 0.5);
        tap(next);
        // That nothing happens can't be waited for as a condition, so a fixed pause gives an
        // unwanted step time to show before the title is compared.
        QTest::qWait(50);
        QCOMPARE(textOf(page, u"pillarTitle"_s), title);
        tap(findShown(page, u"pillarPrevious"_s));
        QVERIFY(waitUntil([&] { return textOf(page, u"pillarTitle"_s) == u"Charity"_s; }));
    } else if (title == u"Faith") {
        // The two ends differ: on the first pillar the previous arrow is not shown at all, while
        // on the last one the next arrow stays visible but disabled.
        QVERIFY(!findShown(page, u"pillarPrevious"_s));
        tap(next);
        QVERIFY(waitUntil([&] { return textOf(page, u"pillarTitle"_s) == u"Salah"_s; }));
        QVERIFY(findShown(page, u"pillarPrevious"_s));
    }
    QCOMPARE(m_analytics->events.size(), 1); // stepping logs nothing
}

void TestEducationScreens::homeCellsOpenTheGuides()
{
    QQuickItem *home = open(AppRoute::education, {}, u"educationScreen"_s);
    QVERIFY(home);
    QCOMPARE(m_analytics->names(), QStringList({u"islamic_education_page_visit"_s}));
    QCOMPARE(textOf(findShown(home, u"educationHeader_0"_s), u"sectionTitle"_s),
             u"How to Perform Wudu And Salah properly"_s);
    // Cell names carry the section and then the position, both from zero: 1_4 is the fifth pillar,
    // and 0_0 and 0_1 are the wudu and salah guides.
    QCOMPARE(textOf(findShown(home, u"educationCell_1_4"_s), u"cellTitle"_s), u"Hajj (Pilgrim)"_s);
    // On a phone the last two pillars stand under the first two.
    QCOMPARE(findShown(home, u"educationCell_1_3"_s)->x(), findShown(home, u"educationCell_1_0"_s)->x());
    // An equal x means the same column, so positions 3 and 4 wrap under 0 and 1.
    QCOMPARE(findShown(home, u"educationCell_1_4"_s)->x(), findShown(home, u"educationCell_1_1"_s)->x());

    tap(findShown(home, u"educationCell_1_3"_s));
    QQuickItem *pillars = settled(u"pillarsScreen"_s);
    QVERIFY(pillars);
    QCOMPARE(textOf(pillars, u"pillarTitle"_s), u"Charity"_s);
    closePage(pillars);
    // Home logs its visit again when it comes back, so the count goes from 1 to 2 here and to 3
    // after the salah page. The wait also keeps the next tap from coming before home has returned.
    QVERIFY(waitUntil([&] { return m_analytics->names().count(u"islamic_education_page_visit"_s) == 2; }));

    tap(findShown(home, u"educationCell_0_1"_s));
    QQuickItem *salah = settled(u"salahScreen"_s);
    QVERIFY(salah);
    const QStringList names = m_analytics->names();
    // Taking two names from the first salah event checks that the pair is adjacent and in order,
    // whatever home logged before it.
    QCOMPARE(names.mid(names.indexOf(u"salah_page_visit"_s), 2),
             QStringList({u"salah_page_visit"_s, u"salah_selected_prayer_page_visit"_s}));
    closePage(salah);
    QVERIFY(waitUntil([&] { return m_analytics->names().count(u"islamic_education_page_visit"_s) == 3; }));

    tap(findShown(home, u"educationCell_0_0"_s));
    QVERIFY(waitForShown(root(), u"wuduScreen"_s));
}

void TestEducationScreens::wuduPagerStepsThroughNineSteps()
{
    QQuickItem *intro = open(AppRoute::wudu, {}, u"wuduScreen"_s);
    QVERIFY(intro);
    tap(findShown(intro, u"startWudu"_s));
    QQuickItem *pager = settled(u"wuduDetailScreen"_s);
    QVERIFY(pager);
    QCOMPARE(textOf(pager, u"wuduStepTitle"_s), u"Starting Supplication [1 of 9]"_s);
    // The first step is text alone and has nothing before it, so both the previous arrow and the
    // illustration are absent until the second step.
    QVERIFY(!findShown(pager, u"wuduPrevious"_s));
    QVERIFY(!findShown(pager, u"wuduIllustration"_s));
    QVERIFY(textOf(pager, u"wuduStepText"_s).contains(u"make Niyyah for Wudu"_s));

    tap(findShown(pager, u"wuduNext"_s));
    QVERIFY(waitUntil([&] { return textOf(pager, u"wuduStepTitle"_s) == u"Wash Your Hands [2 of 9]"_s; }));
    QVERIFY(findShown(pager, u"wuduPrevious"_s));
    QVERIFY(findShown(pager, u"wuduIllustration"_s));
    QCOMPARE(findShown(pager, u"wuduImage"_s)->property("name").toString(), u"1wudu"_s);
    // Seven taps lead from step 2 to step 9. The two extra ones meet the disabled arrow and must
    // not move the pager past its end.
    for (int i = 0; i < 9; ++i)
        tap(findShown(pager, u"wuduNext"_s));
    QVERIFY(waitUntil([&] { return textOf(pager, u"wuduStepTitle"_s) == u"Wash Your Feet [9 of 9]"_s; }));
    QVERIFY(!findShown(pager, u"wuduNext"_s)->isEnabled());

    closePage(pager);
    // The third event is the introduction logging its visit again after the pager closes. The full
    // list then also proves that stepping logged nothing.
    QVERIFY(waitUntil([&] { return m_analytics->names().size() == 3; }));
    QCOMPARE(m_analytics->names(),
             QStringList({u"wudu_page_visit"_s, u"wudu_detail_page_visit"_s, u"wudu_page_visit"_s}));
}

void TestEducationScreens::salahRowsOpenTheirPagers()
{
    QQuickItem *page = open(AppRoute::salah, {}, u"salahScreen"_s);
    QVERIFY(page);
    auto *state = page->findChild<SalahState *>();
    QVERIFY(state);
    QCOMPARE(state->rows()->rowCount(), 2);
    QCOMPARE(textOf(waitForShown(page, u"salahRow_1"_s), u"salahKind"_s), u"Mandatory"_s);

    // Isha's Witr: the segment is tapped, the fifth row opens 26 steps.
    QQuickItem *segments = findShown(page, u"salahSegments"_s);
    QVERIFY(segments);
    // Nine tenths of the width is the middle of the last fifth, which selects index 4, Isha.
    const QPointF isha = segments->mapToScene(QPointF(segments->width() * 0.9, segments->height() / 2));
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, isha.toPoint());
    QVERIFY(waitUntil([&] { return state->selectedIndex() == 4; }));
    QCOMPARE(m_analytics->events.last().parameters.value(u"Salah_Name"_s).toString(), u"Isha"_s);
    QVERIFY(waitUntil([&] { return findShown(page, u"salahRow_4"_s) != nullptr; }));
    QCOMPARE(textOf(findShown(page, u"salahRow_4"_s), u"salahUnit"_s), u"3 Rakaat Witr"_s);
    tap(findShown(page, u"salahRow_4"_s));
    QQuickItem *detail = settled(u"salahDetailScreen"_s);
    QVERIFY(detail);
    QCOMPARE(detail->property("title").toString(), u"Isha: 3 Rakaat Witr"_s);
    const QStringList names = m_analytics->names();
    // The last two events belong to the detail page; those before them come from the salah page
    // and the change of prayer.
    QCOMPARE(names.mid(names.size() - 2),
             QStringList({u"salah_detail_page_visit"_s, u"salah_selected_prayer_detail_page_visit"_s}));
    // The whole map is compared, so an added parameter would fail as well as a wrong value.
    QCOMPARE(m_analytics->events.last().parameters, QVariantMap({{u"Salah_Detail"_s, u"Isha"_s}}));

    QQuickItem *pager = findShown(detail, u"salahPager"_s);
    QCOMPARE(pager->property("count").toInt(), 26);
    QCOMPARE(textOf(detail, u"salahStepTitle"_s), u"Niyah [1 of 26]"_s);
    // The index is set directly, which saves eighteen taps. Index 18 is the step numbered 19.
    pager->setProperty("currentIndex", 18);
    QQuickItem *step = waitForShown(detail, u"salahPage_18"_s);
    QVERIFY(step);
    // The lookup is limited to this page because the pager's pages use the same item names, and a
    // search from the detail screen could meet another page's title.
    QCOMPARE(textOf(step, u"salahStepTitle"_s), u"Qiyam (Standing) [19 of 26]"_s);
    QCOMPARE(findShown(step, u"salahStepImage"_s)->property("name").toString(), u"icon_stand_close_open_hand"_s);
    QVERIFY(textOf(step, u"salahStepText"_s).contains(u"Qunoot (Supplication):</span>"_s));
}

void TestEducationScreens::salahDetailRoute_data()
{
    QTest::addColumn<QString>("args");
    QTest::addColumn<int>("pages");
    QTest::addColumn<QString>("firstTitle");
    // The arguments are JSON text that the test turns into a map, the form in which the route
    // takes them.
    QTest::newRow("Maghrib Fard") << uR"({"navTitle": "Maghrib: 3 Rakaat Fard", "timeTitle": "Maghrib"})"_s << 25
                                  << u"Niyah [1 of 25]"_s;
    // Dhuhr has no row with this title, so the screen still opens but its pager holds no pages.
    QTest::newRow("no such row") << uR"({"navTitle": "Dhuhr: 1 Rakaat", "timeTitle": "Dhuhr"})"_s << 0 << QString();
    // For Fajr the title plays no part in choosing the table: a title of another prayer still
    // gives 17 steps.
    QTest::newRow("Fajr, any title") << uR"({"navTitle": "Dhuhr: 1 Rakaat", "timeTitle": "Fajr"})"_s << 17
                                     << u"Niyah [1 of 17]"_s;
}

void TestEducationScreens::salahDetailRoute()
{
    QFETCH(QString, args);
    QFETCH(int, pages);
    QFETCH(QString, firstTitle);
    const QVariant map = QJsonDocument::fromJson(args.toUtf8()).toVariant();
    QQuickItem *detail = open(AppRoute::salahDetail, map, u"salahDetailScreen"_s);
    QVERIFY(detail);
    QCOMPARE(findShown(detail, u"salahPager"_s)->property("count").toInt(), pages);
    // With an empty table there is no first page whose title or text could be read.
    if (pages == 0)
        return;
    QCOMPARE(textOf(detail, u"salahStepTitle"_s), firstTitle);
    QQuickItem *first = findShown(detail, u"salahPage_0"_s);
    const QString intention = textOf(first, u"salahStepText"_s);
    // The expected unit follows timeTitle. The Fajr row has a foreign navTitle, so its intention
    // falls back to 2 Rakaat Fard.
    QVERIFY2(intention.contains(map.toMap().value(u"timeTitle"_s).toString() == u"Fajr"
                                    ? u"offer 2 Rakaat Fard of Fajr prayer"_s
                                    : u"offer 3 Rakaat Fard of Maghrib prayer"_s),
             qPrintable(intention));
}

SUMAVEL_TEST_MAIN(TestEducationScreens)
#include "tst_education_screens.moc"
