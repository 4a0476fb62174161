/*
 * Keeps the set of favourite verses in Prefs and reconciles it with one cloud document per account
 * and verse. m_keys is the set and m_synced is what this device takes the cloud to hold; where
 * they differ, work is pending: an upload for a key only in m_keys, a delete for one only in
 * m_synced. toggle stores a change locally before any cloud work, sync merges the cloud's state
 * in, and writePending sends the differences. An account must be adopted before its state is used,
 * and code resuming after a cloud call checks that the manager still exists and the owner is
 * unchanged.
 */
#include "quran_favorites_manager.h"
#include "base/log_categories.h"

#include "core/prefs.h"
#include "platform/cloud/cloud.h"
#include "platform/cloud/cloud_value.h"
#include "user_session.h"

#include <QDateTime>
#include <QDebug>
#include <QPointer>
#include <cmath>
#include <optional>

namespace {
const QString kKeysKey = QStringLiteral("QuranFavorites_Local_Keys");
const QString kLegacyChapters = QStringLiteral("QuranChaptersWithFavorites");
const QString kLegacyPrefix = QStringLiteral("QuranFavorites_");
// Unmarks an earlier version of this store had not written yet.
const QString kPendingDeletes = QStringLiteral("QuranFavorites_Pending_Deletes");
const QString kFavoritesOwnerKey = QStringLiteral("QuranFavorites_Account");
// The per-account entries carry the uid in their name, so the state of one account survives while
// another one is signed in.
QString syncedKey(const QString &uid) { return QStringLiteral("QuranFavorites_Synced_") + uid; }
QString keptKey(const QString &uid) { return QStringLiteral("QuranFavorites_Kept_") + uid; }
QString changedKey(const QString &uid) { return QStringLiteral("QuranFavorites_Changed_") + uid; }
const QString kFavoriteRefused = QStringLiteral("failed-precondition");
// Deletes tried in one pass for one verse while the cloud keeps moving on.
constexpr int kDeleteAttempts = 5;

// Chapter "2" and verse 255 give "2-255", the form used in m_keys, m_synced and the stored lists.
QString keyOf(const QString &chapter, int verse) { return chapter + QLatin1Char('-') + QString::number(verse); }

QString documentPath(const QString &uid, const QString &key)
{
    return QLatin1String(QuranFavoritesManager::kCollection) + QLatin1Char('/') + QuranFavoritesManager::documentId(uid, key);
}

QString textOf(const QVariant &value)
{
    if (value.metaType().id() == QMetaType::QString)
        return value.toString();
    // A whole number prints without a fraction, so 2.0 becomes "2" and matches the key of a
    // chapter stored as text.
    if (value.metaType().id() == QMetaType::Double)
        return QString::number(value.toDouble(), 'g', 17);
    return value.toString();
}

bool isList(const QVariant &value)
{
    const int type = value.metaType().id();
    return type == QMetaType::QStringList || type == QMetaType::QVariantList;
}

// The chapter and verse of a key, when its verse is a decimal integer.
std::optional<std::pair<QString, int>> parseKey(const QString &key)
{
    const QStringList parts = key.split(QLatin1Char('-'));
    bool ok = false;
    const int verse = parts.size() == 2 ? parts.at(1).toInt(&ok) : 0;
    // The round trip through a number rejects spellings that keyOf would not produce: "2-255"
    // passes, "2-07" fails because 7 prints as "7". ok is true only with two parts, which also
    // guards the at(1) here.
    if (!ok || parts.at(1) != QString::number(verse))
        return std::nullopt;
    return std::make_pair(parts.at(0), verse);
}
} // namespace

QuranFavoritesManager &QuranFavoritesManager::shared()
{
    static QuranFavoritesManager manager;
    return manager;
}

QuranFavoritesManager::QuranFavoritesManager()
{
    // The set, then its owner, then that owner's state: loadState needs the uid just read.
    // Listening starts last, when the state is complete.
    load();
    m_owner = Prefs::instance().getString(kFavoritesOwnerKey).value_or(QString());
    loadState(m_owner);
    connect(&CloudEvents::instance(), &CloudEvents::signInStateChanged, this,
            &QuranFavoritesManager::onSignInStateChanged);
}

void QuranFavoritesManager::reload()
{
    // load appends to m_keys, so the old set has to be emptied first; loadState replaces its own
    // containers.
    m_keys.clear();
    m_flying.clear();
    load();
    m_owner = Prefs::instance().getString(kFavoritesOwnerKey).value_or(QString());
    loadState(m_owner);
}

