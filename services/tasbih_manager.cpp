/*
 * Keeps the tasbih counters in the preference store and, in an account session, merges them with
 * the account's cloud documents. A count is a sum of a base and one tally per device, of which
 * this device changes its own. User changes go through track into a per-counter Entry, are stored
 * by keep, then sent by the write queue through writePending and writeCounter. Cloud data returns
 * through applyCloud or mergeOne, both using mergeCopy. m_stored must follow the list after a
 * merge, because track measures changes against it. After a wait entries are looked up again,
 * since the account or list may have changed.
 */
#include "tasbih_manager.h"
#include "base/log_categories.h"

#include "core/prefs.h"
#include "platform/cloud/cloud.h"
#include "platform/cloud/cloud_value.h"
#include "user_session.h"

#include <QDateTime>
#include <QDebug>
#include <chrono>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QUuid>
#include <algorithm>
#include <climits>
#include <qcoro/qcorotimer.h>

namespace {
const QString kLocalKey = QStringLiteral("Tasbihs_Local_Encoded");
const QString kBackupKey = QStringLiteral("Tasbihs_Local_Encoded_Backup");
// Set once this install's list was imported, seeded, added to or deleted from. After that an empty
// list means the user emptied it, and the default pair is not created again.
const QString kInitializedKey = QStringLiteral("isTasbihInitialized");
const QString kLegacyKey = QStringLiteral("ArrayTashbih");
// The account whose counters the local list holds, and per account what
// this device knows of the cloud copy.
const QString kOwnerKey = QStringLiteral("Tasbihs_Account");
const QString kDeviceKey = QStringLiteral("Tasbihs_Device_Id");
QString stateKey(const QString &uid) { return QStringLiteral("Tasbihs_Sync_") + uid; }

// The fields a user edits; each is merged on its own.
const QStringList kEditable{QStringLiteral("title"), QStringLiteral("target"), QStringLiteral("type"),
                            QStringLiteral("typeIndex"), QStringLiteral("lastRecited")};

// A name that is not tested here falls through to lastRecited, as in copyField, so a new name in
// kEditable needs a branch in both. Numbers are returned as qint64, the integer form the cloud
// fields use.
QVariant fieldOf(const TasbihModel &model, const QString &field)
{
    if (field == QLatin1String("title"))
        return model.title;
    if (field == QLatin1String("target"))
        return QVariant::fromValue<qint64>(model.target);
    if (field == QLatin1String("type"))
        return model.type;
    if (field == QLatin1String("typeIndex"))
        return QVariant::fromValue<qint64>(model.typeIndex);
    return model.lastRecited;
}

void copyField(TasbihModel &to, const TasbihModel &from, const QString &field)
{
    if (field == QLatin1String("title"))
        to.title = from.title;
    else if (field == QLatin1String("target"))
        to.target = from.target;
    else if (field == QLatin1String("type"))
        to.type = from.type;
    else if (field == QLatin1String("typeIndex"))
        to.typeIndex = from.typeIndex;
    else
        to.lastRecited = from.lastRecited;
}

// Sets the count and round to the progress given, in rounds of the target.
void fold(TasbihModel &model, qint64 progress)
{
    // The whole progress goes into the first round and normalize spreads it over rounds. A
    // negative sum is taken as 0, and the upper limit keeps the cast to int from overflowing.
    model.round = 1;
    model.currentCount = int(std::clamp<qint64>(progress, 0, INT_MAX / 2));
    model.normalize();
}

bool isNumber(const QVariant &value) { return CloudValue::isInteger(value) || CloudValue::isReal(value); }

// The beads of a cloud copy: the base plus the other devices' tallies, and
// this device's tally. A copy without a base (written by a version that
// knows only count and round) counts its progress as the base.
struct Beads
{
    bool hasBase = false;
    bool hasMine = false;
    qint64 base = 0;
    qint64 others = 0;
    qint64 mine = 0;
    int otherTallies = 0;
};

Beads beadsOf(const QVariantMap &data, const TasbihModel &model)
{
    Beads beads;
    const QVariant base = data.value(QLatin1String(TasbihManager::kBaseField));
    // Without a base the tallies, if there are any, are not read: count and round already stand
    // for the whole sum, and adding them would count beads twice.
    if (!isNumber(base)) {
        beads.others = model.progress();
        return beads;
    }
    beads.hasBase = true;
    beads.base = base.toLongLong();
    beads.others = beads.base;
    const QString me = TasbihManager::tallyField();
    // Example: base 10, this device's tally 5, others 7 and 2 give others 19, mine 5 and
    // otherTallies 2, so the counter stands at 24. A tally that is not a number is skipped.
    for (auto it = data.cbegin(); it != data.cend(); ++it) {
        if (!it.key().startsWith(QLatin1String(TasbihManager::kTallyPrefix)) || !isNumber(it.value()))
            continue;
        if (it.key() == me) {
            beads.hasMine = true;
            beads.mine = it.value().toLongLong();
        } else {
            beads.others += it.value().toLongLong();
            ++beads.otherTallies;
        }
    }
    return beads;
}

// When a field of a cloud copy was last changed (0 when it does not say),
// and when anything in it was.
qint64 counterEditedTime(const QVariantMap &data, const QString &field)
{
    const QVariant value = data.value(QLatin1String(TasbihManager::kEditedField)).toMap().value(field);
    // A missing time reads as 0, so in mergeCopy it does not beat an edit made here.
    return isNumber(value) ? value.toLongLong() : 0;
}

qint64 counterLatestChange(const QVariantMap &data)
{
    qint64 latest = 0;
    const QVariantMap edited = data.value(QLatin1String(TasbihManager::kEditedField)).toMap();
    for (const QVariant &value : edited)
        latest = std::max(latest, isNumber(value) ? value.toLongLong() : 0);
    return latest;
}

qint64 tasbihNow() { return QDateTime::currentMSecsSinceEpoch(); }

const QString kCounterMovedOn = QStringLiteral("failed-precondition");
// Writes tried in one pass for one counter while the cloud keeps moving on.
constexpr int kCounterWriteAttempts = 5;

QString documentPath(const QString &id) { return QLatin1String(TasbihManager::kCollection) + QLatin1Char('/') + id; }
QString accountDocumentPath(const QString &uid) { return QStringLiteral("users/") + uid; }

bool isInitialized() { return Prefs::instance().getBool(kInitializedKey).value_or(false); }
void setInitialized() { Prefs::instance().setBool(kInitializedKey, true); }

// Legacy entries: a JSON array text, or a list of texts each one JSON object.
std::optional<QList<QVariantMap>> readLegacyEntries()
{
    // One entry that cannot be read rejects the whole list, and the stored legacy value then
    // stays, because importLegacy removes it after a full conversion.
    const QVariant stored = Prefs::instance().value(kLegacyKey);
    QList<QVariantMap> entries;
    if (stored.metaType().id() == QMetaType::QString) {
        const QJsonDocument doc = QJsonDocument::fromJson(stored.toString().toUtf8());
        if (!doc.isArray())
            return std::nullopt;
        for (const QJsonValue &value : doc.array()) {
            if (!value.isObject())
                return std::nullopt;
            entries.append(value.toObject().toVariantMap());
        }
    } else if (stored.metaType().id() == QMetaType::QStringList) {
        for (const QString &text : stored.toStringList()) {
            const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
            if (!doc.isObject())
                return std::nullopt;
            entries.append(doc.object().toVariantMap());
        }
    } else {
        return std::nullopt;
    }
    return entries;
}
} // namespace

