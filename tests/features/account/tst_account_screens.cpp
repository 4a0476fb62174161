// The account screens in the root application, headless, on the embedded
// cloud backend: the login alerts, a sign-up from the anonymous user with
// its mailed link, Google and Apple sign-in through the desktop provider,
// deletion after an old sign-in, and the profile editor's checks.
#include "fakes/test_main.h"
#include "fakes/fake_clock.h"
#include "fakes/fake_cloud.h"
#include "fakes/fake_host_channels.h"
#include "fakes/fake_location_provider.h"
#include "fakes/fake_platform.h"
#include "fakes/quick_support.h"
#include "fakes/test_support.h"

#include "app/app_root.h"
#include "core/navigation/app_routes.h"
#include "core/prefs.h"
#include "features/account/account_kit.h"
#include "features/account/edit_profile_state.h"
#include "features/account/email_verification_state.h"
#include "features/account/hud.h"
#include "features/account/login_state.h"
#include "features/account/signup_state.h"
#include "features/account/verification_email_cooldown.h"
#include "platform/cloud/cloud_backend.h"
#include "platform/disk_cache.h"
#include "platform/cloud/embedded_cloud_auth.h"
#include "platform/identity_provider.h"
#include "services/user_session.h"

#include <QDir>
#include <QNetworkProxy>
#include <QImage>
#include <QSqlQuery>
#include <QQuickView>
#include <QRegularExpression>
#include <QtTest>
#include <qcoro/qcorotask.h>

using namespace Qt::StringLiterals;

namespace {
// Shared by the sign-up, the e-mail login and the profile tests. The test that changes the
// password elsewhere uses its own second one, so this one no longer works there after the reset.
const QString kPassword = u"secret-pass-1"_s;
// Document fields arrive as QVariant, and one that is absent reads as 0 here, the same as a stored
// 0.
qint64 integer(const QVariant &v) { return v.toLongLong(); }
constexpr int kImageReady = 1; // Image.Ready
// Colours alike but for a lossy encoding's rounding.
bool near(const QColor &a, const QColor &b)
{
    // Each channel may differ by up to 12 steps. Dark cyan is 0, 128, 128, so 12, 140, 116 still
    // counts as near it, while 13, 128, 128 does not.
    return std::abs(a.red() - b.red()) <= 12 && std::abs(a.green() - b.green()) <= 12
           && std::abs(a.blue() - b.blue()) <= 12;
}
} // namespace

// Qt Test runs each private slot as a test, apart from the four with a fixed role: initTestCase
// runs once, init and cleanup surround each test and each data row, and the _data slot supplies
// rows. A test opens a screen with openRoute, reaches its state object with state(), drives it by
// clicks or properties, and then checks the cloud documents, the session and what is shown.
class TestAccountScreens : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void loginAlerts_data();
    void loginAlerts();
    void signupFromAnonymousThenMailedLink();
    void googleSignInStoresTheAccount();
    void googleChooserClosedShowsTheError();
    void appleNewUserWithoutNameIsUser();
    void deletionAfterAnOldSignInAsksForLoginFirst();
    void deletionSignedOutElsewhereAsksForLoginAgain();
    void verifiedElsewhereIsReadAtTheFirstTap();
    void cancelledConfirmationsTouchNothing();
    void editorRefusesABlankNameAndForeignPhotos();
    void photoChosenFromTheLibraryIsPicked();

private:
    void openRoute(AppRoute route, const QString &screenName, const QVariant &args = {});
    // Looks at the current view at the moment of the call and gives null when no such item is
    // shown. Pages come and go, so a test looks an item up again after navigating and does not
    // keep the old pointer.
    QQuickItem *find(const QString &name) const { return findShown(m_view->contentItem(), name); }
    // The long default allows for the root application's first load. Steps with a closer
    // expectation pass a shorter limit of their own.
    QQuickItem *waitFor(const QString &name, int ms = 30000) const
    {
        return waitForShown(m_view->contentItem(), name, ms);
    }
    void click(QQuickItem *item);
    // The state object is a QObject somewhere below the screen's item, so it is found by its C++
    // type. The result is null when the screen is not shown or holds no such object, and callers
    // check it before use.
    template <typename T> T *state(const QString &screen) const
    {
        QQuickItem *item = find(screen);
        return item ? item->findChild<T *>() : nullptr;
    }
    // Waits for the alert and answers it; the alert's title and message.
    QPair<QString, QString> answerAlert(bool ok = true);
    QStringList outbox() const;
    // The colour drawn at the item's centre.
    QColor colourAt(QQuickItem *item) const;
    QString linkIn(const QString &mail) const;
    CloudDocumentSnapshot document(const QString &path) const;
    // A verified e-mail account with its user document, signed in.
    QString verifiedAccount(const QString &email);

    // init makes these afresh for each test and cleanup drops them in the reverse order. The view
    // is the exception: openRoute makes it, and cleanup releases it before the fakes that its
    // screens use.
    std::unique_ptr<TestDataDir> m_data;
    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<TestCloud> m_cloud;
    std::unique_ptr<FakeHostChannels> m_host;
    std::unique_ptr<FakeLocationProvider> m_location;
    std::unique_ptr<FakeExternalLinks> m_links;
    std::unique_ptr<QQuickView> m_view;
};

void TestAccountScreens::initTestCase()
{
    // The test accounts' photos name a real image host: loading them fails
    // here at once instead of reaching out to the network.
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, u"127.0.0.1"_s, 9));
}

