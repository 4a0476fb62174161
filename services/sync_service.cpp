/*
 * Decides which backend user is signed in, fills the session from that user's document, and runs
 * the syncs of the tasbih and favourites stores together. At launch the stores are created first,
 * then the session watcher, then a background sync if a user exists. checkAndEnsureAuthentication
 * picks one of three paths: anonymous sign-in, session restore, or a check that an anonymous
 * user's document exists. Calls of syncData share the SyncRun object, so their rounds do not
 * overlap; a call made during one asks for another round and waits.
 */
#include "sync_service.h"
#include "base/log_categories.h"

#include "core/l10n.h"
#include "core/network_guard.h"
#include "platform/cloud/cloud.h"
#include "platform/cloud/embedded_cloud_auth.h"
#include "quran_favorites_manager.h"
#include "tasbih_manager.h"
#include "user_session.h"

#include <QDebug>
#include <chrono>
#include <qcoro/qcorotimer.h>
#include <QObject>
#include <cmath>

namespace {
QString userPath(const QString &uid) { return QStringLiteral("users/") + uid; }

// is_active as a number truncated toward zero; anything else counts as 0.
qint64 activeFlag(const QVariant &value)
{
    // The type is tested first so that text and booleans give 0: 1.9 becomes 1, -0.5 becomes 0,
    // while "1" and true become 0. Infinity and NaN are caught before the cast, whose result would
    // be undefined.
    const int type = value.metaType().id();
    if (type == QMetaType::Double || type == QMetaType::Float) {
        const double d = value.toDouble();
        return std::isfinite(d) ? qint64(std::trunc(d)) : 0;
    }
    if (type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::UInt || type == QMetaType::ULongLong)
        return value.toLongLong();
    return 0;
}
// The sync under way: later calls wait for it and ask for one more round.
class SyncRun : public QObject
{
    Q_OBJECT
public:
    static SyncRun &instance()
    {
        static SyncRun run;
        return run;
    }
    bool running = false;
    // Set by a call that arrives during a round; syncData clears it at the start of each round and
    // repeats while it is set.
    bool again = false;
    quint64 runs = 0; // finished runs
signals:
    void finished();
};

// Starts a sync when an account session begins after launch: a new
// account (whose screens only fill the session) is in the cloud at once,
// not at the next launch or tasbih-list visit.
void followAccountSessions()
{
    static bool following = false;
    if (following)
        return;
    following = true;
    // The login state at the first call is the baseline: a session already there at launch does
    // not count as begun, since appDidFinishLaunching syncs it.
    static bool signedIn = UserSession::checkIsUserLogin();
    QObject::connect(&UserSession::changed(), &CounterNotifier::changed, &SyncRun::instance(), [] {
        const bool now = UserSession::checkIsUserLogin();
        const bool began = now && !signedIn;
        // Updated before the checks below, so each later change is compared with the last state
        // heard.
        signedIn = now;
        if (!began || !Cloud::isReady() || Cloud::currentUid().isEmpty())
            return;
        []() -> QCoro::Task<void> {
            co_await SyncService::syncData();
            qCInfo(lcCloud).noquote() << "DataSyncManager: Sync after sign-in complete.";
        }();
    });
}
} // namespace

CounterNotifier &SyncService::userLoggedIn()
{
    static CounterNotifier notifier;
    return notifier;
}

// is_active is 0, which activeFlag reads as not signed in, so restoring a session from this form
// leaves the login flag off.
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
    followAccountSessions();
    if (Cloud::currentUid().isEmpty())
        return;
    []() -> QCoro::Task<void> {
        const bool result = co_await syncData();
        qCInfo(lcCloud).noquote() << QStringLiteral("Background sync on launch complete: ") + (result ? "true" : "false");
    }();
}