void QuranFavoritesManager::load()
{
    const QVariant stored = Prefs::instance().value(kKeysKey);
    if (stored.metaType().id() == QMetaType::QStringList) {
        for (const QString &key : stored.toStringList()) {
            // Duplicates in the stored list are dropped and the first occurrence keeps its place.
            if (!m_keys.contains(key))
                m_keys.append(key);
        }
    }
    // The older format is consulted only while the set is empty; importLegacy removes the entries
    // it reads, so they are not imported again.
    if (m_keys.isEmpty())
        importLegacy();
}

void QuranFavoritesManager::importLegacy()
{
    Prefs &prefs = Prefs::instance();
    const QVariant chapters = prefs.value(kLegacyChapters);
    if (!isList(chapters))
        return;
    for (const QVariant &chapterValue : chapters.toList()) {
        const QString chapter = textOf(chapterValue);
        const QVariant verses = prefs.value(kLegacyPrefix + chapter);
        if (isList(verses)) {
            for (const QVariant &verseValue : verses.toList()) {
                const QString verse = textOf(verseValue);
                // Two older verse forms end in the same key: "2_255" is converted to "2-255", and
                // a plain 255 listed under chapter 2 gets the chapter put in front.
                const QString key = verse.contains(QLatin1Char('_')) ? QString(verse).replace(QLatin1Char('_'), QLatin1Char('-'))
                                                                      : chapter + QLatin1Char('-') + verse;
                if (!m_keys.contains(key))
                    m_keys.append(key);
            }
        }
        prefs.remove(kLegacyPrefix + chapter);
    }
    prefs.remove(kLegacyChapters);
    save();
}

void QuranFavoritesManager::save() const { Prefs::instance().setStringList(kKeysKey, m_keys); }

bool QuranFavoritesManager::inAccountSession()
{
    return Cloud::isReady() && UserSession::checkIsUserLogin() && !Cloud::currentUid().isEmpty();
}

QString QuranFavoritesManager::documentId(const QString &userId, const QString &key)
{
    // The id is derived from account and key, so marking the same verse again writes the same
    // document instead of adding a second one.
    return userId + QLatin1Char('_') + key;
}

OrderedJsonObject QuranFavoritesManager::favoriteDoc(const QString &chapter, const QString &userId, int verse)
{
    return OrderedJsonObject{
        {QStringLiteral("id"), keyOf(chapter, verse)},
        {QStringLiteral("userID"), userId},
        {QStringLiteral("suraID"), chapter},
        {QStringLiteral("verseNumber"), verse},
        {QStringLiteral("createdAt"), double(QDateTime::currentMSecsSinceEpoch()) / 1000.0},
    };
}

bool QuranFavoritesManager::isFavorite(const QString &chapter, int verse) const
{
    return m_keys.contains(keyOf(chapter, verse));
}

bool QuranFavoritesManager::toggleFavorite(const QString &chapter, int verse)
{
    // A QCoro task runs at once up to its first suspension, and toggle sets m_lastKept before it
    // awaits anything, so the result below belongs to this call. It tells whether the change was
    // stored locally, not whether the cloud has it.
    toggle(chapter, verse); // the cloud write completes in the background
    return m_lastKept;
}

QCoro::Task<bool> QuranFavoritesManager::toggle(QString chapter, int verse)
{
    const QString key = keyOf(chapter, verse);
    // Adoption replaces m_keys and m_changedAt, so it must come before the snapshots and the
    // change; otherwise a rollback would bring back the previous set.
    if (inAccountSession())
        adoptAccount(Cloud::currentUid());
    const QStringList keys = m_keys;
    const QHash<QString, qint64> changedAt = m_changedAt;
    // Nothing removed means the verse was not marked, so it is marked now.
    if (m_keys.removeAll(key) == 0)
        m_keys.append(key);
    m_changedAt.insert(key, QDateTime::currentMSecsSinceEpoch());
    // The set and when its keys changed are stored together or not at all.
    QList<std::pair<QString, QVariant>> values{{kKeysKey, m_keys}};
    if (!m_owner.isEmpty())
        values.append({changedKey(m_owner), changedTimes()});
    m_lastKept = Prefs::instance().setValues(values);
    // A failed store puts both containers back, so memory keeps matching what is stored and no
    // cloud write is started.
    if (!m_lastKept) {
        m_keys = keys;
        m_changedAt = changedAt;
        co_return false;
    }
    if (!inAccountSession())
        co_return true;
    co_return co_await m_queue.flush();
}

