// The account flows as the screens drive them (e-mail sign-up from the
// anonymous user, verification, sign-in, Google sign-in, deletion of the
// account with its cloud data), over REST against the official emulators
// started here: Firestore (with cloud/firestore.rules) for the documents and
// the accounts emulator of firebase-tools, whose mailed codes are read back
// from it. Files go to the local REST fixture (no storage emulator runs
// offline). Without an emulator the test is skipped, naming the tool.
#include "fakes/test_main.h"
#include "fakes/cloud_emulators.h"
#include "fakes/cloud_rest_fixture.h"
#include "fakes/test_support.h"
#include "features/account/account_data_removal.h"
#include "features/account/account_payloads.h"
#include "features/account/account_support.h"
#include "platform/cloud/cloud.h"
#include "platform/cloud/cloud_value.h"
#include "platform/cloud/rest_cloud_auth.h"
#include "platform/cloud/rest_cloud_documents.h"
#include "platform/cloud/rest_cloud_files.h"
#include "platform/http_client.h"
#include "platform/identity_provider.h"
#include "services/quran_favorites_manager.h"
#include "services/tasbih_model.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>
#include <QtTest>
#include <qcoro/qcorotask.h>

using namespace Qt::StringLiterals;
using AccountSupport::toMap;
using AccountSupport::userPath;

using TestAccounts::kPassword;
using TestAccounts::kProject;
using TestAccounts::uniqueEmail;

// The emulators are started once for the whole program, while the data folder and the cloud
// clients are made anew for each test. Accounts and documents left by one test can therefore meet
// the next one, which is why the tests take their addresses from uniqueEmail().
class TestAccountFlowsRest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void emailSignupFromAnonymousVerifiesAndSignsIn();
    void googleSignInMakesTheUserOnce();
    void deletionLeavesNothingOfTheUser();

private:
    // Looked up on each call instead of being kept, because init() installs new clients for each
    // test.
    CloudAuth *auth() const { return Cloud::auth(); }
    CloudDocuments *docs() const { return Cloud::documents(); }
    QVariantMap userDocument(const QString &uid);
    // The verification link the accounts emulator would have mailed.
    QString verificationLink(const QString &email);
    // Follows that link for the signed-in user and reads the user again
    // (counters and favourites sync for verified addresses only).
    bool verifyAddress(const QString &email);
    // Paths of a collection's documents, read past the access rules as an
    // administrator would.
    QStringList storedPaths(const QString &collection);

    std::unique_ptr<TestDataDir> m_dir;
    // Registered as the process-wide client by a plain pointer, so it has to outlive every request
    // the tests send.
    std::unique_ptr<DesktopHttpClient> m_http;
    std::unique_ptr<CloudRestFixture> m_files;
    CloudEmulator m_firestore;
    CloudEmulator m_accounts;
};

// A QSKIP in here skips all test functions of the class. The file fixture comes after both
// emulators, so it is not started for a run that is skipped anyway.
void TestAccountFlowsRest::initTestCase()
{
    m_http = std::make_unique<DesktopHttpClient>();
    HttpClient::setInstance(m_http.get());
    if (!m_accounts.startAuth(kProject))
        QSKIP(qPrintable(m_accounts.skipReason()));
    if (!m_firestore.startFirestore(sourceDir() + u"/cloud/firestore.rules"_s))
        QSKIP(qPrintable(m_firestore.skipReason()));
    m_files = std::make_unique<CloudRestFixture>(kProject);
    QVERIFY(m_files->port() > 0);
}

// Takes the pointer back before m_http is freed along with the test object.
void TestAccountFlowsRest::cleanupTestCase() { HttpClient::setInstance(nullptr); }

void TestAccountFlowsRest::init()
{
    // The folder comes first: its constructor installs the app directories and opens the
    // preferences, so both are in place before the cloud clients are built.
    m_dir = std::make_unique<TestDataDir>();
    RestCloudConfig config;
    config.project = kProject;
    config.apiKey = u"fake-api-key"_s;
    config.bucket = u"demo-sumavel.appspot.com"_s;
    // The accounts emulator serves the API under the name of its real host as the first part of
    // the path, hence a host name after the base URL.
    config.authUrl = QUrl(m_accounts.baseUrl() + u"/identitytoolkit.googleapis.com/v1"_s);
    config.firestoreUrl = QUrl(m_firestore.baseUrl() + u"/v1"_s);
    config.storageUrl = QUrl(m_files->storageUrl());
    auto *restAuth = new RestCloudAuth(config);
    // Documents and files get the same auth client that Cloud::auth() hands out, so a sign-in in a
    // test is the one their requests work with.
    Cloud::install(restAuth, new RestCloudDocuments(config, restAuth), new RestCloudFiles(config, restAuth));
    QVERIFY(Cloud::isReady());
}

