// Sync where the store is: an embedded store (a file on this machine) syncs
// with no network at all, a hosted one only when the network guard says the
// internet is there; an account session that begins syncs at once; a saved
// sign-in found damaged is told to the user.
#include "fakes/test_main.h"
#include "core/network_guard.h"
#include "core/prefs.h"
#include "fakes/fake_cloud.h"
#include "fakes/test_support.h"
#include "platform/cloud/rest_cloud_auth.h"
#include "platform/cloud/rest_cloud_documents.h"
#include "platform/cloud/rest_cloud_files.h"
#include "services/sync_service.h"
#include "services/tasbih_manager.h"
#include "services/user_session.h"

#include <QFile>
#include <QtTest>
#include <qcoro/qcorotask.h>

namespace {
// Builds a probe with a fixed answer. The flag is captured by value in the closure, not in the
// coroutine frame, so the probe has to outlive any task it starts.
NetworkGuard::Probe answering(bool online)
{
    return [online]() -> QCoro::Task<bool> { co_return online; };
}

// Installs the REST backend as the hosted store. All three addresses point at this machine, so a
// request could not reach a real project. The auth object is made first because the documents and
// files clients both take it.
void installRest()
{
    RestCloudConfig config;
    config.project = QStringLiteral("demo-sumavel");
    config.apiKey = QStringLiteral("fake-api-key");
    config.bucket = QStringLiteral("demo-sumavel.appspot.com");
    config.authUrl = QUrl(QStringLiteral("http://127.0.0.1:9/identitytoolkit.googleapis.com/v1"));
    config.firestoreUrl = QUrl(QStringLiteral("http://127.0.0.1:9/v1"));
    config.storageUrl = QUrl(QStringLiteral("http://127.0.0.1:9/v0"));
    auto *auth = new RestCloudAuth(config);
    Cloud::install(auth, new RestCloudDocuments(config, auth), new RestCloudFiles(config, auth));
}
} // namespace

class TestSyncOffline : public QObject
{
    Q_OBJECT

private slots:
    // The data directory comes first, because the shared manager outlives a single test and has to
    // reload from the new, empty place.
    void init()
    {
        m_dir = std::make_unique<TestDataDir>();
        TasbihManager::shared().reload();
    }
    // The probe is dropped first: the one set in the hosted and embedded rows refers to a local
    // counter of a test that has ended. The explicit shutdown covers the rows that installed the
    // REST backend without a TestCloud. The directory goes last, after the stores that use it.
    void cleanup()
    {
        NetworkGuard::setCheck({});
        m_cloud.reset();
        Cloud::shutdown();
        m_dir.reset();
    }

    void theGuardIsAskedOnlyForAHostedStore_data();
    void theGuardIsAskedOnlyForAHostedStore();
    void aNewAccountSyncsAtOnce();
    void aDamagedSignInIsToldToTheUser();

private:
    std::unique_ptr<TestDataDir> m_dir;
    std::unique_ptr<TestCloud> m_cloud;
};

// Only the hosted rows depend on the online flag. For example, embedded and offline is still
// reachable with 0 probes, while hosted and offline is unreachable after exactly 1.
void TestSyncOffline::theGuardIsAskedOnlyForAHostedStore_data()
{
    QTest::addColumn<bool>("embedded");
    QTest::addColumn<bool>("online");
    QTest::addColumn<bool>("reachable");
    QTest::addColumn<int>("probes");
    QTest::newRow("embedded, offline") << true << false << true << 0;
    QTest::newRow("embedded, online") << true << true << true << 0;
    QTest::newRow("hosted, offline") << false << false << false << 1;
    QTest::newRow("hosted, online") << false << true << true << 1;
}

