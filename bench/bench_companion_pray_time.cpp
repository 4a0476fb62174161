/*
 * Times companion::PrayTime for one day in each of the formats 0 to 3, and for the 365 days of
 * 2026 at each of the first six entries of benchPlaces. Both benchmarks build and configure a new
 * engine for every day, so that setup is part of the measured cost.
 */
#include "bench_places.h"
#include "pray_time.h"

#include <benchmark/benchmark.h>

namespace {

void companionOneDay(benchmark::State &state)
{
    const BenchPlace &place = benchPlaces[1];
    const QDateTime day(QDate(2026, 4, 30), QTime(12, 0));
    const qint64 format = state.range(0);
    for (auto _ : state) {
        companion::PrayTime engine(0, 3);
        engine.setHighLatitudsMethod(2);
        engine.setTimeFormat(format);
        benchmark::DoNotOptimize(engine.prayerTimesDate(day, place.lat, place.lng, place.zone));
    }
}
BENCHMARK(companionOneDay)->DenseRange(0, 3);

void companionYearOfDays(benchmark::State &state)
{
    const BenchPlace &place = benchPlaces[state.range(0)];
    const QDateTime first(QDate(2026, 1, 1), QTime(12, 0));
    for (auto _ : state) {
        for (int i = 0; i < 365; ++i) {
            companion::PrayTime engine(0, 3);
            engine.setHighLatitudsMethod(2);
            benchmark::DoNotOptimize(engine.prayerTimesDate(first.addDays(i), place.lat, place.lng, place.zone));
        }
    }
    // Counts days, not passes, so the reported rate is days per second.
    state.SetItemsProcessed(state.iterations() * 365);
    state.SetLabel(place.name);
}
BENCHMARK(companionYearOfDays)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
