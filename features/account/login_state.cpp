/*
 * Signs the user in by email, Google or Apple and brings all three routes to
 * checkAndUpdateUserDocument, which creates the user document or merges changes into it. From
 * there the session is filled and navigateAfterLogin leaves the screen. An email account with an
 * unverified address goes to the verification page instead, and a new document without a full name
 * passes through a name prompt before it is stored. The slots start coroutines without awaiting
 * them, so a QPointer to the object is tested before members are used after a suspension.
 */
#include "login_state.h"

#include "account_alerts.h"
#include "account_payloads.h"
#include "account_support.h"

#include <QJSValue>
#include "core/l10n.h"
#include "google_auth.h"
#include "hud.h"

#include "core/navigation/app_routes.h"
#include "core/navigation/navigator.h"
#include "platform/cloud/cloud.h"
#include "platform/identity_provider.h"
#include "services/fir_analytics.h"
#include "services/sync_service.h"
#include "services/user_session.h"

#include <QDebug>
#include <QGuiApplication>
#include <QInputMethod>
#include <QRegularExpression>

using namespace AccountSupport;

namespace {
void hideKeyboard()
{
    if (QInputMethod *input = QGuiApplication::inputMethod())
        input->hide();
}

QVariantMap isFrom(const char *method) { return {{QStringLiteral("isFrom"), QString::fromLatin1(method)}}; }
} // namespace

LoginState::LoginState(QObject *parent) : QObject(parent) {}

LoginState::~LoginState() = default;

void LoginState::setScreen(QQuickItem *screen)
{
    if (m_screen == screen)
        return;
    m_screen = screen;
    m_route.update(screen);
    emit screenChanged();
}

// navigateAfterLogin reads the callback and the presented flag from these arguments at the end of
// a login, so they have to be in place by then.
void LoginState::setRouteArgs(const QVariant &args)
{
    m_args = _loginArgs(plainArgument(args));
    emit argsChanged();
}

void LoginState::toggleObscured()
{
    m_obscured = !m_obscured;
    emit obscuredChanged();
}

// Returns the title first and the message second, both untranslated. The code must match exactly,
// including case; one that is not in the table gets the general "Authentication Failed" pair.
QPair<QString, QString> LoginState::loginAuthErrorAlert(const QString &code)
{
    static const QList<std::pair<const char *, QPair<QString, QString>>> table = {
        {"invalid-email", {QStringLiteral("Invalid Email"), QStringLiteral("The email address is badly formatted.")}},
        {"user-not-found", {QStringLiteral("User Not Found"), QStringLiteral("No user found with this email address.")}},
        {"wrong-password", {QStringLiteral("Wrong Password"), QStringLiteral("The password is incorrect.")}},
        {"user-disabled", {QStringLiteral("Account Disabled"), QStringLiteral("This account has been disabled.")}},
        {"too-many-requests",
         {QStringLiteral("Too Many Attempts"), QStringLiteral("Too many failed attempts. Please try again later.")}},
    };
    for (const auto &[key, alert] : table) {
        if (code == QLatin1String(key))
            return alert;
    }
    return {QStringLiteral("Authentication Failed"), QStringLiteral("Email ID or password is wrong.")};
}

// Asks for a 320 pixel photo by replacing a size suffix at the very end of the URL or adding one:
// "photo=s96-c" and "photo" both become "photo=s320". An empty URL stays empty, so a missing photo
// does not turn into a bare suffix.
QString LoginState::googlePhoto320(const QString &url)
{
    if (url.isEmpty())
        return {};
    static const QRegularExpression sizeSuffix(QStringLiteral("=s\\d+(-c)?$"));
    QString result = url;
    const QRegularExpressionMatch match = sizeSuffix.match(result);
    if (match.hasMatch())
        return result.left(match.capturedStart()) + QStringLiteral("=s320");
    return result + QStringLiteral("=s320");
}

void LoginState::login() { loginTapped(); }
void LoginState::googleSignIn() { googleSignInTapped(); }
void LoginState::appleSignIn() { appleSignInTapped(); }

void LoginState::openSignup()
{
    hideKeyboard();
    Navigator::instance().pushPage(m_screen, AppRoutes::build(AppRoute::signup).source(), {}, true);
}

void LoginState::openForgotPassword()
{
    Navigator::instance().pushPage(m_screen, AppRoutes::build(AppRoute::forgotPassword).source(), {}, true);
}

void LoginState::close()
{
    if (m_screen)
        Navigator::instance().closeScreen(m_screen);
}

