/*
 * Keeps documents as JSON text in one SQL table keyed by collection and id, and passes reads and
 * writes through the access rules for the caller of the moment. The coroutine reads wrap getNow
 * and queryNow, while both commit paths end in tryCommit, which does a whole batch in one write
 * transaction or none of it. commitReporting repeats that attempt while the file is locked;
 * commitNow makes a single, longer one. A successful batch emits documentsChanged, and updateRelay
 * feeds the backend's changedElsewhere into the same signal, so listeners hear both through one
 * connection.
 */
#include "embedded_cloud_documents.h"
#include "base/log_categories.h"

#include <QMetaMethod>

#include "cloud_access_rules.h"
#include "cloud_backend.h"
#include "cloud_value.h"

#include <QDateTime>
#include <algorithm>
#include <QDebug>
#include <QElapsedTimer>
#include <QPointer>
#include <QRandomGenerator>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlError>
#include <QSqlQuery>
#include <qcoro/qcorotimer.h>

namespace {
// Callers get these codes as plain text; an empty string stands for success.
const QString kDenied = QStringLiteral("permission-denied");
const QString kUnavailable = QStringLiteral("unavailable");
const QString kInvalid = QStringLiteral("invalid-argument");
const QString kFailedPrecondition = QStringLiteral("failed-precondition");

// Cuts at the last slash, so a sub-collection keeps its whole parent path:
// "chatroomTest/r1/messages/m1" gives the collection "chatroomTest/r1/messages" and the id "m1".
// The path must contain a slash; without one both halves would be the full text.
QPair<QString, QString> split(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return {path.left(slash), path.mid(slash + 1)};
}

// Text that does not parse reaches decodeFields as an empty object instead of raising an error, so
// its row still counts as an existing document.
QVariantMap decodeData(const QByteArray &json) { return CloudValue::decodeFields(QJsonDocument::fromJson(json).object()); }

// A merge reaches into nested maps; other values are replaced.
void mergeInto(QVariantMap &target, const QVariantMap &incoming)
{
    // Merging {a: {y: 3}} into {a: {x: 1, y: 2}} gives {a: {x: 1, y: 3}}. If either side of a key
    // is not a map, the incoming value takes its place whole.
    for (auto it = incoming.begin(); it != incoming.end(); ++it) {
        if (it.value().metaType().id() == QMetaType::QVariantMap
            && target.value(it.key()).metaType().id() == QMetaType::QVariantMap) {
            // toMap returns a copy, so the merged map has to be inserted again for the target to
            // change.
            QVariantMap nested = target.value(it.key()).toMap();
            mergeInto(nested, it.value().toMap());
            target.insert(it.key(), nested);
        } else {
            target.insert(it.key(), it.value());
        }
    }
}

// Fills the fields marked with the server's time.
void stampServerTimes(QVariantMap &data, qint64 micros)
{
    for (auto it = data.begin(); it != data.end(); ++it) {
        if (CloudValue::isServerTimestamp(it.value()))
            it.value() = QVariant::fromValue(CloudTimestamp{micros});
        else if (it.value().metaType().id() == QMetaType::QVariantMap) {
            // This is a copy as well; without the assignment back, the nested times would be lost.
            QVariantMap nested = it.value().toMap();
            stampServerTimes(nested, micros);
            it.value() = nested;
        }
    }
}

// The SQL condition and bound values of one equality; false when the value
// cannot be compared.
bool condition(const QString &field, const QVariant &value, QString *sql, QVariantList *binds)
{
    // The stored form wraps a value in an object named after its type, so the path for age ends up
    // as $."age".integerValue. The quotes make SQLite read the name as one key. The path is bound
    // as a value and never becomes part of the SQL text.
    const QString base = QStringLiteral("$.\"%1\".").arg(field);
    // Each branch must append its values in the order of its question marks; the numeric one has
    // four of each. A boolean is bound as 1 or 0 because json_extract returns JSON true and false
    // that way. For null, json_type gives SQL NULL when the path is absent, so a document lacking
    // the field does not match.
    if (value.metaType().id() == QMetaType::QString) {
        *sql = QStringLiteral("json_extract(data, ?) = ?");
        *binds << base + QStringLiteral("stringValue") << value.toString();
    } else if (value.metaType().id() == QMetaType::Bool) {
        *sql = QStringLiteral("json_extract(data, ?) = ?");
        *binds << base + QStringLiteral("booleanValue") << (value.toBool() ? 1 : 0);
    } else if (CloudValue::isInteger(value) || CloudValue::isReal(value)) {
        // Numbers compare by value, as in the hosted store: 1 equals 1.0.
        *sql = QStringLiteral("(CAST(json_extract(data, ?) AS REAL) = ? OR json_extract(data, ?) = ?)");
        *binds << base + QStringLiteral("integerValue") << value.toDouble() << base + QStringLiteral("doubleValue")
               << value.toDouble();
    } else if (!value.isValid() || value.isNull()) {
        *sql = QStringLiteral("json_type(data, ?) = 'null'");
        *binds << base + QStringLiteral("nullValue");
    } else {
        // Maps, for example, end here. Neither sql nor binds has been touched, and queryNow
        // answers with invalid-argument.
        return false;
    }
    return true;
}
// The stored fields of a document; nothing when it does not exist, and
// false when it cannot be read.
bool readStored(QSqlDatabase database, const QString &path, std::optional<QVariantMap> *stored)
{
    const auto [collection, id] = split(path);
    QSqlQuery read(database);
    read.prepare(QStringLiteral("SELECT data FROM documents WHERE collection = ? AND id = ?"));
    read.addBindValue(collection);
    read.addBindValue(id);
    if (!read.exec())
        return false;
    *stored = read.next() ? std::optional<QVariantMap>(decodeData(read.value(0).toByteArray())) : std::nullopt;
    return true;
}

// The top-level document above a path in a sub-collection ("" for a path
// at the top): "chatroomTest/<room>" for "chatroomTest/<room>/messages/<id>".
QString topDocumentOf(const QString &path)
{
    const QStringList segments = path.split(QLatin1Char('/'));
    return segments.size() > 2 ? segments.mid(0, 2).join(QLatin1Char('/')) : QString();
}
} // namespace

