#pragma once

#include "platform/cloud/cloud.h"
#include "platform/cloud/embedded_cloud_auth.h"

#include <QPointer>

// Holds the calls that wait on it until the test releases them; meanwhile
// the test may delete what made the calls.
class CallGate : public QObject
{
    Q_OBJECT
public:
    void release() { emit released(); }
signals:
    void released();
};

// Document store calls that fail on demand, passed on to a real store
// otherwise.
class FailingCloudDocuments : public CloudDocuments
{
public:
    explicit FailingCloudDocuments(CloudDocuments *inner);
    ~FailingCloudDocuments() override;

    QCoro::Task<CloudDocumentResult> get(QString path) override;
    QCoro::Task<CloudQueryResult> query(CloudQuery query) override;
    QCoro::Task<QString> commit(QList<CloudWrite> writes) override;
    QCoro::Task<CloudCommitResult> commitReporting(QList<CloudWrite> writes) override;
    std::unique_ptr<CloudListenerHandle> listen(CloudQuery query, ListenCallback callback) override;

    // Error codes to answer with; empty passes the call on.
    QString failGets;
    QString failQueries;
    QString failWrites;
    QString failDeletes; // commits holding a delete
    // While set, the answers of reads (gets and queries) wait for its
    // release on their way back, as a network answer does; the store may
    // go meanwhile.
    QPointer<CallGate> holdReads;
    int commits = 0;
    int deletes = 0;
    // Live queries run on the inner store's own (a polling one), and what
    // they report is dropped while queries fail; by default they run here.
    bool forwardListen = false;

private:
    CloudDocuments *m_inner;
};

// The embedded backend on a file of the test's data directory (or the given
// file, shared by several "devices"), installed as the cloud backend while
// it lives, with its documents reachable through the failing wrapper.
class TestCloud
{
public:
    explicit TestCloud(const QString &file = {});
    ~TestCloud();

    EmbeddedCloudAuth *auth() const { return m_auth; }
    FailingCloudDocuments *documents() const { return m_documents; }
    bool ok() const { return m_ok; }

    // Signs up (or in) an e-mail account and returns its uid. Its address
    // is verified, as the mailed link would do (counters and favourites are
    // kept for such accounts), unless asked otherwise.
    enum Address { Verified, Unverified };
    QString signUp(const QString &email, const QString &password = QStringLiteral("secret-pass-1"),
                   Address address = Verified);
    // Marks the address of uid verified in the open embedded store, as
    // following the mailed link does, and has the signed-in user read again.
    static void verifyAddress(const QString &uid);
    QString signInAnonymously();

private:
    QPointer<EmbeddedCloudAuth> m_auth;
    QPointer<FailingCloudDocuments> m_documents;
    bool m_ok = false;
};
