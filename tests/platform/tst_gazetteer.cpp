#include "fakes/test_main.h"
#include "core/location_service.h"
#include "fakes/log_capture.h"
#include "fakes/test_support.h"
#include "platform/desktop/gazetteer.h"
#include "platform/desktop/gazetteer_index.h"
#include "platform/location_provider.h"

#include <QDataStream>
#include <QRandomGenerator>
#include <QResource>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTest>
#include <functional>
#include <map>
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
    void indexHoldsTheTownsFile();
    void gridSearchMatchesFullScan();
    void farFromEveryTownHasNoPlace();
    void invalidPositionHasNoPlace();
    void brokenFiles_data();
    void brokenFiles();
    void badPartsAreSkipped_data();
    void badPartsAreSkipped();
    void searchByName_data();
    void searchByName();
    void searchRanksExactNamesAndPeople();
    void ownNamesFirst_data();
    void ownNamesFirst();
    void partsAfterACommaNarrow_data();
    void partsAfterACommaNarrow();
    void foldingOfScripts_data();
    void foldingOfScripts();
    void alternateNamesFindTheTown_data();
    void alternateNamesFindTheTown();
    void rowsCanBeToldApart();
    void searchMatchesFullScan_data();
    void searchMatchesFullScan();
    void townsKnowTheirZone_data();
    void townsKnowTheirZone();
    void zonesAreTheirCountrys();
    void searchAfterItsPagesAreGivenBack();
};

