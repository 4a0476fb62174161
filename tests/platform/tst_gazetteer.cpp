#include "fakes/test_main.h"
#include "core/location_service.h"
#include "fakes/test_support.h"
#include "platform/desktop/gazetteer.h"
#include "platform/location_provider.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <qcoro/qcorotask.h>

using namespace Qt::StringLiterals;

class TestGazetteer : public QObject
{
    Q_OBJECT

private slots:
    void firstPlaceIsFoundWhileTheUiThreadGoesOn();
    void assetCoversTheWorld();
    void knownPlaces_data();
    void knownPlaces();
    void gridSearchMatchesFullScan();
    void farFromEveryTownHasNoPlace();
    void invalidPositionHasNoPlace();
    void brokenFiles_data();
    void brokenFiles();
    void searchByName_data();
    void searchByName();
    void searchRanksExactNamesAndPeople();
    void townsKnowTheirZone_data();
    void townsKnowTheirZone();
};

// Runs first, before anything has loaded the gazetteer.
void TestGazetteer::firstPlaceIsFoundWhileTheUiThreadGoesOn()
{
    QString error;
    QList<Placemark> marks;
    bool done = false;
    auto run = [&]() -> QCoro::Task<void> {
        marks = co_await LocationProvider::instance().reverseGeocode(51.5074, -0.1278, &error);
        done = true;
    };
    auto task = run();
    // The load runs on a worker thread: the call has not finished on return.
    QVERIFY(!done);
    QVERIFY(waitUntil([&] { return done; }));
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(marks.size(), 1);
    QCOMPARE(marks.first().locality, u"London"_s);
    QCOMPARE(marks.first().country, u"United Kingdom"_s);
    // Asked again, the loaded gazetteer answers at once.
    done = false;
    auto again = run();
    QVERIFY(done);
    QCOMPARE(marks.first().locality, u"London"_s);
}

void TestGazetteer::assetCoversTheWorld()
{
    const Gazetteer &g = Gazetteer::shared();
    QVERIFY(g.size() > 130000);
    QCOMPARE(g.countryCount(), 246);
    QCOMPARE(g.countryName(u"GB"_s), u"United Kingdom"_s);
    QCOMPARE(g.countryName(u"KR"_s), u"South Korea"_s);
    QCOMPARE(g.countryName(u"XK"_s), u"Kosovo"_s);
    QCOMPARE(g.countryName(u"ZZ"_s), QString());
}

void TestGazetteer::knownPlaces_data()
{
    QTest::addColumn<double>("lat");
    QTest::addColumn<double>("lng");
    QTest::addColumn<QString>("expected");
    QTest::newRow("London") << 51.5074 << -0.1278 << u"London,United Kingdom"_s;
    QTest::newRow("London, Lambeth side") << 51.5 << -0.12 << u"London,United Kingdom"_s;
    QTest::newRow("Paris") << 48.8566 << 2.3522 << u"Paris,France"_s;
    QTest::newRow("the Kaaba") << LocationService::kKaabaLatitude << LocationService::kKaabaLongitude
                               << u"Mecca,Saudi Arabia"_s;
    QTest::newRow("Riyadh") << 24.7136 << 46.6753 << u"Riyadh,Saudi Arabia"_s;
    QTest::newRow("New York") << 40.7128 << -74.006 << u"New York City,United States"_s;
    QTest::newRow("Sydney") << -33.8688 << 151.2093 << u"Sydney,Australia"_s;
    QTest::newRow("Jakarta") << -6.2088 << 106.8456 << u"Jakarta,Indonesia"_s;
    QTest::newRow("Taipei, country first") << 25.033 << 121.5654 << u"TaiwanTaipei"_s;
    QTest::newRow("Suva, across the antimeridian") << -18.1248 << 178.4501 << u"Suva,Fiji"_s;
}

void TestGazetteer::knownPlaces()
{
    QFETCH(double, lat);
    QFETCH(double, lng);
    QFETCH(QString, expected);
    // The desktop provider behind the location service, end to end.
    LocationProvider::setInstance(nullptr);
    LocationService service;
    bool done = false;
    std::optional<QString> text;
    auto run = [&]() -> QCoro::Task<void> {
        text = co_await service.addressCityCountry(lat, lng);
        done = true;
    };
    auto task = run();
    QVERIFY(waitUntil([&] { return done; }));
    QVERIFY(text);
    QCOMPARE(*text, expected);
}

