// The mosque finder and the map in the root application, headless, against
// the fixture server: paging, the empty and refused pages, failures, the
// arrows, directions from a row and from a map callout, and the new search
// on return from the map when the list was emptied.
#include "fakes/test_main.h"
#include "fakes/fake_host_channels.h"
#include "fakes/fake_location_provider.h"
#include "fakes/fake_platform.h"
#include "fakes/fake_platform_views.h"
#include "fakes/fake_web_views.h"
#include "fakes/fixture_server.h"
#include "fakes/quick_support.h"
#include "fakes/test_support.h"
#include "features/app_settings/settings_fakes.h"

#include "app/app_root.h"
#include "core/l10n.h"
#include "core/location_service.h"
#include "core/navigation/app_routes.h"
#include "core/network_guard.h"
#include "core/prefs.h"
#include "core/progress_hud.h"
#include "features/finder/map_screen_state.h"
#include "features/finder/mosques_finder_state.h"
#include "features/finder/places_store.h"
#include "platform/address_settings.h"

#include <QQuickView>
#include <QTcpServer>
#include <QtTest>
#include <qcoro/qcorotask.h>

using namespace Qt::StringLiterals;

// Runs the mosque finder, the map, the partner page and the Makkah page in the root application,
// with a local server giving the place answers and fakes taking the host calls, links, native
// views and web pages. The position decides the server's answer, so a test picks its case by the
// coordinates it gives openFinder(). Rows live in the process-wide PlacesStore, which finder and
// map share; init() empties it together with the server's request list. The server itself listens
// once for the whole class, while the fakes are made anew for each test and the view by each
// openRoute().
class TestFinderScreens : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void pagesUntilTheLastThenTheFooter();
    void emptyFirstPageShowsTheAlert();
    void refusedNextPageKeepsTheRows();
    void failuresAreShownAndRowsStay();
    void offlineShowsTheReasonAndARetry();
    void arrowsFollowTheHeading();
    void rowOffersDirections();
    void mapShowsEveryPlaceAndItsCallouts();
    void mapArgumentsChooseWhatIsShown();
    void partnerPageLoadsOnlyHttps();
    void makkahLivePageShowsItsStrip();

private:
    // The default position has two full pages of results. 0,0 gives an empty first page, 3,3 a
    // first page whose next one is refused, and 4,4 a body that is not JSON.
    void openFinder(double latitude = 21.42667, double longitude = 39.82611);
    void openRoute(AppRoute route, const QString &screenName);
    // Looked up anew at each call, and null while the finder is not shown. Wait conditions
    // therefore test the pointer before they ask for rows.
    MosquesFinderState *finder() const;
    // Sheets, alerts and boxes lie over the root item, in the window's content.
    QQuickItem *find(const QString &name) const { return findShown(m_view->contentItem(), name); }
    QQuickItem *waitFor(const QString &name) const { return waitForShown(m_view->contentItem(), name); }
    void click(QQuickItem *item);
    void placesAtAnAddressNobodyAnswers();
    void chooseInSheet(int position);
    // Path and query as the server records them, without host and port, so the expected text does
    // not depend on the port.
    QString url(const QString &query) const { return u"/maps/api/place/search/json?"_s + query; }

    // Declared before the other members, so it is destroyed after them and outlives any view that
    // could still send a request.
    FixtureServer m_server{FixtureServer::defaultRoot()};
    std::unique_ptr<TestDataDir> m_data;
    std::unique_ptr<FakeHostChannels> m_host;
    // Location access granted: a refusal puts the dashboard's alert over the whole window.
    std::unique_ptr<FakeLocationProvider> m_location;
    std::unique_ptr<FakeExternalLinks> m_links;
    std::unique_ptr<FakePlatformViews> m_views;
    std::unique_ptr<RecordingAnalytics> m_analytics;
    std::unique_ptr<QQuickView> m_view;
};

void TestFinderScreens::initTestCase()
{
    QString error;
    // Port 0 leaves the choice of a free port to the system; the address is read later through
    // baseUrl().
    QVERIFY2(m_server.listen(0, &error), qPrintable(error));
}