QCoro::Task<void> LoginState::showAlert(QString message, QString title)
{
    // The overlay belongs to the whole process and takes every touch, so it is removed even when
    // this screen has gone and no alert follows.
    Hud::dismiss();
    if (!m_screen)
        co_return;
    // The title is chosen before the await: GCC 12 destroys the temporaries
    // of a conditional expression inside an awaited call twice.
    const QString shownTitle = title.isEmpty() ? L10n::instance().tr(QStringLiteral("Error")) : title;
    co_await AccountAlerts::showOkAlert(m_screen, message, shownTitle);
}

QCoro::Task<void> LoginState::loginTapped()
{
    QPointer<LoginState> self(this);
    hideKeyboard();
    // Exactly as typed; the password is never logged or kept.
    const QString email = m_email;
    const QString password = m_password;
    // Nothing is trimmed, so a single space counts as filled in and goes to the backend.
    if (email.isEmpty() || password.isEmpty()) {
        co_await showAlert(L10n::instance().tr(QStringLiteral("Please enter email and password.")));
        co_return;
    }
    Hud::show(m_screen);
    CloudAuth *auth = Cloud::auth();
    if (!auth) {
        Hud::dismiss();
        co_await showAlert(L10n::instance().tr(QStringLiteral("Email ID or password is wrong.")));
        co_return;
    }
    const CloudAuthResult result = co_await auth->signInWithEmail(email, password);
    if (!self)
        co_return;
    if (!result.ok()) {
        Hud::dismiss();
        // The pair holds title, then message, while showAlert takes the message first; the swap in
        // the next call is intended.
        const auto [title, message] = loginAuthErrorAlert(result.error);
        co_await showAlert(L10n::instance().tr(message), L10n::instance().tr(title));
        co_return;
    }
    if (!result.user) {
        Hud::dismiss();
        co_await showAlert(QStringLiteral("Error getting user ID"));
        co_return;
    }
    if (result.user->emailVerified) {
        FirAnalytics::logEvent(QStringLiteral("Login_account_type"), isFrom("Email"));
        // The overlay stays up here; the steps that follow remove it before they prompt, alert or
        // navigate. The email passed on is the copy taken at the tap, whatever the field holds by
        // now.
        co_await checkAndUpdateUserDocument(result.user->uid, email, QStringLiteral("Email"), std::nullopt);
        co_return;
    }
    Hud::dismiss();
    navigateToEmailVerification(email);
}

// Only the address is filled in; the other arguments keep their defaults.
void LoginState::navigateToEmailVerification(const QString &email)
{
    FirAnalytics::logEvent(QStringLiteral("Email_verification_page_visit"));
    EmailVerificationArgs args;
    args.userEmail = email;
    const RoutePage page = AppRoutes::build(AppRoute::emailVerification, QVariant::fromValue(args));
    Navigator::instance().pushPage(m_screen, page.source(), page.properties, true);
}

// A profile is a complete document prepared from the provider's data. It is nullopt for email
// logins and returning Google users, and then a new document is built from email, login type and
// uid alone.
QCoro::Task<void> LoginState::checkAndUpdateUserDocument(QString uid, QString email, QString loginType,
                                                         std::optional<OrderedJsonObject> profile)
{
    QPointer<LoginState> self(this);
    CloudDocuments *documents = Cloud::documents();
    if (!documents) {
        co_await showAlert(QStringLiteral("Error fetching user data: ") + QStringLiteral("unavailable"));
        co_return;
    }
    const CloudDocumentResult read = co_await documents->get(userPath(uid));
    if (!self)
        co_return;
    if (!read.ok()) {
        co_await showAlert(QStringLiteral("Error fetching user data: ") + read.error);
        co_return;
    }
    if (!read.document.exists) {
        const OrderedJsonObject doc = profile ? *profile : AccountPayloads::activeUserDoc(email, loginType, uid);
        co_await createAccount(toMap(doc), uid);
        co_return;
    }
    const QVariantMap existing = read.document.data;
    const OrderedJsonObject updated = AccountPayloads::loginUpdatedUserDoc(existing, email, loginType, profile, uid);
    // A login that changes nothing costs one read and no write.
    if (AccountPayloads::hasUserDocChanged(existing, updated)) {
        const QString error = co_await Cloud::documents()->merge(userPath(uid), toMap(updated));
        if (!self)
            co_return;
        if (!error.isEmpty()) {
            co_await showAlert(QStringLiteral("Error updating account: ") + error);
            co_return;
        }
    }
    // The session is filled from the computed document without a second read, so a field missing
    // from updated does not reach it.
    co_await fetchUserProfile(uid, toMap(updated));
}

