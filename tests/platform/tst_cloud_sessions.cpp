// One user at a time on both backends: a sign-in answer that a later sign-in
// overtook never replaces the user, and a session ended elsewhere (a new
// password, the account deleted on another device) signs a running process
// out at its next cloud call, with nothing more written in its name.
//
// The hosted backend runs against the local REST fixture; the slow link of
// the racing sign-ins is a proxy that holds the anonymous sign-up's request.
#include "fakes/test_main.h"
#include "fakes/cloud_rest_fixture.h"
#include "fakes/cutting_proxy.h"
#include "fakes/fake_cloud.h"
#include "fakes/test_support.h"
#include "platform/cloud/cloud.h"
#include "platform/cloud/cloud_backend.h"
#include "platform/cloud/rest_cloud_auth.h"
#include "platform/cloud/rest_cloud_documents.h"
#include "platform/cloud/rest_cloud_files.h"
#include "platform/http_client.h"

#include <QDir>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QtTest>
#include <qcoro/qcorotask.h>

using namespace Qt::StringLiterals;

namespace {
const QString kEmail = u"one.user@example.com"_s;
const QString kPassword = u"secret-pass-1"_s;

RestCloudConfig restConfig(const QString &authBase, const QString &documentsBase)
{
    RestCloudConfig config;
    config.project = u"demo-sumavel"_s;
    config.apiKey = u"fake-api-key"_s;
    config.bucket = u"demo-sumavel.appspot.com"_s;
    config.authUrl = QUrl(authBase + u"/identitytoolkit.googleapis.com/v1"_s);
    config.firestoreUrl = QUrl(documentsBase + u"/v1"_s);
    config.storageUrl = QUrl(documentsBase + u"/v0"_s);
    return config;
}

// The reset link mailed last to the address by the embedded backend.
QString mailedResetLink(const QString &email)
{
    QDir outbox(EmbeddedCloudAuth::outboxPath());
    const QStringList mails = outbox.entryList({u"auth-resetPassword-*.eml"_s}, QDir::Files, QDir::Name);
    for (auto it = mails.crbegin(); it != mails.crend(); ++it) {
        QFile file(outbox.filePath(*it));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        if (text.contains(u"To: "_s + email.toLower()))
            return QRegularExpression(u"sumavel-auth://\\S+"_s).match(text).captured(0);
    }
    return {};
}
} // namespace

class TestCloudSessions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void aSignInOvertakenByALaterOneIsDropped_data();
    void aSignInOvertakenByALaterOneIsDropped();
    void aSessionEndedElsewhereStopsTheRunningDevice_data();
    void aSessionEndedElsewhereStopsTheRunningDevice();

private:
    std::unique_ptr<DesktopHttpClient> m_http;
    std::unique_ptr<TestDataDir> m_dir;
    std::unique_ptr<CloudRestFixture> m_fixture;
    std::unique_ptr<TestCloud> m_embedded;
};

void TestCloudSessions::initTestCase()
{
    m_http = std::make_unique<DesktopHttpClient>();
    HttpClient::setInstance(m_http.get());
}

void TestCloudSessions::cleanupTestCase() { HttpClient::setInstance(nullptr); }

void TestCloudSessions::init()
{
    m_dir = std::make_unique<TestDataDir>();
    m_fixture = std::make_unique<CloudRestFixture>();
    QVERIFY(m_fixture->port() > 0);
}

void TestCloudSessions::cleanup()
{
    m_embedded.reset();
    Cloud::shutdown();
    CloudBackend::instance().close();
    m_fixture.reset();
    m_dir.reset();
}

void TestCloudSessions::aSignInOvertakenByALaterOneIsDropped_data()
{
    QTest::addColumn<QString>("later");
    QTest::newRow("e-mail sign-in") << u"sign-in"_s;
    QTest::newRow("sign-out") << u"sign-out"_s;
}

void TestCloudSessions::aSignInOvertakenByALaterOneIsDropped()
{
    QFETCH(QString, later);
    CuttingProxy proxy(quint16(m_fixture->port()));
    const RestCloudConfig config = restConfig(proxy.baseUrl(), m_fixture->baseUrl());
    auto *auth = new RestCloudAuth(config);
    Cloud::install(auth, new RestCloudDocuments(config, auth), new RestCloudFiles(config, auth));
    const CloudAuthResult account = QCoro::waitFor(auth->createUserWithEmail(kEmail, kPassword));
    QVERIFY2(account.ok(), qPrintable(account.error));
    QCoro::waitFor(auth->signOut());

    // The launch signs in anonymously over a slow link; the user's own
    // action starts while that answer is still out and ends first.
    proxy.delayWhen("accounts:signUp", 1500);
    std::optional<CloudAuthResult> anonymous;
    auto launch = [&]() -> QCoro::Task<void> { anonymous = co_await auth->signInAnonymously(); };
    launch();
    QVERIFY(!anonymous);
    QString expected;
    if (later == u"sign-in") {
        const CloudAuthResult signedIn = QCoro::waitFor(auth->signInWithEmail(kEmail, kPassword));
        QVERIFY2(signedIn.ok(), qPrintable(signedIn.error));
        expected = account.user->uid;
    } else {
        QCoro::waitFor(auth->signOut());
    }
    QVERIFY(!anonymous);
    QVERIFY(waitUntil([&] { return anonymous.has_value(); }));
    QCOMPARE(anonymous->error, u"cancelled"_s);
    QCOMPARE(Cloud::currentUid(), expected);
    // A new launch finds the same user.
    Cloud::shutdown();
    RestCloudAuth relaunched(config);
    QCOMPARE(relaunched.currentUser() ? relaunched.currentUser()->uid : QString(), expected);
}

