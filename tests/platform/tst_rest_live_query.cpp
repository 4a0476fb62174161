// Live queries of the hosted backend, against the local REST fixture: one
// poll per query and user shared by its listeners, a pause that grows while
// nothing changes and shrinks after a local write, and no polling while the
// app is in the background; a listener that meets errors (a link cut by a
// proxy) asks again after a growing pause and comes back.
#include "fakes/test_main.h"
#include "fakes/cloud_rest_fixture.h"
#include "fakes/cutting_proxy.h"
#include "fakes/manual_timers.h"
#include "fakes/test_support.h"
#include "platform/app_lifecycle.h"
#include "platform/cloud/cloud.h"
#include "platform/cloud/cloud_value.h"
#include "platform/cloud/rest_cloud_auth.h"
#include "platform/cloud/rest_cloud_documents.h"
#include "platform/cloud/rest_cloud_files.h"

#include <QtTest>
#include <memory>
#include <qcoro/qcorotask.h>

using namespace Qt::StringLiterals;

namespace {
constexpr int kBaseMs = 1000;
}

class TestRestLiveQuery : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void listenersOfOneQueryShareOnePoll_data();
    void listenersOfOneQueryShareOnePoll();
    void idlePollsSlowDownAndALocalWriteSpeedsThemUp();
    void changesFromElsewhereArriveWhenTheLongestPauseEnds();
    void noPollingInTheBackground_data();
    void noPollingInTheBackground();
    void aCallWaitingWhenTheServicesGoEndsUnanswered_data();
    void aCallWaitingWhenTheServicesGoEndsUnanswered();
    void aListenerComesBackAfterErrors_data();
    void aListenerComesBackAfterErrors();

private:
    CloudQuery tasbihs() const { return {QStringLiteral("tasbih_data"), {{QStringLiteral("userID"), m_uid}}}; }
    void putCounter(const QString &id, int count)
    {
        m_fixture->putDocument(QStringLiteral("tasbih_data/") + id,
                               CloudValue::encodeFields({{QStringLiteral("userID"), m_uid},
                                                         {QStringLiteral("currentCount"), count}}));
    }
    RestCloudDocuments *docs() const { return m_docs; }
    // Waits until the poll has its answer and pauses; the pause, or -1.
    int nextPause() const
    {
        if (!waitUntil([&] { return m_timers->active().size() == 1; }, 30000))
            return -1;
        return m_timers->active().first()->pauseMs();
    }
    // Lets the running pause run out: the poll asks again.
    void endPause() const { m_timers->advance(m_timers->active().first()->dueMs() - m_timers->nowMs()); }

    std::unique_ptr<TestDataDir> m_dir;
    std::unique_ptr<CloudRestFixture> m_fixture;
    std::unique_ptr<ManualTimers> m_timers;
    RestCloudAuth *m_auth = nullptr;
    RestCloudDocuments *m_docs = nullptr;
    RestCloudConfig m_config;
    QString m_uid;
};

void TestRestLiveQuery::init()
{
    m_dir = std::make_unique<TestDataDir>();
    m_fixture = std::make_unique<CloudRestFixture>(QStringLiteral("demo-sumavel"));
    m_timers = std::make_unique<ManualTimers>();
    RestCloudConfig config;
    config.project = QStringLiteral("demo-sumavel");
    config.apiKey = QStringLiteral("fake-api-key");
    config.bucket = QStringLiteral("demo-sumavel.appspot.com");
    config.authUrl = QUrl(m_fixture->authUrl());
    config.firestoreUrl = QUrl(m_fixture->baseUrl() + QStringLiteral("/v1"));
    config.storageUrl = QUrl(m_fixture->storageUrl());
    config.pollIntervalMs = kBaseMs;
    m_config = config;
    m_auth = new RestCloudAuth(config);
    m_docs = new RestCloudDocuments(config, m_auth);
    Cloud::install(m_auth, m_docs, new RestCloudFiles(config, m_auth));
    const CloudAuthResult signedUp =
        QCoro::waitFor(m_auth->createUserWithEmail(QStringLiteral("live@example.com"), QStringLiteral("secret-pass-1")));
    QVERIFY(signedUp.user);
    m_uid = signedUp.user->uid;
    putCounter(QStringLiteral("a"), 1);
}