void TestAccountFlowsRest::cleanup()
{
    // The reverse of init(): the clients go before the folder, whose destructor flushes the
    // preferences and uninstalls the app directories.
    Cloud::shutdown();
    m_dir.reset();
}

// Reads as the signed-in user, within the access rules. A failed read and a missing document both
// give an empty map, with a warning in the log that tells why.
QVariantMap TestAccountFlowsRest::userDocument(const QString &uid)
{
    const CloudDocumentResult read = QCoro::waitFor(docs()->get(userPath(uid)));
    if (!read.ok() || !read.document.exists) {
        qWarning() << "no user document:" << read.error;
        return {};
    }
    return read.document.data;
}

// Searches the emulator's list of codes from its end, so of several for one address the last
// listed is taken. The type is compared too, because the list can hold other mails, such as
// password resets. Gives an empty string when nothing matches or the reply is no JSON object.
QString TestAccountFlowsRest::verificationLink(const QString &email)
{
    HttpRequest request;
    request.url = QUrl(m_accounts.baseUrl() + u"/emulator/v1/projects/"_s + kProject + u"/oobCodes"_s);
    const HttpResponse response = QCoro::waitFor(HttpClient::instance().send(request));
    const QJsonArray codes = QJsonDocument::fromJson(response.body).object().value(u"oobCodes"_s).toArray();
    for (auto it = codes.end(); it != codes.begin();) {
        // The iterator steps back before it is read, so end() itself is never dereferenced, and an
        // empty list does not enter the loop.
        const QJsonObject code = (--it)->toObject();
        if (code.value(u"email"_s).toString().compare(email, Qt::CaseInsensitive) == 0
            && code.value(u"requestType"_s).toString() == "VERIFY_EMAIL"_L1)
            return code.value(u"oobLink"_s).toString();
    }
    return {};
}

// The address has to be that of the signed-in user: sendEmailVerification() takes none, and the
// argument only picks the link out of the emulator's list.
bool TestAccountFlowsRest::verifyAddress(const QString &email)
{
    if (!QCoro::waitFor(auth()->sendEmailVerification()).isEmpty())
        return false;
    HttpRequest click;
    click.url = QUrl(verificationLink(email));
    if (!QCoro::waitFor(HttpClient::instance().send(click)).ok())
        return false;
    // Following the link changes the account on the server only; reload() brings the change to
    // currentUser(), which is read only if the reload succeeded.
    return QCoro::waitFor(auth()->reload()).isEmpty() && auth()->currentUser()->emailVerified;
}

QStringList TestAccountFlowsRest::storedPaths(const QString &collection)
{
    HttpRequest request;
    // One request with room for 1000 documents; a further page would not be fetched.
    request.url = QUrl(m_firestore.baseUrl() + u"/v1/projects/"_s + kProject + u"/databases/(default)/documents/"_s
                       + collection + u"?pageSize=1000"_s);
    // The Firestore emulator lets this fixed token past the rules, so a document that the rules
    // merely hide is not taken for a deleted one.
    request.headers.append(qMakePair(QByteArray("Authorization"), QByteArray("Bearer owner")));
    const HttpResponse response = QCoro::waitFor(HttpClient::instance().send(request));
    if (!response.ok())
        qWarning() << "cannot list" << collection << response.status;
    const QString prefix = u"/documents/"_s;
    QStringList paths;
    const QJsonArray documents = QJsonDocument::fromJson(response.body).object().value(u"documents"_s).toArray();
    for (const QJsonValue &doc : documents) {
        const QString name = doc.toObject().value(u"name"_s).toString();
        // Cuts the name after the 11 characters of the prefix:
        // "projects/p/databases/(default)/documents/users/u1" becomes "users/u1", the form in
        // which the tests write their paths.
        paths.append(name.mid(name.indexOf(prefix) + prefix.size()));
    }
    return paths;
}

