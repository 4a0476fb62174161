// What the machine spends at rest and on a launch, against the smallest Qt
// Quick window run the same way, offscreen with the software renderer:
//  - at rest: the host on the dashboard (heading still, heading moving, and
//    covered by the Quran reader) and the watch (connected to a running host,
//    and never connected), each measured for SUMAVEL_IDLE_SECONDS (60 by
//    default) after 3 s to settle; frames, wake-ups (context switches of all
//    threads) and processor time per minute, and resident memory;
//  - a launch: process start to the first frame of the host (a normal start,
//    and straight to --route info: the first frame showing the info page)
//    and of the minimal window, median of SUMAVEL_LAUNCH_RUNS (15) starts
//    each, with the ratios. The three are started in turn, round after
//    round, so that a load on the machine weighs on all of them alike; the
//    quartiles show how steady the figures were.
//  - while animating: the host with a web page loading (its spinner turns)
//    and with pages pushed over the dashboard and popped, each for
//    SUMAVEL_ANIMATING_SECONDS (10); frames a second (on average and the
//    most in a quarter of a second: at most the screen's refresh rate) and
//    processor seconds a second.
// Plain output, one line per figure. Runs as: build/bin/bench_idle
// (SUMAVEL_BENCH_ONLY=idle, =animating or =launch runs one of the parts).
#include "host_runs.h"

#include <QCoreApplication>
#include <QDir>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

namespace {

struct Idle
{
    double frames = 0, wakeups = 0, cpuMs = 0, rssKb = 0; // per minute (rss as is)
    double peakFps = 0;
};

using HostRuns::baseEnv;
using HostRuns::envInt;

// The probe's figures of one run, per minute; nothing when it printed none.
std::optional<Idle> probeRun(const QString &program, const QStringList &args, int seconds, const char *label,
                             QProcessEnvironment env, int settleMs = 3000)
{
    QProcess p;
    env.insert(QStringLiteral("SUMAVEL_IDLE_PROBE"), QStringLiteral("%1,%2").arg(settleMs).arg(seconds * 1000));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForFinished((seconds + 60) * 1000)) {
        p.kill();
        p.waitForFinished();
    }
    const QString out = QString::fromLocal8Bit(p.readAll());
    static const QRegularExpression line(
        QStringLiteral("idle frames (\\d+) wakeups (\\d+) cpu-ms ([0-9.]+) rss-kb (-?\\d+) peak-fps (\\d+)"));
    const QRegularExpressionMatch m = line.match(out);
    if (!m.hasMatch()) {
        std::printf("%-34s no figures: %s\n", label, qPrintable(out.right(400)));
        return std::nullopt;
    }
    const double perMinute = 60.0 / seconds;
    return Idle{m.captured(1).toDouble() * perMinute, m.captured(2).toDouble() * perMinute,
                m.captured(3).toDouble() * perMinute, m.captured(4).toDouble(), m.captured(5).toDouble()};
}

std::optional<Idle> idleRun(const QString &program, const QStringList &args, int seconds, const char *label)
{
    const std::optional<Idle> measured = probeRun(program, args, seconds, label, baseEnv());
    if (!measured)
        return std::nullopt;
    const Idle idle = *measured;
    std::printf("%-34s frames/min %7.0f  wake-ups/min %7.0f (%5.1f/s)  cpu-s/min %6.2f  rss %6.1f MB\n", label,
                idle.frames, idle.wakeups, idle.wakeups / 60.0, idle.cpuMs / 1000.0, idle.rssKb / 1024.0);
    std::fflush(stdout);
    return idle;
}

// While something animates: frames a second (on average and the most in
// any quarter of a second) and processor seconds a second.
void animatingRun(const QString &program, const QStringList &args, int seconds, const char *label,
                  const QProcessEnvironment &env)
{
    if (const std::optional<Idle> run = probeRun(program, args, seconds, label, env, 1000))
        std::printf("%-34s frames/s %7.0f  peak frames/s %6.0f  cpu-s/s %5.2f\n", label, run->frames / 60.0,
                    run->peakFps, run->cpuMs / 60000.0);
    std::fflush(stdout);
}

qint64 steadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Milliseconds from the start of the process to its first frame; nothing
// when it reported none.
std::optional<double> launchOnce(const QString &program, const QStringList &args)
{
    static const QRegularExpression frame(QStringLiteral("first frame after ([0-9.]+) ms"));
    QProcess p;
    QProcessEnvironment env = baseEnv();
    env.insert(QStringLiteral("SUMAVEL_STARTUP_PROBE"), QString::number(steadyNs()));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished();
    }
    const QRegularExpressionMatch m = frame.match(QString::fromLocal8Bit(p.readAll()));
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(1).toDouble();
}

struct Spread
{
    double low = -1, median = -1, high = -1; // quartiles; negative when no run reported
};