void TestRestLiveQuery::cleanup()
{
    AppBackground::instance().setInBackground(false);
    Cloud::shutdown();
    m_auth = nullptr;
    m_docs = nullptr;
    m_timers.reset();
    m_fixture.reset();
    m_dir.reset();
}

void TestRestLiveQuery::listenersOfOneQueryShareOnePoll_data()
{
    QTest::addColumn<int>("listeners");
    QTest::newRow("one") << 1;
    QTest::newRow("three") << 3;
    QTest::newRow("eight") << 8;
}

void TestRestLiveQuery::listenersOfOneQueryShareOnePoll()
{
    QFETCH(int, listeners);
    QList<QList<CloudQueryResult>> results(listeners);
    std::vector<std::unique_ptr<CloudListenerHandle>> handles;
    for (int i = 0; i < listeners; ++i)
        handles.push_back(docs()->listen(tasbihs(), [&results, i](const CloudQueryResult &r) { results[i].append(r); }));
    QCOMPARE(docs()->pollCount(), 1);
    QVERIFY(waitUntil([&] { return std::all_of(results.cbegin(), results.cend(), [](const auto &r) { return r.size() == 1; }); }));
    for (const auto &r : std::as_const(results))
        QCOMPARE(r.first().snapshot.documents.size(), 1);
    QCOMPARE(nextPause(), kBaseMs);

    // Each answer of the shared poll reaches every listener once.
    QCOMPARE(QCoro::waitFor(docs()->set(QStringLiteral("tasbih_data/b"), {{QStringLiteral("userID"), m_uid}})), QString());
    QVERIFY(waitUntil([&] { return std::all_of(results.cbegin(), results.cend(), [](const auto &r) { return r.size() == 2; }); }));
    for (const auto &r : std::as_const(results)) {
        QCOMPARE(r.last().snapshot.changes.size(), 1);
        QCOMPARE(r.last().snapshot.changes.first().type, CloudDocumentChange::Added);
    }
    // One question per pause, whatever the number of listeners.
    const int queries = m_fixture->queries;
    for (int i = 0; i < 3; ++i) {
        QVERIFY(nextPause() > 0);
        endPause();
    }
    QVERIFY(nextPause() > 0);
    QCOMPARE(m_fixture->queries - queries, 3);

    // A listener that comes later gets the poll's answer without a read.
    const int before = m_fixture->queries;
    QList<CloudQueryResult> late;
    auto lateHandle = docs()->listen(tasbihs(), [&](const CloudQueryResult &r) { late.append(r); });
    QVERIFY(waitUntil([&] { return late.size() == 1; }));
    QCOMPARE(late.first().snapshot.documents.size(), 2);
    QCOMPARE(m_fixture->queries, before);

    // Without listeners the poll ends and asks nothing more.
    handles.clear();
    lateHandle.reset();
    QCOMPARE(docs()->pollCount(), 0);
    QVERIFY(m_timers->active().isEmpty());
    m_timers->advance(kBaseMs * 100);
    QCoreApplication::processEvents();
    QCOMPARE(m_fixture->queries, before);
}

