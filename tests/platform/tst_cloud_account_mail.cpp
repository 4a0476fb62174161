// The account operations behind the sign-up, verification, password reset,
// provider sign-in, profile editing and deletion screens, on the embedded
// backend and over REST against the official accounts emulator (started
// here; its mailed codes are read from the emulator). Without the emulator
// the REST rows are skipped, naming the tool.
#include "fakes/test_main.h"
#include "fakes/cloud_emulators.h"
#include "fakes/fake_clock.h"
#include "fakes/test_support.h"
#include "platform/cloud/cloud.h"
#include "platform/cloud/cloud_backend.h"
#include "platform/cloud/embedded_cloud_auth.h"
#include "platform/cloud/embedded_cloud_documents.h"
#include "platform/cloud/embedded_cloud_files.h"
#include "platform/cloud/rest_cloud_auth.h"
#include "platform/cloud/rest_cloud_documents.h"
#include "platform/cloud/rest_cloud_files.h"
#include "platform/http_client.h"
#include "platform/identity_provider.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QUuid>
#include <QtTest>
#include <qcoro/qcorotask.h>

using namespace Qt::StringLiterals;

using TestAccounts::kPassword;
using TestAccounts::kProject;
using TestAccounts::uniqueEmail;

// Runs the account operations against two implementations of CloudAuth. The global rows "embedded"
// and "rest" choose one, init() installs it behind Cloud, and the tests then call the same
// interface for both. Mailed codes are where the two differ: mailedLink() finds a link in the
// outbox folder or asks the emulator for it, and followLink() opens it. Time comes from a
// FakeClock that tests move forward to reach a limit. Each row gets its own data directory and
// clock, which cleanup() removes after shutting the cloud down. Tests of rules that only the
// embedded backend keeps skip the REST row.
class TestCloudAccountMail : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data();
    void initTestCase();
    void init();
    void cleanup();

    void verificationLinkVerifiesOnce();
    void resetMailsKnownAddressesOnly();
    void profileNameAndPhoto();
    void providerSignInReportsNewUsers();
    void deletionNeedsARecentSignIn();
    void embeddedLimitsAndRefusals();
    void providerTakesOverAnUnverifiedAccount_data();
    void providerTakesOverAnUnverifiedAccount();
    void mailedLinksExpire_data();
    void mailedLinksExpire();
    void newPasswordEndsSessionsAndVoidsOlderLinks();
    void unknownAddressCostsAHash();
    void mailDateHasANumericOffset();
    void passwordsAreHashedAside_data();
    void passwordsAreHashedAside();

private:
    bool rest() const;
    CloudAuth *auth() const { return Cloud::auth(); }
    // The link of the newest mail of a kind sent to the address.
    QString mailedLink(const QString &email, const QString &mode);
    // Sets no password, so it serves verification links; the reset tests call applyActionLink()
    // with a password themselves.
    bool followLink(const QString &link);

    // The sessions the embedded store keeps for an account.
    static int sessionsOf(const QString &uid);
    // Whether a device holding this saved session file is signed in on start.
    static bool sessionFileSignsIn(const QByteArray &saved);
    // Gives an empty array when the file cannot be opened, so callers check the copy for content
    // before relying on it.
    static QByteArray readSessionFile();

    std::unique_ptr<TestDataDir> m_dir;
    // Made once for all rows. HttpClient gets only a plain pointer to it, so it has to live as
    // long as the tests send requests.
    std::unique_ptr<DesktopHttpClient> m_http;
    // Installed as the app's clock while it lives, and uninstalled by its destructor. Reset the
    // old one before making a new one.
    std::unique_ptr<FakeClock> m_clock;
    CloudEmulator m_accounts;
};

void TestCloudAccountMail::initTestCase_data()
{
    // QtTest runs each test once for every global row, combined with the test's own rows: the six
    // rows of mailedLinksExpire() make twelve runs, of which the six REST ones skip.
    QTest::addColumn<QString>("backend");
    QTest::newRow("embedded") << u"embedded"_s;
    QTest::newRow("rest") << u"rest"_s;
}