TasbihManager &TasbihManager::shared()
{
    static TasbihManager manager;
    return manager;
}

TasbihManager::TasbihManager()
{
    // The list and owner come first, then the owner's entries, then the baseline for track; the
    // sign-in signal is connected last so that it finds them loaded.
    loadLocal();
    m_owner = Prefs::instance().getString(kOwnerKey).value_or(QString());
    loadState(m_owner);
    rememberStored();
    connect(&CloudEvents::instance(), &CloudEvents::signInStateChanged, this, &TasbihManager::onSignInStateChanged);
}

void TasbihManager::reload()
{
    stopListener();
    m_tasbihs.clear();
    m_firstSnapshot = true;
    m_state.clear();
    // These describe writes and listings of the present run and are not part of the stored state,
    // so they start empty as after a launch.
    m_flying.clear();
    m_copies.clear();
    m_creating.clear();
    m_gone.clear();
    loadLocal();
    m_owner = Prefs::instance().getString(kOwnerKey).value_or(QString());
    loadState(m_owner);
    rememberStored();
}

QString TasbihManager::tallyField()
{
    // One id per installation (data folder), kept in the preference store.
    // When the store refuses the new id (full), this run keeps using the one
    // it made: a fresh id per call would count this device's beads again
    // under each new tally.
    static QString unsaved;
    Prefs &prefs = Prefs::instance();
    QString id = prefs.getString(kDeviceKey).value_or(QString());
    if (id.isEmpty()) {
        if (unsaved.isEmpty())
            unsaved = QUuid::createUuid().toString(QUuid::Id128);
        id = unsaved;
        if (prefs.setString(kDeviceKey, id))
            unsaved.clear();
    }
    return QLatin1String(kTallyPrefix) + id;
}

bool TasbihManager::inAccountSession() { return Cloud::isReady() && UserSession::checkIsUserLogin(); }

void TasbihManager::keepBackupOnce(const QString &raw)
{
    // The first damaged text is kept; a later one, which loadLocal may already have shortened,
    // does not replace it.
    if (!Prefs::instance().contains(kBackupKey))
        Prefs::instance().setString(kBackupKey, raw);
}

void TasbihManager::loadLocal()
{
    // Anything unusable here leads to the legacy import. startSync calls this again during a run,
    // and when the import finds nothing either, the list in memory stays as it is.
    const QVariant stored = Prefs::instance().value(kLocalKey);
    if (stored.metaType().id() == QMetaType::QString) {
        const QString raw = stored.toString();
        const QJsonDocument doc = QJsonDocument::fromJson(raw.toUtf8());
        if (doc.isArray()) {
            QList<TasbihModel> good;
            int bad = 0;
            const QJsonArray array = doc.array();
            for (int i = 0; i < array.size(); ++i) {
                const auto model = TasbihModel::fromCompleteDictionary(array.at(i).toObject().toVariantMap());
                if (model && array.at(i).isObject()) {
                    good.append(*model);
                } else {
                    ++bad;
                    qCWarning(lcTools).noquote() << "TasbihManager: skipped a damaged counter at" << i;
                }
            }
            if (bad > 0)
                keepBackupOnce(raw);
            // An empty array is a valid list whose counters were deleted and is kept. An array
            // with entries that are all damaged goes on to the legacy import instead.
            if (bad == 0 || !good.isEmpty()) {
                m_tasbihs = good;
                save();
                return;
            }
        } else {
            qCWarning(lcTools).noquote() << "TasbihManager: stored list unreadable";
            keepBackupOnce(raw);
        }
    } else if (stored.isValid()) {
        qCWarning(lcTools).noquote() << "TasbihManager: stored list of another kind";
    }
    importLegacy();
}

bool TasbihManager::importLegacy()
{
    const std::optional<QList<QVariantMap>> entries = readLegacyEntries();
    if (!entries || entries->isEmpty())
        return false;
    const QString uid = Cloud::currentUid();
    QList<TasbihModel> list;
    for (int i = 0; i < entries->size(); ++i) {
        const QVariantMap &entry = entries->at(i);
        TasbihModel model;
        model.id = TasbihModel::newIdentifier();
        model.userID = uid;
        model.title = TasbihModel::textOf(entry.value(QStringLiteral("TasbihTitle"))).value_or(QStringLiteral("Tasbih"));
        model.target = TasbihModel::saturatedInt(TasbihModel::numberOf(entry.value(QStringLiteral("TasbihTarget"))).value_or(33));
        model.currentCount = TasbihModel::saturatedInt(TasbihModel::numberOf(entry.value(QStringLiteral("TasbihCount"))).value_or(0));
        model.round = TasbihModel::saturatedInt(TasbihModel::numberOf(entry.value(QStringLiteral("TasbihRound"))).value_or(1));
        model.type = TasbihModel::textOf(entry.value(QStringLiteral("TashbihType"))).value_or(QStringLiteral("Tasbih"));
        model.typeIndex = TasbihModel::saturatedInt(TasbihModel::numberOf(entry.value(QStringLiteral("kkTashbihTypeIndex"))).value_or(0));
        model.lastRecited =
            TasbihModel::textOf(entry.value(QStringLiteral("TasbihLastRecited"))).value_or(QStringLiteral("Never"));
        // The position serves as the creation time, so sort keeps the legacy order: the third
        // entry gets 2.0.
        model.createdAt = double(i);
        model.normalize();
        list.append(model);
    }
    m_tasbihs = list;
    // An imported list counts as initialized; if the user later deletes it all, startSync does not
    // add the default pair.
    setInitialized();
    save();
    Prefs::instance().remove(kLegacyKey);
    return true;
}

QString TasbihManager::listText() const
{
    QVariantList list;
    for (const TasbihModel &model : std::as_const(m_tasbihs))
        list.append(QVariant::fromValue(model.toDictionary()));
    return QString::fromUtf8(OrderedJson::write(list));
}

void TasbihManager::save()
{
    Prefs::instance().setString(kLocalKey, listText());
}

bool TasbihManager::keep(const Kept &before, bool initialized)
{
    // The list and the tallies behind it are handed over in one setValues call with one answer. If
    // the store kept a new count but not its tally, the taps would show here and not be sent.
    QList<std::pair<QString, QVariant>> values{{kLocalKey, listText()}};
    if (!m_owner.isEmpty())
        values.append({stateKey(m_owner), stateText()});
    if (initialized)
        values.append({kInitializedKey, true});
    m_lastKept = Prefs::instance().setValues(values);
    if (!m_lastKept) {
        // Undoes what the caller did since it took the snapshot, including the baseline, so a
        // later update is measured from the last stored values.
        m_tasbihs = before.tasbihs;
        m_state = before.state;
        m_stored = before.stored;
    }
    return m_lastKept;
}

void TasbihManager::sort()
{
    std::stable_sort(m_tasbihs.begin(), m_tasbihs.end(),
                     [](const TasbihModel &a, const TasbihModel &b) { return a.createdAt < b.createdAt; });
}

QList<TasbihModel> TasbihManager::defaultPair(const QString &uid) const
{
    return {TasbihModel::create(QStringLiteral("Kalima e Shahadat"), 33, uid, 0, 1, QStringLiteral("Tasbih"), 0,
                                QStringLiteral("Never"), 0.0),
            TasbihModel::create(QStringLiteral("Ar Rahman"), 33, uid, 0, 1, QStringLiteral("Tasbih"), 0,
                                QStringLiteral("Never"), 1.0)};
}

