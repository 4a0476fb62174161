/*
 * Requests a reset mail for the typed address and closes the screen once the success alert has
 * been answered. A failure shows its error text and leaves the screen open for another try. The
 * screen pointer is tested after each wait that leads to further use of it.
 */
#include "forgot_password_state.h"

#include "account_alerts.h"
#include "account_support.h"
#include "core/l10n.h"

#include "core/navigation/navigator.h"
#include "platform/cloud/cloud.h"
#include "services/fir_analytics.h"

#include <QGuiApplication>
#include <QInputMethod>

using namespace AccountSupport;

void ForgotPasswordState::start() { FirAnalytics::logEvent(QStringLiteral("Forget_password_page_visit")); }

void ForgotPasswordState::submit() { continueTapped(); }

QCoro::Task<void> ForgotPasswordState::continueTapped()
{
    QPointer<ForgotPasswordState> self(this);
    if (QInputMethod *input = QGuiApplication::inputMethod())
        input->hide();
    const QString email = m_email;
    if (email.isEmpty()) {
        co_await AccountAlerts::showOkAlert(m_screen, L10n::instance().tr(QStringLiteral("Please enter your email.")), L10n::instance().tr(QStringLiteral("Error")));
        co_return;
    }
    CloudAuth *auth = Cloud::auth();
    // Preset so that a missing auth service takes the same alert path as a failed request.
    QString error = QStringLiteral("app-not-initialized");
    if (auth)
        error = co_await auth->sendPasswordResetEmail(email);
    if (!self || !m_screen)
        co_return;
    if (!error.isEmpty()) {
        co_await AccountAlerts::showOkAlert(m_screen, QStringLiteral("Error: ") + error, L10n::instance().tr(QStringLiteral("Error")));
        co_return;
    }
    co_await AccountAlerts::showOkAlert(m_screen, L10n::instance().tr(QStringLiteral("Password reset email sent!")), L10n::instance().tr(QStringLiteral("Success")));
    // The user may have left while the alert was open, so both pointers are tested again.
    if (self && m_screen)
        Navigator::instance().closeScreen(m_screen);
}
