// The desktop map: zoom and tiles from the centre and span, pins on screen,
// tiles from the fixture server (memory and the cache folder), and the plain grid
// when there is no template or the tiles cannot be fetched.
#include "fakes/test_main.h"
#include "fakes/fixture_server.h"
#include "fakes/test_support.h"

#include "platform/address_settings.h"
#include "platform/desktop/tile_map_layout.h"
#include "platform/desktop/tile_map_state.h"

#include <QDirIterator>
#include <QSignalSpy>
#include <QTcpServer>
#include <QtTest>

using namespace Qt::StringLiterals;

// Apart from the zoom rows, which ask TileMapLayout directly, each case builds its own
// TileMapState, gives it a view of 390 x 700 points and params(), and reads back tiles, pins or
// signals. The cases share one fixture server and the static address overrides.
class TestTileMap : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void zoomFollowsTheSpan_data();
    void zoomFollowsTheSpan();
    void tilesCoverTheView();
    void pinsStandWhereTheirPlacesAre();
    void tilesComeFromTheServerOnce();
    void noTemplateOrNoServerDrawsTheGrid();
    void calloutButtonSendsTheTag();

private:
    QVariantMap params(int markers) const;

    FixtureServer m_server{FixtureServer::defaultRoot()};
};

void TestTileMap::initTestCase()
{
    // Port 0 lets the system pick a free port, so the tile addresses are built from baseUrl() and
    // not from a fixed number.
    QString error;
    QVERIFY2(m_server.listen(0, &error), qPrintable(error));
}

void TestTileMap::cleanup()
{
    // Qt Test runs this after each test function, also after one that a failed check left early,
    // so no override reaches the next case.
    AddressSettings::clearOverrides();
}

// Marker 0 stands exactly on the centre and each further one 0.001 degrees north and east of the
// last. The tag equals the row's index, and only marker 1 has a null subtitle, which the callout
// case relies on.
QVariantMap TestTileMap::params(int markers) const
{
    QVariantList list;
    for (int i = 0; i < markers; ++i)
        list.append(QVariantMap{{u"lat"_s, 21.42667 + 0.001 * i}, {u"lng"_s, 39.82611 + 0.001 * i},
                                {u"title"_s, u"Place %1"_s.arg(i)},
                                {u"subtitle"_s, i == 1 ? QVariant::fromValue(nullptr) : QVariant(u"Street"_s)},
                                {u"tag"_s, i}});
    return {{u"centerLat"_s, 21.42667}, {u"centerLng"_s, 39.82611}, {u"regionMeters"_s, 2000.0},
            {u"mapType"_s, 0}, {u"calloutButton"_s, true}, {u"markers"_s, list}};
}

void TestTileMap::zoomFollowsTheSpan_data()
{
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("span");
    QTest::addColumn<int>("zoom");
    // The deepest zoom that still shows the whole span is expected: at this latitude 390 points
    // show about 3470 m at zoom 14 but only 1730 m at zoom 15, less than the 2000 asked for.
    QTest::newRow("phone at the Kaaba") << 21.42667 << 390.0 << 2000.0 << 14;
    QTest::newRow("pad at the Kaaba") << 21.42667 << 820.0 << 5000.0 << 14;
    QTest::newRow("London, 2 km") << 51.5074 << 390.0 << 2000.0 << 14;
    QTest::newRow("clamped low") << 0.0 << 390.0 << 4.0e7 << 2;
    QTest::newRow("clamped high") << 0.0 << 390.0 << 1.0 << 19;
    // The cosine of 90 degrees would leave no metres to a point. 11 is the zoom for a latitude of
    // about 85.05, where the square Web Mercator map ends.
    QTest::newRow("pole") << 90.0 << 390.0 << 2000.0 << 11;
    QTest::newRow("no width") << 21.0 << 0.0 << 2000.0 << 2;
}

void TestTileMap::zoomFollowsTheSpan()
{
    QFETCH(double, latitude);
    QFETCH(double, width);
    QFETCH(double, span);
    QFETCH(int, zoom);
    QCOMPARE(TileMapLayout::zoomFor(latitude, width, span), zoom);
}

