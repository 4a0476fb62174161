/*
 * Puts a switchable layer between the app and an embedded document store, and sets up a whole test
 * cloud around it. A document call first meets the failure switches, then goes to the inner store,
 * and a read may be held at a gate before its answer returns. TestCloud opens the database file,
 * builds the services on it and installs them; its account helpers block until the asynchronous
 * calls finish.
 */
#include "fake_cloud.h"
#include "base/signal_wait.h"

#include "platform/cloud/cloud_backend.h"
#include "platform/cloud/embedded_cloud_documents.h"
#include "platform/cloud/embedded_cloud_files.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>
#include <qcoro/qcorotask.h>

FailingCloudDocuments::FailingCloudDocuments(CloudDocuments *inner) : m_inner(inner)
{
    // As parent, the wrapper owns the inner store and deletes it along with itself.
    inner->setParent(this);
    connect(inner, &CloudDocuments::documentsChanged, this, &CloudDocuments::documentsChanged);
}

FailingCloudDocuments::~FailingCloudDocuments() = default;

namespace {
// Waits for the gate, touching nothing of the store that asked.
QCoro::Task<void> passGate(QPointer<CallGate> gate)
{
    // Null when no gate was set, or when the test deleted the gate while the inner read was still
    // running.
    if (!gate)
        co_return;
    SignalWait<> released(gate.data(), &CallGate::released, std::chrono::milliseconds(-1));
    co_await released;
}
} // namespace

QCoro::Task<CloudDocumentResult> FailingCloudDocuments::get(QString path)
{
    if (!failGets.isEmpty())
        co_return CloudDocumentResult{{}, failGets};
    // The gate is copied before the first await because this store may be deleted while the answer
    // is held; from then on only locals are used. A gate set after this point does not hold this
    // read.
    const QPointer<CallGate> gate = holdReads;
    CloudDocumentResult result = co_await m_inner->get(path);
    co_await passGate(gate);
    co_return result;
}

QCoro::Task<CloudQueryResult> FailingCloudDocuments::query(CloudQuery query)
{
    if (!failQueries.isEmpty())
        co_return CloudQueryResult{{}, failQueries};
    const QPointer<CallGate> gate = holdReads;
    CloudQueryResult result = co_await m_inner->query(query);
    co_await passGate(gate);
    co_return result;
}

QCoro::Task<QString> FailingCloudDocuments::commit(QList<CloudWrite> writes)
{
    // Goes through commitReporting() so that both kinds of commit share the counters and the
    // failure switches.
    const CloudCommitResult result = co_await commitReporting(std::move(writes));
    co_return result.error;
}

QCoro::Task<CloudCommitResult> FailingCloudDocuments::commitReporting(QList<CloudWrite> writes)
{
    // Counted before the failure checks, so refused commits count too. deletes counts commits, not
    // documents: one commit with three deletes adds 1.
    ++commits;
    const bool hasDelete = std::any_of(writes.begin(), writes.end(), [](const CloudWrite &w) { return w.kind == CloudWrite::Delete; });
    if (hasDelete)
        ++deletes;
    // With both codes set, a commit holding a delete answers with failDeletes. With failWrites
    // alone it fails as well, since that check covers every commit that gets past this one.
    if (hasDelete && !failDeletes.isEmpty())
        co_return CloudCommitResult{failDeletes, {}};
    if (!failWrites.isEmpty())
        co_return CloudCommitResult{failWrites, {}};
    co_return co_await m_inner->commitReporting(writes);
}

std::unique_ptr<CloudListenerHandle> FailingCloudDocuments::listen(CloudQuery query, ListenCallback callback)
{
    if (!forwardListen)
        return CloudDocuments::listen(std::move(query), std::move(callback));
    // The caller holds the handle and may keep it longer than this wrapper lives; results that
    // arrive after that are dropped.
    QPointer<FailingCloudDocuments> self(this);
    return m_inner->listen(std::move(query), [self, callback](const CloudQueryResult &result) {
        if (self && self->failQueries.isEmpty())
            callback(result);
    });
}

TestCloud::TestCloud(const QString &file)
{
    QString error;
    const QString path = file.isEmpty() ? CloudBackend::defaultPath() : file;
    if (!CloudBackend::instance().open(path, &error)) {
        qWarning() << "TestCloud: cannot open" << path << error;
        // Leaves auth() and documents() null, so check ok() before signUp() or
        // signInAnonymously(), which use m_auth unchecked.
        return;
    }
    m_auth = new EmbeddedCloudAuth;
    // The lambdas copy the QPointer, not the raw pointer, so once the auth object is gone they
    // give an empty uid or caller.
    const auto uid = [auth = m_auth] { return auth ? auth->confirmedUid() : QString(); };
    const auto caller = [auth = m_auth] { return auth ? auth->confirmedCaller() : CloudCaller(); };
    m_documents = new FailingCloudDocuments(new EmbeddedCloudDocuments(caller));
    Cloud::install(m_auth, m_documents, new EmbeddedCloudFiles(uid));
    m_ok = true;
}

TestCloud::~TestCloud()
{
    // Services first, then the database they were built on.
    Cloud::shutdown();
    CloudBackend::instance().close();
}

QString TestCloud::signUp(const QString &email, const QString &password, Address address)
{
    CloudAuthResult result = QCoro::waitFor(m_auth->createUserWithEmail(email, password));
    // A failed sign-up falls back to signing in, which lets a second device on the same file use
    // an existing account. If both fail there is no user and the uid comes back empty.
    if (!result.ok())
        result = QCoro::waitFor(m_auth->signInWithEmail(email, password));
    if (!result.user)
        return {};
    if (address == Verified && !result.user->emailVerified)
        verifyAddress(result.user->uid);
    return result.user->uid;
}

void TestCloud::verifyAddress(const QString &uid)
{
    QSqlQuery verify(CloudBackend::instance().database());
    verify.prepare(QStringLiteral("UPDATE users SET email_verified = 1 WHERE uid = ?"));
    verify.addBindValue(uid);
    // An unknown uid matches no row, which SQL does not treat as an error, so no warning appears
    // for it.
    if (!verify.exec())
        qWarning() << "TestCloud: address not verified:" << verify.lastError().text();
    if (CloudAuth *auth = Cloud::auth())
        QCoro::waitFor(auth->reload());
}

QString TestCloud::signInAnonymously()
{
    const CloudAuthResult result = QCoro::waitFor(m_auth->signInAnonymously());
    return result.user ? result.user->uid : QString();
}
