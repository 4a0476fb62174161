// One table of cloud backend behaviours, run on the embedded backend and on
// the REST client. The REST rows talk to the official Firestore emulator
// (documents, under the embedded backend's access table written as rules,
// access_table.rules beside this file; the hosted rules are tested in
// tst_hosted_rules) and the official accounts
// emulator of firebase-tools, both started here on free 127.0.0.1 ports;
// without the accounts emulator the accounts rows use the local REST
// fixture, and a missing Firestore emulator skips the REST document rows,
// naming the tool. Files run on the embedded backend and, over REST, on the
// local fixture (no storage emulator runs offline).

#include "fakes/test_main.h"
#include "fakes/cloud_emulators.h"
#include "fakes/cloud_rest_fixture.h"
#include "fakes/fake_cloud.h"
#include "fakes/test_support.h"
#include "platform/cloud/cloud.h"
#include "platform/cloud/cloud_backend.h"
#include "platform/cloud/cloud_value.h"
#include "platform/cloud/rest_cloud_auth.h"
#include "platform/cloud/rest_cloud_documents.h"
#include "platform/cloud/rest_cloud_files.h"
#include "platform/http_client.h"

#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>
#include <QUuid>
#include <QtTest>
#include <qcoro/qcorotask.h>

using TestAccounts::kPassword;
using TestAccounts::kProject;
using TestAccounts::uniqueEmail;

namespace {
// Gives a literal the exact type qint64. A plain 1 in QVariant::fromValue() would be an int, and
// these tests are about the kind a value carries.
qint64 integer(qint64 n) { return n; }
} // namespace

// Runs the same checks against whichever backend init() has installed. The tests speak to the
// interfaces behind Cloud; where a step needs the server's side, rest() picks the way to do it.
// The emulators and the fixture live for the whole run, while the backend and its folder are made
// anew for each test.
class TestCloudConformance : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data();
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void accountsSignUpSignInAndLink();
    void accountFailuresGiveCodes_data();
    void accountFailuresGiveCodes();
    void valuesKeepTheirKinds();
    void mergeUpdateDeleteAndBatch();
    void addAndServerTimestamp();
    void equalityQueriesAndSubCollections();
    void othersDocumentsAreRefused_data();
    void othersDocumentsAreRefused();
    void countersAndFavouritesHoldWhatTheyShould_data();
    void countersAndFavouritesHoldWhatTheyShould();
    void countersAndFavouritesNeedASignedUpAccount_data();
    void countersAndFavouritesNeedASignedUpAccount();
    void liveQueriesReportChanges();
    void filesFollowTheAccessTable();

private:
    bool rest() const;
    // Asked from Cloud at each call, because init() installs new objects for each test and a
    // stored pointer would go stale.
    CloudAuth *auth() const { return Cloud::auth(); }
    CloudDocuments *docs() const { return Cloud::documents(); }
    // An e-mail account, signed in; its address verified as the mailed
    // link does unless asked otherwise.
    QString signUp(const QString &name, bool verified = true);
    bool verify(const QString &uid);
    void signOut() { QCoro::waitFor(auth()->signOut()); }

    // Made anew by init() and removed by cleanup(), so stored files and sessions do not pass from
    // one test to the next.
    std::unique_ptr<TestDataDir> m_dir;
    // HttpClient keeps a bare pointer to this object, so it must live until cleanupTestCase() has
    // cleared it.
    std::unique_ptr<DesktopHttpClient> m_http;
    CloudEmulator m_firestore;
    CloudEmulator m_accounts;
    // Started even when both emulators run, because the storage requests go to it in any case.
    std::unique_ptr<CloudRestFixture> m_fixture;
    // verify() signs in again with this address when the fixture answers, so it has to belong to
    // the account being verified.
    QString m_email; // of the last sign-up
};

// A table of initTestCase is global: each test function runs once per row here, multiplied by the
// rows of its own table. The five account failures thus make ten runs.
void TestCloudConformance::initTestCase_data()
{
    QTest::addColumn<QString>("backend");
    QTest::newRow("embedded") << QStringLiteral("embedded");
    QTest::newRow("rest") << QStringLiteral("rest");
}

// Starts the servers once for both rows, also when only embedded tests were asked for. A missing
// emulator leads to a warning, not a failure: init() decides later which tests can do without it.
void TestCloudConformance::initTestCase()
{
    m_http = std::make_unique<DesktopHttpClient>();
    // Set before any request is sent, since the REST objects and verify() go through this
    // instance.
    HttpClient::setInstance(m_http.get());
    m_fixture = std::make_unique<CloudRestFixture>(kProject);
    QVERIFY(m_fixture->port() > 0);
    const QString rules = sourceDir() + QStringLiteral("/tests/platform/access_table.rules");
    if (!m_firestore.startFirestore(rules))
        qWarning().noquote() << "REST document rows skipped:" << m_firestore.skipReason();
    if (!m_accounts.startAuth(kProject))
        qWarning().noquote() << "accounts emulator not used, the local fixture answers instead:" << m_accounts.skipReason();
}

void TestCloudConformance::cleanupTestCase()
{
    // Takes the pointer back before the client is destroyed along with the test object.
    HttpClient::setInstance(nullptr);
}

// Reads the global row, so it works in init() and the helpers as well as in the tests, next to a
// test's own QFETCH.
bool TestCloudConformance::rest() const
{
    QFETCH_GLOBAL(QString, backend);
    return backend == QLatin1String("rest");
}

