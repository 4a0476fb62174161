#pragma once

#include "cloud_files.h"

#include <functional>

// Files in the embedded backend's file, under the access table of
// cloud_access_rules.h. A download address names the file in the store and
// its version, "sumavel-cloud://files/<path>?v=<updated>", so every device
// of the store reads the same address (a stored profile photo); each one
// turns it into a copy of its own with localCopy.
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

    static constexpr auto kAddressScheme = "sumavel-cloud";
    // The file a download address names, copied into this device's cache
    // (once per version); its local path, or "" when the address is not
    // one of this backend's, the caller may not read it, or it is gone.
    QString localCopy(const QUrl &address) const;

private:
    QString check(const QString &path, bool write) const;
    CurrentUid m_currentUid;
};
