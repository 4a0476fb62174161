/*
 * Turns document reads, equality queries and batched writes into REST calls, and builds live
 * listeners out of repeated queries. Each call checks its paths first, then awaits callHeaders()
 * for the token, sends the request and maps a failure to a short error code. listen() finds or
 * creates a RestPoll in m_polls; the poll runs query(), compares the answer with its last one and
 * passes it to its RestPollListener handles, which work out their own changes. A successful commit
 * wakes the polls. Since the object, a poll or a listener can vanish during an await or a
 * callback, QPointer guards are tested before members are touched again.
 */
#include "rest_cloud_documents.h"

#include "cloud_value.h"
#include "platform/app_lifecycle.h"
#include "platform/http_client.h"
#include "platform/timer_source.h"
#include "rest_cloud_auth.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>

namespace {
// Encodes segment by segment so that the slashes between them survive: "a b/c" becomes "a%20b/c",
// where encoding the whole path would also turn the slash into %2F.
QString encodedPath(const QString &path)
{
    QStringList segments;
    for (const QString &segment : path.split(QLatin1Char('/')))
        segments.append(QString::fromLatin1(QUrl::toPercentEncoding(segment)));
    return segments.join(QLatin1Char('/'));
}

// A field path segment, quoted when it is not a plain name.
QString fieldPathSegment(const QString &name)
{
    // Static, so the pattern is compiled once. A name such as "1st" or "a-b" fails it and gets
    // quoted.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z_0-9]*$"));
    if (plain.match(name).hasMatch())
        return name;
    QString quoted = name;
    // Backslashes must be doubled before backticks are escaped; the other way round, the backslash
    // added for a backtick would be doubled too. The name a`b ends up as `a\`b`.
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('`'), QStringLiteral("\\`"));
    return QLatin1Char('`') + quoted + QLatin1Char('`');
}

// The update mask of a merge (leaf paths into nested maps) and the server
// timestamp transforms of a write.
void maskAndTransforms(const QVariantMap &data, const QString &prefix, QJsonArray *mask, QJsonArray *transforms)
{
    // With data {a: {b: 1, c: server time}} the mask receives "a.b" and the transforms receive
    // "a.c". A server time stays out of the mask because its value travels as a transform.
    for (auto it = data.begin(); it != data.end(); ++it) {
        const QString path = prefix + fieldPathSegment(it.key());
        if (CloudValue::isServerTimestamp(it.value())) {
            transforms->append(QJsonObject{{QStringLiteral("fieldPath"), path},
                                           {QStringLiteral("setToServerValue"), QStringLiteral("REQUEST_TIME")}});
        } else if (it.value().metaType().id() == QMetaType::QVariantMap && !it.value().toMap().isEmpty()) {
            // The dot makes the path a prefix for the nested keys. An empty map does not come
            // here: it has no leaves, so it is masked under its own path and can replace what is
            // stored there.
            maskAndTransforms(it.value().toMap(), path + QLatin1Char('.'), mask, transforms);
        } else if (mask) {
            // The mask is null for a write that replaces the whole document; the walk then
            // collects just the transforms.
            mask->append(path);
        }
    }
}

// Removes the server time markers at any depth of nested maps, since maskAndTransforms() sends
// them separately. A map that held nothing else stays as an empty map. Lists are copied as they
// are.
QVariantMap withoutServerTimes(const QVariantMap &data)
{
    QVariantMap out;
    for (auto it = data.begin(); it != data.end(); ++it) {
        if (CloudValue::isServerTimestamp(it.value()))
            continue;
        out.insert(it.key(), it.value().metaType().id() == QMetaType::QVariantMap ? withoutServerTimes(it.value().toMap())
                                                                                 : it.value());
    }
    return out;
}

// The answer of a call whose documents object was destroyed while it waited.
QString unansweredQueryError() { return QStringLiteral("unavailable"); }