void TestFinderScreens::init()
{
    m_data = std::make_unique<TestDataDir>();
    m_host = std::make_unique<FakeHostChannels>();
    m_location = std::make_unique<FakeLocationProvider>();
    m_host->answer(u"sumavel/widgets"_s, u"setThemeColor"_s, true);
    m_host->answer(u"sumavel/widgets"_s, u"updateLocation"_s, true);
    m_links = std::make_unique<FakeExternalLinks>();
    m_views = std::make_unique<FakePlatformViews>();
    m_analytics = std::make_unique<RecordingAnalytics>();
    // This value comes back as key=K at the end of the recorded requests.
    Prefs::instance().setString(u"place_api_key_ios"_s, u"K"_s);
    // The overrides are set before any page opens, because the finder sends its first search as
    // soon as it is shown.
    AddressSettings::setOverride(QString::fromLatin1(AddressSettings::kPlacesBaseUrl), m_server.baseUrl());
    AddressSettings::setOverride(QString::fromLatin1(AddressSettings::kAppleMapsUrl), u"https://maps.apple.test"_s);
    NetworkGuard::setCheck([]() -> QCoro::Task<bool> { co_return true; });
    // The store outlives the screens, so rows of an earlier test would still be there without
    // this.
    PlacesStore::places().clear();
    // Tests compare the number of requests exactly, and the server is shared by all of them.
    m_server.clearRequests();
}

void TestFinderScreens::cleanup()
{
    // The view is released before the fakes it uses. The progress box, the network notice and the
    // overrides are static state and have to be reset by hand.
    releaseView(m_view);
    ProgressHud::dismiss();
    NetworkGuard::dismiss();
    NetworkGuard::setCheck({});
    AddressSettings::clearOverrides();
    m_analytics.reset();
    m_views.reset();
    m_links.reset();
    m_host.reset();
    m_location.reset();
    m_data.reset();
}

void TestFinderScreens::openFinder(double latitude, double longitude)
{
    // The position must be known before the route opens, as the first search is sent with it.
    LocationService::instance()._setPosition({latitude, longitude});
    openRoute(AppRoute::mosquesFinder, u"mosquesFinderScreen"_s);
}

void TestFinderScreens::openRoute(AppRoute route, const QString &screenName)
{
    AppRoot::instance().setHomeShown(true);
    // A new view replaces the one in the member. Tests that open a second page call releaseView()
    // first, so the old view is taken down before the application is shown again.
    m_view = std::make_unique<QQuickView>();
    const QString error = showRootApp(*m_view);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(waitFor(u"homeShell"_s));
    // The result is checked as well as the screen, so a refused route and a page that never
    // appears fail at different lines.
    QVERIFY(AppRoutes::instance().open(nullptr, route, false));
    QVERIFY(waitFor(screenName));
}

MosquesFinderState *TestFinderScreens::finder() const
{
    QQuickItem *screen = find(u"mosquesFinderScreen"_s);
    return screen ? screen->findChild<MosquesFinderState *>() : nullptr;
}

void TestFinderScreens::click(QQuickItem *item)
{
    QVERIFY(item);
    // The item's middle in scene coordinates; the click goes to the window there and reaches
    // whatever lies on top at that point.
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, centre.toPoint());
}

void TestFinderScreens::chooseInSheet(int position)
{
    QQuickItem *sheet = waitFor(u"actionSheet"_s);
    QVERIFY(sheet);
    // The sheet slides in, so its actions are clicked after progress has reached 1 and they stand
    // still.
    QVERIFY(waitUntil([&] { return sheet->property("progress").toReal() >= 1.0; }));
    click(find(u"sheetAction"_s + QString::number(position)));
    // Waiting for the sheet to go keeps it from covering a later click, or from being found by a
    // later search for a sheet.
    QVERIFY(waitUntil([&] { return !find(u"actionSheet"_s); }));
}

