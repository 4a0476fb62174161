/*
 * Keeps files as rows of the backend's SQL table and hands them out as bytes on disk or as
 * versioned addresses. Uploads, downloads, removals and address requests first pass the same check
 * of backend, path, user and access rule, and answer with an error code string, where an empty
 * string means success. An address carries the row's update time, and localCopy later turns that
 * address into a cached file on this device. The coroutines contain no co_await, so each runs to
 * its end without giving way to other work.
 */
#include "embedded_cloud_files.h"

#include "base/atomic_file.h"
#include "base/log_categories.h"

#include "cloud_access_rules.h"
#include "platform/disk_cache.h"
#include "cloud_backend.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>
#include <QRegularExpression>
#include <QUrlQuery>
#include <QUuid>

namespace {
const QString kNotFound = QStringLiteral("object-not-found");

// Writes bytes under a temporary name and renames them into place.
QString writeFile(const QString &destination, const QByteArray &content)
{
    QString error;
    if (!AtomicFile::write(destination, content, &error))
        return QStringLiteral("cannot write %1: %2").arg(destination, error);
    return {};
}

// Nullopt stands for a missing row and also for a query that failed, so callers answer both as
// object-not-found. A stored file of zero bytes gives an empty array instead, and is still written
// out.
std::optional<QByteArray> readContent(const QString &path)
{
    QSqlQuery query(CloudBackend::instance().database());
    query.prepare(QStringLiteral("SELECT content FROM files WHERE path = ?"));
    query.addBindValue(path);
    if (!query.exec() || !query.next())
        return std::nullopt;
    return query.value(0).toByteArray();
}
} // namespace

EmbeddedCloudFiles::EmbeddedCloudFiles(CurrentUid currentUid, QObject *parent)
    : CloudFiles(parent), m_currentUid(std::move(currentUid))
{
}

// Returns an empty string when access is granted, else the error code to pass on. The order
// matters: the rules are asked only with a well-formed path and a non-empty uid, so a bad path
// gives "invalid-argument" even when nobody is signed in. The uid is fetched anew on each call, so
// a change of user counts at once.
QString EmbeddedCloudFiles::check(const QString &path, bool write) const
{
    if (!CloudBackend::instance().isReady())
        return QStringLiteral("unknown");
    if (!isValidPath(path))
        return QStringLiteral("invalid-argument");
    const QString uid = m_currentUid();
    if (uid.isEmpty())
        return QStringLiteral("unauthenticated");
    const bool allowed = write ? CloudAccessRules::mayWriteFile(uid, path) : CloudAccessRules::mayReadFile(uid, path);
    return allowed ? QString() : QStringLiteral("unauthorized");
}

QCoro::Task<QString> EmbeddedCloudFiles::upload(QString path, QByteArray data, QString contentType)
{
    if (const QString error = check(path, true); !error.isEmpty())
        co_return error;
    // The access rule sees only the uid and the path, so the size limit has to be applied here,
    // where the data is known. A photo of exactly kMaxProfilePhotoBytes is still accepted.
    if (path.startsWith(QLatin1String("user_profiles/")) && data.size() > CloudAccessRules::kMaxProfilePhotoBytes)
        co_return QStringLiteral("unauthorized");
    QSqlQuery query(CloudBackend::instance().database());
    // Uploading to an existing path replaces content, type and time but leaves download_token out
    // of the update, so the row keeps its first token and the new one bound below is dropped. The
    // new updated_at is what gives the file a new version in downloadUrl.
    query.prepare(QStringLiteral("INSERT INTO files (path, content, content_type, updated_at, download_token)"
                                 " VALUES (?, ?, ?, ?, ?) ON CONFLICT (path) DO UPDATE SET content = excluded.content,"
                                 " content_type = excluded.content_type, updated_at = excluded.updated_at"));
    query.addBindValue(path);
    query.addBindValue(data);
    query.addBindValue(contentType);
    query.addBindValue(QDateTime::currentMSecsSinceEpoch());
    query.addBindValue(QUuid::createUuid().toString(QUuid::WithoutBraces));
    co_return query.exec() ? QString() : QStringLiteral("unknown");
}

