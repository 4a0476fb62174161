/*
 * Shows the cached account data and runs logout and account deletion as coroutines. The getters
 * read the shared UserSession, which a refresh fills from the cloud user document. Deletion is the
 * long path: reload the user, demand a recent sign-in, copy the user document, remove the data,
 * unlink the providers, delete the account, then reset the local session. When the sign-in is too
 * old, the login screen opens with m_reauthPending set, and resumeDeletion() starts the sequence
 * again from the top after the sign-in.
 */
#include "profile_state.h"
#include "base/log_categories.h"

#include "account_alerts.h"
#include "account_data_removal.h"
#include "account_flow.h"
#include "account_routes.h"
#include "account_support.h"
#include "core/l10n.h"
#include "google_auth.h"
#include "hud.h"

#include "core/navigation/app_routes.h"
#include "core/navigation/navigator.h"
#include "core/screen_result.h"
#include "platform/clock.h"
#include "platform/cloud/cloud.h"
#include "services/fir_analytics.h"
#include "services/sync_service.h"
#include "services/user_session.h"

#include <QDebug>
#include <QTimer>

using namespace AccountSupport;
using namespace std::chrono_literals;

ProfileState::ProfileState(QObject *parent) : QObject(parent)
{
    // The name, e-mail and photo getters keep no copy here, so this relay is what makes QML read
    // them again when the session changes.
    connect(&UserSession::changed(), &CounterNotifier::changed, this, &ProfileState::sessionChanged);
    // The login screen opened for a fresh sign-in announces it here too,
    // also when its callback did not travel with its argument.
    connect(&SyncService::userLoggedIn(), &CounterNotifier::changed, this, &ProfileState::resumeDeletion);
}

void ProfileState::resumeDeletion()
{
    if (!m_reauthPending || !m_screen)
        return;
    // Cleared before the deletion starts, because one sign-in can be reported twice, by onLogin
    // and by userLoggedIn. The second report then returns at the check above.
    m_reauthPending = false;
    performAccountDeletion();
}

QString ProfileState::photoUrl() const { return UserSession::profileURL(); }
QString ProfileState::fullName() const { return UserSession::fullName(); }
QString ProfileState::email() const { return UserSession::email(); }

void ProfileState::start() { fetchLatestUserProfile(); }

QCoro::Task<void> ProfileState::fetchLatestUserProfile()
{
    // self turns null if the page is destroyed during the await; members must not be touched after
    // that.
    QPointer<ProfileState> self(this);
    const QString uid = Cloud::currentUid();
    if (uid.isEmpty())
        co_return;
    SyncService::syncData();
    const CloudDocumentResult read = co_await Cloud::documents()->get(userPath(uid));
    if (!self)
        co_return;
    // A failed read or a missing document fills nothing and raises no alert.
    if (read.ok() && read.document.exists)
        UserSession::fillFrom(uid, read.document.data);
}

void ProfileState::afterReturn(QObject *result)
{
    // A null result or an object of another type casts to null, and then no refresh is hooked up.
    auto *pending = qobject_cast<ScreenResult *>(result);
    if (!pending)
        return;
    // The signal comes first so that the page shows at once what the session already holds; the
    // fetch follows with the cloud's values.
    connect(pending, &ScreenResult::completed, this, [this] {
        emit sessionChanged();
        fetchLatestUserProfile();
    });
}

void ProfileState::editProfile()
{
    FirAnalytics::logEvent(QStringLiteral("Edit_profile_page_visit"));
    afterReturn(Navigator::instance().pushPage(m_screen, AppRoutes::build(AppRoute::editProfile).source(), {}, false));
}

void ProfileState::quranFavorites()
{
    const QVariantMap args{{QStringLiteral("indexQuran"), 0},
                           {QStringLiteral("strNavTitle"), L10n::instance().tr(QStringLiteral("Favorite Verses"))},
                           {QStringLiteral("favorites"), true}};
    afterReturn(AppRoutes::instance().open(m_screen, AppRoute::quranDetail, true, args));
}

void ProfileState::myTasbih() { afterReturn(AppRoutes::instance().open(m_screen, AppRoute::tasbih, true)); }

// QCoro tasks start at once and go on after the returned object is dropped, so these plain methods
// need not keep it.
void ProfileState::logout() { logoutTapped(); }
void ProfileState::deleteAccount() { deleteAccountTapped(); }

bool ProfileState::signInIsRecent(const CloudUser &user)
{
    // An invalid time counts as not recent. The limit itself still passes: a sign-in exactly
    // kRecentLoginSeconds old is accepted, one a second older is not.
    return user.lastSignIn.isValid()
           && user.lastSignIn.secsTo(Clock::instance().now().toUTC()) <= CloudAuth::kRecentLoginSeconds;
}

