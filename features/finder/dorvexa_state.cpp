/*
 * Reads the partner address from the settings, hands it to the page and drives the progress box.
 * The address stays empty until start has run; the page's later load reports then dismiss the box
 * or turn it into an error.
 */
#include "dorvexa_state.h"
#include "base/log_categories.h"

#include "core/progress_hud.h"
#include "platform/address_settings.h"
#include "services/fir_analytics.h"

#include <QDebug>

QUrl DorvexaState::partnerUrl()
{
    // Trimming comes first because strict parsing rejects malformed input instead of repairing it.
    const QUrl url(AddressSettings::value(AddressSettings::kPartnerUrl).trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
        return {};
    return url;
}

void DorvexaState::start()
{
    FirAnalytics::logEvent(QStringLiteral("dorvexa_page_visit"));
    m_url = partnerUrl();
    if (m_url.isEmpty()) {
        qCInfo(lcPlaces).noquote() << "DorvexaState: no https partner address is set; nothing loaded";
        ProgressHud::showError(m_screen);
        return;
    }
    emit pageUrlChanged();
}

void DorvexaState::pageFinished()
{
    ProgressHud::dismiss();
}

void DorvexaState::resourceFailed()
{
    // Only while the page is still shown.
    if (m_screen && m_screen->window() && m_screen->isVisible())
        ProgressHud::showError(m_screen);
}
