/*
 * Picks which of three views a page shows and publishes the choice as a mode string. start() looks
 * at the stored login flag first and asks the cloud user only when it is set. An unverified
 * password account takes a detour through its user document for a name, and the mode stays
 * unchanged until that read ends.
 */
#include "profile_entry_state.h"

#include "account_routes.h"
#include "account_support.h"

#include "core/prefs.h"
#include "platform/cloud/cloud.h"
#include "services/fir_analytics.h"

void ProfileEntryState::setMode(const QString &mode)
{
    m_mode = mode;
    emit modeChanged();
}

void ProfileEntryState::start()
{
    if (!Prefs::instance().getBool(QStringLiteral("User_Is_login")).value_or(false)) {
        FirAnalytics::logEvent(QStringLiteral("Login_page_visit"));
        setMode(QStringLiteral("login"));
        return;
    }
    CloudAuth *auth = Cloud::auth();
    const std::optional<CloudUser> user = auth ? auth->currentUser() : std::nullopt;
    if (user && user->providerIds.contains(QStringLiteral("password")) && !user->emailVerified) {
        showVerification(user->uid, user->email);
        return;
    }
    setMode(QStringLiteral("profile"));
}

QCoro::Task<void> ProfileEntryState::showVerification(QString uid, QString email)
{
    QPointer<ProfileEntryState> self(this);
    QString fullName;
    if (CloudDocuments *documents = Cloud::documents()) {
        const CloudDocumentResult read = co_await documents->get(AccountSupport::userPath(uid));
        if (!self)
            co_return;
        if (read.ok() && read.document.exists)
            fullName = AccountSupport::fullNameOf(read.document.data);
    }
    FirAnalytics::logEvent(QStringLiteral("Email_verification_page_visit"));
    EmailVerificationArgs args;
    args.userEmail = email;
    args.fullName = fullName;
    // Stored before setMode(), because modeChanged is also the notify signal of verificationArgs:
    // a page that reacts to it must find both values ready.
    m_verificationArgs = QVariant::fromValue(args);
    setMode(QStringLiteral("verification"));
}