// Installs the backend of the current row. The embedded one is set up by Cloud itself; the REST
// one is put together here, with a server chosen for each of its three services.
void TestCloudConformance::init()
{
    m_dir = std::make_unique<TestDataDir>();
    if (!rest()) {
        CloudBackend::setStorePath({});
        QString error;
        QVERIFY2(Cloud::initialize(&error), qPrintable(error));
        return;
    }
    // The name of the test decides: functions starting with "account" and the file test run
    // without the Firestore emulator. A new test that touches no documents needs such a name or a
    // place in this condition, or it is skipped where the emulator is missing.
    const bool needsDocuments = QByteArray(QTest::currentTestFunction()) != "filesFollowTheAccessTable"
                                && !QByteArray(QTest::currentTestFunction()).startsWith("account");
    if (needsDocuments && !m_firestore.isRunning()) {
        // QtTest runs no cleanup() after a skip in init().
        cleanup();
        // QSKIP returns from init(), so the backend below is not built.
        QSKIP(qPrintable(m_firestore.skipReason()));
    }
    RestCloudConfig config;
    config.project = kProject;
    config.apiKey = QStringLiteral("fake-api-key");
    config.bucket = QStringLiteral("demo-sumavel.appspot.com");
    // Sign-in goes to the emulator when it runs and to the fixture otherwise; verify() makes the
    // same choice and has to stay in step with this one.
    const QString authBase = m_accounts.isRunning() ? m_accounts.baseUrl() : m_fixture->baseUrl();
    config.authUrl = QUrl(authBase + QStringLiteral("/identitytoolkit.googleapis.com/v1"));
    // With no emulator the address still has to be valid, because the document object is created
    // for the account and file tests too, which do not call it.
    config.firestoreUrl = QUrl((m_firestore.isRunning() ? m_firestore.baseUrl() : m_fixture->baseUrl()) + QStringLiteral("/v1"));
    // The fixture in both cases, which is also where filesFollowTheAccessTable() puts its
    // recitation.
    config.storageUrl = QUrl(m_fixture->storageUrl());
    // Short, so the live queries notice a change soon. The closing pause in
    // liveQueriesReportChanges() is four times this long and has to grow with it.
    config.pollIntervalMs = 100;
    // One sign-in object serves the documents and the files, so both act for the same user and
    // follow its sign-ins and sign-outs.
    auto *restAuth = new RestCloudAuth(config);
    Cloud::install(restAuth, new RestCloudDocuments(config, restAuth), new RestCloudFiles(config, restAuth));
    QVERIFY(Cloud::isReady());
}

// The order matters: first the objects that use the store, then the store, then the folder its
// file lies in. init() also calls this before a skip, when no backend was installed, so each step
// has to cope with having nothing to do.
void TestCloudConformance::cleanup()
{
    Cloud::shutdown();
    CloudBackend::instance().close();
    m_dir.reset();
}

// Gives the new user's id, or an empty string when the sign-up or the verification fails; the
// reason goes to the log. Tests that check the id stop there, in others the first write shows the
// failure.
QString TestCloudConformance::signUp(const QString &name, bool verified)
{
    // Set back first, because an earlier verify() in the same test may have left it on. In
    // othersDocumentsAreRefused(), for one, the second account would otherwise start out verified.
    m_fixture->verifiedEmails = false;
    // The emulator keeps its accounts from test to test, so a fixed address would be taken the
    // second time.
    m_email = uniqueEmail(name);
    const CloudAuthResult result = QCoro::waitFor(auth()->createUserWithEmail(m_email, kPassword));
    if (!result.ok() || !result.user) {
        qWarning() << "sign-up failed:" << result.error;
        return {};
    }
    // A half-made account counts as a failure, so a caller who asked for a verified address does
    // not get an unverified one.
    if (verified && !verify(result.user->uid))
        return {};
    return result.user->uid;
}

// Marks the address as verified on the server's side and makes the client learn of it: directly in
// the embedded store, by a new sign-in with the fixture, by a reload with the emulator. The
// account must be the one signed in last through signUp().
bool TestCloudConformance::verify(const QString &uid)
{
    if (!rest()) {
        TestCloud::verifyAddress(uid);
    } else if (!m_accounts.isRunning()) {
        // The local fixture's tokens tell what it is set to: a new sign-in
        // takes one that says verified.
        m_fixture->verifiedEmails = true;
        // The flag alone changes nothing for the token in hand, which was issued while the address
        // was unverified.
        if (!QCoro::waitFor(auth()->signInWithEmail(m_email, kPassword)).ok())
            return false;
    } else {
        // The accounts emulator, as its administrator.
        HttpRequest request;
        request.url = QUrl(m_accounts.baseUrl() + QStringLiteral("/identitytoolkit.googleapis.com/v1/projects/") + kProject
                           + QStringLiteral("/accounts:update"));
        request.method = "POST";
        request.headers = {{"Authorization", "Bearer owner"}, {"Content-Type", "application/json"}};
        // The request names the account by its id, not by the token of the signed-in user, since
        // it is made from the administrator's side.
        request.body = QJsonDocument(QJsonObject{{QStringLiteral("localId"), uid}, {QStringLiteral("emailVerified"), true}})
                           .toJson(QJsonDocument::Compact);
        const HttpResponse response = QCoro::waitFor(HttpClient::instance().send(request));
        // Logs the status and at most 300 bytes of the answer, enough to read the cause without
        // flooding the log.
        if (!response.ok()) {
            qWarning() << "verification failed:" << response.status << response.body.left(300);
            return false;
        }
        // Read again: a newly verified address takes a new token.
        if (!QCoro::waitFor(auth()->reload()).isEmpty())
            return false;
    }
    // The final word comes from the client's own view of the user, so a change that reached the
    // server but not the client counts as failed.
    return auth()->currentUser() && auth()->currentUser()->emailVerified;
}