// Sets up the state each test starts from. The cooldown, the desktop identity and the preferences
// are reached through static calls and not through this object, so they are set here explicitly or
// one test's values would reach the next.
void TestAccountScreens::init()
{
    m_data = std::make_unique<TestDataDir>();
    // Starts at the real present, so times written during a test look current. A test that needs
    // an old sign-in moves it forward with advance.
    m_clock = std::make_unique<FakeClock>(QDateTime::currentDateTime());
    m_cloud = std::make_unique<TestCloud>();
    // A failed check in init makes Qt Test skip the test itself, so no screen is opened on a
    // backend that did not start.
    QVERIFY(m_cloud->ok());
    m_host = std::make_unique<FakeHostChannels>();
    m_host->answer(u"sumavel/widgets"_s, u"setThemeColor"_s, true);
    m_host->answer(u"sumavel/widgets"_s, u"updateLocation"_s, true);
    m_location = std::make_unique<FakeLocationProvider>();
    m_links = std::make_unique<FakeExternalLinks>();
    VerificationEmailCooldown::reset();
    // No desktop account is chosen by default. The Google and Apple tests set one before they
    // press the provider's button.
    DesktopIdentityProvider::setAccount({});
    Prefs::instance().setBool(u"showThemePopup"_s, true); // no first-run theme sheet over the pages
}

// Order matters here: the HUD goes first, then the pages settle, then the window is released, and
// only after the last wait are the fakes destroyed. Dropping the cloud earlier would leave running
// work without its backend.
void TestAccountScreens::cleanup()
{
    Hud::dismiss();
    // Pages still sliding in or out are let finish before the window goes.
    if (QQuickItem *stack = AppRoutes::instance().rootStack())
        waitUntil([stack] { return !stack->property("busy").toBool(); });
    QTest::qWait(600);
    releaseView(m_view);
    // Background work the screens started (a sync, a poll) ends on this backend.
    QTest::qWait(500);
    m_links.reset();
    m_location.reset();
    m_host.reset();
    m_cloud.reset();
    m_clock.reset();
    m_data.reset();
    VerificationEmailCooldown::reset();
}

// Starts the whole root application and opens the route above the home shell, as a user would
// arrive there. The screen waited for is named apart from the route because they can differ: the
// profile route of an unverified account ends on emailVerificationScreen.
void TestAccountScreens::openRoute(AppRoute route, const QString &screenName, const QVariant &args)
{
    // Set before the view is loaded, so that the application comes up on the home shell that is
    // waited for below.
    AppRoot::instance().setHomeShown(true);
    m_view = std::make_unique<QQuickView>();
    const QString error = showRootApp(*m_view);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(waitFor(u"homeShell"_s));
    QVERIFY(AppRoutes::instance().open(nullptr, route, false, args));
    QVERIFY(waitFor(screenName));
}

// Sends a real mouse press and release to the window, so the item has to be reachable at its
// centre. An item of 200 by 40 whose corner lies at 20, 300 in the scene is clicked at 120, 320. A
// null item, as find gives for something not shown, fails the check.
void TestAccountScreens::click(QQuickItem *item)
{
    QVERIFY(item);
    // A navigator takes no touches while a page slides.
    if (QQuickItem *stack = AppRoutes::instance().rootStack())
        QVERIFY(waitUntil([stack] { return !stack->property("busy").toBool(); }));
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, centre.toPoint());
}

// Waits up to ten seconds, because an alert may follow a backend call. If none comes, the title
// returned is "(no alert)", so the caller's comparison fails with a readable text.
QPair<QString, QString> TestAccountScreens::answerAlert(bool ok)
{
    QQuickItem *alert = waitFor(u"accountAlert"_s, 10000);
    if (!alert)
        return {u"(no alert)"_s, {}};
    // Both texts are copied before the button is pressed, since the alert's items may be gone
    // after it.
    const QPair<QString, QString> texts{findItem(alert, u"accountAlertTitle"_s)->property("text").toString(),
                                        findItem(alert, u"accountAlertMessage"_s)->property("text").toString()};
    QQuickItem *button = findShown(alert, ok ? u"accountAlertOk"_s : u"accountAlertCancel"_s);
    click(button);
    // Waiting for the alert to leave lets a test call this twice in a row, as the deletion tests
    // do, and have the second call read the next alert.
    waitUntil([&] { return !find(u"accountAlert"_s); });
    return texts;
}

// The grabbed image is measured in device pixels and the scene in logical ones, hence the factor:
// at a ratio of 2, a centre at 50, 60 is read from pixel 100, 120.
QColor TestAccountScreens::colourAt(QQuickItem *item) const
{
    const QImage shot = m_view->grabWindow();
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)) * shot.devicePixelRatio();
    return shot.pixelColor(centre.toPoint());
}

// Gives bare file names sorted by name, and linkIn puts the folder back in front. The embedded
// backend writes its mails here as files instead of sending them.
QStringList TestAccountScreens::outbox() const
{
    return QDir(EmbeddedCloudAuth::outboxPath()).entryList({u"*.eml"_s}, QDir::Files, QDir::Name);
}

// Takes the first action link in the mail, up to the next white space. The result is empty if the
// file cannot be opened or holds no link.
QString TestAccountScreens::linkIn(const QString &mail) const
{
    QFile file(EmbeddedCloudAuth::outboxPath() + u"/"_s + mail);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    static const QRegularExpression link(u"sumavel-auth://\\S+"_s);
    return link.match(QString::fromUtf8(file.readAll())).captured(0);
}