bool TasbihManager::isUntouchedDefault(const TasbihModel &model) const
{
    const QList<TasbihModel> pair = defaultPair(QString());
    // The id and user are not compared. One tap, another title or a new lastRecited is enough to
    // make the counter the user's own.
    return model.progress() == 0 && std::any_of(pair.cbegin(), pair.cend(), [&](const TasbihModel &d) {
               return d.title == model.title && d.target == model.target && d.type == model.type
                      && d.typeIndex == model.typeIndex && d.lastRecited == model.lastRecited
                      && d.createdAt == model.createdAt;
           });
}

// ---------------------------------------------------------------- account state

void TasbihManager::loadState(const QString &uid)
{
    // The flags belong to one account, so they are cleared with the entries before the next
    // account's state is read; without stored state they stay cleared.
    m_state.clear();
    m_listSetUp = false;
    m_markFailed = false;
    if (uid.isEmpty())
        return;
    const QString raw = Prefs::instance().getString(stateKey(uid)).value_or(QString());
    if (raw.isEmpty())
        return;
    const QJsonDocument doc = QJsonDocument::fromJson(raw.toUtf8());
    if (!doc.isObject()) {
        qCWarning(lcTools).noquote() << "TasbihManager: sync state unreadable, the cloud copy is taken as it is";
        return;
    }
    m_listSetUp = doc.object().value(QStringLiteral("listSetUp")).toBool();
    const QJsonObject entries = doc.object().value(QStringLiteral("entries")).toObject();
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        const QJsonObject o = it.value().toObject();
        Entry e;
        e.inCloud = o.value(QStringLiteral("inCloud")).toBool();
        e.deleted = o.value(QStringLiteral("deleted")).toBool();
        e.seed = o.value(QStringLiteral("seed")).toBool();
        // JSON numbers are doubles, which hold integers exactly up to 9007199254740992; present
        // times in milliseconds have 13 digits and fit.
        e.mine = qint64(o.value(QStringLiteral("mine")).toDouble());
        e.confirmed = qint64(o.value(QStringLiteral("confirmed")).toDouble());
        e.others = qint64(o.value(QStringLiteral("others")).toDouble());
        for (const QJsonValue &field : o.value(QStringLiteral("dirty")).toArray())
            e.dirty.append(field.toString());
        const QJsonObject edited = o.value(QStringLiteral("editedAt")).toObject();
        for (auto at = edited.begin(); at != edited.end(); ++at)
            e.editedAt.insert(at.key(), qint64(at.value().toDouble()));
        e.beadsAt = qint64(o.value(QStringLiteral("beadsAt")).toDouble());
        e.deletedAt = qint64(o.value(QStringLiteral("deletedAt")).toDouble());
        // Absent means -1, no write under way; 0 would not do, because a tally of 0 can itself be
        // on its way.
        e.sending = qint64(o.value(QStringLiteral("sending")).toDouble(-1));
        e.sentOnBase = qint64(o.value(QStringLiteral("sentOnBase")).toDouble(-1));
        e.basis = o.value(QStringLiteral("basis")).toString();
        m_state.insert(it.key(), e);
    }
}

void TasbihManager::saveState()
{
    if (!m_owner.isEmpty())
        Prefs::instance().setString(stateKey(m_owner), stateText());
}

// The list that leaveAccount parks is not part of this text, so the first save in a session drops
// it; adoptAccount reads it before that.
QString TasbihManager::stateText() const
{
    QJsonObject entries;
    for (auto it = m_state.cbegin(); it != m_state.cend(); ++it) {
        const Entry &e = it.value();
        QJsonObject edited;
        for (auto at = e.editedAt.cbegin(); at != e.editedAt.cend(); ++at)
            edited.insert(at.key(), double(at.value()));
        entries.insert(it.key(), QJsonObject{{QStringLiteral("inCloud"), e.inCloud},
                                             {QStringLiteral("deleted"), e.deleted},
                                             {QStringLiteral("seed"), e.seed},
                                             {QStringLiteral("mine"), double(e.mine)},
                                             {QStringLiteral("confirmed"), double(e.confirmed)},
                                             {QStringLiteral("others"), double(e.others)},
                                             {QStringLiteral("dirty"), QJsonArray::fromStringList(e.dirty)},
                                             {QStringLiteral("editedAt"), edited},
                                             {QStringLiteral("beadsAt"), double(e.beadsAt)},
                                             {QStringLiteral("deletedAt"), double(e.deletedAt)},
                                             {QStringLiteral("sending"), double(e.sending)},
                                             {QStringLiteral("sentOnBase"), double(e.sentOnBase)},
                                             {QStringLiteral("basis"), e.basis}});
    }
    QJsonObject state{{QStringLiteral("entries"), entries}};
    if (m_listSetUp)
        state.insert(QStringLiteral("listSetUp"), true);
    return QString::fromUtf8(QJsonDocument(state).toJson(QJsonDocument::Compact));
}

// The list becomes the account's: its counters kept from its last session
// on this device, plus what was counted here signed out (merged into it at
// the sync that follows).
void TasbihManager::adoptAccount(const QString &uid)
{
    if (m_owner == uid)
        return;
    // leaveAccount empties the list, so signedOut below holds counters only when nobody owned the
    // list before.
    if (!m_owner.isEmpty())
        leaveAccount();
    const QList<TasbihModel> signedOut = m_tasbihs;
    QList<TasbihModel> list;
    const QString raw = Prefs::instance().getString(stateKey(uid)).value_or(QString());
    const QJsonArray kept = QJsonDocument::fromJson(raw.toUtf8()).object().value(QStringLiteral("list")).toArray();
    for (const QJsonValue &value : kept) {
        if (auto model = TasbihModel::fromCompleteDictionary(value.toObject().toVariantMap()))
            list.append(*model);
    }
    m_owner = uid;
    loadState(uid);
    for (const TasbihModel &model : signedOut) {
        const auto same = [&](const TasbihModel &m) { return m.id == model.id; };
        if (std::none_of(list.cbegin(), list.cend(), same))
            list.append(model);
    }
    m_tasbihs = list;
    Prefs::instance().setString(kOwnerKey, uid);
    save();
    saveState();
    rememberStored();
}

// Signed out: the account's counters (and whatever of them still waits to
// be written) are kept under the account, out of the list, so the next
// account signing in on this device does not receive them.
void TasbihManager::leaveAccount()
{
    if (m_owner.isEmpty())
        return;
    stopListener();
    QVariantList list;
    for (const TasbihModel &model : std::as_const(m_tasbihs))
        list.append(QVariant::fromValue(model.toDictionary()));
    saveState();
    const QString key = stateKey(m_owner);
    // The text saveState just wrote is read back and the list added, so that one value under the
    // account holds both.
    QJsonObject state = QJsonDocument::fromJson(Prefs::instance().getString(key).value_or(QString()).toUtf8()).object();
    state.insert(QStringLiteral("list"), QJsonDocument::fromJson(OrderedJson::write(list)).array());
    Prefs::instance().setString(key, QString::fromUtf8(QJsonDocument(state).toJson(QJsonDocument::Compact)));
    // A merge or write resumed after this finds another owner or no entry for its counter and
    // leaves the list alone.
    m_owner.clear();
    Prefs::instance().remove(kOwnerKey);
    m_state.clear();
    m_listSetUp = false;
    m_markFailed = false;
    m_flying.clear();
    m_copies.clear();
    m_creating.clear();
    m_gone.clear();
    m_tasbihs.clear();
    save();
    rememberStored();
    dataUpdated.bump();
}

