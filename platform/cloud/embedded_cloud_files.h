#pragma once

#include "cloud_files.h"

#include <functional>

// Files in the embedded backend's file, under the access table of
// cloud_access_rules.h. A download address is a file: address of a copy in
// the temporary directory, refreshed on every call.
class EmbeddedCloudFiles : public CloudFiles
{
    Q_OBJECT
public:
    using CurrentUid = std::function<QString()>;
    explicit EmbeddedCloudFiles(CurrentUid currentUid, QObject *parent = nullptr);

    QCoro::Task<QString> upload(QString path, QByteArray data, QString contentType) override;
    QCoro::Task<QString> download(QString path, QString destination) override;
    QCoro::Task<QString> remove(QString path) override;
    QCoro::Task<CloudUrlResult> downloadUrl(QString path) override;

private:
    QString check(const QString &path, bool write) const;
    CurrentUid m_currentUid;
};
