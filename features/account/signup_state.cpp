/*
 * Turns a filled-in form into an e-mail account and leads on to its verification. signup() passes
 * a tap to signupTapped() only while m_enabled is set; the coroutine then validates, links or
 * creates the account, starts two background writes and waits for the verification mail before it
 * opens the next screen. Failures after validation dismiss the HUD and enable the form again,
 * several of them through fail().
 */
#include "signup_state.h"
#include "base/log_categories.h"

#include "account_alerts.h"
#include "account_payloads.h"
#include "account_routes.h"
#include "account_support.h"
#include "core/l10n.h"
#include "hud.h"
#include "verification_email_cooldown.h"

#include "build_settings.h"
#include "core/navigation/app_routes.h"
#include "core/navigation/navigator.h"
#include "platform/cloud/cloud.h"
#include "platform/external_links.h"
#include "services/fir_analytics.h"

#include <QDebug>
#include <QGuiApplication>
#include <QInputMethod>
#include <QPointer>

using namespace AccountSupport;

void SignupState::setScreen(QQuickItem *screen)
{
    if (m_screen == screen)
        return;
    m_screen = screen;
    m_route.update(screen);
    emit screenChanged();
}

void SignupState::start() { FirAnalytics::logEvent(QStringLiteral("Signup_page_visit")); }

void SignupState::signup()
{
    // The flag is false from a valid submission until its outcome, so a second tap in between
    // starts nothing.
    if (m_enabled)
        signupTapped();
}

QUrl SignupState::legalUrl(const char *path)
{
    QUrl url(QString::fromUtf8(BuildSettings::legalBaseUrl));
    // setPath() replaces any path the base address has, so the argument must be the full path from
    // the root, with its leading slash.
    url.setPath(QString::fromLatin1(path));
    return url;
}

void SignupState::openTerms() { ExternalLinks::instance().openUrl(legalUrl(kTermsPath)); }
void SignupState::openPrivacy() { ExternalLinks::instance().openUrl(legalUrl(kPrivacyPath)); }

void SignupState::close()
{
    if (m_screen)
        Navigator::instance().closeScreen(m_screen);
}

void SignupState::setEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    emit signupEnabledChanged();
}

QCoro::Task<void> SignupState::fail(QString message)
{
    // The form is usable again before the alert opens. No member is touched after the await, so no
    // check for a destroyed object is needed.
    Hud::dismiss();
    setEnabled(true);
    if (m_screen)
        co_await AccountAlerts::showOkAlert(m_screen, message, L10n::instance().tr(QStringLiteral("Error")));
}