// Follows one user from anonymous to verified. Each step builds on the account and the document
// that the step before left, and the uid has to stay the same throughout.
void TestAccountFlowsRest::emailSignupFromAnonymousVerifiesAndSignsIn()
{
    // The anonymous user of a first launch, with its document.
    const CloudAuthResult anonymous = QCoro::waitFor(auth()->signInAnonymously());
    QVERIFY2(anonymous.ok(), qPrintable(anonymous.error));
    const QString uid = anonymous.user->uid;
    QCOMPARE(QCoro::waitFor(docs()->set(userPath(uid), {{u"doc_id"_s, uid}, {u"is_active"_s, qint64(0)}})), QString());

    // Sign-up links the e-mail to it: same uid, doc_id and is_active stay.
    const QString email = uniqueEmail(u"signup"_s);
    const CloudAuthResult linked = QCoro::waitFor(auth()->linkWithEmail(email, kPassword));
    QVERIFY2(linked.ok(), qPrintable(linked.error));
    QCOMPARE(linked.user->uid, uid);
    QCOMPARE(QCoro::waitFor(auth()->updateProfile(u"Amina Rahman"_s, std::nullopt)), QString());
    QCOMPARE(QCoro::waitFor(docs()->merge(
                 userPath(uid), toMap(AccountPayloads::signupLinkAnonymousDoc(email, u"Amina Rahman"_s, uid)))),
             QString());
    QVariantMap document = userDocument(uid);
    // Checked before is_active, because an empty map from a failed read would give 0 there as
    // well.
    QCOMPARE(document.value(u"doc_id"_s).toString(), uid);
    QCOMPARE(document.value(u"is_active"_s).toLongLong(), 0);
    // The payload takes the first name out of the full one: "Amina Rahman" gives "Amina".
    QCOMPARE(document.value(u"user_first_name"_s).toString(), u"Amina"_s);

    // Verification: the poll sees nothing until the mailed link is followed.
    QCOMPARE(QCoro::waitFor(auth()->sendEmailVerification()), QString());
    // The steps of verifyAddress() are written out here, because the state between sending the
    // mail and following its link is checked too.
    const QString link = verificationLink(email);
    QVERIFY(!link.isEmpty());
    QCOMPARE(QCoro::waitFor(auth()->reload()), QString());
    QVERIFY(!auth()->currentUser()->emailVerified);
    HttpRequest click;
    click.url = QUrl(link);
    QVERIFY(QCoro::waitFor(HttpClient::instance().send(click)).ok());
    QCOMPARE(QCoro::waitFor(auth()->reload()), QString());
    QVERIFY(auth()->currentUser()->emailVerified);
    // The payload is built from the copy read after linking, where is_active was still 0; the
    // merge has to turn it into 1.
    QCOMPARE(QCoro::waitFor(docs()->merge(userPath(uid), toMap(AccountPayloads::verifiedEmailUpdatedDoc(
                                                             document, u"Amina Rahman"_s, uid, email)))),
             QString());
    document = userDocument(uid);
    QCOMPARE(document.value(u"is_active"_s).toLongLong(), 1);
    QCOMPARE(document.value(u"doc_id"_s).toString(), uid);

    // A later sign-in finds the same user; its document needs no write.
    QCoro::waitFor(auth()->signOut());
    const CloudAuthResult again = QCoro::waitFor(auth()->signInWithEmail(email, kPassword));
    QVERIFY2(again.ok(), qPrintable(again.error));
    QCOMPARE(again.user->uid, uid);
    QVERIFY(again.user->emailVerified);
    document = userDocument(uid);
    // The stored document is both the base of the update and what the update is compared with, so
    // "not changed" means that the sign-in brought no new value.
    QVERIFY(!AccountPayloads::hasUserDocChanged(
        document, AccountPayloads::loginUpdatedUserDoc(document, email, u"Email"_s, std::nullopt, uid)));
    // A wrong password gives the same code as an address without an account, which the deletion
    // test meets at its end.
    QCOMPARE(QCoro::waitFor(auth()->signInWithEmail(email, u"wrong-pass-1"_s)).error, u"invalid-credential"_s);
}

void TestAccountFlowsRest::googleSignInMakesTheUserOnce()
{
    // Account and token are made locally from an address, so no sign-in page is involved. The
    // address has to be unused, or isNewUser would be false at the first sign-in.
    const auto account = DesktopIdentityProvider::accountFor(uniqueEmail(u"google"_s));
    const QString token = DesktopIdentityProvider::tokenFor(u"google.com"_s, account);
    const CloudAuthResult first = QCoro::waitFor(auth()->signInWithIdp(u"google.com"_s, token));
    QVERIFY2(first.ok(), qPrintable(first.error));
    QVERIFY(first.isNewUser);
    const QString uid = first.user->uid;
    // The photo address already ends in the s320 form that LoginState::googlePhoto320() asks for.
    const auto profile = AccountPayloads::googleUserDoc(account.googleName, account.email, u"https://example.com/a=s320"_s, uid);
    QCOMPARE(QCoro::waitFor(docs()->set(userPath(uid), toMap(profile))), QString());
    QCOMPARE(userDocument(uid).value(u"login_type"_s).toString(), u"Google"_s);

    QCoro::waitFor(auth()->signOut());
    // The same token stands for the same Google account, so it has to lead back to the first uid.
    const CloudAuthResult second = QCoro::waitFor(auth()->signInWithIdp(u"google.com"_s, token));
    QVERIFY2(second.ok(), qPrintable(second.error));
    QVERIFY(!second.isNewUser);
    QCOMPARE(second.user->uid, uid);
    const QVariantMap stored = userDocument(uid);
    QVERIFY(!AccountPayloads::hasUserDocChanged(
        stored, AccountPayloads::loginUpdatedUserDoc(stored, account.email, u"Google"_s, std::nullopt, uid)));
}

