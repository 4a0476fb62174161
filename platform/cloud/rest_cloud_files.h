#pragma once

#include "base/alive_token.h"
#include "cloud.h"

#include <QPointer>

class RestCloudAuth;

// Files of the hosted backend over the Storage v0 REST protocol: upload by
// POST .../b/<bucket>/o?name=<path>, download with alt=media, delete, and
// the download address from the object's download token.
class RestCloudFiles : public CloudFiles
{
    Q_OBJECT
public:
    RestCloudFiles(RestCloudConfig config, RestCloudAuth *auth, QObject *parent = nullptr);

    QCoro::Task<QString> upload(QString path, QByteArray data, QString contentType) override;
    QCoro::Task<QString> download(QString path, QString destination) override;
    QCoro::Task<QString> remove(QString path) override;
    QCoro::Task<CloudUrlResult> downloadUrl(QString path) override;

    static QString errorCode(int httpStatus);

private:
    QUrl objectUrl(const QString &path, const QString &query = {}) const;
    QCoro::Task<QList<QPair<QByteArray, QByteArray>>> headers();

    RestCloudConfig m_config;
    QPointer<RestCloudAuth> m_auth;
    // Last: it ends first. Every operation checks it after each await.
    AliveToken m_alive;
};
