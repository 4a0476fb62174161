// Resident memory the offline place search leaves behind. The dashboard
// names the device's place with the gazetteer (loaded, one nearest-town
// lookup); then the place search page opens, the user types a few names
// letter by letter, and the page closes. Prints the process's resident set
// (VmRSS) on the "dashboard" before the search, with the page open after
// the typing, and once the page has closed, each the median of
// SUMAVEL_MEMORY_RUNS (3) fresh processes (a run is this program started
// again with --once, so that no run sees another's pages). The figure that
// matters is the growth after the close against the dashboard (target:
// under 5 MB). Runs as: build/bin/bench_place_search_memory
#include "features/app_settings/place_search_state.h"
#include "platform/desktop/gazetteer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

namespace {
// A figure of /proc/self/status in KiB: VmRSS (all resident pages), RssAnon
// (the process's own memory), RssFile (pages of mapped files, the
// libraries' embedded assets among them).
long statusKb(const char *field = "VmRSS:")
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').value(0).toLong();
    return -1;
}
long residentKb() { return statusKb(); }

// Runs the event loop for the time given, or until the condition holds.
void spin(int ms, const std::function<bool()> &done = {})
{
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired() && !(done && done()))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

int once()
{
    // The dashboard: the device's place named by the nearest town.
    const Gazetteer &gazetteer = Gazetteer::shared();
    if (gazetteer.isEmpty() || !gazetteer.nearest(51.5074, -0.1278)) {
        std::printf("bench_place_search_memory: no gazetteer\n");
        return 1;
    }
    spin(300);
    const long dashboard = residentKb();

    auto page = std::make_unique<PlaceSearchState>();
    page->start();
    int rows = 0;
    for (const QString &name : {QStringLiteral("springfield, illinois"), QStringLiteral("Lahore"),
                                QStringLiteral("egypt"), QStringLiteral("sao paulo")}) {
        for (qsizetype n = 1; n <= name.size(); ++n)
            page->textChanged(name.left(n));
        // The debounced search of the last text, and its rows.
        spin(PlaceSearchState::kDebounceMs + 100);
        spin(10000, [&] { return !page->loading(); });
        rows += page->suggestions()->count();
    }
    const long open = residentKb();
    page.reset();
    spin(300);
    const long closed = residentKb();
    std::printf("place search rss-kb dashboard %ld open %ld closed %ld rows %d (closed: anon %ld file %ld)\n",
                dashboard, open, closed, rows, statusKb("RssAnon:"), statusKb("RssFile:"));
    return rows > 0 ? 0 : 1;
}

double median(QList<double> values)
{
    if (values.isEmpty())
        return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (app.arguments().contains(QStringLiteral("--once")))
        return once();
    bool given = false;
    const int asked = qEnvironmentVariableIntValue("SUMAVEL_MEMORY_RUNS", &given);
    const int runs = given ? std::max(1, asked) : 3;
    static const QRegularExpression figures(
        QStringLiteral("rss-kb dashboard (\\d+) open (\\d+) closed (\\d+) rows (\\d+)"));
    QList<double> dashboard, open, closed;
    for (int i = 0; i < runs; ++i) {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(app.applicationFilePath(), {QStringLiteral("--once")});
        p.waitForFinished(120000);
        const QString out = QString::fromLocal8Bit(p.readAll());
        const QRegularExpressionMatch m = figures.match(out);
        if (!m.hasMatch()) {
            std::printf("bench_place_search_memory: a run printed no figure: %s\n", qPrintable(out.right(400)));
            return 1;
        }
        dashboard << m.captured(1).toDouble();
        open << m.captured(2).toDouble();
        closed << m.captured(3).toDouble();
    }
    std::printf("place search, dashboard before:        %8.0f KiB\n", median(dashboard));
    std::printf("place search, page open after typing:  %8.0f KiB (+%.0f)\n", median(open),
                median(open) - median(dashboard));
    std::printf("place search, dashboard after closing: %8.0f KiB (+%.0f, target under +5120)\n", median(closed),
                median(closed) - median(dashboard));
    return 0;
}
