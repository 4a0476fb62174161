// The timetables: a one-page Ramadan PDF export (draw, raster, deflate,
// write), a month of formatted rows, and one Hijri month of the calendar
// view.
#include "core/prayer_settings.h"
#include "core/prefs.h"
#include "features/prayer/hp_calendar_view.h"
#include "features/prayer/pdf_writer.h"
#include "features/prayer/prayer_calc.h"
#include "features/prayer/ramadan_pdf.h"
#include "platform/app_directories.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {
// The temporary folder lives as long as this object and is deleted with it, so main keeps the
// object until the benchmarks have run.
class BenchDirs : public AppDirectories
{
public:
    QString root() const override { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

// Rows of four texts shaped like a timetable. The minutes run from 10 to 39 and from 20 to 49, so
// they stay two digits without padding; the dates repeat after ten rows, from 18 to 27.
QList<QStringList> thirtyRows()
{
    QList<QStringList> rows;
    for (int i = 0; i < 30; ++i)
        rows.append({QStringLiteral("Day %1").arg(i + 1), QStringLiteral("%1 Feb, Wed").arg(18 + i % 10),
                     QStringLiteral("05:%1").arg(10 + i), QStringLiteral("17:%1").arg(20 + i)});
    return rows;
}

void pdfExportOnePage(benchmark::State &state)
{
    // Rows and link are made once, ahead of the loop, so that only drawing, building and writing
    // are timed.
    const QList<QStringList> rows = thirtyRows();
    const QByteArray link("https://apps.apple.com/app/sumavel");
    for (auto _ : state) {
        const QList<PdfPage> pages = RamadanPdf::drawPages(rows, QStringLiteral("*The dates are provisional."),
                                                           QStringLiteral("Ramadan Timing 2026"), 390, link);
        const QByteArray bytes = PdfWriter(390, link).build(pages);
        benchmark::DoNotOptimize(RamadanPdf::writeFile(bytes));
    }
}
// Five repetitions are reported only as aggregates such as the mean and the median, which even out
// a single disturbed run.
BENCHMARK(pdfExportOnePage)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The steps of the export alone.
void pdfDrawAndRaster(benchmark::State &state)
{
    const QList<QStringList> rows = thirtyRows();
    for (auto _ : state)
        benchmark::DoNotOptimize(RamadanPdf::drawPages(rows, QStringLiteral("d"), QStringLiteral("t"), 390, "l"));
}
BENCHMARK(pdfDrawAndRaster)->Unit(benchmark::kMillisecond);

void pdfDeflate(benchmark::State &state)
{
    // Drawing happens once, outside the timing; each pass compresses the same pixels of the first
    // page, so the list must not be empty.
    const QList<PdfPage> pages = RamadanPdf::drawPages(thirtyRows(), QStringLiteral("d"), QStringLiteral("t"), 390, "l");
    for (auto _ : state)
        benchmark::DoNotOptimize(PdfWriter::deflate(pages.first().pixels));
}
BENCHMARK(pdfDeflate)->Unit(benchmark::kMillisecond);

// The monthly timetable's 31 rows in the user's format (London).
void monthOfRows(benchmark::State &state)
{
    // The stored setting and the argument passed below carry the same format number.
    PrayerSettings::setTimeFormatMethod(int(state.range(0)));
    // Adding 0 to 30 days covers 1 to 31 March. In London that includes the change to summer time
    // on the 29th.
    const QDate first(2026, 3, 1);
    for (auto _ : state) {
        for (int day = 0; day < 31; ++day)
            benchmark::DoNotOptimize(
                PrayerCalc::timesFormatted(QDateTime(first.addDays(day), QTime(0, 0)), int(state.range(0))));
    }
    // The setting outlives this function, so it goes back to 0 for whatever runs next.
    PrayerSettings::setTimeFormatMethod(0);
}
BENCHMARK(monthOfRows)->Arg(0)->Arg(1)->Arg(3)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Ramadan 1447, 30 days.
void calendarMonth(benchmark::State &state)
{
    // One controller serves all passes, which keeps its construction out of the measurement.
    HPCalendarController controller;
    for (auto _ : state) {
        controller.setCalendarIndex(0);
        benchmark::DoNotOptimize(controller.cells()->cells().size());
    }
}
BENCHMARK(calendarMonth)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
} // namespace

int main(int argc, char **argv)
{
    // Must come before the QGuiApplication, whose constructor picks the platform plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // A fixed device zone, as on a phone: with TZ unset glibc stats
    // /etc/localtime on every local-time conversion, which would be measured
    // instead of the timetables.
    if (qEnvironmentVariableIsEmpty("TZ"))
        qputenv("TZ", "Europe/London");
    QGuiApplication app(argc, argv);
    BenchDirs dirs;
    // Only a pointer to the local object is handed over, so it has to be withdrawn before main
    // returns.
    AppDirectories::setInstance(&dirs);
    Prefs::instance().init(dirs.supportDir() + QStringLiteral("/preferences.json"));
    // Latitude and longitude in one text, separated by a comma: London.
    Prefs::instance().setString(QStringLiteral("UserLastLocation"), QStringLiteral("51.5,-0.12"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Cleared while dirs still exists, so that no pointer to a destroyed object remains.
    AppDirectories::setInstance(nullptr);
    return 0;
}