// QCoro::waitFor runs an event loop until the read has finished, so this can be called from plain
// test code and inside a waitUntil condition.
CloudDocumentSnapshot TestAccountScreens::document(const QString &path) const
{
    return QCoro::waitFor(Cloud::documents()->get(path)).document;
}

// Goes the way a user does: sign-up, mail, followed link. The document and the session are then
// filled by hand, because no screen is involved. An empty result means that no mail came or its
// link was refused, so callers check for it.
QString TestAccountScreens::verifiedAccount(const QString &email)
{
    const QString uid = m_cloud->signUp(email, kPassword, TestCloud::Unverified);
    QCoro::waitFor(Cloud::auth()->sendEmailVerification());
    const QStringList mails = outbox();
    // applyActionLink gives an empty string on success and an error code otherwise.
    if (mails.isEmpty() || !EmbeddedCloudAuth::applyActionLink(QUrl(linkIn(mails.last()))).isEmpty())
        return {};
    // The link changed the account in the store, and the signed-in user has to be read again to
    // show it as verified.
    QCoro::waitFor(Cloud::auth()->reload());
    QCoro::waitFor(Cloud::documents()->set(u"users/"_s + uid,
                                           {{u"doc_id"_s, uid},
                                            {u"is_active"_s, QVariant::fromValue<qint64>(1)},
                                            {u"user_first_name"_s, u"Amina"_s},
                                            {u"user_last_name"_s, u"Rahman"_s},
                                            {u"user_email"_s, email},
                                            {u"user_uuid"_s, uid},
                                            {u"login_type"_s, u"Email"_s},
                                            {u"user_photo"_s, u""_s}}));
    // The session is filled from the document as stored, not from the values above, so both agree
    // before a screen reads them. The login flag is set separately.
    UserSession::fillFrom(uid, document(u"users/"_s + uid).data);
    UserSession::setCheckIsUserLogin(true);
    return uid;
}

// An unknown address and a wrong password must give the same title and message, so the alert does
// not tell which of the two was wrong.
void TestAccountScreens::loginAlerts_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty password") << "amina@example.com" << "" << "Error" << "Please enter email and password.";
    QTest::newRow("unknown address") << "nobody@example.com" << "whatever1" << "Authentication Failed"
                                     << "Email ID or password is wrong.";
    QTest::newRow("wrong password") << "amina@example.com" << "wrong-pass" << "Authentication Failed"
                                    << "Email ID or password is wrong.";
}

void TestAccountScreens::loginAlerts()
{
    QFETCH(QString, email);
    QFETCH(QString, password);
    QFETCH(QString, title);
    QFETCH(QString, message);
    // The account exists in every row, including the one with an unknown address. Signing out then
    // makes the login screen start without a user.
    QVERIFY(!m_cloud->signUp(u"amina@example.com"_s, kPassword).isEmpty());
    QCoro::waitFor(Cloud::auth()->signOut());
    openRoute(AppRoute::login, u"loginScreen"_s);
    LoginState *login = state<LoginState>(u"loginScreen"_s);
    QVERIFY(login);
    login->setProperty("email", email);
    login->setProperty("password", password);
    click(find(u"loginButton"_s));
    const auto alert = answerAlert();
    QCOMPARE(alert.first, title);
    QCOMPARE(alert.second, message);
    // The alert must not leave the progress display behind it, and a refused login must not mark
    // the session as logged in.
    QVERIFY(!Hud::isShown());
    QVERIFY(!UserSession::checkIsUserLogin());
}