bool QuranFavoritesManager::hasPendingWrites() const
{
    for (const QString &key : m_keys) {
        // A key that parseKey rejects is skipped by writePending too; counting it here would
        // report pending work that never finishes.
        if (!m_synced.contains(key) && parseKey(key))
            return true;
    }
    for (const QString &key : m_synced) {
        if (!m_keys.contains(key))
            return true;
    }
    return false;
}

// ---------------------------------------------------------------- account state

void QuranFavoritesManager::loadState(const QString &uid)
{
    m_synced = uid.isEmpty() ? QStringList() : Prefs::instance().getStringList(syncedKey(uid)).value_or(QStringList());
    m_changedAt.clear();
    const QStringList times = uid.isEmpty() ? QStringList() : Prefs::instance().getStringList(changedKey(uid)).value_or(QStringList());
    for (const QString &entry : times) {
        // An entry is the time in milliseconds, a space and the key: "5000 2-255" gives 5000 for
        // "2-255". Entries without a space or with an unreadable time are ignored.
        const qsizetype space = entry.indexOf(QLatin1Char(' '));
        bool ok = false;
        const qint64 at = entry.left(space).toLongLong(&ok);
        if (space > 0 && ok)
            m_changedAt.insert(entry.mid(space + 1), at);
    }
}

void QuranFavoritesManager::saveState() const
{
    if (m_owner.isEmpty())
        return;
    Prefs::instance().setStringList(syncedKey(m_owner), m_synced);
    Prefs::instance().setStringList(changedKey(m_owner), changedTimes());
}

QStringList QuranFavoritesManager::changedTimes() const
{
    QStringList times;
    for (auto it = m_changedAt.cbegin(); it != m_changedAt.cend(); ++it) {
        // A time is worth storing while the key still differs between set and cloud. Keys in
        // flight are included because writePending already counts them as done, which makes them
        // look settled.
        if (m_keys.contains(it.key()) != m_synced.contains(it.key()) || m_flying.contains(it.key()))
            times.append(QString::number(it.value()) + QLatin1Char(' ') + it.key());
    }
    return times;
}

// The set becomes the account's: its favourites kept from its last session
// on this device, plus what was marked here signed out (uploaded to it).
void QuranFavoritesManager::adoptAccount(const QString &uid)
{
    if (uid.isEmpty() || m_owner == uid)
        return;
    // Leaving empties m_keys, so one account's favourites do not pass into the next. Only a set
    // without an owner is merged below.
    if (!m_owner.isEmpty())
        leaveAccount();
    Prefs &prefs = Prefs::instance();
    // Kept keys come first, then those marked signed out. With "2-255" kept and "3-8" marked here,
    // the set holds both, and "3-8" is uploaded if it is missing from the account's synced list.
    QStringList keys = prefs.getStringList(keptKey(uid)).value_or(QStringList());
    for (const QString &key : std::as_const(m_keys)) {
        if (!keys.contains(key))
            keys.append(key);
    }
    m_keys = keys;
    m_owner = uid;
    loadState(uid);
    // Unmarks an earlier version kept for its next sync: deleted by ours.
    for (const QString &key : prefs.getStringList(kPendingDeletes).value_or(QStringList())) {
        // Being in m_synced but not in m_keys is what makes writePending delete a key, so an old
        // unmark is expressed that way.
        if (!m_keys.contains(key) && !m_synced.contains(key))
            m_synced.append(key);
    }
    prefs.remove(kPendingDeletes);
    prefs.remove(keptKey(uid));
    prefs.setString(kFavoritesOwnerKey, uid);
    save();
    saveState();
}

// Signed out: the account's favourites are kept under the account, and the
// set starts empty for whoever comes next.
void QuranFavoritesManager::leaveAccount()
{
    if (m_owner.isEmpty())
        return;
    // Must run before the owner is cleared, since saveState does nothing without one, and before
    // m_flying is emptied, since changedTimes reads it.
    saveState();
    Prefs::instance().setStringList(keptKey(m_owner), m_keys);
    Prefs::instance().remove(kFavoritesOwnerKey);
    m_owner.clear();
    m_synced.clear();
    m_flying.clear();
    m_keys.clear();
    // Stores the now empty set; the account's own copy was written under its kept key above.
    save();
    syncCompleted.bump();
}

// ---------------------------------------------------------------- sync