// Follows one account from anonymous to linked, signed out, signed in again and deleted. Its id is
// the thread: it has to be the same at each stage.
void TestCloudConformance::accountsSignUpSignInAndLink()
{
    QVERIFY(!auth()->currentUser());
    // Connected before the first sign-in, so that the count further down includes it.
    QSignalSpy events(&CloudEvents::instance(), &CloudEvents::signInStateChanged);

    const CloudAuthResult anonymous = QCoro::waitFor(auth()->signInAnonymously());
    QVERIFY2(anonymous.ok(), qPrintable(anonymous.error));
    QVERIFY(anonymous.user->anonymous);
    QVERIFY(!anonymous.user->uid.isEmpty());
    // The result of the call and the current user have to agree as soon as the call is finished.
    QCOMPARE(auth()->currentUser()->uid, anonymous.user->uid);

    // Linking keeps the id and makes an e-mail account of it.
    const QString email = uniqueEmail(QStringLiteral("linked"));
    const CloudAuthResult linked = QCoro::waitFor(auth()->linkWithEmail(email, kPassword));
    QVERIFY2(linked.ok(), qPrintable(linked.error));
    QCOMPARE(linked.user->uid, anonymous.user->uid);
    QVERIFY(!linked.user->anonymous);
    // The address comes back in lower case, whatever was typed.
    QCOMPARE(linked.user->email, email.toLower());
    QVERIFY(linked.user->providerIds.contains(QStringLiteral("password")));

    signOut();
    QVERIFY(!auth()->currentUser());
    // Signing in with the address reaches the account that began as anonymous, so what was stored
    // under its id is still its own.
    const CloudAuthResult again = QCoro::waitFor(auth()->signInWithEmail(email, kPassword));
    QVERIFY2(again.ok(), qPrintable(again.error));
    QCOMPARE(again.user->uid, anonymous.user->uid);
    // Four steps so far: anonymous sign-in, link, sign-out, sign-in. At least four and not
    // exactly, since a backend may report a step more than once.
    QVERIFY(events.count() >= 4);

    // Deleting ends the session and the account.
    QCOMPARE(QCoro::waitFor(auth()->deleteCurrentUser()), QString());
    QVERIFY(!auth()->currentUser());
    // A deleted account answers like one that did not exist, with the same code as a wrong
    // password.
    QCOMPARE(QCoro::waitFor(auth()->signInWithEmail(email, kPassword)).error, QStringLiteral("invalid-credential"));
}

// The codes are part of the common interface: both backends have to turn their own failures into
// these words.
void TestCloudConformance::accountFailuresGiveCodes_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("code");
    QTest::newRow("wrong password") << "wrong-password" << "invalid-credential";
    // The same code as for a wrong password, so the answer does not tell whether the address has
    // an account.
    QTest::newRow("unknown address") << "unknown-address" << "invalid-credential";
    QTest::newRow("short password") << "weak-password" << "weak-password";
    QTest::newRow("address taken") << "taken" << "email-already-in-use";
    // A taken address has two codes: one when creating an account, another when linking to it, so
    // a caller can offer to sign in to the existing account.
    QTest::newRow("link to a taken address") << "link-taken" << "credential-already-in-use";
}

// Creates one account for the row to collide with, performs the failing operation, and checks that
// a failed result carries the code and no user.
void TestCloudConformance::accountFailuresGiveCodes()
{
    QFETCH(QString, operation);
    QFETCH(QString, code);
    const QString email = uniqueEmail(QStringLiteral("owner"));
    QVERIFY(QCoro::waitFor(auth()->createUserWithEmail(email, kPassword)).ok());
    // Signed out, so the operation starts with nobody signed in and not from the owner's session.
    signOut();
    CloudAuthResult result;
    if (operation == QLatin1String("wrong-password"))
        result = QCoro::waitFor(auth()->signInWithEmail(email, QStringLiteral("not-the-password")));
    else if (operation == QLatin1String("unknown-address"))
        result = QCoro::waitFor(auth()->signInWithEmail(uniqueEmail(QStringLiteral("nobody")), kPassword));
    else if (operation == QLatin1String("weak-password"))
        result = QCoro::waitFor(auth()->createUserWithEmail(uniqueEmail(QStringLiteral("weak")), QStringLiteral("12345")));
    else if (operation == QLatin1String("taken"))
        result = QCoro::waitFor(auth()->createUserWithEmail(email, kPassword));
    else {
        // Linking needs a signed-in account to link to. The anonymous one is the caller here, and
        // the address belongs to the owner made above.
        QVERIFY(QCoro::waitFor(auth()->signInAnonymously()).ok());
        result = QCoro::waitFor(auth()->linkWithEmail(email, kPassword));
    }
    QCOMPARE(result.error, code);
    // An error and a user in one result would let a caller that looks at the user alone carry on
    // as signed in.
    QVERIFY(!result.user);
}

