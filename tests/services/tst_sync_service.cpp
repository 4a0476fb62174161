/*
 * Checks how a cloud user becomes the local session: signing in anonymously, creating the user
 * document, restoring an account from its document and running the full sync. Each test gets its
 * own data directory and, where it needs a backend, a TestCloud whose reads or queries can be made
 * to fail. Results are read from three places: the stored documents, the session values with their
 * change counter, and the captured log. Awaited calls are checked directly, while work started by
 * the authentication check is polled until its effect shows.
 */
#include "fakes/test_main.h"
#include "core/prefs.h"
#include "fakes/fake_cloud.h"
#include "fakes/log_capture.h"
#include "fakes/test_support.h"
#include "platform/cloud/cloud_value.h"
#include "services/quran_favorites_manager.h"
#include "services/sync_service.h"
#include "services/tasbih_manager.h"
#include "services/user_session.h"

#include <QtTest>
#include <qcoro/qcorotask.h>

class TestSyncService : public QObject
{
    Q_OBJECT

private slots:
    // Both managers are shared between tests, so they reload after the new directory is in place;
    // otherwise items of the previous test would remain in memory.
    void init()
    {
        m_dir = std::make_unique<TestDataDir>();
        TasbihManager::shared().reload();
        QuranFavoritesManager::shared().reload();
    }
    // The cloud is closed while its directory still exists.
    void cleanup()
    {
        m_cloud.reset();
        m_dir.reset();
    }

    void nothingHappensWithoutBackend();
    void sessionFieldsAndCounter();
    void restoreSetsTheSignedInFlag_data();
    void restoreSetsTheSignedInFlag();
    void anonymousUserGetsItsDocumentOnce();
    void aFailedReadWritesNothing();
    void checkSignsInAnonymouslyWhenNobodyIs();
    void checkRestoresAnAccountSession();
    void syncDataIsTrueAlsoAfterErrors();

private:
    std::unique_ptr<TestDataDir> m_dir;
    std::unique_ptr<TestCloud> m_cloud;
};

// No TestCloud is made here, so the entry points run without a backend. They must return quietly:
// an unchanged counter shows that no session value was touched, and the empty log that not even a
// message was written.
void TestSyncService::nothingHappensWithoutBackend()
{
    QVERIFY(!Cloud::isReady());
    const int changes = UserSession::changed().value();
    LogCapture log;
    SyncService::appDidFinishLaunching();
    SyncService::checkAndEnsureAuthentication();
    QCoro::waitFor(SyncService::loginAnonymously());
    QCOMPARE(UserSession::changed().value(), changes);
    QVERIFY(log.lines().isEmpty());
}

void TestSyncService::sessionFieldsAndCounter()
{
    const int before = UserSession::changed().value();
    // The email is a number on purpose. A value of the wrong type must read as empty text, not as
    // "42", and must not stop the other fields from being filled.
    UserSession::fillFrom(QStringLiteral("U1"), {{QStringLiteral("user_first_name"), QStringLiteral("Amina")},
                                                 {QStringLiteral("user_email"), 42},
                                                 {QStringLiteral("user_photo"), QStringLiteral("https://x/p.jpg")},
                                                 {QStringLiteral("User_Name"), QStringLiteral("amina")}});
    QCOMPARE(UserSession::userID(), QStringLiteral("U1"));
    QCOMPARE(UserSession::fullName(), QStringLiteral("Amina"));
    QCOMPARE(UserSession::email(), QString());
    QCOMPARE(UserSession::profileURL(), QStringLiteral("https://x/p.jpg"));
    QCOMPARE(UserSession::userName(), QStringLiteral("amina"));
    // Filling the profile does not sign the user in; the flag is set separately.
    QVERIFY(!UserSession::checkIsUserLogin());
    // The counter rises by single writes, not once per fill: five here, as many as the values
    // compared above, with the unusable email among them.
    QCOMPARE(UserSession::changed().value(), before + 5);

    UserSession::setCheckIsUserLogin(true);
    const int beforeReset = UserSession::changed().value();
    UserSession::resetSession();
    // A reset adds six, one more than the fill, and also puts the login flag back.
    QCOMPARE(UserSession::changed().value(), beforeReset + 6);
    QCOMPARE(UserSession::userID(), QString());
    // The flag must be stored as false. A removed key would give an empty optional and fail here.
    QCOMPARE(Prefs::instance().getBool(QStringLiteral("User_Is_login")), std::optional<bool>(false));
}