void TestCloudSessions::aSessionEndedElsewhereStopsTheRunningDevice_data()
{
    QTest::addColumn<bool>("rest");
    QTest::addColumn<QString>("ending");
    QTest::addColumn<QString>("call");
    QTest::newRow("embedded, new password, write") << false << u"new password"_s << u"write"_s;
    QTest::newRow("embedded, new password, read") << false << u"new password"_s << u"read"_s;
    QTest::newRow("embedded, account deleted, write") << false << u"account deleted"_s << u"write"_s;
    QTest::newRow("rest, session revoked, write") << true << u"new password"_s << u"write"_s;
    QTest::newRow("rest, session revoked, read") << true << u"new password"_s << u"read"_s;
    QTest::newRow("rest, account deleted, write") << true << u"account deleted"_s << u"write"_s;
}

void TestCloudSessions::aSessionEndedElsewhereStopsTheRunningDevice()
{
    QFETCH(bool, rest);
    QFETCH(QString, ending);
    QFETCH(QString, call);
    // This device: signed in, writing.
    std::unique_ptr<CloudAuth> other;
    RestCloudConfig config;
    if (rest) {
        config = restConfig(m_fixture->baseUrl(), m_fixture->baseUrl());
        auto *auth = new RestCloudAuth(config);
        Cloud::install(auth, new RestCloudDocuments(config, auth), new RestCloudFiles(config, auth));
        QVERIFY(QCoro::waitFor(auth->createUserWithEmail(kEmail, kPassword)).ok());
    } else {
        m_embedded = std::make_unique<TestCloud>();
        QVERIFY(m_embedded->ok());
        QVERIFY(!m_embedded->signUp(kEmail, kPassword).isEmpty());
    }
    const QString uid = Cloud::currentUid();
    const QString first = u"tasbih_data/"_s + uid + u"-1"_s;
    const QString second = u"tasbih_data/"_s + uid + u"-2"_s;
    QCOMPARE(QCoro::waitFor(Cloud::documents()->set(first, {{u"userID"_s, uid}})), QString());

    // Another device of the account ends every session.
    if (ending == u"new password") {
        if (rest) {
            m_fixture->revokeTokens();
        } else {
            QCOMPARE(QCoro::waitFor(Cloud::auth()->sendPasswordResetEmail(kEmail)), QString());
            const QString link = mailedResetLink(kEmail);
            QVERIFY(!link.isEmpty());
            QCOMPARE(EmbeddedCloudAuth::applyActionLink(QUrl(link), u"new-secret-2"_s), QString());
        }
    } else {
        // The other device keeps its own session, not this one's.
        QFile::remove(EmbeddedCloudAuth::sessionFilePath());
        QFile::remove(EmbeddedCloudAuth::sessionBackupPath());
        if (rest)
            other = std::make_unique<RestCloudAuth>(config);
        else
            other = std::make_unique<EmbeddedCloudAuth>();
        QVERIFY(QCoro::waitFor(other->signInWithEmail(kEmail, kPassword)).ok());
        QCOMPARE(QCoro::waitFor(other->deleteCurrentUser()), QString());
    }
    QVERIFY(Cloud::auth()->currentUser()); // nothing told this device yet

    QSignalSpy changed(&CloudEvents::instance(), &CloudEvents::signInStateChanged);
    QString error;
    if (call == u"write")
        error = QCoro::waitFor(Cloud::documents()->set(second, {{u"userID"_s, uid}}));
    else
        error = QCoro::waitFor(Cloud::documents()->get(first)).error;
    QVERIFY2(!error.isEmpty(), "the call went through in the ended session's name");
    QVERIFY(!Cloud::auth()->currentUser());
    QVERIFY(waitUntil([&] { return changed.count() >= 1; }));
    // Nothing of the second write reached the cloud.
    if (rest) {
        QVERIFY(m_fixture->document(second).isEmpty());
    } else {
        QSqlQuery stored(CloudBackend::instance().database());
        stored.prepare(u"SELECT COUNT(*) FROM documents WHERE collection = 'tasbih_data' AND id = ?"_s);
        stored.addBindValue(uid + u"-2"_s);
        QVERIFY(stored.exec() && stored.next());
        QCOMPARE(stored.value(0).toInt(), 0);
    }
    // Later calls carry no credentials of the ended session (the rules of
    // either backend refuse a caller signed in as nobody).
    const int sent = m_fixture->authorizations.size();
    const QString later = QCoro::waitFor(Cloud::documents()->set(second, {{u"userID"_s, uid}}));
    if (rest)
        QCOMPARE(m_fixture->authorizations.size(), sent);
    else
        QCOMPARE(later, u"permission-denied"_s);
    QVERIFY(!Cloud::auth()->currentUser());
}

SUMAVEL_TEST_GUILESS_MAIN(TestCloudSessions)
#include "tst_cloud_sessions.moc"