// Writes one value of each kind and reads it back. The value alone is not enough: an integer 1 and
// a real 1.0 compare as equal, so the kind is checked apart from the number.
void TestCloudConformance::valuesKeepTheirKinds()
{
    const QString uid = signUp(QStringLiteral("kinds"));
    QVERIFY(!uid.isEmpty());
    // 1767225600 seconds times 1,000,000, plus 123456 microseconds. The last three digits would be
    // lost by anything that keeps milliseconds.
    const qint64 micros = 1767225600123456; // 2026-01-01T00:00:00.123456Z
    const QVariantMap data{
        {QStringLiteral("is_active"), QVariant::fromValue(integer(1))},
        {QStringLiteral("ratio"), 1.0},
        {QStringLiteral("name"), QStringLiteral("Zaid")},
        {QStringLiteral("flag"), true},
        {QStringLiteral("nothing"), QVariant::fromValue(nullptr)},
        {QStringLiteral("at"), QVariant::fromValue(CloudTimestamp{micros})},
        {QStringLiteral("list"), QVariantList{QVariant::fromValue(integer(2)), 2.5, QStringLiteral("x")}},
        {QStringLiteral("nested"), QVariantMap{{QStringLiteral("n"), QVariant::fromValue(integer(7))}}},
    };
    // The user's own document, which the access table lets its owner write. An empty string is how
    // the write calls report success.
    QCOMPARE(QCoro::waitFor(docs()->set(QStringLiteral("users/") + uid, data)), QString());
    const CloudDocumentResult read = QCoro::waitFor(docs()->get(QStringLiteral("users/") + uid));
    QVERIFY2(read.ok(), qPrintable(read.error));
    QVERIFY(read.document.exists);
    const QVariantMap &got = read.document.data;
    QVERIFY(CloudValue::isInteger(got.value(QStringLiteral("is_active"))));
    QCOMPARE(got.value(QStringLiteral("is_active")).toLongLong(), 1);
    // The counterpart of the integer check: 1.0 has no fraction, so a backend that judged by the
    // number alone would bring it back as an integer.
    QVERIFY(CloudValue::isReal(got.value(QStringLiteral("ratio"))));
    QCOMPARE(got.value(QStringLiteral("ratio")).toDouble(), 1.0);
    QCOMPARE(got.value(QStringLiteral("name")).toString(), QStringLiteral("Zaid"));
    // Compared by type, since an integer 1 would also convert to true.
    QCOMPARE(got.value(QStringLiteral("flag")).metaType().id(), QMetaType::Bool);
    // A stored null is a field that is there without a value. Looking at the value alone would not
    // do, because a missing key gives a null QVariant too.
    QVERIFY(got.contains(QStringLiteral("nothing")) && got.value(QStringLiteral("nothing")).isNull());
    QCOMPARE(got.value(QStringLiteral("at")).value<CloudTimestamp>().micros, micros);
    const QVariantList list = got.value(QStringLiteral("list")).toList();
    QCOMPARE(list.size(), 3);
    // Kinds have to survive inside lists and maps as well, so the encoding must reach into nested
    // values.
    QVERIFY(CloudValue::isInteger(list.at(0)));
    QVERIFY(CloudValue::isReal(list.at(1)));
    QVERIFY(CloudValue::isInteger(got.value(QStringLiteral("nested")).toMap().value(QStringLiteral("n"))));
}

// Walks through the ways to write one document, then shows with two batches that several writes
// succeed or fail together.
void TestCloudConformance::mergeUpdateDeleteAndBatch()
{
    const QString uid = signUp(QStringLiteral("merge"));
    const QString path = QStringLiteral("users/") + uid;
    // An update needs the document.
    QCOMPARE(QCoro::waitFor(docs()->update(path, {{QStringLiteral("a"), 1}})), QStringLiteral("not-found"));
    // Unlike update, set creates the document when it is missing.
    QCOMPARE(QCoro::waitFor(docs()->set(path, {{QStringLiteral("a"), 1}, {QStringLiteral("b"), 2}})), QString());
    // Merging changes the named fields and leaves the others: from a=1, b=2 the result is a=1,
    // b=3, c=4.
    QCOMPARE(QCoro::waitFor(docs()->merge(path, {{QStringLiteral("b"), 3}, {QStringLiteral("c"), 4}})), QString());
    QVariantMap got = QCoro::waitFor(docs()->get(path)).document.data;
    QCOMPARE(got.value(QStringLiteral("a")).toInt(), 1);
    QCOMPARE(got.value(QStringLiteral("b")).toInt(), 3);
    QCOMPARE(got.value(QStringLiteral("c")).toInt(), 4);

    QCOMPARE(QCoro::waitFor(docs()->update(path, {{QStringLiteral("a"), 9}})), QString());
    QCOMPARE(QCoro::waitFor(docs()->get(path)).document.data.value(QStringLiteral("a")).toInt(), 9);

    // A set replaces the whole document.
    QCOMPARE(QCoro::waitFor(docs()->set(path, {{QStringLiteral("only"), true}})), QString());
    QCOMPARE(QCoro::waitFor(docs()->get(path)).document.data.keys(), QStringList{QStringLiteral("only")});

    // A batch applies all or nothing: a refused write stops the others.
    const QString mine = QStringLiteral("tasbih_data/") + uid + QStringLiteral("-1");
    // The id starts with the caller's own, so the owner field in the data is the one thing wrong
    // with this write.
    const QString foreign = QStringLiteral("tasbih_data/") + uid + QStringLiteral("-2");
    // The permitted write comes first. Applied one by one it would have gone through before the
    // refusal, so its absence afterwards shows that the batch was undone or not begun.
    const QString refused = QCoro::waitFor(docs()->commit(
        {CloudWrite{CloudWrite::Set, mine, {{QStringLiteral("userID"), uid}}},
         CloudWrite{CloudWrite::Set, foreign, {{QStringLiteral("userID"), QStringLiteral("someone-else")}}}}));
    QCOMPARE(refused, QStringLiteral("permission-denied"));
    // With no error checked here, the flag tells that the first write left nothing behind.
    QVERIFY(!QCoro::waitFor(docs()->get(mine)).document.exists);
    // A batch may mix kinds of writes on different collections: this one creates the counter and
    // deletes the user document.
    QCOMPARE(QCoro::waitFor(docs()->commit({CloudWrite{CloudWrite::Set, mine, {{QStringLiteral("userID"), uid}}},
                                            CloudWrite{CloudWrite::Delete, path, {}}})),
             QString());
    QVERIFY(QCoro::waitFor(docs()->get(mine)).document.exists);
    const CloudDocumentResult gone = QCoro::waitFor(docs()->get(path));
    // Reading a document that is not there is no error: the call succeeds and says that it does
    // not exist. Only update treats a missing document as a failure.
    QVERIFY(gone.ok());
    QVERIFY(!gone.document.exists);
}

