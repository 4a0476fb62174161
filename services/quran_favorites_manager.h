#pragma once

#include "base/ordered_json.h"
#include "core/counter_notifier.h"
#include "write_queue.h"

#include <QObject>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <qcoro/qcorotask.h>

// The Quran verses the user has marked, as keys "<chapter>-<verse>". The set
// lives in the preference store (QuranFavorites_Local_Keys); in an account
// session every mark and unmark is mirrored to the cloud collection
// quran_favorites, one document per account and verse with the id
// "<uid>_<key>", so that no account touches another's.
//
// A sync merges three ways against the keys this device last saw in the
// account's cloud copy (kept per account): a key seen there before and gone
// now was unmarked on another device and goes here too; a key never seen
// there is uploaded; a key seen there and unmarked here is deleted there; a
// new cloud key is added. A write that fails stays pending and is written
// again by the next mark or sync. A mark is written with when it was made;
// an unmark deletes the cloud document only when it was not marked again
// after the unmark was made (the later of the two wins), on condition that
// the document is still the one read. Signing out keeps the account's set under
// the account, out of the next account's way.
class QuranFavoritesManager : public QObject
{
    Q_OBJECT
public:
    static QuranFavoritesManager &shared();
    static QuranFavoritesManager &instance() { return shared(); }

    bool isFavorite(const QString &chapter, int verse) const;
    // Marks or unmarks the verse; false when the store refused the change
    // (it is full): then nothing changed and nothing goes to the cloud.
    bool toggleFavorite(const QString &chapter, int verse);
    // The same, completing once the cloud has the change (true) or it was
    // kept for later or refused by the store (false).
    QCoro::Task<bool> toggle(QString chapter, int verse);
    bool hasPendingWrites() const;
    // Writes what waits to be written; true when the cloud took all of it.
    QCoro::Task<bool> writeNow() { return m_queue.flush(); }
    QStringList getAllFavorites() const { return m_keys; }

    QCoro::Task<void> sync();

    // The cloud document of a favourite.
    static OrderedJsonObject favoriteDoc(const QString &chapter, const QString &userId, int verse);
    static QString documentId(const QString &userId, const QString &key);

    // Raised after every finished sync and every sign-in event that does
    // not lead to one.
    CounterNotifier syncCompleted;

    static constexpr auto kCollection = "quran_favorites";

    // Reads the preference store again, as a new launch would (tests).
    void reload();

private:
    QuranFavoritesManager();
    void load();
    void importLegacy();
    void save() const;
    void onSignInStateChanged();
    static bool inAccountSession();

    void loadState(const QString &uid);
    void saveState() const;
    QStringList changedTimes() const;
    void adoptAccount(const QString &uid);
    void leaveAccount();
    // One pass of the write queue: writes everything pending, true when
    // the cloud took all of it.
    QCoro::Task<bool> writePending();

    QStringList m_keys;
    QString m_owner;      // the account whose set m_keys is, "" for none
    QStringList m_synced; // keys this device last saw in the account's cloud
    QSet<QString> m_flying;
    // When each key waiting to be written was marked or unmarked here (ms
    // since the epoch), kept per account.
    QHash<QString, qint64> m_changedAt;
    // Each key's last finished write, so that a sync whose cloud read
    // started before it does not undo it.
    QHash<QString, quint64> m_written;
    quint64 m_writes = 0;
    bool m_lastKept = true; // whether the latest toggle was stored
    WriteQueue m_queue{[this] { return writePending(); }};
};
