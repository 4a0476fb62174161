/*
 * Serves the buttons of the info page, most of which hand over to something outside it: a mail,
 * the share sheet, a browser or another app. Addresses are looked up by setting at the moment of
 * the tap. The feedback mail and the social links are coroutines, since each must learn how one
 * step went before it takes the next. The feedback path also checks after its waits that the page
 * is still there.
 */
#include "info_screen_state.h"

#include "build_settings.h"
#include "popup_presenter.h"
#include "rate_app_state.h"
#include "settings_log.h"
#include "core/feedback_mail.h"
#include "core/l10n.h"
#include "core/navigation/navigator.h"
#include "platform/address_settings.h"
#include "platform/app_info.h"
#include "platform/external_links.h"
#include "services/fir_analytics.h"

#include <QQuickWindow>

namespace {
void openOutside(const char *setting)
{
    ExternalLinks::instance().openUrl(QUrl(AddressSettings::value(setting)));
}
} // namespace

void InfoScreenState::open()
{
    FirAnalytics::logEvent(QStringLiteral("info_page_visit"));
    const auto info = AppInfo::instance().packageInfo();
    // Without package info the version text stays as it was and no change is announced.
    if (!info)
        return;
    m_versionText = QStringLiteral("App Version: ") + info->version + QStringLiteral(" (") + info->buildNumber
        + QLatin1Char(')');
    emit versionTextChanged();
}

// Builds the block below the user's own words: two line breaks to leave room above, then one
// "label: value" line each. The labels are translated, the values go in as given.
QString InfoScreenState::feedbackBody(const QString &version, const QString &osVersion, const QString &model)
{
    const L10n &l10n = L10n::instance();
    return QStringLiteral("\n\n") + l10n.tr(QStringLiteral("App Name")) + QStringLiteral(": Sumavel\n")
        + l10n.tr(QStringLiteral("App Version")) + QStringLiteral(": ") + version + QLatin1Char('\n')
        + l10n.tr(QStringLiteral("OS Version")) + QStringLiteral(": ") + osVersion + QLatin1Char('\n')
        + l10n.tr(QStringLiteral("Device Model")) + QStringLiteral(": ") + model + QLatin1Char('\n');
}

QCoro::Task<void> InfoScreenState::composeFeedback()
{
    // This object may be destroyed while the coroutine waits. self is tested before shown(),
    // because calling a member on a destroyed object would be undefined.
    QPointer<InfoScreenState> self(this);
    const QString version = AppInfo::instance().packageInfo().value_or(AppPackageInfo{}).version;
    const QString os = AppInfo::instance().osVersion();
    const QString model = co_await FeedbackMail::deviceModel();
    if (!self || !shown())
        co_return;
    // The log goes with the mail as the settings stand now, whether or not
    // the settings page has written it yet.
    co_await SettingsLog::write(SettingsLog::currentAddress());
    // The wait for the log file is another chance for the page to close, so the test is repeated
    // before the mail is composed.
    if (!self || !shown())
        co_return;
    const L10n &l10n = L10n::instance();
    const QString body = feedbackBody(version, os, model);
    const QString subject = l10n.tr(QStringLiteral("Feedback for App"));
    const bool composed = co_await FeedbackMail::compose(FeedbackMail::logPath(), body, subject);
    // The alert below is only for a mail that could not be composed while the page is still shown.
    if (composed || !self || !shown())
        co_return;
    Navigator::instance().showSimpleAlert(m_screen, QJSValue(l10n.tr(QStringLiteral("Ok"))),
                                          QJSValue(l10n.tr(QStringLiteral("Mail Account Setup Error"))),
                                          QJSValue(l10n.tr(QStringLiteral("No Mail Accounts"))));
}

QString InfoScreenState::shareText()
{
    return QStringLiteral("\n") + L10n::instance().tr(QStringLiteral("Sumavel")) + QStringLiteral(" \n#Sumavel \n")
        + QString::fromUtf8(BuildSettings::storeShortLink);
}

void InfoScreenState::shareApp()
{
    // The page's rectangle in global coordinates, for placing the share sheet; it stays empty when
    // there is no page.
    std::optional<QRectF> anchor;
    if (m_screen)
        anchor = QRectF(m_screen->mapToGlobal(QPointF(0, 0)), m_screen->size());
    ShareSheet::instance().share(shareText(), {}, L10n::instance().tr(QStringLiteral("Sumavel")), anchor);
}

void InfoScreenState::rateApp()
{
    RateAppState::showRateAppPopUp(m_screen);
}

void InfoScreenState::moreApps()
{
    openOutside(AddressSettings::kDeveloperPage);
}

void InfoScreenState::privacy()
{
    PopupPresenter::presentPageSheet(m_screen, AppRoute::privacy);
}

QCoro::Task<void> InfoScreenState::openSocialPage(int social)
{
    // social is the index into this table: 0 Facebook, 1 Instagram, 2 Twitter. Each entry holds
    // the app's link first and the web page second.
    static const std::pair<const char *, const char *> pages[] = {
        {AddressSettings::kFacebookAppLink, AddressSettings::kFacebookUrl},
        {AddressSettings::kInstagramAppLink, AddressSettings::kInstagramUrl},
        {AddressSettings::kTwitterAppLink, AddressSettings::kTwitterUrl},
    };
    if (social < 0 || social >= int(std::size(pages)))
        co_return;
    const QUrl app(AddressSettings::value(pages[social].first));
    ExternalLinks &links = ExternalLinks::instance();
    // The app is tried first. An empty link, a link nothing can open and a failed opening all fall
    // through to the web page, so a tap with 1 tries the Instagram app and then its site.
    if (!app.isEmpty() && links.canOpenUrl(app)) {
        // Nothing after this wait touches a member of this object, so unlike composeFeedback() it
        // needs no guard against the page being gone.
        const bool opened = co_await links.openUrl(app);
        if (opened)
            co_return;
    }
    openOutside(pages[social].second);
}

void InfoScreenState::openWebsite()
{
    openOutside(AddressSettings::kAboutUsUrl);
}