// Works with two users: one owns a single tasbih, the other a user document, a tasbih, a
// favourite, a chat room with a message and a photo. Only the second is removed, so the test shows
// both that enough is deleted and that not too much is.
void TestAccountFlowsRest::deletionLeavesNothingOfTheUser()
{
    // Another user's tasbih, which must survive.
    const QString otherEmail = uniqueEmail(u"other"_s);
    QVERIFY(QCoro::waitFor(auth()->createUserWithEmail(otherEmail, kPassword)).ok());
    QVERIFY(verifyAddress(otherEmail));
    const QString other = auth()->currentUser()->uid;
    // Written while the other user is still signed in and verified, as its owner would.
    QCOMPARE(QCoro::waitFor(docs()->set(u"tasbih_data/"_s + other, {{u"userID"_s, other}})), QString());
    QCoro::waitFor(auth()->signOut());

    const QString email = uniqueEmail(u"delete"_s);
    QVERIFY(QCoro::waitFor(auth()->createUserWithEmail(email, kPassword)).ok());
    QVERIFY(verifyAddress(email));
    const QString uid = auth()->currentUser()->uid;
    QCOMPARE(QCoro::waitFor(docs()->set(userPath(uid), toMap(AccountPayloads::activeUserDoc(email, u"Email"_s, uid)))),
             QString());
    // The checks after the removal filter paths by uid, so an owned document has to carry the uid
    // in its path to be noticed if it stays behind.
    const QString room = u"chatroomTest/room-"_s + uid;
    // Documents as the app writes them (the hosted rules take no other shape).
    const QList<QPair<QString, QVariantMap>> owned = {
        {u"tasbih_data/t-"_s + uid, CloudValue::toFields(TasbihModel::create(u"SubhanAllah"_s, 33, uid).toDictionary())},
        {u"quran_favorites/"_s + QuranFavoritesManager::documentId(uid, u"2-255"_s),
         CloudValue::toFields(QuranFavoritesManager::favoriteDoc(u"2"_s, uid, 255))},
        {room, {{u"sender_uuid"_s, uid}}},
        {room + u"/messages/m1"_s, {{u"sender_uuid"_s, uid}, {u"message"_s, u"Salam"_s}}},
    };
    // Written in the order of the list, so the room exists before its message.
    for (const auto &[path, data] : owned)
        QCOMPARE(QCoro::waitFor(docs()->set(path, data)), QString());
    const QString photo = AccountDataRemoval::photoPath(uid);
    QCOMPARE(QCoro::waitFor(Cloud::files()->upload(photo, QByteArray("\xff\xd8\xff\xd9"), u"image/jpeg"_s)), QString());
    // Shows that the photo was there, without which its absence further down would prove nothing.
    QVERIFY(m_files->hasObject(photo));

    // The data goes before the account: the documents and files clients work through the same auth
    // client, and after deleteCurrentUser() there is no user left to act for.
    QCOMPARE(QCoro::waitFor(AccountDataRemoval::removeAll(uid)), 0);
    QCOMPARE(QCoro::waitFor(auth()->deleteCurrentUser()), QString());
    QVERIFY(!auth()->currentUser());

    QCOMPARE(storedPaths(u"users"_s).filter(uid), QStringList());
    // The whole list is compared, which shows at once that the deleted user's tasbih is gone and
    // the other's is kept. This needs tasbih_data to stay untouched by the other tests, since they
    // share the emulator.
    QCOMPARE(storedPaths(u"tasbih_data"_s), QStringList{u"tasbih_data/"_s + other});
    QCOMPARE(storedPaths(u"quran_favorites"_s).filter(uid), QStringList());
    QCOMPARE(storedPaths(u"chatroomTest"_s).filter(uid), QStringList());
    // Firestore keeps the subcollections of a deleted document, so the messages need a check of
    // their own.
    QCOMPARE(storedPaths(room + u"/messages"_s), QStringList());
    QVERIFY(!m_files->hasObject(photo));
    QCOMPARE(QCoro::waitFor(auth()->signInWithEmail(email, kPassword)).error, u"invalid-credential"_s);
    // What follows a deletion: a fresh anonymous user.
    const CloudAuthResult anonymous = QCoro::waitFor(auth()->signInAnonymously());
    QVERIFY2(anonymous.ok(), qPrintable(anonymous.error));
    QVERIFY(anonymous.user->uid != uid);
}

SUMAVEL_TEST_MAIN(TestAccountFlowsRest)
#include "tst_account_flows_rest.moc"
