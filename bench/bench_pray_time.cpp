#include "bench_places.h"
#include "core/pray_time/pray_time.h"
#include "plain_pray_time.h"

#include <benchmark/benchmark.h>

namespace {

void oneDayTexts(benchmark::State &state)
{
    const PrayTime engine(CalculationMethod::mwl, JuristicMethod::shafii, AdjustMethodHigherLatitude::angleBased);
    const BenchPlace &place = benchPlaces[state.range(0)];
    const QDate day(2026, 4, 30);
    for (auto _ : state)
        benchmark::DoNotOptimize(engine.prayerTimesDate(day, place.lat, place.lng, place.zone));
    state.SetLabel(place.name);
}
BENCHMARK(oneDayTexts)->DenseRange(0, 5);

// The yardstick: the same day by the plain port (the engine's figure above
// is to stay at or below this one). It first checks that both give the same
// texts, so the two figures compare like with like.
void plainPortDayTexts(benchmark::State &state)
{
    static constexpr double mwl[5] = {18, 1, 0, 0, 17};
    const PrayTime engine(CalculationMethod::mwl, JuristicMethod::shafii, AdjustMethodHigherLatitude::angleBased);
    const BenchPlace &place = benchPlaces[state.range(0)];
    const QDate day(2026, 4, 30);
    if (plain_pray_time::dayTexts(2026, 4, 30, place.lat, place.lng, place.zone, mwl, 1, 2)
        != engine.prayerTimesDate(day, place.lat, place.lng, place.zone)) {
        state.SkipWithError("the plain port and the engine disagree");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(plain_pray_time::dayTexts(2026, 4, 30, place.lat, place.lng, place.zone, mwl, 1, 2));
    state.SetLabel(place.name);
}
BENCHMARK(plainPortDayTexts)->DenseRange(0, 5);

void oneDayDecimal(benchmark::State &state)
{
    const PrayTime engine(CalculationMethod::karachi, JuristicMethod::hanafi, AdjustMethodHigherLatitude::angleBased);
    const QDate day(2026, 4, 30);
    for (auto _ : state)
        benchmark::DoNotOptimize(engine.prayerTimesFloat(day, 24.8607, 67.0011, 5.0));
}
BENCHMARK(oneDayDecimal);

// A fresh engine per day, as the timetables and the notification scheduler
// make one.
void yearOfDays(benchmark::State &state)
{
    const BenchPlace &place = benchPlaces[state.range(0)];
    const QDate first(2026, 1, 1);
    for (auto _ : state) {
        for (int i = 0; i < 365; ++i) {
            const PrayTime engine(CalculationMethod::mwl, JuristicMethod::shafii,
                                  AdjustMethodHigherLatitude::angleBased);
            benchmark::DoNotOptimize(engine.prayerTimesDate(first.addDays(i), place.lat, place.lng, place.zone));
        }
    }
    state.SetItemsProcessed(state.iterations() * 365);
    state.SetLabel(place.name);
}
BENCHMARK(yearOfDays)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
