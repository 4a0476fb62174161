/*
 * Timer ticks and the manual button run the same check coroutine, which reloads the signed-in user
 * and, once the address counts as verified, starts a chain: write the user document, read it back
 * into the session, then swap the screen for the profile. The manual flag decides how loud a check
 * is, as a timer check shows no overlay or alert before verification succeeds. Nothing awaits the
 * coroutines started from the slots, so a QPointer to the object is tested before members are used
 * again after a suspension. The route arguments supply the email and name written to the document,
 * so they must be set before a check can succeed.
 */
#include "email_verification_state.h"

#include "account_alerts.h"
#include "account_payloads.h"
#include "account_support.h"

#include <QJSValue>
#include "core/l10n.h"
#include "hud.h"
#include "verification_email_cooldown.h"

#include "platform/cloud/cloud.h"
#include "services/fir_analytics.h"
#include "services/sync_service.h"
#include "services/user_session.h"

using namespace AccountSupport;
using namespace std::chrono_literals;

namespace {
const QString kAlreadySent = QStringLiteral("Verification email already sent! Please check your inbox.");
constexpr int kResendOverlayMs = 2000;
constexpr int kVerifiedOverlayMs = 1500;
} // namespace

EmailVerificationState::EmailVerificationState(QObject *parent) : QObject(parent)
{
    m_timer.setInterval(kPollIntervalMs);
    // The timer repeats and does not wait for a check to finish, so a reload that takes 4 s
    // overlaps the check started by the next tick at 3 s.
    connect(&m_timer, &QTimer::timeout, this, [this] { checkEmailVerification(false); });
}

void EmailVerificationState::setScreen(QQuickItem *screen)
{
    if (m_screen == screen)
        return;
    m_screen = screen;
    m_route.update(screen);
    emit screenChanged();
}

void EmailVerificationState::setRouteArgs(const QVariant &args)
{
    m_args = EmailVerificationArgs::from(plainArgument(args));
    emit argsChanged();
}

void EmailVerificationState::start() { m_timer.start(); }
void EmailVerificationState::checkNow() { checkEmailVerification(true); }
void EmailVerificationState::resend() { resendVerificationTapped(); }
void EmailVerificationState::back() { AccountFlow::popToRoot(m_screen); }

// The message is taken by value so that it lives in the coroutine frame while the alert is open.
// Without a screen the text is dropped.
QCoro::Task<void> EmailVerificationState::showAlert(QString message)
{
    if (m_screen)
        co_await AccountAlerts::showOkAlert(m_screen, message, QStringLiteral("Info"));
}

QCoro::Task<void> EmailVerificationState::checkEmailVerification(bool manual)
{
    QPointer<EmailVerificationState> self(this);
    CloudAuth *auth = Cloud::auth();
    if (!auth)
        co_return;
    if (manual)
        Hud::show(m_screen);
    const QString error = co_await auth->reload();
    if (!self)
        co_return;
    // A failed reload on a timer tick stays silent and leaves the timer running, so the next tick
    // tries again.
    if (!error.isEmpty()) {
        if (manual) {
            Hud::dismiss();
            co_await showAlert(QStringLiteral("Error checking verification: ") + error);
        }
        co_return;
    }
    if (manual)
        Hud::dismiss();
    if (!m_screen)
        co_return;
    // Fetched again instead of reusing auth, since the coroutine was suspended in between.
    CloudAuth *current = Cloud::auth();
    const std::optional<CloudUser> user = current ? current->currentUser() : std::nullopt;
    if (!user) {
        if (manual)
            co_await showAlert(QStringLiteral("No user found"));
        co_return;
    }
    if (user->emailVerified) {
        // The timer starts the completion at most once.
        if (m_timer.isActive() || manual) {
            // Stopping comes before the setup starts: an overlapping tick that also finds the
            // address verified then sees an inactive timer and returns. A manual check passes even
            // with the timer stopped, which lets checkNow repeat a setup that failed.
            m_timer.stop();
            handleVerifiedEmail(user->uid);
        }
        co_return;
    }
    if (manual)
        co_await showAlert(QStringLiteral("Email not verified yet. Please check your inbox and click the verification link."));
}

