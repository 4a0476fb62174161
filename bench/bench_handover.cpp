// Resident memory of a running host that later launches hand the same route
// to, again and again: for each route, a host on a returning user's
// dashboard (settled for SUMAVEL_MEMORY_SETTLE_SECONDS, 12 by default) is
// handed the route once, then SUMAVEL_HANDOVERS (100) times in all; the
// figure is read a few seconds after the first and after the last. The
// requests go over the host's socket as a later launch sends them, each
// with an id of its own, one after the other is shown. Then "info" and
// "settings" handed over in turn, and the time the host takes to exit on
// SIGTERM after them.
// Runs as: build/bin/bench_handover
#include "host_runs.h"
#include "base/watch_socket.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>

namespace {

using HostRuns::baseEnv;
using HostRuns::envInt;

// After a hand-over is shown, before the next: the page draws.
constexpr int kShownMs = 200;
// Before a figure is read: the replaced pages are deleted and what they
// kept is released (a second after the last page went).
constexpr int kSettleMs = 3000;

QString socketName(const QString &dataDir)
{
    const QByteArray hash = QCryptographicHash::hash(QDir(dataDir).absolutePath().toUtf8(), QCryptographicHash::Sha1);
    return privateSocketPath(QStringLiteral("sumavel-host-") + QString::fromLatin1(hash.toHex().left(12)));
}

long residentKb(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    static const QRegularExpression rss(QStringLiteral("VmRSS:\\s+(\\d+) kB"));
    return rss.match(QString::fromLatin1(status.readAll())).captured(1).toLong();
}

// The host's output so far.
struct Host
{
    QProcess process;
    QString output;

    bool waitFor(const std::function<bool()> &done, int timeoutMs)
    {
        const QDeadlineTimer deadline(timeoutMs);
        while (!done()) {
            if (deadline.hasExpired() || process.state() == QProcess::NotRunning)
                return false;
            process.waitForReadyRead(50);
            output += QString::fromLocal8Bit(process.readAll());
        }
        return true;
    }
    qsizetype shown() const { return output.count(QStringLiteral("host: a later launch brought route")); }
};

bool handOver(const QString &dataDir, const QString &id, const QString &route)
{
    QLocalSocket socket;
    socket.connectToServer(socketName(dataDir));
    if (!socket.waitForConnected(30000))
        return false;
    const QJsonObject request{{QStringLiteral("id"), id}, {QStringLiteral("route"), route}};
    socket.write(QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n');
    const QDeadlineTimer deadline(60000);
    while (!socket.canReadLine()) {
        if (deadline.hasExpired() || socket.state() != QLocalSocket::ConnectedState)
            return false;
        socket.waitForReadyRead(int(deadline.remainingTime()));
    }
    return QJsonDocument::fromJson(socket.readLine()).object().value(QStringLiteral("ok")).toBool();
}

// The host's figure after one hand-over of the route and after `times`
// (routes given by a comma between them are handed over in turn); the time
// from SIGTERM to its exit goes to exitMs.
std::pair<long, long> measure(const QString &routes, int times, int settleS, qint64 *exitMs = nullptr)
{
    const QStringList turn = routes.split(QLatin1Char(','));
    QTemporaryDir dir;
    const QString data = HostRuns::seedReturningUser(dir.path());
    Host host;
    host.process.setProcessEnvironment(baseEnv());
    host.process.setProcessChannelMode(QProcess::MergedChannels);
    host.process.start(QStringLiteral(HOST_BINARY), {QStringLiteral("--data-dir"), data, QStringLiteral("--position"),
                                                    QStringLiteral("51.5074,-0.1278"), QStringLiteral("--heading"),
                                                    QStringLiteral("90")});
    if (!host.process.waitForStarted(30000))
        return {-1, -1};
    const QDeadlineTimer settled(settleS * 1000);
    host.waitFor([&] { return settled.hasExpired(); }, settleS * 1000 + 1000);
    std::pair<long, long> figures{-1, -1};
    for (int i = 1; i <= times; ++i) {
        const QString route = turn[(i - 1) % turn.size()];
        if (!handOver(data, QStringLiteral("bench-%1").arg(i), route)
            || !host.waitFor([&] { return host.shown() >= i; }, 60000)) {
            std::printf("%s: hand-over %d was not shown: %s\n", qPrintable(route), i, qPrintable(host.output.right(400)));
            break;
        }
        const QDeadlineTimer pause(i == 1 || i == times ? kSettleMs : kShownMs);
        host.waitFor([&] { return pause.hasExpired(); }, kSettleMs + 1000);
        if (i == 1)
            figures.first = residentKb(host.process.processId());
        if (i == times)
            figures.second = residentKb(host.process.processId());
    }
    QElapsedTimer exiting;
    exiting.start();
    host.process.terminate();
    const bool ended = host.process.waitForFinished(300000);
    if (exitMs)
        *exitMs = ended ? exiting.elapsed() : -1;
    if (!ended)
        host.process.kill();
    host.process.waitForFinished();
    return figures;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int times = envInt("SUMAVEL_HANDOVERS", 100);
    const int settleS = envInt("SUMAVEL_MEMORY_SETTLE_SECONDS", 12);
    std::printf("resident memory of the running host, the same route handed over once and %d times\n", times);
    const QString only = qEnvironmentVariable("SUMAVEL_HANDOVER_ROUTES");
    if (!only.isEmpty()) {
        qint64 exitMs = -1;
        const auto [one, many] = measure(only, times, settleS, &exitMs);
        std::printf("  %s in turn: once %7.1f MB  %3d times %7.1f MB  growth %+6.1f MB  exit on SIGTERM %lld ms\n",
                    qPrintable(only), one / 1024.0, times, many / 1024.0, (many - one) / 1024.0, exitMs);
        return 0;
    }
    for (const char *route : {"info", "settings", "namesOfAllah"}) {
        const auto [one, many] = measure(QString::fromLatin1(route), times, settleS);
        std::printf("  %-14s once %7.1f MB  %3d times %7.1f MB  growth %+6.1f MB\n", route, one / 1024.0, times,
                    many / 1024.0, (many - one) / 1024.0);
        std::fflush(stdout);
    }
    return 0;
}
