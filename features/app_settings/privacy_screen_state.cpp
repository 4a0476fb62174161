/*
 * Supplies the web view's address and switches the loading flag off once, ignoring repeated calls.
 */
#include "privacy_screen_state.h"

#include "platform/address_settings.h"

QUrl PrivacyScreenState::pageUrl() const
{
    return QUrl(AddressSettings::value(AddressSettings::kPrivacyUrl));
}

void PrivacyScreenState::hideHud()
{
    if (!m_loading)
        return;
    m_loading = false;
    emit loadingChanged();
}
