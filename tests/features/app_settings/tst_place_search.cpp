// The place search page's state against a local places service serving
// recorded answers: the debounce, the fallback from the newer interface to
// the classic one, the error message, dropped late answers, the details
// of a chosen place, and that no request address, header or key is logged.
#include "fakes/test_main.h"
#include "fakes/fake_app_info.h"
#include "fakes/fake_clock.h"
#include "fakes/manual_timers.h"
#include "fakes/fixture_server.h"
#include "fakes/log_capture.h"
#include "fakes/test_support.h"
#include "places_server.h"

#include "core/l10n.h"
#include "core/prayer_settings.h"
#include "core/prefs.h"
#include "features/app_settings/location_settings.h"
#include "features/app_settings/place_search_state.h"
#include "platform/address_settings.h"
#include "platform/desktop/gazetteer.h"
#include "platform/http_client.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <memory>
#include <qcoro/qcorotimer.h>

using namespace Qt::StringLiterals;

// Qt Test keeps table values as QVariants, so a column of optional offsets needs the type known to
// the meta-object system. An empty optional in such a column means that no offset is expected.
Q_DECLARE_METATYPE(std::optional<int>)

namespace {
// init() stores this key in the preferences, the request tests look for it in headers and
// addresses, and nothingSecretIsLogged() searches the log for it. It holds only letters and
// hyphens, so it reads the same inside a percent-encoded address.
const QString kKey = u"test-places-key"_s;

// The desktop client, each answer held back for a while.
class SlowHttp : public HttpClient
{
public:
    // Installs itself as the client in use for as long as it lives. The tests declare it before
    // the PlaceSearchState, so the page is destroyed first and never outlives the client it sends
    // through.
    explicit SlowHttp(int delayMs) : m_delayMs(delayMs) { HttpClient::setInstance(this); }
    ~SlowHttp() override { HttpClient::setInstance(nullptr); }
    // The request reaches the server at once; its answer is handed back
    // only after the delay, so a test can count requests while their
    // answers are still out.
    QCoro::Task<HttpResponse> send(HttpRequest request) override
    {
        // While this is awaited the server already records the hit, which is why m_server->hits
        // can grow before the page has any answer.
        HttpResponse response = co_await m_inner.send(std::move(request));
        // The timer lives in the coroutine's frame and so survives the suspension below. It runs
        // on real time, and the tests that use this class leave the page's debounce on real time
        // too.
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(m_delayMs);
        // Awaiting a timer that is not running returns at once, so it has to be started before
        // this line.
        co_await timer;
        // Counted just before the caller is resumed: a test that sees the new number still has to
        // let the event loop run before it judges what the page did with the answer.
        ++answered;
        co_return response;
    }
    int answered = 0; // answers handed back

private:
    DesktopHttpClient m_inner;
    int m_delayMs;
};

// One string for each row, so a whole list can be compared at once. The bar stays when the second
// text is empty: "Londonderry, UK|" shows that the row has a main text only.
QStringList mainTexts(PlaceSearchState &state)
{
    QStringList texts;
    for (const PlacePrediction &p : state.suggestions()->items())
        texts << p.mainText + u'|' + p.secondaryText;
    return texts;
}

// Types the text one letter at a time, gapMs apart on the timers' clock.
void type(PlaceSearchState &state, const QString &text, ManualTimers &timers, int gapMs = 40)
{
    // Each step passes the whole text so far, as an input field does: "L", "Lo", "Lon". Empty text
    // makes no call at all, so the tests of an empty query call textChanged() themselves.
    for (qsizetype n = 1; n <= text.size(); ++n) {
        state.textChanged(text.left(n));
        // No time passes after the last letter, so the caller measures the debounce from exactly
        // there. Three letters with a gap of 60 move the clock by 120 ms.
        if (n < text.size())
            timers.advance(gapMs);
    }
}

// Also true before a search has begun, since loading() is still false during the debounce. Wait
// for a sign that the search started, such as a hit on the server, before calling this.
bool settled(PlaceSearchState &state)
{
    return waitUntil([&] { return !state.loading(); });
}
} // namespace

// Qt Test runs init() and cleanup() around each data row, not just around each function, so no row
// sees the hits, answers or settings another row left in these fakes.
class TestPlaceSearch : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void sessionToken();
    void threeLettersSendOneRequest();
    void classicFallback_data();
    void classicFallback();
    void emptyQueryClearsWithoutRequest();
    void lateAnswerIsDropped();
    void emptyQueryEndsTheProgress();
    void details_data();
    void details();
    void placeIdStaysOnePathSegment();
    void noPackageInformationNoHeader();
    void nothingSecretIsLogged();
    void offlineGazetteer_data();
    void offlineGazetteer();
    void borderTowns_data();
    void borderTowns();
    void offlineDetailsOfForeignIds_data();
    void offlineDetailsOfForeignIds();
    void townsOfOneNameToldApart_data();
    void townsOfOneNameToldApart();
    void everyTownIsFoundByItsRow();
    void recordedAnswersThroughAddressSettings_data();
    void recordedAnswersThroughAddressSettings();

private:
    std::unique_ptr<TestDataDir> m_data;
    std::unique_ptr<FakeAppInfo> m_appInfo;
    // Tests of the offline search reset this early; with the server gone
    // PlaceSearchClient::isOffline() is true and the gazetteer answers.
    std::unique_ptr<PlacesServer> m_server;
};

// The data directory and the application info are in place before the preferences are written. The
// language is set because the requests carry it and the expected error message is the English one.
void TestPlaceSearch::init()
{
    m_data = std::make_unique<TestDataDir>();
    m_appInfo = std::make_unique<FakeAppInfo>();
    m_server = std::make_unique<PlacesServer>();
    // A failed check in init() makes Qt Test skip the test itself, so a server that could not
    // listen shows up here and not as a row of timeouts.
    QVERIFY(m_server->port() != 0);
    Prefs::instance().setString(u"place_api_key_ios"_s, kKey);
    L10n::instance().setLanguage(u"en"_s);
}