void TestAccountScreens::signupFromAnonymousThenMailedLink()
{
    // The sign-up starts from an anonymous user that already has a document, so the test can show
    // that the account takes over this uid and does not get a new one.
    const QString uid = m_cloud->signInAnonymously();
    QCOMPARE(QCoro::waitFor(Cloud::documents()->set(u"users/"_s + uid,
                                                    {{u"doc_id"_s, uid}, {u"is_active"_s, QVariant::fromValue<qint64>(0)}})),
             QString());
    openRoute(AppRoute::login, u"loginScreen"_s);
    click(find(u"loginSignupLink"_s));
    QVERIFY(waitFor(u"signupScreen"_s));
    SignupState *signup = state<SignupState>(u"signupScreen"_s);
    QVERIFY(signup);

    // Nothing filled and the box unticked.
    signup->signup();
    QCOMPARE(answerAlert().second, u"Please fill all fields."_s);

    signup->setProperty("fullName", u"Amina Rahman"_s);
    signup->setProperty("email", u"amina@example.com"_s);
    signup->setProperty("password", kPassword);
    signup->setProperty("confirmation", kPassword);
    signup->setProperty("agreed", true);
    signup->signup();
    QVERIFY(waitFor(u"emailVerificationScreen"_s));

    // The anonymous uid became the account; its document was merged into.
    QCOMPARE(Cloud::currentUid(), uid);
    // The document is polled because its write may end after the verification screen has appeared.
    QVERIFY(waitUntil([&] { return document(u"users/"_s + uid).data.value(u"user_email"_s) == u"amina@example.com"_s; }));
    const QVariantMap doc = document(u"users/"_s + uid).data;
    QCOMPARE(doc.value(u"doc_id"_s).toString(), uid);
    // The account stays inactive until the mailed link is followed. The same field is expected to
    // be 1 further down.
    QCOMPARE(integer(doc.value(u"is_active"_s)), 0);
    QCOMPARE(outbox().size(), 1);
    const QString link = linkIn(outbox().first());
    QVERIFY(link.contains(u"mode=verifyEmail"_s));

    // A resend within the minute does not reach the backend.
    int sends = 0;
    // Replaces the sending step with a counter, so the test can tell a resend that was held back
    // from one that went out. The lambda refers to the local counter and must not be called after
    // this test has returned.
    VerificationEmailCooldown::send() = [&sends]() -> QCoro::Task<QString> {
        ++sends;
        co_return QString();
    };
    QDateTime now = VerificationEmailCooldown::now()();
    // The cooldown now reads its time from the local variable, so the minute passes without
    // waiting: at 59 seconds the resend is refused, and one second more, at 60, lets it through.
    VerificationEmailCooldown::now() = [&now] { return now; };
    now = now.addSecs(59);
    QObject *verification = find(u"emailVerificationScreen"_s)->findChild<QObject *>();
    QVERIFY(QMetaObject::invokeMethod(find(u"emailVerificationScreen"_s)->findChild<EmailVerificationState *>(), "resend"));
    QVERIFY(waitUntil([&] {
        QQuickItem *text = find(u"accountHudText"_s);
        return text && text->property("text") == u"Verification email already sent! Please check your inbox."_s;
    }));
    QCOMPARE(sends, 0);
    now = now.addSecs(1);
    // The message of the refused resend is taken down before the next attempt, so it is not left
    // standing over it.
    Hud::dismiss();
    Q_UNUSED(verification);
    QVERIFY(QMetaObject::invokeMethod(find(u"emailVerificationScreen"_s)->findChild<EmailVerificationState *>(), "resend"));
    QVERIFY(waitUntil([&] { return sends == 1; }));
    Hud::dismiss();

    // Following the mailed link, as another process would.
    QCOMPARE(EmbeddedCloudAuth::applyActionLink(QUrl(link)), QString());
    QCOMPARE(EmbeddedCloudAuth::applyActionLink(QUrl(link)), u"invalid-action-code"_s);
    // Nothing is tapped after the link has been followed: the open verification screen has to
    // notice the change and move on by itself.
    QVERIFY(waitFor(u"profileScreen"_s, 10000));
    QCOMPARE(integer(document(u"users/"_s + uid).data.value(u"is_active"_s)), 1);
    QVERIFY(UserSession::checkIsUserLogin());
    QCOMPARE(UserSession::fullName(), u"Amina Rahman"_s);
    // The profile lies directly above the home shell: login, sign-up and
    // verification are gone.
    QQuickItem *root = AppRoutes::instance().rootStack();
    QVERIFY(waitUntil([&] { return root->property("depth").toInt() == 2; }));
    QVERIFY(!find(u"signupScreen"_s));
    QVERIFY(!find(u"loginScreen"_s));
}

void TestAccountScreens::googleSignInStoresTheAccount()
{
    // The provider's account is chosen through its address: amina.rahman leads to the first name
    // Amina and to a photo address ending in amina-rahman=s320.
    DesktopIdentityProvider::setAccount(u"amina.rahman@example.com"_s);
    openRoute(AppRoute::login, u"loginScreen"_s, QVariantMap{{u"isFromProfile"_s, true}});
    click(find(u"loginGoogle"_s));
    QVERIFY(waitFor(u"profileScreen"_s, 10000));
    const QString uid = Cloud::currentUid();
    const QVariantMap doc = document(u"users/"_s + uid).data;
    QCOMPARE(doc.value(u"login_type"_s).toString(), u"Google"_s);
    QCOMPARE(doc.value(u"user_first_name"_s).toString(), u"Amina"_s);
    QVERIFY(doc.value(u"user_photo"_s).toString().endsWith(u"/amina-rahman=s320"_s));
    QCOMPARE(integer(doc.value(u"is_active"_s)), 1);
    QCOMPARE(UserSession::userID(), uid);

    // The same account again is a returning user: nothing changed, no write.
    QCoro::waitFor(Cloud::auth()->signOut());
    // Reads the write time straight from the store's table. A failed query or a missing row gives
    // -1, which the check for a time above 0 then catches.
    const auto written = [&uid] {
        QSqlQuery query(CloudBackend::instance().database());
        query.prepare(u"SELECT updated_at FROM documents WHERE collection = 'users' AND id = ?"_s);
        query.addBindValue(uid);
        return query.exec() && query.next() ? query.value(0).toLongLong() : -1;
    };
    const qint64 before = written();
    QVERIFY(before > 0);
    QTest::qWait(5);
    AppRoutes::instance().open(nullptr, AppRoute::login, false, QVariantMap{{u"presented"_s, true}});
    QVERIFY(waitFor(u"loginScreen"_s));
    click(find(u"loginGoogle"_s));
    // The presented login screen has to close by itself after the sign-in. An unchanged write time
    // afterwards shows that the returning user's document was left alone.
    const bool closed = waitUntil([&] { return !find(u"loginScreen"_s); }, 10000);
    QVERIFY(closed);
    QCOMPARE(Cloud::currentUid(), uid);
    QCOMPARE(written(), before);
}