namespace {
// The towns file the index is made from, read here on its own (layout at
// the top of scripts/build_gazetteer.mjs), to check the index against.
struct SourceTowns
{
    struct Town
    {
        QString name;
        QString detail;
        int country = 0;
        int zone = 0;
        int region = -1; // none
        qint32 lat = 0; // 1e-5 degrees
        qint32 lng = 0;
        quint32 people = 0;
    };
    QStringList codes;
    QStringList countries;
    QStringList regions;
    QList<QByteArray> zones;
    std::vector<Town> towns;
    // Each town's name and then its alternate names as search compares
    // them, none folded alike twice.
    std::vector<QStringList> folded;
};

// A town as the search tests show it: name, region (where there is one)
// and country.
QString row(int index)
{
    const Gazetteer::Place p = Gazetteer::shared().place(index);
    return p.name + u", "_s + (p.region.isEmpty() ? QString() : p.region + u", "_s) + p.country;
}

QString townsFilePath() { return sourceDir() + u"/assets/geo/cities.bin"_s; }

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const SourceTowns &sourceTowns()
{
    static const SourceTowns source = [] {
        SourceTowns s;
        const QByteArray bytes = fileBytes(townsFilePath());
        QDataStream in(bytes);
        in.setByteOrder(QDataStream::LittleEndian);
        const auto text = [&](int length) {
            QByteArray b(length, '\0');
            in.readRawData(b.data(), length);
            return b;
        };
        quint8 len = 0;
        quint32 count = 0, version = 0;
        const QByteArray magic = text(4);
        in >> version >> count;
        Q_ASSERT(magic == "SGAZ" && version == 4);
        for (quint32 i = 0; i < count; ++i) {
            s.codes << QString::fromLatin1(text(2));
            in >> len;
            s.countries << QString::fromUtf8(text(len));
        }
        in >> count;
        for (quint32 i = 0; i < count; ++i) {
            in >> len;
            s.regions << QString::fromUtf8(text(len));
        }
        in >> count;
        for (quint32 i = 0; i < count; ++i) {
            in >> len;
            s.zones << text(len);
        }
        in >> count;
        for (quint32 i = 0; i < count; ++i) {
            SourceTowns::Town t;
            quint16 country = 0, zone = 0, region = 0;
            in >> t.lat >> t.lng >> country >> zone >> region >> t.people >> len;
            t.country = country;
            t.zone = zone;
            t.region = region == GazetteerIndex::kNoRegion ? -1 : region;
            t.name = QString::fromUtf8(text(len));
            in >> len;
            t.detail = QString::fromUtf8(text(len));
            QStringList keys{Gazetteer::folded(t.name)};
            quint8 alternates = 0;
            in >> alternates;
            for (quint8 k = 0; k < alternates; ++k) {
                in >> len;
                const QString key = Gazetteer::folded(QString::fromUtf8(text(len)));
                if (!key.isEmpty() && !keys.contains(key))
                    keys << key;
            }
            s.folded.push_back(keys);
            s.towns.push_back(std::move(t));
        }
        Q_ASSERT(in.status() == QDataStream::Ok && in.atEnd());
        return s;
    }();
    return source;
}

// sin²(θ/2) between two positions through their unit vectors: the measure
// the gazetteer ranks towns by, spelled out again.
std::array<double, 3> unitVector(double lat, double lng)
{
    const double a = lat * 0.017453292519943295;
    const double b = lng * 0.017453292519943295;
    return {std::cos(a) * std::cos(b), std::cos(a) * std::sin(b), std::sin(a)};
}

// The nearest of all towns (the lowest index among equals), by a scan of
// every one but the hidden ones.
int nearestByScan(double lat, double lng, const std::function<bool(int)> &hidden = {})
{
    static const std::vector<std::array<double, 3>> vectors = [] {
        std::vector<std::array<double, 3>> v;
        for (const SourceTowns::Town &t : sourceTowns().towns)
            v.push_back(unitVector(t.lat / 1e5, t.lng / 1e5));
        return v;
    }();
    const auto point = unitVector(lat, lng);
    int best = -1;
    double bestTerm = 0;
    for (int i = 0; i < int(vectors.size()); ++i) {
        if (hidden && hidden(i))
            continue;
        const auto &v = vectors[size_t(i)];
        const double dx = v[0] - point[0], dy = v[1] - point[1], dz = v[2] - point[2];
        const double term = (dx * dx + dy * dy + dz * dz) / 4;
        if (best < 0 || term < bestTerm) {
            best = i;
            bestTerm = term;
        }
    }
    return best;
}

// What search() promises, by a scan of every town.
QList<int> searchByScan(const QString &query, int limit)
{
    const SourceTowns &s = sourceTowns();
    const QString q = Gazetteer::folded(query);
    if (q.isEmpty() || limit <= 0)
        return {};
    std::map<int, int> tierOf;
    const auto hit = [&](int town, int tier) {
        const auto it = tierOf.find(town);
        if (it == tierOf.end())
            tierOf[town] = tier;
        else
            it->second = std::min(it->second, tier);
    };
    const auto countryStarts = [&](int c, const QString &start) {
        return Gazetteer::folded(s.countries.at(c)).startsWith(start) || s.codes.at(c).compare(start, Qt::CaseInsensitive) == 0;
    };
    // The parts after the name start, in order, the town's detail, region
    // and country (each once, any left out; a part may also be one of
    // several commas' pieces of one of them).
    const auto passes = [&](const SourceTowns::Town &t, const QStringList &rest) {
        const QString detail = Gazetteer::folded(t.detail);
        const QString region = t.region >= 0 ? Gazetteer::folded(s.regions.at(t.region)) : QString();
        const std::function<bool(qsizetype, int)> match = [&](qsizetype a, int field) {
            if (a == rest.size())
                return true;
            for (int f = field; f < 3; ++f)
                for (qsizetype b = a; b < rest.size(); ++b) {
                    const QString run = rest.mid(a, b - a + 1).join(u' ');
                    const bool fits = f == 0 ? !detail.isEmpty() && detail.startsWith(run)
                        : f == 1             ? !region.isEmpty() && region.startsWith(run)
                                             : countryStarts(t.country, run);
                    if (fits && match(b + 1, f + 1))
                        return true;
                }
            return false;
        };
        return match(0, 0);
    };
    const auto named = [&](const QString &name, const std::function<bool(const SourceTowns::Town &)> &keep) {
        for (int i = 0; i < int(s.towns.size()); ++i) {
            if (!keep(s.towns[size_t(i)]))
                continue;
            const QStringList &keys = s.folded[size_t(i)];
            for (qsizetype n = 0; n < keys.size(); ++n) {
                const QString &key = keys.at(n);
                const bool own = n == 0;
                if (key == name)
                    hit(i, own ? 1 : 2);
                else if (key.startsWith(name))
                    hit(i, own ? 3 : 5);
                else
                    for (qsizetype k = key.indexOf(u' '); k >= 0; k = key.indexOf(u' ', k + 1))
                        if (QStringView(key).mid(k + 1).startsWith(name)) {
                            hit(i, own ? 4 : 5);
                            break;
                        }
            }
        }
    };
    if (query.contains(u',')) {
        QStringList parts;
        for (const QString &part : query.split(u','))
            if (!Gazetteer::folded(part).isEmpty())
                parts << Gazetteer::folded(part);
        parts = parts.mid(0, Gazetteer::kMostParts);
        for (qsizetype n = 1; n <= parts.size(); ++n) {
            const QStringList rest = parts.mid(n);
            named(parts.mid(0, n).join(u' '), [&](const SourceTowns::Town &t) { return passes(t, rest); });
        }
    } else {
        named(q, [](const SourceTowns::Town &) { return true; });
        for (qsizetype space = q.indexOf(u' '); space > 0; space = q.indexOf(u' ', space + 1)) {
            const QString rest = q.mid(space + 1);
            named(q.left(space), [&](const SourceTowns::Town &t) { return countryStarts(t.country, rest); });
        }
        if (q.size() >= 3)
            for (int c = 0; c < s.codes.size(); ++c) {
                const QString country = Gazetteer::folded(s.countries.at(c));
                if (!country.startsWith(q))
                    continue;
                std::vector<int> towns;
                for (int i = 0; i < int(s.towns.size()); ++i)
                    if (s.towns[size_t(i)].country == c)
                        towns.push_back(i);
                std::stable_sort(towns.begin(), towns.end(), [&](int a, int b) {
                    return s.towns[size_t(a)].people > s.towns[size_t(b)].people;
                });
                for (size_t k = 0; k < towns.size() && k < size_t(limit); ++k)
                    hit(towns[k], country == q ? 0 : 6);
            }
    }
    std::vector<std::pair<int, int>> hits(tierOf.begin(), tierOf.end());
    std::sort(hits.begin(), hits.end(), [&](const auto &a, const auto &b) {
        if (a.second != b.second)
            return a.second < b.second;
        const quint32 pa = s.towns[size_t(a.first)].people, pb = s.towns[size_t(b.first)].people;
        return pa != pb ? pa > pb : a.first < b.first;
    });
    QList<int> out;
    for (size_t k = 0; k < hits.size() && out.size() < limit; ++k)
        out << hits[k].first;
    return out;
}
} // namespace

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
    // Every worker of the pool is held: a load or a lookup on a worker
    // cannot end until they are let go, one on the UI thread would.
    auto holdThePool = [] {
        auto gate = std::make_shared<QSemaphore>();
        auto started = std::make_shared<QSemaphore>();
        const int workers = QThreadPool::globalInstance()->maxThreadCount();
        for (int i = 0; i < workers; ++i)
            QThreadPool::globalInstance()->start([gate, started] {
                started->release();
                gate->acquire();
            });
        started->acquire(workers);
        return std::shared_ptr<void>(nullptr, [gate, workers](void *) { gate->release(workers); });
    };
    auto held = holdThePool();
    auto task = run();
    // The load runs on a worker thread: the call has not finished on return.
    QVERIFY(!done);
    held.reset();
    QVERIFY(waitUntil([&] { return done; }));
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(marks.size(), 1);
    QCOMPARE(marks.first().locality, u"London"_s);
    QCOMPARE(marks.first().country, u"United Kingdom"_s);
    // Asked again, the loaded gazetteer looks the town up off the UI
    // thread too.
    done = false;
    held = holdThePool();
    auto again = run();
    QVERIFY(!done);
    held.reset();
    QVERIFY(waitUntil([&] { return done; }));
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

