// Speed of the geographic helpers: Hijri conversion, Vincenty distance, the
// offline reverse-geocode lookup and the offline place search (target: a
// keystroke's suggestion rows in under 5 ms, the slowest one well under a
// frame).
#include "core/hijri_calendar.h"
#include "core/location_service.h"
#include "features/app_settings/place_search_client.h"
#include "platform/desktop/gazetteer.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QResource>
#include "bench_main.h"
#include <chrono>
#include <vector>

namespace {
void BM_HijriFromGregorian(benchmark::State &state)
{
    QDate date(2025, 3, 7);
    for (auto _ : state) {
        benchmark::DoNotOptimize(HijriDate::fromGregorian(date));
        date = date.addDays(1);
    }
}
BENCHMARK(BM_HijriFromGregorian);

void BM_HijriToGregorian(benchmark::State &state)
{
    int day = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(IslamicCivil::toGregorianDate(1446, 9, day));
        day = day % 30 + 1;
    }
}
BENCHMARK(BM_HijriToGregorian);

void BM_VincentyDistanceToKaaba(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(LocationService::distanceToKaaba(51.5, -0.12));
}
BENCHMARK(BM_VincentyDistanceToKaaba);

// Random positions uniform on the sphere: oceans and poles included.
std::vector<std::pair<double, double>> samplePositions()
{
    QRandomGenerator random(1);
    std::vector<std::pair<double, double>> points;
    for (int i = 0; i < 4096; ++i)
        points.emplace_back(std::asin(random.bounded(2.0) - 1) * 57.29577951308232, random.bounded(360.0) - 180);
    return points;
}

void BM_ReverseGeocodeLondon(benchmark::State &state)
{
    const Gazetteer &g = Gazetteer::shared();
    for (auto _ : state)
        benchmark::DoNotOptimize(g.nearest(51.5074, -0.1278));
}
BENCHMARK(BM_ReverseGeocodeLondon);

void BM_ReverseGeocodeAnywhere(benchmark::State &state)
{
    const Gazetteer &g = Gazetteer::shared();
    const auto points = samplePositions();
    size_t i = 0;
    for (auto _ : state) {
        const auto &[lat, lng] = points[i++ % points.size()];
        benchmark::DoNotOptimize(g.nearestIndex(lat, lng));
    }
}
BENCHMARK(BM_ReverseGeocodeAnywhere);

// Also says the sizes of the shipped index (embedded, read in place) and
// of the committed towns file it is made from, in bytes.
void BM_GazetteerLoad(benchmark::State &state)
{
    for (auto _ : state) {
        Gazetteer g;
        benchmark::DoNotOptimize(g.load(QString::fromLatin1(Gazetteer::kAssetPath)));
    }
    state.counters["index_bytes"] = double(QResource(QString::fromLatin1(Gazetteer::kAssetPath)).size());
    state.counters["towns_file_bytes"] =
        double(QFileInfo(QStringLiteral(SUMAVEL_SOURCE_DIR "/assets/geo/cities.bin")).size());
}
BENCHMARK(BM_GazetteerLoad)->Unit(benchmark::kMillisecond);

// Every text a user has in the field while typing these names, one
// keystroke each, single letters (the widest ranges) included.
std::vector<QString> keystrokes()
{
    std::vector<QString> texts;
    for (const QString &name : {QStringLiteral("Lahore"), QStringLiteral("sao paulo"), QStringLiteral("Karachi"),
                               QStringLiteral("London, ca"), QStringLiteral("Springfield"), QStringLiteral("Pakistan"),
                               QStringLiteral("Mainz"), QStringLiteral("Saint-Denis"), QStringLiteral("Zürich"),
                               // Alternate names, in Latin and Arabic script.
                               QStringLiteral("München"), QStringLiteral("makkah"), QStringLiteral("Nashville"),
                               QString::fromUtf8("مكة"), QString::fromUtf8("لاہور"), QString::fromUtf8("القاهرة")})
        for (qsizetype n = 1; n <= name.size(); ++n)
            texts.push_back(name.left(n));
    return texts;
}

// One keystroke: the gazetteer searched and the suggestion rows made, with
// the gazetteer and its name index already built.
void BM_PlaceSearchKeystroke(benchmark::State &state)
{
    Gazetteer::shared().search(QStringLiteral("warm"));
    const auto texts = keystrokes();
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(PlaceSearchClient::offlineAutocomplete(texts[i++ % texts.size()]));
}
BENCHMARK(BM_PlaceSearchKeystroke)->Unit(benchmark::kMicrosecond);

// The worst of those keystrokes, alone.
void BM_PlaceSearchOneLetter(benchmark::State &state)
{
    Gazetteer::shared().search(QStringLiteral("warm"));
    for (auto _ : state)
        benchmark::DoNotOptimize(PlaceSearchClient::offlineAutocomplete(QStringLiteral("s")));
}
BENCHMARK(BM_PlaceSearchOneLetter)->Unit(benchmark::kMicrosecond);

// Every text a user has in the field while typing a row's text as it reads
// ("Name, Region, Country", with a district where towns share those).
std::vector<QString> rowKeystrokes()
{
    std::vector<QString> texts;
    for (const QString &row : {QStringLiteral("Springfield, Illinois, United States"),
                               QStringLiteral("Morehead, Rowan County, Kentucky, United States"),
                               QStringLiteral("portland, oregon"), QStringLiteral("San Miguel, México, Mexico")})
        for (qsizetype n = 1; n <= row.size(); ++n)
            texts.push_back(row.left(n));
    return texts;
}

// One keystroke of those; also says the slowest single keystroke of both
// lists (the least of five runs of each), in microseconds.
void BM_PlaceSearchRowKeystroke(benchmark::State &state)
{
    Gazetteer::shared().search(QStringLiteral("warm"));
    const auto texts = rowKeystrokes();
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(PlaceSearchClient::offlineAutocomplete(texts[i++ % texts.size()]));
    double slowest = 0;
    QString slowestText;
    std::vector<QString> all = keystrokes();
    all.insert(all.end(), texts.begin(), texts.end());
    for (const QString &text : all) {
        double least = 1e18;
        for (int run = 0; run < 5; ++run) {
            const auto start = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(PlaceSearchClient::offlineAutocomplete(text));
            least = std::min(least, std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        }
        if (least > slowest) {
            slowest = least;
            slowestText = text;
        }
    }
    state.counters["slowest_us"] = slowest;
    state.SetLabel(("slowest: \"" + slowestText + "\"").toStdString());
}
BENCHMARK(BM_PlaceSearchRowKeystroke)->Unit(benchmark::kMicrosecond);

// The first search of a process: the name index built once.
void BM_PlaceSearchIndexBuild(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        Gazetteer g;
        g.load(QString::fromLatin1(Gazetteer::kAssetPath));
        state.ResumeTiming();
        benchmark::DoNotOptimize(g.search(QStringLiteral("L")));
    }
}
BENCHMARK(BM_PlaceSearchIndexBuild)->Unit(benchmark::kMillisecond);
} // namespace

SUMAVEL_BENCHMARK_MAIN()