// The grid must find exactly the town a scan of every town finds: near the
// poles, on both sides of the antimeridian, at sea and on land.
void TestGazetteer::gridSearchMatchesFullScan()
{
    const Gazetteer &g = Gazetteer::shared();
    QRandomGenerator random(2024);
    QList<QPair<double, double>> points = {{89.9, 0}, {-89.9, 45}, {90, 0}, {-90, 0}, {0, 180},
                                           {0, -180}, {65.5, -179.99}, {-16.5, 179.99}, {78.2, 15.6}};
    for (int i = 0; i < 400; ++i) {
        // Uniform on the sphere, so polar caps and oceans get their share.
        const double lat = std::asin(random.bounded(2.0) - 1) * 180 / M_PI;
        points.append({lat, random.bounded(360.0) - 180});
    }
    std::vector<QPair<double, double>> towns;
    for (int i = 0; i < g.size(); ++i) {
        const Gazetteer::Place p = g.place(i);
        towns.push_back({p.latitude, p.longitude});
    }
    for (const auto &[lat, lng] : points) {
        int best = -1;
        double bestDistance = 0;
        for (int i = 0; i < g.size(); ++i) {
            const double d = Gazetteer::greatCircleMetres(lat, lng, towns[i].first, towns[i].second);
            if (best < 0 || d < bestDistance) {
                best = i;
                bestDistance = d;
            }
        }
        const auto found = g.nearest(lat, lng);
        QVERIFY(found);
        if (std::abs(found->distanceMetres - bestDistance) > 1e-6)
            QFAIL(qPrintable(u"at %1,%2 the grid found %3 (%4 m), the scan %5 (%6 m)"_s.arg(lat).arg(lng)
                                 .arg(found->name).arg(found->distanceMetres)
                                 .arg(g.place(best).name).arg(bestDistance)));
    }
}

void TestGazetteer::farFromEveryTownHasNoPlace()
{
    // Point Nemo, the spot of ocean farthest from land.
    LocationProvider::setInstance(nullptr);
    QString error = u"untouched"_s;
    QList<Placemark> marks{{u"x"_s, u"x"_s, u"x"_s}};
    bool done = false;
    auto run = [&]() -> QCoro::Task<void> {
        error.clear();
        marks = co_await LocationProvider::instance().reverseGeocode(-48.8767, -123.3933, &error);
        done = true;
    };
    auto task = run();
    QVERIFY(waitUntil([&] { return done; }));
    QVERIFY(marks.isEmpty());
    QVERIFY(error.isEmpty()); // nothing there is not a failure
    QVERIFY(Gazetteer::shared().nearest(-48.8767, -123.3933)); // without the limit there is a town
}

void TestGazetteer::invalidPositionHasNoPlace()
{
    const Gazetteer &g = Gazetteer::shared();
    QVERIFY(!g.nearest(std::nan(""), 0));
    QVERIFY(!g.nearest(0, std::numeric_limits<double>::infinity()));
    QVERIFY(!g.nearest(91, 0));
    QVERIFY(!g.nearest(0, -181));
}

void TestGazetteer::brokenFiles_data()
{
    QFile asset(QString::fromLatin1(Gazetteer::kAssetPath));
    QVERIFY(asset.open(QIODevice::ReadOnly));
    const QByteArray good = asset.readAll();
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("reason");
    QTest::newRow("empty") << QByteArray() << u"not a gazetteer file"_s;
    QTest::newRow("other magic") << QByteArray("PK\x03\x04") + good.mid(4) << u"not a gazetteer file"_s;
    QByteArray version = good;
    version[4] = 3;
    QTest::newRow("newer version") << version << u"unknown version 3"_s;
    QTest::newRow("cut in the country table") << good.left(100) << u"truncated"_s;
    QTest::newRow("cut in the towns") << good.left(good.size() / 2) << u"truncated"_s;
    QTest::newRow("one byte short") << good.left(good.size() - 1) << u"truncated"_s;
    QTest::newRow("trailing bytes") << good + "x" << u"unexpected data after the last town"_s;
}

void TestGazetteer::brokenFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"cities.bin"_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();

    Gazetteer g;
    QString error;
    QVERIFY(!g.load(path, &error));
    QVERIFY2(error.endsWith(reason), qPrintable(error));
    QVERIFY(g.isEmpty());
    QVERIFY(!g.nearest(51.5, 0));

    QVERIFY(!g.load(dir.filePath(u"missing.bin"_s), &error));
    QVERIFY(error.startsWith(dir.filePath(u"missing.bin"_s)));
}

namespace {
QString row(int index)
{
    const Gazetteer::Place p = Gazetteer::shared().place(index);
    return p.name + u", "_s + p.country;
}
} // namespace

