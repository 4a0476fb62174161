#pragma once

#include "core/counter_notifier.h"
#include "write_queue.h"
#include "tasbih_model.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QVariantMap>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class CloudListenerHandle;
struct CloudQueryResult;
struct CloudDocumentSnapshot;

// The user's tasbih counters. The list lives in the preference store
// (Tasbihs_Local_Encoded) so it works without an account; in an account
// session it is mirrored to the cloud collection tasbih_data, merged with the
// cloud copy at the start of a sync and then follows the cloud live.
//
// Several devices of one account count on the same counters, so the cloud
// copy is merged three ways against what this device last saw there (kept
// per account in the preference store):
// - beads: each device writes only its own tally field ("beads_<device>")
//   besides "beadsBase", and a counter's progress is the base plus every
//   tally. A device's taps are added to what the others counted, so no
//   acknowledged tap is ever lost and a counter screen left open on an old
//   count cannot lower a newer one. currentCount and round are written too,
//   folded from that sum, for readers that know only them.
//   A reset or a take-back moves this device's tally by what the user saw
//   vanish, so counts made elsewhere meanwhile stay. When a counter holds
//   many tallies, the writing device folds the others into the base.
// - the other fields: a field changed here is written alone, with when it
//   was changed ("editedAt"), and the later change of a field wins; fields
//   changed nowhere here follow the cloud.
// - a counter this device saw in the cloud and that is gone from it was
//   deleted elsewhere and goes here too; a counter never seen there is
//   uploaded; a counter deleted here is deleted in the cloud, unless it was
//   changed there after the delete was made.
// - an account whose list has been set up says so in its user document
//   (kListSetUpField, written once the account has a counter in the
//   cloud), so that an account emptied by its user is told from a new one:
//   an install's untouched default pair joins only a new account.
// Every write to a counter in the cloud is made on condition that the
// document is still the one this device merged with; when it moved on, the
// device reads it, merges again and writes what is left. Writes are awaited
// one after the other; one that fails stays pending and is written again at
// the next change or sync. docs/sync.md gives the rules.
class TasbihManager : public QObject
{
    Q_OBJECT
public:
    static TasbihManager &shared();
    static TasbihManager &instance() { return shared(); }

    // The list in order; screens may change a model in place before calling
    // updateTasbih.
    QList<TasbihModel> &tasbihs() { return m_tasbihs; }

    QCoro::Task<void> startSync();
    QCoro::Task<bool> addTasbih(TasbihModel model);
    // Stores the model; in an account session also writes it to the cloud
    // and completes with whether the cloud took it (the local change stays
    // either way, and a refused write is tried again later).
    QCoro::Task<bool> updateTasbih(TasbihModel model);
    QCoro::Task<bool> deleteTasbih(int index);
    // Whether the latest addTasbih, updateTasbih or deleteTasbih was stored
    // on this device, known as soon as the call returns. When the store
    // refused it (it is full), nothing changed: the list is as stored, the
    // call completes with false and writes nothing to the cloud.
    bool lastChangeKept() const { return m_lastKept; }

    // Raised after every change of the list or of its sync state.
    CounterNotifier dataUpdated;

    static constexpr auto kCollection = "tasbih_data";
    static constexpr auto kBaseField = "beadsBase";
    static constexpr auto kTallyPrefix = "beads_";
    // When each field was last changed (ms since the epoch), by field name
    // and "beads" for the count.
    static constexpr auto kEditedField = "editedAt";
    static constexpr auto kBeadsEdit = "beads";
    // A write to a counter holding at least this many tallies of other
    // devices folds them into the base.
    static constexpr int kFoldAt = 8;
    // The field of users/<uid> that tells the account's counter list has
    // been set up (true), whatever it holds now.
    static constexpr auto kListSetUpField = "tasbih_initialized";

    // Whether changes wait to be written to the cloud.
    bool hasPendingWrites() const;
    // Writes what waits to be written; true when the cloud took all of it.
    QCoro::Task<bool> writeNow() { return m_queue.flush(); }
    // This device's tally field.
    static QString tallyField();

