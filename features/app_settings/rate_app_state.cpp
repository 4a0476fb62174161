/*
 * Drives the rating page from the star row to its end. submit either leaves for the store's review
 * page or switches to feedback mode, and a second submit then starts sendFeedback, which tries a
 * mail link first and the outbox next. The static functions decide whether the page should pop up
 * by itself, using the moment that open stores under RateAppAlert. close acts on m_screen, so the
 * page must set that property for closing and alerts to work.
 */
#include "rate_app_state.h"

#include "build_settings.h"
#include "popup_presenter.h"
#include "pref_values.h"
#include "url_encoding.h"
#include "core/app_colors.h"
#include "core/feedback_mail.h"
#include "core/l10n.h"
#include "core/navigation/navigator.h"
#include "core/prefs.h"
#include "core/screen_result.h"
#include "platform/address_settings.h"
#include "platform/app_info.h"
#include "platform/clock.h"
#include "platform/external_links.h"
#include "services/fir_analytics.h"

#include <cmath>
#include <algorithm>

namespace {
const QVariantMap kStar{{QStringLiteral("review_star"), QStringLiteral("review_star")}};
} // namespace

int RateAppState::ratingAt(double x)
{
    // NaN would pass through ceil and make the cast to int undefined, so it is answered before the
    // arithmetic.
    if (!std::isfinite(x))
        return 1;
    // Each star takes 52 units, shifted left by 7.5: x = 44 gives ceil(0.99) = 1, x = 45 gives
    // ceil(1.01) = 2, and the row's end at 245 gives ceil(4.86) = 5. The bounds catch drags that
    // leave the row on either side.
    return int(qBound(1.0, std::ceil((x + 7.5) / 52.0), 5.0));
}

QColor RateAppState::buttonColor()
{
    const Prefs &prefs = Prefs::instance();
    // A stored name that AppColors does not know counts like an absent one: the loop moves on to
    // the next key, then to the default.
    for (const auto &key : {QStringLiteral("ThemeColor"), QStringLiteral("Primary_Theme_Color")}) {
        if (const auto name = prefs.getString(key))
            if (const auto color = AppColors::lookup(*name))
                return *color;
    }
    return AppColors::named(QStringLiteral("ThemeColor14"));
}

void RateAppState::open()
{
    // isToday reads this key in showRateAppPopUpIfNeeded, so opening the page by whatever way also
    // holds back the automatic pop-up for the rest of the day.
    Prefs::instance().setString(QStringLiteral("RateAppAlert"), PrefValues::nowText());
    FirAnalytics::logEvent(QStringLiteral("app_rating_page_visit"));
}

void RateAppState::setRatingAt(double x)
{
    const int rating = ratingAt(x);
    if (rating == m_rating)
        return;
    m_rating = rating;
    emit ratingChanged();
}

void RateAppState::stepRating(int by)
{
    // At five stars a step of +1 clamps back to 5, which equals the present rating, so no signal
    // is sent.
    const int rating = std::clamp(m_rating + by, 1, 5);
    if (rating == m_rating)
        return;
    m_rating = rating;
    emit ratingChanged();
}

QString RateAppState::feedbackBody(const QString &feedback)
{
    const L10n &l10n = L10n::instance();
    // When the package info cannot be had, a default AppPackageInfo stands in and the mail is
    // still composed.
    const QString version = AppInfo::instance().packageInfo().value_or(AppPackageInfo{}).version;
    return feedback + QStringLiteral(" \n\n ") + l10n.tr(QStringLiteral("App Version")) + QStringLiteral(" - ") + version
        + QLatin1Char('\n') + l10n.tr(QStringLiteral("OS Version")) + QStringLiteral(" - ")
        + AppInfo::instance().osVersion() + QLatin1Char('\n') + l10n.tr(QStringLiteral("Device Model"))
        + QStringLiteral(" - ios");
}

QString RateAppState::feedbackSubject()
{
    return L10n::instance().tr(QStringLiteral("Feedback for App")) + QStringLiteral(" - Sumavel");
}

QString RateAppState::feedbackMailLink(const QString &feedback)
{
    return QStringLiteral("mailto:") + QString::fromUtf8(BuildSettings::feedbackEmail) + QStringLiteral("?subject=")
        + UrlEncoding::uriComponent(feedbackSubject()) + QStringLiteral("&body=")
        + UrlEncoding::uriComponent(feedbackBody(feedback));
}