void TasbihManager::rememberStored()
{
    // Whenever a merge changes the list, this baseline must follow. Example: the list moves from
    // 10 to 25 by other devices' beads; with the baseline left at 10, one tap to 26 would be
    // credited to this device as 16.
    m_stored.clear();
    for (const TasbihModel &model : std::as_const(m_tasbihs))
        m_stored.insert(model.id, model);
}

bool TasbihManager::hasPendingWrites() const
{
    for (const Entry &e : m_state) {
        // A counter waits when its delete, first upload, tally or an edited field has not reached
        // the cloud. With no owner there are no entries and the answer is false.
        if (e.deleted || !e.inCloud || e.mine != e.confirmed || !e.dirty.isEmpty())
            return true;
    }
    return false;
}

// ---------------------------------------------------------------- sync

QCoro::Task<void> TasbihManager::startSync()
{
    const QString uid = Cloud::currentUid();
    loadLocal();
    rememberStored();
    if (!uid.isEmpty() && UserSession::checkIsUserLogin()) {
        adoptAccount(uid);
        QPointer<TasbihManager> self(this);
        co_await mergeWithCloud(uid);
        // The listener starts after the merge, because its snapshots are applied without title
        // pairing; a signed-out counter must have been paired or given an entry by then.
        if (self)
            co_await startListener(uid);
        co_return;
    }
    stopListener();
    if (!m_owner.isEmpty() && m_owner != uid)
        leaveAccount();
    // Seeds an install that never had a list. The userID stays empty here; applyCloud sets it if
    // the pair joins an account.
    if (m_tasbihs.isEmpty() && !isInitialized()) {
        m_tasbihs = defaultPair(QString());
        setInitialized();
        save();
        rememberStored();
    }
}

QCoro::Task<void> TasbihManager::mergeWithCloud(QString uid)
{
    QPointer<TasbihManager> self(this);
    const CloudQuery query{QLatin1String(kCollection), {{QStringLiteral("userID"), uid}}};
    const CloudQueryResult fetched = co_await Cloud::documents()->query(query);
    // The user may have signed out during the query; applying the answer then would put one
    // account's counters into another list.
    if (!self || m_owner != uid)
        co_return;
    m_markFailed = false;
    if (fetched.ok()) {
        // An empty list is a new account's, or one whose user deleted every
        // counter: its user document tells them apart. When it cannot be
        // read, the install's untouched defaults stay out rather than come
        // back into an account that deleted them.
        bool setUp = m_listSetUp || !fetched.snapshot.documents.isEmpty();
        if (!setUp) {
            const std::optional<bool> marked = co_await readListSetUp(uid);
            if (!self || m_owner != uid)
                co_return;
            setUp = marked.value_or(true);
            // An unknown answer counts as set up for the merge, which keeps the defaults out, but
            // is not recorded, so the next sync asks again.
            if (marked.value_or(false)) {
                m_listSetUp = true;
                saveState();
            }
        }
        applyCloud(fetched.snapshot.documents, true, setUp);
    } else {
        // Without the cloud's list nothing can be told deleted or new; the
        // local list stays and what it holds unwritten is tried below.
        qCWarning(lcTools).noquote() << QStringLiteral("TasbihManager: sync fetch error ") + fetched.error;
    }
    co_await m_queue.flush();
}

// Rebuilds the list from a listing of the account's documents in four steps: pair local counters
// by title, merge the cloud's copies, judge local counters the cloud lacks, and drop entries
// nothing refers to. The listing must be complete, since absence is read as deletion.
void TasbihManager::applyCloud(const QList<CloudDocumentSnapshot> &documents, bool pairByTitle, bool accountSetUp)
{
    struct Copy
    {
        TasbihModel model;
        Beads beads;
        CloudDocumentSnapshot doc;
    };
    QList<Copy> cloud;
    QSet<QString> cloudIds;
    QSet<QString> listed;
    for (const CloudDocumentSnapshot &doc : documents)
        listed.insert(doc.id);
    // An id deleted by this device may still appear in a listing taken before the delete; it is
    // ignored until a listing arrives without it.
    m_gone.intersect(listed);
    // Once a new counter has been listed, its later absence means it was deleted; until then it
    // can mean that the listing is older than the upload.
    m_creating.subtract(listed);
    for (const CloudDocumentSnapshot &doc : documents) {
        if (m_gone.contains(doc.id))
            continue;
        if (auto model = TasbihModel::fromDictionary(doc.data)) {
            model->id = doc.id;
            cloud.append(Copy{*model, beadsOf(doc.data, *model), doc});
            cloudIds.insert(doc.id);
        }
    }
    QHash<QString, qsizetype> localAt;
    for (qsizetype i = 0; i < m_tasbihs.size(); ++i)
        localAt.insert(m_tasbihs[i].id, i);

    // A sign-in: a local counter this account never had pairs with a cloud
    // counter of the same title and type that this device does not hold,
    // once; the further of the two counts stays, in the cloud's document.
    if (pairByTitle) {
        QSet<QString> taken;
        for (qsizetype l = 0; l < m_tasbihs.size(); ++l) {
            TasbihModel &local = m_tasbihs[l];
            if (m_state.contains(local.id) || cloudIds.contains(local.id))
                continue;
            for (const Copy &copy : std::as_const(cloud)) {
                const QString &id = copy.model.id;
                if (taken.contains(id) || localAt.contains(id) || m_state.value(id).deleted
                    || copy.model.title != local.title || copy.model.type != local.type)
                    continue;
                // A second local counter with the same title and type finds this copy taken and
                // looks for another, or is uploaded as a counter of its own.
                taken.insert(id);
                Entry e;
                e.inCloud = true;
                e.seed = !copy.beads.hasBase;
                e.mine = copy.beads.mine;
                e.confirmed = copy.beads.mine;
                e.others = copy.beads.others;
                // Example: here 40, in the cloud 30: the 10 missing are added to this device's
                // tally and wait to be written. With 20 here, nothing is added and the counter
                // rises to the cloud's 30.
                const qint64 further = local.progress() - (e.others + e.mine);
                if (further > 0) {
                    e.mine += further;
                    // The local fields go with the further count but carry no edit time, so
                    // mergeCopy keeps them where the cloud copy records no time for the field.
                    e.dirty = kEditable;
                }
                m_state.insert(id, e);
                // The local counter takes over the cloud id and the old id leaves both tables, so
                // that the next step merges the two instead of uploading a second copy.
                localAt.remove(local.id);
                m_stored.remove(local.id);
                local.id = id;
                localAt.insert(id, l);
                break;
            }
        }
    }

    QList<TasbihModel> result;
    for (const Copy &copy : std::as_const(cloud)) {
        const QString &id = copy.model.id;
        auto found = m_state.find(id);
        if (found == m_state.end()) {
            // Seen for the first time: nothing is pending, so mine and confirmed both start at the
            // tally the cloud holds.
            Entry e;
            e.mine = copy.beads.mine;
            e.confirmed = copy.beads.mine;
            found = m_state.insert(id, e);
        }
        Entry &e = found.value();
        if (e.deleted) {
            // Example: deleted here at 5000. A latest change of 4000 leaves the delete standing,
            // and the new basis lets it match the copy just seen; a change at 6000 brings the
            // counter back.
            if (counterLatestChange(copy.doc.data) <= e.deletedAt) {
                e.basis = copy.doc.updateTime;
                continue; // deleted here; the cloud delete is pending
            }
            // Changed elsewhere after it was deleted here: the delete gives way.
            e.deleted = false;
            e.deletedAt = 0;
        }
        const TasbihModel *local = localAt.contains(id) ? &m_tasbihs[localAt.value(id)] : nullptr;
        result.append(mergeCopy(e, copy.doc, copy.model, local));
    }
    for (const TasbihModel &local : std::as_const(m_tasbihs)) {
        if (cloudIds.contains(local.id))
            continue;
        auto found = m_state.find(local.id);
        // The cloud once had this counter and no longer lists it. A first upload still unlisted
        // and a write under way are excepted, because the listing may be older than they are.
        if (found != m_state.end() && found->inCloud && !m_creating.contains(local.id)
            && !m_flying.contains(local.id)) {
            m_state.erase(found); // deleted on another device
            continue;
        }
        if (found == m_state.end()) {
            // An install's untouched defaults do not join an account that
            // has a list of its own, or had one.
            if (pairByTitle && (accountSetUp || !cloud.isEmpty()) && isUntouchedDefault(local))
                continue;
            Entry e;
            // New to the account: the whole local progress becomes this device's tally.
            e.mine = local.progress();
            m_state.insert(local.id, e);
        }
        TasbihModel kept = local;
        kept.userID = m_owner;
        result.append(kept);
    }
    for (auto it = m_state.begin(); it != m_state.end();) {
        // Entries without a counter are dropped, except deletes whose document is still listed;
        // those must be kept for writeCounter to send.
        const bool listed = std::any_of(result.cbegin(), result.cend(), [&](const TasbihModel &m) { return m.id == it.key(); });
        if (!listed && !(it->deleted && cloudIds.contains(it.key())))
            it = m_state.erase(it);
        else
            ++it;
    }
    m_tasbihs = result;
    sort();
    save();
    saveState();
    rememberStored();
    dataUpdated.bump();
}