void TestCloudAccountMail::initTestCase()
{
    m_http = std::make_unique<DesktopHttpClient>();
    HttpClient::setInstance(m_http.get());
    // A missing emulator is only a warning here, since a failure would stop the embedded rows too.
    // init() skips the REST rows one by one.
    if (!m_accounts.startAuth(kProject))
        qWarning().noquote() << "REST rows skipped:" << m_accounts.skipReason();
}

bool TestCloudAccountMail::rest() const
{
    // Reads the global table, so it also works inside tests that have columns of their own.
    QFETCH_GLOBAL(QString, backend);
    return backend == "rest"_L1;
}

void TestCloudAccountMail::init()
{
    // A row that failed in init() gets no cleanup(): drop its clock before the
    // new one is installed, or its destructor would uninstall the new one.
    m_clock.reset();
    // The directory and the clock are in place before the cloud starts, so the backend begins with
    // this row's data and time.
    m_dir = std::make_unique<TestDataDir>();
    m_clock = std::make_unique<FakeClock>(QDateTime::currentDateTime());
    if (!rest()) {
        CloudBackend::setStorePath({});
        QString error;
        QVERIFY2(Cloud::initialize(&error), qPrintable(error));
        return;
    }
    if (!m_accounts.isRunning()) {
        // QtTest runs no cleanup() after a skip in init().
        cleanup();
        QSKIP(qPrintable(m_accounts.skipReason()));
    }
    RestCloudConfig config;
    config.project = kProject;
    config.apiKey = u"fake-api-key"_s;
    config.bucket = u"demo-sumavel.appspot.com"_s;
    // All three addresses point at the one emulator, but only its accounts service is started, so
    // tests here must keep to account operations.
    config.authUrl = QUrl(m_accounts.baseUrl() + u"/identitytoolkit.googleapis.com/v1"_s);
    config.firestoreUrl = QUrl(m_accounts.baseUrl() + u"/v1"_s);
    config.storageUrl = QUrl(m_accounts.baseUrl() + u"/v0"_s);
    // Made first because the documents and files clients are both built on this same auth object.
    auto *restAuth = new RestCloudAuth(config);
    Cloud::install(restAuth, new RestCloudDocuments(config, restAuth), new RestCloudFiles(config, restAuth));
}

void TestCloudAccountMail::cleanup()
{
    // The order matters: the cloud stops while its clock and directory still exist, and the
    // database is closed before the directory that holds it is removed.
    Cloud::shutdown();
    CloudBackend::instance().close();
    m_clock.reset();
    m_dir.reset();
}

QString TestCloudAccountMail::mailedLink(const QString &email, const QString &mode)
{
    if (!rest()) {
        QDir outbox(EmbeddedCloudAuth::outboxPath());
        // The mode is part of the file name. The list is sorted by name and read from the end,
        // which finds the newest mail first as long as the names sort by time of sending.
        const QStringList mails = outbox.entryList({u"auth-"_s + mode + u"-*.eml"_s}, QDir::Files, QDir::Name);
        for (auto it = mails.crbegin(); it != mails.crend(); ++it) {
            QFile file(outbox.filePath(*it));
            file.open(QIODevice::ReadOnly);
            const QString text = QString::fromUtf8(file.readAll());
            if (text.contains(u"To: "_s + email.toLower()))
                return QRegularExpression(u"sumavel-auth://\\S+"_s).match(text).captured(0);
        }
        // An empty text means that no such mail was sent, which the test of unknown addresses
        // relies on.
        return {};
    }
    // The emulator keeps every code it would have mailed.
    HttpRequest request;
    request.url = QUrl(m_accounts.baseUrl() + u"/emulator/v1/projects/"_s + kProject + u"/oobCodes"_s);
    const HttpResponse response = QCoro::waitFor(HttpClient::instance().send(request));
    const QJsonArray codes = QJsonDocument::fromJson(response.body).object().value(u"oobCodes"_s).toArray();
    // The emulator has its own names for the two kinds of mail. Any mode other than "verifyEmail"
    // is taken as a password reset.
    const QString type = mode == "verifyEmail"_L1 ? u"VERIFY_EMAIL"_s : u"PASSWORD_RESET"_s;
    // Searches from the last code to the first. The iterator steps back before it is read, because
    // end() is not an element: three codes are read as 2, 1, 0, and an empty list is not entered.
    for (auto it = codes.end(); it != codes.begin();) {
        const QJsonObject code = (--it)->toObject();
        if (code.value(u"email"_s).toString().compare(email, Qt::CaseInsensitive) == 0
            && code.value(u"requestType"_s).toString() == type)
            return code.value(u"oobLink"_s).toString();
    }
    return {};
}

