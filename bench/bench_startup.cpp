// Start-up: from the moment the host process is started until its first
// frame (the splash screen) has been drawn, offscreen with the software
// renderer. The host reports the frame when SUMAVEL_STARTUP_PROBE holds the
// start moment (steady clock, in nanoseconds) and then quits.
#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <sys/resource.h>

namespace {

qint64 steadyNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Processor time of the finished children so far (user and system), in ms:
// a figure that a busy machine disturbs less than the wall clock.
double childrenCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto ms = [](const timeval &t) { return double(t.tv_sec) * 1000.0 + double(t.tv_usec) / 1000.0; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// One start in dataDir; the milliseconds to the first frame, or a negative
// number when the host did not report one.
double startOnce(const QString &dataDir, QString *output)
{
    QProcess host;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
    env.insert(QStringLiteral("SUMAVEL_STARTUP_PROBE"), QString::number(steadyNanoseconds()));
    host.setProcessEnvironment(env);
    host.setProcessChannelMode(QProcess::MergedChannels);
    host.start(QStringLiteral(HOST_BINARY), {QStringLiteral("--data-dir"), dataDir});
    if (!host.waitForFinished(30000)) {
        host.kill();
        host.waitForFinished();
    }
    *output = QString::fromLocal8Bit(host.readAll());
    static const QRegularExpression frame(QStringLiteral("host: first frame after ([0-9.]+) ms"));
    const QRegularExpressionMatch m = frame.match(*output);
    return m.hasMatch() ? m.captured(1).toDouble() : -1;
}

void run(benchmark::State &state, bool firstLaunch)
{
    QTemporaryDir dir;
    QString output;
    if (!firstLaunch && startOnce(dir.path(), &output) < 0) {
        state.SkipWithError(qPrintable(QStringLiteral("no first frame: ") + output));
        return;
    }
    int n = 0;
    const double cpuBefore = childrenCpuMs();
    for (auto _ : state) {
        const QString dataDir = firstLaunch ? dir.path() + QStringLiteral("/run") + QString::number(n++) : dir.path();
        const double ms = startOnce(dataDir, &output);
        if (ms < 0) {
            state.SkipWithError(qPrintable(QStringLiteral("no first frame: ") + output));
            return;
        }
        state.SetIterationTime(ms / 1000.0);
    }
    state.counters["host cpu ms"] = (childrenCpuMs() - cpuBefore) / double(state.iterations());
}

// An empty data folder: defaults, the content database copied, the stores
// created.
void firstLaunchToFirstFrame(benchmark::State &state)
{
    run(state, true);
}
BENCHMARK(firstLaunchToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// The folder a previous start left.
void laterLaunchToFirstFrame(benchmark::State &state)
{
    run(state, false);
}
BENCHMARK(laterLaunchToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
