/*
 * Backs the update page with what the last check stored. open() must run when the page appears: it
 * reads whether the update is forced, and until then the page counts as optional.
 */
#include "app_update_state.h"

#include "pref_values.h"
#include "core/navigation/navigator.h"
#include "core/prefs.h"
#include "platform/address_settings.h"
#include "platform/clock.h"
#include "platform/external_links.h"
#include "services/fir_analytics.h"

void AppUpdateState::open()
{
    Prefs &prefs = Prefs::instance();
    // AppUpdateManager compares this moment with today to hold back a second optional prompt.
    prefs.setString(QStringLiteral("DisplayUpadteAlertDate"), PrefValues::nowText());
    m_force = prefs.getBool(QStringLiteral("isEnterdForceUpdate")).value_or(false);
    emit forceChanged();
    FirAnalytics::logEvent(QStringLiteral("app_update_page_visit"));
}

void AppUpdateState::updateNow()
{
    ExternalLinks::instance().openUrl(QUrl(AddressSettings::value(AddressSettings::kStorePage)));
    FirAnalytics::logEvent(QStringLiteral("app_update_button_click"));
}

void AppUpdateState::notNow()
{
    // A forced page ignores the request completely, and no close event is logged.
    if (m_force)
        return;
    if (m_screen)
        Navigator::instance().closeScreen(m_screen);
    FirAnalytics::logEvent(QStringLiteral("app_update_close"));
}