void TestRestLiveQuery::idlePollsSlowDownAndALocalWriteSpeedsThemUp()
{
    QList<CloudQueryResult> results;
    auto handle = docs()->listen(tasbihs(), [&](const CloudQueryResult &r) { results.append(r); });
    QVERIFY(waitUntil([&] { return results.size() == 1; }));
    // Each answer that changes nothing doubles the pause, up to 30 intervals;
    // each pause ends in one question.
    const int start = m_fixture->queries;
    QList<int> pauses{nextPause()};
    while (pauses.size() < 8) {
        endPause();
        pauses.append(nextPause());
    }
    const QList<int> doubling{kBaseMs,      2 * kBaseMs,  4 * kBaseMs,  8 * kBaseMs,
                              16 * kBaseMs, 30 * kBaseMs, 30 * kBaseMs, 30 * kBaseMs};
    QCOMPARE(pauses, doubling);
    QCOMPARE(m_fixture->queries - start, 7);
    QCOMPARE(results.size(), 1);

    // A write of this process is seen at once, and the pauses start short again.
    QCOMPARE(QCoro::waitFor(docs()->merge(QStringLiteral("tasbih_data/a"), {{QStringLiteral("currentCount"), 2}})), QString());
    QVERIFY(waitUntil([&] { return results.size() == 2; }));
    QCOMPARE(results.last().snapshot.documents.first().data.value(QStringLiteral("currentCount")).toInt(), 2);
    QCOMPARE(nextPause(), kBaseMs);
    endPause();
    QCOMPARE(nextPause(), kBaseMs * 2);
}

void TestRestLiveQuery::changesFromElsewhereArriveWhenTheLongestPauseEnds()
{
    QList<CloudQueryResult> results;
    auto handle = docs()->listen(tasbihs(), [&](const CloudQueryResult &r) { results.append(r); });
    QVERIFY(waitUntil([&] { return results.size() == 1; }));
    for (int i = 0; i < 10 && nextPause() < kBaseMs * RestCloudConfig::kPollBackOffFactor; ++i)
        endPause();
    QCOMPARE(nextPause(), kBaseMs * RestCloudConfig::kPollBackOffFactor);
    putCounter(QStringLiteral("a"), 7); // another device's write
    const int queries = m_fixture->queries;
    m_timers->advance(kBaseMs * RestCloudConfig::kPollBackOffFactor - 1);
    QCoreApplication::processEvents();
    QCOMPARE(m_fixture->queries, queries);
    m_timers->advance(1);
    QVERIFY(waitUntil([&] { return results.size() == 2; }));
    QCOMPARE(results.last().snapshot.changes.first().type, CloudDocumentChange::Modified);
    QCOMPARE(results.last().snapshot.documents.first().data.value(QStringLiteral("currentCount")).toInt(), 7);
}

void TestRestLiveQuery::noPollingInTheBackground_data()
{
    QTest::addColumn<bool>("askingWhenHidden");
    QTest::newRow("pausing when hidden") << false;
    QTest::newRow("asking when hidden") << true;
}

void TestRestLiveQuery::noPollingInTheBackground()
{
    QFETCH(bool, askingWhenHidden);
    QList<CloudQueryResult> results;
    auto handle = docs()->listen(tasbihs(), [&](const CloudQueryResult &r) { results.append(r); });
    QVERIFY(waitUntil([&] { return results.size() == 1; }));
    QCOMPARE(nextPause(), kBaseMs);
    putCounter(QStringLiteral("a"), 9);
    if (askingWhenHidden)
        endPause();
    AppBackground::instance().setInBackground(true);
    // The answer under way still comes, and no pause follows it.
    const qsizetype heard = askingWhenHidden ? 2 : 1;
    QVERIFY(waitUntil([&] { return results.size() == heard; }));
    QVERIFY(m_timers->active().isEmpty());
    const int paused = m_fixture->queries;
    m_timers->advance(kBaseMs * 100);
    QCoreApplication::processEvents();
    QCOMPARE(m_fixture->queries, paused);
    QCOMPARE(results.size(), heard);

    // Back in the foreground, it asks at once.
    putCounter(QStringLiteral("a"), 11);
    AppBackground::instance().setInBackground(false);
    QVERIFY(waitUntil([&] { return results.size() == heard + 1; }));
    QCOMPARE(results.last().snapshot.documents.first().data.value(QStringLiteral("currentCount")).toInt(), 11);
    QCOMPARE(nextPause(), kBaseMs);
}

void TestRestLiveQuery::aCallWaitingWhenTheServicesGoEndsUnanswered_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("error");
    QTest::newRow("document") << u"get"_s << u"unavailable"_s;
    QTest::newRow("query") << u"query"_s << u"unavailable"_s;
    QTest::newRow("account") << u"reload"_s << u"cancelled"_s;
}