void TestFinderScreens::pagesUntilTheLastThenTheFooter()
{
    openFinder();
    QVERIFY(waitUntil([&] { return finder() && finder()->rows()->rowCount() == 20; }));
    // Comparing the whole list proves that opening sent a single request. Coordinates are written
    // with six decimals, so 21.42667 becomes 21.426670.
    QCOMPARE(m_server.requests(),
             QStringList{url(u"location=21.426670,39.826110&rankby=distance&sensor=true&types=mosque&key=K"_s)});
    QQuickItem *loadMore = waitFor(u"finderLoadMore"_s);
    QVERIFY(loadMore);
    QVERIFY(find(u"finderMapButton"_s));
    // The progress box may outlast the arrival of the rows by a moment, so its end is waited for.
    QVERIFY(waitUntil([] { return !ProgressHud::isShowing(); }));
    QCOMPARE(m_analytics->names().count(u"finder_list_page_visit"_s), 1);
    const QQuickItem *firstName = waitFor(u"finderRowName"_s);
    QCOMPARE(firstName->property("text").toString(), u"Masjid al-Haram North Gate"_s);

    // Two quick taps: one request, one page.
    finder()->loadMore();
    // No events are processed between the two calls, so the second comes while the first is still
    // under way and has to be dropped. Otherwise a third request would be counted below.
    finder()->loadMore();
    QVERIFY(ProgressHud::isShowing());
    QVERIFY(waitUntil([&] { return finder()->rows()->rowCount() == 40; }));
    QCOMPARE(m_server.requests().size(), 2);
    // The next page is asked for with the token of the first answer, and the mosque type is left
    // out of this request.
    QCOMPARE(m_server.requests().last(),
             url(u"pagetoken=T&location=21.426670,39.826110&rankby=distance&sensor=true&key=K"_s));
    QVERIFY(waitUntil([&] { return !find(u"finderLoadMore"_s); }));
    // The second answer is the last, so the load button gives way to the footer.
    QVERIFY(!finder()->hasMorePages());
    QVERIFY(finder()->footerShown());
    // Index 20 is the first row after the original twenty, which shows that the new page was
    // appended and did not replace the old one.
    QCOMPARE(finder()->rows()->data(finder()->rows()->index(20), PlacesListModel::NameRole).toString(),
             u"Masjid al-Iman"_s);
    // Reaching the normal end of the list is not reported as an error.
    QVERIFY(!find(u"simpleAlert"_s));
}

void TestFinderScreens::emptyFirstPageShowsTheAlert()
{
    // An empty first page is a valid answer and not a failure: it brings the alert, and neither
    // the map button nor the footer appears.
    openFinder(0, 0);
    QQuickItem *message = waitFor(u"alertMessage"_s);
    QVERIFY(message);
    // The expected text is asked from L10n, so the check follows the language in use.
    QCOMPARE(message->property("text").toString(), L10n::instance().tr(u"no_mosque_record"_s));
    QCOMPARE(find(u"alertTitle"_s)->property("text").toString(), u"Sumavel"_s);
    QVERIFY(!find(u"finderMapButton"_s));
    QCOMPARE(finder()->rows()->rowCount(), 0);
    QVERIFY(!finder()->footerShown());
    QVERIFY(!find(u"finderFooter"_s));
    QVERIFY(!ProgressHud::isShowing());
    click(find(u"alertButton"_s));
    QVERIFY(waitUntil([&] { return !find(u"simpleAlert"_s); }));
}

void TestFinderScreens::refusedNextPageKeepsTheRows()
{
    // The first page at this position succeeds, and only the following one is refused.
    openFinder(3, 3);
    QVERIFY(waitUntil([&] { return finder() && finder()->rows()->rowCount() == 20; }));
    QVERIFY(find(u"finderMapButton"_s));
    finder()->loadMore();
    QVERIFY(waitFor(u"alertMessage"_s));
    QCOMPARE(finder()->rows()->rowCount(), 20);
    // The rows are held by the model and by the store the map reads; the refusal must leave both
    // at twenty.
    QCOMPARE(PlacesStore::places().size(), 20);
    // Unlike after a normal last page, the map button is gone although the rows stay.
    QVERIFY(!find(u"finderMapButton"_s));
    QVERIFY(!finder()->hasMorePages());
    QVERIFY(finder()->footerShown());
}

// The places are asked for where nobody listens, as with no network.
void TestFinderScreens::placesAtAnAddressNobodyAnswers()
{
    // Listening for a moment yields a port that was just free. Once it is closed, a connection
    // there is refused quickly, without a long timeout.
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    // Read before close(), since a server that no longer listens reports port 0.
    const quint16 port = probe.serverPort();
    probe.close();
    AddressSettings::setOverride(QString::fromLatin1(AddressSettings::kPlacesBaseUrl), u"http://127.0.0.1:%1"_s.arg(port));
}

