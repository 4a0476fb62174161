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
#include <QUuid>
#include <QtTest>
#include <qcoro/qcorotask.h>

using namespace Qt::StringLiterals;

using TestAccounts::kPassword;
using TestAccounts::kProject;
using TestAccounts::uniqueEmail;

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

private:
    bool rest() const;
    CloudAuth *auth() const { return Cloud::auth(); }
    // The link of the newest mail of a kind sent to the address.
    QString mailedLink(const QString &email, const QString &mode);
    bool followLink(const QString &link);

    std::unique_ptr<TestDataDir> m_dir;
    std::unique_ptr<DesktopHttpClient> m_http;
    std::unique_ptr<FakeClock> m_clock;
    CloudEmulator m_accounts;
};

void TestCloudAccountMail::initTestCase_data()
{
    QTest::addColumn<QString>("backend");
    QTest::newRow("embedded") << u"embedded"_s;
    QTest::newRow("rest") << u"rest"_s;
}

void TestCloudAccountMail::initTestCase()
{
    m_http = std::make_unique<DesktopHttpClient>();
    HttpClient::setInstance(m_http.get());
    if (!m_accounts.startAuth(kProject))
        qWarning().noquote() << "REST rows skipped:" << m_accounts.skipReason();
}

bool TestCloudAccountMail::rest() const
{
    QFETCH_GLOBAL(QString, backend);
    return backend == "rest"_L1;
}

void TestCloudAccountMail::init()
{
    // A row that failed in init() gets no cleanup(): drop its clock before the
    // new one is installed, or its destructor would uninstall the new one.
    m_clock.reset();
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
    config.authUrl = QUrl(m_accounts.baseUrl() + u"/identitytoolkit.googleapis.com/v1"_s);
    config.firestoreUrl = QUrl(m_accounts.baseUrl() + u"/v1"_s);
    config.storageUrl = QUrl(m_accounts.baseUrl() + u"/v0"_s);
    auto *restAuth = new RestCloudAuth(config);
    Cloud::install(restAuth, new RestCloudDocuments(config, restAuth), new RestCloudFiles(config, restAuth));
}

void TestCloudAccountMail::cleanup()
{
    Cloud::shutdown();
    CloudBackend::instance().close();
    m_clock.reset();
    m_dir.reset();
}

QString TestCloudAccountMail::mailedLink(const QString &email, const QString &mode)
{
    if (!rest()) {
        QDir outbox(EmbeddedCloudAuth::outboxPath());
        const QStringList mails = outbox.entryList({u"auth-"_s + mode + u"-*.eml"_s}, QDir::Files, QDir::Name);
        for (auto it = mails.crbegin(); it != mails.crend(); ++it) {
            QFile file(outbox.filePath(*it));
            file.open(QIODevice::ReadOnly);
            const QString text = QString::fromUtf8(file.readAll());
            if (text.contains(u"To: "_s + email.toLower()))
                return QRegularExpression(u"sumavel-auth://\\S+"_s).match(text).captured(0);
        }
        return {};
    }
    // The emulator keeps every code it would have mailed.
    HttpRequest request;
    request.url = QUrl(m_accounts.baseUrl() + u"/emulator/v1/projects/"_s + kProject + u"/oobCodes"_s);
    const HttpResponse response = QCoro::waitFor(HttpClient::instance().send(request));
    const QJsonArray codes = QJsonDocument::fromJson(response.body).object().value(u"oobCodes"_s).toArray();
    const QString type = mode == "verifyEmail"_L1 ? u"VERIFY_EMAIL"_s : u"PASSWORD_RESET"_s;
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
    QCOMPARE(QCoro::waitFor(auth()->reload()), QString());
    QVERIFY(!auth()->currentUser()->emailVerified);
    QVERIFY(followLink(link));
    QCOMPARE(QCoro::waitFor(auth()->reload()), QString());
    QVERIFY(auth()->currentUser()->emailVerified);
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
    QVERIFY(mailedLink(unknown, u"resetPassword"_s).isEmpty());
    QCOMPARE(QCoro::waitFor(auth()->sendPasswordResetEmail(email)), QString());
    const QString link = mailedLink(email, u"resetPassword"_s);
    QVERIFY(!link.isEmpty());
    if (rest())
        return; // the new password is chosen on the service's own page
    QCOMPARE(EmbeddedCloudAuth::applyActionLink(QUrl(link), u"short"_s), u"weak-password"_s);
    QCOMPARE(EmbeddedCloudAuth::applyActionLink(QUrl(link), u"new-secret-2"_s), QString());
    QCOMPARE(QCoro::waitFor(auth()->signInWithEmail(email, kPassword)).error, u"invalid-credential"_s);
    QVERIFY(QCoro::waitFor(auth()->signInWithEmail(email, u"new-secret-2"_s)).ok());
}