// Adds a document whose id is made by the backend and whose time is filled in when it is written,
// then reads both back.
void TestCloudConformance::addAndServerTimestamp()
{
    const QString uid = signUp(QStringLiteral("stamp"));
    // Milliseconds times 1000 give microseconds, and 5,000,000 of them are five seconds. The
    // margin on both sides allows for a server clock that differs a little from this one.
    const qint64 before = QDateTime::currentMSecsSinceEpoch() * 1000 - 5000000;
    const CloudDocumentResult added = QCoro::waitFor(
        docs()->add(QStringLiteral("chatroomTest"),
                    {{QStringLiteral("sender_uuid"), uid}, {QStringLiteral("at"), CloudValue::serverTimestamp()}}));
    QVERIFY2(added.ok(), qPrintable(added.error));
    // Ids made by add() have 20 characters on both backends, the length Firestore uses.
    QCOMPARE(added.document.id.size(), 20);
    // Read back from the store, because the placeholder for the time gets its value there.
    const CloudDocumentResult read = QCoro::waitFor(docs()->get(added.document.path));
    QVERIFY(read.document.exists);
    const QVariant at = read.document.data.value(QStringLiteral("at"));
    // The placeholder has to have become a real timestamp; one stored as it stands would fail
    // here.
    QVERIFY(at.canConvert<CloudTimestamp>());
    const qint64 micros = at.value<CloudTimestamp>().micros;
    QVERIFY(micros > before);
    QVERIFY(micros < QDateTime::currentMSecsSinceEpoch() * 1000 + 5000000);
}

void TestCloudConformance::equalityQueriesAndSubCollections()
{
    const QString uid = signUp(QStringLiteral("query"));
    // Makes the documents -0, -1 and -2; the one in the middle gets the target 33, the others 99.
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(QCoro::waitFor(docs()->set(QStringLiteral("tasbih_data/%1-%2").arg(uid).arg(i),
                                            {{QStringLiteral("userID"), uid},
                                             {QStringLiteral("target"), QVariant::fromValue(integer(i == 1 ? 33 : 99))}})),
                 QString());
    }
    CloudQueryResult result = QCoro::waitFor(
        docs()->query(CloudQuery{QStringLiteral("tasbih_data"), {{QStringLiteral("userID"), uid}}}));
    QVERIFY2(result.ok(), qPrintable(result.error));
    QCOMPARE(result.snapshot.documents.size(), 3);
    // Results come ordered by id, so the first is -0 on either backend without asking for an
    // order.
    QCOMPARE(result.snapshot.documents.first().id, uid + QStringLiteral("-0"));
    // The set calls were waited for and the query went to the store, so the snapshot must not
    // claim to be provisional.
    QVERIFY(!result.snapshot.hasPendingWrites);
    QVERIFY(!result.snapshot.isFromCache);

    // Both conditions have to hold, which leaves document -1. The 33 is a plain int here while the
    // stored one is a qint64, so the comparison must go by number and not by C++ type.
    result = QCoro::waitFor(docs()->query(CloudQuery{
        QStringLiteral("tasbih_data"), {{QStringLiteral("userID"), uid}, {QStringLiteral("target"), 33}}}));
    QVERIFY2(result.ok(), qPrintable(result.error));
    QCOMPARE(result.snapshot.documents.size(), 1);
    QCOMPARE(result.snapshot.documents.first().id, uid + QStringLiteral("-1"));

    // Messages of a room, a sub-collection below the owner's room.
    const QString room = QStringLiteral("chatroomTest/room-%1").arg(uid);
    QCOMPARE(QCoro::waitFor(docs()->set(room, {{QStringLiteral("sender_uuid"), uid}})), QString());
    // Three segments name a sub-collection: the messages belong to this room and are queried by
    // the full path.
    const QString messages = room + QStringLiteral("/messages");
    QVERIFY(QCoro::waitFor(docs()->add(messages, {{QStringLiteral("sender_uuid"), uid}, {QStringLiteral("text"), QStringLiteral("salam")}})).ok());
    result = QCoro::waitFor(docs()->query(CloudQuery{messages, {{QStringLiteral("sender_uuid"), uid}}}));
    QVERIFY2(result.ok(), qPrintable(result.error));
    QCOMPARE(result.snapshot.documents.size(), 1);
    QCOMPARE(result.snapshot.documents.first().data.value(QStringLiteral("text")).toString(), QStringLiteral("salam"));
    // The path of a result is complete, so it can be passed to get() and remove() as it is.
    QVERIFY(result.snapshot.documents.first().path.startsWith(messages + QLatin1Char('/')));
    // Kept for the other account below, which could not find it by a query.
    const QString message = result.snapshot.documents.first().path;

    // A room goes with its messages in one batch, as the chat history
    // deletes it.
    const QString room2 = room + QStringLiteral("-2");
    QCOMPARE(QCoro::waitFor(docs()->set(room2, {{QStringLiteral("sender_uuid"), uid}})), QString());
    const CloudDocumentResult message2 =
        QCoro::waitFor(docs()->add(room2 + QStringLiteral("/messages"), {{QStringLiteral("sender_uuid"), uid}}));
    QVERIFY2(message2.ok(), qPrintable(message2.error));
    // The message stands before its room in the batch, so it is deleted while the room it belongs
    // to is still there.
    QCOMPARE(QCoro::waitFor(docs()->commit({CloudWrite{CloudWrite::Delete, message2.document.path, {}},
                                            CloudWrite{CloudWrite::Delete, room2, {}}})),
             QString());
    // Asked after the room is gone: the message must not live on as an orphan below a missing
    // room.
    QVERIFY(!QCoro::waitFor(docs()->get(message2.document.path)).document.exists);

    // Another account can neither read nor add to the room's messages, not
    // even in its own name.
    signOut();
    // A verified account, so the refusals that follow come from the room belonging to someone else
    // and not from a missing verification.
    const QString other = signUp(QStringLiteral("query-other"));
    const QString denied = QStringLiteral("permission-denied");
    // The filter names the caller itself, so no foreign message could match. The query is refused
    // all the same, by the room it looks into and not by what it would find.
    QCOMPARE(QCoro::waitFor(docs()->query(CloudQuery{messages, {{QStringLiteral("sender_uuid"), other}}})).error, denied);
    QCOMPARE(QCoro::waitFor(docs()->get(message)).error, denied);
    QCOMPARE(QCoro::waitFor(docs()->add(messages, {{QStringLiteral("sender_uuid"), other}})).error, denied);
    QCOMPARE(QCoro::waitFor(docs()->remove(message)), denied);
}

