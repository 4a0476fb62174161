// A live query of the embedded cloud backend over 1 000 documents of one
// user: the time from a write of one of them to the listener's result that
// reports it (the target is under 20 ms), and one run of the query itself.
#include "platform/app_directories.h"
#include "platform/cloud/cloud_backend.h"
#include "platform/cloud/embedded_cloud_auth.h"
#include "platform/cloud/embedded_cloud_documents.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <qcoro/qcorotask.h>
#include "bench_main.h"

namespace {

// A signed-in user with 1000 documents in a fresh temporary database. The documents object's
// callback holds this and reads uid when called, so a Store must stay where it was built.
struct Store
{
    Store()
    {
        dirs.setRoot(tmp.path());
        AppDirectories::setInstance(&dirs);
        QString error;
        CloudBackend::instance().open(tmp.path() + QStringLiteral("/cloud.sqlite"), &error);
        auth = std::make_unique<EmbeddedCloudAuth>();
        uid = QCoro::waitFor(auth->signInAnonymously()).user->uid;
        // Counters are kept for signed-up accounts: the user is taken as one.
        documents = std::make_unique<EmbeddedCloudDocuments>([this] { return CloudCaller{uid, true}; });
        QList<CloudWrite> writes;
        // The number is padded to four digits, giving T0000 to T0999; the live query benchmark
        // relies on T0500 being among them.
        for (int i = 0; i < 1000; ++i) {
            writes.append({CloudWrite::Set, QStringLiteral("tasbih_data/T%1").arg(i, 4, 10, QLatin1Char('0')),
                           {{QStringLiteral("userID"), uid},
                            {QStringLiteral("title"), QStringLiteral("Counter %1").arg(i)},
                            {QStringLiteral("target"), 33},
                            {QStringLiteral("currentCount"), i % 33},
                            {QStringLiteral("createdAt"), double(i)}}});
        }
        documents->commitNow(writes);
    }
    ~Store()
    {
        // Both clients are released before the backend they work on is closed, and the directories
        // pointer is cleared while dirs still exists.
        documents.reset();
        auth.reset();
        CloudBackend::instance().close();
        AppDirectories::setInstance(nullptr);
    }
    CloudQuery query() const { return {QStringLiteral("tasbih_data"), {{QStringLiteral("userID"), uid}}}; }

    QTemporaryDir tmp;
    DesktopAppDirectories dirs;
    std::unique_ptr<EmbeddedCloudAuth> auth;
    std::unique_ptr<EmbeddedCloudDocuments> documents;
    QString uid;
};

void BM_LiveQuerySeesAChange(benchmark::State &state)
{
    Store store;
    int results = 0;
    auto handle = store.documents->listen(store.query(), [&](const CloudQueryResult &) { ++results; });
    // The listener's first result is waited for outside the timed loop, so that it is not taken
    // for the answer to a write.
    while (results == 0)
        QCoreApplication::processEvents();
    int count = 0;
    for (auto _ : state) {
        // Read before the commit, so a result delivered during commitNow counts too; read after
        // it, the wait below could miss that result and never end.
        const int before = results;
        QElapsedTimer timer;
        timer.start();
        // The growing count makes each write a real change: T0500 starts at 500 % 33 = 5, the
        // first write stores 1, the next 2.
        store.documents->commitNow({{CloudWrite::Merge, QStringLiteral("tasbih_data/T0500"),
                                     {{QStringLiteral("currentCount"), ++count}}}});
        while (results == before)
            QCoreApplication::processEvents();
        // The manual time is in seconds: 5,000,000 ns becomes 0.005 and is shown as 5 ms.
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK(BM_LiveQuerySeesAChange)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_QueryThousandDocuments(benchmark::State &state)
{
    Store store;
    // Every stored document carries this uid, so the filter matches all 1000 in each run.
    for (auto _ : state) {
        const CloudQueryResult result = store.documents->queryNow(store.query());
        benchmark::DoNotOptimize(result.snapshot.documents.size());
    }
}
BENCHMARK(BM_QueryThousandDocuments)->Unit(benchmark::kMillisecond);

} // namespace

SUMAVEL_BENCHMARK_MAIN()