// Null needs a unary IS_NULL filter, as the protocol does not express it as an EQUAL comparison.
// The field name goes through the same quoting as the mask paths.
QJsonObject fieldFilter(const QString &field, const QVariant &value)
{
    const QJsonObject fieldRef{{QStringLiteral("fieldPath"), fieldPathSegment(field)}};
    if (!value.isValid() || value.isNull())
        return {{QStringLiteral("unaryFilter"),
                 QJsonObject{{QStringLiteral("op"), QStringLiteral("IS_NULL")}, {QStringLiteral("field"), fieldRef}}}};
    return {{QStringLiteral("fieldFilter"), QJsonObject{{QStringLiteral("field"), fieldRef},
                                                        {QStringLiteral("op"), QStringLiteral("EQUAL")},
                                                        {QStringLiteral("value"), CloudValue::encode(value)}}}};
}
} // namespace

class RestPollListener;

// The one poll of a query of a user, shared by its listeners.
class RestPoll : public QObject
{
public:
    // Being a child of the documents object, the poll is deleted with it at the latest; normally
    // end() deletes it earlier, when its last listener leaves.
    RestPoll(RestCloudDocuments *documents, QString key, CloudQuery query)
        : QObject(documents), m_documents(documents), m_key(std::move(key)), m_query(std::move(query)),
          m_intervalMs(qMax(1, documents->m_config.pollIntervalMs)), m_timer(TimerSource::instance().create(this))
    {
        connect(m_timer, &PauseTimer::timeout, this, &RestPoll::askNow);
        // Going to the background stops just the pause. A query already under way finishes and is
        // delivered, and run() then leaves the timer off until the return to the foreground asks
        // again.
        connect(&AppBackground::instance(), &AppBackground::changed, this, [this](bool inBackground) {
            if (inBackground)
                m_timer->stop();
            else
                askNow();
        });
    }

    void add(RestPollListener *listener);
    void remove(RestPollListener *listener);

    // A write of this process: the next answers come at the base interval.
    void wroteLocally()
    {
        // m_errorMs is left alone, so if the question asked now fails as well, the error pause
        // keeps growing and the error is not reported a second time.
        m_intervalMs = baseMs();
        askNow();
    }

private:
    // At least 1 ms: an interval of 0 would stay 0 however often it is doubled, and the poll would
    // ask without pause.
    int baseMs() const { return qMax(1, m_documents->m_config.pollIntervalMs); }

    // Keeps one query at a time per poll. Requests made while it runs fold into m_again, so three
    // writes during one query lead to one further query, not three.
    void askNow()
    {
        m_timer->stop();
        if (m_running) {
            m_again = true;
            return;
        }
        // The returned task is dropped on purpose: a QCoro task starts at once and runs on without
        // its handle.
        run();
    }

    QCoro::Task<void> run();
    void deliver(const CloudQueryResult &result);
    void end();

    RestCloudDocuments *m_documents;
    // The key of this poll in m_polls, kept so that end() can take the entry out.
    QString m_key;
    CloudQuery m_query;
    // Not owned: whoever called listen() owns the handles, and a handle's destructor takes it off
    // this list.
    QList<RestPollListener *> m_listeners;
    // The last good answer, used to detect changes and to serve listeners that join later.
    QList<CloudDocumentSnapshot> m_last;
    // Tells "no good answer yet" from "answered with no documents", which an empty m_last cannot.
    bool m_answered = false;
    bool m_running = false;
    bool m_again = false;
    // Set between end() and the deferred deletion, when the object still exists but must not
    // deliver or restart its timer.
    bool m_ended = false;
    // The current pause after a good answer, between baseMs() and baseMs() times the back-off
    // factor.
    int m_intervalMs;
    int m_errorMs = 0;   // the pause after the last error; 0 after an answer
    PauseTimer *m_timer; // the pause before the next question
};

// One listener of a shared poll: it reports its first result, then what
// differs from what it reported last.
class RestPollListener : public CloudListenerHandle
{
public:
    RestPollListener(RestPoll *poll, CloudDocuments::ListenCallback callback)
        : m_poll(poll), m_callback(std::move(callback))
    {
    }
    // Destroying the handle is how a caller stops listening. If it was the last one, remove() ends
    // the poll.
    ~RestPollListener() override
    {
        if (m_poll)
            m_poll->remove(this);
    }
    void attach() { m_poll->add(this); }