// The shipped index holds the towns of the towns file, record for record,
// and is stored uncompressed, so that it is read where it lies.
void TestGazetteer::indexHoldsTheTownsFile()
{
    const SourceTowns &source = sourceTowns();
    const Gazetteer &g = Gazetteer::shared();
    QCOMPARE(g.size(), int(source.towns.size()));
    QCOMPARE(g.countryCount(), source.codes.size());
    for (int c = 0; c < source.codes.size(); ++c)
        QCOMPARE(g.countryName(source.codes.at(c)), source.countries.at(c));
    for (int i = 0; i < g.size(); ++i) {
        const SourceTowns::Town &t = source.towns[size_t(i)];
        const Gazetteer::Place p = g.place(i);
        if (p.name != t.name || p.countryCode != source.codes.at(t.country)
            || p.country != source.countries.at(t.country) || p.latitude != t.lat / 1e5
            || p.longitude != t.lng / 1e5 || p.population != t.people || p.timeZone != source.zones.at(t.zone))
            QFAIL(qPrintable(u"town %1 (%2) differs from the towns file"_s.arg(i).arg(t.name)));
    }
    const QResource resource(QString::fromLatin1(Gazetteer::kAssetPath));
    QVERIFY(resource.isValid());
    QCOMPARE(resource.compressionAlgorithm(), QResource::NoCompression);
}

// The grid must find exactly the town a scan of every town finds: near the
// poles, on both sides of the antimeridian, at sea, on land, and on towns
// themselves (where several towns may share a position).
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
    for (int i = 0; i < g.size(); i += 4999) {
        const Gazetteer::Place p = g.place(i);
        points.append({p.latitude, p.longitude});
        points.append({p.latitude + 0.004, p.longitude - 0.004});
    }
    // Towns that share their position with another: the lower index wins.
    std::map<std::pair<qint32, qint32>, int> seen;
    int shared = 0;
    for (const SourceTowns::Town &t : sourceTowns().towns)
        if (++seen[{t.lat, t.lng}] == 2 && shared++ % 7 == 0 && shared < 200)
            points.append({t.lat / 1e5, t.lng / 1e5});
    QVERIFY(shared > 10);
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
        // The very town, by the gazetteer's own measure over the towns file.
        const int scanned = nearestByScan(lat, lng);
        const int index = g.nearestIndex(lat, lng);
        if (index != scanned)
            QFAIL(qPrintable(u"at %1,%2 the grid found town %3, the scan town %4"_s.arg(lat).arg(lng)
                                 .arg(index).arg(scanned)));
        const SourceTowns::Town &t = sourceTowns().towns[size_t(scanned)];
        QCOMPARE(found->distanceMetres, Gazetteer::greatCircleMetres(lat, lng, t.lat / 1e5, t.lng / 1e5));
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

// A towns file is turned into an index when loaded: its faults are found.
namespace {
QByteArray shippedIndex() { return fileBytes(QString::fromLatin1(Gazetteer::kAssetPath)); }

using namespace GazetteerIndex;

quint32 sectionOffset(const QByteArray &index, Section s) { return u32At(index.constData() + kSectionTable + 8 * s); }

void putU32(QByteArray &bytes, qsizetype at, quint32 value) { qToLittleEndian(value, bytes.data() + at); }

// Writes the bytes to a file of the folder; its path, or empty on failure.
QString writeFile(const QTemporaryDir &dir, const QByteArray &content)
{
    const QString path = dir.filePath(u"cities.idx"_s);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return {};
    return path;
}
} // namespace