// Merges one cloud copy into the entry and returns the counter to show. The unsent part, mine
// minus confirmed, is carried onto the new tally. Example: mine 12, confirmed 10, cloud tally 10,
// others 20 shows 32. If another device has folded that 10 into the base, others is 30 and the
// tally gone: mine becomes 2 and the sum stays 32.
TasbihModel TasbihManager::mergeCopy(Entry &e, const CloudDocumentSnapshot &doc, const TasbihModel &cloud,
                                     const TasbihModel *local)
{
    const QString &id = doc.id;
    const Beads beads = beadsOf(doc.data, cloud);
    e.inCloud = true;
    e.basis = doc.updateTime;
    m_copies.insert(id, doc.data);
    if (beads.hasBase) {
        e.seed = false;
        // While a write is under way its outcome settles the tally.
        if (!m_flying.contains(id)) {
            // Example: confirmed 10, sending 12. A cloud tally of 12 means the write landed, so
            // confirmed becomes 12 and nothing of it is pending; a tally of 10 means it did not,
            // and 2 beads stay pending.
            if (e.sending >= 0) {
                // A write cut short: it landed when the cloud holds it, or
                // when its tally is gone and a fold changed the base since
                // (a tally that never landed is missing too, base unchanged).
                const bool foldedSince = e.sentOnBase < 0 || beads.base != e.sentOnBase;
                if (beads.mine == e.sending || (!beads.hasMine && foldedSince))
                    e.confirmed = e.sending;
                e.sending = -1;
                e.sentOnBase = -1;
            }
            // What waits here is added to what the cloud holds of this
            // device, which only a fold changes besides this device.
            e.mine = beads.mine + (e.mine - e.confirmed);
            e.confirmed = beads.mine;
            // Beads go only once: two devices that reset the same beads
            // leave the counter at none, not owing beads that later taps
            // would pay back unseen.
            if (beads.others + e.mine < 0)
                e.mine = -beads.others;
        }
    } else if (!e.seed) {
        // Written over by a version that knows only count and round:
        // what this device had confirmed is in that count already.
        e.seed = true;
        // Example: mine 12 with 10 confirmed becomes mine 2, confirmed 0. seed is now set, which
        // makes the next write store a base again and stops a repeated merge from subtracting
        // twice.
        e.mine -= e.confirmed;
        e.confirmed = 0;
    }
    e.others = beads.others;
    TasbihModel merged = cloud;
    if (local) {
        // dirty was cleared when the write began, so the fields being written are listed here;
        // until its outcome is known, the local values stay.
        const QStringList flying = m_flying.value(id);
        // Example: title changed here at 200, in the cloud at 300: the cloud's title is taken and
        // the edit is dropped. With equal times the local edit stays and is written.
        for (const QString &field : kEditable) {
            if (!flying.contains(field) && e.dirty.contains(field)
                && counterEditedTime(doc.data, field) > e.editedAt.value(field)) {
                // Changed elsewhere after it was changed here: the later wins.
                e.dirty.removeAll(field);
                e.editedAt.remove(field);
            }
            if (e.dirty.contains(field) || flying.contains(field))
                copyField(merged, *local, field);
        }
        // The local creation time wins, so a counter keeps its place in the sorted list.
        merged.createdAt = local->createdAt;
    }
    fold(merged, e.others + e.mine);
    return merged;
}

// Does applyCloud's merge for a single document, used when writeCounter has read a newer copy. The
// same rule decides between a pending delete and a later change, but other counters are not
// judged, since their absence says nothing here.
void TasbihManager::mergeOne(const CloudDocumentSnapshot &doc)
{
    auto model = TasbihModel::fromDictionary(doc.data);
    if (!model)
        return;
    model->id = doc.id;
    Entry &e = m_state[doc.id];
    if (e.deleted) {
        if (counterLatestChange(doc.data) <= e.deletedAt) {
            e.basis = doc.updateTime;
            saveState();
            return;
        }
        e.deleted = false;
        e.deletedAt = 0;
    }
    const auto at = std::find_if(m_tasbihs.begin(), m_tasbihs.end(), [&](const TasbihModel &m) { return m.id == doc.id; });
    const TasbihModel merged = mergeCopy(e, doc, *model, at == m_tasbihs.end() ? nullptr : &*at);
    if (at == m_tasbihs.end()) {
        m_tasbihs.append(merged);
        sort();
    } else {
        *at = merged;
    }
    m_stored.insert(merged.id, merged);
    save();
    saveState();
    dataUpdated.bump();
}

// The document no longer exists, so the counter goes here too, along with taps and edits that were
// still waiting.
void TasbihManager::goneElsewhere(const QString &id)
{
    m_state.remove(id);
    m_copies.remove(id);
    m_tasbihs.removeIf([&](const TasbihModel &m) { return m.id == id; });
    m_stored.remove(id);
    save();
    saveState();
    dataUpdated.bump();
}

QCoro::Task<void> TasbihManager::startListener(QString uid)
{
    stopListener();
    m_firstSnapshot = true;
    // Set after stopListener, which clears it, and before listen, so that a result reported from
    // within that call ends the wait below.
    m_firstPending = true;
    QPointer<TasbihManager> self(this);
    m_listener = Cloud::documents()->listen(
        CloudQuery{QLatin1String(kCollection), {{QStringLiteral("userID"), uid}}},
        [self, uid](const CloudQueryResult &result) {
            if (self)
                self->onSnapshot(uid, result);
        });
    // Polled, like the writes: two listeners started in one turn of the
    // event loop would each see the other's queued signal after they ended.
    const quint64 listener = ++m_listeners;
    // Ends on the first result, when stopListener gives up the wait, when a newer listener takes
    // over, or when the manager is gone.
    while (self && m_firstPending && m_listeners == listener)
        co_await QCoro::sleepFor(std::chrono::milliseconds(2));
}

