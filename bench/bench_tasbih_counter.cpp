// The bead counter's costs: the layout of the string (1000-step walk), one
// drag movement (101-sample search per bead and a 50-step length) and one
// painted frame of the string and its beads at phone size.
#include "features/tools/tasbih/bead_string.h"
#include "features/tools/tasbih/tasbih_counter.h"
#include "features/tools/tasbih/tasbih_counter_state.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

static void BM_CounterLayout(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(BeadString::layout(390, 844, 44, 211, false));
}
BENCHMARK(BM_CounterLayout)->Unit(benchmark::kMicrosecond);

static void BM_CounterDragMovement(benchmark::State &state)
{
    TasbihCounterState counter;
    counter.setGeometry(390, QSizeF(390, 844), 44);
    counter.panStart();
    double dx = 1;
    for (auto _ : state) {
        counter.panUpdate(dx); // back and forth within one step
        dx = -dx;
    }
    counter.panEnd();
}
BENCHMARK(BM_CounterDragMovement)->Unit(benchmark::kMicrosecond);

static void BM_CounterFrame(benchmark::State &state)
{
    TasbihCounter item;
    item.setSize(QSizeF(390, 800));
    item.setScreenSize(QSizeF(390, 844));
    item.setTopInset(44);
    QImage frame(390, 800, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        frame.fill(Qt::white);
        QPainter painter(&frame);
        item.paint(&painter);
    }
}
BENCHMARK(BM_CounterFrame)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
