/*
 * Keeps files and folders to their owner through POSIX modes: a process-wide umask for what is
 * created later, explicit mode changes for what is already there. restrictTree handles the root by
 * path, then opens it and passes the descriptor to restrictBelow, which recurses relative to open
 * folders. A failed mode change or open does not stop the rest of the walk; its path is reported
 * when the caller gives a list.
 */
#include "private_files.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace PrivateFiles {

void restrictNewFiles()
{
    ::umask(077);
}

bool makeFolder(const QString &path)
{
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    // The missing part of the path, from the deepest folder up.
    QStringList missing;
    QString at = clean;
    struct stat info {};
    // With only /a present, /a/b/c leaves /a/b and /a/b/c in missing, parents first as mkdir
    // needs. An error other than ENOENT ends the search too.
    while (::stat(QFile::encodeName(at).constData(), &info) != 0 && errno == ENOENT) {
        missing.prepend(at);
        const qsizetype slash = at.lastIndexOf(QLatin1Char('/'));
        if (slash <= 0)
            break;
        at = at.left(slash);
    }
    for (const QString &folder : std::as_const(missing)) {
        const QByteArray name = QFile::encodeName(folder);
        // mkdir's mode passes through the umask, which could take the
        // owner's bits too: a folder made here is set exactly.
        if (::mkdir(name.constData(), 0700) == 0)
            ::chmod(name.constData(), 0700);
        else if (errno != EEXIST) // another process may have made it meanwhile
            return false;
    }
    // mkdir also gives EEXIST for a plain file of that name, so the result rests on finding a
    // folder here.
    return ::stat(QFile::encodeName(clean).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

namespace {
// Walks below an open folder; dirFd is closed here.
int restrictBelow(int dirFd, const QString &path, QStringList *failed)
{
    DIR *dir = ::fdopendir(dirFd);
    // fdopendir takes over dirFd only on success, so the failure path has to close it.
    if (!dir) {
        ::close(dirFd);
        if (failed)
            failed->append(path);
        return 0;
    }
    int changed = 0;
    const uid_t me = ::geteuid();
    while (const dirent *entry = ::readdir(dir)) {
        const char *name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        struct stat info {};
        if (::fstatat(dirFd, name, &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISLNK(info.st_mode) || info.st_uid != me)
            continue;
        const QString child = path + QLatin1Char('/') + QFile::decodeName(name);
        if ((info.st_mode & 077) != 0) {
            // The mask keeps the owner's bits and the set-id and sticky bits: 01777 becomes 01700.
            if (::fchmodat(dirFd, name, info.st_mode & 07700, 0) == 0)
                ++changed;
            else if (failed)
                failed->append(child);
        }
        if (S_ISDIR(info.st_mode)) {
            // O_NOFOLLOW makes the open fail if the name has become a link since fstatat looked at
            // it.
            const int childFd = ::openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (childFd >= 0)
                changed += restrictBelow(childFd, child, failed);
            else if (failed)
                failed->append(child);
        }
    }
    ::closedir(dir); // closes dirFd
    return changed;
}
} // namespace

int restrictTree(const QString &root, QStringList *failed)
{
    const QByteArray name = QFile::encodeName(root);
    struct stat info {};
    // lstat sees a link as itself, so a root that is a link gives 0, with nothing added to failed.
    if (::lstat(name.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
        return 0;
    int changed = 0;
    if ((info.st_mode & 077) != 0) {
        if (::chmod(name.constData(), info.st_mode & 07700) == 0)
            ++changed;
        else if (failed)
            failed->append(root);
    }
    const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (failed)
            failed->append(root);
        return changed;
    }
    return changed + restrictBelow(fd, root, failed);
}

int rightsOfOthers(const QString &path)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    return int(info.st_mode & 077);
}

} // namespace PrivateFiles