QCoro::Task<bool> SyncService::syncData()
{
    SyncRun &run = SyncRun::instance();
    if (run.running) {
        run.again = true;
        // Polled: a queued signal awaited here could reach this waiter after
        // it has gone when two runs end in one turn of the event loop.
        const quint64 joined = run.runs;
        // Example: a call made while runs is 0 notes 0 and sets again; the round under way ends,
        // one more follows, then runs becomes 1 and the wait ends. Several such calls in one round
        // share that one extra round.
        while (run.runs == joined)
            co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        co_return true;
    }
    run.running = true;
    do {
        run.again = false;
        qCInfo(lcCloud).noquote() << "DataSyncManager: Initializing sync for all managers...";
        // Both stores are awaited, so that a finished sync has written what
        // either kept pending.
        QCoro::Task<void> favorites = QuranFavoritesManager::shared().sync();
        // A QCoro task starts when called, so the favourites sync is already under way and the two
        // overlap.
        co_await TasbihManager::shared().startSync();
        co_await std::move(favorites);
        qCInfo(lcCloud).noquote() << "DataSyncManager: Initial sync complete.";
    } while (run.again);
    // No wait lies between the last test of again and this point, so on one thread no call can set
    // it unheard.
    run.running = false;
    ++run.runs;
    emit run.finished();
    co_return true;
}

QString SyncService::sessionSetAsideNotice()
{
    const auto *auth = qobject_cast<const EmbeddedCloudAuth *>(Cloud::auth());
    if (!auth || !auth->sessionSetAside())
        return {};
    return L10n::instance().tr(QStringLiteral("Your saved sign-in was damaged and has been set aside. Nothing was lost."));
}

QCoro::Task<bool> SyncService::storeReachable()
{
    if (!Cloud::needsNetwork())
        co_return true;
    co_return co_await NetworkGuard::isOnline();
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
    // The uid is a parameter because parameters are copied into the coroutine, while a capture
    // would be gone with the lambda after the first wait.
    [](QString uid) -> QCoro::Task<void> {
        CloudDocuments *documents = Cloud::documents();
        if (!documents)
            co_return;
        const CloudDocumentResult read = co_await documents->get(userPath(uid));
        if (!read.ok())
            qCWarning(lcCloud).noquote() << QStringLiteral("Error fetching anonymous user document: ") + read.error;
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
        qCWarning(lcCloud).noquote() << QStringLiteral("Error signing in anonymously: ") + signedIn.error;
        co_return;
    }
    const QString uid = Cloud::currentUid();
    if (uid.isEmpty())
        co_return;
    const CloudDocumentResult read = co_await Cloud::documents()->get(userPath(uid));
    // The document is written only when a read confirms it absent, so a
    // failed read never overwrites an account's document.
    if (!read.ok()) {
        qCWarning(lcCloud).noquote() << QStringLiteral("Error fetching anonymous user document: ") + read.error;
        co_return;
    }
    if (read.document.exists)
        co_return;
    // Not awaited: loginAnonymously can complete before the document is written, and a failed
    // write is logged rather than returned.
    [](QString uid) -> QCoro::Task<void> {
        CloudDocuments *documents = Cloud::documents();
        // The starting text makes a missing document store count as a failure; an empty text means
        // written.
        QString error = QStringLiteral("unavailable");
        if (documents) {
            const QString path = userPath(uid);
            const QVariantMap doc = anonymousUserDoc(uid);
            error = co_await documents->set(path, doc);
        }
        if (error.isEmpty())
            qCInfo(lcCloud).noquote() << "User document created successfully";
        else
            qCWarning(lcCloud).noquote() << QStringLiteral("Error creating user document: ") + error;
    }(uid);
}

QCoro::Task<void> SyncService::restoreSessionFromFirestore(QString userId)
{
    CloudDocuments *documents = Cloud::documents();
    if (!documents)
        co_return;
    const CloudDocumentResult read = co_await documents->get(userPath(userId));
    if (!read.ok()) {
        qCWarning(lcCloud).noquote() << QStringLiteral("Error fetching user document for session restore: ") + read.error;
        co_return;
    }
    if (!read.document.exists)
        co_return;
    // The fields are filled before the login flag is set, so code that hears of the login finds
    // them in place. A missing is_active gives 0 and clears the flag.
    UserSession::fillFrom(userId, read.document.data);
    UserSession::setCheckIsUserLogin(activeFlag(read.document.data.value(QStringLiteral("is_active"))) == 1);
}

#include "sync_service.moc"
