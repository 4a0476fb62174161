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
    void assetCoversTheWorld();
    void knownPlaces_data();
    void knownPlaces();
    void gridSearchMatchesFullScan();
    void farFromEveryTownHasNoPlace();
    void invalidPositionHasNoPlace();
    void brokenFiles_data();
    void brokenFiles();
};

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
    version[4] = 2;
    QTest::newRow("newer version") << version << u"unknown version 2"_s;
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

SUMAVEL_TEST_GUILESS_MAIN(TestGazetteer)
#include "tst_gazetteer.moc"