void TestAccountScreens::googleChooserClosedShowsTheError()
{
    // With this account name the desktop provider acts like a chooser that was closed, which ends
    // in the error alert checked below.
    DesktopIdentityProvider::setAccount(u"cancel"_s);
    openRoute(AppRoute::login, u"loginScreen"_s);
    click(find(u"loginGoogle"_s));
    QCOMPARE(answerAlert().second, u"Google Sign-In Error: The user canceled the sign-in flow."_s);
    // An anonymous user may remain or come back, but no named account may be signed in.
    QVERIFY(!Cloud::auth()->currentUser() || Cloud::auth()->currentUser()->anonymous);
}

void TestAccountScreens::appleNewUserWithoutNameIsUser()
{
    DesktopIdentityProvider::setAccount(u"yusuf.okafor@example.com"_s);
    openRoute(AppRoute::login, u"loginScreen"_s, QVariantMap{{u"isFromProfile"_s, true}});
    click(find(u"loginApple"_s));
    // Cancelling the name prompt does not cancel the sign-in: the account is made all the same,
    // with "User" as its first name and no last name, although the address contains a name.
    const auto prompt = answerAlert(false); // cancels the name prompt
    QCOMPARE(prompt.first, u"Create Username"_s);
    QVERIFY(waitFor(u"profileScreen"_s, 10000));
    const QVariantMap doc = document(u"users/"_s + Cloud::currentUid()).data;
    QCOMPARE(doc.value(u"user_first_name"_s).toString(), u"User"_s);
    QCOMPARE(doc.value(u"user_last_name"_s).toString(), QString());
    QCOMPARE(doc.value(u"login_type"_s).toString(), u"Apple"_s);
}

void TestAccountScreens::deletionAfterAnOldSignInAsksForLoginFirst()
{
    const QString uid = verifiedAccount(u"amina@example.com"_s);
    QVERIFY(!uid.isEmpty());
    // One record is planted in each place the deletion has to reach: the counters, the favourites,
    // a chat room, a message below that room and the profile photo. A new kind of user data needs
    // a line here and in the list of paths below.
    QCOMPARE(QCoro::waitFor(Cloud::documents()->set(u"tasbih_data/"_s + uid + u"-1"_s, {{u"userID"_s, uid}})), QString());
    QCOMPARE(QCoro::waitFor(Cloud::documents()->set(u"quran_favorites/"_s + uid + u"_2-255"_s, {{u"userID"_s, uid}})), QString());
    QCOMPARE(QCoro::waitFor(Cloud::documents()->set(u"chatroomTest/room-"_s + uid, {{u"userID"_s, uid}})), QString());
    QCOMPARE(QCoro::waitFor(Cloud::documents()->set(u"chatroomTest/room-"_s + uid + u"/messages/m1"_s,
                                                    {{u"sender_uuid"_s, uid}})),
             QString());
    QCOMPARE(QCoro::waitFor(Cloud::files()->upload(u"user_profiles/"_s + uid + u".jpg"_s, "jpeg", u"image/jpeg"_s)),
             QString());
    UserSession::setProfileURL(QString()); // the photo goes whatever the cached address says

    // Ten minutes, 600 seconds, make the sign-in too old for a deletion, which is why the second
    // alert appears.
    m_clock->advance(10 * 60);
    openRoute(AppRoute::profile, u"profileScreen"_s);
    click(find(u"profileDelete"_s));
    QVERIFY(answerAlert().second.startsWith(u"Are you sure you want to delete your account?"_s));
    QCOMPARE(answerAlert().first, u"Security Check"_s);
    QVERIFY(waitFor(u"loginScreen"_s));
    // Nothing is gone before the new sign-in.
    QVERIFY(document(u"users/"_s + uid).exists);
    QVERIFY(document(u"tasbih_data/"_s + uid + u"-1"_s).exists);

    LoginState *login = state<LoginState>(u"loginScreen"_s);
    QVERIFY(login);
    login->setProperty("email", u"amina@example.com"_s);
    login->setProperty("password", kPassword);
    click(find(u"loginButton"_s));
    // The deletion goes on by itself after the login. Its end is seen by a new anonymous user: the
    // old uid is excluded, and the moment in which the account is signed in again does not match
    // because that user is not anonymous.
    QVERIFY(waitUntil([&] {
        const std::optional<CloudUser> user = Cloud::auth()->currentUser();
        return user && user->anonymous && user->uid != uid;
    }, 15000));
    for (const QString &path : {u"users/"_s + uid, u"tasbih_data/"_s + uid + u"-1"_s, u"quran_favorites/"_s + uid + u"_2-255"_s,
                                u"chatroomTest/room-"_s + uid, u"chatroomTest/room-"_s + uid + u"/messages/m1"_s}) {
        QSqlQuery query(CloudBackend::instance().database());
        // The table keeps the collection and the id apart, so they are joined to compare with a
        // whole path: users and the uid become users/uid. Asking the store directly shows the rows
        // themselves, whoever is signed in now.
        query.prepare(u"SELECT COUNT(*) FROM documents WHERE collection || '/' || id = ?"_s);
        query.addBindValue(path);
        QVERIFY(query.exec() && query.next());
        QVERIFY2(query.value(0).toInt() == 0, qPrintable(path));
    }
    QSqlQuery files(CloudBackend::instance().database());
    // The photo is the only file this test uploads, so the whole table must be empty.
    QVERIFY(files.exec(u"SELECT COUNT(*) FROM files"_s) && files.next());
    QCOMPARE(files.value(0).toInt(), 0);
    // The login itself must be gone too, not just the data: the password that worked a moment ago
    // is now refused.
    QCOMPARE(QCoro::waitFor(Cloud::auth()->signInWithEmail(u"amina@example.com"_s, kPassword)).error,
             u"invalid-credential"_s);
    QVERIFY(!UserSession::checkIsUserLogin());
}