// An empty owner field means that the document's id is the owner, as for the user documents;
// elsewhere a field in the data names the owner.
void TestCloudConformance::othersDocumentsAreRefused_data()
{
    QTest::addColumn<QString>("collection");
    QTest::addColumn<QString>("ownerField");
    QTest::newRow("users") << "users" << "";
    QTest::newRow("tasbih_data") << "tasbih_data" << "userID";
    QTest::newRow("quran_favorites") << "quran_favorites" << "userID";
    QTest::newRow("chat messages") << "chatroomTest" << "sender_uuid";
}

// One account writes a document, another then tries to overwrite, change, delete and read it. Each
// attempt has to be refused with the same code.
void TestCloudConformance::othersDocumentsAreRefused()
{
    QFETCH(QString, collection);
    QFETCH(QString, ownerField);
    const QString owner = signUp(QStringLiteral("owner"));
    // Gives users/<owner> where the id is the owner, otherwise for example
    // tasbih_data/<owner>_2-255. The id starts with the owner's in both cases, as the favourites
    // demand.
    const QString path = collection + QLatin1Char('/') + (ownerField.isEmpty() ? owner : owner + QStringLiteral("_2-255"));
    QVariantMap data{{QStringLiteral("note"), QStringLiteral("mine")}};
    if (!ownerField.isEmpty())
        data.insert(ownerField, owner);
    QCOMPARE(QCoro::waitFor(docs()->set(path, data)), QString());
    signOut();

    const QString intruder = signUp(QStringLiteral("intruder"));
    // Were the two the same account, the refusals below would mean nothing.
    QVERIFY(intruder != owner);
    const QString denied = QStringLiteral("permission-denied");
    // The overwriting data names the intruder as owner. That would be right for a document of its
    // own, so the refusal must look at the owner already stored.
    QVariantMap theirs = data;
    if (!ownerField.isEmpty())
        theirs.insert(ownerField, intruder);
    QCOMPARE(QCoro::waitFor(docs()->set(path, theirs)), denied);
    // A merge that leaves out the owner field is judged by the stored one too.
    QCOMPARE(QCoro::waitFor(docs()->merge(path, {{QStringLiteral("note"), QStringLiteral("taken")}})), denied);
    QCOMPARE(QCoro::waitFor(docs()->remove(path)), denied);
    QCOMPARE(QCoro::waitFor(docs()->get(path)).error, denied);
    if (!ownerField.isEmpty()) {
        // Writing a new document in someone else's name is refused too.
        QVariantMap forged = data;
        // The path is new, so there is no stored owner to compare with: here the owner named in
        // the data is what gets refused.
        QCOMPARE(QCoro::waitFor(docs()->set(collection + QStringLiteral("/forged-") + intruder, forged)), denied);
        // Asking for someone else's documents is an error, not an empty list, so a caller can tell
        // the two apart.
        QCOMPARE(QCoro::waitFor(docs()->query(CloudQuery{collection, {{ownerField, owner}}})).error, denied);
    }
}

// Each row adds one field to an otherwise valid document, so the answer depends on that field or,
// in the last two rows, on the document's id.
void TestCloudConformance::countersAndFavouritesHoldWhatTheyShould_data()
{
    QTest::addColumn<QString>("path");  // below the signed-in user; <uid> is replaced
    QTest::addColumn<QString>("field"); // written with the owner field
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("allowed");
    const QString counter = QStringLiteral("tasbih_data/<uid>-1");
    const QString tally = QStringLiteral("beads_devA1");
    QTest::newRow("tally counted") << counter << tally << QVariant::fromValue(qint64(12)) << true;
    // A tally may go below zero, so the rule must bound it on both sides and not just demand a
    // count.
    QTest::newRow("tally taken back below zero") << counter << tally << QVariant::fromValue(qint64(-3)) << true;
    QTest::newRow("base") << counter << QStringLiteral("beadsBase") << QVariant::fromValue(qint64(40)) << true;
    QTest::newRow("tally as text") << counter << tally << QVariant(QStringLiteral("5")) << false;
    // 921,600 characters, which is still below Firestore's limit of 1 MiB for a document. The
    // refusal therefore has to come from the access rule and not from the size limit.
    QTest::newRow("900 KiB tally") << counter << tally << QVariant(QString(900 * 1024, QLatin1Char('x'))) << false;
    QTest::newRow("tally as a map") << counter << tally << QVariant(QVariantMap{{QStringLiteral("n"), 5}}) << false;
    // Numeric but not an integer: being a number is not enough.
    QTest::newRow("fractional tally") << counter << tally << QVariant(1.5) << false;
    // This is 2^53, up to which a double can hold each whole number. The value itself already lies
    // past the bound.
    QTest::newRow("tally past the bound") << counter << tally << QVariant::fromValue(qint64(9007199254740992LL)) << false;
    QTest::newRow("base as text") << counter << QStringLiteral("beadsBase") << QVariant(QStringLiteral("5")) << false;
    QTest::newRow("verse marked under its owner's id") << QStringLiteral("quran_favorites/<uid>_2-255") << QStringLiteral("suraID")
                                                       << QVariant(QStringLiteral("2")) << true;
    // The owner field still names the caller, so the id alone is wrong: a favourite has to be
    // stored under an id that begins with its owner's.
    QTest::newRow("verse marked under another's id") << QStringLiteral("quran_favorites/someoneelse_2-255")
                                                     << QStringLiteral("suraID") << QVariant(QStringLiteral("2")) << false;
}

