#include "sync_service.h"

#include "platform/cloud/cloud.h"
#include "quran_favorites_manager.h"
#include "tasbih_manager.h"
#include "user_session.h"

#include <QDebug>
#include <cmath>

namespace {
QString userPath(const QString &uid) { return QStringLiteral("users/") + uid; }

// is_active as a number truncated toward zero; anything else counts as 0.
qint64 activeFlag(const QVariant &value)
{
    const int type = value.metaType().id();
    if (type == QMetaType::Double || type == QMetaType::Float) {
        const double d = value.toDouble();
        return std::isfinite(d) ? qint64(std::trunc(d)) : 0;
    }
    if (type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::UInt || type == QMetaType::ULongLong)
        return value.toLongLong();
    return 0;
}
} // namespace

CounterNotifier &SyncService::userLoggedIn()
{
    static CounterNotifier notifier;
    return notifier;
}

QVariantMap SyncService::anonymousUserDoc(const QString &uid)
{
    return {
        {QStringLiteral("device_id"), QString()},
        {QStringLiteral("doc_id"), uid},
        {QStringLiteral("fcm_token"), QString()},
        {QStringLiteral("deviceType"), QStringLiteral("iOS")},
        {QStringLiteral("is_active"), QVariant::fromValue<qint64>(0)},
        {QStringLiteral("is_deleted"), QVariant::fromValue<qint64>(0)},
        {QStringLiteral("user_first_name"), QString()},
        {QStringLiteral("user_last_name"), QString()},
        {QStringLiteral("user_email"), QString()},
        {QStringLiteral("user_uuid"), QString()},
        {QStringLiteral("user_photo"), QString()},
        {QStringLiteral("login_type"), QString()},
    };
}

void SyncService::appDidFinishLaunching()
{
    if (!Cloud::isReady())
        return;
    // The synced stores exist from launch on: they import an earlier
    // version's data and the first-launch seed, and hear every sign-in.
    TasbihManager::shared();
    QuranFavoritesManager::shared();
    if (Cloud::currentUid().isEmpty())
        return;
    []() -> QCoro::Task<void> {
        const bool result = co_await syncData();
        qInfo().noquote() << QStringLiteral("Background sync on launch complete: ") + (result ? "true" : "false");
    }();
}

QCoro::Task<bool> SyncService::syncData()
{
    qInfo().noquote() << "DataSyncManager: Initializing sync for all managers...";
    // Both stores are awaited, so that a finished sync has written what
    // either kept pending.
    QCoro::Task<void> favorites = QuranFavoritesManager::shared().sync();
    co_await TasbihManager::shared().startSync();
    co_await std::move(favorites);
    qInfo().noquote() << "DataSyncManager: Initial sync complete.";
    co_return true;
}

void SyncService::checkAndEnsureAuthentication()
{
    if (!Cloud::isReady())
        return;
    const std::optional<CloudUser> user = Cloud::auth()->currentUser();
    if (!user) {
        loginAnonymously();
        return;
    }
    if (!UserSession::userID().isEmpty() && UserSession::checkIsUserLogin())
        return;
    if (!user->anonymous) {
        restoreSessionFromFirestore(user->uid);
        return;
    }
    [](QString uid) -> QCoro::Task<void> {
        CloudDocuments *documents = Cloud::documents();
        if (!documents)
            co_return;
        const CloudDocumentResult read = co_await documents->get(userPath(uid));
        if (!read.ok())
            qWarning().noquote() << QStringLiteral("Error fetching anonymous user document: ") + read.error;
        else if (!read.document.exists)
            co_await loginAnonymously();
    }(user->uid);
}

QCoro::Task<void> SyncService::loginAnonymously()
{
    if (!Cloud::isReady())
        co_return;
    const CloudAuthResult signedIn = co_await Cloud::auth()->signInAnonymously();
    if (!signedIn.ok()) {
        qWarning().noquote() << QStringLiteral("Error signing in anonymously: ") + signedIn.error;
        co_return;
    }
    const QString uid = Cloud::currentUid();
    if (uid.isEmpty())
        co_return;
    const CloudDocumentResult read = co_await Cloud::documents()->get(userPath(uid));
    // The document is written only when a read confirms it absent, so a
    // failed read never overwrites an account's document.
    if (!read.ok()) {
        qWarning().noquote() << QStringLiteral("Error fetching anonymous user document: ") + read.error;
        co_return;
    }
    if (read.document.exists)
        co_return;
    [](QString uid) -> QCoro::Task<void> {
        CloudDocuments *documents = Cloud::documents();
        QString error = QStringLiteral("unavailable");
        if (documents) {
            const QString path = userPath(uid);
            const QVariantMap doc = anonymousUserDoc(uid);
            error = co_await documents->set(path, doc);
        }
        if (error.isEmpty())
            qInfo().noquote() << "User document created successfully";
        else
            qWarning().noquote() << QStringLiteral("Error creating user document: ") + error;
    }(uid);
}

QCoro::Task<void> SyncService::restoreSessionFromFirestore(QString userId)
{
    CloudDocuments *documents = Cloud::documents();
    if (!documents)
        co_return;
    const CloudDocumentResult read = co_await documents->get(userPath(userId));
    if (!read.ok()) {
        qWarning().noquote() << QStringLiteral("Error fetching user document for session restore: ") + read.error;
        co_return;
    }
    if (!read.document.exists)
        co_return;
    UserSession::fillFrom(userId, read.document.data);
    UserSession::setCheckIsUserLogin(activeFlag(read.document.data.value(QStringLiteral("is_active"))) == 1);
}