void TestTileMap::tilesCoverTheView()
{
    TileMapState state;
    state.setViewWidth(390);
    state.setViewHeight(700);
    state.setParams(params(0));
    QCOMPARE(state.zoom(), 14);
    // At zoom 14 the world is 16384 tiles across: (39.82611 + 180) / 360 * 16384 is about 10004.5,
    // so the column is 10004. Rows count down from the north.
    QCOMPARE(state.centreTile(), u"14/10004/7193"_s);
    const QList<TileMapLayout::Tile> tiles = state.layout().tiles();
    QVERIFY(!tiles.isEmpty());
    // Every screen point lies on exactly one tile.
    for (const QPointF point : {QPointF(0, 0), QPointF(389, 699), QPointF(195, 350)}) {
        // A sum and not a flag, so that overlapping tiles fail as well as gaps. QRectF::contains()
        // takes in the edges, so a point right on a seam would count twice.
        int covering = 0;
        for (const auto &tile : tiles)
            covering += QRectF(tile.screenX, tile.screenY, 256, 256).contains(point) ? 1 : 0;
        QCOMPARE(covering, 1);
    }
    // The centre tile holds the centre.
    bool centreFound = false;
    for (const auto &tile : tiles)
        centreFound |= tile.key() == u"14/10004/7193"_s && QRectF(tile.screenX, tile.screenY, 256, 256).contains(195, 350);
    QVERIFY(centreFound);
    // Across the antimeridian tile numbers wrap.
    TileMapLayout edge{0, 179.999, 2, 600, 300, {}};
    // At zoom 2 the world is 4 tiles, 1024 points, wide. The view reaches 300 points past its
    // eastern edge, where columns 4 and 5 must come out as 0 and 1.
    for (const auto &tile : edge.tiles())
        QVERIFY(tile.x >= 0 && tile.x < 4);
}

// At zoom 14 a degree of longitude is about 11650 points, so the third marker, 0.002 degrees away,
// lies some 23 points right of the centre and 25 above it; screen y grows downwards.
void TestTileMap::pinsStandWhereTheirPlacesAre()
{
    TileMapState state;
    state.setViewWidth(390);
    state.setViewHeight(700);
    state.setParams(params(3));
    QCOMPARE(state.pins()->rowCount(), 3);
    const auto &rows = state.pins()->rows();
    QCOMPARE(rows[0][TileMapState::PinX].toDouble(), 195.0); // the first is at the centre
    QCOMPARE(rows[0][TileMapState::PinY].toDouble(), 350.0);
    // North-east of the centre: right and up.
    QVERIFY(rows[2][TileMapState::PinX].toDouble() > 195 && rows[2][TileMapState::PinY].toDouble() < 350);
    QCOMPARE(rows[2][TileMapState::PinTag].toInt(), 2);
    // A pan moves tiles and pins alike.
    state.panBy(10, -20);
    QCOMPARE(state.pins()->rows()[0][TileMapState::PinX].toDouble(), 205.0);
    QCOMPARE(state.pins()->rows()[0][TileMapState::PinY].toDouble(), 330.0);
}

