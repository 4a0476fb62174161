#pragma once

#include "cloud_access_rules.h"
#include "cloud_documents.h"

#include <QHash>
#include <QSqlDatabase>
#include <optional>
#include <functional>

// Documents in the embedded backend's file, under the access table of
// cloud_access_rules.h for the caller that the given function names (asked
// at every call). Writes
// are committed at once, so results never carry pending writes and never
// come from a cache. Live queries run again after every write of this
// process and whenever another process commits to the file (the backend is
// asked for such commits only while something listens to documentsChanged).
//
// A batch takes the file's write lock before it reads anything. While
// another process (another device on the same file) holds the lock, commit
// waits a growing pause on the event loop and tries again; it reports
// "unavailable" only when the lock stayed taken for kWriteRetryBudgetMs or
// the file cannot be written at all.
class EmbeddedCloudDocuments : public CloudDocuments
{
    Q_OBJECT
public:
    using CurrentCaller = std::function<CloudCaller()>;
    explicit EmbeddedCloudDocuments(CurrentCaller currentCaller, QObject *parent = nullptr);

    QCoro::Task<CloudDocumentResult> get(QString path) override;
    QCoro::Task<CloudQueryResult> query(CloudQuery query) override;
    QCoro::Task<QString> commit(QList<CloudWrite> writes) override;
    QCoro::Task<CloudCommitResult> commitReporting(QList<CloudWrite> writes) override;

    // The same calls without waiting (the benchmark and the coroutines
    // above); commitNow blocks in SQLite's busy wait while another process
    // writes.
    CloudDocumentResult getNow(const QString &path) const;
    CloudQueryResult queryNow(const CloudQuery &query) const;
    QString commitNow(const QList<CloudWrite> &writes);

    static constexpr int kBusyWaitPerAttemptMs = 10;
    static constexpr int kFirstRetryPauseMs = 2;
    static constexpr int kLongestRetryPauseMs = 100;
    static constexpr int kWriteRetryBudgetMs = 15000;

protected:
    void connectNotify(const QMetaMethod &signal) override;
    void disconnectNotify(const QMetaMethod &signal) override;

private:
    // Relays the backend's changedElsewhere while documentsChanged is heard.
    void updateRelay();
    QMetaObject::Connection m_relay;
    // One attempt at the batch; busy tells that another process held the
    // write lock for longer than busyWaitMs (nothing was written).
    QString tryCommit(const QList<CloudWrite> &writes, int busyWaitMs, bool *busy, QStringList *times = nullptr);
    QSqlDatabase db() const;
    // The sub-collection rule: the top-level document above path (as the
    // batch has it so far, else as stored) lets uid through.
    bool mayUseBelow(const QString &uid, const QString &path,
                     const QHash<QString, std::optional<QVariantMap>> &pending) const;
    CurrentCaller m_currentCaller;
};