QCoro::Task<void> ProfileState::logoutTapped()
{
    QPointer<ProfileState> self(this);
    const bool confirmed = co_await AccountAlerts::showConfirmAlert(
        m_screen, L10n::instance().tr(QStringLiteral("logout")), L10n::instance().tr(QStringLiteral("Are you sure you want to logout?")),
        L10n::instance().tr(QStringLiteral("logout")), true);
    if (confirmed && self && m_screen)
        co_await performLogout();
}

QCoro::Task<void> ProfileState::performLogout()
{
    QPointer<ProfileState> self(this);
    Hud::show(m_screen, L10n::instance().tr(QStringLiteral("Logging out...")));
    bool failed = false;
    // Only a missing auth object counts as failed. It does not stop the logout; it just closes the
    // HUD earlier and shortens the pause from 500 to 300 ms.
    if (CloudAuth *auth = Cloud::auth())
        co_await auth->signOut();
    else
        failed = true;
    co_await GoogleAuth::signOut();
    // The local session goes whatever happened above.
    UserSession::resetSession();
    SyncService::checkAndEnsureAuthentication();
    if (failed) {
        Hud::dismiss();
        co_await wait(300ms);
    } else {
        co_await wait(500ms);
    }
    Hud::dismiss();
    // self is tested before m_screen because the page may have gone during the awaits above. The
    // session reset needs no such test, as it uses no member.
    if (self && m_screen)
        AccountFlow::popToRoot(m_screen);
}

QCoro::Task<void> ProfileState::deleteAccountTapped()
{
    QPointer<ProfileState> self(this);
    const bool confirmed = co_await AccountAlerts::showConfirmAlert(
        m_screen, L10n::instance().tr(QStringLiteral("Delete")),
        L10n::instance().tr(QStringLiteral("Are you sure you want to delete your account? This action cannot be undone and will delete all your data.")),
        L10n::instance().tr(QStringLiteral("delete_account")), true);
    if (confirmed && self && m_screen)
        performAccountDeletion();
}

QCoro::Task<void> ProfileState::performAccountDeletion()
{
    QPointer<ProfileState> self(this);
    CloudAuth *auth = Cloud::auth();
    if (!auth) {
        co_await AccountAlerts::showOkAlert(m_screen, QStringLiteral("No user found"), L10n::instance().tr(QStringLiteral("Error")));
        co_return;
    }
    // The account as the store knows it now: a session ended elsewhere (a
    // password changed on another device) signs this device out here.
    co_await auth->reload();
    if (!self || !m_screen)
        co_return;
    // Asked for again, since the auth object may have been replaced while the reload was out.
    CloudAuth *reloaded = Cloud::auth();
    const std::optional<CloudUser> user = reloaded ? reloaded->currentUser() : std::nullopt;
    // An anonymous user is turned away only while the local session still counts as logged in.
    // Without such a session it goes on to the sign-in check like any other user.
    if (!user || (user->anonymous && UserSession::checkIsUserLogin())) {
        // The account shown is not signed in on this device any more.
        handleRecentLoginRequired();
        co_return;
    }
    // Nothing is deleted before a fresh enough sign-in.
    if (!signInIsRecent(*user)) {
        Hud::dismiss();
        handleRecentLoginRequired();
        co_return;
    }
    Hud::show(m_screen, L10n::instance().tr(QStringLiteral("Deleting account...")));
    const QString uid = user->uid;
    QString loginType;
    QVariantMap userDocument;
    // The document is copied before anything is removed: a failed account deletion writes it back,
    // and its login_type picks the sign-in step at the end.
    bool hadDocument = false;
    const CloudDocumentResult read = co_await Cloud::documents()->get(userPath(uid));
    if (!self)
        co_return;
    if (read.ok() && read.document.exists) {
        hadDocument = true;
        userDocument = read.document.data;
        loginType = textField(userDocument, QStringLiteral("login_type"));
    }
    // The data and the provider links go before the account, so both steps run while the cloud
    // user still exists.
    co_await AccountDataRemoval::removeAll(uid);
    co_await unlinkAllProviders();
    CloudAuth *current = Cloud::auth();
    // An empty error means success, so this preset sends a missing auth object down the failure
    // path.
    QString error = QStringLiteral("app-not-initialized");
    if (current)
        error = co_await current->deleteCurrentUser();
    if (!error.isEmpty()) {
        // The account stays: so does its document.
        if (hadDocument && Cloud::documents()) {
            const QString restored = co_await Cloud::documents()->set(userPath(uid), userDocument);
            if (!restored.isEmpty())
                qCWarning(lcCloud).noquote() << "ProfileState: user document not written back:" << restored;
        }
        // The write-back above comes before this check, so it also happens when the page closed
        // during the deletion call.
        if (!self)
            co_return;
        // Signed out meanwhile is the same request to sign in again.
        if (error == QLatin1String("requires-recent-login") || error == QLatin1String("user-token-expired")
            || error == QLatin1String("no-current-user")) {
            Hud::dismiss();
            handleRecentLoginRequired();
            co_return;
        }
        // Any other code is shown to the user as it is, with no further sign-in offered.
        Hud::dismiss();
        if (m_screen)
            co_await AccountAlerts::showOkAlert(m_screen, error, L10n::instance().tr(QStringLiteral("Error")));
        co_return;
    }
    if (!self || !m_screen)
        co_return;
    Hud::showSuccess(m_screen, L10n::instance().tr(QStringLiteral("Account deleted successfully")), 1000);
    GoogleAuth::signOut();
    UserSession::resetSession();
    // Looked up before the wait and held in a QPointer, so the final pop needs neither this object
    // nor its screen to last that long.
    QPointer<QQuickItem> stack = Navigator::instance().stackOf(m_screen);
    const bool google = loginType == QLatin1String("Google");
    // The lambda captures only the flag, so it also runs when the page is gone. It is due 100 ms
    // into the 1000 ms wait, before the return to the root page.
    QTimer::singleShot(100, [google] {
        if (google)
            SyncService::loginAnonymously();
        else
            SyncService::checkAndEnsureAuthentication();
    });
    co_await wait(1000ms);
    Hud::dismiss();
    if (stack)
        AccountFlow::popToRoot(stack);
}

