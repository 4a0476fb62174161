/*
 * Decides whether to show the update page. A raised Show_Update_Popup flag starts the check, which
 * lowers the flag, looks up the store's version over HTTP and compares it with the installed one.
 * If the store's is newer and the page is still mounted, the preferences decide between a forced
 * and an optional prompt. That decision is stored under isEnterdForceUpdate, where AppUpdateState
 * reads it when the page opens.
 */
#include "app_update_manager.h"
#include "base/log_categories.h"

#include "popup_presenter.h"
#include "pref_values.h"
#include "core/prefs.h"
#include "platform/address_settings.h"
#include "platform/app_info.h"
#include "platform/http_client.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrlQuery>

namespace {
// Every character is either a digit or not, so nothing is lost: "1.10b2" gives "1", ".", "10",
// "b", "2".
QStringList runs(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("(\\d+)|(\\D+)"));
    QStringList parts;
    for (auto it = pattern.globalMatch(text); it.hasNext();)
        parts << it.next().captured(0);
    return parts;
}

// Empty for a run of other characters and for digits too large for 64 bits; such runs are compared
// as texts.
std::optional<qulonglong> number(const QString &run)
{
    bool ok = false;
    const qulonglong value = run.toULongLong(&ok);
    return ok ? std::optional(value) : std::nullopt;
}
} // namespace

// The first differing run decides. "1.10" against "1.9" gives 1, since 10 > 9 as numbers, although
// as text "10" sorts before "9".
int AppUpdateManager::compareVersions(const QString &a, const QString &b)
{
    const QStringList left = runs(a), right = runs(b);
    for (qsizetype i = 0; i < qMin(left.size(), right.size()); ++i) {
        const auto x = number(left[i]), y = number(right[i]);
        int order = 0;
        if (x && y)
            order = *x < *y ? -1 : (*x > *y ? 1 : 0);
        else
            order = left[i] < right[i] ? -1 : (left[i] > right[i] ? 1 : 0); // by character codes
        if (order != 0)
            return order;
    }
    // When all shared runs are equal, the longer version is the newer: "1.2" has three runs and
    // "1.2.0" five, so the result is -1.
    return left.size() < right.size() ? -1 : (left.size() > right.size() ? 1 : 0);
}

QCoro::Task<void> AppUpdateManager::checkUpdateIfNeeded(QQuickItem *context)
{
    if (PrefValues::prefBool(QStringLiteral("Show_Update_Popup")))
        co_await checkUpdate(context);
}

QCoro::Task<bool> AppUpdateManager::isUpdateAvailable(QString *error)
{
    QString infoError;
    const auto info = AppInfo::instance().packageInfo(&infoError);
    if (!info) {
        *error = infoError;
        co_return false;
    }
    QUrl url(AddressSettings::value(AddressSettings::kStoreLookupUrl) + QStringLiteral("/lookup"));
    url.setQuery(QUrlQuery{{QStringLiteral("bundleId"), info->bundleId}});
    HttpRequest request;
    request.url = url;
    request.timeoutMs = kLookupTimeoutMs;
    request.maxBodyBytes = 1024 * 1024;
    const HttpResponse response = co_await HttpClient::instance().send(request);
    if (!response.error.isEmpty()) {
        *error = response.error;
        co_return false;
    }
    const QJsonDocument doc = QJsonDocument::fromJson(response.body);
    // Bad JSON, a missing key or an empty array passes through here as undefined or empty values,
    // so the one test below catches them all.
    const QJsonValue first = doc.object().value(QStringLiteral("results")).toArray().at(0);
    const QJsonValue version = first.toObject().value(QStringLiteral("version"));
    if (!doc.isObject() || !version.isString()) {
        *error = QStringLiteral("invalidResponse");
        co_return false;
    }
    // An equal or older store version gives false with error left untouched, which is how callers
    // tell "no update" from a failed lookup.
    co_return compareVersions(version.toString(), info->version) == 1;
}

QCoro::Task<void> AppUpdateManager::checkUpdate(QQuickItem *context)
{
    // The item may be destroyed during the lookup; the QPointer then turns null.
    QPointer<QQuickItem> screen(context);
    // Lowered before the wait, so another checkUpdateIfNeeded() during the lookup does nothing. A
    // failed lookup is not repeated until the flag is raised again.
    Prefs::instance().setBool(QStringLiteral("Show_Update_Popup"), false);
    QString error;
    const bool available = co_await isUpdateAvailable(&error);
    if (!error.isEmpty()) {
        qCWarning(lcSettings).noquote() << QStringLiteral("checkUpdate: ") + error;
        co_return;
    }
    if (available && PopupPresenter::isMounted(screen))
        checkForceAppUpdate(screen);
}

void AppUpdateManager::checkForceAppUpdate(QQuickItem *context)
{
    if (!PopupPresenter::isMounted(context))
        return;
    Prefs &prefs = Prefs::instance();
    const QString installed = AppInfo::instance().packageInfo().value_or(AppPackageInfo{}).version;
    const QVariant force = prefs.value(QStringLiteral("ios_app_force_update_version"));
    // A value that is not text becomes "", which sorts before any non-empty installed version and
    // so forces nothing.
    const QString forceVersion = force.typeId() == QMetaType::QString ? force.toString() : QString();
    // The configured version is the last one that must update: with "2.1" configured, an installed
    // 2.1 is forced (0) and 2.2 is not (-1).
    if (PrefValues::prefBool(QStringLiteral("ios_app_update_type")) && compareVersions(forceVersion, installed) >= 0) {
        // Must be stored before the page is presented, because the page reads it on opening.
        prefs.setBool(QStringLiteral("isEnterdForceUpdate"), true);
        PopupPresenter::presentFullScreen(context, AppRoute::appUpdate, true, false);
        return;
    }
    // Clears the mark of an earlier forced prompt, which would otherwise leave this optional page
    // without a way out.
    prefs.setBool(QStringLiteral("isEnterdForceUpdate"), false);
    // AppUpdateState::open() stores this date, so an optional page already opened today is not
    // shown again. The forced branch has returned by now and has no daily limit.
    if (PrefValues::isToday(QStringLiteral("DisplayUpadteAlertDate")))
        return;
    PopupPresenter::presentFullScreen(context, AppRoute::appUpdate, true, false);
}