// A towns file or an index that does not hold together (its header, its
// sections, its length) leaves the gazetteer empty, with the reason; the
// intact file of its kind is then read as the shipped index is.
void TestGazetteer::brokenFiles_data()
{
    const QByteArray towns = fileBytes(townsFilePath());
    QVERIFY(!towns.isEmpty());
    const QByteArray index = shippedIndex();
    QVERIFY(index.startsWith(kMagic));
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QByteArray>("intact");

    QTest::newRow("towns: empty") << QByteArray() << u"not a gazetteer file"_s << towns;
    QTest::newRow("towns: other magic") << QByteArray("PK\x03\x04") + towns.mid(4) << u"not a gazetteer file"_s << towns;
    QByteArray version = towns;
    version[4] = 5;
    QTest::newRow("towns: newer version") << version << u"unknown version 5"_s << towns;
    QTest::newRow("towns: cut in the country table") << towns.left(100) << u"truncated"_s << towns;
    QTest::newRow("towns: cut in the towns") << towns.left(towns.size() / 2) << u"truncated"_s << towns;
    QTest::newRow("towns: one byte short") << towns.left(towns.size() - 1) << u"truncated"_s << towns;
    QTest::newRow("towns: trailing bytes") << towns + "x" << u"unexpected data after the last town"_s << towns;

    QTest::newRow("index: only the magic") << index.left(4) << u"truncated"_s << index;
    version = index;
    version[4] = 1;
    QTest::newRow("index: other version") << version << u"unknown version 1"_s << index;
    QTest::newRow("index: cut in the header") << index.left(kHeaderSize - 1) << u"truncated"_s << index;
    QTest::newRow("index: cut in the grid") << index.left(index.size() - 1) << u"truncated"_s << index;
    QByteArray moreTowns = index;
    putU32(moreTowns, 8, u32At(index.constData() + 8) + 1);
    QTest::newRow("index: more towns than the columns hold") << moreTowns << u"section 2 has the wrong size"_s << index;
    QByteArray farSection = index;
    putU32(farSection, kSectionTable + 8 * Grid, quint32(index.size()));
    QTest::newRow("index: a section past the end") << farSection << u"truncated"_s << index;
    QByteArray moreCountries = index;
    putU32(moreCountries, 12, u32At(index.constData() + 12) + 1);
    QTest::newRow("index: more countries than the table holds") << moreCountries << u"bad country table"_s << index;
    QByteArray zoneLength = index;
    zoneLength[sectionOffset(index, Zones)] = char(200);
    QTest::newRow("index: a zone name past its table") << zoneLength << u"bad zone table"_s << index;
    QByteArray moreRegions = index;
    putU32(moreRegions, 20, u32At(index.constData() + 20) + 1);
    QTest::newRow("index: more regions than the table holds") << moreRegions << u"bad region table"_s << index;
}

void TestGazetteer::brokenFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    QFETCH(QByteArray, intact);
    QTemporaryDir dir;
    const QString path = writeFile(dir, content);
    QVERIFY(!path.isEmpty());

    Gazetteer g;
    QString error;
    QVERIFY(!g.load(path, &error));
    QVERIFY2(error.endsWith(reason), qPrintable(error));
    QVERIFY(g.isEmpty());
    QVERIFY(!g.nearest(51.5, 0));
    QVERIFY(g.search(u"London"_s).isEmpty());

    QVERIFY(!g.load(dir.filePath(u"missing.bin"_s), &error));
    QVERIFY(error.startsWith(dir.filePath(u"missing.bin"_s)));

    QVERIFY2(g.load(writeFile(dir, intact), &error), qPrintable(error));
    QCOMPARE(g.size(), Gazetteer::shared().size());
    QCOMPARE(g.nearestIndex(51.5, 0), Gazetteer::shared().nearestIndex(51.5, 0));
}

// A town record or a part of the grid that does not hold together is found
// where it is read: that town (or cell of towns) is skipped, once logged,
// and every other town is still found.
void TestGazetteer::badPartsAreSkipped_data()
{
    QTest::addColumn<QString>("part");
    QTest::newRow("town's country out of range") << u"country"_s;
    QTest::newRow("town's zone out of range") << u"zone"_s;
    QTest::newRow("town's region out of range") << u"region"_s;
    QTest::newRow("town's latitude out of range") << u"latitude"_s;
    QTest::newRow("record of an unknown town") << u"town"_s;
    QTest::newRow("town's record past the grid") << u"record of"_s;
    QTest::newRow("grid cell past its row") << u"cell"_s;
    QTest::newRow("search key of an unknown town") << u"key"_s;
}