// Releases in the reverse order of init(). Resetting a server that the test has already reset does
// nothing.
void TestPlaceSearch::cleanup()
{
    m_server.reset();
    m_appInfo.reset();
    m_data.reset();
}

void TestPlaceSearch::sessionToken()
{
    // Lower-case hex with two fixed digits: 4 opens the third group and a the fourth. This is
    // narrower than a random UUID in general, whose fourth group may open with 8, 9, a or b, so a
    // plain UUID generator would fail here for about three tokens in four.
    const QRegularExpression layout(u"^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-a[0-9a-f]{3}-[0-9a-f]{12}$"_s);
    QSet<QString> seen;
    for (int i = 0; i < 50; ++i) {
        const QString token = PlaceSearchClient::newToken();
        QVERIFY2(layout.match(token).hasMatch(), qPrintable(token));
        seen.insert(token);
    }
    // The set drops duplicates, so a size of 50 means that no token came twice.
    QCOMPARE(seen.size(), 50);
    // One token for the life of a page, a new one for the next page.
    PlaceSearchState first;
    PlaceSearchState second;
    QCOMPARE(first.sessionToken(), first.sessionToken());
    QVERIFY(first.sessionToken() != second.sessionToken());
}

// Letters are typed at 0, 60 and 120 ms, and each restarts the wait. The search is therefore due
// at 370 ms: the first check falls at 369, the second at 370. Had the wait run from the first
// letter, loading() would already be true at 369.
void TestPlaceSearch::threeLettersSendOneRequest()
{
    m_server->set(PlacesServer::AutocompleteNew, 200, u"autocomplete_new.json"_s);
    // Created before the page and destroyed after it, so the page's debounce runs on this clock
    // and moves only through advance().
    ManualTimers timers;
    PlaceSearchState state;
    state.start();
    type(state, u"Lon"_s, timers, 60);
    // The search starts 250 ms after the last letter.
    timers.advance(PlaceSearchState::kDebounceMs - 1);
    QVERIFY(!state.loading());
    timers.advance(1);
    QVERIFY(state.loading());
    // The debounce is on the manual clock, but the request is a real one to the local server, so
    // its answer has to be waited for.
    QVERIFY(waitUntil([&] { return state.suggestions()->count() > 0; }));
    QCOMPARE(m_server->count(PlacesServer::AutocompleteNew), 1);
    // A usable answer from the newer interface ends the search; the classic one is not asked as
    // well.
    QCOMPARE(m_server->count(PlacesServer::AutocompleteClassic), 0);

    const PlacesServer::Hit &hit = m_server->hits.first();
    QCOMPARE(hit.method, QByteArray("POST"));
    // Compared as bytes, so the order of the fields and the absence of spaces count. A QJsonObject
    // sorts its keys and would put languageCode before sessionToken, which fails this check.
    QCOMPARE(hit.body, (u"{\"input\":\"Lon\",\"sessionToken\":\""_s + state.sessionToken()
                        + u"\",\"languageCode\":\"en\"}"_s).toUtf8());
    QCOMPARE(hit.headers.value("content-type"), QByteArray("application/json"));
    QCOMPARE(hit.headers.value("x-goog-api-key"), kKey.toUtf8());
    // The header carries the identifier that the application info reports;
    // noPackageInformationNoHeader() covers the case where there is none.
    QCOMPARE(hit.headers.value("x-ios-bundle-identifier"), QByteArray("test.sumavel.app"));
    // The query prediction is skipped; a suggestion without a structured
    // format takes its text.
    QCOMPARE(mainTexts(state), (QStringList{u"London|UK"_s, u"Londonderry, UK|"_s}));
    QCOMPARE(state.suggestions()->items().first().placeId, u"ChIJdd4hrwug2EcRmSrV3Vo6llI"_s);
    QVERIFY(!state.loading());
    QCOMPARE(state.errorMessage(), QString());
}

// Each row pairs an answer of the newer interface that cannot be used with one of the classic
// interface. An empty error column means that the list is shown, even with no rows in it; a filled
// one means that the message takes its place.
void TestPlaceSearch::classicFallback_data()
{
    QTest::addColumn<int>("newStatus");
    QTest::addColumn<QString>("newFixture");
    QTest::addColumn<int>("classicStatus");
    QTest::addColumn<QString>("classicFixture");
    QTest::addColumn<QStringList>("suggestions");
    QTest::addColumn<QString>("error");
    const QStringList lahore{u"Lahore|Pakistan"_s, u"Lahore Cantonment, Lahore, Pakistan|"_s};
    const QString failed = u"Can't load search results"_s;
    QTest::newRow("403, classic OK") << 403 << "error_403.json" << 200 << "autocomplete_classic_ok.json" << lahore << "";
    QTest::newRow("newer not JSON, classic OK") << 500 << "" << 200 << "autocomplete_classic_ok.json" << lahore << "";
    // Finding nothing is a success: an empty list and no message.
    QTest::newRow("classic ZERO_RESULTS") << 403 << "error_403.json" << 200 << "autocomplete_classic_zero.json"
                                          << QStringList() << "";
    // The HTTP status is 200 here, so the refusal is known only from the status inside the body.
    QTest::newRow("classic REQUEST_DENIED") << 403 << "error_403.json" << 200 << "autocomplete_classic_denied.json"
                                            << QStringList() << failed;
    // A good body does not rescue a failed HTTP status in autocomplete. The classic details behave
    // otherwise: details_data() has a row where a 500 is read all the same.
    QTest::newRow("classic 500 with OK body") << 403 << "error_403.json" << 500 << "autocomplete_classic_ok.json"
                                              << QStringList() << failed;
}

