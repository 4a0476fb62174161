#pragma once

#include "cloud.h"

#include <QHash>
#include <QPointer>

class RestCloudAuth;
class RestPoll;

// Documents of the hosted backend over the Firestore v1 REST protocol:
// documents.get, :runQuery for equality queries and :commit for every write
// (merges as update masks, server timestamps as REQUEST_TIME transforms).
// Live queries derive the changes from repeated :runQuery answers. Every
// listener of one query of one user shares one poll: it asks again after
// the poll interval, doubles the pause after each answer that changed
// nothing (up to RestCloudConfig::kPollBackOffFactor intervals), goes back
// to the interval and asks at once after a write of this process, and
// pauses while the app is in the background (asking at once on return).
// An error (no network, a refused token) is reported once to every
// listener; the poll then asks again after kListenRetryFirstMs, doubling up
// to kListenRetryLongestMs, or at once after a write of this process, and
// its first answer after errors reaches every listener. The pauses run on TimerSource's timers. A call still waiting when this
// object is destroyed answers "unavailable" and touches nothing of it.
class RestCloudDocuments : public CloudDocuments
{
    Q_OBJECT
public:
    RestCloudDocuments(RestCloudConfig config, RestCloudAuth *auth, QObject *parent = nullptr);

    QCoro::Task<CloudDocumentResult> get(QString path) override;
    QCoro::Task<CloudQueryResult> query(CloudQuery query) override;
    QCoro::Task<QString> commit(QList<CloudWrite> writes) override;
    QCoro::Task<CloudCommitResult> commitReporting(QList<CloudWrite> writes) override;
    std::unique_ptr<CloudListenerHandle> listen(CloudQuery query, ListenCallback callback) override;

    // The polls running now (one per query and user listened to).
    int pollCount() const { return int(m_polls.size()); }

    // The error code of a REST error status ("PERMISSION_DENIED"...).
    static QString errorCode(int httpStatus, const QByteArray &body);

private:
    friend class RestPoll;
    QString documentName(const QString &path) const;
    QString documentsRoot() const;
    QCoro::Task<QList<QPair<QByteArray, QByteArray>>> headers();
    struct CallHeaders
    {
        QList<QPair<QByteArray, QByteArray>> headers;
        QString error; // "" when the call goes on
    };
    QCoro::Task<CallHeaders> callHeaders();
    CloudDocumentSnapshot snapshotOf(const QJsonObject &document) const;

    RestCloudConfig m_config;
    RestCloudAuth *m_auth;
    QHash<QString, QPointer<RestPoll>> m_polls; // by user and query
};
