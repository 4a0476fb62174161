/*
 * Supplies the parts of the document store that need no particular backend: single-document
 * writes, new ids, path checks and live queries. The single writes wrap their arguments in a batch
 * of one and hand it to commit, which a subclass implements, so the batch's error codes reach
 * their callers unchanged. A live query calls the subclass's query, compares the answer with the
 * last one it reported and passes documents and changes to its callback. The documentsChanged
 * signal sets it going again, as does its own timer after an error.
 */
#include "cloud_documents.h"

#include "platform/timer_source.h"

#include <QHash>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace {
// The number of segments alone tells the two kinds of path apart: "chatroomTest/r1/messages"
// splits into three and is a collection, and one more segment makes it a document. A leading,
// trailing or doubled slash yields an empty segment and is refused.
bool validSegments(const QString &path, bool wantEven)
{
    if (path.isEmpty() || path.size() > 1500)
        return false;
    const QStringList segments = path.split(QLatin1Char('/'));
    if ((segments.size() % 2 == 0) != wantEven)
        return false;
    for (const QString &segment : segments) {
        if (segment.isEmpty() || segment == QLatin1String(".") || segment == QLatin1String("..")
            || segment.startsWith(QLatin1String("__")))
            return false;
    }
    return true;
}

// Runs the query again whenever the store says something changed, and hands
// the differences to the callback. Only one run is under way at a time; a
// change during a run asks for one more. After an error it asks again after
// a growing pause.
class LiveQuery : public QObject, public CloudListenerHandle
{
public:
    // QCoro tasks start at once, so a query that finishes without suspending calls back from here,
    // before listen has returned the handle. Both connections come before the first run, so a
    // change announced during that run is noted.
    LiveQuery(CloudDocuments *documents, CloudQuery query, CloudDocuments::ListenCallback callback)
        : m_documents(documents), m_query(std::move(query)), m_callback(std::move(callback)),
          m_retry(TimerSource::instance().create(this))
    {
        connect(documents, &CloudDocuments::documentsChanged, this, &LiveQuery::refresh);
        connect(m_retry, &PauseTimer::timeout, this, &LiveQuery::refresh);
        refresh();
    }

private:
    void refresh()
    {
        // However many changes arrive during a run, they are folded into one further run.
        if (m_running) {
            m_again = true;
            return;
        }
        m_retry->stop();
        run();
    }

    QCoro::Task<void> run()
    {
        m_running = true;
        // The handle may be destroyed while the query is suspended. The guard lives in the
        // coroutine's frame, so it can still be tested afterwards, when touching a member would
        // not be allowed.
        QPointer<LiveQuery> self(this);
        QPointer<CloudDocuments> documents(m_documents);
        CloudQueryResult result;
        if (documents)
            result = co_await documents->query(m_query);
        else
            result.error = QStringLiteral("unavailable");
        if (!self)
            co_return;
        m_running = false;
        if (!result.ok()) {
            const bool first = m_retryMs == 0;
            // Successive failures wait 1000, 2000, 4000 and so on to 32000 ms, then 60000, since
            // 64000 is over the cap.
            m_retryMs = first ? CloudDocuments::kListenRetryFirstMs
                              : qMin(m_retryMs * 2, CloudDocuments::kListenRetryLongestMs);
            m_first = true; // the next answer is reported whatever it holds
            // The retry asks afresh and so covers a change noted during the failed run.
            m_again = false;
            // Started before the callback, which may destroy this object; no member is used after
            // it.
            m_retry->start(m_retryMs);
            if (first) {
                const CloudDocuments::ListenCallback callback = m_callback;
                callback(result);
            }
            co_return;
        }
        m_retryMs = 0;
        result.snapshot.changes = cloudDocumentChanges(m_previous, result.snapshot.documents);
        // After an error the callback runs even when the list of changes is empty. m_previous
        // moves on only with a report, so changes are counted from what the owner last saw.
        if (m_first || !result.snapshot.changes.isEmpty()) {
            m_first = false;
            m_previous = result.snapshot.documents;
            // The callback may drop the handle and m_callback with it; the copy keeps the running
            // function alive.
            const CloudDocuments::ListenCallback callback = m_callback;
            callback(result);
            if (!self)
                co_return;
        }
        if (m_again) {
            m_again = false;
            refresh();
        }
    }

    QPointer<CloudDocuments> m_documents;
    CloudQuery m_query;
    CloudDocuments::ListenCallback m_callback;
    QList<CloudDocumentSnapshot> m_previous;
    PauseTimer *m_retry; // the pause after an error
    int m_retryMs = 0;   // the last pause after an error; 0 after an answer
    bool m_first = true;
    bool m_running = false;
    bool m_again = false;
};
} // namespace