void TestPlaceSearch::classicFallback()
{
    QFETCH(int, newStatus);
    QFETCH(QString, newFixture);
    QFETCH(int, classicStatus);
    QFETCH(QString, classicFixture);
    QFETCH(QStringList, suggestions);
    QFETCH(QString, error);
    m_server->set(PlacesServer::AutocompleteNew, newStatus, newFixture);
    m_server->set(PlacesServer::AutocompleteClassic, classicStatus, classicFixture);
    PlaceSearchState state;
    state.start();
    // The spaces around the text test the trimming, while the space, the ampersand and the plus
    // inside it test the encoding of the query.
    state.textChanged(u"  Lahore & co+ "_s);
    // The debounce runs on real time here and loading() is false until it ends, so settled() alone
    // could return before anything was sent. The classic hit proves that the search is well under
    // way.
    QVERIFY(waitUntil([&] { return m_server->count(PlacesServer::AutocompleteClassic) == 1; }));
    QVERIFY(settled(state));
    QCOMPARE(m_server->count(PlacesServer::AutocompleteNew), 1);
    QCOMPARE(mainTexts(state), suggestions);
    QCOMPARE(state.errorMessage(), error);
    // The list and the message exclude each other: exactly one of them is shown once the search
    // has ended.
    QCOMPARE(state.showsList(), error.isEmpty());

    // The classic request: GET, its four parameters in order, the query trimmed.
    const PlacesServer::Hit *classic = m_server->last(PlacesServer::AutocompleteClassic);
    QCOMPARE(classic->method, QByteArray("GET"));
    // Space, ampersand and plus arrive as %20, %26 and %2B. A bare ampersand would end the input
    // parameter early, and servers commonly read a bare plus as a space.
    QCOMPARE(QString::fromUtf8(classic->url),
             u"/maps/api/place/autocomplete/json?input=Lahore%20%26%20co%2B&key="_s + kKey + u"&sessiontoken="_s
                 + state.sessionToken() + u"&language=en"_s);
    QCOMPARE(classic->headers.value("x-ios-bundle-identifier"), QByteArray("test.sumavel.app"));
    // The classic interface gets the key as an address parameter, so the header of the newer one
    // must not be sent along.
    QVERIFY(!classic->headers.contains("x-goog-api-key"));
}

// A refused search comes first, so that there is an error to clear. Text of spaces only is trimmed
// to an empty query, which waits out the debounce like any other and then clears the page without
// a request.
void TestPlaceSearch::emptyQueryClearsWithoutRequest()
{
    m_server->set(PlacesServer::AutocompleteNew, 403, u"error_403.json"_s);
    m_server->set(PlacesServer::AutocompleteClassic, 200, u"autocomplete_classic_denied.json"_s);
    ManualTimers timers;
    PlaceSearchState state;
    state.start();
    state.textChanged(u"Lah"_s);
    timers.advance(PlaceSearchState::kDebounceMs);
    QVERIFY(waitUntil([&] { return !state.errorMessage().isEmpty(); }));
    // Both interfaces were asked for the first text. The number is kept so that the last check can
    // show that the empty query added nothing.
    const qsizetype sent = m_server->hits.size();
    state.textChanged(u"   "_s);
    timers.advance(PlaceSearchState::kDebounceMs - 1);
    QVERIFY(!state.errorMessage().isEmpty()); // only after 250 ms
    timers.advance(1);
    QVERIFY(state.errorMessage().isEmpty());
    QCOMPARE(state.suggestions()->count(), 0);
    QVERIFY(state.showsList());
    QVERIFY(!state.loading());
    QCOMPARE(m_server->hits.size(), sent);
}

// On real time the first request leaves about 250 ms after "Lon" and the second about 250 ms after
// "Lond", while the first answer is held for 1500 ms. That margin is what lets both be out
// together; a delay near the debounce would lose it.
void TestPlaceSearch::lateAnswerIsDropped()
{
    // Answers take long enough that both requests are out before either
    // returns, even on a busy machine.
    SlowHttp slow(1500);
    m_server->set(PlacesServer::AutocompleteNew, 200, u"autocomplete_new.json"_s);
    PlaceSearchState state;
    state.start();
    state.textChanged(u"Lon"_s);
    QVERIFY(waitUntil([&] { return state.loading(); })); // the first request is on its way
    state.textChanged(u"Lond"_s);
    // The first answer arrives while the user typed on: dropped, the
    // progress stays on until the next search ends.
    QVERIFY(waitUntil([&] { return m_server->hits.size() == 2; }));
    QVERIFY(state.loading());
    QCOMPARE(state.suggestions()->count(), 0);
    // Waits for the answer to the latest text, the one that may fill the list and end the
    // progress.
    QVERIFY(waitUntil([&] { return !state.loading(); }));
    QCOMPARE(state.suggestions()->count(), 2);
    // The server gives the same two rows whatever was typed, so the body of the last request is
    // what shows that the search was for the longer text.
    QCOMPARE(QJsonDocument::fromJson(m_server->hits.last().body)["input"].toString(), u"Lond"_s);
}

void TestPlaceSearch::emptyQueryEndsTheProgress()
{
    // Has to stay longer than the 250 ms debounce. The text is cleared just after the request
    // leaves, so the empty query takes effect about 250 ms later, while the answer is held for 500
    // ms and comes after it.
    SlowHttp slow(500);
    m_server->set(PlacesServer::AutocompleteNew, 200, u"autocomplete_new.json"_s);
    PlaceSearchState state;
    state.start();
    state.textChanged(u"Lon"_s);
    QVERIFY(waitUntil([&] { return state.loading(); }));
    // A null string counts as an empty query.
    state.textChanged(QString());
    QVERIFY(waitUntil([&] { return !state.loading(); }));
    // The answer of the search given up comes, and changes nothing.
    QVERIFY(waitUntil([&] { return slow.answered == 1; }));
    // The counter rises before the answer is handed over, so the event loop gets a turn here for
    // the page to receive it before the checks that nothing changed.
    QCoreApplication::processEvents();
    QCOMPARE(m_server->hits.size(), 1);
    QVERIFY(!state.loading());
    QCOMPARE(state.suggestions()->count(), 0);
}