// The password was changed on another device, which ended this device's
// session: a deletion asks to sign in again (the "Security Check") instead
// of ending without a word, deletes nothing before, and goes through with
// the new password.
void TestAccountScreens::deletionSignedOutElsewhereAsksForLoginAgain()
{
    const QString uid = verifiedAccount(u"amina@example.com"_s);
    QVERIFY(!uid.isEmpty());
    QCOMPARE(QCoro::waitFor(Cloud::documents()->set(u"tasbih_data/"_s + uid + u"-1"_s, {{u"userID"_s, uid}})), QString());
    openRoute(AppRoute::profile, u"profileScreen"_s);

    // The other device: a reset link followed with a new password.
    QCOMPARE(QCoro::waitFor(Cloud::auth()->sendPasswordResetEmail(u"amina@example.com"_s)), QString());
    QString link;
    // The outbox also holds the verification mail from verifiedAccount, so the reset link is
    // picked by its mode and not by its position.
    for (const QString &mail : outbox())
        if (linkIn(mail).contains(u"mode=resetPassword"_s))
            link = linkIn(mail);
    QVERIFY(!link.isEmpty());
    QCOMPARE(EmbeddedCloudAuth::applyActionLink(QUrl(link), u"new-secret-2"_s), QString());

    click(find(u"profileDelete"_s));
    QVERIFY(answerAlert().second.startsWith(u"Are you sure you want to delete your account?"_s));
    const auto check = answerAlert();
    QCOMPARE(check.first, u"Security Check"_s);
    QCOMPARE(check.second, u"This operation requires recent authentication. Please log in again to proceed."_s);
    QVERIFY(waitFor(u"loginScreen"_s));
    // Nothing is gone before the new sign-in (read from the store: this
    // device is signed out of the account).
    const auto stored = [](const QString &path) {
        QSqlQuery query(CloudBackend::instance().database());
        query.prepare(u"SELECT COUNT(*) FROM documents WHERE collection || '/' || id = ?"_s);
        query.addBindValue(path);
        return query.exec() && query.next() && query.value(0).toInt() == 1;
    };
    QVERIFY(stored(u"users/"_s + uid));
    QVERIFY(stored(u"tasbih_data/"_s + uid + u"-1"_s));

    LoginState *login = state<LoginState>(u"loginScreen"_s);
    QVERIFY(login);
    login->setProperty("email", u"amina@example.com"_s);
    // The login that continues the deletion needs the new password, since the reset has replaced
    // the first one.
    login->setProperty("password", u"new-secret-2"_s);
    click(find(u"loginButton"_s));
    QVERIFY(waitUntil([&] {
        const std::optional<CloudUser> user = Cloud::auth()->currentUser();
        return user && user->anonymous && user->uid != uid;
    }, 15000));
    QVERIFY(!stored(u"users/"_s + uid));
    QVERIFY(!stored(u"tasbih_data/"_s + uid + u"-1"_s));
    QCOMPARE(QCoro::waitFor(Cloud::auth()->signInWithEmail(u"amina@example.com"_s, u"new-secret-2"_s)).error,
             u"invalid-credential"_s);
}

// The address is verified by another process (the link followed with
// `host --apply-link`, here a second connection to the store): the first
// tap on "I Have Verified My Email" reads that from the store.
void TestAccountScreens::verifiedElsewhereIsReadAtTheFirstTap()
{
    const QString uid = m_cloud->signUp(u"amina@example.com"_s, kPassword, TestCloud::Unverified);
    QVERIFY(!uid.isEmpty());
    // The app believes that a user is logged in while the address is still unverified, and the
    // profile route then leads to the verification screen.
    Prefs::instance().setBool(u"User_Is_login"_s, true);
    openRoute(AppRoute::profile, u"emailVerificationScreen"_s);
    {
        // The block ends the lives of the connection and its query before removeDatabase is
        // called, because Qt requires that neither is still in use then. The separate name keeps
        // this connection apart from the backend's own.
        QSqlDatabase other = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"other_process"_s);
        other.setDatabaseName(CloudBackend::defaultPath());
        QVERIFY(other.open());
        QSqlQuery verify(other);
        verify.prepare(u"UPDATE users SET email_verified = 1 WHERE uid = ?"_s);
        verify.addBindValue(uid);
        // Exactly one row must change. With a wrong uid the update would succeed without touching
        // anything, and the test would fail later for an unclear reason.
        QVERIFY(verify.exec() && verify.numRowsAffected() == 1);
        other.close();
    }
    QSqlDatabase::removeDatabase(u"other_process"_s);
    click(find(u"verificationCheck"_s));
    QVERIFY(waitFor(u"profileScreen"_s, 10000));
    QVERIFY(!find(u"accountAlert"_s));
    QVERIFY(UserSession::checkIsUserLogin());
}