bool TestCloudAccountMail::followLink(const QString &link)
{
    // The embedded call returns an error text, so empty means that the link was accepted. Over
    // REST the link is a web address, and a successful response to it counts as accepted.
    if (!rest())
        return EmbeddedCloudAuth::applyActionLink(QUrl(link)).isEmpty();
    HttpRequest request;
    request.url = QUrl(link);
    return QCoro::waitFor(HttpClient::instance().send(request)).ok();
}

void TestCloudAccountMail::verificationLinkVerifiesOnce()
{
    const QString email = uniqueEmail(u"verify"_s);
    const CloudAuthResult created = QCoro::waitFor(auth()->createUserWithEmail(email, kPassword));
    QVERIFY2(created.ok(), qPrintable(created.error));
    QVERIFY(!created.user->emailVerified);
    QCOMPARE(QCoro::waitFor(auth()->sendEmailVerification()), QString());
    const QString link = mailedLink(email, u"verifyEmail"_s);
    QVERIFY(!link.isEmpty());
    // Sending the mail must not verify the address by itself, so the flag is read from the backend
    // once before the link is followed.
    QCOMPARE(QCoro::waitFor(auth()->reload()), QString());
    QVERIFY(!auth()->currentUser()->emailVerified);
    QVERIFY(followLink(link));
    // The link is followed outside the auth object, so the changed account has to be fetched
    // before its flag is read.
    QCOMPARE(QCoro::waitFor(auth()->reload()), QString());
    QVERIFY(auth()->currentUser()->emailVerified);
    // The first use has spent the code. Only the embedded call returns an error text that can be
    // compared.
    if (!rest())
        QCOMPARE(EmbeddedCloudAuth::applyActionLink(QUrl(link)), u"invalid-action-code"_s);
    // Signing in again keeps the verified flag.
    QCoro::waitFor(auth()->signOut());
    const CloudAuthResult again = QCoro::waitFor(auth()->signInWithEmail(email, kPassword));
    QVERIFY(again.ok() && again.user->emailVerified);
}

void TestCloudAccountMail::resetMailsKnownAddressesOnly()
{
    const QString email = uniqueEmail(u"reset"_s);
    QVERIFY(QCoro::waitFor(auth()->createUserWithEmail(email, kPassword)).ok());
    QCoro::waitFor(auth()->signOut());
    // An unknown address answers like a known one.
    const QString unknown = uniqueEmail(u"nobody"_s);
    QCOMPARE(QCoro::waitFor(auth()->sendPasswordResetEmail(unknown)), QString());
    // The difference shows only in the mails. A different answer to the caller would tell anyone
    // who asks which addresses have an account.
    QVERIFY(mailedLink(unknown, u"resetPassword"_s).isEmpty());
    QCOMPARE(QCoro::waitFor(auth()->sendPasswordResetEmail(email)), QString());
    const QString link = mailedLink(email, u"resetPassword"_s);
    QVERIFY(!link.isEmpty());
    if (rest())
        return; // the new password is chosen on the service's own page
    // A password that is refused must not use up the code: the next line applies the same link
    // with success.
    QCOMPARE(EmbeddedCloudAuth::applyActionLink(QUrl(link), u"short"_s), u"weak-password"_s);
    QCOMPARE(EmbeddedCloudAuth::applyActionLink(QUrl(link), u"new-secret-2"_s), QString());
    QCOMPARE(QCoro::waitFor(auth()->signInWithEmail(email, kPassword)).error, u"invalid-credential"_s);
    QVERIFY(QCoro::waitFor(auth()->signInWithEmail(email, u"new-secret-2"_s)).ok());
}