// The last column is how many classic requests are expected: 0 when the newer answer is usable,
// otherwise 1. The offsets are minutes and not whole hours, such as 330 for 5:30, 345 for 5:45 and
// -210 for 3:30 west, so rounding to hours would show.
void TestPlaceSearch::details_data()
{
    QTest::addColumn<int>("newStatus");
    QTest::addColumn<QString>("newFixture");
    QTest::addColumn<int>("classicStatus");
    QTest::addColumn<QString>("classicFixture");
    QTest::addColumn<bool>("found");
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("longitude");
    QTest::addColumn<QString>("address");
    QTest::addColumn<std::optional<int>>("offset");
    QTest::addColumn<int>("classicRequests");
    QTest::newRow("newer") << 200 << "details_new_delhi.json" << 404 << "" << true << 28.6139391 << 77.2090212
                           << "New Delhi, Delhi, India" << std::optional(330) << 0;
    QTest::newRow("newer without location") << 200 << "details_new_no_location.json" << 200
                                            << "details_classic_kathmandu.json" << true << 27.7172453 << 85.3239605
                                            << "Kathmandu 44600, Nepal" << std::optional(345) << 1;
    QTest::newRow("newer off the map") << 200 << "details_new_bad_position.json" << 200
                                       << "details_classic_stjohns.json" << true << 47.5615096 << -52.7125768
                                       << "St. John's, NL, Canada" << std::optional(-210) << 1;
    QTest::newRow("classic read whatever its status") << 403 << "error_403.json" << 500
                                                      << "details_classic_kathmandu.json" << true << 27.7172453
                                                      << 85.3239605 << "Kathmandu 44600, Nepal" << std::optional(345) << 1;
    // With no place found, only the request count and the request forms are compared; the zeros
    // and the empty offset just fill the row.
    QTest::newRow("both fail") << 403 << "error_403.json" << 200 << "details_classic_not_found.json" << false << 0.0
                               << 0.0 << "" << std::optional<int>() << 1;
}

// Goes through the page as a user does: search, wait for the two rows, choose the first. The page
// closes in every row of the table, and an invalid QVariant in the signal tells that no place was
// found.
void TestPlaceSearch::details()
{
    QFETCH(int, newStatus);
    QFETCH(QString, newFixture);
    QFETCH(int, classicStatus);
    QFETCH(QString, classicFixture);
    QFETCH(bool, found);
    QFETCH(double, latitude);
    QFETCH(double, longitude);
    QFETCH(QString, address);
    QFETCH(std::optional<int>, offset);
    QFETCH(int, classicRequests);
    m_server->set(PlacesServer::AutocompleteNew, 200, u"autocomplete_new.json"_s);
    m_server->set(PlacesServer::DetailsNew, newStatus, newFixture);
    m_server->set(PlacesServer::DetailsClassic, classicStatus, classicFixture);
    PlaceSearchState state;
    state.start();
    state.textChanged(u"Lon"_s);
    QVERIFY(waitUntil([&] { return state.suggestions()->count() == 2; }));
    // The spy has to be listening before select(), or a signal sent early would be lost.
    QSignalSpy closed(&state, &PlaceSearchState::closeRequested);
    state.select(0);
    QVERIFY(state.loading());
    QVERIFY(closed.wait(30000));
    QVERIFY(!state.loading());
    const QVariant result = closed.first().first();
    QCOMPARE(result.isValid(), found);
    if (found) {
        const auto place = result.value<PickedPlace>();
        // QCOMPARE compares doubles with a small relative tolerance, so a coordinate need not
        // match to the last bit.
        QCOMPARE(place.latitude, latitude);
        QCOMPARE(place.longitude, longitude);
        QCOMPARE(place.formattedAddress, address);
        QCOMPARE(place.utcOffsetMinutes, offset);
    }
    QCOMPARE(m_server->count(PlacesServer::DetailsClassic), classicRequests);

    const PlacesServer::Hit *newer = m_server->last(PlacesServer::DetailsNew);
    // The details request carries the same session token as the autocomplete requests before it,
    // and the place id from the chosen row.
    QCOMPARE(newer->url, (u"/v1/places/ChIJdd4hrwug2EcRmSrV3Vo6llI?sessionToken="_s + state.sessionToken()).toUtf8());
    QCOMPARE(newer->headers.value("x-goog-api-key"), kKey.toUtf8());
    QCOMPARE(newer->headers.value("x-goog-fieldmask"), QByteArray("formattedAddress,location,utcOffsetMinutes"));
    QCOMPARE(newer->headers.value("x-ios-bundle-identifier"), QByteArray("test.sumavel.app"));
    // last() gives a null pointer when no such request came, as in the row where the newer answer
    // suffices. The classic details address has no language parameter, unlike the classic
    // autocomplete one.
    if (const PlacesServer::Hit *classic = m_server->last(PlacesServer::DetailsClassic)) {
        QCOMPARE(QString::fromUtf8(classic->url),
                 u"/maps/api/place/details/json?place_id=ChIJdd4hrwug2EcRmSrV3Vo6llI"
                 u"&fields=formatted_address,geometry,utc_offset&key="_s
                     + kKey + u"&sessiontoken="_s + state.sessionToken());
    }
}

// The client is called without a page, with the key, the language, the session token and no extra
// headers. The slash, question mark and hash in the id would otherwise start a new path segment, a
// query or a fragment, and the request would name another resource.
void TestPlaceSearch::placeIdStaysOnePathSegment()
{
    m_server->set(PlacesServer::DetailsNew, 200, u"details_new_delhi.json"_s);
    // Runs the event loop until the coroutine ends, so the server in this same test can answer
    // meanwhile.
    const auto place = QCoro::waitFor(PlaceSearchClient::details(u"a/b c?d#e"_s, {kKey, u"en"_s, u"tok"_s, {}}));
    QCOMPARE(m_server->hits.size(), 1);
    QCOMPARE(m_server->hits.first().kind, PlacesServer::DetailsNew);
    QVERIFY(place);
    QCOMPARE(m_server->hits.first().url, QByteArray("/v1/places/a%2Fb%20c%3Fd%23e?sessionToken=tok"));
}

