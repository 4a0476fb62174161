/*
 * Keeps the cache folders of the app within their size limits. This happens in two ways: pruneAll
 * trims the folder of each kind in one go, and noteWritten trims a single folder after a run of
 * writes. Both end in prune, which works from the files and their write times alone, so no index
 * has to be kept in step with the disk.
 */
#include "disk_cache.h"
#include "base/log_categories.h"

#include "app_directories.h"

#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <vector>

namespace {
constexpr qint64 kMiB = 1024 * 1024;
constexpr int kWritesBetweenPrunes = 64;

// These names are on disk: after a rename, the files under the old name are no longer pruned.
QString subfolder(DiskCache::Kind kind)
{
    switch (kind) {
    case DiskCache::Kind::Tiles: return QStringLiteral("tiles");
    case DiskCache::Kind::Pictures: return QStringLiteral("pictures");
    case DiskCache::Kind::Recitations: return QStringLiteral("recitations");
    case DiskCache::Kind::CloudFiles: return QStringLiteral("cloud_files");
    }
    return QStringLiteral("other");
}
} // namespace

QString DiskCache::folder(Kind kind)
{
    const QString path = AppDirectories::instance().cacheDir() + QLatin1Char('/') + subfolder(kind);
    // Made on each call, so a folder deleted while the app runs comes back.
    QDir().mkpath(path);
    return path;
}

qint64 DiskCache::capBytes(Kind kind)
{
    switch (kind) {
    case Kind::Tiles: return 100 * kMiB;       // a few thousand tiles
    case Kind::Pictures: return 50 * kMiB;     // profile photos and other remote pictures
    case Kind::Recitations: return 200 * kMiB; // decoded verses are plain sound: about 1 MB a verse
    case Kind::CloudFiles: return 50 * kMiB;
    }
    return 50 * kMiB;
}

qint64 DiskCache::prune(const QString &path, qint64 maxBytes)
{
    struct Entry {
        QString path;
        qint64 size;
        QDateTime written;
    };
    std::vector<Entry> files;
    qint64 total = 0;
    QDirIterator it(path, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        files.push_back({info.filePath(), info.size(), info.lastModified()});
        total += info.size();
    }
    if (total <= maxBytes)
        return 0;
    std::sort(files.begin(), files.end(), [](const Entry &a, const Entry &b) {
        return a.written != b.written ? a.written < b.written : a.path < b.path;
    });
    qint64 removed = 0;
    for (const Entry &file : files) {
        // With a limit of 100 and files of 60, 30 and 20, oldest first, the 60 goes, 50 are left
        // and the loop ends, returning 60.
        if (total - removed <= maxBytes)
            break;
        // A file that cannot be removed does not count, so the next newer one goes in its place.
        if (QFile::remove(file.path))
            removed += file.size;
        else
            qCWarning(lcPlatform).noquote() << "DiskCache: cannot remove" << file.path;
    }
    return removed;
}

void DiskCache::noteWritten(Kind kind)
{
    // Each kind has its own count and prunes at its 64th, 128th and so on, since each prune walks
    // the whole folder.
    static QHash<int, int> writes;
    int &count = writes[int(kind)];
    if (++count % kWritesBetweenPrunes == 0)
        prune(kind);
}

void DiskCache::pruneAll()
{
    const QString oldTmp = AppDirectories::instance().root() + QStringLiteral("/tmp");
    for (const QString &name : {QStringLiteral("tiles"), QStringLiteral("image_cache"), QStringLiteral("cloud_files")}) {
        QDir old(oldTmp + QLatin1Char('/') + name);
        if (old.exists() && !old.removeRecursively())
            qCWarning(lcPlatform).noquote() << "DiskCache: cannot remove the old cache" << old.path();
    }
    const QStringList decoded = QDir(oldTmp).entryList({QStringLiteral("quran_decoded_*")}, QDir::Files);
    for (const QString &name : decoded)
        QFile::remove(oldTmp + QLatin1Char('/') + name);
    // A new kind must be added to this list too, or start-up leaves its folder untrimmed.
    for (Kind kind : {Kind::Tiles, Kind::Pictures, Kind::Recitations, Kind::CloudFiles}) {
        const qint64 removed = prune(kind);
        if (removed > 0)
            qCInfo(lcPlatform).noquote() << "DiskCache:" << subfolder(kind) << "pruned by" << removed / 1024 << "KiB";
    }
}
