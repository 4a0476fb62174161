#include "device_time.h"
#include "extension_delegate.h"
#include "prayer_times_controller.h"
#include "wrist_store.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTimeZone>
#include <benchmark/benchmark.h>

namespace {

// One refresh of the watch's day list: the day's six times, the Hijri date
// from ICU's Islamic calendar, the date line and the six rows. Target: under 1 ms.
void wristDayListRefresh(benchmark::State &state)
{
    QTemporaryDir dir;
    const QTimeZone london("Europe/London");
    companion::DeviceTime::fix(QDateTime(QDate(2026, 3, 5), QTime(13, 0), london), london);
    WristStore store(WristStore::pathIn(dir.path()));
    ExtensionDelegate delegate(&store);
    delegate.receive(R"({"JuristicMethod":0,"AdjustMethod":0,"CalculationMethod":3,"TimeFormatMethod":0,)"
                     R"("DaylightSavingTime":0,"Latitude":51.5,"Longitude":-0.12,"DistanceType":"0"})");
    PrayerTimesController list(&delegate);
    for (auto _ : state) {
        list.btnNextClicked(); // a new day each time, as a user stepping through days
        benchmark::DoNotOptimize(list.dateDisplay());
    }
    companion::DeviceTime::release();
}
BENCHMARK(wristDayListRefresh)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