    // Compares with what this listener was last given, not with the poll's last answer, so
    // listeners that joined at different times each get correct changes.
    void report(const CloudQueryResult &result)
    {
        if (!result.ok()) {
            // The poll asks again; its next answer is reported in full.
            m_first = true;
            // The callback may destroy this listener and with it m_callback, so a local copy is
            // what runs.
            const CloudDocuments::ListenCallback callback = m_callback;
            callback(result);
            return;
        }
        // The result is shared by the listeners of the poll, so the changes are written into a
        // copy.
        CloudQueryResult mine = result;
        mine.snapshot.changes = cloudDocumentChanges(m_previous, mine.snapshot.documents);
        // A first result is reported even when it holds no documents, so the caller learns that
        // the query has been answered.
        if (!m_first && mine.snapshot.changes.isEmpty())
            return;
        m_first = false;
        // Stored before the callback runs, because this object may be gone afterwards.
        m_previous = mine.snapshot.documents;
        // The callback may end this listener: nothing of it is used after.
        const CloudDocuments::ListenCallback callback = m_callback;
        callback(mine);
    }
    // Called by an ending poll, so that the handle's destructor no longer calls back into it.
    void detach() { m_poll.clear(); }

private:
    // Clears itself when the poll is deleted along with the documents object, which a handle may
    // outlive.
    QPointer<RestPoll> m_poll;
    CloudDocuments::ListenCallback m_callback;
    QList<CloudDocumentSnapshot> m_previous;
    bool m_first = true;
};

// Before the first good answer it is enough to be on the list: a running query will deliver to it,
// and otherwise one is started now.
void RestPoll::add(RestPollListener *listener)
{
    m_listeners.append(listener);
    if (!m_answered) {
        if (!m_running)
            askNow();
        return;
    }
    // The poll has an answer already: the new listener gets it without
    // another read, from the event loop as a first answer would come.
    QPointer<RestPoll> self(this);
    // The listener may be destroyed before this fires; its pointer is merely compared with the
    // list until it is known to be registered. m_last is read at that moment, so a newer answer is
    // used. If that answer was already delivered, report() finds no changes and stays silent.
    QTimer::singleShot(0, this, [self, listener] {
        if (!self || !self->m_listeners.contains(listener))
            return;
        CloudQueryResult result;
        result.snapshot.documents = self->m_last;
        listener->report(result);
    });
}

void RestPoll::remove(RestPollListener *listener)
{
    m_listeners.removeAll(listener);
    if (m_listeners.isEmpty())
        end();
}

// Leaves m_polls at once, so the next listen() for this key creates a fresh poll instead of
// joining one about to go. Deletion is deferred because a callback that drops its handle gets here
// while deliver() and run() are still on the stack.
void RestPoll::end()
{
    if (m_ended)
        return;
    m_ended = true;
    m_timer->stop();
    for (RestPollListener *listener : std::as_const(m_listeners))
        listener->detach();
    m_listeners.clear();
    m_documents->m_polls.remove(m_key);
    deleteLater();
}

// One round: ask, deliver if something changed, then arrange the next question. The guard must be
// tested before m_ended after each await or delivery, since reading a member of a deleted poll is
// invalid.
QCoro::Task<void> RestPoll::run()
{
    m_running = true;
    QPointer<RestPoll> self(this);
    QPointer<RestCloudDocuments> documents(m_documents);
    const CloudQueryResult result = co_await documents->query(m_query);
    if (!self || m_ended)
        co_return;
    m_running = false;
    if (!result.ok()) {
        // Reported once; the poll asks again after a growing pause (at once
        // after a write of this process).
        const bool first = m_errorMs == 0;
        // The pause starts at kListenRetryFirstMs and doubles with each further error up to
        // kListenRetryLongestMs. A nonzero m_errorMs also marks that the error has been reported
        // already.
        m_errorMs = first ? CloudDocuments::kListenRetryFirstMs
                          : qMin(m_errorMs * 2, CloudDocuments::kListenRetryLongestMs);
        // A question requested during the failed query is dropped; the retry after the pause takes
        // its place.
        m_again = false;
        if (first) {
            deliver(result);
            if (!self || m_ended)
                co_return;
        }
        // No timer is started in the background; the return to the foreground asks instead.
        if (!AppBackground::instance().isInBackground())
            m_timer->start(m_errorMs);
        co_return;
    }
    // The first answer after errors reaches every listener, changed or not.
    const bool recovered = m_errorMs != 0;
    m_errorMs = 0;
    // m_answered is tested so that a first answer without documents counts as a change too,
    // although it equals the empty m_last.
    const bool changed = recovered || !m_answered || !cloudDocumentChanges(m_last, result.snapshot.documents).isEmpty();
    m_answered = true;
    if (changed) {
        // Stored before delivery, so a listener added from within a callback, which deliver() does
        // not visit, is served this answer by add().
        m_last = result.snapshot.documents;
        m_intervalMs = baseMs();
        deliver(result);
        if (!self || m_ended)
            co_return;
    } else {
        // With a base of 1000 ms, one unchanged answer makes the pause 2000 ms, unless 1000 times
        // kPollBackOffFactor is lower. A change or a local write brings it back to 1000.
        m_intervalMs = qMin(m_intervalMs * 2, baseMs() * RestCloudConfig::kPollBackOffFactor);
    }
    // The answer just handled may have been read before the write that asked again, so the next
    // question goes out without a pause.
    if (m_again) {
        m_again = false;
        askNow();
    } else if (!AppBackground::instance().isInBackground()) {
        m_timer->start(m_intervalMs);
    }
}