// Stores a new document, but only once it has a full name. Without one, control goes to
// addFullname, which calls back here with the name filled in; if the name is still empty, the
// prompt comes up again.
QCoro::Task<void> LoginState::createAccount(QVariantMap document, QString uid)
{
    QPointer<LoginState> self(this);
    const QString fullName = fullNameOf(document);
    if (fullName.isEmpty()) {
        co_await addFullname(document, uid);
        co_return;
    }
    Hud::show(m_screen, L10n::instance().tr(QStringLiteral("Setup Account")));
    CloudDocuments *documents = Cloud::documents();
    QString error = QStringLiteral("unavailable");
    if (documents)
        error = co_await documents->set(userPath(uid), document);
    if (!self)
        co_return;
    if (!error.isEmpty()) {
        // The cross removes itself after its delay, and the session has not been touched at this
        // point.
        Hud::showError(m_screen, error);
        co_return;
    }
    // The session is written only after the document is stored, so a failed write does not leave a
    // user logged in locally.
    UserSession::setUserID(uid);
    UserSession::setFullName(fullName);
    UserSession::setEmail(textField(document, QStringLiteral("user_email")));
    UserSession::setProfileURL(textField(document, QStringLiteral("user_photo")));
    UserSession::setUserName(textField(document, QStringLiteral("User_Name")));
    UserSession::setCheckIsUserLogin(true);
    // A new account uploads the local data without waiting for it here, whereas an existing one
    // awaits syncData in fetchUserProfile.
    SyncService::uploadLocalData();
    navigateAfterLogin();
}

QCoro::Task<void> LoginState::addFullname(QVariantMap document, QString uid)
{
    QPointer<LoginState> self(this);
    Hud::dismiss();
    const std::optional<QString> entered =
        co_await AccountAlerts::showTextFieldAlert(m_screen, QStringLiteral("Cancel"), QStringLiteral("Enter your full name"),
                                                   QStringLiteral("OK"), QStringLiteral("Full Name"));
    if (!self)
        co_return;
    // Cancelling ends the login with neither document nor session written.
    if (!entered) {
        Hud::dismiss();
        co_return;
    }
    QVariantMap copy = document;
    const auto [first, last] = AccountPayloads::splitFullName(*entered);
    copy.insert(QStringLiteral("user_first_name"), first);
    copy.insert(QStringLiteral("user_last_name"), last);
    const QVariant userName = copy.value(QStringLiteral("User_Name"));
    // Only a user name that is present as an empty string gets a default made from the entered
    // name. A missing key yields an invalid QVariant, fails the type test and stays missing.
    if (userName.metaType().id() == QMetaType::QString && userName.toString().isEmpty())
        copy.insert(QStringLiteral("User_Name"), AccountPayloads::defaultUserNameFor(*entered));
    co_await createAccount(copy, uid);
}

QCoro::Task<void> LoginState::fetchUserProfile(QString uid, QVariantMap document)
{
    QPointer<LoginState> self(this);
    UserSession::fillFrom(uid, document);
    UserSession::setCheckIsUserLogin(true);
    // Navigation waits for the sync to end, but no result of it is examined, so the login goes on
    // either way.
    co_await SyncService::syncData();
    if (!self)
        co_return;
    Hud::dismiss();
    navigateAfterLogin();
}

void LoginState::navigateAfterLogin()
{
    Hud::dismiss();
    if (!m_screen)
        return;
    SyncService::userLoggedIn().bump();
    if (m_args.onLogin) {
        // The callback may close the screen and destroy this object, so the callable, the flag and
        // the screen pointer are copied first and no member is used after the call.
        const auto onLogin = m_args.onLogin;
        const bool presented = m_args.presented;
        QPointer<QQuickItem> screen = m_screen;
        onLogin(true);
        // For a presented screen the callback is the last step. Otherwise the profile replaces the
        // screen, provided it survived the callback.
        if (!presented && screen) {
            FirAnalytics::logEvent(QStringLiteral("Profile_page_visit"));
            AccountFlow::replaceWithProfile(screen);
        }
        return;
    }
    close();
}