void TestPlaceSearch::noPackageInformationNoHeader()
{
    // Set before start(), so the page finds no application information when it opens. The search
    // itself has to work on without the header.
    m_appInfo->error = u"no bundle"_s;
    m_server->set(PlacesServer::AutocompleteNew, 200, u"autocomplete_new.json"_s);
    PlaceSearchState state;
    state.start();
    QVERIFY(state.extraHeaders().isEmpty());
    state.textChanged(u"Lon"_s);
    QVERIFY(waitUntil([&] { return state.suggestions()->count() == 2; }));
    QVERIFY(!m_server->hits.first().headers.contains("x-ios-bundle-identifier"));
}

// Each service fails, so the failure paths run, since those are the likeliest to write to the log.
// The capture begins before the first request and is read after the page is gone, so that whatever
// its end logs is included.
void TestPlaceSearch::nothingSecretIsLogged()
{
    LogCapture log;
    m_server->set(PlacesServer::AutocompleteNew, 403, u"error_403.json"_s);
    m_server->set(PlacesServer::AutocompleteClassic, 200, u"autocomplete_classic_denied.json"_s);
    m_server->set(PlacesServer::DetailsNew, 500, u""_s);
    m_server->set(PlacesServer::DetailsClassic, 200, u"details_classic_not_found.json"_s);
    {
        PlaceSearchState state;
        state.start();
        state.textChanged(u"Lah"_s);
        QVERIFY(waitUntil([&] { return !state.errorMessage().isEmpty(); }));
        QSignalSpy closed(&state, &PlaceSearchState::closeRequested);
        // Called directly, because a failed search leaves no row to select.
        QCoro::waitFor(PlaceSearchClient::details(u"x"_s, {kKey, u"en"_s, state.sessionToken(), state.extraHeaders()}));
        // Addresses that are not HTTP: the search must give no result, and neither the host nor
        // the file path may turn up in the log.
        PlaceSearchClient::setBaseUrls(u"ftp://127.0.0.1:1"_s, u"file:///etc"_s);
        QVERIFY(!QCoro::waitFor(PlaceSearchClient::autocomplete(u"Lah"_s, {kKey, u"en"_s, u"t"_s, {}})));
    }
    for (const QString &line : log.lines()) {
        QVERIFY2(!line.contains(kKey), qPrintable(line));
        QVERIFY2(!line.contains(u"127.0.0.1"_s), qPrintable(line));
        QVERIFY2(!line.contains(u"/etc"_s), qPrintable(line));
    }
}

// Without any address the page searches the gazetteer: the same rows and
// the same close with a PickedPlace, the offset of the town's zone now.
void TestPlaceSearch::offlineGazetteer_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("address");
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("longitude");
    QTest::addColumn<std::optional<int>>("offset");
    QTest::newRow("Lahore") << u"Lahore"_s << u"Lahore|Punjab, Pakistan"_s << u"Lahore, Punjab, Pakistan"_s
                            << 31.558 << 74.35071 << std::optional(300);
    QTest::newRow("accents folded, winter clock") << u"zurich"_s << u"Zürich|Switzerland"_s
                                                  << u"Zürich, Switzerland"_s << 47.36667 << 8.55
                                                  << std::optional(60);
    QTest::newRow("west of UTC") << u"new york c"_s << u"New York City|New York, United States"_s
                                 << u"New York City, New York, United States"_s << 40.71427 << -74.00597
                                 << std::optional(-300);
    QTest::newRow("Urdu script") << u"لاہور"_s << u"Lahore|Punjab, Pakistan"_s << u"Lahore, Punjab, Pakistan"_s
                                 << 31.558 << 74.35071 << std::optional(300);
}

void TestPlaceSearch::offlineGazetteer()
{
    QFETCH(QString, query);
    QFETCH(QString, first);
    QFETCH(QString, address);
    QFETCH(double, latitude);
    QFETCH(double, longitude);
    QFETCH(std::optional<int>, offset);
    // The key from init() is still in the preferences; it is the missing server that makes the
    // search an offline one.
    m_server.reset();
    QVERIFY(PlaceSearchClient::isOffline());
    // The date lies before summer time starts in both New York and Zurich in 2026, hence the
    // expected -300 and 60. The device is in London at offset 0, so an offset wrongly taken from
    // the device would match no row.
    FakeClock clock(QDateTime(QDate(2026, 3, 5), QTime(12, 0)), QTimeZone("Europe/London"));
    ManualTimers timers;
    PlaceSearchState state;
    state.start();
    type(state, query, timers);
    timers.advance(PlaceSearchState::kDebounceMs);
    QVERIFY(waitUntil([&] { return state.suggestions()->count() > 0; }));
    QCOMPARE(mainTexts(state).first(), first);
    QCOMPARE(state.errorMessage(), QString());
    QSignalSpy closed(&state, &PlaceSearchState::closeRequested);
    state.select(0);
    // An offline choice needs no network and may already have closed the page inside select().
    // Waiting alone would then sit until the timeout for a second signal.
    QVERIFY(closed.count() == 1 || closed.wait(30000));
    const auto place = closed.first().first().value<PickedPlace>();
    QCOMPARE(place.formattedAddress, address);
    QCOMPARE(place.latitude, latitude);
    QCOMPARE(place.longitude, longitude);
    QCOMPARE(place.utcOffsetMinutes, offset);
}

