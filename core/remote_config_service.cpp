/*
 * Copies remotely configured values into Prefs, or stores a single fallback when they cannot be
 * had. The backend has to be ready first, as initFirebase() makes it; otherwise, or when the fetch
 * reports an error, fetchConfiguration() hands over to _onFetchFailed(). After a successful fetch,
 * applyFetchedValues() writes the values to Prefs, and only then is the shared
 * refreshRamadanDate() notifier raised. The methods are static and keep no values of their own, so
 * Prefs is where results are found.
 */
#include "remote_config_service.h"
#include "base/log_categories.h"
#include "prefs.h"

#include "platform/remote_config_source.h"
#include "platform/cloud/cloud.h"

#include <QDebug>
#include <QRegularExpression>
#include <algorithm>
#include <limits>

namespace {
QString key(const char *name) { return QString::fromLatin1(name); }
} // namespace

const QStringList &RemoteConfigService::textKeys()
{
    // Built on the first call and kept until the process ends, so the returned reference stays
    // valid.
    static const QStringList keys = {
        QStringLiteral("Ramadan_Start_Date"),
        QStringLiteral("Ramadan_End_Date"),
        QStringLiteral("Ramadan_Start_Date_India"),
        QStringLiteral("Ramadan_End_Date_India"),
        QStringLiteral("popup_title"),
        QStringLiteral("popup_imageURL"),
        QStringLiteral("popup_buttonText"),
        QStringLiteral("popup_appURL"),
        QStringLiteral("popup_buttonColor"),
        QStringLiteral("popup_frequency"),
        QStringLiteral("premium_offer_title"),
        QStringLiteral("premium_offer_subtitle"),
        QStringLiteral("premium_offer_description"),
        QStringLiteral("offer_frequency"),
        QStringLiteral("popup_Type"),
        QStringLiteral("DisableQuranAI"),
        QStringLiteral("place_api_key_ios"),
        QStringLiteral("ios_app_rating_open_frequency"),
        QStringLiteral("ios_app_update_type"),
        QStringLiteral("ios_app_force_update_version"),
        QStringLiteral("ios_dorvexa_enabled"),
        QStringLiteral("ios_disabled_booksLib"),
        QStringLiteral("assistance_guide_gemini"),
    };
    return keys;
}

CounterNotifier &RemoteConfigService::refreshRamadanDate()
{
    static CounterNotifier notifier;
    return notifier;
}

bool RemoteConfigService::isBackendReady()
{
    return Cloud::isReady();
}

QCoro::Task<bool> RemoteConfigService::initFirebase()
{
    // A repeated call ends here without initialising again; while the backend is still not ready,
    // each call makes a new attempt.
    if (Cloud::isReady())
        co_return true;
    QString error;
    if (!Cloud::initialize(&error)) {
        qCWarning(lcSettings).noquote() << QStringLiteral("Firebase init failed: ") + error;
        co_return false;
    }
    co_return true;
}

QCoro::Task<void> RemoteConfigService::fetchConfiguration()
{
    if (!isBackendReady()) {
        _onFetchFailed();
        co_return;
    }
    RemoteConfigSource &source = RemoteConfigSource::instance();
    RemoteConfigSource::Settings settings;
    settings.fetchTimeout = std::chrono::seconds(kFetchTimeoutSeconds);
    settings.minimumFetchInterval = std::chrono::seconds(kMinimumFetchIntervalSeconds);
    // Has to come before the fetch below, so that this fetch already runs under the timeout and
    // the interval.
    source.setSettings(settings);

    const RemoteConfigSource::FetchError error = co_await source.fetchAndActivate();
    if (error) {
        qCWarning(lcSettings).noquote() << QStringLiteral("Config not fetched: ") + *error;
        _onFetchFailed();
        co_return;
    }
    qCInfo(lcSettings).noquote() << "************* Config fetched! ***************";
    applyFetchedValues(source);
    qCInfo(lcSettings).noquote() << QStringLiteral("HomeScreenType :== ")
            + Prefs::instance().getString(key(kHomeScreenTypeKey)).value_or(QString());
    // Raised last, so that listeners find the new values in Prefs; both failure paths return
    // before this.
    refreshRamadanDate().bump();
}

void RemoteConfigService::applyFetchedValues(const RemoteConfigSource &source)
{
    Prefs &prefs = Prefs::instance();
    for (const QString &name : textKeys())
        prefs.setString(name, source.stringValue(name));
    prefs.setInt(key(kTokenLimitKey), _integerValue(source.stringValue(key(kTokenLimitKey))));
    // Written only while absent, so the first stored value stays through later fetches, whereas
    // the texts and the token limit are overwritten each time.
    if (!prefs.contains(key(kHomeScreenTypeKey)))
        prefs.setString(key(kHomeScreenTypeKey), source.stringValue(key(kHomeScreenTypeKey)));
}

// Works in two stages, so that large numbers saturate instead of wrapping. "3000000000" fits a
// qlonglong and is clamped to 2147483647; "-99999999999999999999" does not fit even that, so its
// sign alone picks the smallest int. "abc" does not match and gives 0.
int RemoteConfigService::_integerValue(const QString &text)
{
    static const QRegularExpression leading(QStringLiteral("^\\s*([+-]?[0-9]+)"));
    const QRegularExpressionMatch match = leading.match(text);
    if (!match.hasMatch())
        return 0;
    bool ok = false;
    const qlonglong value = match.captured(1).toLongLong(&ok);
    if (!ok) // more digits than any integer holds
        return match.captured(1).startsWith(QLatin1Char('-')) ? std::numeric_limits<int>::min()
                                                              : std::numeric_limits<int>::max();
    return int(std::clamp<qlonglong>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

void RemoteConfigService::_onFetchFailed()
{
    Prefs &prefs = Prefs::instance();
    // A value stored earlier outlives a failed fetch.
    if (!prefs.contains(key(kHomeScreenTypeKey)))
        prefs.setString(key(kHomeScreenTypeKey), QStringLiteral("1"));
}