// The user counts as signed in when is_active is a number whose whole part is 1. So 1.9 is cut to
// 1 and passes, 2 fails, and the text "1" fails because it is not a number.
void TestSyncService::restoreSetsTheSignedInFlag_data()
{
    QTest::addColumn<QVariant>("isActive");
    QTest::addColumn<bool>("signedIn");
    QTest::newRow("1") << QVariant::fromValue<qint64>(1) << true;
    QTest::newRow("1.0") << QVariant(1.0) << true;
    QTest::newRow("1.9 truncates") << QVariant(1.9) << true;
    QTest::newRow("0") << QVariant::fromValue<qint64>(0) << false;
    QTest::newRow("2") << QVariant::fromValue<qint64>(2) << false;
    QTest::newRow("text 1") << QVariant(QStringLiteral("1")) << false;
    // An invalid variant stands for a document without the field.
    QTest::newRow("missing") << QVariant() << false;
}

void TestSyncService::restoreSetsTheSignedInFlag()
{
    QFETCH(QVariant, isActive);
    QFETCH(bool, signedIn);
    m_cloud = std::make_unique<TestCloud>();
    const QString uid = m_cloud->signUp(QStringLiteral("restore@example.com"));
    QVariantMap doc{{QStringLiteral("user_first_name"), QStringLiteral("Bilal")},
                    {QStringLiteral("user_last_name"), QStringLiteral("Khan")}};
    // Leaves the field out altogether for the invalid variant instead of storing an empty value.
    if (isActive.isValid())
        doc.insert(QStringLiteral("is_active"), isActive);
    QCOMPARE(QCoro::waitFor(m_cloud->documents()->set(QStringLiteral("users/") + uid, doc)), QString());
    // The flag starts as the opposite of the expected result, so the restore has to write it both
    // ways. In the row "2" it starts true and must end false.
    UserSession::setCheckIsUserLogin(!signedIn);
    QCoro::waitFor(SyncService::restoreSessionFromFirestore(uid));
    QCOMPARE(UserSession::checkIsUserLogin(), signedIn);
    // The full name is put together from first and last name with one space between them.
    QCOMPARE(UserSession::fullName(), QStringLiteral("Bilal Khan"));
    QCOMPARE(UserSession::userID(), uid);
}

void TestSyncService::anonymousUserGetsItsDocumentOnce()
{
    m_cloud = std::make_unique<TestCloud>();
    LogCapture log;
    QCoro::waitFor(SyncService::loginAnonymously());
    const std::optional<CloudUser> user = m_cloud->auth()->currentUser();
    QVERIFY(user && user->anonymous);
    const QString path = QStringLiteral("users/") + user->uid;
    // The document is polled for, so the test does not depend on it being stored by the time the
    // sign-in returns.
    QVERIFY(waitUntil([&] { return QCoro::waitFor(m_cloud->documents()->get(path)).document.exists; }));
    const QVariantMap doc = QCoro::waitFor(m_cloud->documents()->get(path)).document.data;
    // The exact count guards the shape of a new user document: adding or dropping a field has to
    // be matched here.
    QCOMPARE(doc.size(), 12);
    QCOMPARE(doc.value(QStringLiteral("doc_id")).toString(), user->uid);
    QCOMPARE(doc.value(QStringLiteral("deviceType")).toString(), QStringLiteral("iOS"));
    // The stored kind matters, not just the value: is_active has to be an integer in the cloud.
    QVERIFY(CloudValue::isInteger(doc.value(QStringLiteral("is_active"))));
    QCOMPARE(doc.value(QStringLiteral("user_uuid")).toString(), QString());
    QVERIFY(log.lines().contains(QStringLiteral("User document created successfully")));

    // An existing document stays as it is.
    QCOMPARE(QCoro::waitFor(m_cloud->documents()->merge(path, {{QStringLiteral("user_first_name"), QStringLiteral("Kept")}})), QString());
    // The count is taken after the merge, so that write is included and any further commit must
    // come from the second sign-in.
    const int commits = m_cloud->documents()->commits;
    QCoro::waitFor(SyncService::loginAnonymously());
    QCOMPARE(m_cloud->documents()->commits, commits);
    QCOMPARE(QCoro::waitFor(m_cloud->documents()->get(path)).document.data.value(QStringLiteral("user_first_name")).toString(),
             QStringLiteral("Kept"));
}