// Towns near the borders of time zones, in the countries of several zones:
// the zone of each (the one its position lies in by the zone boundaries,
// as the gazetteer was built) is the zone a device there keeps, and the
// prayer times of the town chosen by hand are that device's, in winter and
// in summer, without asking to change the device's zone.
void TestPlaceSearch::borderTowns_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("town");
    QTest::addColumn<QByteArray>("zone");
    // The query doubles as the row's name and so has to be unique. Some queries add the country,
    // because the town must come first among the rows and its name alone may belong to several.
    const auto add = [](const char *query, const char *town, const char *zone) {
        QTest::newRow(query) << QString::fromUtf8(query) << QString::fromUtf8(town) << QByteArray(zone);
    };
    // The United States: the Central / Eastern / Mountain / Pacific lines.
    add("Nashville", "Nashville, Tennessee, United States", "America/Chicago");
    add("Pensacola", "Pensacola, Florida, United States", "America/Chicago");
    add("Panama City, united states", "Panama City, Florida, United States", "America/Chicago");
    add("Tallahassee", "Tallahassee, Florida, United States", "America/New_York");
    // With El Paso below, one state gives two zones, so a zone cannot be derived from the region.
    add("Amarillo", "Amarillo, Texas, United States", "America/Chicago");
    add("El Paso", "El Paso, Texas, United States", "America/Denver");
    add("Albuquerque", "Albuquerque, New Mexico, United States", "America/Denver");
    add("Spokane", "Spokane, Washington, United States", "America/Los_Angeles");
    add("Rapid City", "Rapid City, South Dakota, United States", "America/Denver");
    add("Sioux Falls", "Sioux Falls, South Dakota, United States", "America/Chicago");
    add("Louisville", "Louisville, Kentucky, United States", "America/Kentucky/Louisville");
    add("Indianapolis", "Indianapolis, Indiana, United States", "America/Indiana/Indianapolis");
    add("Evansville", "Evansville, Indiana, United States", "America/Chicago");
    add("Knoxville", "Knoxville, Tennessee, United States", "America/New_York");
    add("Boise", "Boise, Idaho, United States", "America/Boise");
    // Arizona keeps standard time all year: in January its clock agrees with Denver's, in July it
    // is an hour behind. Only the summer date tells the two zones apart.
    add("Phoenix", "Phoenix, Arizona, United States", "America/Phoenix");
    // Canada.
    add("Thunder Bay", "Thunder Bay, Ontario, Canada", "America/Toronto");
    add("Kenora", "Kenora, Ontario, Canada", "America/Winnipeg");
    // No summer time here either, so Regina and Winnipeg agree in January and differ in July.
    add("Regina", "Regina, Saskatchewan, Canada", "America/Regina");
    add("Lloydminster", "Lloydminster, Alberta, Canada", "America/Edmonton");
    add("Creston, canada", "Creston, British Columbia, Canada", "America/Creston");
    add("Dawson Creek", "Dawson Creek, British Columbia, Canada", "America/Dawson_Creek");
    add("Whitehorse", "Whitehorse, Yukon, Canada", "America/Whitehorse");
    // Mexico.
    add("Tijuana", "Tijuana, Baja California, Mexico", "America/Tijuana");
    // Across the river from El Paso and on its clock, while the city of Chihuahua in the same
    // state keeps another zone.
    add("Ciudad Juárez", "Ciudad Juárez, Chihuahua, Mexico", "America/Ciudad_Juarez");
    add("Chihuahua, mexico", "Chihuahua, Mexico", "America/Chihuahua");
    add("Hermosillo", "Hermosillo, Sonora, Mexico", "America/Hermosillo");
    add("Mazatlán", "Mazatlán, Sinaloa, Mexico", "America/Mazatlan");
    add("Cancún", "Cancún, Quintana Roo, Mexico", "America/Cancun");
    add("Chetumal", "Chetumal, Quintana Roo, Mexico", "America/Cancun");
    // Brazil.
    add("Manaus", "Manaus, Amazonas, Brazil", "America/Manaus");
    add("Rio Branco", "Rio Branco, Acre, Brazil", "America/Rio_Branco");
    add("Porto Velho", "Porto Velho, Rondônia, Brazil", "America/Porto_Velho");
    add("Cuiabá", "Cuiabá, Mato Grosso, Brazil", "America/Cuiaba");
    add("Campo Grande", "Campo Grande, Mato Grosso do Sul, Brazil", "America/Campo_Grande");
    add("Belém", "Belém, Pará, Brazil", "America/Belem");
    // Russia.
    add("Kaliningrad", "Kaliningrad, Kaliningrad Oblast, Russian Federation", "Europe/Kaliningrad");
    add("Samara", "Samara, Samara Oblast, Russian Federation", "Europe/Samara");
    add("Saratov", "Saratov, Saratov Oblast, Russian Federation", "Europe/Saratov");
    add("Ulyanovsk", "Ulyanovsk, Russian Federation", "Europe/Ulyanovsk");
    add("Volgograd", "Volgograd, Volgograd Oblast, Russian Federation", "Europe/Volgograd");
    add("Orenburg", "Orenburg, Orenburg Oblast, Russian Federation", "Asia/Yekaterinburg");
    add("Surgut", "Surgut, Khanty-Mansia, Russian Federation", "Asia/Yekaterinburg");
    add("Omsk", "Omsk, Omsk Oblast, Russian Federation", "Asia/Omsk");
    add("Novosibirsk", "Novosibirsk, Novosibirsk Oblast, Russian Federation", "Asia/Novosibirsk");
    add("Tomsk", "Tomsk, Tomsk Oblast, Russian Federation", "Asia/Tomsk");
    add("Barnaul", "Barnaul, Altai Krai, Russian Federation", "Asia/Barnaul");
    add("Kemerovo", "Kemerovo, Kuzbass, Russian Federation", "Asia/Novokuznetsk");
    add("Chita", "Chita, Zabaykalskiy (Transbaikal) Kray, Russian Federation", "Asia/Chita");
    // Australia.
    add("Broken Hill, australia", "Broken Hill, New South Wales, Australia", "Australia/Broken_Hill");
    add("Mildura", "Mildura, Victoria, Australia", "Australia/Melbourne");
    add("Adelaide", "Adelaide, South Australia, Australia", "Australia/Adelaide");
    add("Darwin", "Darwin, Northern Territory, Australia", "Australia/Darwin");
    add("Brisbane", "Brisbane, Queensland, Australia", "Australia/Brisbane");
    // Close to Brisbane but with summer time, which Queensland does not have: the two are an hour
    // apart in January and agree in July.
    add("Tweed Heads", "Tweed Heads, New South Wales, Australia", "Australia/Sydney");
    add("Perth, australia", "Perth, Western Australia, Australia", "Australia/Perth");
    // Indonesia.
    add("Surabaya", "Surabaya, East Java, Indonesia", "Asia/Jakarta");
    add("Pontianak", "Pontianak, West Kalimantan, Indonesia", "Asia/Pontianak");
    add("Banjarmasin", "Banjarmasin, South Kalimantan, Indonesia", "Asia/Makassar");
    add("Denpasar", "Denpasar, Bali, Indonesia", "Asia/Makassar");
    add("Mataram", "Mataram, West Nusa Tenggara, Indonesia", "Asia/Makassar");
    add("Ambon", "Ambon, Maluku, Indonesia", "Asia/Jayapura");
    add("Jayapura", "Jayapura, Papua, Indonesia", "Asia/Jayapura");
    // Kazakhstan.
    add("Almaty", "Almaty, Kazakhstan", "Asia/Almaty");
    add("Kostanay", "Kostanay, Kazakhstan", "Asia/Qostanay");
    add("Kyzylorda", "Kyzylorda, Kazakhstan", "Asia/Qyzylorda");
    add("Aktobe", "Aktobe, Kazakhstan", "Asia/Aqtobe");
    add("Atyrau", "Atyrau, Atyrau Oblisi, Kazakhstan", "Asia/Atyrau");
    add("Oral, kazakhstan", "Oral, West Kazakhstan, Kazakhstan", "Asia/Oral");
}

