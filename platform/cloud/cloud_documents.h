#pragma once

#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

// One document as read: its full path ("tasbih_data/<id>",
// "chatroomTest/<room>/messages/<id>"), its id (the last segment), whether
// it exists, and its fields.
struct CloudDocumentSnapshot
{
    QString path;
    QString id;
    bool exists = false;
    QVariantMap data;
    // When the store last wrote the document, as the store tells it (an
    // opaque token); a write may be made on condition that it is unchanged.
    QString updateTime = {};
};

struct CloudDocumentResult
{
    CloudDocumentSnapshot document;
    QString error; // code text such as "permission-denied", "unavailable"; empty on success
    bool ok() const { return error.isEmpty(); }
};

// Documents of one collection whose fields equal the given values (all of them).
struct CloudQuery
{
    QString collection; // a collection path, sub-collections included
    QList<QPair<QString, QVariant>> equals;
};

struct CloudDocumentChange
{
    enum Type { Added, Modified, Removed };
    Type type = Added;
    CloudDocumentSnapshot document;
};

struct CloudQuerySnapshot
{
    QList<CloudDocumentSnapshot> documents; // ordered by document id
    QList<CloudDocumentChange> changes;     // since the listener's previous result
    bool hasPendingWrites = false;          // local writes the server has not confirmed yet
    bool isFromCache = false;               // not confirmed by the server
};

struct CloudQueryResult
{
    CloudQuerySnapshot snapshot;
    QString error;
    bool ok() const { return error.isEmpty(); }
};

// A batch's outcome: the error code (empty on success) and, on success,
// each write's new updateTime in the batch's order (empty where the store
// does not tell, and for a delete).
struct CloudCommitResult
{
    QString error;
    QStringList updateTimes;
    bool ok() const { return error.isEmpty(); }
};

// One write of a batch.
struct CloudWrite
{
    enum Kind {
        Set,    // replaces the whole document
        Merge,  // sets the given fields, keeps the others
        Update, // like Merge, but fails with "not-found" when the document is missing
        Delete,
    };
    Kind kind = Set;
    QString path;
    QVariantMap data; // CloudValue::serverTimestamp() marks fields the store fills
    // A precondition: the document's updateTime as last read, and the write
    // (with the rest of its batch) fails with "failed-precondition" when the
    // document was written since or is gone. Empty: no condition.
    QString basedOn = {};
};

// Stops its live query when destroyed.
class CloudListenerHandle
{
public:
    virtual ~CloudListenerHandle() = default;
};

// The document store of the cloud backend.
class CloudDocuments : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~CloudDocuments() override = default;
    using ListenCallback = std::function<void(const CloudQueryResult &)>;

    virtual QCoro::Task<CloudDocumentResult> get(QString path) = 0;
    virtual QCoro::Task<CloudQueryResult> query(CloudQuery query) = 0;
    // Applies every write or none; the error code, empty on success.
    virtual QCoro::Task<QString> commit(QList<CloudWrite> writes) = 0;
    // The same, telling the new updateTimes too (none by default).
    virtual QCoro::Task<CloudCommitResult> commitReporting(QList<CloudWrite> writes);

    QCoro::Task<QString> set(QString path, QVariantMap data);
    QCoro::Task<QString> merge(QString path, QVariantMap data);
    QCoro::Task<QString> update(QString path, QVariantMap fields);
    QCoro::Task<QString> remove(QString path);
    // The same on condition that the document still has the updateTime
    // given (see CloudWrite::basedOn).
    QCoro::Task<QString> updateIf(QString path, QVariantMap fields, QString basedOn);
    QCoro::Task<QString> removeIf(QString path, QString basedOn);
    // Writes a new document under a generated id; the result names it.
    QCoro::Task<CloudDocumentResult> add(QString collection, QVariantMap data);

    // Calls back with the query's first result, then with every result that
    // differs from the one before, until the handle is destroyed. An error
    // is reported once; the listener then asks again after a pause that
    // doubles from kListenRetryFirstMs up to kListenRetryLongestMs while the
    // errors go on (and at once at the next documentsChanged), and its first
    // answer after an error is reported as a first result is, changed or
    // not, so that its owner writes what it could not write meanwhile. By
    // default the query runs again at every documentsChanged.
    virtual std::unique_ptr<CloudListenerHandle> listen(CloudQuery query, ListenCallback callback);
    static constexpr int kListenRetryFirstMs = 1000;
    static constexpr int kListenRetryLongestMs = 60000;

    // A new random document id: 20 letters and digits.
    static QString generateId();
    // Whether a path names a document (even number of segments) or a
    // collection (odd); segments are non-empty, not "." or "..", and do not
    // start with "__".
    static bool isDocumentPath(const QString &path);
    static bool isCollectionPath(const QString &path);
    // Whether a field name may be used in a query.
    static bool isValidFieldName(const QString &name);

signals:
    // Something may have changed: live queries run again.
    void documentsChanged();
};

// The differences between two results of one query.
QList<CloudDocumentChange> cloudDocumentChanges(const QList<CloudDocumentSnapshot> &before,
                                                const QList<CloudDocumentSnapshot> &after);