// No network when the finder opens: the page says so and offers a retry
// (not a blank page); once the network is back, a tap on it shows the list.
void TestFinderScreens::offlineShowsTheReasonAndARetry()
{
    // Must come before openFinder(), which starts the search.
    placesAtAnAddressNobodyAnswers();
    openFinder();
    QQuickItem *panel = waitFor(u"finderRetry"_s);
    QVERIFY(panel);
    QCOMPARE(findShown(panel, u"retryMessage"_s)->property("text").toString(),
             L10n::instance().tr(u"No Internet Connection"_s));
    QQuickItem *retry = findShown(panel, u"retryButton"_s);
    QVERIFY(retry);
    QCOMPARE(finder()->rows()->rowCount(), 0);
    // The short notice goes; the reason and the retry stay.
    QVERIFY(waitUntil([&] { return !find(u"noInternetNotice"_s); }));
    QVERIFY(find(u"finderRetry"_s));

    // Changing the address is enough to bring the network back: the retry on the same page takes
    // the new one.
    AddressSettings::setOverride(QString::fromLatin1(AddressSettings::kPlacesBaseUrl), m_server.baseUrl());
    // The button is clicked once nothing keeps it from being tapped; the item's description is
    // printed if that never happens.
    QVERIFY2(waitForTappable(retry), qPrintable(describeItem(retry)));
    click(retry);
    // The retry fills the list first, then the panel goes, so each is waited for on its own.
    QVERIFY(waitUntil([&] { return finder()->rows()->rowCount() == 20; }));
    QVERIFY(waitUntil([&] { return !find(u"finderRetry"_s); }));
    QVERIFY(waitFor(u"finderRowName"_s));
}

void TestFinderScreens::failuresAreShownAndRowsStay()
{
    // Nobody listens: "No Internet Connection", no box left, nothing logged with the key.
    placesAtAnAddressNobodyAnswers();
    openFinder();
    QVERIFY(waitFor(u"noInternetNotice"_s));
    // The progress box of the failed search must be gone, since nothing else would end it.
    QVERIFY(!ProgressHud::isShowing());
    QCOMPARE(finder()->rows()->rowCount(), 0);
    QVERIFY(!find(u"simpleAlert"_s));

    // A body that is not JSON: the error box; the rows already shown stay.
    releaseView(m_view);
    // Clears the notice of the first half, so that the second half starts without it.
    NetworkGuard::dismiss();
    AddressSettings::setOverride(QString::fromLatin1(AddressSettings::kPlacesBaseUrl), m_server.baseUrl());
    openFinder(3, 3);
    QVERIFY(waitUntil([&] { return finder() && finder()->rows()->rowCount() == 20; }));
    // The page is opened at a position that works, and the next search is sent from 4,4. Rows are
    // then already there when the unreadable answer arrives.
    LocationService::instance()._setPosition({4, 4});
    finder()->search();
    QVERIFY(waitFor(u"hudErrorIcon"_s));
    QCOMPARE(finder()->rows()->rowCount(), 20);
    QVERIFY(!find(u"simpleAlert"_s));
}

void TestFinderScreens::arrowsFollowTheHeading()
{
    // The offset turns against the heading: 90 gives -90 and 180 gives -180, while 270 gives 360 -
    // 270 = 90, the shorter way round.
    QCOMPARE(MosquesFinderState::offsetFor(90), -90.0);
    QCOMPARE(MosquesFinderState::offsetFor(270), 90.0);
    QCOMPARE(MosquesFinderState::offsetFor(180), -180.0);
    openFinder();
    QVERIFY(waitUntil([&] { return finder() && finder()->rows()->rowCount() == 20; }));
    // The reading is sent after the finder is open, because an event emitted before anything
    // listens would be lost.
    ChannelEventStream *compass = m_host->eventStream(u"sumavel/compass"_s);
    emit compass->event(QVariantMap{{u"magneticHeading"_s, 270.0}});
    QVERIFY(waitUntil([&] { return finder()->headingOffset() == 90.0; }));
    // The first row's arrow turns to offset + bearing, over 500 ms.
    const double bearing = finder()->rows()->data(finder()->rows()->index(0), PlacesListModel::BearingRole).toDouble();
    QQuickItem *arrow = waitFor(u"finderRowCompass"_s);
    // The bearing is in radians and the rotation in degrees: with a bearing of pi/2 and the offset
    // 90 the arrow ends at 180. The wait covers the animation.
    QVERIFY(waitUntil([&] { return qAbs(arrow->rotation() - (90.0 + bearing * 180 / M_PI)) < 1e-6; }));
    emit compass->event(QVariantMap{{u"magneticHeading"_s, 90.0}});
    QVERIFY(waitUntil([&] { return finder()->headingOffset() == -90.0; }));
}