QCoro::Task<void> LoginState::googleSignInTapped()
{
    QPointer<LoginState> self(this);
    Hud::show(m_screen);
    IdpResult chosen;
    const QString initError = co_await GoogleAuth::ensureInitialized();
    // A setup failure is packed into the same result type as a failed sign-in, so one branch below
    // reports both. The code is "unknown" and the description carries the actual text.
    if (!initError.isEmpty())
        chosen = IdpResult{std::nullopt, QStringLiteral("unknown"), initError};
    else
        chosen = co_await IdentityProvider::instance().signIn(QString::fromLatin1(IdentityProvider::kGoogle));
    if (!self)
        co_return;
    if (!chosen.ok()) {
        Hud::dismiss();
        const QString reason = chosen.description.isEmpty() ? chosen.code : chosen.description;
        co_await showAlert(QStringLiteral("Google Sign-In Error: ") + reason);
        co_return;
    }
    // Without an account or token there is nothing to exchange, and the attempt ends with no
    // alert.
    if (!chosen.account || chosen.account->idToken.isEmpty()) {
        Hud::dismiss();
        co_return;
    }
    CloudAuth *auth = Cloud::auth();
    CloudAuthResult result;
    // Preset so that a missing auth service is reported by the same branch as a rejected token.
    result.error = QStringLiteral("app-not-initialized");
    if (auth)
        result = co_await auth->signInWithIdp(QString::fromLatin1(IdentityProvider::kGoogle), chosen.account->idToken);
    if (!self)
        co_return;
    if (!result.ok()) {
        Hud::dismiss();
        co_await showAlert(QStringLiteral("Firebase Sign-In Error: ") + result.error);
        co_return;
    }
    if (!result.user || result.user->uid.isEmpty()) {
        Hud::dismiss();
        co_await showAlert(QStringLiteral("Error getting user ID"));
        co_return;
    }
    // The address from the chosen Google account comes first, and the backend user's address fills
    // in when that is empty.
    const QString email = !chosen.account->email.isEmpty() ? chosen.account->email : result.user->email;
    if (result.isNewUser) {
        const OrderedJsonObject profile = AccountPayloads::googleUserDoc(
            chosen.account->displayName, email, googlePhoto320(chosen.account->photoUrl), result.user->uid);
        FirAnalytics::logEvent(QStringLiteral("Login_account_type"), isFrom("Google"));
        co_await checkAndUpdateUserDocument(result.user->uid, email, QStringLiteral("Google"), profile);
        co_return;
    }
    FirAnalytics::logEvent(QStringLiteral("Login_page_visit"), isFrom("Google"));
    // A returning user passes no profile, so the name and photo from Google are not handed to the
    // document update.
    co_await checkAndUpdateUserDocument(result.user->uid, email, QStringLiteral("Google"), std::nullopt);
}

QCoro::Task<void> LoginState::appleSignInTapped()
{
    QPointer<LoginState> self(this);
    const IdpResult chosen = co_await IdentityProvider::instance().signIn(QString::fromLatin1(IdentityProvider::kApple));
    if (!self)
        co_return;
    // Collects the outcome of both stages, the Apple sheet and the backend sign-in, so that one
    // block below handles either failure.
    CloudAuthResult result;
    if (chosen.ok() && chosen.account) {
        CloudAuth *auth = Cloud::auth();
        if (!auth) {
            Hud::dismiss();
            co_await showAlert(QStringLiteral("Apple Sign-In Failed: ") + QStringLiteral("app-not-initialized"));
            co_return;
        }
        result = co_await auth->signInWithIdp(QString::fromLatin1(IdentityProvider::kApple), chosen.account->idToken);
        if (!self)
            co_return;
    } else {
        result.error = chosen.code.isEmpty() ? QStringLiteral("unknown") : chosen.code;
    }
    if (!result.ok()) {
        Hud::dismiss();
        const QString message = chosen.ok() ? result.error : chosen.description;
        // Code and message are joined because the numbers searched for may sit in either. If the
        // sheet succeeds without an account and its code is empty, error and message are both
        // "unknown", the text is "unknown unknown", and the general alert is shown.
        const QString text = result.error + QLatin1Char(' ') + message;
        if (!m_screen)
            co_return;
        // Tested before 1001, so a text that contains both numbers gets the instructions instead
        // of being ignored.
        if (text.contains(QLatin1String("1000"))) {
            co_await AccountAlerts::showOkAlert(
                m_screen,
                L10n::instance().tr(QStringLiteral("To sign in with Apple again after deleting your account, please:\n\n1. Go to Settings > [Your Name] > Password & Security\n2. Select 'Apps Using Apple ID'\n3. Find this app and tap 'Stop Using Apple ID'\n4. Return to this app and try signing in with Apple again\n\nThis will create a fresh connection with your Apple ID.")),
                L10n::instance().tr(QStringLiteral("Apple Sign-In Authorization Required")));
        } else if (text.contains(QLatin1String("1001")) || result.error.contains(QLatin1String("cancel"))) {
            // The user closed the sheet.
        } else {
            co_await showAlert(QStringLiteral("Apple Sign-In Failed: ") + message);
        }
        co_return;
    }
    if (!m_screen)
        co_return;
    // The overlay appears only now, after the Apple sheet has closed and the backend has accepted
    // the token.
    Hud::show(m_screen);
    FirAnalytics::logEvent(QStringLiteral("Login_account_type"), isFrom("Apple"));
    processAppleSignIn(result);
}