void TestAccountScreens::cancelledConfirmationsTouchNothing()
{
    const QString uid = verifiedAccount(u"amina@example.com"_s);
    QVERIFY(!uid.isEmpty());
    openRoute(AppRoute::profile, u"profileScreen"_s);
    // The name is shown once the profile has loaded, so writes made while opening are already
    // counted before the number is taken.
    QVERIFY(waitUntil([&] { return find(u"profileName"_s) && find(u"profileName"_s)->property("text") == u"Amina Rahman"_s; }));
    const int commits = m_cloud->documents()->commits;
    click(find(u"profileDelete"_s));
    answerAlert(false);
    click(find(u"profileLogout"_s));
    QCOMPARE(answerAlert(false).second, u"Are you sure you want to logout?"_s);
    // Gives a write started by mistake time to arrive before the count is compared.
    QTest::qWait(200);
    QCOMPARE(m_cloud->documents()->commits, commits);
    QCOMPARE(Cloud::currentUid(), uid);
    QVERIFY(UserSession::checkIsUserLogin());
    QVERIFY(find(u"profileScreen"_s));
}

void TestAccountScreens::editorRefusesABlankNameAndForeignPhotos()
{
    const QString uid = verifiedAccount(u"amina@example.com"_s);
    QVERIFY(!uid.isEmpty());
    // The backend takes a profile photo only under the signed-in uid, up to 5 MiB.
    QCOMPARE(QCoro::waitFor(Cloud::files()->upload(u"user_profiles/someone-else.jpg"_s, "jpeg", u"image/jpeg"_s)),
             u"unauthorized"_s);
    // The size is 5 * 1024 * 1024 + 1 = 5242881 bytes, one more than the limit, under the path
    // that is otherwise allowed. Only the size can be the reason for this refusal.
    QCOMPARE(QCoro::waitFor(Cloud::files()->upload(u"user_profiles/"_s + uid + u".jpg"_s,
                                                   QByteArray(5 * 1024 * 1024 + 1, 'x'), u"image/jpeg"_s)),
             u"unauthorized"_s);

    openRoute(AppRoute::editProfile, u"editProfileScreen"_s);
    EditProfileState *edit = state<EditProfileState>(u"editProfileScreen"_s);
    QVERIFY(edit);
    // The editor fills its fields after opening. Setting them earlier could have the loaded values
    // replace the test's own.
    QVERIFY(waitUntil([&] { return edit->property("fullName") == u"Amina Rahman"_s; }));
    // The camera badge asks for the photo's source under its title and message.
    click(find(u"editProfileCamera"_s));
    QVERIFY(waitFor(u"actionSheetMessage"_s));
    QCOMPARE(find(u"actionSheetTitle"_s)->property("text").toString(), u"Change Profile Photo"_s);
    QCOMPARE(find(u"actionSheetMessage"_s)->property("text").toString(), u"Choose a source"_s);
    // The sheet moves while it opens, so its button is clicked only when the movement is complete
    // and its position is final.
    QVERIFY(waitUntil([&] { return find(u"actionSheet"_s)->property("progress").toDouble() == 1.0; }));
    click(find(u"sheetCancel"_s));
    QVERIFY(waitUntil([&] { return !find(u"actionSheet"_s); }));
    // Three spaces are not an empty string, so this shows that the name is judged without its
    // surrounding white space.
    edit->setProperty("fullName", u"   "_s);
    edit->setProperty("userName", QString());
    click(find(u"editSave"_s));
    QVERIFY(waitUntil([&] {
        QQuickItem *text = find(u"accountHudText"_s);
        return text && text->property("text") == u"Full name cannot be empty"_s;
    }));
    Hud::dismiss();

    // A new photo and name: uploaded under the uid, stored everywhere.
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    const QString picked = m_data->root() + u"/picked.png"_s;
    QVERIFY(image.save(picked));
    // Hands the file to the state object directly, without the file dialog, which has a test of
    // its own below.
    edit->photoPicked(QUrl::fromLocalFile(picked));
    QVERIFY(!edit->pickedPhoto().isEmpty());
    // The outer spaces are removed and the two inner ones kept: " Amina  Rahman " is expected back
    // as "Amina  Rahman".
    edit->setProperty("fullName", u" Amina  Rahman "_s);
    edit->setProperty("userName", u"amina"_s);
    click(find(u"editSave"_s));
    QVERIFY(waitUntil([&] { return !find(u"editProfileScreen"_s); }, 10000));
    const QVariantMap doc = document(u"users/"_s + uid).data;
    QCOMPARE(doc.value(u"User_Name"_s).toString(), u"amina"_s);
    QVERIFY(!doc.value(u"user_photo"_s).toString().isEmpty());
    QCOMPARE(UserSession::profileURL(), doc.value(u"user_photo"_s).toString());
    QCOMPARE(Cloud::auth()->currentUser()->displayName, u"Amina  Rahman"_s);
    QSqlQuery files(CloudBackend::instance().database());
    files.prepare(u"SELECT content FROM files WHERE path = ?"_s);
    files.addBindValue(u"user_profiles/"_s + uid + u".jpg"_s);
    QVERIFY(files.exec() && files.next());
    // FF D8 are the bytes a JPEG file begins with. The picked file was a PNG, so the photo was
    // encoded anew before the upload.
    QVERIFY(files.value(0).toByteArray().startsWith("\xFF\xD8"));
}