void TestTileMap::tilesComeFromTheServerOnce()
{
    TestDataDir data;
    AddressSettings::setOverride(QString::fromLatin1(AddressSettings::kTilesStandard),
                                 m_server.baseUrl() + u"/tiles/standard/{z}/{x}/{y}.png"_s);
    // The server is shared by all cases, so the count below holds only if earlier requests are
    // dropped before this map asks for its tiles.
    m_server.clearRequests();
    TileMapState state;
    state.setViewWidth(390);
    state.setViewHeight(700);
    state.setParams(params(1));
    const int count = state.tiles()->rowCount();
    // Guards allReady(), which would be true at once for a map without rows.
    QVERIFY(count >= 4);
    auto allReady = [&] {
        for (const auto &row : state.tiles()->rows())
            if (row[TileMapState::TileSource].toUrl().isEmpty())
                return false;
        return true;
    };
    QVERIFY(waitUntil(allReady));
    QVERIFY(state.tilesAvailable());
    // One request for each tile row: a tile asked for twice would raise the number even if the
    // picture came out right.
    QCOMPARE(m_server.requests().size(), count);
    QVERIFY(m_server.requests().contains(u"/tiles/standard/14/10004/7193.png"_s));
    // Kept under tmp/ as complete files.
    QDirIterator files(data.cacheDir() + u"/tiles"_s, {u"*.png"_s}, QDir::Files, QDirIterator::Subdirectories);
    int stored = 0;
    while (files.hasNext()) {
        QVERIFY(!QImage(files.next()).isNull());
        ++stored;
    }
    // One decodable file for each tile; the search goes through subfolders, so the folder layout
    // is left open.
    QCOMPARE(stored, count);
    // Another map of the same place asks for nothing.
    TileMapState again;
    again.setViewWidth(390);
    again.setViewHeight(700);
    again.setParams(params(1));
    // The lambda still looks at the first map, which must keep its tiles while a second one is
    // shown. The second is checked without waiting, so its sources must be set by the time
    // setParams() returns.
    QVERIFY(allReady());
    for (const auto &row : again.tiles()->rows())
        QVERIFY(!row[TileMapState::TileSource].toUrl().isEmpty());
    QCOMPARE(m_server.requests().size(), count);
}

void TestTileMap::noTemplateOrNoServerDrawsTheGrid()
{
    TestDataDir data;
    TileMapState state;
    state.setViewWidth(390);
    state.setViewHeight(700);
    AddressSettings::setOverride(QString::fromLatin1(AddressSettings::kTilesSatellite), u""_s);
    // The override is in place before the map type that uses it is chosen; the hybrid one below
    // follows the same order.
    state.setParams(params(2));
    state.setMapType(1);
    QVERIFY(!state.tilesAvailable());
    QCOMPARE(state.pins()->rowCount(), 2); // pins still show

    // A server that does not answer: the grid once the tiles have failed.
    QTcpServer probe;
    // Listening and closing again yields a port where nobody listens, so connections are refused
    // quickly instead of running into a timeout.
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    probe.close();
    AddressSettings::setOverride(QString::fromLatin1(AddressSettings::kTilesHybrid),
                                 u"http://127.0.0.1:%1/{z}/{x}/{y}.png"_s.arg(port));
    QSignalSpy changed(&state, &TileMapState::tilesAvailableChanged);
    state.setMapType(2);
    // The satellite type had just made this false, so choosing another type must start afresh; it
    // turns false again only when the failures arrive.
    QVERIFY(state.tilesAvailable()); // until something is known
    QVERIFY(waitUntil([&] { return !state.tilesAvailable(); }));
    for (const auto &row : state.tiles()->rows())
        QVERIFY(row[TileMapState::TileSource].toUrl().isEmpty());
}

void TestTileMap::calloutButtonSendsTheTag()
{
    TileMapState state;
    state.setViewWidth(390);
    state.setViewHeight(700);
    state.setParams(params(3));
    QSignalSpy tapped(&state, &TileMapState::calloutTapped);
    state.tapCallout(); // nothing selected
    QCOMPARE(tapped.size(), 0);
    state.selectPin(1);
    QCOMPARE(state.calloutTitle(), u"Place 1"_s);
    QVERIFY(!state.hasCalloutSubtitle()); // a null subtitle
    state.selectPin(2);
    QCOMPARE(state.calloutSubtitle(), u"Street"_s);
    state.tapCallout();
    QCOMPARE(tapped.size(), 1);
    QCOMPARE(tapped[0][0].toInt(), 2);
    // Without the button the callout sends nothing.
    QVariantMap noButton = params(3);
    noButton[u"calloutButton"_s] = false;
    state.setParams(noButton);
    // A pin is selected first, so that it is the missing button, and not a missing selection, that
    // keeps the tap silent. The spy still holds the one earlier signal.
    state.selectPin(0);
    state.tapCallout();
    QCOMPARE(tapped.size(), 1);
}

SUMAVEL_TEST_MAIN(TestTileMap)
#include "tst_tile_map.moc"