QCoro::Task<void> QuranFavoritesManager::sync()
{
    if (!inAccountSession())
        co_return;
    const QString uid = Cloud::currentUid();
    adoptAccount(uid);
    QPointer<QuranFavoritesManager> self(this);

    const CloudQuery query{QLatin1String(kCollection), {{QStringLiteral("userID"), uid}}};
    // The write counter before the read. If it is 7 here, a key whose write finishes as number 8
    // is newer than the question, and the answer may not show it.
    const quint64 asked = m_writes;
    const CloudQueryResult result = co_await Cloud::documents()->query(query);
    // The manager may be gone or the account changed during the read; the result must not be
    // merged into another account's set.
    if (!self || m_owner != uid)
        co_return;
    // Keys written since the read began, or being written, keep their state.
    const auto busy = [&](const QString &key) { return m_flying.contains(key) || m_written.value(key) > asked; };
    if (!result.ok()) {
        qCWarning(lcQuran).noquote() << QStringLiteral("QuranFavoritesManager: Sync Error: ") + result.error;
        // Without an answer nothing is merged, but local changes are still sent.
        co_await m_queue.flush();
        co_return;
    }
    QStringList remote;
    for (const CloudDocumentSnapshot &doc : result.snapshot.documents) {
        const QVariantMap &data = doc.data;
        const auto isText = [&](const char *field) {
            return data.value(QString::fromLatin1(field)).metaType().id() == QMetaType::QString;
        };
        const QVariant verse = data.value(QStringLiteral("verseNumber"));
        if (!isText("id") || !isText("userID") || !isText("suraID"))
            continue;
        qint64 number = 0;
        if (CloudValue::isInteger(verse)) {
            // Whole numbers stored as reals are accepted: 255.0 gives 255, while 255.5 and
            // non-finite values skip the document. The 1e9 limit keeps the conversion exact.
            number = verse.toLongLong();
        } else if (CloudValue::isReal(verse) && std::isfinite(verse.toDouble())
                   && std::trunc(verse.toDouble()) == verse.toDouble() && std::fabs(verse.toDouble()) < 1e9) {
            number = qint64(verse.toDouble());
        } else {
            continue;
        }
        // The key is built from suraID and verseNumber; the id field only has to be text.
        remote.append(data.value(QStringLiteral("suraID")).toString() + QLatin1Char('-') + QString::number(number));
    }

    // Three ways: the cloud now, what this device saw there last, the set.
    for (const QString &key : std::as_const(remote)) {
        // If the key is in m_synced but not in the set, it was unmarked here and awaits its
        // delete, so it is not added back.
        if (!busy(key) && !m_synced.contains(key) && !m_keys.contains(key))
            m_keys.append(key); // marked on another device
    }
    m_keys.removeIf([&](const QString &key) {
        // Absent from the cloud and not in m_synced means marked here and not yet uploaded, so
        // such a key stays in the set.
        return !remote.contains(key) && m_synced.contains(key) && !busy(key); // unmarked elsewhere
    });
    // For settled keys the new m_synced is what the cloud just returned; busy keys keep their old
    // entry, because this read may predate their write.
    QStringList synced;
    for (const QString &key : std::as_const(remote)) {
        if (!busy(key) && !synced.contains(key))
            synced.append(key);
    }
    for (const QString &key : std::as_const(m_synced)) {
        if (busy(key) && !synced.contains(key))
            synced.append(key);
    }
    m_synced = synced;
    save();
    saveState();
    syncCompleted.bump();
    // What still differs after the merge is this device's own changes, which go out now.
    co_await m_queue.flush();
}