    // Drops the in-memory state and reads the preference store again, as a
    // new launch would (tests).
    void reload();

signals:
    void firstResultReported();

private:
    // What this device knows of one counter of the account.
    struct Entry
    {
        bool inCloud = false;  // written to the cloud (or found there)
        bool deleted = false;  // deleted here, the cloud delete is pending
        bool seed = false;     // the cloud copy has no beadsBase yet
        qint64 mine = 0;       // this device's tally
        qint64 confirmed = 0;  // this device's tally as the cloud has it
        qint64 others = 0;     // beadsBase plus the other devices' tallies
        QStringList dirty;     // fields changed here, not yet written
        QHash<QString, qint64> editedAt; // when each dirty field was changed
        qint64 beadsAt = 0;    // when the unwritten bead change was made
        qint64 deletedAt = 0;  // when it was deleted here
        qint64 sending = -1;   // a tally written, not known to have landed
        qint64 sentOnBase = -1; // beadsBase of the copy that write was based on (-1: not known)
        QString basis;         // the updateTime of the cloud copy merged last
    };

    // What a change is checked against: put back when it cannot be stored.
    struct Kept
    {
        QList<TasbihModel> tasbihs;
        QHash<QString, Entry> state;
        QHash<QString, TasbihModel> stored;
    };

    TasbihManager();
    void loadLocal();
    bool importLegacy();
    void save();
    QString listText() const;
    // Stores the list with the account's sync state (and the initialised
    // flag when asked) all together; when the store refuses them, puts the
    // list and state back as before and returns false.
    bool keep(const Kept &before, bool initialized);
    void sort();
    void keepBackupOnce(const QString &raw);
    QList<TasbihModel> defaultPair(const QString &uid) const;
    // One of the default pair as created, never counted on nor edited.
    bool isUntouchedDefault(const TasbihModel &model) const;
    QCoro::Task<void> mergeWithCloud(QString uid);
    QCoro::Task<void> startListener(QString uid);
    void onSnapshot(const QString &uid, const CloudQueryResult &result);
    void createCloudDefaults(const QString &uid);
    void stopListener();
    void reportFirstResult();
    void onSignInStateChanged();
    static bool inAccountSession();

    // Per-account state.
    void loadState(const QString &uid);
    void saveState();
    QString stateText() const;
    void adoptAccount(const QString &uid);
    void leaveAccount();
    // Merges cloud documents into the list; pairs unknown local counters
    // with cloud ones of the same title and type when asked (a sign-in),
    // and then keeps the install's untouched defaults out of an account
    // whose list was set up.
    void applyCloud(const QList<CloudDocumentSnapshot> &documents, bool pairByTitle, bool accountSetUp = false);
    // Whether the account's user document says its list was set up;
    // nothing when it cannot be read.
    QCoro::Task<std::optional<bool>> readListSetUp(QString uid);
    // Writes that the account's list was set up, once it has a counter in
    // the cloud.
    QCoro::Task<void> markListSetUp(QString uid);
    // Merges one cloud document into the entry; the merged model.
    TasbihModel mergeCopy(Entry &e, const CloudDocumentSnapshot &doc, const TasbihModel &cloud,
                          const TasbihModel *local);
    // Merges a document read again after a conditional write was refused.
    void mergeOne(const CloudDocumentSnapshot &doc);
    // The counter is gone from the cloud: so it is here.
    void goneElsewhere(const QString &id);
    // Writes one counter's changes on condition; true when nothing is left.
    QCoro::Task<bool> writeCounter(QString uid, QString id);
    // Records the change of one model against what was stored before.
    void track(const TasbihModel &model);
    void rememberStored();
    // One pass of the write queue: writes everything pending, true when
    // the cloud took all of it.
    QCoro::Task<bool> writePending();

    QList<TasbihModel> m_tasbihs;
    std::unique_ptr<CloudListenerHandle> m_listener;
    bool m_firstSnapshot = true;
    bool m_firstPending = false;
    quint64 m_listeners = 0; // listeners started

    QString m_owner; // the account whose counters the list holds, "" for none
    bool m_listSetUp = false;  // the account's user document says its list was set up
    bool m_markFailed = false; // writing that failed since the last sync began
    QHash<QString, Entry> m_state;
    QHash<QString, TasbihModel> m_stored; // each model as last stored
    QHash<QString, QStringList> m_flying; // fields being written, by id
    QHash<QString, QVariantMap> m_copies; // each cloud document as merged last
    // Ids written first, until a cloud result holds them, and ids deleted
    // here, until one does not: a result read before the write cannot undo it.
    QSet<QString> m_creating;
    QSet<QString> m_gone;
    bool m_lastKept = true;
    WriteQueue m_queue{[this] { return writePending(); }};
};