// Walks a copy, as callbacks can change m_listeners, and checks each entry against the live list
// before using it, because an ended listener's pointer dangles. The self test comes first: a
// callback may have destroyed the documents object and this poll with it.
void RestPoll::deliver(const CloudQueryResult &result)
{
    QPointer<RestPoll> self(this);
    // A callback may end its own listener or others.
    const QList<RestPollListener *> listeners = m_listeners;
    for (RestPollListener *listener : listeners) {
        if (!self || !m_listeners.contains(listener))
            continue;
        listener->report(result);
    }
}

RestCloudDocuments::RestCloudDocuments(RestCloudConfig config, RestCloudAuth *auth, QObject *parent)
    : CloudDocuments(parent), m_config(std::move(config)), m_auth(auth)
{
}

// The caller owns the returned handle and listens for as long as it keeps it. Equal keys share a
// poll, so the key must hold all that shapes the answer.
std::unique_ptr<CloudListenerHandle> RestCloudDocuments::listen(CloudQuery query, ListenCallback callback)
{
    // The user id is part of the key so that a listener does not join a poll begun under another
    // account; it is empty when nobody is signed in.
    QString key = (m_auth && m_auth->currentUser() ? m_auth->currentUser()->uid : QString()) + QLatin1Char('\n')
                  + query.collection;
    for (const auto &[field, value] : query.equals)
        key += QLatin1Char('\n') + field + QLatin1Char('=')
               + QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("v"), CloudValue::encode(value)}})
                                       .toJson(QJsonDocument::Compact));
    RestPoll *poll = m_polls.value(key);
    if (!poll) {
        // The query is moved away here, so the key has to be built before this line.
        poll = new RestPoll(this, key, std::move(query));
        m_polls.insert(key, poll);
    }
    auto listener = std::make_unique<RestPollListener>(poll, std::move(callback));
    // query() refuses a bad collection path before its first await, so that error can reach the
    // callback before listen() has returned the handle.
    listener->attach();
    return listener;
}

// Prefers the status name in the body, so "PERMISSION_DENIED" gives "permission-denied". A body
// without one, such as an HTML page or a JSON array, falls back to the HTTP status: 404 gives
// "not-found", 500 "unavailable". Status 0 stands for no HTTP answer.
QString RestCloudDocuments::errorCode(int httpStatus, const QByteArray &body)
{
    if (httpStatus == 0)
        return QStringLiteral("unavailable");
    const QString status = QJsonDocument::fromJson(body).object().value(QStringLiteral("error")).toObject()
                               .value(QStringLiteral("status")).toString();
    if (!status.isEmpty())
        return status.toLower().replace(QLatin1Char('_'), QLatin1Char('-'));
    switch (httpStatus) {
    case 400: return QStringLiteral("invalid-argument");
    case 401: return QStringLiteral("unauthenticated");
    case 403: return QStringLiteral("permission-denied");
    case 404: return QStringLiteral("not-found");
    case 409: return QStringLiteral("already-exists");
    default: return QStringLiteral("unavailable");
    }
}

