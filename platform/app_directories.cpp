/*
 * Derives the app's folders from one root and creates each when it is asked for. The getters hand
 * back a path even when the folder could not be made; checkUsable() is the step that turns such
 * trouble into a message, by really writing a small file in each data folder. The desktop class
 * supplies the root and moves the caches out of it unless a root was set.
 */
#include "app_directories.h"
#include "platform_slot.h"

#include "base/private_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

using AppDirectoriesSlot = PlatformSlot<AppDirectories, DesktopAppDirectories>;

AppDirectories &AppDirectories::instance() { return AppDirectoriesSlot::get(); }
void AppDirectories::setInstance(AppDirectories *dirs) { AppDirectoriesSlot::set(dirs); }

namespace {
// The app's folders are open to the user only (a folder that is there
// keeps its mode).
QString ensured(const QString &path)
{
    PrivateFiles::makeFolder(path);
    return path;
}
} // namespace

QString AppDirectories::documentsDir() const { return ensured(root() + QStringLiteral("/Documents")); }
QString AppDirectories::supportDir() const { return ensured(root() + QStringLiteral("/Library")); }
QString AppDirectories::temporaryDir() const { return ensured(root() + QStringLiteral("/tmp")); }
// cacheRoot() is virtual, so the desktop's choice of place applies here too. checkUsable() does
// not probe this folder.
QString AppDirectories::cacheDir() const { return ensured(cacheRoot()); }
QString AppDirectories::cacheRoot() const { return root() + QStringLiteral("/Caches"); }

QString DesktopAppDirectories::cacheRoot() const
{
    // A root that was set takes the caches with it: with /x they go to /x/Caches, not to the
    // user's shared cache folder.
    if (!m_root.isEmpty())
        return AppDirectories::cacheRoot();
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/Sumavel");
}

QString DesktopAppDirectories::root() const
{
    if (!m_root.isEmpty())
        return m_root;
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Sumavel");
}

namespace {
// Writes a small file in the folder and removes it: the error, and whether
// it is that of a full disk.
QString probeWrite(const QString &folder, bool *full)
{
    *full = false;
    const QByteArray path = QFile::encodeName(folder + QStringLiteral("/.write-check"));
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    int code = 0;
    if (fd < 0) {
        code = errno;
    } else {
        // Two real bytes are written because creating an empty file can succeed on a disk with no
        // space for data.
        const ssize_t written = ::write(fd, "ok", 2);
        if (written < 0)
            code = errno;
        else if (written != 2)
            code = ENOSPC; // a short write: no room for more
        // Some file systems report a failed write only at close. An earlier error is kept, as it
        // is nearer to the cause.
        if (::close(fd) != 0 && code == 0)
            code = errno;
        ::unlink(path.constData());
    }
    if (code == 0)
        return {};
    *full = code == ENOSPC || code == EDQUOT || code == EFBIG;
    // The code was saved right after the failing call, so the later close and unlink cannot change
    // the reason given.
    return QString::fromLocal8Bit(std::strerror(code));
}
} // namespace

QString AppDirectories::checkUsable(bool *full) const
{
    if (full)
        *full = false;
    const QString base = root();
    QString fullProblem; // a full disk is told only when nothing else is wrong
    // The root comes first, since the other three are made inside it.
    for (const QString &folder : {base, base + QStringLiteral("/Documents"), base + QStringLiteral("/Library"),
                                  base + QStringLiteral("/tmp")}) {
        // A plain file in the folder's place gets its own message, more exact than a failed
        // creation.
        const QFileInfo info(folder);
        if (info.exists() && !info.isDir())
            return QStringLiteral("the data folder %1 cannot be used: %2 is not a folder").arg(base, folder);
        if (!PrivateFiles::makeFolder(folder))
            return QStringLiteral("the data folder %1 cannot be used: cannot create %2").arg(base, folder);
        bool diskFull = false;
        const QString reason = probeWrite(folder, &diskFull);
        if (reason.isEmpty())
            continue;
        const QString problem =
            QStringLiteral("the data folder %1 cannot be used: cannot write in %2 (%3)").arg(base, folder, reason);
        // Any other problem ends the check at once with *full still false. If Documents is on a
        // full disk and Library is not writable, the caller hears of Library.
        if (!diskFull)
            return problem;
        // Later folders on the same full disk would repeat the problem, so the first one is kept.
        if (fullProblem.isEmpty())
            fullProblem = problem;
    }
    if (full)
        *full = !fullProblem.isEmpty();
    return fullProblem;
}