QCoro::Task<void> SignupState::signupTapped()
{
    QPointer<SignupState> self(this);
    if (QInputMethod *input = QGuiApplication::inputMethod())
        input->hide();
    // Copied because the fields stay bound to QML and may change while calls are out; the account,
    // the document and the next screen must get the same values.
    const QString fullName = m_fullName;
    const QString email = m_email;
    const QString password = m_password;
    const QString confirmation = m_confirmation;
    // Runs before the form is disabled and the HUD shown, so a rejected form has nothing to undo.
    if (const auto error = AccountPayloads::signupValidationError(confirmation, email, fullName, m_agreed, password)) {
        co_await AccountAlerts::showOkAlert(m_screen, L10n::instance().tr(*error), L10n::instance().tr(QStringLiteral("Error")));
        co_return;
    }
    setEnabled(false);
    Hud::show(m_screen);
    // The auth object may be replaced (a backend switch) while a call is out.
    const QPointer<CloudAuth> auth = Cloud::auth();
    if (!auth) {
        co_await fail(QStringLiteral("Signup Failed: ") + QStringLiteral("app-not-initialized"));
        co_return;
    }
    const std::optional<CloudUser> current = auth->currentUser();
    // Remembered because it is needed again after the call: it selects the error handling and the
    // kind of document write.
    const bool anonymous = current && current->anonymous;
    // One awaited call per statement: g++ 12 frees a co_await result inside
    // a conditional expression twice.
    CloudAuthResult result;
    if (anonymous)
        result = co_await auth->linkWithEmail(email, password);
    else
        result = co_await auth->createUserWithEmail(email, password);
    if (!self)
        co_return;
    if (!result.ok()) {
        Hud::dismiss();
        setEnabled(true);
        // Only a failed link leads to the offer to sign in instead; the same code from creating an
        // account gets the plain alert.
        if (anonymous && result.error == QLatin1String("credential-already-in-use"))
            handleCredentialAlreadyInUseError();
        else
            co_await AccountAlerts::showOkAlert(m_screen, QStringLiteral("Signup Failed: ") + result.error,
                                                L10n::instance().tr(QStringLiteral("Error")));
        co_return;
    }
    if (!result.user) {
        co_await fail(QStringLiteral("Error getting user"));
        co_return;
    }
    const QString uid = result.user->uid;
    // In the background: failures are only logged; the verification
    // screen writes the document again.
    [](QString name) -> QCoro::Task<void> {
        // This lambda and the next take their values as parameters and capture nothing. The
        // closure is gone when its statement ends, while parameters are copied into the coroutine
        // frame and outlive the first suspension.
        CloudAuth *auth = Cloud::auth();
        QString error = QStringLiteral("unavailable");
        if (auth)
            error = co_await auth->updateProfile(name, std::nullopt);
        if (!error.isEmpty())
            qCWarning(lcCloud).noquote() << QStringLiteral("Error updating profile: ") + error;
    }(fullName);
    [](bool linked, QString email, QString fullName, QString uid) -> QCoro::Task<void> {
        CloudDocuments *documents = Cloud::documents();
        if (!documents)
            co_return;
        // A linked account keeps its uid and may already have a document, hence merge(). A new
        // account has a new uid, hence set().
        if (linked) {
            const QString error =
                co_await documents->merge(userPath(uid), toMap(AccountPayloads::signupLinkAnonymousDoc(email, fullName, uid)));
            if (!error.isEmpty())
                qCWarning(lcCloud).noquote() << QStringLiteral("Error updating user document: ") + error;
        } else {
            const QString error =
                co_await documents->set(userPath(uid), toMap(AccountPayloads::signupNewUserDoc(email, fullName, uid)));
            if (!error.isEmpty())
                qCWarning(lcCloud).noquote() << QStringLiteral("Error creating user document: ") + error;
        }
    }(anonymous, email, fullName, uid);

    // auth is a QPointer and turns null if its object was deleted during the call above; this
    // preset then becomes the reported error.
    QString sendError = QStringLiteral("app-not-initialized");
    if (auth)
        sendError = co_await auth->sendEmailVerification();
    if (!self)
        co_return;
    if (!sendError.isEmpty()) {
        co_await fail(QStringLiteral("Error sending verification email: ") + sendError);
        co_return;
    }
    // Reached only after a successful send, so a failed one does not start the cooldown here.
    VerificationEmailCooldown::markSent();
    Hud::dismiss();
    setEnabled(true);
    FirAnalytics::logEvent(QStringLiteral("Email_verification_page_visit"));
    EmailVerificationArgs args;
    args.userEmail = email;
    args.fullName = fullName;
    args.defaultUserName = AccountPayloads::defaultUserNameFor(fullName);
    const RoutePage page = AppRoutes::build(AppRoute::emailVerification, QVariant::fromValue(args));
    Navigator::instance().pushPage(m_screen, page.source(), page.properties, true);
}

QCoro::Task<void> SignupState::handleCredentialAlreadyInUseError()
{
    QPointer<SignupState> self(this);
    const bool confirmed = co_await AccountAlerts::showConfirmAlert(
        m_screen, L10n::instance().tr(QStringLiteral("Go to Login")),
        L10n::instance().tr(QStringLiteral("This email is already registered with another account. Would you like to sign in instead?")),
        L10n::instance().tr(QStringLiteral("Email Already Registered")));
    // Going to the login means closing this screen; no new one is opened.
    if (confirmed && self)
        close();
}