QString RestCloudDocuments::documentsRoot() const
{
    // Has no slash at either end; callers add their own. It serves both in URLs and in document
    // names.
    return QStringLiteral("projects/%1/databases/(default)/documents").arg(m_config.project);
}

// The path is not percent-encoded here because the name goes into a JSON body; URLs use
// encodedPath().
QString RestCloudDocuments::documentName(const QString &path) const { return documentsRoot() + QLatin1Char('/') + path; }

QCoro::Task<QList<QPair<QByteArray, QByteArray>>> RestCloudDocuments::headers()
{
    QList<QPair<QByteArray, QByteArray>> list{{"Content-Type", "application/json"}};
    // No co_await inside ?: (g++ 12 destroys its temporaries twice).
    QString token;
    if (m_auth)
        token = co_await m_auth->confirmedIdToken();
    // The token is empty when nobody is signed in or the refresh failed; the request then carries
    // no Authorization header.
    if (!token.isEmpty())
        list.append({"Authorization", "Bearer " + token.toUtf8()});
    co_return list;
}

// The headers of a call, or why it goes no further: this object went while
// the token was fetched ("unavailable", touching nothing of it), or the user
// signed in when the call began is gone meanwhile (the session ended
// elsewhere: nothing more is read or written in its name).
QCoro::Task<RestCloudDocuments::CallHeaders> RestCloudDocuments::callHeaders()
{
    const QPointer<RestCloudDocuments> self(this);
    // Must be read before the await, as fetching the token can itself sign the user out. A call
    // begun signed out has nothing to lose and goes on.
    const bool signedIn = m_auth && m_auth->currentUser();
    CallHeaders call;
    call.headers = co_await headers();
    if (!self)
        call.error = unansweredQueryError();
    else if (signedIn && !m_auth->currentUser())
        call.error = QStringLiteral("unauthenticated");
    co_return call;
}

CloudDocumentSnapshot RestCloudDocuments::snapshotOf(const QJsonObject &document) const
{
    CloudDocumentSnapshot snapshot;
    const QString name = document.value(QStringLiteral("name")).toString();
    // Cuts off the root and the slash after it. For project "p" the root has 40 characters, so the
    // path starts at index 41, and ".../documents/notes/n1" gives path "notes/n1" and id "n1".
    snapshot.path = name.mid(documentsRoot().size() + 1);
    snapshot.id = snapshot.path.section(QLatin1Char('/'), -1);
    snapshot.exists = true;
    snapshot.data = CloudValue::decodeFields(document.value(QStringLiteral("fields")).toObject());
    snapshot.updateTime = document.value(QStringLiteral("updateTime")).toString();
    return snapshot;
}

QCoro::Task<CloudDocumentResult> RestCloudDocuments::get(QString path)
{
    CloudDocumentResult result;
    if (!isDocumentPath(path)) {
        result.error = QStringLiteral("invalid-argument");
        co_return result;
    }
    const QPointer<RestCloudDocuments> self(this);
    HttpRequest request;
    request.url = QUrl(m_config.firestoreUrl.toString() + QLatin1Char('/') + documentsRoot() + QLatin1Char('/')
                       + encodedPath(path));
    CallHeaders call = co_await callHeaders();
    if (!call.error.isEmpty()) {
        result.error = call.error;
        co_return result;
    }
    request.headers = std::move(call.headers);
    const HttpResponse response = co_await HttpClient::instance().send(request);
    if (!self) {
        result.error = unansweredQueryError();
        co_return result;
    }
    if (response.ok()) {
        result.document = snapshotOf(QJsonDocument::fromJson(response.body).object());
    } else if (response.status == 404) {
        // A missing document is a successful answer with exists set to false, not an error.
        // commitReporting() relies on this to tell a missing document from a failed look.
        result.document = CloudDocumentSnapshot{path, path.section(QLatin1Char('/'), -1), false, {}};
    } else {
        result.error = errorCode(response.status, response.body);
    }
    co_return result;
}

