/*
 * Measures what the process does while its window sits idle. install() counts frames from the
 * start and runs two timers, one inside the other: the first ends the settling time, clears the
 * counts and takes a Usage, the second takes another and prints the difference. The lambdas share
 * one Frames object, kept alive by the shared_ptr each of them holds.
 */
#include "idle_probe.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QQuickWindow>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <memory>
#include <sys/resource.h>

namespace {
// Totals since the process started, so a single reading says little: install() subtracts two of
// them.
struct Usage
{
    double cpuMs = 0;
    long wakeups = 0;
};

Usage usageNow()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval &t) { return double(t.tv_sec) * 1000.0 + double(t.tv_usec) / 1000.0; };
    // Wake-ups: the times a thread slept and was woken (voluntary switches);
    // preemption by other processes on a busy machine is not counted.
    return {ms(usage.ru_utime) + ms(usage.ru_stime), usage.ru_nvcsw};
}

// The field is passed with its colon. A line "VmRSS:   12345 kB" loses the field, is trimmed to
// "12345 kB" and gives 12345.
long statusKb(const QByteArray &field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}
} // namespace

long IdleProbe::residentKb()
{
    return statusKb("VmRSS:");
}

long IdleProbe::peakResidentKb()
{
    return statusKb("VmHWM:");
}

void IdleProbe::install(QQuickWindow *window, const char *name)
{
    // An unset variable splits into one empty part and ends here.
    const QList<QByteArray> timing = qgetenv("SUMAVEL_IDLE_PROBE").split(',');
    if (timing.size() != 2)
        return;
    const int settleMs = timing[0].toInt();
    const int measureMs = timing[1].toInt();
    // toInt() gives 0 for a text that is no number, which is refused as a measuring time but
    // passes as a settling time.
    if (settleMs < 0 || measureMs <= 0)
        return;
    // The frames, and the moments of the last ones: the most frames drawn
    // within any quarter of a second is the peak rate while animating.
    struct Frames
    {
        long count = 0;
        long peak = 0;
        std::deque<qint64> recent;
        QElapsedTimer clock;
    };
    auto frames = std::make_shared<Frames>();
    frames->clock.start();
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [frames] {
        ++frames->count;
        const qint64 now = frames->clock.elapsed();
        frames->recent.push_back(now);
        // At 1000 ms the moments up to 750 go. The one just added is never that old, so front()
        // always has an element. 15 moments left make a peak rate of 60.
        while (frames->recent.front() <= now - 250)
            frames->recent.pop_front();
        frames->peak = std::max(frames->peak, long(frames->recent.size()));
    });
    const QByteArray label(name);
    QTimer::singleShot(settleMs, window, [window, frames, measureMs, label] {
        frames->count = 0;
        frames->peak = 0;
        frames->recent.clear();
        const Usage start = usageNow();
        QTimer::singleShot(measureMs, window, [frames, start, label] {
            const Usage end = usageNow();
            std::printf("%s: idle frames %ld wakeups %ld cpu-ms %.1f rss-kb %ld peak-fps %ld\n", label.constData(),
                        frames->count, end.wakeups - start.wakeups, end.cpuMs - start.cpuMs, residentKb(),
                        frames->peak * 4);
            std::fflush(stdout);
            QCoreApplication::exit(0);
        });
    });
}
