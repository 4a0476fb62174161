// The longest time the UI thread stands still during the work a tap starts
// (the target is under 50 ms each), and how soon after the tap the event
// loop turns again, so that the screen can draw its feedback (under 100 ms):
//  - sign-up and sign-in with a password on the embedded cloud backend
//    (the password is stretched with 120 000 rounds of PBKDF2);
//  - the Ramadan timetable's PDF export of 30 rows;
//  - the first web page: its process started, a small page loaded.
// A timer of this thread ticks every millisecond; a gap between two ticks
// is a stall. Plain output, one line per operation, the median and the
// worst of SUMAVEL_STALL_RUNS (5) runs. Runs as: build/bin/bench_stalls
#include "platform/app_directories.h"
#include "platform/cloud/cloud_backend.h"
#include "platform/cloud/embedded_cloud_auth.h"
#include "platform/web_view.h"
#include "features/prayer/ramadan_pdf.h"
#include "host_runs.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <qcoro/qcorotask.h>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

struct Stall
{
    double firstTurnMs = -1; // from the tap to the first turn of the event loop
    double longestMs = -1;   // the longest gap between two turns while the work ran
};

// Runs the work (which returns once it is done, spinning the event loop as
// it waits) while a timer of this thread notes its gaps.
Stall measure(const std::function<void()> &work)
{
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1);
    QElapsedTimer clock;
    qint64 last = 0;
    Stall stall;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        const double gapMs = double(now - last) / 1e6;
        if (stall.firstTurnMs < 0)
            stall.firstTurnMs = gapMs;
        stall.longestMs = std::max(stall.longestMs, gapMs);
        last = now;
    });
    tick.start();
    clock.start();
    work();
    tick.stop();
    // The stretch from the last turn to the end counts too; work that never
    // let the loop turn stalled it for its whole length.
    const double restMs = double(clock.nsecsElapsed() - last) / 1e6;
    if (stall.firstTurnMs < 0)
        stall.firstTurnMs = restMs;
    stall.longestMs = std::max(stall.longestMs, restMs);
    return stall;
}

void report(const char *label, QList<Stall> runs)
{
    if (runs.isEmpty())
        return;
    std::sort(runs.begin(), runs.end(), [](const Stall &a, const Stall &b) { return a.longestMs < b.longestMs; });
    const Stall &median = runs.at(runs.size() / 2);
    double firstTurnWorst = 0;
    for (const Stall &s : runs)
        firstTurnWorst = std::max(firstTurnWorst, s.firstTurnMs);
    std::printf("%-28s longest stall %7.1f ms (worst %7.1f)  first turn after %6.1f ms (worst %6.1f)\n", label,
                median.longestMs, runs.last().longestMs, median.firstTurnMs, firstTurnWorst);
    std::fflush(stdout);
}

QList<QStringList> thirtyRows()
{
    QList<QStringList> rows;
    for (int i = 0; i < 30; ++i)
        rows.append({QStringLiteral("Day %1").arg(i + 1), QStringLiteral("%1 Feb, Wed").arg(18 + i % 10),
                     QStringLiteral("05:%1 AM").arg(10 + i % 40), QStringLiteral("06:%1 PM").arg(10 + i % 40)});
    return rows;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_BACKEND", "software");
    if (qEnvironmentVariableIsEmpty("SUMAVEL_WEBPAGE_PROGRAM"))
        qputenv("SUMAVEL_WEBPAGE_PROGRAM", WEBPAGE_BINARY);
    QGuiApplication app(argc, argv);
    const int runs = HostRuns::envInt("SUMAVEL_STALL_RUNS", 5);

    QTemporaryDir tmp;
    DesktopAppDirectories dirs;
    dirs.setRoot(tmp.path());
    AppDirectories::setInstance(&dirs);
    QDir().mkpath(dirs.documentsDir());
    QString error;
    if (!CloudBackend::instance().open(tmp.path() + QStringLiteral("/cloud.sqlite"), &error)) {
        std::printf("bench: cannot open the cloud store: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("the UI thread during each operation, median of %d runs\n", runs);

    {
        EmbeddedCloudAuth auth;
        QList<Stall> signUps, signIns;
        for (int i = 0; i < runs; ++i) {
            const QString email = QStringLiteral("user%1@example.org").arg(i);
            signUps << measure([&] { QCoro::waitFor(auth.createUserWithEmail(email, QStringLiteral("secret-words"))); });
            QCoro::waitFor(auth.signOut());
            signIns << measure([&] { QCoro::waitFor(auth.signInWithEmail(email, QStringLiteral("secret-words"))); });
            QCoro::waitFor(auth.signOut());
        }
        report("sign-up", signUps);
        report("sign-in", signIns);
    }

    {
        QList<Stall> exports;
        const QList<QStringList> rows = thirtyRows();
        for (int i = 0; i < runs; ++i)
            exports << measure([&] {
                QCoro::waitFor(RamadanPdf::exportPdf(rows, QStringLiteral("*The dates are provisional."),
                                                     QStringLiteral("Ramadan Timing 2026"), 390));
            });
        report("Ramadan PDF export", exports);
    }

    {
        const QString pagePath = tmp.filePath(QStringLiteral("page.html"));
        QFile page(pagePath);
        if (page.open(QIODevice::WriteOnly))
            page.write("<html><body><h1>Privacy</h1><p>A short page.</p></body></html>");
        page.close();
        QList<Stall> firstPages;
        for (int i = 0; i < runs; ++i) {
            QQuickWindow window;
            window.resize(390, 844);
            window.show();
            auto *surface = new QQuickItem(window.contentItem());
            surface->setSize(QSizeF(390, 700));
            bool finished = false;
            firstPages << measure([&] {
                WebPage *web = WebViews::instance().create(surface);
                if (!web)
                    return;
                QObject::connect(web, &WebPage::pageFinished, [&finished] { finished = true; });
                QObject::connect(web, &WebPage::resourceFailed, [&finished] { finished = true; });
                web->load(QUrl::fromLocalFile(pagePath));
                QElapsedTimer limit;
                limit.start();
                while (!finished && limit.elapsed() < 30000)
                    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            });
            if (!finished)
                std::printf("first web page: no load reported within 30 s\n");
            delete surface;
        }
        report("first web page", firstPages);
    }
    CloudBackend::instance().close();
    AppDirectories::setInstance(nullptr);
    return 0;
}