void TasbihManager::reportFirstResult()
{
    m_firstPending = false;
    emit firstResultReported();
}

void TasbihManager::onSnapshot(const QString &uid, const CloudQueryResult &result)
{
    if (!result.ok()) {
        qCWarning(lcTools).noquote() << QStringLiteral("TasbihManager: Firestore listener error: ") + result.error;
        m_firstSnapshot = false;
        // An error counts as a first result; otherwise startSync would keep waiting in
        // startListener.
        reportFirstResult();
        return;
    }
    const CloudQuerySnapshot &snapshot = result.snapshot;
    const bool first = m_firstSnapshot;
    m_firstSnapshot = false;
    // Such a snapshot shows writes of this device that the cloud has not confirmed, or belongs to
    // an account that has left, so it is not merged. The first one still ends the wait.
    if (snapshot.hasPendingWrites || m_owner != uid) {
        if (first) {
            reportFirstResult();
            dataUpdated.bump();
        }
        return;
    }
    // Defaults are created when a later snapshot, from the server and not the cache, shows an
    // empty account, and neither this install nor the account is known to have had a list.
    if (!first && snapshot.documents.isEmpty() && !snapshot.isFromCache && m_tasbihs.isEmpty() && !isInitialized()
        && !m_listSetUp) {
        createCloudDefaults(uid);
        return;
    }
    // An empty first snapshot from the cache may just mean the cache is not filled yet; applied,
    // it would make uploaded counters look deleted elsewhere and remove them here.
    if (!(first && snapshot.documents.isEmpty() && snapshot.isFromCache))
        applyCloud(snapshot.documents, false);
    if (first)
        reportFirstResult();
    if (hasPendingWrites())
        m_queue.flush();
}

void TasbihManager::createCloudDefaults(const QString &uid)
{
    m_tasbihs = defaultPair(uid);
    setInitialized();
    for (const TasbihModel &model : std::as_const(m_tasbihs)) {
        // Without an entry writePending would not find the counter, as it walks the entries and
        // not the list.
        Entry e;
        e.mine = model.progress();
        m_state.insert(model.id, e);
    }
    save();
    saveState();
    rememberStored();
    m_queue.flush();
    reportFirstResult();
}

void TasbihManager::stopListener()
{
    m_listener.reset();
    m_firstPending = false; // nobody waits for a result that cannot come
}

void TasbihManager::onSignInStateChanged()
{
    const QString uid = Cloud::currentUid();
    if (!m_owner.isEmpty() && m_owner != uid)
        leaveAccount();
    if (!uid.isEmpty() && UserSession::checkIsUserLogin()) {
        // The pointer is a parameter, copied into the coroutine. Its first use is before any wait,
        // while this object exists; after the wait it is tested.
        [](QPointer<TasbihManager> self) -> QCoro::Task<void> {
            co_await self->startSync();
            if (self)
                self->dataUpdated.bump();
        }(this);
        return;
    }
    stopListener();
    dataUpdated.bump();
}

// ---------------------------------------------------------------- writes

void TasbihManager::track(const TasbihModel &model)
{
    const auto stored = m_stored.constFind(model.id);
    if (stored == m_stored.cend())
        return;
    auto found = m_state.find(model.id);
    if (found == m_state.end()) {
        Entry e;
        e.mine = stored->progress();
        found = m_state.insert(model.id, e);
    }
    // Example: others 30 and mine 10 show 40. A tap to 41 makes mine 11; a reset from 40 to 0
    // makes it -30 instead, and the sum is 0. A tally can therefore be negative.
    const qint64 moved = model.progress() - stored->progress();
    found->mine += moved;
    if (moved != 0)
        found->beadsAt = tasbihNow();
    for (const QString &field : kEditable) {
        if (fieldOf(model, field) == fieldOf(*stored, field))
            continue;
        if (!found->dirty.contains(field))
            found->dirty.append(field);
        found->editedAt.insert(field, tasbihNow());
    }
}

QCoro::Task<bool> TasbihManager::addTasbih(TasbihModel model)
{
    const bool session = inAccountSession() && !Cloud::currentUid().isEmpty();
    if (session) {
        // Done before the snapshot is taken, so that undoing a refused add does not also undo the
        // change of account.
        adoptAccount(Cloud::currentUid());
        model.userID = Cloud::currentUid();
    }
    const Kept before{m_tasbihs, m_state, m_stored};
    const auto same = [&](const TasbihModel &m) { return m.id == model.id; };
    // Adding an id already in the list leaves the existing counter as it is.
    const bool added = std::none_of(m_tasbihs.begin(), m_tasbihs.end(), same);
    if (added)
        m_tasbihs.append(model);
    if (session && added && !m_state.contains(model.id)) {
        Entry e;
        e.mine = model.progress();
        m_state.insert(model.id, e);
    }
    if (!keep(before, true)) {
        dataUpdated.bump();
        co_return false;
    }
    rememberStored();
    dataUpdated.bump();
    if (!session) {
        dataUpdated.bump();
        co_return true;
    }
    QPointer<TasbihManager> self(this);
    // The answer covers the whole pass, so false can come from another counter that failed.
    const bool ok = co_await m_queue.flush();
    if (self)
        dataUpdated.bump();
    co_return ok;
}

QCoro::Task<bool> TasbihManager::updateTasbih(TasbihModel model)
{
    model.normalize();
    m_lastKept = true;
    const bool session = inAccountSession() && !m_owner.isEmpty() && m_owner == Cloud::currentUid();
    const Kept before{m_tasbihs, m_state, m_stored};
    bool found = false;
    for (TasbihModel &m : m_tasbihs) {
        if (m.id == model.id) {
            if (session) {
                // track turns the new progress into a change of mine, then fold sets the count
                // from the sum. Example: others 20, mine 5, update to 26: mine becomes 6 and the
                // sum 26.
                track(model);
                const Entry &e = m_state[model.id];
                fold(model, e.others + e.mine);
            }
            m = model;
            found = true;
            break;
        }
    }
    if (found && !keep(before, false)) {
        dataUpdated.bump();
        co_return false;
    }
    if (found)
        m_stored.insert(model.id, model);
    dataUpdated.bump();
    // An id that is not in the list changes nothing and gives true.
    if (!session || !found)
        co_return true;
    co_return co_await m_queue.flush();
}

QCoro::Task<bool> TasbihManager::deleteTasbih(int index)
{
    m_lastKept = true;
    if (index < 0 || index >= m_tasbihs.size())
        co_return false;
    const Kept before{m_tasbihs, m_state, m_stored};
    const TasbihModel removed = m_tasbihs.takeAt(index);
    m_stored.remove(removed.id);
    const bool session = inAccountSession() && !m_owner.isEmpty() && m_owner == Cloud::currentUid();
    if (session) {
        auto found = m_state.find(removed.id);
        // A counter the cloud has, or may get from an upload still under way, keeps its entry
        // marked as deleted until the delete is written. One never uploaded has nothing to delete
        // there, so its entry goes.
        if (found != m_state.end() && (found->inCloud || m_creating.contains(removed.id))) {
            found->deleted = true;
            found->deletedAt = tasbihNow();
        }
        else
            m_state.remove(removed.id);
    }
    // Marks the install as initialized, so deleting the last counter does not bring the defaults
    // back.
    if (!keep(before, true)) {
        dataUpdated.bump();
        co_return false;
    }
    dataUpdated.bump();
    if (!session) {
        dataUpdated.bump();
        co_return true;
    }
    QPointer<TasbihManager> self(this);
    const bool ok = co_await m_queue.flush();
    if (self)
        dataUpdated.bump();
    co_return ok;
}