void TestCloudAccountMail::profileNameAndPhoto()
{
    QVERIFY(QCoro::waitFor(auth()->createUserWithEmail(uniqueEmail(u"profile"_s), kPassword)).ok());
    QCOMPARE(QCoro::waitFor(auth()->updateProfile(u"Amina Rahman"_s, std::nullopt)), QString());
    QCOMPARE(QCoro::waitFor(auth()->updateProfile(std::nullopt, u"https://example.com/p.jpg"_s)), QString());
    QCOMPARE(QCoro::waitFor(auth()->reload()), QString());
    QCOMPARE(auth()->currentUser()->displayName, u"Amina Rahman"_s);
    QCOMPARE(auth()->currentUser()->photoUrl, u"https://example.com/p.jpg"_s);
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
    QCOMPARE(first.user->email, account.email.toLower());
    QCoro::waitFor(auth()->signOut());
    const CloudAuthResult second = QCoro::waitFor(auth()->signInWithIdp(u"google.com"_s, token));
    QVERIFY2(second.ok(), qPrintable(second.error));
    QVERIFY(!second.isNewUser);
    QCOMPARE(second.user->uid, first.user->uid);
    QCOMPARE(QCoro::waitFor(auth()->unlink(u"google.com"_s)), QString());
    QVERIFY(!auth()->currentUser()->providerIds.contains(u"google.com"_s));
}

void TestCloudAccountMail::deletionNeedsARecentSignIn()
{
    const QString email = uniqueEmail(u"delete"_s);
    QVERIFY(QCoro::waitFor(auth()->createUserWithEmail(email, kPassword)).ok());
    m_clock->advance(5 * 60 + 1);
    QCOMPARE(QCoro::waitFor(auth()->deleteCurrentUser()), u"requires-recent-login"_s);
    QVERIFY(auth()->currentUser());
    QVERIFY(QCoro::waitFor(auth()->signInWithEmail(email, kPassword)).ok());
    m_clock->advance(5 * 60);
    QCOMPARE(QCoro::waitFor(auth()->deleteCurrentUser()), QString());
    QVERIFY(!auth()->currentUser());
    QCOMPARE(QCoro::waitFor(auth()->signInWithEmail(email, kPassword)).error, u"invalid-credential"_s);
}

void TestCloudAccountMail::embeddedLimitsAndRefusals()
{
    if (rest())
        QSKIP("the emulator neither limits mails nor checks token signatures");
    const QString email = uniqueEmail(u"limit"_s);
    QVERIFY(QCoro::waitFor(auth()->createUserWithEmail(email, kPassword)).ok());
    for (int i = 0; i < CloudAuth::kMailsPerHour; ++i)
        QCOMPARE(QCoro::waitFor(auth()->sendEmailVerification()), QString());
    QCOMPARE(QCoro::waitFor(auth()->sendEmailVerification()), u"too-many-requests"_s);
    m_clock->advance(3601);
    QCOMPARE(QCoro::waitFor(auth()->sendEmailVerification()), QString());
    QCoro::waitFor(auth()->signOut());

    // Tokens for another client, or past their hour, are refused.
    const auto account = DesktopIdentityProvider::accountFor(uniqueEmail(u"idp"_s));
    const QString appleToken = DesktopIdentityProvider::tokenFor(u"apple.com"_s, account);
    QCOMPARE(QCoro::waitFor(auth()->signInWithIdp(u"google.com"_s, appleToken)).error, u"invalid-credential"_s);
    const QString googleToken = DesktopIdentityProvider::tokenFor(u"google.com"_s, account);
    m_clock->advance(3600);
    QCOMPARE(QCoro::waitFor(auth()->signInWithIdp(u"google.com"_s, googleToken)).error, u"invalid-credential"_s);
    QVERIFY(!auth()->currentUser());
}

SUMAVEL_TEST_MAIN(TestCloudAccountMail)
#include "tst_cloud_account_mail.moc"