// A write in a sub-collection is judged by its top-level document as the batch has left it so far.
// A batch that first creates "chatroomTest/r1" and then a message below it is therefore checked
// against the new room; in the opposite order the message would be checked against what the file
// holds.
bool EmbeddedCloudDocuments::mayUseBelow(const QString &uid, const QString &path,
                                         const QHash<QString, std::optional<QVariantMap>> &pending) const
{
    const QString top = topDocumentOf(path);
    if (top.isEmpty())
        return true;
    // An entry in pending may hold no value, meaning the batch deleted the document. That is why
    // contains is asked first: falling back to the file would bring the deleted document back into
    // the check. A failed read counts as a refusal.
    std::optional<QVariantMap> stored;
    if (pending.contains(top))
        stored = pending.value(top);
    else if (!readStored(db(), top, &stored))
        return false;
    return CloudAccessRules::mayUseBelowDocument(uid, stored);
}

EmbeddedCloudDocuments::EmbeddedCloudDocuments(CurrentCaller currentCaller, QObject *parent)
    : CloudDocuments(parent), m_currentCaller(std::move(currentCaller))
{
}

void EmbeddedCloudDocuments::connectNotify(const QMetaMethod &signal)
{
    // Qt may call this with an internal lock held, where isSignalConnected must not be used. The
    // queued call runs later from this object's event loop, when the new connection is in place.
    if (signal == QMetaMethod::fromSignal(&CloudDocuments::documentsChanged))
        QMetaObject::invokeMethod(this, &EmbeddedCloudDocuments::updateRelay, Qt::QueuedConnection);
}

void EmbeddedCloudDocuments::disconnectNotify(const QMetaMethod &signal)
{
    // An invalid signal means that a receiver was disconnected from all signals at once, which may
    // include documentsChanged.
    if (!signal.isValid() || signal == QMetaMethod::fromSignal(&CloudDocuments::documentsChanged))
        QMetaObject::invokeMethod(this, &EmbeddedCloudDocuments::updateRelay, Qt::QueuedConnection);
}

void EmbeddedCloudDocuments::updateRelay()
{
    // Works from the present state and not from the event that queued it, so several queued calls
    // in a row do no harm. After disconnect the handle tests false, which lets a later listener
    // set up the relay again.
    const bool heard = isSignalConnected(QMetaMethod::fromSignal(&CloudDocuments::documentsChanged));
    if (heard && !m_relay)
        m_relay = connect(&CloudBackend::instance(), &CloudBackend::changedElsewhere, this,
                          &CloudDocuments::documentsChanged);
    else if (!heard && m_relay)
        disconnect(m_relay);
}

