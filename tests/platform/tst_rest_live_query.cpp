// Live queries of the hosted backend, against the local REST fixture: one
// poll per query and user shared by its listeners, a pause that grows while
// nothing changes and shrinks after a local write, and no polling while the
// app is in the background.
#include "fakes/test_main.h"
#include "fakes/cloud_rest_fixture.h"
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

namespace {
constexpr int kBaseMs = 40;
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
    void changesFromElsewhereArriveWithinTheLongestPause();
    void noPollingInTheBackground();

private:
    CloudQuery tasbihs() const { return {QStringLiteral("tasbih_data"), {{QStringLiteral("userID"), m_uid}}}; }
    void putCounter(const QString &id, int count)
    {
        m_fixture->putDocument(QStringLiteral("tasbih_data/") + id,
                               CloudValue::encodeFields({{QStringLiteral("userID"), m_uid},
                                                         {QStringLiteral("currentCount"), count}}));
    }
    RestCloudDocuments *docs() const { return m_docs; }

    std::unique_ptr<TestDataDir> m_dir;
    std::unique_ptr<CloudRestFixture> m_fixture;
    RestCloudDocuments *m_docs = nullptr;
    QString m_uid;
};

void TestRestLiveQuery::init()
{
    m_dir = std::make_unique<TestDataDir>();
    m_fixture = std::make_unique<CloudRestFixture>(QStringLiteral("demo-sumavel"));
    RestCloudConfig config;
    config.project = QStringLiteral("demo-sumavel");
    config.apiKey = QStringLiteral("fake-api-key");
    config.bucket = QStringLiteral("demo-sumavel.appspot.com");
    config.authUrl = QUrl(m_fixture->authUrl());
    config.firestoreUrl = QUrl(m_fixture->baseUrl() + QStringLiteral("/v1"));
    config.storageUrl = QUrl(m_fixture->storageUrl());
    config.pollIntervalMs = kBaseMs;
    auto *auth = new RestCloudAuth(config);
    m_docs = new RestCloudDocuments(config, auth);
    Cloud::install(auth, m_docs, new RestCloudFiles(config, auth));
    const CloudAuthResult signedUp =
        QCoro::waitFor(auth->createUserWithEmail(QStringLiteral("live@example.com"), QStringLiteral("secret-pass-1")));
    QVERIFY(signedUp.user);
    m_uid = signedUp.user->uid;
    putCounter(QStringLiteral("a"), 1);
}

void TestRestLiveQuery::cleanup()
{
    AppBackground::instance().setInBackground(false);
    Cloud::shutdown();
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

    // Each answer of the shared poll reaches every listener once.
    QCOMPARE(QCoro::waitFor(docs()->set(QStringLiteral("tasbih_data/b"), {{QStringLiteral("userID"), m_uid}})), QString());
    QVERIFY(waitUntil([&] { return std::all_of(results.cbegin(), results.cend(), [](const auto &r) { return r.size() == 2; }); }));
    for (const auto &r : std::as_const(results)) {
        QCOMPARE(r.last().snapshot.changes.size(), 1);
        QCOMPARE(r.last().snapshot.changes.first().type, CloudDocumentChange::Added);
    }
    const int queries = m_fixture->queries;
    QTest::qWait(kBaseMs * 6);
    // One poll's worth of questions, whatever the number of listeners.
    QVERIFY2(m_fixture->queries - queries <= 4, qPrintable(QString::number(m_fixture->queries - queries)));

    // A listener that comes later gets the poll's answer without a read.
    const int before = m_fixture->queries;
    QList<CloudQueryResult> late;
    auto lateHandle = docs()->listen(tasbihs(), [&](const CloudQueryResult &r) { late.append(r); });
    QVERIFY(waitUntil([&] { return late.size() == 1; }));
    QCOMPARE(late.first().snapshot.documents.size(), 2);
    QVERIFY(m_fixture->queries - before <= 1);

    handles.clear();
    lateHandle.reset();
    QTRY_COMPARE(docs()->pollCount(), 0);
    const int after = m_fixture->queries;
    QTest::qWait(kBaseMs * 4);
    QCOMPARE(m_fixture->queries, after);
}

void TestRestLiveQuery::idlePollsSlowDownAndALocalWriteSpeedsThemUp()
{
    QList<CloudQueryResult> results;
    auto handle = docs()->listen(tasbihs(), [&](const CloudQueryResult &r) { results.append(r); });
    QVERIFY(waitUntil([&] { return results.size() == 1; }));
    // Idle for 60 base intervals: pauses of 1, 2, 4, 8, 16 and 30 intervals
    // give 6 or 7 questions, where a fixed interval would ask 60 times.
    const int start = m_fixture->queries;
    QTest::qWait(kBaseMs * 60);
    const int idle = m_fixture->queries - start;
    QVERIFY2(idle >= 4 && idle <= 8, qPrintable(QString::number(idle)));

    // A write of this process is seen at once, and the pauses start short again.
    QCOMPARE(QCoro::waitFor(docs()->merge(QStringLiteral("tasbih_data/a"), {{QStringLiteral("currentCount"), 2}})), QString());
    QVERIFY(waitUntil([&] { return results.size() == 2; }, kBaseMs * 3));
    const int afterWrite = m_fixture->queries;
    QTest::qWait(kBaseMs * 5);
    QVERIFY2(m_fixture->queries - afterWrite >= 2, qPrintable(QString::number(m_fixture->queries - afterWrite)));
}

void TestRestLiveQuery::changesFromElsewhereArriveWithinTheLongestPause()
{
    QList<CloudQueryResult> results;
    auto handle = docs()->listen(tasbihs(), [&](const CloudQueryResult &r) { results.append(r); });
    QVERIFY(waitUntil([&] { return results.size() == 1; }));
    QTest::qWait(kBaseMs * 40); // the pause is at its longest
    putCounter(QStringLiteral("a"), 7); // another device's write
    QVERIFY(waitUntil([&] { return results.size() == 2; }, kBaseMs * RestCloudConfig::kPollBackOffFactor + 2000));
    QCOMPARE(results.last().snapshot.changes.first().type, CloudDocumentChange::Modified);
    QCOMPARE(results.last().snapshot.documents.first().data.value(QStringLiteral("currentCount")).toInt(), 7);
}

void TestRestLiveQuery::noPollingInTheBackground()
{
    QList<CloudQueryResult> results;
    auto handle = docs()->listen(tasbihs(), [&](const CloudQueryResult &r) { results.append(r); });
    QVERIFY(waitUntil([&] { return results.size() == 1; }));
    AppBackground::instance().setInBackground(true);
    QTest::qWait(kBaseMs * 2); // an answer under way may still come
    const int paused = m_fixture->queries;
    putCounter(QStringLiteral("a"), 9);
    QTest::qWait(kBaseMs * 40);
    QCOMPARE(m_fixture->queries, paused);
    QCOMPARE(results.size(), 1);
    // Back in the foreground, it asks at once.
    AppBackground::instance().setInBackground(false);
    QVERIFY(waitUntil([&] { return results.size() == 2; }, kBaseMs * 3));
    QCOMPARE(results.last().snapshot.documents.first().data.value(QStringLiteral("currentCount")).toInt(), 9);
}

SUMAVEL_TEST_GUILESS_MAIN(TestRestLiveQuery)
#include "tst_rest_live_query.moc"
