#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>
#include <qcoro/qcorotask.h>

struct CloudUrlResult
{
    QUrl url;
    QString error;
    bool ok() const { return error.isEmpty(); }
};

// The file store of the cloud backend: files by their storage path
// ("HolyQuran/...", "user_profiles/<uid>.jpg"). Errors are code texts such
// as "object-not-found", "unauthorized", "unauthenticated"; empty on success.
class CloudFiles : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~CloudFiles() override = default;

    virtual QCoro::Task<QString> upload(QString path, QByteArray data, QString contentType) = 0;
    // Writes the file to a temporary name beside the destination and renames
    // it into place only when complete.
    virtual QCoro::Task<QString> download(QString path, QString destination) = 0;
    virtual QCoro::Task<QString> remove(QString path) = 0;
    // An address the file can be fetched from.
    virtual QCoro::Task<CloudUrlResult> downloadUrl(QString path) = 0;

    // Whether a storage path is well formed: relative, no empty, "." or ".."
    // segments, no backslash or control characters.
    static bool isValidPath(const QString &path);
};