// Tries the value in a new document and, for refused counter values, also as a change to an
// existing counter, so that neither way leads around the rule.
void TestCloudConformance::countersAndFavouritesHoldWhatTheyShould()
{
    QFETCH(QString, path);
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    QFETCH(bool, allowed);
    const QString uid = signUp(QStringLiteral("content"));
    // The table is built before the account exists, so the id is put in here.
    path.replace(QStringLiteral("<uid>"), uid);
    const QVariantMap data{{QStringLiteral("userID"), uid}, {field, value}};
    const QString error = QCoro::waitFor(docs()->set(path, data));
    QCOMPARE(error, allowed ? QString() : QStringLiteral("permission-denied"));
    // The refused favourite is left out, because its id is what is wrong and the plain document
    // could not be created either.
    if (!allowed && path.startsWith(QLatin1String("tasbih_data"))) {
        // Added to a counter that is there, it is refused too.
        QCOMPARE(QCoro::waitFor(docs()->set(path, {{QStringLiteral("userID"), uid}})), QString());
        // The stored counter is valid and the merge brings just the one field, so the rule must
        // judge the document as it would be after the merge.
        QCOMPARE(QCoro::waitFor(docs()->merge(path, {{field, value}})), QStringLiteral("permission-denied"));
    }
}

// Counters and favourites are kept for signed-up accounts only: an
// anonymous account and an unverified address may neither write, read, list
// nor delete them, though they keep their own user document (the sign-up
// writes it before the address is verified); once the address is verified
// they may.
void TestCloudConformance::countersAndFavouritesNeedASignedUpAccount_data()
{
    QTest::addColumn<QString>("caller"); // anonymous, unverified, verified (after the sign-up)
    QTest::addColumn<QString>("path");   // <uid> is replaced
    QTest::addColumn<bool>("allowed");
    const QString counter = QStringLiteral("tasbih_data/<uid>-1");
    const QString mark = QStringLiteral("quran_favorites/<uid>_2-255");
    QTest::newRow("anonymous counter") << "anonymous" << counter << false;
    QTest::newRow("anonymous mark") << "anonymous" << mark << false;
    QTest::newRow("counter of an unverified address") << "unverified" << counter << false;
    QTest::newRow("mark of an unverified address") << "unverified" << mark << false;
    QTest::newRow("counter once the address is verified") << "verified" << counter << true;
    QTest::newRow("mark once the address is verified") << "verified" << mark << true;
}

// Signs up as the row says, then tries the four operations on one path. They share one expected
// answer: success throughout, or refusal throughout.
void TestCloudConformance::countersAndFavouritesNeedASignedUpAccount()
{
    QFETCH(QString, caller);
    QFETCH(QString, path);
    QFETCH(bool, allowed);
    QString uid;
    if (caller == QLatin1String("anonymous")) {
        const CloudAuthResult anonymous = QCoro::waitFor(auth()->signInAnonymously());
        QVERIFY2(anonymous.ok(), qPrintable(anonymous.error));
        uid = anonymous.user->uid;
    } else {
        // Asks signUp() to leave the address unverified; the verified rows take that step
        // afterwards, so they pass through the unverified state as a real sign-up does.
        uid = signUp(QStringLiteral("signed-up"), false);
        QVERIFY(!uid.isEmpty());
        if (caller == QLatin1String("verified"))
            QVERIFY(verify(uid));
    }
    path.replace(QStringLiteral("<uid>"), uid);
    // The part before the first slash, for instance tasbih_data, since the query names a
    // collection and not a document.
    const QString collection = path.section(QLatin1Char('/'), 0, 0);
    // Has to succeed in all rows. It also shows that the caller is properly signed in, so a
    // refusal below is about the collection.
    QCOMPARE(QCoro::waitFor(docs()->set(QStringLiteral("users/") + uid, {{QStringLiteral("doc_id"), uid}})), QString());

    const QString expected = allowed ? QString() : QStringLiteral("permission-denied");
    QCOMPARE(QCoro::waitFor(docs()->set(path, {{QStringLiteral("userID"), uid}})), expected);
    // In the refused rows no document was created, yet the answer must be the refusal and not
    // "does not exist".
    QCOMPARE(QCoro::waitFor(docs()->get(path)).error, expected);
    QCOMPARE(QCoro::waitFor(docs()->query(CloudQuery{collection, {{QStringLiteral("userID"), uid}}})).error, expected);
    // Deleting comes last, so that in the allowed rows the read and the query still have the
    // document to work on.
    QCOMPARE(QCoro::waitFor(docs()->remove(path)), expected);
}

