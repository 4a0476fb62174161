// Resident memory of the host against the smallest Qt Quick window run the
// same way, offscreen with the software renderer:
//  - the minimal window and the host on the dashboard (heading still), read
//    after SUMAVEL_MEMORY_SETTLE_SECONDS (12 by default: past the start-up
//    work and the cache pruning that follows it);
//  - the host after one process has opened every route of the exploring
//    tests' table in turn and gone back to the dashboard (its peak too).
// Median of SUMAVEL_MEMORY_RUNS (3) runs each. Plain output, one line per
// figure. Runs as: build/bin/bench_memory
// For probing what the other routes keep, SUMAVEL_MEMORY_SKIP may name
// routes (comma-separated) the walk leaves out; the figure it prints then is
// not the benchmark's, and says so.
#include "host_runs.h"
#include "core/navigation/app_route.h"
#include "fakes/explore_routes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

using HostRuns::baseEnv;
using HostRuns::envInt;

QString seededFolder(QTemporaryDir &dir) { return HostRuns::seedReturningUser(dir.path()); }

// Runs the program and returns the numbers the pattern captures (empty when
// it printed none); its whole output goes to output when given.
QList<double> figures(const QString &program, const QStringList &args, const QProcessEnvironment &env,
                      const QRegularExpression &pattern, int timeoutS, QString *output = nullptr)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForFinished(timeoutS * 1000)) {
        p.kill();
        p.waitForFinished();
    }
    const QString out = QString::fromLocal8Bit(p.readAll());
    if (output)
        *output = out;
    const QRegularExpressionMatch m = pattern.match(out);
    if (!m.hasMatch()) {
        std::printf("%s printed no figure: %s\n", qPrintable(QFileInfo(program).fileName()), qPrintable(out.right(400)));
        return {};
    }
    QList<double> values;
    for (int i = 1; i <= pattern.captureCount(); ++i)
        values << m.captured(i).toDouble();
    return values;
}

double median(QList<double> values)
{
    if (values.isEmpty())
        return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

QByteArray walkRoutes(const QStringList &skipped)
{
    QJsonArray routes;
    for (const ExploreRoute &route : exploreRoutes())
        if (!skipped.contains(appRouteName(route.route)))
            routes.append(QJsonObject{{QStringLiteral("route"), appRouteName(route.route)},
                                  {QStringLiteral("args"), QJsonValue::fromVariant(route.args)}});
    return QJsonDocument(routes).toJson(QJsonDocument::Compact);
}

// What each route of one walk left behind: its growth of the resident memory
// once left (against the route before it) and whether its page stayed alive.
struct RouteLeft
{
    QList<double> growthKb;
    int kept = 0;
};

void addRoutesLeft(const QString &output, QList<QString> &order, QHash<QString, RouteLeft> &left)
{
    static const QRegularExpression line(QStringLiteral("host: left (\\w+) rss-kb (-?\\d+) page (\\w+)"));
    static const QRegularExpression start(QStringLiteral("host: walk starts rss-kb (-?\\d+)"));
    double before = start.match(output).captured(1).toDouble();
    for (auto it = line.globalMatch(output); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString route = m.captured(1);
        const double rss = m.captured(2).toDouble();
        if (!left.contains(route))
            order << route;
        RouteLeft &entry = left[route];
        entry.growthKb << (before > 0 ? rss - before : 0);
        entry.kept += m.captured(3) == QLatin1String("kept");
        before = rss;
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int runs = envInt("SUMAVEL_MEMORY_RUNS", 3);
    const int settleS = envInt("SUMAVEL_MEMORY_SETTLE_SECONDS", 12);
    const QString host = QStringLiteral(HOST_BINARY);
    const QString minimal = QStringLiteral(MINIMAL_BINARY);
    const QStringList place{QStringLiteral("--position"), QStringLiteral("51.5074,-0.1278"), QStringLiteral("--heading"),
                            QStringLiteral("90")};
    static const QRegularExpression idle(QStringLiteral("idle frames \\d+ wakeups \\d+ cpu-ms [0-9.]+ rss-kb (-?\\d+)"));
    static const QRegularExpression walked(QStringLiteral("walked (\\d+) routes rss-kb (-?\\d+) peak-kb (-?\\d+)"));

    QProcessEnvironment settled = baseEnv();
    settled.insert(QStringLiteral("SUMAVEL_IDLE_PROBE"), QStringLiteral("%1,1000").arg(settleS * 1000));
    QProcessEnvironment walking = baseEnv();
    const QStringList skipped = qEnvironmentVariable("SUMAVEL_MEMORY_SKIP").split(u',', Qt::SkipEmptyParts);
    walking.insert(QStringLiteral("SUMAVEL_ROUTE_WALK"), QString::fromUtf8(walkRoutes(skipped)));
    walking.insert(QStringLiteral("SUMAVEL_ROUTE_WALK_START_MS"), QString::number(settleS * 1000));

    QList<double> minimalKb, dashboardKb, walkKb, walkPeakKb;
    QList<QString> routeOrder;
    QHash<QString, RouteLeft> routesLeft;
    int walkedRoutes = 0;
    for (int i = 0; i < runs; ++i) {
        minimalKb << figures(minimal, {}, settled, idle, settleS + 30).value(0, -1);
        QTemporaryDir dashboardDir;
        dashboardKb << figures(host, QStringList{"--data-dir", seededFolder(dashboardDir)} + place, settled, idle,
                               settleS + 60)
                           .value(0, -1);
        QTemporaryDir walkDir;
        QString walkOutput;
        const QList<double> walk =
            figures(host, QStringList{"--data-dir", seededFolder(walkDir)} + place, walking, walked, 600, &walkOutput);
        addRoutesLeft(walkOutput, routeOrder, routesLeft);
        walkedRoutes = int(walk.value(0, 0));
        walkKb << walk.value(1, -1);
        walkPeakKb << walk.value(2, -1);
    }
    const double base = median(minimalKb);
    const auto line = [base](const char *label, double kb) {
        std::printf("%-46s %7.1f MB  %4.2fx the minimal window\n", label, kb / 1024.0, kb / base);
    };
    std::printf("resident memory, median of %d, read after %d s\n", runs, settleS);
    std::printf("%-46s %7.1f MB\n", "minimal window", base / 1024.0);
    line("host on the dashboard", median(dashboardKb));
    if (!skipped.isEmpty())
        std::printf("the walk leaves out %s (SUMAVEL_MEMORY_SKIP)\n", qPrintable(skipped.join(QStringLiteral(", "))));
    const QByteArray walkLabel = QStringLiteral("host after %1 routes, back on the dashboard").arg(walkedRoutes).toUtf8();
    line(walkLabel.constData(), median(walkKb));
    line("host, peak during the walk", median(walkPeakKb));
    std::printf("what each route left once gone back from (median growth; pages never destroyed)\n");
    for (const QString &route : routeOrder) {
        const RouteLeft &entry = routesLeft[route];
        std::printf("  %-24s %+8.1f MB%s\n", qPrintable(route), median(entry.growthKb) / 1024.0,
                    entry.kept ? qPrintable(QStringLiteral("  page kept in %1 of %2 walks").arg(entry.kept).arg(entry.growthKb.size()))
                               : "");
    }
    return 0;
}