QCoro::Task<bool> TasbihManager::writePending()
{
    const QString uid = m_owner;
    if (uid.isEmpty() || !inAccountSession() || Cloud::currentUid() != uid || !Cloud::documents())
        co_return !hasPendingWrites();
    QPointer<TasbihManager> self(this);
    bool ok = true;
    // A copy of the ids, because m_state can change during a wait; each id is looked up again when
    // its turn comes.
    const QStringList ids = m_state.keys();
    for (const QString &id : ids) {
        if (!self || m_owner != uid || !Cloud::documents())
            co_return false;
        auto found = m_state.find(id);
        if (found == m_state.end())
            continue;
        const auto at = std::find_if(m_tasbihs.cbegin(), m_tasbihs.cend(), [&](const TasbihModel &m) { return m.id == id; });
        const QString path = documentPath(id);

        if (found->deleted) {
            const bool written = co_await writeCounter(uid, id);
            ok = ok && written;
            continue;
        }
        if (at == m_tasbihs.cend())
            continue;
        TasbihModel model = *at;
        model.userID = uid;

        if (!found->inCloud) {
            // Taken as written before the write, so that a device stopped in
            // the middle does not upload it again after another deleted it.
            QVariantMap fields = CloudValue::toFields(model.toDictionary());
            // A base is written from the start, so that beadsOf reads the tallies instead of
            // taking count and round as the base.
            fields.insert(QLatin1String(kBaseField), QVariant::fromValue<qint64>(found->others));
            const qint64 mine = found->mine;
            fields.insert(tallyField(), QVariant::fromValue<qint64>(mine));
            const QStringList dirty = found->dirty;
            found->inCloud = true;
            found->seed = false;
            found->dirty.clear();
            saveState();
            Prefs::instance().flush();
            m_creating.insert(id);
            m_flying.insert(id, kEditable);
            QList<CloudWrite> writes{CloudWrite{CloudWrite::Set, path, fields}};
            const CloudCommitResult written = co_await Cloud::documents()->commitReporting(writes);
            if (!self)
                co_return false;
            const QString error = written.error;
            if (!error.isEmpty())
                m_creating.remove(id);
            m_flying.remove(id);
            found = m_state.find(id);
            if (found == m_state.end())
                continue;
            if (error.isEmpty()) {
                // Confirms the amount sent, not the amount now: with 5 sent and 2 taps since, mine
                // is 7 and 2 stay pending.
                found->confirmed = mine;
                found->basis = written.updateTimes.value(0);
                m_copies.insert(id, fields);
            } else {
                qCWarning(lcTools).noquote() << QStringLiteral("TasbihManager: upload kept for later: ") + error;
                // Undoes the early marking, so that the next pass uploads the whole document
                // again.
                found->inCloud = false;
                found->dirty = dirty;
                ok = false;
            }
            saveState();
            continue;
        }

        const bool written = co_await writeCounter(uid, id);
        ok = ok && written;
    }
    if (!self || m_owner != uid)
        co_return false;
    // The account is marked once a counter of it is in the cloud. After a failed try m_markFailed
    // stops further passes from trying until the next sync.
    const bool hasCounter = std::any_of(m_state.cbegin(), m_state.cend(), [](const Entry &e) { return e.inCloud; });
    if (!m_listSetUp && !m_markFailed && hasCounter)
        co_await markListSetUp(uid);
    co_return ok;
}

QCoro::Task<std::optional<bool>> TasbihManager::readListSetUp(QString uid)
{
    CloudDocuments *documents = Cloud::documents();
    if (!documents)
        co_return std::nullopt;
    const CloudDocumentResult read = co_await documents->get(accountDocumentPath(uid));
    if (!read.ok()) {
        qCWarning(lcTools).noquote() << QStringLiteral("TasbihManager: account list state unknown, defaults kept out: ")
                                            + read.error;
        co_return std::nullopt;
    }
    // No value means the read failed, false that the account is not marked; a mark of another type
    // than a boolean counts as false.
    const QVariant marked = read.document.data.value(QLatin1String(kListSetUpField));
    co_return marked.metaType().id() == QMetaType::Bool && marked.toBool();
}

QCoro::Task<void> TasbihManager::markListSetUp(QString uid)
{
    QPointer<TasbihManager> self(this);
    // Another device may have written it already: the user document is
    // written only when it does not say so yet.
    const std::optional<bool> marked = co_await readListSetUp(uid);
    if (!self || m_owner != uid)
        co_return;
    CloudDocuments *documents = Cloud::documents();
    if (!marked || !documents) {
        m_markFailed = true;
        co_return;
    }
    QString error;
    if (!*marked) {
        const QVariantMap mark{{QLatin1String(kListSetUpField), true}};
        // merge leaves the other fields of the user document in place, which a whole write would
        // replace.
        error = co_await documents->merge(accountDocumentPath(uid), mark);
    }
    if (!self || m_owner != uid)
        co_return;
    if (!error.isEmpty()) {
        // Tried again at the next sync.
        m_markFailed = true;
        qCWarning(lcTools).noquote() << QStringLiteral("TasbihManager: account list state not written: ") + error;
        co_return;
    }
    m_listSetUp = true;
    saveState();
}

