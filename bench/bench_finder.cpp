// The mosque finder's per-page and per-frame work: taking in a page of 20
// results (Vincenty distance each) with the rows' texts, and laying out one
// frame of the map with 60 pins (tiles and pin positions, as while panning).
#include "core/location_service.h"
#include "features/finder/places_store.h"
#include "platform/app_directories.h"
#include "platform/desktop/tile_map_state.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include "bench_main.h"

namespace {
// Gives an empty map when the file cannot be opened, and also when its text is not a JSON object,
// because fromJson() and object() then yield empty values. The caller notices either case by
// counting the results.
QVariantMap firstPage()
{
    QFile file(QStringLiteral(SUMAVEL_SOURCE_DIR "/tests/fixtures/http/places/page1.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object().toVariantMap();
}

void BM_IngestPageOf20(benchmark::State &state)
{
    QTemporaryDir dir;
    static_cast<DesktopAppDirectories &>(AppDirectories::instance()).setRoot(dir.path());
    LocationService::instance()._setPosition({21.42667, 39.82611});
    const QVariantMap page = firstPage();
    // Checked before the timed loop: with fewer rows each pass would do less work and report a
    // time that is too low.
    if (page.value(QStringLiteral("results")).toList().size() != 20) {
        state.SkipWithError("the fixture page of 20 is missing");
        return;
    }
    const QString unit = PlacesStore::distanceType();
    for (auto _ : state) {
        // The list is shared by the whole process, so it is emptied on each pass to keep the rows
        // of one pass out of the next. The clearing is part of the measured time.
        PlacesStore::places().clear();
        PlacesStore::ingest(page);
        for (const QVariantMap &place : PlacesStore::places()) {
            const auto [lat, lng] = PlacesStore::placeLocation(place);
            benchmark::DoNotOptimize(PlacesStore::distanceText(place, unit));
            benchmark::DoNotOptimize(PlacesStore::bearingTo(lat, lng));
        }
    }
    PlacesStore::places().clear();
}
BENCHMARK(BM_IngestPageOf20)->Unit(benchmark::kMicrosecond);

void BM_MapFrameWith60Pins(benchmark::State &state)
{
    QVariantList markers;
    // Spreads the pins over a grid, so that no two share a position: i % 8 steps the latitude and
    // the integer division i / 8 the longitude. Pin 59 has steps 3 and 7, which puts it at
    // 21.42787, 39.82891.
    for (int i = 0; i < 60; ++i)
        markers.append(QVariantMap{{QStringLiteral("lat"), 21.42667 + 0.0004 * (i % 8)},
                                   {QStringLiteral("lng"), 39.82611 + 0.0004 * (i / 8)},
                                   {QStringLiteral("title"), QStringLiteral("Mosque %1").arg(i)},
                                   {QStringLiteral("subtitle"), QStringLiteral("Street %1").arg(i)},
                                   {QStringLiteral("tag"), i}});
    TileMapState map;
    map.setViewWidth(390);
    map.setViewHeight(750);
    map.setParams({{QStringLiteral("centerLat"), 21.42667}, {QStringLiteral("centerLng"), 39.82611},
                   {QStringLiteral("regionMeters"), 2000.0}, {QStringLiteral("mapType"), 0},
                   {QStringLiteral("calloutButton"), true}, {QStringLiteral("markers"), markers}});
    double dx = 3;
    for (auto _ : state) {
        // The sideways steps of 3 and -3 cancel out in pairs while the other axis gets 1 each
        // time, so no call repeats the one before it.
        map.panBy(dx, 1); // one drag step: tiles and pins again
        dx = -dx;
    }
    state.counters["pins"] = map.pins()->rowCount();
}
BENCHMARK(BM_MapFrameWith60Pins)->Unit(benchmark::kMicrosecond);
} // namespace

SUMAVEL_BENCHMARK_MAIN()