// The library's entry of the photo sheet opens the file dialog (made when
// first asked for); the file accepted there is the picked photo, shown at
// once in place of the old one and kept when the changes are saved.
void TestAccountScreens::photoChosenFromTheLibraryIsPicked()
{
    QVERIFY(!verifiedAccount(u"amina@example.com"_s).isEmpty());
    // The document made by verifiedAccount has no User_Name, so the session is given one. This
    // test types nothing into the editor before saving.
    UserSession::setUserName(u"amina"_s);
    openRoute(AppRoute::editProfile, u"editProfileScreen"_s);
    EditProfileState *edit = state<EditProfileState>(u"editProfileScreen"_s);
    QVERIFY(edit);
    QQuickItem *screen = find(u"editProfileScreen"_s);
    QVERIFY(!screen->findChild<QObject *>(u"photoLibraryDialog"_s));
    click(find(u"editProfileCamera"_s));
    QVERIFY(waitFor(u"actionSheetMessage"_s));
    QVERIFY(waitUntil([&] { return find(u"actionSheet"_s)->property("progress").toDouble() == 1.0; }));
    QQuickItem *library = nullptr;
    // The entries are numbered from 0, and the loop ends at the first number with no item. The
    // entry is chosen by its label, so the order of the sheet may change.
    for (int i = 0; QQuickItem *action = find(u"sheetAction%1"_s.arg(i)); ++i)
        if (action->property("label") == u"Choose from Library"_s)
            library = action;
    QVERIFY(library);
    click(library);
    QObject *dialog = nullptr;
    QVERIFY(waitUntil([&] {
        dialog = screen->findChild<QObject *>(u"photoLibraryDialog"_s);
        return dialog && dialog->property("visible").toBool();
    }));
    QCOMPARE(dialog->property("title").toString(), u"Choose from Library"_s);

    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    const QString picked = m_data->root() + u"/library.png"_s;
    QVERIFY(image.save(picked));
    // The file is the dialog's selection when it opens (as a user's choice
    // in it would be).
    QVERIFY(QMetaObject::invokeMethod(dialog, "close"));
    QVERIFY(dialog->setProperty("currentFolder", QUrl::fromLocalFile(m_data->root())));
    QVERIFY(dialog->setProperty("selectedFile", QUrl::fromLocalFile(picked)));
    QVERIFY(QMetaObject::invokeMethod(dialog, "open"));
    // The dialog must be open again before it is accepted, so that accept ends a visible dialog as
    // a user's choice would.
    QVERIFY(waitUntil([&] { return dialog->property("visible").toBool(); }));
    QVERIFY(QMetaObject::invokeMethod(dialog, "accept"));
    QVERIFY(waitUntil([&] { return !edit->pickedPhoto().isEmpty(); }));
    QVERIFY(waitUntil([&] { return !find(u"actionSheet"_s); }));

    // The picked photo shows at once, before anything is saved.
    QQuickItem *photo = find(u"editProfilePhoto"_s);
    QVERIFY(photo);
    QQuickItem *avatar = findItem(photo, u"profilePhotoImage"_s);
    QVERIFY(avatar);
    QVERIFY(waitUntil([&] { return avatar->property("status").toInt() == kImageReady; }, 10000));
    QVERIFY(edit->pickedPhotoUrl().isLocalFile());
    QCOMPARE(avatar->property("source").toUrl(), edit->pickedPhotoUrl());
    QVERIFY(!findShown(photo, u"profilePhotoPlaceholder"_s));
    // Polled because the drawing follows the loading. The image has one colour throughout, so its
    // middle pixel at 20, 20 stands for the whole, and the stored copy further down may differ
    // from it slightly by its encoding.
    QVERIFY2(waitUntil([&] { return near(colourAt(avatar), image.pixelColor(20, 20)); }),
             qPrintable(colourAt(avatar).name()));

    // Saved, it stays: the editor opened again shows the stored copy.
    click(find(u"editSave"_s));
    QVERIFY(waitUntil([&] { return !find(u"editProfileScreen"_s); }, 10000));
    // The stored address names the cloud file, not this device's copy of
    // it: a device with none of its copies (another device of the store)
    // makes its own.
    QCOMPARE(QUrl(UserSession::profileURL()).scheme(), u"sumavel-cloud"_s);
    // Removes the local copies of cloud files, so photoSource cannot answer with one left from the
    // upload and has to make the file again.
    QVERIFY(QDir(DiskCache::folder(DiskCache::Kind::CloudFiles)).removeRecursively());
    const QUrl stored = AccountKit::photoSource(UserSession::profileURL());
    QVERIFY2(stored.isLocalFile(), qPrintable(UserSession::profileURL()));
    QVERIFY(QFile::exists(stored.toLocalFile()));
    QVERIFY(AppRoutes::instance().open(nullptr, AppRoute::editProfile, false));
    QVERIFY(waitFor(u"editProfileScreen"_s));
    avatar = findItem(find(u"editProfilePhoto"_s), u"profilePhotoImage"_s);
    QVERIFY(avatar);
    QVERIFY(waitUntil([&] { return avatar->property("status").toInt() == kImageReady; }, 10000));
    // The reopened editor must use the very file that photoSource gave, no longer the picked one.
    QCOMPARE(avatar->property("source").toUrl(), stored);
    QVERIFY2(waitUntil([&] { return near(colourAt(avatar), image.pixelColor(20, 20)); }),
             qPrintable(colourAt(avatar).name()));
}

// Supplies the program's main for this class. The class with Q_OBJECT is declared in this source
// file and not in a header, so the generated moc code is included after it.
SUMAVEL_TEST_MAIN(TestAccountScreens)
#include "tst_account_screens.moc"