// New users go straight to the name prompt. For returning users the stored first and last name are
// read, and the prompt is skipped only when both hold more than blanks.
QCoro::Task<void> LoginState::processAppleSignIn(CloudAuthResult result)
{
    QPointer<LoginState> self(this);
    if (!result.user) {
        Hud::dismiss();
        co_return;
    }
    const QString displayName = result.user->displayName;
    const QString email = result.user->email;
    const QString uid = result.user->uid;
    if (result.isNewUser) {
        co_await appleNamePrompt(uid, email, displayName, !displayName.isEmpty(), QString());
        co_return;
    }
    QString first, last, photo;
    if (CloudDocuments *documents = Cloud::documents()) {
        const CloudDocumentResult read = co_await documents->get(userPath(uid));
        if (!self)
            co_return;
        if (read.ok() && read.document.exists) {
            first = textField(read.document.data, QStringLiteral("user_first_name"));
            last = textField(read.document.data, QStringLiteral("user_last_name"));
            photo = textField(read.document.data, QStringLiteral("user_photo"));
        }
    }
    // A failed read or a missing document leaves all three strings empty and therefore also leads
    // to the prompt. The stored photo is passed along so that the rebuilt document keeps it.
    if (first.trimmed().isEmpty() || last.trimmed().isEmpty()) {
        co_await appleNamePrompt(uid, email, displayName, !displayName.isEmpty(), photo);
        co_return;
    }
    if (!m_screen)
        co_return;
    co_await checkAndUpdateUserDocument(uid, email, QStringLiteral("Apple"),
                                        AccountPayloads::appleUserDoc(email, first, last, photo, uid));
}

QCoro::Task<void> LoginState::appleNamePrompt(QString uid, QString email, QString displayName, bool hasDisplayName,
                                              QString photo)
{
    QPointer<LoginState> self(this);
    QString name = co_await promptForAppleDisplayName(displayName);
    name = name.trimmed();
    if (!self)
        co_return;
    // An empty result falls back to the display name, and to "User" when that is empty too. With
    // no display name and a cancelled prompt, the name goes from "" to "User"; with "Ann Lee",
    // cancelling already returned "Ann Lee" and this block is skipped.
    if (name.isEmpty()) {
        name = displayName;
        if (name.isEmpty() && !hasDisplayName)
            name = QStringLiteral("User");
    }
    const auto [first, rest] = AccountPayloads::splitFullName(name.trimmed());
    if (!m_screen)
        co_return;
    co_await checkAndUpdateUserDocument(uid, email, QStringLiteral("Apple"),
                                        AccountPayloads::appleUserDoc(email, first, rest, photo, uid));
}

QCoro::Task<QString> LoginState::promptForAppleDisplayName(QString defaultName)
{
    // The overlay takes every touch, so it has to go before the user can type.
    Hud::dismiss();
    AccountAlerts::TextFieldOptions options;
    options.initial = defaultName.trimmed();
    options.placeholder = L10n::instance().tr(QStringLiteral("Enter your name"));
    options.requireText = true;
    const std::optional<QString> entered = co_await AccountAlerts::showTextFieldAlert(
        m_screen, L10n::instance().tr(QStringLiteral("Cancel")),
        L10n::instance().tr(QStringLiteral("Enter a display name that will appear in your profile. You can change it later from the profile screen.")),
        L10n::instance().tr(QStringLiteral("Continue")), L10n::instance().tr(QStringLiteral("Create Username")), options);
    // Cancelling does not abort the sign-in, unlike in addFullname: the suggested name is returned
    // and the caller carries on with it.
    if (!entered)
        co_return defaultName;
    co_return entered->trimmed();
}