QSqlDatabase EmbeddedCloudDocuments::db() const { return CloudBackend::instance().database(); }

// Nothing is awaited inside, and a QCoro task starts at once, so the read is already finished when
// the caller receives the task.
QCoro::Task<CloudDocumentResult> EmbeddedCloudDocuments::get(QString path) { co_return getNow(path); }
QCoro::Task<CloudQueryResult> EmbeddedCloudDocuments::query(CloudQuery query) { co_return queryNow(query); }

CloudDocumentResult EmbeddedCloudDocuments::getNow(const QString &path) const
{
    CloudDocumentResult result;
    if (!CloudBackend::instance().isReady()) {
        result.error = kUnavailable;
        return result;
    }
    if (!isDocumentPath(path)) {
        result.error = kInvalid;
        return result;
    }
    const auto [collection, id] = split(path);
    QSqlQuery query(db());
    query.prepare(QStringLiteral("SELECT data, updated_at FROM documents WHERE collection = ? AND id = ?"));
    query.addBindValue(collection);
    query.addBindValue(id);
    if (!query.exec()) {
        qCWarning(lcCloud).noquote() << "CloudDocuments: read failed:" << query.lastError().text();
        result.error = kUnavailable;
        return result;
    }
    std::optional<QVariantMap> stored;
    QString updateTime;
    // A missing row is not an error: the snapshot comes back with exists false, no fields and an
    // empty updateTime.
    if (query.next()) {
        stored = decodeData(query.value(0).toByteArray());
        updateTime = query.value(1).toString();
    }
    // The rules may depend on the document's content, so the row is read before access is decided.
    // On refusal only the error is filled in, and the content stays here.
    const CloudCaller caller = m_currentCaller();
    if (!CloudAccessRules::mayReadDocument(caller, path, stored) || !mayUseBelow(caller.uid, path, {})) {
        result.error = kDenied;
        return result;
    }
    result.document = CloudDocumentSnapshot{path, id, stored.has_value(), stored.value_or(QVariantMap()), updateTime};
    return result;
}

CloudQueryResult EmbeddedCloudDocuments::queryNow(const CloudQuery &request) const
{
    CloudQueryResult result;
    if (!CloudBackend::instance().isReady()) {
        result.error = kUnavailable;
        return result;
    }
    if (!isCollectionPath(request.collection)) {
        result.error = kInvalid;
        return result;
    }
    const CloudCaller caller = m_currentCaller();
    if (!CloudAccessRules::mayQuery(caller, request.collection)
        || !mayUseBelow(caller.uid, request.collection + QStringLiteral("/-"), {})) {
        result.error = kDenied;
        return result;
    }
    QString sql = QStringLiteral("SELECT id, data, updated_at FROM documents WHERE collection = ?");
    // The collection fills the first question mark; each condition then adds its text and its
    // values in step, which keeps the positional binding right.
    QVariantList binds{request.collection};
    for (const auto &[field, value] : request.equals) {
        QString part;
        // The name is checked first because condition puts it between quotes in a JSON path.
        if (!isValidFieldName(field) || !condition(field, value, &part, &binds)) {
            result.error = kInvalid;
            return result;
        }
        sql += QStringLiteral(" AND ") + part;
    }
    sql += QStringLiteral(" ORDER BY id");
    QSqlQuery query(db());
    query.prepare(sql);
    for (const QVariant &bind : binds)
        query.addBindValue(bind);
    if (!query.exec()) {
        qCWarning(lcCloud).noquote() << "CloudDocuments: query failed:" << query.lastError().text();
        result.error = kUnavailable;
        return result;
    }
    while (query.next()) {
        CloudDocumentSnapshot doc;
        doc.id = query.value(0).toString();
        doc.path = request.collection + QLatin1Char('/') + doc.id;
        doc.exists = true;
        doc.data = decodeData(query.value(1).toByteArray());
        doc.updateTime = query.value(2).toString();
        // Access is not a filter: a query that could return a document the
        // user may not read is refused as a whole.
        if (!CloudAccessRules::mayReadDocument(caller, doc.path, doc.data)) {
            result.error = kDenied;
            // Rows accepted before the refused one are dropped too, so a refusal carries no
            // documents.
            result.snapshot.documents.clear();
            return result;
        }
        result.snapshot.documents.append(doc);
    }
    return result;
}