// Takes one document through adding, changing and deleting, and expects one result for each. The
// exact counts matter: a result too many would be noticed as well as one too few.
void TestCloudConformance::liveQueriesReportChanges()
{
    const QString uid = signUp(QStringLiteral("live"));
    // Declared before the handle, so that the listener ends first and cannot append to a destroyed
    // list when a check returns early.
    QList<CloudQueryResult> results;
    auto handle = docs()->listen(CloudQuery{QStringLiteral("tasbih_data"), {{QStringLiteral("userID"), uid}}},
                                 [&](const CloudQueryResult &r) { results.append(r); });
    QVERIFY(waitUntil([&] { return results.size() == 1; }, 10000));
    QVERIFY(results.first().ok());
    // The first result reports the state at the start, even an empty one, so a caller knows that
    // the data has been loaded.
    QVERIFY(results.first().snapshot.documents.isEmpty());

    const QString path = QStringLiteral("tasbih_data/") + uid + QStringLiteral("-a");
    QCOMPARE(QCoro::waitFor(docs()->set(path, {{QStringLiteral("userID"), uid}, {QStringLiteral("currentCount"), 1}})), QString());
    // Ten seconds are a ceiling; over REST the change is found by the next poll, about 100 ms
    // later.
    QVERIFY(waitUntil([&] { return results.size() == 2; }, 10000));
    QCOMPARE(results.last().snapshot.changes.size(), 1);
    QCOMPARE(results.last().snapshot.changes.first().type, CloudDocumentChange::Added);
    QVERIFY(!results.last().snapshot.hasPendingWrites);

    // The id stays the same and a field differs, which must show as a modification and not as a
    // removal followed by an addition.
    QCOMPARE(QCoro::waitFor(docs()->merge(path, {{QStringLiteral("currentCount"), 2}})), QString());
    QVERIFY(waitUntil([&] { return results.size() == 3; }, 10000));
    QCOMPARE(results.last().snapshot.changes.first().type, CloudDocumentChange::Modified);
    QCOMPARE(results.last().snapshot.documents.first().data.value(QStringLiteral("currentCount")).toInt(), 2);

    QCOMPARE(QCoro::waitFor(docs()->remove(path)), QString());
    QVERIFY(waitUntil([&] { return results.size() == 4; }, 10000));
    QCOMPARE(results.last().snapshot.changes.first().type, CloudDocumentChange::Removed);
    // The change names what was removed while the list of documents shows what is left.
    QVERIFY(results.last().snapshot.documents.isEmpty());

    // Nothing more is reported once the handle is gone.
    handle.reset();
    // This write would match the query, so a listener that was still alive would report it.
    QCOMPARE(QCoro::waitFor(docs()->set(path, {{QStringLiteral("userID"), uid}})), QString());
    // Four poll intervals of the REST client: long enough for a leftover poll to show itself.
    QTest::qWait(400);
    QCOMPARE(results.size(), 4);
}

// Goes through the access to files: nobody signed in, the user's own picture, someone else's, and
// the recitations, which users may read but not write.
void TestCloudConformance::filesFollowTheAccessTable()
{
    CloudFiles *files = Cloud::files();
    // Must run before the sign-up: with nobody signed in the code is "unauthenticated", which a
    // caller can answer by offering the sign-in.
    QCOMPARE(QCoro::waitFor(files->upload(QStringLiteral("user_profiles/x.jpg"), "jpeg", QStringLiteral("image/jpeg"))),
             QStringLiteral("unauthenticated"));
    const QString uid = signUp(QStringLiteral("files"));
    // The file's name is the user's id, and that is how the picture belongs to the user; there is
    // no owner field as with the documents.
    const QString mine = QStringLiteral("user_profiles/") + uid + QStringLiteral(".jpg");
    QCOMPARE(QCoro::waitFor(files->upload(mine, "jpeg bytes", QStringLiteral("image/jpeg"))), QString());
    const QString destination = m_dir->temporaryDir() + QStringLiteral("/photo.jpg");
    QCOMPARE(QCoro::waitFor(files->download(mine, destination)), QString());
    // Read from the disk, since download() writes to the given path and returns just an error
    // code.
    QFile file(destination);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("jpeg bytes"));
    const CloudUrlResult url = QCoro::waitFor(files->downloadUrl(mine));
    QVERIFY2(url.ok(), qPrintable(url.error));
    QVERIFY(url.url.isValid());

    // Signed in but not permitted. Files say "unauthorized" where documents say
    // "permission-denied", so the two kinds of codes must not be mixed up.
    QCOMPARE(QCoro::waitFor(files->upload(QStringLiteral("user_profiles/someone.jpg"), "x", QStringLiteral("image/jpeg"))),
             QStringLiteral("unauthorized"));
    QCOMPARE(QCoro::waitFor(files->upload(QStringLiteral("HolyQuran/1/1.mp3"), "x", QStringLiteral("audio/mpeg"))),
             QStringLiteral("unauthorized"));
    // Reading is allowed in this folder, so a missing file is reported as missing; the upload just
    // before was refused by the rule.
    QCOMPARE(QCoro::waitFor(files->download(QStringLiteral("HolyQuran/1/404.mp3"), destination)),
             QStringLiteral("object-not-found"));
    // Recitations, put there by the administrator, are read by any user.
    const QString recitation = QStringLiteral("HolyQuran/1/1.mp3");
    // No user may upload here, so the file is put straight into the fixture or into the embedded
    // table, past the access check.
    if (rest()) {
        m_fixture->putObject(recitation, "mp3 bytes");
    } else {
        QSqlQuery insert(CloudBackend::instance().database());
        // The content type is left out, so the download has to manage with a file that has none.
        insert.prepare(QStringLiteral("INSERT INTO files (path, content, updated_at) VALUES (?, ?, 0)"));
        insert.addBindValue(recitation);
        insert.addBindValue(QByteArray("mp3 bytes"));
        QVERIFY(insert.exec());
    }
    const QString audio = m_dir->temporaryDir() + QStringLiteral("/1.mp3");
    QCOMPARE(QCoro::waitFor(files->download(recitation, audio)), QString());
    QVERIFY(QFile::exists(audio));
    // A path that climbs out of the store is refused for its form, with a code of its own, before
    // the question of access comes up.
    QCOMPARE(QCoro::waitFor(files->download(QStringLiteral("../etc/passwd"), destination)),
             QStringLiteral("invalid-argument"));

    QCOMPARE(QCoro::waitFor(files->remove(mine)), QString());
    // Shows that the file is gone and also that its former owner gets the plain answer, not a
    // refusal.
    QCOMPARE(QCoro::waitFor(files->download(mine, destination)), QStringLiteral("object-not-found"));
}

// The generated code included below needs the complete class, so the include stays at the end of
// the source.
SUMAVEL_TEST_GUILESS_MAIN(TestCloudConformance)
#include "tst_cloud_conformance.moc"