void TestGazetteer::searchByName_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("first");
    QTest::newRow("whole name") << u"Lahore"_s << u"Lahore, Pakistan"_s;
    QTest::newRow("start, any case") << u"laho"_s << u"Lahore, Pakistan"_s;
    QTest::newRow("blanks around") << u"  LAHORE "_s << u"Lahore, Pakistan"_s;
    QTest::newRow("without accents") << u"sao paulo"_s << u"São Paulo, Brazil"_s;
    QTest::newRow("with accents") << u"Zürich"_s << u"Zürich, Switzerland"_s;
    QTest::newRow("accent folded") << u"zurich"_s << u"Zürich, Switzerland"_s;
    QTest::newRow("stroke letter") << u"lodz"_s << u"Łódź, Poland"_s;
    QTest::newRow("a later word") << u"janeiro"_s << u"Rio de Janeiro, Brazil"_s;
    QTest::newRow("hyphen as a blank") << u"aix en provence"_s << u"Aix-en-Provence, France"_s;
    QTest::newRow("country after a comma") << u"hyderabad, pak"_s << u"Hyderabad, Pakistan"_s;
    QTest::newRow("country after the name") << u"hyderabad pakistan"_s << u"Hyderabad, Pakistan"_s;
    QTest::newRow("country by code") << u"london, ca"_s << u"London, Canada"_s;
    QTest::newRow("country alone") << u"Pakistan"_s << u"Karachi, Pakistan"_s;
    QTest::newRow("nothing") << u"xqzvv"_s << QString();
    QTest::newRow("blank") << u"   "_s << QString();
}

void TestGazetteer::searchByName()
{
    QFETCH(QString, query);
    QFETCH(QString, first);
    const QList<int> found = Gazetteer::shared().search(query, 10);
    QVERIFY(found.size() <= 10);
    QCOMPARE(found.isEmpty() ? QString() : row(found.first()), first);
}

void TestGazetteer::searchRanksExactNamesAndPeople()
{
    const Gazetteer &g = Gazetteer::shared();
    // "Hyderabad" alone: the Indian city of millions before the Pakistani one.
    const QList<int> hyderabad = g.search(u"Hyderabad"_s, 5);
    QCOMPARE(row(hyderabad.at(0)), u"Hyderabad, India"_s);
    QCOMPARE(row(hyderabad.at(1)), u"Hyderabad, Pakistan"_s);
    // London the city comes before larger towns whose name merely starts with it:
    // every name equal to the query before those, each group by people.
    const QList<int> lon = g.search(u"London"_s, 10);
    QCOMPARE(row(lon.at(0)), u"London, United Kingdom"_s);
    bool pastExact = false;
    quint32 lastPeople = std::numeric_limits<quint32>::max();
    for (const int i : lon) {
        const Gazetteer::Place p = g.place(i);
        const bool exact = p.name == u"London"_s;
        QVERIFY2(!(pastExact && exact), qPrintable(row(i)));
        if (!exact && !pastExact) {
            pastExact = true;
            lastPeople = std::numeric_limits<quint32>::max();
        }
        QVERIFY2(p.population <= lastPeople, qPrintable(row(i)));
        lastPeople = p.population;
    }
    QVERIFY(pastExact); // "Londonderry" and the like follow
    // The limit holds, and a single letter still answers.
    QCOMPARE(g.search(u"a"_s, 3).size(), 3);
    QVERIFY(g.search(u"a"_s, 0).isEmpty());
}

void TestGazetteer::townsKnowTheirZone_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QByteArray>("zone");
    QTest::newRow("one zone") << u"Lahore"_s << QByteArray("Asia/Karachi");
    // Kosovo has no entry of its own: the nearest zone, on the same clock.
    QTest::newRow("Kosovo, not in the zone table") << u"Pristina"_s << QByteArray("Europe/Skopje");
    QTest::newRow("west of a large country") << u"Los Angeles"_s << QByteArray("America/Los_Angeles");
    QTest::newRow("east of it") << u"New York City"_s << QByteArray("America/New_York");
    QTest::newRow("Australia's west") << u"Perth, australia"_s << QByteArray("Australia/Perth");
}

void TestGazetteer::townsKnowTheirZone()
{
    QFETCH(QString, query);
    QFETCH(QByteArray, zone);
    const QList<int> found = Gazetteer::shared().search(query, 1);
    QCOMPARE(found.size(), 1);
    QCOMPARE(Gazetteer::shared().place(found.first()).timeZone, zone);
}

SUMAVEL_TEST_GUILESS_MAIN(TestGazetteer)
#include "tst_gazetteer.moc"