// A read that fails is not the same as a document that does not exist. Treating it as missing
// would write a fresh document over one that may hold the user's data, so the error is logged and
// nothing is committed.
void TestSyncService::aFailedReadWritesNothing()
{
    m_cloud = std::make_unique<TestCloud>();
    m_cloud->documents()->failGets = QStringLiteral("unavailable");
    LogCapture log;
    QCoro::waitFor(SyncService::loginAnonymously());
    QCOMPARE(m_cloud->documents()->commits, 0);
    QVERIFY(log.lines().contains(QStringLiteral("Error fetching anonymous user document: unavailable")));
}

void TestSyncService::checkSignsInAnonymouslyWhenNobodyIs()
{
    m_cloud = std::make_unique<TestCloud>();
    SyncService::checkAndEnsureAuthentication();
    // The check returns nothing to await, so its sign-in is seen by polling. The document is
    // waited for separately because the user can exist before it.
    QVERIFY(waitUntil([&] { return m_cloud->auth()->currentUser().has_value(); }));
    const QString path = QStringLiteral("users/") + m_cloud->auth()->currentUser()->uid;
    QVERIFY(waitUntil([&] { return QCoro::waitFor(m_cloud->documents()->get(path)).document.exists; }));

    // A missing document of an anonymous user is written by the next check.
    QCOMPARE(QCoro::waitFor(m_cloud->documents()->remove(path)), QString());
    // Somebody is signed in by now, so this second call takes the other path: it keeps the user
    // and only puts the document back. The path still holds the old uid, so a new user would not
    // satisfy the wait.
    SyncService::checkAndEnsureAuthentication();
    QVERIFY(waitUntil([&] { return QCoro::waitFor(m_cloud->documents()->get(path)).document.exists; }));
}

// The account's document is stored before the check runs, since both the flag and the email are
// restored from it. With is_active at 1 the flag turns true, and that is the sign to wait for.
void TestSyncService::checkRestoresAnAccountSession()
{
    m_cloud = std::make_unique<TestCloud>();
    const QString uid = m_cloud->signUp(QStringLiteral("account@example.com"));
    QCOMPARE(QCoro::waitFor(m_cloud->documents()->set(QStringLiteral("users/") + uid,
                                                      {{QStringLiteral("is_active"), QVariant::fromValue<qint64>(1)},
                                                       {QStringLiteral("user_email"), QStringLiteral("account@example.com")}})),
             QString());
    SyncService::checkAndEnsureAuthentication();
    QVERIFY(waitUntil([] { return UserSession::checkIsUserLogin(); }));
    QCOMPARE(UserSession::email(), QStringLiteral("account@example.com"));
}

// True from syncData means that the run has finished, not that each manager succeeded. With all
// queries failing, it still reaches its closing message, and the failure can be seen only in the
// log.
void TestSyncService::syncDataIsTrueAlsoAfterErrors()
{
    m_cloud = std::make_unique<TestCloud>();
    m_cloud->signUp(QStringLiteral("errors@example.com"));
    UserSession::setCheckIsUserLogin(true);
    m_cloud->documents()->failQueries = QStringLiteral("unavailable");
    LogCapture log;
    QVERIFY(QCoro::waitFor(SyncService::syncData()));
    QVERIFY(log.lines().contains(QStringLiteral("DataSyncManager: Initializing sync for all managers...")));
    QVERIFY(log.lines().contains(QStringLiteral("DataSyncManager: Initial sync complete.")));
    // Matches on part of a line, because the log entry may carry the error text as well.
    QVERIFY(!log.lines().filter(QStringLiteral("TasbihManager: sync fetch error")).isEmpty());
}

// The moc include after this is needed because the Q_OBJECT class is defined in a source file, not
// in a header.
SUMAVEL_TEST_GUILESS_MAIN(TestSyncService)
#include "tst_sync_service.moc"