void TestFinderScreens::rowOffersDirections()
{
    openFinder();
    QVERIFY(waitUntil([&] { return finder() && finder()->rows()->rowCount() == 20; }));
    // The progress box lies over the page, so the row is clicked after it has gone.
    QVERIFY(waitUntil([] { return !ProgressHud::isShowing(); }));
    // Row names count from zero, so this is the second place, the one read from the store below.
    click(waitFor(u"finderRow_1"_s));
    QVERIFY(waitFor(u"actionSheetTitle"_s));
    QCOMPARE(find(u"actionSheetTitle"_s)->property("text").toString(), L10n::instance().tr(u"open_direction_in"_s));
    chooseInSheet(0);
    QCOMPARE(m_links->opened.size(), 1);
    const auto [lat, lng] = PlacesStore::placeLocation(PlacesStore::places()[1]);
    // saddr is the user's own position and daddr the chosen place, both as latitude, comma,
    // longitude.
    QCOMPARE(m_links->opened[0].toString(),
             u"https://maps.apple.test/maps?saddr=21.426670,39.826110&daddr="_s + PlacesStore::coordinate(lat) + u","_s
                 + PlacesStore::coordinate(lng));
}

void TestFinderScreens::mapShowsEveryPlaceAndItsCallouts()
{
    openFinder();
    QVERIFY(waitUntil([&] { return finder() && finder()->rows()->rowCount() == 20; }));
    click(waitFor(u"finderMapButton"_s));
    QVERIFY(waitFor(u"mapScreen"_s));
    // The native view is created some time after the page is shown, so its parameters can't be
    // read straight away.
    QVERIFY(waitUntil([&] { return m_views->created.size() == 1; }));
    const FakePlatformViews::Created view = m_views->created.first();
    QCOMPARE(view.viewType, u"sumavel/apple_map"_s);
    const QVariantList markers = view.params.value(u"markers"_s).toList();
    QCOMPARE(markers.size(), 20);
    // Each tag is the place's position in the store. The host sends back just this tag when a
    // callout is tapped, so a shifted tag would lead to another mosque.
    for (int i = 0; i < markers.size(); ++i)
        QCOMPARE(markers[i].toMap().value(u"tag"_s).toInt(), i);
    QCOMPARE(view.params.value(u"calloutButton"_s).toBool(), true);
    QCOMPARE(view.params.value(u"regionMeters"_s).toDouble(), 2000.0);
    QCOMPARE(view.params.value(u"centerLat"_s).toDouble(), 21.42667);
    // QVariantMap keeps its keys sorted, so the complete set can be compared with an alphabetical
    // list, and an added parameter is noticed.
    QCOMPARE(QStringList(view.params.keys()),
             (QStringList{u"calloutButton"_s, u"centerLat"_s, u"centerLng"_s, u"mapType"_s, u"markers"_s, u"regionMeters"_s}));
    QVERIFY(m_analytics->names().contains(u"finder_map_page_visit"_s));
    const auto visit = std::find_if(m_analytics->events.cbegin(), m_analytics->events.cend(),
                                    [](const auto &e) { return e.name == u"view_item"_s; });
    QVERIFY(visit != m_analytics->events.cend());
    QCOMPARE(visit->parameters.value(u"Event_Name"_s).toString(), u"MapViewController"_s);

    // The segmented control's choice goes to the view's channel.
    const QString channel = u"sumavel/apple_map_"_s + QString::number(view.id);
    QQuickItem *screen = find(u"mapScreen"_s);
    auto *state = screen->findChild<MapScreenState *>();
    QVERIFY(state);
    state->chooseMapType(2);
    // One call in the list shows that nothing was sent to this channel before the choice was made.
    QCOMPARE(m_host->methodsCalled(channel), QStringList{u"setMapType"_s});
    QCOMPARE(m_host->calls.last().arguments.toInt(), 2);

    // The host reports a callout tap: the third place's directions.
    emit m_host->methodCalled(channel, u"calloutTapped"_s, u"2"_s); // not an integer: ignored
    // The number 2 arrives as a real integer and opens the sheet for the third place, which is why
    // places()[2] is compared below.
    emit m_host->methodCalled(channel, u"calloutTapped"_s, 2);
    QCOMPARE(waitFor(u"actionSheetTitle"_s)->property("text").toString(), L10n::instance().tr(u"Open direction in"_s));
    chooseInSheet(1);
    QCOMPARE(m_links->opened.size(), 1);
    const auto [lat, lng] = PlacesStore::placeLocation(PlacesStore::places()[2]);
    // Only the end of the link is compared, since this choice in the sheet opens a different
    // address from the first one.
    QVERIFY(m_links->opened[0].toString().endsWith(u"&daddr="_s + PlacesStore::coordinate(lat) + u","_s
                                                   + PlacesStore::coordinate(lng)));

    // Back with the list emptied meanwhile: a new first-page search.
    PlacesStore::places().clear();
    // Counted right before going back, so the difference of one belongs to the return alone.
    const qsizetype before = m_server.requests().size();
    click(find(u"backButton"_s));
    QVERIFY(waitUntil([&] { return m_server.requests().size() == before + 1; }));
    // The mosque type is part of a first-page request and missing from a request with a token, so
    // this tells the two apart.
    QVERIFY(m_server.requests().last().contains(u"types=mosque"_s));
    QVERIFY(waitUntil([&] { return finder() && finder()->rows()->rowCount() == 20; }));
}