void TestRestLiveQuery::aCallWaitingWhenTheServicesGoEndsUnanswered()
{
    QFETCH(QString, call);
    QFETCH(QString, error);
    // The services are destroyed while the call waits for the server; the
    // call then ends with the error of an unanswered request.
    const int requests = m_fixture->requests;
    QString answer;
    if (call == u"get") {
        auto task = docs()->get(QStringLiteral("tasbih_data/a"));
        Cloud::shutdown();
        const CloudDocumentResult result = QCoro::waitFor(std::move(task));
        QVERIFY(!result.document.exists);
        answer = result.error;
    } else if (call == u"query") {
        auto task = docs()->query(tasbihs());
        Cloud::shutdown();
        const CloudQueryResult result = QCoro::waitFor(std::move(task));
        QVERIFY(result.snapshot.documents.isEmpty());
        answer = result.error;
    } else {
        auto task = m_auth->reload();
        Cloud::shutdown();
        answer = QCoro::waitFor(std::move(task));
    }
    m_auth = nullptr;
    m_docs = nullptr;
    QCOMPARE(answer, error);
    QCOMPARE(m_fixture->requests, requests + 1); // the request had gone out
}

void TestRestLiveQuery::aListenerComesBackAfterErrors_data()
{
    QTest::addColumn<QString>("back");          // what ends the errors: the pause, or a write of this process
    QTest::addColumn<bool>("changedMeanwhile"); // whether another device changed the results meanwhile
    QTest::newRow("after the pause, changed elsewhere") << u"pause"_s << true;
    QTest::newRow("after the pause, nothing changed") << u"pause"_s << false;
    QTest::newRow("after a write of this process") << u"write"_s << true;
}

void TestRestLiveQuery::aListenerComesBackAfterErrors()
{
    QFETCH(QString, back);
    QFETCH(bool, changedMeanwhile);
    // The documents are reached through a proxy that cuts the link.
    CuttingProxy proxy(quint16(m_fixture->port()));
    RestCloudConfig config = m_config;
    config.firestoreUrl = QUrl(proxy.baseUrl() + u"/v1"_s);
    RestCloudDocuments documents(config, m_auth);

    QList<CloudQueryResult> results;
    auto handle = documents.listen(tasbihs(), [&](const CloudQueryResult &r) { results.append(r); });
    QVERIFY(waitUntil([&] { return results.size() == 1; }));
    QCOMPARE(nextPause(), kBaseMs);

    proxy.cut();
    endPause();
    QVERIFY(waitUntil([&] { return results.size() == 2; }));
    QVERIFY(!results.last().ok());
    // While the errors go on, they are not reported again and the pause grows.
    QCOMPARE(nextPause(), CloudDocuments::kListenRetryFirstMs);
    endPause();
    QCOMPARE(nextPause(), 2 * CloudDocuments::kListenRetryFirstMs);
    endPause();
    QCOMPARE(nextPause(), 4 * CloudDocuments::kListenRetryFirstMs);
    QCOMPARE(results.size(), 2);

    if (changedMeanwhile)
        putCounter(u"a"_s, 7);
    proxy.restore();
    if (back == u"write")
        QCOMPARE(QCoro::waitFor(documents.merge(u"tasbih_data/b"_s, {{u"userID"_s, m_uid}})), QString());
    else
        endPause();
    // Its first answer is reported even when nothing changed, so the
    // listener's owner can write what waited meanwhile.
    QVERIFY(waitUntil([&] { return results.size() == 3; }));
    QVERIFY(results.last().ok());
    const QList<CloudDocumentSnapshot> &now = results.last().snapshot.documents;
    QVERIFY(!now.isEmpty());
    QCOMPARE(now.first().data.value(u"currentCount"_s).toInt(), changedMeanwhile ? 7 : 1);
    QCOMPARE(nextPause(), kBaseMs);
}

SUMAVEL_TEST_GUILESS_MAIN(TestRestLiveQuery)
#include "tst_rest_live_query.moc"