QCoro::Task<void> ProfileState::unlinkAllProviders()
{
    CloudAuth *auth = Cloud::auth();
    const std::optional<CloudUser> user = auth ? auth->currentUser() : std::nullopt;
    if (!user)
        co_return;
    // user is a local copy, so unlinking does not change the list being walked. With password and
    // google.com in it, only google.com is unlinked. A failure is logged and the loop goes on.
    for (const QString &provider : user->providerIds) {
        if (provider == QLatin1String("firebase") || provider == QLatin1String("password"))
            continue;
        CloudAuth *current = Cloud::auth();
        QString error = QStringLiteral("app-not-initialized");
        if (current)
            error = co_await current->unlink(provider);
        if (!error.isEmpty())
            qCWarning(lcCloud).noquote() << QStringLiteral("Error unlinking ") + provider + QStringLiteral(": ") + error;
    }
}

// There are two ways out. An account with Apple among its providers gets instructions and no login
// screen; any other, or no user at all, may confirm and sign in again, which resumes the deletion.
QCoro::Task<void> ProfileState::handleRecentLoginRequired()
{
    QPointer<ProfileState> self(this);
    Hud::dismiss();
    CloudAuth *auth = Cloud::auth();
    const std::optional<CloudUser> user = auth ? auth->currentUser() : std::nullopt;
    if (!m_screen)
        co_return;
    // Signed out meanwhile (the session ended elsewhere): the same request
    // to sign in again, which then deletes the account signed in.
    if (user && user->providerIds.contains(QStringLiteral("apple.com"))) {
        co_await AccountAlerts::showOkAlert(
            m_screen,
            L10n::instance().tr(QStringLiteral("To delete your Apple Sign-In account, please:\n\n1. Go to Settings > [Your Name] > Password & Security\n2. Select 'Apps Using Apple ID'\n3. Select this app and choose 'Stop Using Apple ID'\n\nThen try deleting your account again.")),
            L10n::instance().tr(QStringLiteral("Apple Account Deletion")));
        co_return;
    }
    const bool confirmed = co_await AccountAlerts::showConfirmAlert(
        m_screen, L10n::instance().tr(QStringLiteral("login")),
        L10n::instance().tr(QStringLiteral("This operation requires recent authentication. Please log in again to proceed.")),
        L10n::instance().tr(QStringLiteral("Security Check")));
    if (!confirmed || !self || !m_screen)
        co_return;
    FirAnalytics::logEvent(QStringLiteral("Login_page_visit"));
    LoginArgs args;
    args.isFromProfile = true;
    // Set before the login screen opens, because resumeDeletion() ignores a sign-in that arrives
    // without it.
    m_reauthPending = true;
    // The callback holds the QPointer instead of this, so a sign-in that ends after the profile
    // page is gone does nothing here.
    args.onLogin = [self](bool signedIn) {
        if (signedIn && self)
            self->resumeDeletion();
    };
    const RoutePage page = AppRoutes::build(AppRoute::login, QVariant::fromValue(args));
    Navigator::instance().pushPage(m_screen, page.source(), page.properties, true);
}