// Creates the user document when none exists, otherwise merges the verified fields into it. Each
// failure takes the overlay down, shows an alert and ends before completeSignup, so the session
// stays untouched.
QCoro::Task<void> EmailVerificationState::handleVerifiedEmail(QString uid)
{
    QPointer<EmailVerificationState> self(this);
    Hud::show(m_screen, L10n::instance().tr(QStringLiteral("Setting up account...")));
    CloudDocuments *documents = Cloud::documents();
    if (!documents) {
        Hud::dismiss();
        co_await showAlert(QStringLiteral("Error setting up account: ") + QStringLiteral("unavailable"));
        co_return;
    }
    const CloudDocumentResult read = co_await documents->get(userPath(uid));
    if (!self)
        co_return;
    if (!read.ok()) {
        Hud::dismiss();
        co_await showAlert(QStringLiteral("Error setting up account: ") + read.error);
        co_return;
    }
    if (!read.document.exists) {
        const auto [first, last] = AccountPayloads::splitFullName(m_args.fullName);
        const QString error = co_await Cloud::documents()->set(
            userPath(uid), toMap(AccountPayloads::activeUserDoc(m_args.userEmail, QStringLiteral("Email"), uid, first, last)));
        if (!self)
            co_return;
        if (!error.isEmpty()) {
            Hud::dismiss();
            co_await showAlert(QStringLiteral("Error creating account: ") + error);
            co_return;
        }
    } else {
        // The stored data goes into building the update, and merge is used instead of set because
        // a document is already there.
        const QString error = co_await Cloud::documents()->merge(
            userPath(uid),
            toMap(AccountPayloads::verifiedEmailUpdatedDoc(read.document.data, m_args.fullName, uid, m_args.userEmail)));
        if (!self)
            co_return;
        if (!error.isEmpty()) {
            Hud::dismiss();
            co_await showAlert(QStringLiteral("Error updating account: ") + error);
            co_return;
        }
    }
    Hud::dismiss();
    completeSignup(uid);
}

QCoro::Task<void> EmailVerificationState::completeSignup(QString uid)
{
    QPointer<EmailVerificationState> self(this);
    // Read again because the write just before has changed what is stored.
    const CloudDocumentResult read = co_await Cloud::documents()->get(userPath(uid));
    if (!self)
        co_return;
    // A failed or empty read does not stop the login: the session is filled from the route
    // arguments, with name and photo left blank.
    if (!read.ok() || !read.document.exists || read.document.data.isEmpty()) {
        UserSession::setUserID(uid);
        UserSession::setFullName(QString());
        UserSession::setEmail(m_args.userEmail);
        UserSession::setProfileURL(QString());
        UserSession::setUserName(m_args.defaultUserName);
    } else {
        UserSession::fillFrom(uid, read.document.data);
        // A user_email that is missing or not a string is replaced by the route's address; an
        // empty string still counts as a string and is left alone.
        if (read.document.data.value(QStringLiteral("user_email")).metaType().id() != QMetaType::QString)
            UserSession::setEmail(m_args.userEmail);
    }
    UserSession::setCheckIsUserLogin(true);
    SyncService::uploadLocalData();
    // Tested only after the session is marked as logged in, so the login stands even when the
    // screen has gone.
    if (!m_screen)
        co_return;
    Hud::showSuccess(m_screen, L10n::instance().tr(QStringLiteral("Email Verified!")), kVerifiedOverlayMs);
    // The same 1500 ms as the overlay, so the check mark has its full time before the profile
    // replaces the screen.
    co_await wait(std::chrono::milliseconds(kVerifiedOverlayMs));
    if (!self || !m_screen)
        co_return;
    FirAnalytics::logEvent(QStringLiteral("Profile_page_visit"));
    AccountFlow::replaceWithProfile(m_screen);
}

QCoro::Task<void> EmailVerificationState::resendVerificationTapped()
{
    QPointer<EmailVerificationState> self(this);
    if (VerificationEmailCooldown::recentlySent()) {
        Hud::showSuccess(m_screen, L10n::instance().tr(kAlreadySent), kResendOverlayMs);
        co_return;
    }
    Hud::show(m_screen);
    // send() returns a callable, and the second pair of parentheses runs it to get what is
    // awaited.
    const QString error = co_await VerificationEmailCooldown::send()();
    if (!self)
        co_return;
    if (!error.isEmpty()) {
        Hud::dismiss();
        // The backend's rate limit is reported like the local cooldown, with the "already sent"
        // text instead of an error alert.
        if (error == QLatin1String("too-many-requests")) {
            if (m_screen)
                Hud::showSuccess(m_screen, L10n::instance().tr(kAlreadySent), kResendOverlayMs);
        } else {
            co_await showAlert(QStringLiteral("Error sending verification email: ") + error);
        }
        co_return;
    }
    VerificationEmailCooldown::markSent();
    if (m_screen)
        Hud::showSuccess(m_screen, L10n::instance().tr(QStringLiteral("Verification email sent!")), kResendOverlayMs);
}