void TestCloudAccountMail::profileNameAndPhoto()
{
    QVERIFY(QCoro::waitFor(auth()->createUserWithEmail(uniqueEmail(u"profile"_s), kPassword)).ok());
    // std::nullopt leaves a field as it is. The name and the photo are set by separate calls, and
    // the second must not erase the name.
    QCOMPARE(QCoro::waitFor(auth()->updateProfile(u"Amina Rahman"_s, std::nullopt)), QString());
    QCOMPARE(QCoro::waitFor(auth()->updateProfile(std::nullopt, u"https://example.com/p.jpg"_s)), QString());
    QCOMPARE(QCoro::waitFor(auth()->reload()), QString());
    QCOMPARE(auth()->currentUser()->displayName, u"Amina Rahman"_s);
    QCOMPARE(auth()->currentUser()->photoUrl, u"https://example.com/p.jpg"_s);
    // An empty address that is present removes the photo, where std::nullopt would keep it. The
    // name has to survive this as well.
    QCOMPARE(QCoro::waitFor(auth()->updateProfile(std::nullopt, QString())), QString());
    QCOMPARE(QCoro::waitFor(auth()->reload()), QString());
    QCOMPARE(auth()->currentUser()->photoUrl, QString());
    QCOMPARE(auth()->currentUser()->displayName, u"Amina Rahman"_s);
}

void TestCloudAccountMail::providerSignInReportsNewUsers()
{
    const DesktopIdentityProvider::TestAccount account = DesktopIdentityProvider::accountFor(uniqueEmail(u"google"_s));
    const QString token = DesktopIdentityProvider::tokenFor(u"google.com"_s, account);
    const CloudAuthResult first = QCoro::waitFor(auth()->signInWithIdp(u"google.com"_s, token));
    QVERIFY2(first.ok(), qPrintable(first.error));
    QVERIFY(first.isNewUser);
    QVERIFY(first.user->providerIds.contains(u"google.com"_s));
    // The account keeps the address in lower case, however the provider spells it.
    QCOMPARE(first.user->email, account.email.toLower());
    QCoro::waitFor(auth()->signOut());
    // The same token is used again after signing out. It has to lead to the existing account, with
    // the same uid, and not to a second one.
    const CloudAuthResult second = QCoro::waitFor(auth()->signInWithIdp(u"google.com"_s, token));
    QVERIFY2(second.ok(), qPrintable(second.error));
    QVERIFY(!second.isNewUser);
    QCOMPARE(second.user->uid, first.user->uid);
    // Unlinking must leave the user signed in: the next line reads currentUser() without checking
    // it.
    QCOMPARE(QCoro::waitFor(auth()->unlink(u"google.com"_s)), QString());
    QVERIFY(!auth()->currentUser()->providerIds.contains(u"google.com"_s));
}

void TestCloudAccountMail::deletionNeedsARecentSignIn()
{
    const QString email = uniqueEmail(u"delete"_s);
    QVERIFY(QCoro::waitFor(auth()->createUserWithEmail(email, kPassword)).ok());
    // A sign-in counts as recent for 300 seconds. At 301 the deletion is refused and the user
    // stays signed in; after a new sign-in, exactly 300 is still accepted.
    m_clock->advance(5 * 60 + 1);
    QCOMPARE(QCoro::waitFor(auth()->deleteCurrentUser()), u"requires-recent-login"_s);
    QVERIFY(auth()->currentUser());
    QVERIFY(QCoro::waitFor(auth()->signInWithEmail(email, kPassword)).ok());
    m_clock->advance(5 * 60);
    QCOMPARE(QCoro::waitFor(auth()->deleteCurrentUser()), QString());
    QVERIFY(!auth()->currentUser());
    // A deleted account is refused with the same error as a wrong password.
    QCOMPARE(QCoro::waitFor(auth()->signInWithEmail(email, kPassword)).error, u"invalid-credential"_s);
}

