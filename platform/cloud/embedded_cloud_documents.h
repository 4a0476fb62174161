#pragma once

#include "cloud_documents.h"

#include <QHash>
#include <QSqlDatabase>
#include <optional>
#include <functional>

// Documents in the embedded backend's file, under the access table of
// cloud_access_rules.h for the user that the given function names. Writes
// are committed at once, so results never carry pending writes and never
// come from a cache. Live queries run again after every write of this
// process and whenever another process commits to the file (the backend is
// asked for such commits only while something listens to documentsChanged).
class EmbeddedCloudDocuments : public CloudDocuments
{
    Q_OBJECT
public:
    using CurrentUid = std::function<QString()>;
    explicit EmbeddedCloudDocuments(CurrentUid currentUid, QObject *parent = nullptr);

    QCoro::Task<CloudDocumentResult> get(QString path) override;
    QCoro::Task<CloudQueryResult> query(CloudQuery query) override;
    QCoro::Task<QString> commit(QList<CloudWrite> writes) override;

    // The same calls without waiting (the benchmark and the coroutines above).
    CloudDocumentResult getNow(const QString &path) const;
    CloudQueryResult queryNow(const CloudQuery &query) const;
    QString commitNow(const QList<CloudWrite> &writes);

protected:
    void connectNotify(const QMetaMethod &signal) override;
    void disconnectNotify(const QMetaMethod &signal) override;

private:
    // Relays the backend's changedElsewhere while documentsChanged is heard.
    void updateRelay();
    QMetaObject::Connection m_relay;
    QSqlDatabase db() const;
    // The sub-collection rule: the top-level document above path (as the
    // batch has it so far, else as stored) lets uid through.
    bool mayUseBelow(const QString &uid, const QString &path,
                     const QHash<QString, std::optional<QVariantMap>> &pending) const;
    CurrentUid m_currentUid;
};
