// Costs of the UI kit's CPU work: catalogue lookups, tinting, shadows.
#include "core/app_image.h"
#include "core/ui_effects.h"

#include <QGuiApplication>
#include <QImage>
#include <benchmark/benchmark.h>

static void BM_CataloguePath(benchmark::State &state)
{
    const QStringList names = AppImage::names();
    qsizetype i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(AppImage::path(names.at(i)));
        i = (i + 1) % names.size();
    }
}
BENCHMARK(BM_CataloguePath);

static void BM_TintIcon(benchmark::State &state)
{
    QImage icon(int(state.range(0)), int(state.range(0)), QImage::Format_ARGB32_Premultiplied);
    icon.fill(qRgba(0, 0, 0, 128));
    for (auto _ : state)
        benchmark::DoNotOptimize(TintedImage::tinted(icon, QColor(0, 127, 255)));
}
BENCHMARK(BM_TintIcon)->Arg(72)->Arg(300);

// The segmented control's shadow (full phone width, blur 15) and the
// progress box's (100 x 100, blur 10), at one pixel per point as drawn.
static void BM_SoftShadow(benchmark::State &state)
{
    const QSizeF size = state.range(0) == 0 ? QSizeF(358, 40) : QSizeF(100, 100);
    const qreal blur = state.range(0) == 0 ? 15 : 10;
    int margin = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(SoftShadow::render(size, 20, blur, 0, QColor(0x33555555), 1.0, &margin));
}
BENCHMARK(BM_SoftShadow)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