QString EmbeddedCloudDocuments::commitNow(const QList<CloudWrite> &writes)
{
    bool busy = false;
    // A single attempt that may block the calling thread for up to kBusyTimeoutMs. The busy flag
    // serves only the log here, since the error is already "unavailable".
    const QString error = tryCommit(writes, CloudBackend::kBusyTimeoutMs, &busy);
    if (busy)
        qCWarning(lcCloud).noquote() << "CloudDocuments: write failed: the file stayed locked";
    return error;
}

QCoro::Task<QString> EmbeddedCloudDocuments::commit(QList<CloudWrite> writes)
{
    const CloudCommitResult result = co_await commitReporting(std::move(writes));
    co_return result.error;
}

QCoro::Task<CloudCommitResult> EmbeddedCloudDocuments::commitReporting(QList<CloudWrite> writes)
{
    CloudCommitResult result;
    // Another process holds the write lock only for the few milliseconds
    // of its own commit: ask again after a growing pause, on the event
    // loop, rather than blocking the thread in SQLite's busy wait.
    QPointer<EmbeddedCloudDocuments> self(this);
    QElapsedTimer waited;
    waited.start();
    // The base pause runs 2, 4, 8 and so on up to 64, then stays at 100 ms.
    int pauseMs = kFirstRetryPauseMs;
    for (int attempt = 1;; ++attempt) {
        bool busy = false;
        // The batch lives in the coroutine's frame and is passed by reference, so each attempt
        // gets the same writes. Any outcome other than busy is final, a refusal included.
        result.error = tryCommit(writes, kBusyWaitPerAttemptMs, &busy, &result.updateTimes);
        if (!busy)
            co_return result;
        // Checked after an attempt, so at least one is always made, and the total wait can exceed
        // the budget by the last pause and lock wait.
        if (waited.elapsed() >= kWriteRetryBudgetMs) {
            qCWarning(lcCloud).noquote() << "CloudDocuments: write failed: the file stayed locked for"
                                 << waited.elapsed() << "ms," << attempt << "attempts";
            result.error = kUnavailable;
            co_return result;
        }
        // A little spread, so that two waiting processes do not ask in step.
        const int pause = pauseMs + int(QRandomGenerator::global()->bounded(pauseMs / 2 + 1));
        // bounded excludes its upper limit, so a base of 2 waits 2 or 3 ms and a base of 100 waits
        // 100 to 150 ms.
        co_await QCoro::sleepFor(std::chrono::milliseconds(pause));
        // The object can be destroyed while the coroutine sleeps; the next tryCommit would then
        // run on a dead object.
        if (!self) {
            result.error = kUnavailable;
            co_return result;
        }
        pauseMs = qMin(pauseMs * 2, kLongestRetryPauseMs);
    }
}