void TestSyncOffline::theGuardIsAskedOnlyForAHostedStore()
{
    QFETCH(bool, embedded);
    QFETCH(bool, online);
    QFETCH(bool, reachable);
    QFETCH(int, probes);
    if (embedded)
        m_cloud = std::make_unique<TestCloud>();
    else
        installRest();
    QVERIFY(Cloud::isReady());
    int asked = 0;
    // Counts its calls through a reference to the local, so it is valid only until this test
    // returns.
    NetworkGuard::setCheck([&asked, online]() -> QCoro::Task<bool> {
        ++asked;
        co_return online;
    });
    QCOMPARE(QCoro::waitFor(SyncService::storeReachable()), reachable);
    QCOMPARE(asked, probes);
}

void TestSyncOffline::aNewAccountSyncsAtOnce()
{
    // With the guard answering offline, the upload below can succeed only if the embedded store
    // does not depend on it.
    NetworkGuard::setCheck(answering(false)); // no network at all
    m_cloud = std::make_unique<TestCloud>();
    QVERIFY(!m_cloud->signInAnonymously().isEmpty());
    // The flag is put to false before launch, so that setting it to true later is a real change
    // and marks the start of an account session.
    UserSession::setCheckIsUserLogin(false);
    SyncService::appDidFinishLaunching();
    QCoro::waitFor(TasbihManager::shared().startSync());
    QVERIFY(QCoro::waitFor(TasbihManager::shared().addTasbih(TasbihModel::create(QStringLiteral("Subhan Allah"), 33, {}))));

    // The account screens create the account and fill the session; nothing
    // calls syncData.
    const QString uid = m_cloud->signUp(QStringLiteral("new.account@example.com"));
    QVERIFY(!uid.isEmpty());
    // The id is set before the flag, so whatever reacts to the flag already finds the new
    // account's id.
    UserSession::setUserID(uid);
    UserSession::setCheckIsUserLogin(true);
    // Reads the titles stored under the new account's id only. It blocks until the query is done,
    // which lets the wait below poll it.
    const auto inCloud = [&] {
        const CloudQueryResult result = QCoro::waitFor(
            m_cloud->documents()->query({QStringLiteral("tasbih_data"), {{QStringLiteral("userID"), uid}}}));
        QStringList titles;
        for (const CloudDocumentSnapshot &doc : result.snapshot.documents)
            titles << doc.data.value(QStringLiteral("title")).toString();
        return titles;
    };
    QVERIFY(waitUntil([&] { return inCloud().contains(QStringLiteral("Subhan Allah")); }));
    // The awaited sync of a sign-in joins the one under way.
    QVERIFY(QCoro::waitFor(SyncService::syncData()));
    // Exactly one copy: the sync begun by the session and the awaited one must not both upload the
    // same tasbih.
    QCOMPARE(inCloud().count(QStringLiteral("Subhan Allah")), 1);
    UserSession::setCheckIsUserLogin(false);
}

void TestSyncOffline::aDamagedSignInIsToldToTheUser()
{
    {
        // The inner scope ends the first cloud, so the next one can know the user only from what
        // was saved on disk.
        TestCloud first;
        QVERIFY(!first.signInAnonymously().isEmpty());
    }
    m_cloud = std::make_unique<TestCloud>();
    QVERIFY(m_cloud->auth()->currentUser());
    // An intact session gives no notice, which shows that the later text comes from the damage.
    QCOMPARE(SyncService::sessionSetAsideNotice(), QString());
    m_cloud.reset();

    // Both the session file and its backup are overwritten, so neither copy can supply the user.
    // The cloud is closed before this and opened again after it, since the session is read at
    // start.
    for (const QString &path : {EmbeddedCloudAuth::sessionFilePath(), EmbeddedCloudAuth::sessionBackupPath()}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The length is given because the text starts with a zero byte; without it the string
        // would count as empty and nothing would be written.
        file.write("\0\0\0", 3);
    }
    m_cloud = std::make_unique<TestCloud>();
    QVERIFY(!m_cloud->auth()->currentUser());
    QCOMPARE(SyncService::sessionSetAsideNotice(),
             QStringLiteral("Your saved sign-in was damaged and has been set aside. Nothing was lost."));
}

SUMAVEL_TEST_GUILESS_MAIN(TestSyncOffline)
#include "tst_sync_offline.moc"
