// The places search against the fixture server: the two requests exactly,
// what fetch makes of each kind of answer, the added distances, the number
// and distance texts, the bearing and the directions link.
#include "fakes/test_main.h"
#include "fakes/fake_platform.h"
#include "fakes/fixture_server.h"
#include "fakes/log_capture.h"
#include "fakes/test_support.h"

#include "core/location_service.h"
#include "core/prefs.h"
#include "features/finder/places_store.h"
#include "platform/address_settings.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QtTest>
#include <cmath>
#include <numbers>
#include <qcoro/qcorotask.h>

using namespace Qt::StringLiterals;

// Runs PlacesStore against a local FixtureServer and checks the stages of a search: building the
// URL, fetching and reading the answer, adding places to the shared list, and turning them into
// texts, bearings and links. The server listens once for the whole class, while init gives every
// test a new data directory, points the places address at the server, fixes the position and
// empties the place list and the request log. PlacesStore is used through static calls, so a test
// that changes the position or an override relies on the next init to set them again.
class TestPlacesStore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void coordinatesHaveSixDecimals_data();
    void coordinatesHaveSixDecimals();
    void requestsReachTheServerInOrder();
    void fetchReadsEachKindOfAnswer_data();
    void fetchReadsEachKindOfAnswer();
    void failedTransferIsToldApart();
    void unsetServiceIsAnEmptyAnswer();
    void ingestAddsDistancesAndSkipsOthers();
    void numbersAreReadTolerantly_data();
    void numbersAreReadTolerantly();
    void distanceTextFollowsTheUnit_data();
    void distanceTextFollowsTheUnit();
    void bearingIsClockwiseFromNorth();
    void directionsOpenTheMapApplication();

private:
    std::unique_ptr<TestDataDir> m_data;
    FixtureServer m_server{FixtureServer::defaultRoot()};
};

void TestPlacesStore::initTestCase()
{
    QString error;
    // Port 0 lets the system pick a free port, so the server's base URL is known only after this
    // call. init reads it before each test.
    QVERIFY2(m_server.listen(0, &error), qPrintable(error));
}

void TestPlacesStore::init()
{
    m_data = std::make_unique<TestDataDir>();
    // This key turns up as key=K at the end of the expected requests.
    Prefs::instance().setString(u"place_api_key_ios"_s, u"K"_s);
    AddressSettings::setOverride(QString::fromLatin1(AddressSettings::kPlacesBaseUrl), m_server.baseUrl());
    // The position goes into the request URLs with six decimals, and it is also the starting point
    // for the distances and directions checked below.
    LocationService::instance()._setPosition({21.42667, 39.82611});
    PlacesStore::places().clear();
    m_server.clearRequests();
}

void TestPlacesStore::cleanup()
{
    AddressSettings::clearOverrides();
    m_data.reset();
}

void TestPlacesStore::coordinatesHaveSixDecimals_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("Kaaba latitude") << 21.42667 << "21.426670";
    QTest::newRow("negative") << -0.1278 << "-0.127800";
    // 1/128 is exact in binary, so it lies precisely halfway between 0.007812 and 0.007813. Ties
    // must go away from zero; rounding half to even would give 0.007812.
    QTest::newRow("exact tie up") << 0.0078125 << "0.007813"; // 1/128
    QTest::newRow("exact tie down") << -0.0078125 << "-0.007813";
    QTest::newRow("whole") << 39.0 << "39.000000";
    // Rounds to zero and must lose its sign: a plain fixed-point format could write -0.000000.
    QTest::newRow("tiny negative") << -0.0000001 << "0.000000";
}

void TestPlacesStore::coordinatesHaveSixDecimals()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    // German writes a decimal comma, so a locale-aware conversion would give 21,426670, and the
    // comma would clash with the one between latitude and longitude in the request.
    QLocale::setDefault(QLocale(QLocale::German)); // no effect on stored numbers
    QCOMPARE(PlacesStore::coordinate(value), text);
    QLocale::setDefault(QLocale::c());
}