QString EmbeddedCloudDocuments::tryCommit(const QList<CloudWrite> &writes, int busyWaitMs, bool *busy, QStringList *times)
{
    *busy = false;
    // Collected locally and handed out only after the commit, so a failed batch leaves the
    // caller's list alone.
    QStringList stamped;
    if (!CloudBackend::instance().isReady())
        return kUnavailable;
    // All paths are checked before the lock is taken, so a malformed batch never holds up other
    // writers.
    for (const CloudWrite &write : writes) {
        if (!isDocumentPath(write.path))
            return kInvalid;
    }
    const CloudCaller caller = m_currentCaller();
    // Milliseconds turned into microseconds, read once so that the batch shares one base time.
    const qint64 micros = QDateTime::currentMSecsSinceEpoch() * 1000;
    QSqlDatabase database = db();
    // The write lock first: what the batch reads below (merges, access
    // rules) then stays what it writes over.
    switch (CloudBackend::instance().beginWrite(busyWaitMs)) {
    case CloudBackend::WriteStart::Started:
        break;
    case CloudBackend::WriteStart::Busy:
        *busy = true;
        // Busy and Failed return the same code; only the flag tells commitReporting that another
        // attempt makes sense.
        return kUnavailable;
    case CloudBackend::WriteStart::Failed:
        return kUnavailable;
    }
    // Later writes of one batch see the earlier ones.
    QHash<QString, std::optional<QVariantMap>> pending;
    QHash<QString, qint64> written;
    QString error;
    for (const CloudWrite &write : writes) {
        const auto [collection, id] = split(write.path);
        std::optional<QVariantMap> stored;
        // When the document was last written; a write's time is always
        // later than the one before it, so that no two writes of a
        // document share an updateTime.
        qint64 storedAt = -1;
        if (pending.contains(write.path)) {
            stored = pending.value(write.path);
            // Deletions are recorded in written as well, so a document deleted and created again
            // in one batch still gets a later time.
            storedAt = written.value(write.path, -1);
        } else {
            QSqlQuery read(database);
            read.prepare(QStringLiteral("SELECT data, updated_at FROM documents WHERE collection = ? AND id = ?"));
            read.addBindValue(collection);
            read.addBindValue(id);
            if (!read.exec()) {
                error = kUnavailable;
                break;
            }
            if (read.next()) {
                stored = decodeData(read.value(0).toByteArray());
                storedAt = read.value(1).toLongLong();
            }
        }
        // basedOn is the updateTime the writer last saw, and empty means no condition. A missing
        // document fails it, and so does one already changed earlier in this batch, since that
        // write gave it a new time.
        if (!write.basedOn.isEmpty() && (!stored || QString::number(storedAt) != write.basedOn)) {
            error = kFailedPrecondition;
            break;
        }
        // With micros at 5000 and a document stored at 5000, the write gets 5001. This also holds
        // when the clock has gone back. A new document has -1 here, so the clock's value is used.
        const qint64 at = std::max(micros, storedAt + 1);
        // Left without a value, this means the document is to be removed.
        std::optional<QVariantMap> next;
        switch (write.kind) {
        case CloudWrite::Set:
            next = write.data;
            break;
        case CloudWrite::Update:
            if (!stored) {
                error = QStringLiteral("not-found");
                break;
            }
            [[fallthrough]];
        case CloudWrite::Merge:
            // Merge starts from an empty map when there is no document and so creates it; Update
            // has already been turned away in that case.
            next = stored.value_or(QVariantMap());
            mergeInto(*next, write.data);
            break;
        case CloudWrite::Delete:
            break;
        }
        // The break after "not-found" leaves only the switch; this one leaves the loop, before
        // anything is written.
        if (!error.isEmpty())
            break;
        // Stamped before the access check, so the rules see the fields exactly as they will be
        // stored, with the same time as updated_at.
        if (next)
            stampServerTimes(*next, at);
        if (!CloudAccessRules::mayWriteDocument(caller, write.path, stored, next)
            || !mayUseBelow(caller.uid, write.path, pending)) {
            error = kDenied;
            break;
        }
        QSqlQuery change(database);
        if (next) {
            // The upsert needs a uniqueness constraint on collection and id; SQLite rejects the ON
            // CONFLICT clause without one.
            change.prepare(QStringLiteral("INSERT INTO documents (collection, id, data, updated_at) VALUES (?, ?, ?, ?)"
                                          " ON CONFLICT (collection, id) DO UPDATE SET data = excluded.data,"
                                          " updated_at = excluded.updated_at"));
            change.addBindValue(collection);
            change.addBindValue(id);
            // Bound as a string so that SQLite stores text, which the JSON functions in condition
            // read; a QByteArray would be stored as a blob.
            change.addBindValue(QString::fromUtf8(
                QJsonDocument(CloudValue::encodeFields(*next)).toJson(QJsonDocument::Compact)));
            change.addBindValue(at);
        } else {
            change.prepare(QStringLiteral("DELETE FROM documents WHERE collection = ? AND id = ?"));
            change.addBindValue(collection);
            change.addBindValue(id);
        }
        if (!change.exec()) {
            qCWarning(lcCloud).noquote() << "CloudDocuments: write failed:" << change.lastError().text();
            error = kUnavailable;
            break;
        }
        pending.insert(write.path, next);
        written.insert(write.path, at);
        // A deletion adds an empty entry, so the list matches the writes index by index.
        stamped.append(next ? QString::number(at) : QString());
    }
    // With an error set, commitWrite is not called at all. Both that case and a failed commit roll
    // back, which undoes the writes already made for the batch.
    if (!error.isEmpty() || !CloudBackend::instance().commitWrite()) {
        CloudBackend::instance().rollbackWrite();
        return error.isEmpty() ? kUnavailable : error;
    }
    if (times)
        *times = stamped;
    // Emitted after the transaction has ended, so a listener that queries straight away finds the
    // new data.
    emit documentsChanged();
    return {};
}
