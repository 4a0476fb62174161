#pragma once

#include "cloud.h"

#include <QTimer>

class RestCloudAuth;

// Documents of the hosted backend over the Firestore v1 REST protocol:
// documents.get, :runQuery for equality queries and :commit for every write
// (merges as update masks, server timestamps as REQUEST_TIME transforms).
// Live queries ask :runQuery again at the poll interval and after this
// process's own writes, and derive the changes from the results.
class RestCloudDocuments : public CloudDocuments
{
    Q_OBJECT
public:
    RestCloudDocuments(RestCloudConfig config, RestCloudAuth *auth, QObject *parent = nullptr);

    QCoro::Task<CloudDocumentResult> get(QString path) override;
    QCoro::Task<CloudQueryResult> query(CloudQuery query) override;
    QCoro::Task<QString> commit(QList<CloudWrite> writes) override;

    // The error code of a REST error status ("PERMISSION_DENIED"...).
    static QString errorCode(int httpStatus, const QByteArray &body);

private:
    QString documentName(const QString &path) const;
    QString documentsRoot() const;
    QCoro::Task<QList<QPair<QByteArray, QByteArray>>> headers();
    CloudDocumentSnapshot snapshotOf(const QJsonObject &document) const;

    RestCloudConfig m_config;
    RestCloudAuth *m_auth;
    QTimer m_poll;
};