void TestCloudAccountMail::embeddedLimitsAndRefusals()
{
    if (rest())
        QSKIP("the emulator neither limits mails nor checks token signatures");
    const QString email = uniqueEmail(u"limit"_s);
    QVERIFY(QCoro::waitFor(auth()->createUserWithEmail(email, kPassword)).ok());
    // The full allowance goes through and the next mail is refused. Moving the clock by 3601
    // seconds puts the earlier mails outside the hour, so sending works again.
    for (int i = 0; i < CloudAuth::kMailsPerHour; ++i)
        QCOMPARE(QCoro::waitFor(auth()->sendEmailVerification()), QString());
    QCOMPARE(QCoro::waitFor(auth()->sendEmailVerification()), u"too-many-requests"_s);
    m_clock->advance(3601);
    QCOMPARE(QCoro::waitFor(auth()->sendEmailVerification()), QString());
    QCoro::waitFor(auth()->signOut());

    // Tokens for another client, or past their hour, are refused.
    const auto account = DesktopIdentityProvider::accountFor(uniqueEmail(u"idp"_s));
    // Made for Apple but presented as a Google token below.
    const QString appleToken = DesktopIdentityProvider::tokenFor(u"apple.com"_s, account);
    QCOMPARE(QCoro::waitFor(auth()->signInWithIdp(u"google.com"_s, appleToken)).error, u"invalid-credential"_s);
    const QString googleToken = DesktopIdentityProvider::tokenFor(u"google.com"_s, account);
    // The token is refused at the full hour already, unlike the deletion limit above, where the
    // last second still counts.
    m_clock->advance(3600);
    QCOMPARE(QCoro::waitFor(auth()->signInWithIdp(u"google.com"_s, googleToken)).error, u"invalid-credential"_s);
    QVERIFY(!auth()->currentUser());
}

int TestCloudAccountMail::sessionsOf(const QString &uid)
{
    // Reads the store's own table, since CloudAuth does not tell how many devices are signed in.
    QSqlQuery query(CloudBackend::instance().database());
    query.prepare(u"SELECT COUNT(*) FROM sessions WHERE uid = ?"_s);
    query.addBindValue(uid);
    // A failed query gives -1, which cannot be mistaken for an account without sessions.
    return query.exec() && query.next() ? query.value(0).toInt() : -1;
}