QCoro::Task<QString> EmbeddedCloudFiles::download(QString path, QString destination)
{
    if (const QString error = check(path, false); !error.isEmpty())
        co_return error;
    const std::optional<QByteArray> content = readContent(path);
    if (!content)
        co_return kNotFound;
    co_return writeFile(destination, *content);
}

QCoro::Task<QString> EmbeddedCloudFiles::remove(QString path)
{
    if (const QString error = check(path, true); !error.isEmpty())
        co_return error;
    QSqlQuery query(CloudBackend::instance().database());
    query.prepare(QStringLiteral("DELETE FROM files WHERE path = ?"));
    query.addBindValue(path);
    if (!query.exec())
        co_return QStringLiteral("unknown");
    // Deleting a path without a row is not an SQL error; only the count of affected rows tells it
    // apart from a real removal.
    co_return query.numRowsAffected() > 0 ? QString() : kNotFound;
}

QCoro::Task<CloudUrlResult> EmbeddedCloudFiles::downloadUrl(QString path)
{
    if (const QString error = check(path, false); !error.isEmpty())
        co_return CloudUrlResult{{}, error};
    QSqlQuery query(CloudBackend::instance().database());
    query.prepare(QStringLiteral("SELECT updated_at FROM files WHERE path = ?"));
    query.addBindValue(path);
    if (!query.exec() || !query.next())
        co_return CloudUrlResult{{}, kNotFound};
    // A file "user_profiles/a.jpg" updated at 1700000000000 gets the host "files", the path
    // "/user_profiles/a.jpg" and the query "v=1700000000000". The slash is needed because a URL
    // with a host must have a path that starts with one.
    QUrl address;
    address.setScheme(QString::fromLatin1(kAddressScheme));
    address.setHost(QStringLiteral("files"));
    address.setPath(QLatin1Char('/') + path);
    address.setQuery(QStringLiteral("v=") + QString::number(query.value(0).toLongLong()));
    co_return CloudUrlResult{address, {}};
}

QString EmbeddedCloudFiles::localCopy(const QUrl &address) const
{
    if (address.scheme() != QLatin1String(kAddressScheme) || address.host() != QLatin1String("files"))
        return {};
    // Drops the slash that downloadUrl put in front, so "/user_profiles/a.jpg" becomes the stored
    // path again.
    const QString path = address.path().mid(1);
    const QString version = QUrlQuery(address).queryItemValue(QStringLiteral("v"));
    // The version becomes a folder name below, so nothing but digits may pass. Nineteen digits are
    // enough for the largest qint64, 9223372036854775807.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,19}$"));
    if (!digits.match(version).hasMatch())
        return {};
    // Runs before the cache is looked at, so a copy made for one user is not handed to another who
    // may not read the path.
    if (const QString error = check(path, false); !error.isEmpty()) {
        qCWarning(lcCloud).noquote() << "CloudFiles: no copy of" << path << "-" << error;
        return {};
    }
    // One copy per version: a newer photo is a new file, never an old
    // picture kept under the same name.
    const QString copy = DiskCache::folder(DiskCache::Kind::CloudFiles) + QLatin1Char('/') + version + QLatin1Char('/') + path;
    if (QFileInfo::exists(copy))
        return copy;
    const std::optional<QByteArray> content = readContent(path);
    if (!content) {
        qCWarning(lcCloud).noquote() << "CloudFiles: no copy of" << path << "- object-not-found";
        return {};
    }
    if (const QString error = writeFile(copy, *content); !error.isEmpty()) {
        qCWarning(lcCloud).noquote() << "CloudFiles:" << error;
        return {};
    }
    // Reached only after a fresh write; a copy that was already there returns earlier and is not
    // reported.
    DiskCache::noteWritten(DiskCache::Kind::CloudFiles);
    return copy;
}