void TestGazetteer::badPartsAreSkipped()
{
    QFETCH(QString, part);
    const double lat = 51.5074, lng = -0.1278;
    const int london = Gazetteer::shared().nearestIndex(lat, lng);
    QCOMPARE(row(london), u"London, England, United Kingdom"_s);
    const int towns = Gazetteer::shared().size();
    QByteArray index = shippedIndex();
    const char *data = index.constData();
    const qsizetype recordOfLondon = sectionOffset(index, RecordOf) + 4 * london;
    const qsizetype record = u32At(data + recordOfLondon);
    QCOMPARE(u32At(data + record), quint32(london));
    const int cell = rowOf(lat) * kCols + colOf(lng);
    const qsizetype block = u32At(data + sectionOffset(index, RowStart) + 4 * rowOf(lat));

    // What is hidden from a search by position, what from a look-up by the
    // town's index, and the lines that say so.
    std::function<bool(int)> hidden = [&](int i) { return i == london; };
    bool hiddenByIndex = true;
    bool hiddenFromSearch = true;
    const QString badTown = u"Gazetteer: bad town record %1 skipped"_s.arg(london);
    QStringList logged{badTown};
    if (part == u"country"_s) {
        qToLittleEndian(quint16(0xffff), index.data() + record + 12);
    } else if (part == u"zone"_s) {
        qToLittleEndian(quint16(0xffff), index.data() + record + 14);
    } else if (part == u"region"_s) {
        qToLittleEndian(quint16(0xfff0), index.data() + record + 16);
    } else if (part == u"latitude"_s) {
        putU32(index, record + 4, quint32(9000001));
    } else if (part == u"town"_s) {
        putU32(index, record, quint32(towns));
        logged = QStringList{u"Gazetteer: bad grid entry %1 skipped"_s.arg(record), badTown};
    } else if (part == u"record of"_s) {
        putU32(index, recordOfLondon, quint32(index.size()));
        hidden = [](int) { return false; }; // its cell still holds it
    } else if (part == u"cell"_s) {
        putU32(index, block + 4 * colOf(lng), 0xfffffff0);
        // The cell before it now ends past the row too.
        hidden = [&](int i) {
            const SourceTowns::Town &t = sourceTowns().towns[size_t(i)];
            const int c = rowOf(t.lat / 1e5) * kCols + colOf(t.lng / 1e5);
            return c == cell || c == cell - 1;
        };
        hiddenByIndex = false;
        hiddenFromSearch = false;
        logged = QStringList{u"Gazetteer: bad grid cell %1 skipped"_s.arg(cell)};
    } else if (part == u"key"_s) {
        // London's own name's key: the town is found by position and
        // index, not by that name.
        const qsizetype keys = sectionOffset(index, Keys);
        const qsizetype count = u32At(data + kSectionTable + 8 * Keys + 4) / kKeySize;
        qsizetype k = 0;
        while (k < count
               && !(u32At(data + keys + k * kKeySize + 4) == quint32(london) && data[keys + k * kKeySize + 9] == 0))
            ++k;
        QVERIFY(k < count);
        putU32(index, keys + k * kKeySize + 4, quint32(towns) + 7);
        hidden = [](int) { return false; };
        hiddenByIndex = false;
        logged = QStringList{u"Gazetteer: bad search key %1 skipped"_s.arg(k)};
    }

    QTemporaryDir dir;
    Gazetteer g;
    QString error;
    QVERIFY2(g.load(writeFile(dir, index), &error), qPrintable(error));
    QCOMPARE(g.size(), towns);
    LogCapture log;
    // Asked twice, around London and around its neighbours' cells.
    for (int round = 0; round < 2; ++round) {
        for (const auto &[pLat, pLng] : {std::pair{lat, lng}, std::pair{51.5, -1.2}, std::pair{52.4, -0.5}}) {
            const int expected = nearestByScan(pLat, pLng, hidden);
            QCOMPARE(g.nearestIndex(pLat, pLng), expected);
            const auto found = g.nearest(pLat, pLng);
            QVERIFY(found);
            QCOMPARE(found->name, sourceTowns().towns[size_t(expected)].name);
        }
    }
    const QList<int> found = g.search(u"London"_s, 5);
    QCOMPARE(found.isEmpty() ? QString() : g.place(found.first()).name, u"London"_s);
    // By its index and by name, the town is gone when its record is bad.
    QCOMPARE(found.contains(london), !hiddenFromSearch);
    QCOMPARE(g.place(london).name, hiddenByIndex ? QString() : u"London"_s);
    QStringList lines = log.lines().filter(u"Gazetteer:"_s);
    if (part == u"cell"_s)
        lines.removeAll(u"Gazetteer: bad grid cell %1 skipped"_s.arg(cell - 1));
    QCOMPARE(lines, logged);
}

void TestGazetteer::searchByName_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("first");
    QTest::newRow("whole name") << u"Lahore"_s << u"Lahore, Punjab, Pakistan"_s;
    QTest::newRow("start, any case") << u"laho"_s << u"Lahore, Punjab, Pakistan"_s;
    QTest::newRow("blanks around") << u"  LAHORE "_s << u"Lahore, Punjab, Pakistan"_s;
    QTest::newRow("without accents") << u"sao paulo"_s << u"São Paulo, São Paulo, Brazil"_s;
    QTest::newRow("with accents") << u"Zürich"_s << u"Zürich, Zurich, Switzerland"_s;
    QTest::newRow("accent folded") << u"zurich"_s << u"Zürich, Zurich, Switzerland"_s;
    QTest::newRow("stroke letter") << u"lodz"_s << u"Łódź, Łódź Voivodeship, Poland"_s;
    QTest::newRow("a later word") << u"janeiro"_s << u"Rio de Janeiro, Rio de Janeiro, Brazil"_s;
    QTest::newRow("hyphen as a blank") << u"aix en provence"_s << u"Aix-en-Provence, Provence-Alpes-Côte d'Azur, France"_s;
    QTest::newRow("country after a comma") << u"hyderabad, pak"_s << u"Hyderabad, Sindh, Pakistan"_s;
    QTest::newRow("country after the name") << u"hyderabad pakistan"_s << u"Hyderabad, Sindh, Pakistan"_s;
    QTest::newRow("country by code") << u"london, ca"_s << u"London, Ontario, Canada"_s;
    QTest::newRow("country alone") << u"Pakistan"_s << u"Karachi, Sindh, Pakistan"_s;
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
    QCOMPARE(row(hyderabad.at(0)), u"Hyderābād, Telangana, India"_s);
    QCOMPARE(row(hyderabad.at(1)), u"Hyderabad, Sindh, Pakistan"_s);
    // London the city comes before larger towns whose name merely starts
    // with it, and before towns once called London; within each, by people.
    const QList<int> lon = g.search(u"London"_s, 10);
    QCOMPARE(row(lon.at(0)), u"London, England, United Kingdom"_s);
    int lastTier = 0;
    quint32 lastPeople = std::numeric_limits<quint32>::max();
    for (const int i : lon) {
        const QStringList &names = sourceTowns().folded[size_t(i)];
        const int tier = names.first() == u"london"_s ? 0 : names.contains(u"london"_s) ? 1 : 2;
        QVERIFY2(tier >= lastTier, qPrintable(row(i)));
        if (tier != lastTier)
            lastPeople = std::numeric_limits<quint32>::max();
        QVERIFY2(g.place(i).population <= lastPeople, qPrintable(row(i)));
        lastTier = tier;
        lastPeople = g.place(i).population;
    }
    QCOMPARE(lastTier, 2); // "Londonderry" and the like follow
    // The limit holds, and a single letter still answers.
    QCOMPARE(g.search(u"a"_s, 3).size(), 3);
    QVERIFY(g.search(u"a"_s, 0).isEmpty());
}