// The reference times come from a device standing in the town with automatic location on. The town
// is then saved by hand and the times are taken again for the same date and position, so a
// difference could only come from the manual setting.
void TestPlaceSearch::borderTowns()
{
    QFETCH(QString, query);
    QFETCH(QString, town);
    QFETCH(QByteArray, zone);
    const QList<PlacePrediction> rows = PlaceSearchClient::offlineAutocomplete(query);
    QVERIFY(!rows.isEmpty());
    // The two texts of a row joined by a comma are also the address that offlineDetails() returns,
    // which is checked further down.
    QCOMPARE(rows.first().mainText + u", "_s + rows.first().secondaryText, town);
    // Noon in the town's own zone on both sides of the year, so two zones that agree only in
    // winter or only in summer are still told apart.
    for (const QDateTime &moment : {QDateTime(QDate(2026, 1, 15), QTime(12, 0), QTimeZone(zone)),
                                    QDateTime(QDate(2026, 7, 15), QTime(12, 0), QTimeZone(zone))}) {
        // A device in the town: its zone, the town's position.
        FakeClock clock(moment, QTimeZone(zone));
        const std::optional<PickedPlace> place = PlaceSearchClient::offlineDetails(rows.first().placeId);
        QVERIFY(place);
        QCOMPARE(place->timeZone, zone);
        QCOMPARE(place->formattedAddress, town);
        // Needed on each pass, because saving the manual location below switches it off and the
        // second date would otherwise take its reference from the manual setting.
        Prefs::instance().setBool(u"isAutolocation"_s, true);
        const QStringList device = PrayerSettings::timesFor(moment.date(), place->latitude, place->longitude);
        // The town chosen by hand: the same times, and no call to change
        // the device's zone.
        auto saving = saveManualLocation(*place);
        // Saving is a coroutine. The settings may be compared only once it is done, so the event
        // loop runs until then.
        QVERIFY(waitUntil([&] { return saving.isReady(); }));
        QCOMPARE(PrayerSettings::isAutoLocation(), false);
        QCOMPARE(PrayerSettings::timesFor(moment.date(), place->latitude, place->longitude), device);
        QVERIFY(deviceClockKeepsPlaceTime(*place));
    }
}

// Ids of the gazetteer are "town:" and the town's index from 0. "town:12a" must fail as a whole,
// not be read as town 12, and an index outside the table must give no place instead of reading
// beyond it.
void TestPlaceSearch::offlineDetailsOfForeignIds_data()
{
    QTest::addColumn<QString>("placeId");
    QTest::newRow("service id") << u"ChIJdd4hrwug2EcRmSrV3Vo6llI"_s;
    QTest::newRow("past the last town") << u"town:99999999"_s;
    QTest::newRow("negative") << u"town:-1"_s;
    QTest::newRow("not a number") << u"town:12a"_s;
    QTest::newRow("empty") << QString();
}

void TestPlaceSearch::offlineDetailsOfForeignIds()
{
    QFETCH(QString, placeId);
    QVERIFY(!PlaceSearchClient::offlineDetails(placeId));
}

// Towns that share name, region and country read apart in their rows, and
// the text a row shows finds that town.
void TestPlaceSearch::townsOfOneNameToldApart_data()
{
    // The expected rows show when the county appears: two Moreheads in Kentucky need it, while
    // Portland in Oregon is shown without one.
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("rows"); // among the rows, in this order
    // One on Central time, one on Eastern, 340 km apart.
    QTest::newRow("Morehead, Kentucky") << u"Morehead, Kentucky"_s
                                        << QStringList{u"Morehead|Muhlenberg County, Kentucky, United States"_s,
                                                       u"Morehead|Rowan County, Kentucky, United States"_s};
    QTest::newRow("as the row shows it") << u"morehead, rowan county, kentucky, united states"_s
                                         << QStringList{u"Morehead|Rowan County, Kentucky, United States"_s};
    // A part of the county's name is enough, and the state may be left out.
    QTest::newRow("by the district alone") << u"Morehead, Rowan"_s
                                           << QStringList{u"Morehead|Rowan County, Kentucky, United States"_s};
    QTest::newRow("Portland, Oregon") << u"portland, oregon"_s
                                      << QStringList{u"Portland|Oregon, United States"_s};
    QTest::newRow("Springfield, Illinois") << u"Springfield, Illinois"_s
                                           << QStringList{u"Springfield|Illinois, United States"_s};
}