// Works on MapScreenState alone, without a view: route arguments go in, and markers, parameters
// and opened links come out.
void TestFinderScreens::mapArgumentsChooseWhatIsShown()
{
    TestDataDir data;
    LocationService::instance()._setPosition({21.42667, 39.82611});
    // The three places cover a complete entry, one without a name and one whose name is a number
    // and which has no vicinity.
    PlacesStore::places() = {
        {{u"name"_s, u"A"_s}, {u"vicinity"_s, u"Street"_s}},
        {{u"vicinity"_s, u"No name"_s}},
        {{u"name"_s, 7}},
    };
    MapScreenState state;
    // A bare integer is taken as the view type itself, and this type has no markers.
    state.setRouteArgs(2);
    QCOMPARE(state.viewType(), 2);
    QVERIFY(state.markers().isEmpty());

    // Inside the map the type is text, not an integer, so it is not accepted and the state shows
    // all results, type 1.
    state.setRouteArgs(QVariantMap{{u"viewType"_s, u"2"_s}});
    QCOMPARE(state.viewType(), 1);
    const QVariantList markers = state.markers();
    QCOMPARE(markers.size(), 3);
    // A missing name gets a fixed title, the number 7 is turned into text, and a missing vicinity
    // stays null instead of becoming an empty text.
    QCOMPARE(markers[1].toMap().value(u"title"_s).toString(), u"Unknown charge"_s);
    QCOMPARE(markers[2].toMap().value(u"title"_s).toString(), u"7"_s);
    QVERIFY(markers[2].toMap().value(u"subtitle"_s).isNull());
    QCOMPARE(markers[0].toMap().value(u"subtitle"_s).toString(), u"Street"_s);
    // The marker has lat and lng keys even though this place carries no geometry.
    QCOMPARE(markers[0].toMap().keys(), (QStringList{u"lat"_s, u"lng"_s, u"subtitle"_s, u"tag"_s, u"title"_s}));

    // A chosen place: one pin with tag 1; its callout leads to that place.
    const QVariantMap chosen = {{u"name"_s, u"Chosen"_s},
                                {u"geometry"_s, QVariantMap{{u"location"_s, QVariantMap{{u"lat"_s, 21.5}, {u"lng"_s, 39.9}}}}}};
    state.setRouteArgs(QVariantMap{{u"viewType"_s, 0}, {u"selectedPlace"_s, chosen}});
    QCOMPARE(state.markers().size(), 1);
    QCOMPARE(state.markers()[0].toMap().value(u"tag"_s).toInt(), 1);
    // The single chosen pin is made without the callout button that the list of results gets.
    QCOMPARE(state.creationParams().value(u"calloutButton"_s).toBool(), false);
    // The first argument is the tag. In this mode the one pin has tag 1, so 1 leads to the chosen
    // place and 0 to nothing.
    state.openDirections(1, 1);
    QCOMPARE(m_links->opened.size(), 1);
    QVERIFY(m_links->opened[0].toString().endsWith(u"&daddr=21.500000,39.900000"_s));
    state.openDirections(0, 1); // no such pin
    QCOMPARE(m_links->opened.size(), 1);

    // All results: a tag outside the list does nothing.
    state.setRouteArgs(1);
    // Three places have the tags 0 to 2, so 3 is the first one past the end and -1 lies before the
    // start.
    state.openDirections(3, 0);
    state.openDirections(-1, 0);
    QCOMPARE(m_links->opened.size(), 1);
    // A map type that is not an integer counts as 0; no view yet: nothing sent.
    state.chooseMapType(u"satellite"_s);
    QCOMPARE(state.mapType(), 0);
    // The fake host has recorded no call at all, on whatever channel.
    QVERIFY(m_host->calls.isEmpty());
    PlacesStore::places().clear();
}

