// What an open, idle tasbih list costs on a hosted backend billed per
// document read: the tasbih store signed in to an account with 10 counters,
// following them live over the REST protocol against a local server that
// counts reads as the hosted service bills them, while nothing changes.
//
// Time is scaled: the live query's base interval of 1 s runs as 50 ms, so a
// minute of the app passes in 3 s. The program reports the reads of each of
// the first five minutes and the mean per minute over minutes 2 to 5 (the
// steady cost of a list left open), and the same for two lists open at
// once (the list and a second listener on the same counters).
#include "fakes/cloud_rest_fixture.h"
#include "fakes/test_support.h"
#include "core/prefs.h"
#include "platform/cloud/cloud.h"
#include "platform/cloud/rest_cloud_auth.h"
#include "platform/cloud/rest_cloud_documents.h"
#include "platform/cloud/rest_cloud_files.h"
#include "platform/cloud/cloud_value.h"
#include "services/tasbih_manager.h"
#include "services/user_session.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonObject>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <qcoro/qcorotask.h>
#include "bench_main.h"

namespace {
constexpr int kScaledSecondMs = 50;
constexpr int kMinuteMs = 60 * kScaledSecondMs;
constexpr int kMinutes = 5;
constexpr int kCounters = 10;

void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void idleList(benchmark::State &state)
{
    const int listeners = int(state.range(0));
    TestDataDir dir;
    CloudRestFixture fixture(QStringLiteral("demo-sumavel"));
    RestCloudConfig config;
    config.project = QStringLiteral("demo-sumavel");
    config.apiKey = QStringLiteral("fake-api-key");
    config.bucket = QStringLiteral("demo-sumavel.appspot.com");
    config.authUrl = QUrl(fixture.authUrl());
    config.firestoreUrl = QUrl(fixture.baseUrl() + QStringLiteral("/v1"));
    config.storageUrl = QUrl(fixture.storageUrl());
    config.pollIntervalMs = kScaledSecondMs;
    auto *auth = new RestCloudAuth(config);
    Cloud::install(auth, new RestCloudDocuments(config, auth), new RestCloudFiles(config, auth));
    const QString uid = QCoro::waitFor(auth->createUserWithEmail(QStringLiteral("bench@example.com"),
                                                                 QStringLiteral("secret-pass-1"))).user->uid;
    for (int i = 0; i < kCounters; ++i) {
        const QVariantMap fields{{QStringLiteral("id"), QStringLiteral("T%1").arg(i)},
                                 {QStringLiteral("userID"), uid},
                                 {QStringLiteral("title"), QStringLiteral("Counter %1").arg(i)},
                                 {QStringLiteral("target"), 33},
                                 {QStringLiteral("currentCount"), i},
                                 {QStringLiteral("round"), 1},
                                 {QStringLiteral("createdAt"), double(i)}};
        fixture.putDocument(QStringLiteral("tasbih_data/T%1").arg(i), CloudValue::encodeFields(fields));
    }
    UserSession::setCheckIsUserLogin(true);
    TasbihManager::shared().reload();
    QCoro::waitFor(TasbihManager::shared().startSync());
    std::vector<std::unique_ptr<CloudListenerHandle>> others;
    for (int i = 1; i < listeners; ++i)
        others.push_back(Cloud::documents()->listen(CloudQuery{QStringLiteral("tasbih_data"), {{QStringLiteral("userID"), uid}}},
                                                    [](const CloudQueryResult &) {}));
    fixture.documentReads = 0;
    QList<int> perMinute;
    for (auto _ : state) {
        for (int minute = 0; minute < kMinutes; ++minute) {
            const int before = fixture.documentReads;
            runFor(kMinuteMs);
            perMinute.append(fixture.documentReads - before);
        }
    }
    for (int minute = 0; minute < perMinute.size(); ++minute)
        state.counters[QStringLiteral("reads_minute_%1").arg(minute + 1).toStdString()] = perMinute.at(minute);
    double steady = 0;
    for (int minute = 1; minute < perMinute.size(); ++minute)
        steady += perMinute.at(minute);
    state.counters["reads_per_minute_steady"] = steady / double(perMinute.size() - 1);
    state.counters["reads_per_day_steady"] = steady / double(perMinute.size() - 1) * 60 * 24;
    others.clear();
    QCoro::waitFor(auth->signOut()); // the store stops following the account
    Cloud::shutdown();
}
} // namespace

BENCHMARK(idleList)->Arg(1)->Arg(2)->Iterations(1)->Unit(benchmark::kSecond);

SUMAVEL_BENCHMARK_MAIN()