QCoro::Task<CloudQueryResult> RestCloudDocuments::query(CloudQuery request)
{
    CloudQueryResult result;
    if (!isCollectionPath(request.collection)) {
        result.error = QStringLiteral("invalid-argument");
        co_return result;
    }
    // The query names just the last segment of the collection; the document above it goes into the
    // URL. Ordering by document name gives repeated answers the same order.
    QJsonObject structured{
        {QStringLiteral("from"),
         QJsonArray{QJsonObject{{QStringLiteral("collectionId"), request.collection.section(QLatin1Char('/'), -1)}}}},
        {QStringLiteral("orderBy"),
         QJsonArray{QJsonObject{{QStringLiteral("field"), QJsonObject{{QStringLiteral("fieldPath"), QStringLiteral("__name__")}}},
                                {QStringLiteral("direction"), QStringLiteral("ASCENDING")}}}}};
    QJsonArray filters;
    for (const auto &[field, value] : request.equals) {
        if (!isValidFieldName(field)) {
            result.error = QStringLiteral("invalid-argument");
            co_return result;
        }
        filters.append(fieldFilter(field, value));
    }
    // A single filter stands alone, several are joined by an AND, and without filters the "where"
    // is left out, which matches the whole collection.
    if (filters.size() == 1)
        structured.insert(QStringLiteral("where"), filters.first());
    else if (filters.size() > 1)
        structured.insert(QStringLiteral("where"),
                          QJsonObject{{QStringLiteral("compositeFilter"),
                                       QJsonObject{{QStringLiteral("op"), QStringLiteral("AND")},
                                                   {QStringLiteral("filters"), filters}}}});
    // For "users/u1/notes" this is "/users/u1", while the collectionId above is "notes". A
    // top-level collection has no parent part.
    const QString parent = request.collection.contains(QLatin1Char('/'))
                               ? QLatin1Char('/') + encodedPath(request.collection.section(QLatin1Char('/'), 0, -2))
                               : QString();
    const QPointer<RestCloudDocuments> self(this);
    HttpRequest http;
    http.url = QUrl(m_config.firestoreUrl.toString() + QLatin1Char('/') + documentsRoot() + parent + QStringLiteral(":runQuery"));
    http.method = "POST";
    CallHeaders call = co_await callHeaders();
    if (!call.error.isEmpty()) {
        result.error = call.error;
        co_return result;
    }
    http.headers = std::move(call.headers);
    http.body = QJsonDocument(QJsonObject{{QStringLiteral("structuredQuery"), structured}}).toJson(QJsonDocument::Compact);
    const HttpResponse response = co_await HttpClient::instance().send(http);
    if (!self) {
        result.error = unansweredQueryError();
        co_return result;
    }
    if (!response.ok()) {
        result.error = errorCode(response.status, response.body);
        co_return result;
    }
    // The answer is an array whose entries need not hold a document: an empty result still sends
    // one with a read time. Those are skipped.
    for (const QJsonValue &entry : QJsonDocument::fromJson(response.body).array()) {
        const QJsonObject document = entry.toObject().value(QStringLiteral("document")).toObject();
        if (!document.isEmpty())
            result.snapshot.documents.append(snapshotOf(document));
    }
    co_return result;
}

QCoro::Task<QString> RestCloudDocuments::commit(QList<CloudWrite> writes)
{
    const CloudCommitResult result = co_await commitReporting(std::move(writes));
    co_return result.error;
}