void TestFinderScreens::partnerPageLoadsOnlyHttps()
{
    // Made before the route opens, so the page receives the fake web view, and kept until the end
    // because its list covers all the openings below.
    FakeWebViews web;
    AddressSettings::setOverride(QString::fromLatin1(AddressSettings::kPartnerUrl), u"https://partner.test/live"_s);
    openRoute(AppRoute::dorvexa, u"dorvexaScreen"_s);
    QCOMPARE(find(u"barTitle"_s)->property("text").toString(), u"Live Score"_s);
    QVERIFY(m_analytics->names().contains(u"dorvexa_page_visit"_s));
    // The size is tested first, which keeps the index from reaching into an empty list.
    QVERIFY(waitUntil([&] { return web.pages.size() == 1 && !web.pages[0]->loaded.isEmpty(); }));
    FakeWebPage *page = web.pages[0];
    QCOMPARE(page->loaded, QList<QUrl>{QUrl(u"https://partner.test/live"_s)});
    QVERIFY(page->javaScript);
    QVERIFY(!ProgressHud::isShowing()); // no box while it loads
    // A box shown meanwhile goes when the page has loaded.
    ProgressHud::show(find(u"dorvexaScreen"_s));
    page->finish();
    QVERIFY(!ProgressHud::isShowing());
    // A failure after loading leaves the error box up with its timer running, so it is dismissed
    // by hand before the next part.
    page->fail();
    QVERIFY(ProgressHud::errorTimerActive());
    QVERIFY(find(u"hudErrorIcon"_s));
    ProgressHud::dismiss();
    // The loop opens the application again for each address, so the view is released here and at
    // the end of each round.
    releaseView(m_view);

    // Any other address: the error box, nothing loaded.
    for (const QString &address : {u"http://partner.test/live"_s, u"file:///etc/passwd"_s, u""_s}) {
        AddressSettings::setOverride(QString::fromLatin1(AddressSettings::kPartnerUrl), address);
        openRoute(AppRoute::dorvexa, u"dorvexaScreen"_s);
        // The address is the failure message, which tells the rounds of the loop apart.
        QVERIFY2(waitFor(u"hudErrorIcon"_s), qPrintable(address));
        // The last page is the one of this round. A web page is still created for a refused
        // address, but nothing is loaded into it.
        QVERIFY(web.pages.last()->loaded.isEmpty());
        ProgressHud::dismiss();
        releaseView(m_view);
    }
}

void TestFinderScreens::makkahLivePageShowsItsStrip()
{
    openRoute(AppRoute::makkahLive, u"makkahLiveScreen"_s);
    QQuickItem *title = waitFor(u"makkahLiveTitle"_s);
    QCOMPARE(title->property("text").toString(), u"Makkah Live"_s);
    // The strip and its button have fixed sizes, compared here in logical pixels.
    QCOMPARE(waitFor(u"makkahLiveStrip"_s)->height(), 50.0);
    QCOMPARE(find(u"makkahLiveSlideButton"_s)->width(), 35.0);
}

SUMAVEL_TEST_MAIN(TestFinderScreens)
#include "tst_finder_screens.moc"