// Sends one counter's delete or changes on condition that the document is still the copy last
// merged. A refusal leads to a read, a merge and another try with values worked out afresh, up to
// kCounterWriteAttempts times. True means the change was sent or there was none to send, as for a
// counter that has vanished; false leaves the entry pending.
QCoro::Task<bool> TasbihManager::writeCounter(QString uid, QString id)
{
    QPointer<TasbihManager> self(this);
    const QString path = documentPath(id);
    bool fetch = false;
    for (int attempt = 0; attempt < kCounterWriteAttempts; ++attempt) {
        CloudDocuments *documents = Cloud::documents();
        if (!documents)
            co_return false;
        if (fetch) {
            // The cloud moved on since this device merged: merge again.
            const CloudDocumentResult got = co_await documents->get(path);
            if (!self || m_owner != uid)
                co_return false;
            if (!got.ok()) {
                qCWarning(lcTools).noquote() << QStringLiteral("TasbihManager: change kept for later: ") + got.error;
                co_return false;
            }
            if (!got.document.exists) {
                goneElsewhere(id);
                co_return true;
            }
            mergeOne(got.document);
            fetch = false;
            documents = Cloud::documents();
            if (!documents)
                co_return false;
        }
        auto found = m_state.find(id);
        if (found == m_state.end())
            co_return true;
        if (found->deleted) {
            QList<CloudWrite> writes{CloudWrite{CloudWrite::Delete, path, {}, found->basis}};
            const CloudCommitResult written = co_await documents->commitReporting(writes);
            if (!self)
                co_return false;
            if (written.ok()) {
                m_state.remove(id);
                m_copies.remove(id);
                m_gone.insert(id);
                saveState();
                co_return true;
            }
            if (written.error == kCounterMovedOn) {
                // Read again and let mergeOne decide: a change later than deletedAt cancels the
                // delete, an earlier one leaves it and renews the basis.
                fetch = true;
                continue;
            }
            qCWarning(lcTools).noquote() << QStringLiteral("TasbihManager: delete kept for later: ") + written.error;
            co_return false;
        }
        const auto at = std::find_if(m_tasbihs.cbegin(), m_tasbihs.cend(), [&](const TasbihModel &m) { return m.id == id; });
        if (at == m_tasbihs.cend())
            co_return true;
        // If the tally landed and another device then folded it into the base, sending it again
        // would count it twice. Example: 12 sent and folded; another 12 adds 12 beads nobody
        // counted. mergeOne settles it from the copy read.
        if (found->sending >= 0 && !found->basis.isEmpty()) {
            // An earlier write of the tally may have landed: read first.
            fetch = true;
            continue;
        }
        if (found->mine == found->confirmed && found->dirty.isEmpty())
            co_return true;

        // The old fields carry the sum, as the cloud copy merged with has it.
        TasbihModel model = *at;
        model.userID = uid;
        fold(model, found->others + found->mine);
        const qint64 mine = found->mine;
        QVariantMap fields;
        QVariantMap edited;
        fields.insert(tallyField(), QVariant::fromValue<qint64>(mine));
        // Example: a copy without a base stands at 50 and 2 taps wait here: base 50 and tally 2
        // are written, and the sum is 52.
        if (found->seed)
            fields.insert(QLatin1String(kBaseField), QVariant::fromValue<qint64>(found->others));
        fields.insert(QStringLiteral("currentCount"), QVariant::fromValue<qint64>(model.currentCount));
        fields.insert(QStringLiteral("round"), QVariant::fromValue<qint64>(model.round));
        const QStringList dirty = found->dirty;
        const QHash<QString, qint64> editedAt = found->editedAt;
        // Fields not edited here are left out, so another device's change to them survives the
        // update.
        for (const QString &field : dirty) {
            fields.insert(field, fieldOf(model, field));
            // Fields marked by title pairing have no edit time and get the time of writing.
            edited.insert(field, QVariant::fromValue<qint64>(editedAt.value(field, tasbihNow())));
        }
        const auto copy = m_copies.constFind(id);
        if (mine != found->confirmed) {
            // When the beads last changed anywhere: taps kept offline and
            // written late never date the counter back (a delete made
            // meanwhile is weighed against the latest change).
            qint64 beadsAt = found->beadsAt > 0 ? found->beadsAt : tasbihNow();
            // Example: taps made at 100, while the cloud records beads at 300: 300 is sent.
            if (copy != m_copies.cend())
                beadsAt = std::max(beadsAt, counterEditedTime(*copy, QLatin1String(kBeadsEdit)));
            edited.insert(QLatin1String(kBeadsEdit), QVariant::fromValue<qint64>(beadsAt));
        }
        if (!edited.isEmpty())
            fields.insert(QLatin1String(kEditedField), edited);
        CloudWrite write{CloudWrite::Update, path, fields, found->basis};
        // Folding drops the other devices' tallies, so it needs a basis: the write must be refused
        // if one of them counted since the copy was merged.
        if (!found->basis.isEmpty() && !found->seed && copy != m_copies.cend()
            && beadsOf(*copy, model).otherTallies >= kFoldAt) {
            // Many devices counted here: their tallies join the base, in
            // one write on the copy merged with, so that any number of
            // devices can count on one counter.
            QVariantMap whole;
            // Example: base 10, other tallies 3 and 4, own tally 5: the new base is 17, the own
            // tally stays 5 and the sum stays 22.
            for (auto it = copy->cbegin(); it != copy->cend(); ++it) {
                if (!it.key().startsWith(QLatin1String(kTallyPrefix)))
                    whole.insert(it.key(), it.value());
            }
            // A Set replaces the document, so older edit times must be carried over; times of the
            // present write replace those with the same name.
            QVariantMap allEdited = whole.value(QLatin1String(kEditedField)).toMap();
            allEdited.insert(edited);
            for (auto it = fields.cbegin(); it != fields.cend(); ++it)
                whole.insert(it.key(), it.value());
            if (!allEdited.isEmpty())
                whole.insert(QLatin1String(kEditedField), allEdited);
            whole.insert(QLatin1String(kBaseField), QVariant::fromValue<qint64>(found->others));
            write = CloudWrite{CloudWrite::Set, path, whole, found->basis};
        }
        // An edit is taken as written before the write: one that a stopped
        // device never wrote is dropped rather than written over later ones.
        found->dirty.clear();
        found->editedAt.clear();
        // Stored before the commit, so that after a stop in the middle mergeCopy can tell from the
        // cloud copy whether this tally landed. sentOnBase stays -1 when the copy has no base to
        // compare with.
        found->sending = mine;
        found->sentOnBase = -1;
        if (copy != m_copies.cend() && !found->seed) {
            const Beads based = beadsOf(*copy, model);
            if (based.hasBase)
                found->sentOnBase = based.base;
        }
        saveState();
        // The note must be stored before the cloud can have the tally; in the other order a stop
        // would leave a landed tally counted as unsent, and the next merge would add it again.
        Prefs::instance().flush();
        m_flying.insert(id, dirty);
        QList<CloudWrite> writes{write};
        const CloudCommitResult written = co_await documents->commitReporting(writes);
        if (!self)
            co_return false;
        m_flying.remove(id);
        // The old iterator may be invalid after the wait. No entry means the account left or the
        // counter went, and there is nothing to record.
        found = m_state.find(id);
        if (found == m_state.end())
            co_return true;
        if (written.ok()) {
            found->confirmed = mine;
            found->sending = -1;
            found->sentOnBase = -1;
            found->seed = false;
            // Taps made during the write keep their time for the next one.
            if (found->mine == mine)
                found->beadsAt = 0;
            found->basis = written.updateTimes.value(0);
            // The kept copy follows the write, so a next write can weigh edit times and fold
            // without reading the document first.
            if (write.kind == CloudWrite::Set) {
                m_copies.insert(id, write.data);
            } else if (m_copies.contains(id)) {
                QVariantMap &kept = m_copies[id];
                QVariantMap allEdited = kept.value(QLatin1String(kEditedField)).toMap();
                allEdited.insert(edited);
                kept.insert(fields);
                kept.insert(QLatin1String(kEditedField), allEdited);
            }
            saveState();
            co_return true;
        }
        // The edits wait again with the times they had. A field edited once more during the write
        // is already in dirty and keeps its newer time.
        for (const QString &field : dirty) {
            if (!found->dirty.contains(field)) {
                found->dirty.append(field);
                found->editedAt.insert(field, editedAt.value(field, tasbihNow()));
            }
        }
        if (written.error == kCounterMovedOn) {
            found->sending = -1; // refused as a whole: nothing landed
            found->sentOnBase = -1;
            saveState();
            fetch = true;
            continue;
        }
        if (written.error == QLatin1String("not-found")) {
            goneElsewhere(id); // deleted on another device: so it is here
            co_return true;
        }
        // The outcome is unknown here, so sending stays set and the next try reads the document
        // before it writes.
        qCWarning(lcTools).noquote() << QStringLiteral("TasbihManager: change kept for later: ") + written.error;
        saveState();
        co_return false;
    }
    // The attempts are used up; the change stays pending for a later pass.
    co_return false;
}