// Each write is taken as done before it is made, and undone when it fails:
// a device stopped in the middle of one never repeats it later over what
// other devices did since.
QCoro::Task<bool> QuranFavoritesManager::writePending()
{
    const QString uid = m_owner;
    // Without the owner's session nothing can be sent; the result is then true only if nothing was
    // waiting.
    if (uid.isEmpty() || !inAccountSession() || Cloud::currentUid() != uid)
        co_return !hasPendingWrites();
    QPointer<QuranFavoritesManager> self(this);
    bool ok = true;
    // A copy, because the set can change at each await. The conditions are therefore checked again
    // for each key when its turn comes.
    const QStringList marked = m_keys;
    for (const QString &key : marked) {
        const auto parsed = parseKey(key);
        if (!parsed || m_synced.contains(key) || !m_keys.contains(key) || m_flying.contains(key))
            continue;
        m_synced.append(key);
        saveState();
        // Pushes the stored state out before the request starts, so a restart finds the key
        // already counted as done.
        Prefs::instance().flush();
        m_flying.insert(key);
        CloudDocuments *documents = Cloud::documents();
        // Stays in place when there is no document service, so the key counts as failed and
        // remains pending. An empty error means success.
        QString error = QStringLiteral("unavailable");
        QVariantMap fields = CloudValue::toFields(favoriteDoc(parsed->first, uid, parsed->second));
        if (m_changedAt.contains(key)) // when it was marked, not when it reached the cloud
            fields.insert(QStringLiteral("createdAt"), double(m_changedAt.value(key)) / 1000.0);
        if (documents)
            error = co_await documents->set(documentPath(uid, key), fields);
        if (!self)
            co_return false;
        m_flying.remove(key);
        // Numbered even when the write failed or the owner changed, so a sync whose read
        // overlapped it leaves the key alone.
        m_written.insert(key, ++m_writes);
        // The state in memory now belongs to another owner or to none, so neither the result nor
        // saveState applies to it.
        if (m_owner != uid)
            co_return false;
        if (!error.isEmpty()) {
            qCWarning(lcQuran).noquote() << QStringLiteral("QuranFavoritesManager: Upload Error: ") + error;
            // Out of m_synced but still in the set, the key is an upload again for the next pass.
            m_synced.removeAll(key);
            ok = false;
        }
        saveState();
    }
    const QStringList synced = m_synced;
    for (const QString &key : synced) {
        if (m_keys.contains(key) || !m_synced.contains(key) || m_flying.contains(key))
            continue;
        // If the verse is marked again while its delete is running and the delete succeeds, the
        // key is in m_keys only and counts as an upload for a later pass.
        m_synced.removeAll(key);
        saveState();
        Prefs::instance().flush();
        m_flying.insert(key);
        CloudDocuments *documents = Cloud::documents();
        QString error = QStringLiteral("unavailable");
        bool markedSince = false;
        // 0 when no time is known; the comparison below is then skipped and an existing document
        // is deleted whatever its createdAt.
        const qint64 unmarkedAt = m_changedAt.value(key);
        const QString path = documentPath(uid, key);
        for (int attempt = 0; attempt < kDeleteAttempts && documents; ++attempt) {
            const CloudDocumentResult got = co_await documents->get(path);
            if (!self)
                co_return false;
            error = got.error;
            // A document that does not exist leaves the error empty, so the delete counts as done;
            // a failed read keeps its error.
            if (!got.ok() || !got.document.exists)
                break;
            const QVariant created = got.document.data.value(QStringLiteral("createdAt"));
            // createdAt is in seconds and unmarkedAt in milliseconds. With an unmark at 5000, a
            // createdAt of 6.0 gives 6000 and the mark stays, while 4.0 gives 4000 and the
            // document is deleted.
            if (unmarkedAt > 0 && (CloudValue::isInteger(created) || CloudValue::isReal(created))
                && created.toDouble() * 1000.0 > double(unmarkedAt)) {
                markedSince = true; // marked again after the unmark: the mark stays
                break;
            }
            // The delete carries the updateTime just read. When it is refused with
            // failed-precondition, the loop reads and compares again, up to kDeleteAttempts times;
            // any other result ends it.
            QList<CloudWrite> writes{CloudWrite{CloudWrite::Delete, path, {}, got.document.updateTime}};
            const CloudCommitResult removed = co_await documents->commitReporting(writes);
            if (!self)
                co_return false;
            error = removed.error;
            if (error != kFavoriteRefused)
                break;
            // Fetched again after the awaits; a null service ends the loop with the refusal still
            // in error, so the key is retried later.
            documents = Cloud::documents();
        }
        m_flying.remove(key);
        // The newer mark wins: the key returns to both lists, so they agree and nothing is sent
        // for it.
        if (markedSince && m_owner == uid) {
            if (!m_keys.contains(key))
                m_keys.append(key);
            if (!m_synced.contains(key))
                m_synced.append(key);
            save();
        }
        m_written.insert(key, ++m_writes);
        if (m_owner != uid)
            co_return false;
        if (!error.isEmpty()) {
            qCWarning(lcQuran).noquote() << QStringLiteral("QuranFavoritesManager: Delete Error: ") + error;
            // Back in m_synced without being in the set, the key is a pending delete again.
            if (!m_synced.contains(key))
                m_synced.append(key);
            ok = false;
        }
        saveState();
    }
    co_return ok;
}

void QuranFavoritesManager::onSignInStateChanged()
{
    const QString uid = Cloud::currentUid();
    // An empty uid differs from the owner as well, so signing out leaves the account just as
    // switching to another one does.
    if (!m_owner.isEmpty() && m_owner != uid)
        leaveAccount();
    if (inAccountSession()) {
        // sync adopts the new account itself and bumps syncCompleted after a successful read;
        // without a session the bump below does it.
        sync();
        return;
    }
    syncCompleted.bump();
}