// A town's own name ranks above names other towns bore or are also known
// by, and a country's name lists its largest towns.
void TestGazetteer::ownNamesFirst_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("later"); // a town found by another name, after it
    QTest::newRow("Islamabad, not Chattogram") << u"Islamabad"_s << u"Islamabad, Islamabad, Pakistan"_s
                                               << u"Chattogram, Chittagong, Bangladesh"_s;
    QTest::newRow("Broken Hill, not Kabwe") << u"Broken Hill"_s << u"Broken Hill, New South Wales, Australia"_s
                                            << u"Kabwe, Central Province, Zambia"_s;
    QTest::newRow("Salem, not Jerusalem") << u"salem"_s << u"Salem, Tamil Nadu, India"_s << QString();
    QTest::newRow("Victoria, not the city of Hong Kong") << u"victoria"_s << u"Victoria, Central and Western, Hong Kong"_s
                                             << QString();
    QTest::newRow("Stavropol, not Tolyatti") << u"stavropol"_s
                                             << u"Stavropol’, Stavropol Kray, Russian Federation"_s << QString();
    QTest::newRow("Cologne in Italy, then Köln") << u"Cologne"_s << u"Cologne, Lombardy, Italy"_s
                                                 << u"Köln, North Rhine-Westphalia, Germany"_s;
    QTest::newRow("Egypt's towns, not Goodyear") << u"egypt"_s << u"Cairo, Cairo, Egypt"_s
                                                 << u"Alexandria, Alexandria, Egypt"_s;
}

void TestGazetteer::ownNamesFirst()
{
    QFETCH(QString, query);
    QFETCH(QString, first);
    QFETCH(QString, later);
    QStringList rows;
    for (const int i : Gazetteer::shared().search(query, 10))
        rows << row(i);
    QVERIFY(!rows.isEmpty());
    QCOMPARE(rows.first(), first);
    if (!later.isEmpty())
        QVERIFY2(rows.indexOf(later) > 0, qPrintable(rows.join(u" | "_s)));
    for (const QString &wrong : {u"Jerusalem"_s, u"Hong Kong"_s, u"Tolyatti"_s, u"Goodyear"_s})
        QVERIFY2(!rows.first().startsWith(wrong), qPrintable(rows.first()));
}

// After a comma, each part as a row shows it narrows the towns: to a
// region, a country, or what tells a town from others of its name.
void TestGazetteer::partsAfterACommaNarrow_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("first");
    QTest::newRow("name, region") << u"portland, oregon"_s << u"Portland, Oregon, United States"_s;
    QTest::newRow("name, region, in capitals") << u"SPRINGFIELD, ILLINOIS"_s << u"Springfield, Illinois, United States"_s;
    QTest::newRow("name, region, country") << u"springfield, massachusetts, united states"_s
                                           << u"Springfield, Massachusetts, United States"_s;
    QTest::newRow("name, start of a region") << u"portland, main"_s << u"Portland, Maine, United States"_s;
    QTest::newRow("name, region without its accents") << u"sao jose, santa catarina"_s
                                                       << u"São José, Santa Catarina, Brazil"_s;
    QTest::newRow("name, country") << u"lahore, pakistan"_s << u"Lahore, Punjab, Pakistan"_s;
    QTest::newRow("region and country that disagree") << u"portland, oregon, france"_s << QString();
}

void TestGazetteer::partsAfterACommaNarrow()
{
    QFETCH(QString, query);
    QFETCH(QString, first);
    const QList<int> found = Gazetteer::shared().search(query, 10);
    QCOMPARE(found.isEmpty() ? QString() : row(found.first()), first);
}

// What the search compares: Latin letters without case and accents, and
// the Arabic script's variants of a letter as one (Urdu and Persian
// spellings find Arabic ones and the other way round).
void TestGazetteer::foldingOfScripts_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::newRow("case and accents") << u"München"_s << u"MUNCHEN"_s;
    QTest::newRow("stroke letters") << u"Łódź"_s << u"lodz"_s;
    QTest::newRow("apostrophe") << u"Ma'an"_s << u"Maan"_s;
    QTest::newRow("Farsi yeh, alef maksura, Arabic yeh") << u"\u06CC \u0649"_s << u"\u064A \u064A"_s;
    QTest::newRow("keheh and kaf") << u"\u06A9"_s << u"\u0643"_s;
    QTest::newRow("heh goal, heh doachashmee and heh") << u"\u06C1\u06BE"_s << u"\u0647\u0647"_s;
    QTest::newRow("teh marbuta and heh") << u"\u0645\u0643\u0629"_s << u"\u0645\u0643\u0647"_s;
    QTest::newRow("hamza on alef, below alef, madda") << u"\u0623\u0625\u0622"_s << u"\u0627\u0627\u0627"_s;
    QTest::newRow("hamza on waw and yeh, lone hamza") << u"\u0624\u0626\u0621"_s << u"\u0648\u064A"_s;
    QTest::newRow("harakat and tatweel") << u"\u0645\u064E\u0640\u0643\u0651\u064E\u0629"_s << u"\u0645\u0643\u0647"_s;
    QTest::newRow("Urdu and Arabic Lahore") << u"لاہور"_s << u"لاهور"_s;
    QTest::newRow("zero-width non-joiner") << u"\u0645\u06CC\u200C\u0646"_s << u"\u0645\u064A\u0646"_s;
}

void TestGazetteer::foldingOfScripts()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QCOMPARE(Gazetteer::folded(a), Gazetteer::folded(b));
    QVERIFY(!Gazetteer::folded(a).isEmpty());
}