QByteArray TestCloudAccountMail::readSessionFile()
{
    QFile file(EmbeddedCloudAuth::sessionFilePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool TestCloudAccountMail::sessionFileSignsIn(const QByteArray &saved)
{
    QFile file(EmbeddedCloudAuth::sessionFilePath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(saved) != saved.size())
        return false;
    // Closing writes out the buffered bytes before the new auth object reads the file.
    file.close();
    // Constructing the object does what an app start does: it signs in from the saved file. The
    // file in place before is overwritten, so callers copy any session they need later.
    EmbeddedCloudAuth device;
    return device.currentUser().has_value();
}

void TestCloudAccountMail::providerTakesOverAnUnverifiedAccount_data()
{
    QTest::addColumn<bool>("verified");
    QTest::newRow("unverified password account") << false;
    QTest::newRow("verified password account") << true;
}

void TestCloudAccountMail::providerTakesOverAnUnverifiedAccount()
{
    QFETCH(bool, verified);
    if (rest())
        QSKIP("the embedded backend's own account rules");
    // Someone registers the address first, with a password; a reset link
    // of theirs is pending, and their device stays signed in.
    const QString email = uniqueEmail(u"victim"_s);
    const CloudAuthResult first = QCoro::waitFor(auth()->createUserWithEmail(email, kPassword));
    QVERIFY(first.ok());
    const QString uid = first.user->uid;
    if (verified) {
        QCOMPARE(QCoro::waitFor(auth()->sendEmailVerification()), QString());
        QVERIFY(followLink(mailedLink(email, u"verifyEmail"_s)));
    }
    QCOMPARE(QCoro::waitFor(auth()->sendPasswordResetEmail(email)), QString());
    const QString pendingReset = mailedLink(email, u"resetPassword"_s);
    QVERIFY(!pendingReset.isEmpty());
    // This copy of the session file stands for the first device, to be tried again after the owner
    // has signed in.
    const QByteArray firstDevice = readSessionFile();
    QVERIFY(!firstDevice.isEmpty());

    // The owner of the address signs in with Google on another device.
    QVERIFY(QFile::remove(EmbeddedCloudAuth::sessionFilePath()));
    // The backup is removed too, or the new auth object could find the first device's session
    // there.
    QVERIFY(QFile::remove(EmbeddedCloudAuth::sessionBackupPath()));
    // A second auth object on the same store acts as the other device, while auth() remains the
    // first one.
    EmbeddedCloudAuth owner;
    QVERIFY(!owner.currentUser());
    const auto account = DesktopIdentityProvider::accountFor(email);
    const CloudAuthResult claimed =
        QCoro::waitFor(owner.signInWithIdp(u"google.com"_s, DesktopIdentityProvider::tokenFor(u"google.com"_s, account)));
    QVERIFY2(claimed.ok(), qPrintable(claimed.error));
    QCOMPARE(claimed.user->uid, uid); // one account per address
    QVERIFY(claimed.user->emailVerified);
    // The password stays a way to sign in only if the address was verified before the provider
    // sign-in.
    QCOMPARE(claimed.user->providerIds.contains(u"password"_s), verified);
    QVERIFY(claimed.user->providerIds.contains(u"google.com"_s));
    // Copied now, because the checks below write other sessions over the file.
    const QByteArray ownerDevice = readSessionFile();

    // Unverified: the first registrant keeps no way in.
    QCOMPARE(sessionsOf(uid), verified ? 2 : 1);
    // From here on "verified" is also the expected result. A verified account keeps both sessions
    // and its pending link; an unverified one keeps only the owner's session.
    QCOMPARE(sessionFileSignsIn(firstDevice), verified);
    // In the verified row this sets the password "taken-back-1", which the sign-in below then
    // uses. In the other row the link is void, so the original password is tried.
    QCOMPARE(EmbeddedCloudAuth::applyActionLink(QUrl(pendingReset), u"taken-back-1"_s).isEmpty(), verified);
    EmbeddedCloudAuth firstAgain;
    const CloudAuthResult password = QCoro::waitFor(firstAgain.signInWithEmail(email, verified ? u"taken-back-1"_s : kPassword));
    QCOMPARE(password.ok(), verified);
    if (!verified) {
        QCOMPARE(password.error, u"invalid-credential"_s);
        // Checked only here because in the verified row the reset has just set a new password,
        // which ends the account's sessions.
        QVERIFY(sessionFileSignsIn(ownerDevice)); // the owner's own session stays
    }
}

void TestCloudAccountMail::mailedLinksExpire_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<qint64>("age");
    QTest::addColumn<QString>("outcome");
    const qint64 day = 24 * 3600;
    // The rows lie one second on either side of each limit: 3599 and 3601 for a reset, 259199 and
    // 259201 for a verification (three days are 259200 seconds).
    QTest::newRow("reset link within the hour") << u"resetPassword"_s << qint64(3599) << QString();
    QTest::newRow("reset link after the hour") << u"resetPassword"_s << qint64(3601) << u"expired-action-code"_s;
    // Even a very old link has to be reported as expired, not as an unknown code.
    QTest::newRow("reset link 400 days old") << u"resetPassword"_s << 400 * day << u"expired-action-code"_s;
    QTest::newRow("verification within three days") << u"verifyEmail"_s << 3 * day - 1 << QString();
    QTest::newRow("verification after three days") << u"verifyEmail"_s << 3 * day + 1 << u"expired-action-code"_s;
    QTest::newRow("verification 400 days old") << u"verifyEmail"_s << 400 * day << u"expired-action-code"_s;
}

void TestCloudAccountMail::mailedLinksExpire()
{
    QFETCH(QString, mode);
    QFETCH(qint64, age);
    QFETCH(QString, outcome);
    if (rest())
        QSKIP("the emulator's links do not follow the app's clock");
    const QString email = uniqueEmail(u"expiry"_s);
    QVERIFY(QCoro::waitFor(auth()->createUserWithEmail(email, kPassword)).ok());
    const QString sent = mode == "resetPassword"_L1 ? QCoro::waitFor(auth()->sendPasswordResetEmail(email))
                                                     : QCoro::waitFor(auth()->sendEmailVerification());
    QCOMPARE(sent, QString());
    const QString link = mailedLink(email, mode);
    QVERIFY(!link.isEmpty());
    m_clock->advance(age);
    // The password is passed for both kinds of link. For a verification it must have no effect,
    // which the sign-in below proves by using the original one.
    QCOMPARE(EmbeddedCloudAuth::applyActionLink(QUrl(link), u"new-secret-3"_s), outcome);
    // An expired link changed nothing.
    QCoro::waitFor(auth()->signOut());
    // Only a reset link used in time changes the password; in the five other rows the original one
    // must still work.
    const CloudAuthResult again = QCoro::waitFor(auth()->signInWithEmail(
        email, outcome.isEmpty() && mode == "resetPassword"_L1 ? u"new-secret-3"_s : kPassword));
    QVERIFY2(again.ok(), qPrintable(again.error));
    // Only a verification link used in time sets the flag, so a reset in time must leave the
    // address unverified.
    QCOMPARE(again.user->emailVerified, outcome.isEmpty() && mode == "verifyEmail"_L1);
}

void TestCloudAccountMail::newPasswordEndsSessionsAndVoidsOlderLinks()
{
    if (rest())
        QSKIP("the embedded backend's own account rules");
    const QString email = uniqueEmail(u"sessions"_s);
    const CloudAuthResult created = QCoro::waitFor(auth()->createUserWithEmail(email, kPassword));
    QVERIFY(created.ok());
    const QByteArray signedInDevice = readSessionFile();
    QCOMPARE(QCoro::waitFor(auth()->sendPasswordResetEmail(email)), QString());
    const QString older = mailedLink(email, u"resetPassword"_s);
    // The minute between the two mails lets mailedLink() tell the newer from the older, as it goes
    // by the order of the file names.
    m_clock->advance(60);
    QCOMPARE(QCoro::waitFor(auth()->sendPasswordResetEmail(email)), QString());
    const QString newer = mailedLink(email, u"resetPassword"_s);
    QVERIFY(!older.isEmpty() && newer != older);

    QCOMPARE(EmbeddedCloudAuth::applyActionLink(QUrl(newer), u"new-secret-4"_s), QString());
    // The reset ends all sessions, including that of the device on which it was requested.
    QCOMPARE(sessionsOf(created.user->uid), 0);
    // The device that was signed in finds itself signed out.
    QCOMPARE(QCoro::waitFor(auth()->reload()), u"user-token-expired"_s);
    QVERIFY(!auth()->currentUser());
    // Putting the old session file back does not help either, because the store no longer has its
    // session.
    QVERIFY(!sessionFileSignsIn(signedInDevice));
    // The older link no longer sets a password.
    QCOMPARE(EmbeddedCloudAuth::applyActionLink(QUrl(older), u"attacker-5"_s), u"invalid-action-code"_s);
    QCOMPARE(QCoro::waitFor(auth()->signInWithEmail(email, u"attacker-5"_s)).error, u"invalid-credential"_s);
    QVERIFY(QCoro::waitFor(auth()->signInWithEmail(email, u"new-secret-4"_s)).ok());
}

void TestCloudAccountMail::unknownAddressCostsAHash()
{
    if (rest())
        QSKIP("the hashing of the embedded backend");
    const QString email = uniqueEmail(u"known"_s);
    QVERIFY(QCoro::waitFor(auth()->createUserWithEmail(email, kPassword)).ok());
    QCoro::waitFor(auth()->signOut());
    // An account made by the provider alone has no password to compare with, yet its refusal must
    // cost the same work.
    const auto google = DesktopIdentityProvider::accountFor(uniqueEmail(u"provideronly"_s));
    QVERIFY(QCoro::waitFor(auth()->signInWithIdp(u"google.com"_s, DesktopIdentityProvider::tokenFor(u"google.com"_s, google))).ok());
    QCoro::waitFor(auth()->signOut());
    // Each refusal hashes the password once, whether the address has a
    // password account, a provider account or none.
    for (const QString &address : {email, google.email, uniqueEmail(u"unknown"_s)}) {
        // The counter runs on through the whole process, so it is read anew for each address and
        // only the difference is compared.
        const quint64 before = EmbeddedCloudAuth::passwordHashCount();
        QCOMPARE(QCoro::waitFor(auth()->signInWithEmail(address, u"wrong-password"_s)).error, u"invalid-credential"_s);
        // One hash in each case keeps the refusals about equally slow. A quicker answer for an
        // unknown address would show that it has no account.
        QCOMPARE(EmbeddedCloudAuth::passwordHashCount(), before + 1);
    }
}

// The Date header in the form of RFC 5322: the zone as its offset in
// digits, whatever the clock's zone calls itself ("PKT").
void TestCloudAccountMail::mailDateHasANumericOffset()
{
    if (rest())
        QSKIP("the hosted service sends its own mails");
    const QTimeZone karachi("Asia/Karachi");
    // As in init(), the old clock has to go first: assigning directly would construct the new one
    // and then let the old destructor uninstall it.
    m_clock.reset();
    m_clock = std::make_unique<FakeClock>(QDateTime(QDate(2026, 3, 5), QTime(15, 8, 30), karachi), karachi);
    const QString email = uniqueEmail(u"date"_s);
    QVERIFY(QCoro::waitFor(auth()->createUserWithEmail(email, kPassword)).ok());
    QCOMPARE(QCoro::waitFor(auth()->sendEmailVerification()), QString());
    const QStringList mails = QDir(EmbeddedCloudAuth::outboxPath()).entryList({u"auth-verifyEmail-*.eml"_s}, QDir::Files);
    // The outbox belongs to this row alone, so the one mail found is the one just sent.
    QCOMPARE(mails.size(), 1);
    QFile file(QDir(EmbeddedCloudAuth::outboxPath()).filePath(mails.first()));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray mail = file.readAll();
    // The line breaks on both sides make sure that the header is a whole line with nothing after
    // the offset. Karachi is five hours ahead of UTC, hence +0500.
    QVERIFY2(mail.contains("\r\nDate: Thu, 05 Mar 2026 15:08:30 +0500\r\n"), mail.constData());
}

// A password is stretched on a worker: the call returns to the event loop
// at once (the screen draws its spinner meanwhile) and finishes later.
void TestCloudAccountMail::passwordsAreHashedAside_data()
{
    QTest::addColumn<QString>("call");
    QTest::newRow("sign-up") << u"signUp"_s;
    QTest::newRow("sign-in") << u"signIn"_s;
    QTest::newRow("sign-in, unknown address") << u"unknown"_s;
    QTest::newRow("anonymous account linked") << u"link"_s;
}

void TestCloudAccountMail::passwordsAreHashedAside()
{
    QFETCH(QString, call);
    if (rest())
        QSKIP("the hosted service hashes on its side");
    const QString email = uniqueEmail(u"aside"_s);
    // Signing in needs an existing account and linking needs an anonymous user. The other two rows
    // start with neither.
    if (call == u"signIn"_s) {
        QVERIFY(QCoro::waitFor(auth()->createUserWithEmail(email, kPassword)).ok());
        QCoro::waitFor(auth()->signOut());
    } else if (call == u"link"_s) {
        QVERIFY(QCoro::waitFor(auth()->signInAnonymously()).ok());
    }
    // Read after the preparation, because creating the account for the sign-in row hashes a
    // password too.
    const quint64 before = EmbeddedCloudAuth::passwordHashCount();
    // A QCoro task starts running when it is called and returns here at its first suspension.
    QCoro::Task<CloudAuthResult> task = call == u"signUp"_s ? auth()->createUserWithEmail(email, kPassword)
        : call == u"link"_s                                ? auth()->linkWithEmail(email, kPassword)
                                                            : auth()->signInWithEmail(email, kPassword);
    // Hashing on the calling thread would have finished the task by now. Not being ready shows
    // that the work is still pending while the caller goes on.
    QVERIFY(!task.isReady());
    const CloudAuthResult result = QCoro::waitFor(std::move(task));
    // One hash in each row, also for the unknown address, whose sign-in is the only one expected
    // to fail.
    QCOMPARE(EmbeddedCloudAuth::passwordHashCount(), before + 1);
    QCOMPARE(result.ok(), call != u"unknown"_s);
}

SUMAVEL_TEST_MAIN(TestCloudAccountMail)
#include "tst_cloud_account_mail.moc"