void TestPlacesStore::requestsReachTheServerInOrder()
{
    // waitFor runs an event loop until the coroutine ends, so each request is finished before the
    // next one starts and the recorded order is fixed.
    const auto first = QCoro::waitFor(PlacesStore::fetch(PlacesStore::searchUrl()));
    QVERIFY(first.has_value());
    QCOMPARE(first->value(u"next_page_token"_s).toString(), u"T"_s);
    // A token with reserved characters travels percent-encoded.
    QCoro::waitFor(PlacesStore::fetch(PlacesStore::nextPageUrl(u"T"_s)));
    QCoro::waitFor(PlacesStore::fetch(PlacesStore::nextPageUrl(u"a&b=c d"_s)));
    // The strings are compared whole, so the order of the parameters counts too. A next-page
    // request starts with the token and leaves out types, but repeats the position, the ranking
    // and the key.
    const QStringList expected = {
        u"/maps/api/place/search/json?location=21.426670,39.826110&rankby=distance&sensor=true&types=mosque&key=K"_s,
        u"/maps/api/place/search/json?pagetoken=T&location=21.426670,39.826110&rankby=distance&sensor=true&key=K"_s,
        u"/maps/api/place/search/json?pagetoken=a%26b%3Dc%20d&location=21.426670,39.826110&rankby=distance&sensor=true&key=K"_s,
    };
    QCOMPARE(m_server.requests(), expected);
}

void TestPlacesStore::fetchReadsEachKindOfAnswer_data()
{
    QTest::addColumn<QString>("location"); // chooses the fixture
    QTest::addColumn<bool>("some");
    QTest::addColumn<int>("results");
    QTest::addColumn<QString>("status");
    QTest::newRow("first page") << "21.42667,39.82611" << true << 20 << "OK";
    QTest::newRow("empty page") << "0,0" << true << 0 << "ZERO_RESULTS";
    QTest::newRow("JSON array reads {}") << "1,1" << true << 0 << "";
    // A body that parses as JSON counts as an answer even when it is of no use: the array becomes
    // an empty map, and a 500 keeps its object and status. Only the body that is not JSON gives no
    // value, so that row's results and status are not compared.
    QTest::newRow("500 with an error object") << "2,2" << true << 0 << "UNKNOWN_ERROR";
    QTest::newRow("not JSON") << "4,4" << false << 0 << "";
}

void TestPlacesStore::fetchReadsEachKindOfAnswer()
{
    QFETCH(QString, location);
    QFETCH(bool, some);
    QFETCH(int, results);
    QFETCH(QString, status);
    const auto position = LocationService::parsePosition(location);
    QVERIFY(position);
    LocationService::instance()._setPosition(*position);
    LogCapture log;
    const auto answer = QCoro::waitFor(PlacesStore::fetch(PlacesStore::searchUrl()));
    QCOMPARE(answer.has_value(), some);
    if (some) {
        QCOMPARE(answer->value(u"results"_s).toList().size(), results);
        QCOMPARE(answer->value(u"status"_s).toString(), status);
        // For the array row the two comparisons above prove little, since a missing key also reads
        // as an empty list and an empty text. The map itself must have no entries.
        if (status.isEmpty())
            QVERIFY(answer->isEmpty());
    }
    // The request URL carries the key, so neither the key parameter nor the server's address may
    // appear in any log line, whatever the outcome.
    for (const QString &line : log.lines())
        QVERIFY2(!line.contains(u"key="_s) && !line.contains(u"127.0.0.1"_s), qPrintable(line));
}