void RateAppState::submit()
{
    if (!m_feedbackMode) {
        // The rating starts at 5, so a submit without touching the stars goes to the store. The
        // rating matters only here: once feedback mode is on, submit sends the text whatever the
        // stars show.
        if (m_rating >= 4) {
            close();
            ExternalLinks::instance().openUrl(QUrl(AddressSettings::value(AddressSettings::kStoreReviewPage)));
            FirAnalytics::logEvent(QStringLiteral("review_complete"), kStar);
            return;
        }
        m_feedbackMode = true;
        emit feedbackModeChanged();
        return;
    }
    sendFeedback();
}

QCoro::Task<void> RateAppState::sendFeedback()
{
    if (m_sending)
        co_return;
    // Stays set after the mail was handed over or saved, because the page is then on its way out;
    // only the failure path clears it to allow another try.
    m_sending = true;
    // The page may be destroyed while the coroutine is suspended, so self must be tested after
    // each co_await before a member is touched.
    QPointer<RateAppState> self(this);
    // Body and subject are taken before the first suspension, so the outbox attempt can use them
    // even when the page is gone.
    const QString body = feedbackBody(m_feedbackText);
    const QString subject = feedbackSubject();
    // The subject and body are already percent-encoded, and fromEncoded keeps those escapes
    // instead of encoding them a second time.
    const QUrl link = QUrl::fromEncoded(feedbackMailLink(m_feedbackText).toLatin1());
    const bool handedOver = co_await ExternalLinks::instance().openUrl(link);
    if (handedOver) {
        FirAnalytics::logEvent(QStringLiteral("review_feedback_send"), kStar);
        if (self)
            self->close();
        co_return;
    }
    // No mail program took it: the mail is kept in the outbox, where the
    // host's mail channel writes it (as for "Contact Us"), so the text the
    // user typed is not lost. Saved counts as sent for the analytics: the
    // mail is ready to go, as a composed mail is.
    const bool saved = co_await FeedbackMail::compose(std::nullopt, body, subject);
    if (saved)
        FirAnalytics::logEvent(QStringLiteral("review_feedback_send"), kStar);
    // The event above is logged even without the page, as it needs no member; everything from here
    // on does.
    if (!self)
        co_return;
    const L10n &l10n = L10n::instance();
    // Stays null when there is no screen or no alert could be shown; the page then closes at once,
    // since no completed signal would come to close it.
    ScreenResult *alert = nullptr;
    if (saved) {
        if (m_screen)
            alert = Navigator::instance().showSimpleAlert(
                m_screen, QJSValue(l10n.tr(QStringLiteral("OK"))),
                QJSValue(l10n.tr(QStringLiteral(
                    "No mail app took your feedback, so it was saved as an email in the outbox folder."))),
                QJSValue(l10n.tr(QStringLiteral("Feedback Saved"))));
        // The mail is safe: the page goes with the alert.
        if (!alert)
            close();
        else
            connect(alert, &ScreenResult::completed, this, &RateAppState::close);
        co_return;
    }
    // Neither sent nor saved: the page stays, with the text, for another try.
    m_sending = false;
    if (m_screen)
        Navigator::instance().showSimpleAlert(
            m_screen, QJSValue(QStringLiteral("OK")),
            QJSValue(l10n.tr(QStringLiteral("Your device is not configured to send emails."))),
            QJSValue(l10n.tr(QStringLiteral("Error"))));
}

void RateAppState::maybeLater()
{
    close();
    FirAnalytics::logEvent(m_feedbackMode ? QStringLiteral("review_feedback_cancel") : QStringLiteral("review_cancel"), kStar);
}

void RateAppState::close()
{
    if (m_screen)
        Navigator::instance().closeScreen(m_screen);
}

std::optional<QDateTime> RateAppState::lastRateAlertDate()
{
    return PrefValues::dateTime(QStringLiteral("RateAppAlert"));
}

bool RateAppState::showRateAppPopUpIfNeeded(QQuickItem *context)
{
    const int frequency = PrefValues::prefInt(QStringLiteral("ios_app_rating_open_frequency"));
    // Zero or less, which includes an absent key, turns the pop-up off and also keeps the
    // remainder below from dividing by zero.
    if (frequency <= 0)
        return false;
    // With a frequency of 5 the counts 5, 10 and 15 pass, while 7 leaves 2 and stops here. A count
    // of 0 passes too.
    if (PrefValues::prefInt(QStringLiteral("App_Open_Count")) % frequency != 0)
        return false;
    if (PrefValues::isToday(QStringLiteral("RateAppAlert")))
        return false;
    showRateAppPopUp(context);
    return true;
}

void RateAppState::showRateAppPopUp(QQuickItem *context)
{
    PopupPresenter::presentFullScreen(context, AppRoute::rateApp, false, true);
}