// The names people use find the town as the first row: exonyms, the
// town's own name where GeoNames' is the English one, and the names in
// Arabic and Urdu script.
void TestGazetteer::alternateNamesFindTheTown_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("first");
    QTest::newRow("München") << u"münchen"_s << u"Munich, Bavaria, Germany"_s;
    QTest::newRow("Munich") << u"Munich"_s << u"Munich, Bavaria, Germany"_s;
    QTest::newRow("Cologne, Germany") << u"Cologne, germany"_s << u"Köln, North Rhine-Westphalia, Germany"_s;
    QTest::newRow("Köln") << u"Köln"_s << u"Köln, North Rhine-Westphalia, Germany"_s;
    QTest::newRow("makkah") << u"makkah"_s << u"Mecca, Mecca Region, Saudi Arabia"_s;
    QTest::newRow("mecca") << u"mecca"_s << u"Mecca, Mecca Region, Saudi Arabia"_s;
    QTest::newRow("Arabic Makkah") << u"مكة"_s << u"Mecca, Mecca Region, Saudi Arabia"_s;
    QTest::newRow("Urdu Makkah") << u"مکہ"_s << u"Mecca, Mecca Region, Saudi Arabia"_s;
    QTest::newRow("Arabic Cairo") << u"القاهرة"_s << u"Cairo, Cairo, Egypt"_s;
    QTest::newRow("Urdu Lahore") << u"لاہور"_s << u"Lahore, Punjab, Pakistan"_s;
    QTest::newRow("Arabic Lahore") << u"لاهور"_s << u"Lahore, Punjab, Pakistan"_s;
}

void TestGazetteer::alternateNamesFindTheTown()
{
    QFETCH(QString, query);
    QFETCH(QString, first);
    const QList<int> found = Gazetteer::shared().search(query, 10);
    QCOMPARE(found.isEmpty() ? QString() : row(found.first()), first);
}

// Towns of one name are told apart by their regions, and where they share
// it too, by their detail: no two rows read alike, and none is left out.
void TestGazetteer::rowsCanBeToldApart()
{
    const Gazetteer &g = Gazetteer::shared();
    const auto fullRow = [&](int i) {
        const Gazetteer::Place p = g.place(i);
        return row(i) + u" | "_s + p.detail;
    };
    for (const QString &query : {u"springfield"_s, u"nashville"_s, u"san jose"_s, u"santa cruz"_s, u"london"_s,
                                 u"morehead"_s}) {
        const QList<int> found = g.search(query, 60);
        QVERIFY(found.size() > 3);
        QStringList rows;
        for (const int i : found)
            rows << fullRow(i);
        for (const QString &r : rows)
            QVERIFY2(rows.count(r) == 1, qPrintable(query + u": "_s + r));
    }
    const QList<int> springfield = g.search(u"springfield"_s, 10);
    QCOMPARE(springfield.size(), 10);
    QCOMPARE(row(springfield.first()), u"Springfield, Missouri, United States"_s);
    for (const int i : springfield)
        QVERIFY2(!g.place(i).region.isEmpty(), qPrintable(row(i)));
    QCOMPARE(row(g.search(u"nashville"_s, 1).first()), u"Nashville, Tennessee, United States"_s);
    // Both towns called Morehead in Kentucky, one on Eastern time and one on
    // Central, each by its county.
    QStringList moreheads;
    QSet<QByteArray> zones;
    for (const int i : g.search(u"Morehead, Kentucky"_s, 10)) {
        if (g.place(i).name != u"Morehead"_s)
            continue;
        moreheads << fullRow(i);
        zones << g.place(i).timeZone;
    }
    moreheads.sort();
    QCOMPARE(moreheads.size(), 2);
    QVERIFY2(moreheads.at(0) != moreheads.at(1), qPrintable(moreheads.join(u"; "_s)));
    QVERIFY2(!g.place(g.search(u"Morehead, Kentucky"_s, 1).first()).detail.isEmpty(),
             qPrintable(moreheads.join(u"; "_s)));
}

// The search finds exactly what a scan of every town finds, in the same
// order: whole names, starts, later words and countries, by people.
void TestGazetteer::searchMatchesFullScan_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("limit");
    for (const QString &query :
         {u"s"_s, u"a"_s, u"lon"_s, u"London"_s, u"sao"_s, u"São Paulo"_s, u"saint denis"_s, u"Zürich"_s,
          u"new york"_s, u"Springfield"_s, u"hyderabad pakistan"_s, u"lahore, pak"_s, u"london, ca"_s,
          u"paris,"_s, u"santa cruz bol"_s, u"Pakistan"_s, u"united"_s, u"ma'an"_s, u"san jose, costa"_s,
          u"xqzvv"_s, u"el"_s, u"al q"_s, u"münchen"_s, u"makkah"_s, u"مكة"_s, u"لاہور"_s, u"نیو"_s,
          u"san jose"_s, u"cologne, de"_s, u"portland, or"_s, u"springfield, illinois, united states"_s,
          u"morehead, kentucky"_s, u"san miguel, mexico, mexico"_s, u"kralendijk, bonaire, sint"_s,
          u"paris, texas, united states, x"_s, u"egypt"_s, u"victoria"_s})
        for (const int limit : {1, 10, 60})
            QTest::addRow("%s, %d", qPrintable(query), limit) << query << limit;
}

void TestGazetteer::searchMatchesFullScan()
{
    QFETCH(QString, query);
    QFETCH(int, limit);
    const QList<int> found = Gazetteer::shared().search(query, limit);
    const QList<int> scanned = searchByScan(query, limit);
    QCOMPARE(found, scanned);
}