void TestPlacesStore::failedTransferIsToldApart()
{
    // A port nobody listens on: the transfer fails, and the log holds no address.
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    // Read before close, because a server that no longer listens reports port 0.
    const quint16 port = probe.serverPort();
    probe.close();
    AddressSettings::setOverride(QString::fromLatin1(AddressSettings::kPlacesBaseUrl),
                                 u"http://127.0.0.1:%1"_s.arg(port));
    LogCapture log;
    const auto fetched = QCoro::waitFor(PlacesStore::fetchDetailed(PlacesStore::searchUrl()));
    QCOMPARE(fetched.outcome, PlacesStore::Outcome::TransportFailure);
    // fetch gives no value both for a failed transfer and for a body that is not JSON. A caller
    // that must tell them apart needs fetchDetailed.
    QVERIFY(!QCoro::waitFor(PlacesStore::fetch(PlacesStore::searchUrl())).has_value());
    QVERIFY(log.lines().contains(u"PlacesStore: the search request failed"_s));
    for (const QString &line : log.lines())
        QVERIFY2(!line.contains(u"key="_s), qPrintable(line));

    AddressSettings::setOverride(QString::fromLatin1(AddressSettings::kPlacesBaseUrl), m_server.baseUrl());
    // Position 4,4 is the row above whose body is not JSON. The server is reachable again, so the
    // transfer succeeds and the outcome is BadBody.
    LocationService::instance()._setPosition({4, 4});
    QCOMPARE(QCoro::waitFor(PlacesStore::fetchDetailed(PlacesStore::searchUrl())).outcome, PlacesStore::Outcome::BadBody);
}

void TestPlacesStore::unsetServiceIsAnEmptyAnswer()
{
    AddressSettings::setOverride(QString::fromLatin1(AddressSettings::kPlacesBaseUrl), u""_s);
    QVERIFY(PlacesStore::searchUrl().isEmpty());
    // Fetching an empty URL gives an empty map, not a missing value, so it doesn't read as a
    // failure. No request reaches the server.
    const auto answer = QCoro::waitFor(PlacesStore::fetch(PlacesStore::searchUrl()));
    QVERIFY(answer.has_value());
    QVERIFY(answer->isEmpty());
    QVERIFY(m_server.requests().isEmpty());
}

void TestPlacesStore::ingestAddsDistancesAndSkipsOthers()
{
    const QVariantMap response = QJsonDocument::fromJson(R"({"results": [
        {"name": "A", "geometry": {"location": {"lat": 21.5, "lng": 39.9}}, "extra": [1, 2]},
        "not a place",
        {"name": "B"}
    ]})").object().toVariantMap();
    // An entry already in the list shows that ingest appends and does not replace. The result is
    // kept, A, B: the bare text among the results is dropped, which makes 3 entries and not 4.
    PlacesStore::places().append({{u"name"_s, u"kept"_s}});
    PlacesStore::ingest(response);
    const QList<QVariantMap> &places = PlacesStore::places();
    QCOMPARE(places.size(), 3);
    QCOMPARE(places[1].value(u"name"_s).toString(), u"A"_s);
    QCOMPARE(places[1].value(u"extra"_s).toList().size(), 2); // the rest stays as received
    const double expected = LocationService::distanceBetween(21.42667, 39.82611, 21.5, 39.9);
    // The distance is stored as text with six decimals, the same form as the metres that
    // distanceText is given below.
    QCOMPARE(places[1].value(u"distance"_s).toString(), QString::number(expected, 'f', 6));
    // No coordinates: placed at (0, 0).
    QCOMPARE(places[2].value(u"distance"_s).toString(),
             QString::number(LocationService::distanceBetween(21.42667, 39.82611, 0, 0), 'f', 6));
}

void TestPlacesStore::numbersAreReadTolerantly_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<double>("number");
    QTest::newRow("real") << QVariant(21.5) << 21.5;
    QTest::newRow("integer") << QVariant(21) << 21.0;
    QTest::newRow("text") << QVariant(u"21.5"_s) << 21.5;
    // This is the variant that a JSON null turns into, as distinct from the invalid variant of a
    // missing key.
    QTest::newRow("null") << QVariant::fromValue(nullptr) << 0.0;
    QTest::newRow("missing") << QVariant() << 0.0;
    QTest::newRow("unreadable") << QVariant(u"north"_s) << 0.0;
    // Text is read as a whole or not at all: 21,5 gives 0, not the 21 before the comma.
    QTest::newRow("comma decimals") << QVariant(u"21,5"_s) << 0.0;
}