void TestPlaceSearch::townsOfOneNameToldApart()
{
    QFETCH(QString, query);
    QFETCH(QStringList, rows);
    QStringList shown;
    for (const PlacePrediction &p : PlaceSearchClient::offlineAutocomplete(query))
        shown << p.mainText + u'|' + p.secondaryText;
    // Only the leading rows are compared, so more may follow. If fewer are shown than expected,
    // mid() gives a shorter list and the comparison fails.
    QCOMPARE(shown.mid(0, rows.size()), rows);
}

// Every town of the gazetteer is among the rows its own row's text finds
// ("Name, Region, Country", with what tells it from others of its name
// where it shares them): none is hidden behind another or past the last
// row.
void TestPlaceSearch::everyTownIsFoundByItsRow()
{
    m_server.reset();
    QVERIFY(PlaceSearchClient::isOffline());
    const Gazetteer &gazetteer = Gazetteer::shared();
    // Guards the loop below, which would find nothing missed in an empty table and pass.
    QVERIFY(gazetteer.size() > 130000);
    int found = 0;
    QStringList missed;
    for (int i = 0; i < gazetteer.size(); ++i) {
        const QString id = u"town:"_s + QString::number(i);
        const std::optional<PickedPlace> town = PlaceSearchClient::offlineDetails(id);
        // An index inside the table without details counts as missed too, named by its id since
        // there is no address to print.
        if (!town) {
            missed << id;
            continue;
        }
        // The details' address is the row's two texts joined.
        const QList<PlacePrediction> rows = PlaceSearchClient::offlineAutocomplete(town->formattedAddress);
        // Compared by id, because another town could show similar text. The place within the rows
        // does not matter, only that the town is among them.
        if (std::any_of(rows.begin(), rows.end(), [&](const PlacePrediction &p) { return p.placeId == id; }))
            ++found;
        else
            missed << town->formattedAddress;
    }
    qInfo("towns found by their row's text: %d of %d", found, gazetteer.size());
    // Gives the full number but names at most 15 towns, which keeps the message readable if many
    // are missed.
    QVERIFY2(missed.isEmpty(), qPrintable(u"%1 missed, such as: "_s.arg(missed.size()) + missed.mid(0, 15).join(u"; "_s)));
}

// The recorded answers of tests/fixtures/http, reached through the address
// settings that host --setting replaces.
void TestPlaceSearch::recordedAnswersThroughAddressSettings_data()
{
    // Each row replaces a single address, so both interfaces are shown to work on their own. For
    // the newer one the place id is part of the details path; the classic one has a fixed path and
    // takes the id as a parameter.
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("autocompletePath");
    QTest::addColumn<QString>("detailsPath");
    QTest::newRow("newer") << QString::fromLatin1(AddressSettings::kPlacesNewBaseUrl)
                           << u"/v1/places:autocomplete"_s << u"/v1/places/fixture-lahore"_s;
    QTest::newRow("classic") << QString::fromLatin1(AddressSettings::kPlacesClassicBaseUrl)
                             << u"/maps/api/place/autocomplete/json"_s << u"/maps/api/place/details/json"_s;
}

void TestPlaceSearch::recordedAnswersThroughAddressSettings()
{
    QFETCH(QString, setting);
    QFETCH(QString, autocompletePath);
    QFETCH(QString, detailsPath);
    // The places server goes first, so that the address set below is what ends the offline state,
    // as the isOffline() check confirms.
    m_server.reset();
    FixtureServer server(FixtureServer::defaultRoot());
    QString error;
    // Port 0 lets the system pick a free one, so baseUrl() is known only after this call.
    QVERIFY2(server.listen(0, &error), qPrintable(error));
    QVERIFY(AddressSettings::setOverride(setting, server.baseUrl()));
    // A failed check returns from the function at once; the guard clears the override even then,
    // so the next test does not inherit the address of a server that is gone.
    const auto restore = qScopeGuard([] { AddressSettings::clearOverrides(); });
    QVERIFY(!PlaceSearchClient::isOffline());

    PlaceSearchState state;
    state.start();
    state.textChanged(u"Lahore"_s);
    QVERIFY(waitUntil([&] { return state.suggestions()->count() == 2; }));
    QCOMPARE(mainTexts(state),
             QStringList({u"Lahore|Punjab, Pakistan"_s, u"Lahore Cantonment|Lahore, Punjab, Pakistan"_s}));
    QSignalSpy closed(&state, &PlaceSearchState::closeRequested);
    state.select(0);
    QVERIFY(closed.wait(30000));
    const auto place = closed.first().first().value<PickedPlace>();
    QCOMPARE(place.formattedAddress, u"Lahore, Punjab, Pakistan"_s);
    QCOMPARE(place.latitude, 31.5203696);
    QCOMPARE(place.longitude, 74.3587473);
    QCOMPARE(place.utcOffsetMinutes, std::optional(300));
    const QStringList requests = server.requests();
    // One search and one choice make exactly two requests to this server, in that order.
    QCOMPARE(requests.size(), 2);
    // Only the start is compared, as a query may follow the path.
    QVERIFY2(requests.at(0).startsWith(autocompletePath), qPrintable(requests.at(0)));
    QVERIFY2(requests.at(1).startsWith(detailsPath), qPrintable(requests.at(1)));
}

SUMAVEL_TEST_GUILESS_MAIN(TestPlaceSearch)

#include "tst_place_search.moc"