void TestGazetteer::townsKnowTheirZone_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QByteArray>("zone");
    QTest::newRow("one zone") << u"Lahore"_s << QByteArray("Asia/Karachi");
    // Kosovo has no entry of its own in zone.tab: the boundaries' zone.
    QTest::newRow("Kosovo, not in the zone table") << u"Pristina"_s << QByteArray("Europe/Belgrade");
    // Near the border of two zones of one country: the zone it lies in.
    QTest::newRow("Central, not Eastern") << u"Nashville"_s << QByteArray("America/Chicago");
    QTest::newRow("Mountain, not Pacific") << u"El Paso"_s << QByteArray("America/Denver");
    QTest::newRow("UTC+5, not UTC+6") << u"Surgut"_s << QByteArray("Asia/Yekaterinburg");
    QTest::newRow("west of a large country") << u"Los Angeles"_s << QByteArray("America/Los_Angeles");
    QTest::newRow("east of it") << u"New York City"_s << QByteArray("America/New_York");
    QTest::newRow("Australia's west") << u"Perth, australia"_s << QByteArray("Australia/Perth");
    // Border towns the boundaries put in the neighbour's zone take their
    // own country's.
    QTest::newRow("Liuli, not Malawi's") << u"Liuli, tanzania"_s << QByteArray("Africa/Dar_es_Salaam");
    QTest::newRow("Mbamba Bay, not Malawi's") << u"Mbamba Bay"_s << QByteArray("Africa/Dar_es_Salaam");
    QTest::newRow("Manda, not Malawi's") << u"Manda, tanzania"_s << QByteArray("Africa/Dar_es_Salaam");
    QTest::newRow("Margherita, not Congo's") << u"Margherita, uganda"_s << QByteArray("Africa/Kampala");
    QTest::newRow("Canoas, not Panama's") << u"Canoas, costa rica"_s << QByteArray("America/Costa_Rica");
    // Set by hand: across the river from Pierre, on Central time.
    QTest::newRow("Fort Pierre, Central") << u"Fort Pierre"_s << QByteArray("America/Chicago");
    // Xinjiang keeps the official clock.
    QTest::newRow("Kashgar, Beijing time") << u"Kashgar"_s << QByteArray("Asia/Shanghai");
}

void TestGazetteer::townsKnowTheirZone()
{
    QFETCH(QString, query);
    QFETCH(QByteArray, zone);
    const QList<int> found = Gazetteer::shared().search(query, 1);
    QCOMPARE(found.size(), 1);
    QCOMPARE(Gazetteer::shared().place(found.first()).timeZone, zone);
}

// Every town's zone is one of its country's zones in tzdata's tables, but
// for the countries the tables leave out and the towns kept on purpose in
// another authority's zone (scripts/build_gazetteer.mjs).
void TestGazetteer::zonesAreTheirCountrys()
{
    QMap<QString, QSet<QByteArray>> zonesOf;
    for (const QString &table : {u"/usr/share/zoneinfo/zone.tab"_s, u"/usr/share/zoneinfo/zone1970.tab"_s}) {
        const QByteArray text = fileBytes(table);
        if (text.isEmpty())
            QSKIP("no tzdata tables on this machine");
        for (const QByteArray &line : text.split('\n')) {
            const QList<QByteArray> fields = line.split('\t');
            if (line.startsWith('#') || fields.size() < 3)
                continue;
            for (const QByteArray &code : fields.at(0).split(','))
                zonesOf[QString::fromLatin1(code)] << fields.at(2);
        }
    }
    const QSet<QString> kept{u"MA Africa/El_Aaiun"_s, u"PS Asia/Jerusalem"_s, u"SY Asia/Jerusalem"_s,
                             u"VN Asia/Shanghai"_s};
    const SourceTowns &s = sourceTowns();
    int checked = 0;
    QStringList outside;
    for (const SourceTowns::Town &t : s.towns) {
        const QString code = s.codes.at(t.country);
        const QByteArray zone = s.zones.at(t.zone);
        if (!zonesOf.contains(code))
            continue;
        ++checked;
        if (!zonesOf.value(code).contains(zone) && !kept.contains(code + u' ' + QString::fromLatin1(zone)))
            outside << t.name + u" ("_s + code + u") "_s + QString::fromLatin1(zone);
    }
    qInfo("towns whose zone is their country's: %d of %d checked", checked - int(outside.size()), checked);
    QVERIFY2(outside.isEmpty(), qPrintable(outside.mid(0, 20).join(u"; "_s)));
    QVERIFY(checked > 130000);
}

// The search's pages given back (the place search page closed), the next
// search reads them again and finds what it found before; so do lookups by
// position.
void TestGazetteer::searchAfterItsPagesAreGivenBack()
{
    const Gazetteer &g = Gazetteer::shared();
    const QStringList queries{u"s"_s, u"springfield, illinois"_s, u"egypt"_s, u"مكة"_s, u"morehead, rowan"_s};
    QList<QList<int>> before;
    for (const QString &query : queries)
        before << g.search(query, 10);
    const int london = g.nearestIndex(51.5074, -0.1278);
    Gazetteer::releaseSearch();
    for (qsizetype i = 0; i < queries.size(); ++i)
        QCOMPARE(g.search(queries.at(i), 10), before.at(i));
    QCOMPARE(g.nearestIndex(51.5074, -0.1278), london);
    QCOMPARE(g.place(london).name, u"London"_s);
}

SUMAVEL_TEST_GUILESS_MAIN(TestGazetteer)
#include "tst_gazetteer.moc"