void TestPlacesStore::numbersAreReadTolerantly()
{
    QFETCH(QVariant, value);
    QFETCH(double, number);
    QCOMPARE(PlacesStore::_toDouble(value), number);
    // The same value is read once more as a place's latitude, the first of the pair, so
    // placeLocation has to be as tolerant as _toDouble.
    const QVariantMap place = {{u"geometry"_s, QVariantMap{{u"location"_s, QVariantMap{{u"lat"_s, value}, {u"lng"_s, 39.9}}}}}};
    QCOMPARE(PlacesStore::placeLocation(place).first, number);
}

void TestPlacesStore::distanceTextFollowsTheUnit_data()
{
    QTest::addColumn<QVariant>("stored"); // invalid: unset
    QTest::addColumn<QString>("metres");
    QTest::addColumn<QString>("text");
    QTest::newRow("unset") << QVariant() << "850.000000" << "0.85 km";
    QTest::newRow("kilometres") << QVariant(u"0"_s) << "850.000000" << "0.85 km";
    // 850 m / 1609.344 = 0.528, shown as 0.53. In kilometres the same distance is 0.85, and
    // 12345.6789 m becomes 12.35.
    QTest::newRow("miles") << QVariant(u"1"_s) << "850.000000" << "0.53 mile";
    QTest::newRow("far") << QVariant(u"0"_s) << "12345.678900" << "12.35 km";
}

void TestPlacesStore::distanceTextFollowsTheUnit()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, metres);
    QFETCH(QString, text);
    // An invalid variant leaves the preference unwritten, so that row tests the default, which is
    // kilometres.
    if (stored.isValid())
        Prefs::instance().setString(u"DistanceType"_s, stored.toString());
    QCOMPARE(PlacesStore::distanceText({{u"distance"_s, metres}}, PlacesStore::distanceType()), text);
}

void TestPlacesStore::bearingIsClockwiseFromNorth()
{
    LocationService::instance()._setPosition({10, 20});
    QCOMPARE(PlacesStore::bearingTo(11, 20), 0.0);
    // Due east along a great circle does not start at exactly a quarter turn: at latitude 10, one
    // degree of longitude shifts the bearing by about 0.0015 rad, hence the tolerance of 0.01. Due
    // south has no such shift and is held to 1e-9.
    QVERIFY(std::abs(PlacesStore::bearingTo(10, 21) - std::numbers::pi / 2) < 0.01);
    QVERIFY(std::abs(PlacesStore::bearingTo(10, 19) - 3 * std::numbers::pi / 2) < 0.01); // never negative
    QVERIFY(std::abs(PlacesStore::bearingTo(9, 20) - std::numbers::pi) < 1e-9);
}

void TestPlacesStore::directionsOpenTheMapApplication()
{
    FakeExternalLinks links;
    const QVariantMap place = {{u"geometry"_s, QVariantMap{{u"location"_s, QVariantMap{{u"lat"_s, 21.5}, {u"lng"_s, 39.9}}}}}};
    // The base ends in a slash, yet the expected link has a single one before maps.
    AddressSettings::setOverride(QString::fromLatin1(AddressSettings::kGoogleMapsUrl), u"https://maps.example.org/"_s);
    PlacesStore::openDirections(place, PlacesStore::googleMapsBase());
    QCOMPARE(links.opened.size(), 1);
    QCOMPARE(links.opened[0].toString(),
             u"https://maps.example.org/maps?saddr=21.426670,39.826110&daddr=21.500000,39.900000"_s);
    // An address that does not parse is dropped quietly; a refusal changes nothing.
    links.canOpen = false;
    PlacesStore::openDirections(place, u"http://exa mple/maps"_s);
    PlacesStore::openDirections(place, PlacesStore::appleMapsBase());
    // Of the two calls only the second is recorded, which takes the count from 1 to 2: the link is
    // still tried when opening is refused, while the address with a space in its host never gets
    // that far.
    QCOMPARE(links.opened.size(), 2);
}

// These tests open no window, so an application without a GUI is enough to run the event loop.
SUMAVEL_TEST_GUILESS_MAIN(TestPlacesStore)
#include "tst_places_store.moc"