// The writes go out as one commit, which the service applies completely or not at all. One bad
// path refuses the batch before anything is sent.
QCoro::Task<CloudCommitResult> RestCloudDocuments::commitReporting(QList<CloudWrite> writes)
{
    CloudCommitResult result;
    QJsonArray list;
    // Covers the batch as a whole: one write with basedOn is enough, since the error that comes
    // back is mapped for the batch, not per write.
    bool conditional = false;
    for (const CloudWrite &write : writes) {
        if (!isDocumentPath(write.path)) {
            result.error = QStringLiteral("invalid-argument");
            co_return result;
        }
        const QString name = documentName(write.path);
        const QJsonObject basedOn{{QStringLiteral("updateTime"), write.basedOn}};
        conditional = conditional || !write.basedOn.isEmpty();
        if (write.kind == CloudWrite::Delete) {
            QJsonObject entry{{QStringLiteral("delete"), name}};
            if (!write.basedOn.isEmpty())
                entry.insert(QStringLiteral("currentDocument"), basedOn);
            list.append(entry);
            continue;
        }
        QJsonObject entry{{QStringLiteral("update"),
                           QJsonObject{{QStringLiteral("name"), name},
                                       {QStringLiteral("fields"), CloudValue::encodeFields(withoutServerTimes(write.data))}}}};
        QJsonArray mask;
        QJsonArray transforms;
        const bool masked = write.kind != CloudWrite::Set;
        maskAndTransforms(write.data, QString(), masked ? &mask : nullptr, &transforms);
        // Sent even when the mask is empty, as for a merge of nothing but server times. Without an
        // updateMask the service would replace the whole document.
        if (masked)
            entry.insert(QStringLiteral("updateMask"), QJsonObject{{QStringLiteral("fieldPaths"), mask}});
        if (!transforms.isEmpty())
            entry.insert(QStringLiteral("updateTransforms"), transforms);
        // A write takes one condition. A matching update time already implies that the document
        // exists, so basedOn takes the place of the exists test.
        if (!write.basedOn.isEmpty())
            entry.insert(QStringLiteral("currentDocument"), basedOn);
        else if (write.kind == CloudWrite::Update)
            entry.insert(QStringLiteral("currentDocument"), QJsonObject{{QStringLiteral("exists"), true}});
        list.append(entry);
    }
    const QPointer<RestCloudDocuments> self(this);
    HttpRequest http;
    http.url = QUrl(m_config.firestoreUrl.toString() + QLatin1Char('/') + documentsRoot() + QStringLiteral(":commit"));
    http.method = "POST";
    CallHeaders call = co_await callHeaders();
    if (!call.error.isEmpty()) {
        result.error = call.error;
        co_return result;
    }
    http.headers = std::move(call.headers);
    http.body = QJsonDocument(QJsonObject{{QStringLiteral("writes"), list}}).toJson(QJsonDocument::Compact);
    const HttpResponse response = co_await HttpClient::instance().send(http);
    // self is not tested first: errorCode() is static and the rest is local, so the outcome of the
    // commit is still returned if this object has gone.
    if (!response.ok()) {
        const QString error = errorCode(response.status, response.body);
        // An update of a missing document is "not-found" in every backend;
        // a batch with an updateTime condition reports the condition (the
        // store answers a missing document so too).
        if (error == QLatin1String("not-found") && conditional)
            result.error = QStringLiteral("failed-precondition");
        else if (error == QLatin1String("failed-precondition") && !conditional)
            result.error = QStringLiteral("not-found");
        else
            result.error = error;
        // The rules judge an update of a missing document as a create of
        // what the update holds, and refuse it: look whether one is gone
        // (while this object lives: the look is one of its calls).
        if (self && error == QLatin1String("permission-denied")) {
            for (const CloudWrite &write : writes) {
                // Skips writes that do not need an existing document, as its absence could not
                // explain their refusal.
                if (write.kind != CloudWrite::Update && write.basedOn.isEmpty())
                    continue;
                const CloudDocumentResult found = co_await get(write.path);
                if (!self) {
                    result.error = unansweredQueryError();
                    co_return result;
                }
                // If the look itself fails, or the documents all exist, "permission-denied"
                // stands.
                if (found.ok() && !found.document.exists) {
                    result.error = conditional ? QStringLiteral("failed-precondition") : QStringLiteral("not-found");
                    break;
                }
            }
        }
        co_return result;
    }
    // The service returns one result per write in the order sent, so updateTimes lines up with the
    // writes.
    for (const QJsonValue &written : QJsonDocument::fromJson(response.body).object().value(QStringLiteral("writeResults")).toArray())
        result.updateTimes.append(written.toObject().value(QStringLiteral("updateTime")).toString());
    if (self) {
        emit documentsChanged();
        // Works on a copy, because asking can run callbacks that start or end polls and so change
        // m_polls. The polls are woken whichever collection was written.
        const auto polls = m_polls.values();
        for (const QPointer<RestPoll> &poll : polls) {
            if (poll)
                poll->wroteLocally();
        }
    }
    co_return result;
}