// Leaves updateTimes empty even on success, so a caller must not index it by write without
// checking its size.
QCoro::Task<CloudCommitResult> CloudDocuments::commitReporting(QList<CloudWrite> writes)
{
    CloudCommitResult result;
    result.error = co_await commit(writes);
    co_return result;
}

// Arguments are taken by value because the coroutine may outlive the caller's own variables.
QCoro::Task<QString> CloudDocuments::set(QString path, QVariantMap data)
{
    QList<CloudWrite> writes{CloudWrite{CloudWrite::Set, path, data}};
    co_return co_await commit(writes);
}

QCoro::Task<QString> CloudDocuments::merge(QString path, QVariantMap data)
{
    QList<CloudWrite> writes{CloudWrite{CloudWrite::Merge, path, data}};
    co_return co_await commit(writes);
}

QCoro::Task<QString> CloudDocuments::update(QString path, QVariantMap fields)
{
    QList<CloudWrite> writes{CloudWrite{CloudWrite::Update, path, fields}};
    co_return co_await commit(writes);
}

QCoro::Task<QString> CloudDocuments::remove(QString path)
{
    QList<CloudWrite> writes{CloudWrite{CloudWrite::Delete, path, {}}};
    co_return co_await commit(writes);
}

// A snapshot returned by add has an empty updateTime, and passing that as basedOn sets no
// condition.
QCoro::Task<QString> CloudDocuments::updateIf(QString path, QVariantMap fields, QString basedOn)
{
    QList<CloudWrite> writes{CloudWrite{CloudWrite::Update, path, fields, basedOn}};
    co_return co_await commit(writes);
}

QCoro::Task<QString> CloudDocuments::removeIf(QString path, QString basedOn)
{
    QList<CloudWrite> writes{CloudWrite{CloudWrite::Delete, path, {}, basedOn}};
    co_return co_await commit(writes);
}

QCoro::Task<CloudDocumentResult> CloudDocuments::add(QString collection, QVariantMap data)
{
    CloudDocumentResult result;
    if (!isCollectionPath(collection)) {
        result.error = QStringLiteral("invalid-argument");
        co_return result;
    }
    const QString id = generateId();
    const QString path = collection + QLatin1Char('/') + id;
    QList<CloudWrite> writes{CloudWrite{CloudWrite::Set, path, data}};
    result.error = co_await commit(writes);
    // The snapshot repeats the data as given, so a server timestamp in it is still the marker and
    // not the stored time.
    if (result.ok())
        result.document = CloudDocumentSnapshot{path, id, true, data};
    co_return result;
}

// The live query has no QObject parent, so the returned handle is its sole owner.
std::unique_ptr<CloudListenerHandle> CloudDocuments::listen(CloudQuery query, ListenCallback callback)
{
    return std::make_unique<LiveQuery>(this, std::move(query), std::move(callback));
}

QString CloudDocuments::generateId()
{
    // 26 + 26 + 10 characters make the 62 passed to bounded, whose upper limit is exclusive; the
    // two must change together.
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString id;
    id.reserve(20);
    for (int i = 0; i < 20; ++i)
        id.append(QLatin1Char(alphabet[QRandomGenerator::system()->bounded(62)]));
    return id;
}

bool CloudDocuments::isDocumentPath(const QString &path) { return validSegments(path, true); }
bool CloudDocuments::isCollectionPath(const QString &path) { return validSegments(path, false); }

bool CloudDocuments::isValidFieldName(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z_][A-Za-z_0-9]{0,127}$"));
    return pattern.match(name).hasMatch();
}

// Added and Modified entries follow the order of after, and Removed ones come last in the order of
// before. From a, b to b (rewritten), c the result is Modified b, Added c, Removed a.
QList<CloudDocumentChange> cloudDocumentChanges(const QList<CloudDocumentSnapshot> &before,
                                                const QList<CloudDocumentSnapshot> &after)
{
    // Points into before, which must stay unmodified until the function returns.
    QHash<QString, const CloudDocumentSnapshot *> old;
    for (const CloudDocumentSnapshot &doc : before)
        old.insert(doc.path, &doc);
    QList<CloudDocumentChange> changes;
    QSet<QString> seen;
    for (const CloudDocumentSnapshot &doc : after) {
        seen.insert(doc.path);
        const auto it = old.constFind(doc.path);
        if (it == old.constEnd())
            changes.append({CloudDocumentChange::Added, doc});
        else if ((*it)->data != doc.data || (*it)->updateTime != doc.updateTime)
            changes.append({CloudDocumentChange::Modified, doc});
    }
    for (const CloudDocumentSnapshot &doc : before) {
        if (!seen.contains(doc.path))
            changes.append({CloudDocumentChange::Removed, doc});
    }
    return changes;
}