Spread spread(QList<double> times)
{
    if (times.isEmpty())
        return {};
    std::sort(times.begin(), times.end());
    const auto at = [&times](double q) { return times[qsizetype(q * double(times.size() - 1) + 0.5)]; };
    return {at(0.25), at(0.5), at(0.75)};
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int seconds = envInt("SUMAVEL_IDLE_SECONDS", 60);
    const int runs = envInt("SUMAVEL_LAUNCH_RUNS", 15);
    const QString host = QStringLiteral(HOST_BINARY);
    const QString wrist = QStringLiteral(WRIST_BINARY);
    const QString minimal = QStringLiteral(MINIMAL_BINARY);
    const QStringList place{QStringLiteral("--position"), QStringLiteral("51.5074,-0.1278")};

    const QByteArray only = qgetenv("SUMAVEL_BENCH_ONLY");
    std::vector<std::unique_ptr<QTemporaryDir>> dirs;
    const auto fresh = [&dirs] {
        dirs.push_back(std::make_unique<QTemporaryDir>());
        return HostRuns::seedReturningUser(dirs.back()->path());
    };
    if (only != "launch" && only != "animating") {
        std::printf("at rest, %d s each, figures per minute\n", seconds);
        idleRun(minimal, {}, seconds, "minimal window");
        idleRun(host, QStringList{"--data-dir", fresh(), "--heading", "90"} + place, seconds, "host dashboard, heading still");
        idleRun(host, QStringList{"--data-dir", fresh()} + place, seconds, "host dashboard, heading moving");
        idleRun(host, QStringList{"--data-dir", fresh(), "--route", "quranDetail"} + place, seconds,
                "host covered by the Quran reader");
        {
            // The watch beside a running host (no probe in the host).
            const QString dir = fresh();
            QProcess hostProcess;
            hostProcess.setProcessEnvironment(baseEnv());
            hostProcess.start(host, QStringList{"--data-dir", dir, "--heading", "90"} + place);
            hostProcess.waitForStarted();
            QThread::msleep(3000);
            idleRun(wrist, {"--data-dir", dir}, seconds, "watch connected");
            hostProcess.terminate();
            if (!hostProcess.waitForFinished(5000))
                hostProcess.kill();
            hostProcess.waitForFinished();
        }
        idleRun(wrist, {"--data-dir", fresh()}, seconds, "watch never connected");
    }
    if (only != "launch" && only != "idle") {
        const int animating = envInt("SUMAVEL_ANIMATING_SECONDS", 10);
        std::printf("while animating, %d s each\n", animating);
        {
            // A page that never finishes loading (the server takes the
            // request and never answers): the page's spinner turns.
            QTcpServer silent;
            silent.listen(QHostAddress::LocalHost);
            const QString args = QStringLiteral(R"({"title": "Privacy", "url": "http://127.0.0.1:%1/"})")
                                     .arg(silent.serverPort());
            animatingRun(host, QStringList{"--data-dir", fresh(), "--route", "webView", "--route-args", args} + place,
                         animating, "host, a web page loading", baseEnv());
        }
        {
            // Pages pushed over the dashboard and popped, one after another.
            QJsonArray walk;
            for (int i = 0; i < 40; ++i)
                walk.append(QJsonObject{{QStringLiteral("route"), i % 2 ? QStringLiteral("settings") : QStringLiteral("info")}});
            QProcessEnvironment env = baseEnv();
            env.insert(QStringLiteral("SUMAVEL_ROUTE_WALK"),
                       QString::fromUtf8(QJsonDocument(walk).toJson(QJsonDocument::Compact)));
            env.insert(QStringLiteral("SUMAVEL_ROUTE_WALK_START_MS"), QStringLiteral("1000"));
            animatingRun(host, QStringList{"--data-dir", fresh(), "--heading", "90"} + place, animating,
                         "host, pages pushed and popped", env);
        }
    }
    if (only == "idle" || only == "animating")
        return 0;

    std::printf("launch to the first frame, median of %d (quartiles), the three in turn\n", runs);
    const QString normalDir = fresh();
    const QString infoDir = fresh();
    QList<double> base, normal, info;
    for (int i = 0; i < runs; ++i) {
        if (const auto ms = launchOnce(minimal, {}))
            base << *ms;
        if (const auto ms = launchOnce(host, {"--data-dir", normalDir}))
            normal << *ms;
        if (const auto ms = launchOnce(host, {"--data-dir", infoDir, "--route", "info"}))
            info << *ms;
    }
    const Spread b = spread(base), n = spread(normal), r = spread(info);
    std::printf("%-34s %7.1f ms (%.1f-%.1f)\n", "minimal window", b.median, b.low, b.high);
    std::printf("%-34s %7.1f ms (%.1f-%.1f)  %4.2fx the minimal window\n", "host, normal launch", n.median, n.low,
                n.high, n.median / b.median);
    std::printf("%-34s %7.1f ms (%.1f-%.1f)  %4.2fx the minimal window\n", "host --route info", r.median, r.low,
                r.high, r.median / b.median);
    return 0;
}
