/*
 * Finds or makes a directory that only the effective user can enter, builds socket paths in it and
 * checks who is at the other end of a connection. watchSocketName goes through privateSocketPath
 * to privateSocketDir, whose empty string passes up unchanged as the sign of failure. Nothing is
 * cached, so each path asked for checks the directory again.
 */
#include "watch_socket.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Empty when `path` is a directory (not a link) of this user's that no one
// else may enter or write; else why not.
QString whyNotPrivate(const QByteArray &path)
{
    struct stat info{};
    // lstat looks at a link itself, not at its target, so a link to a private directory fails the
    // directory test below.
    if (::lstat(path.constData(), &info) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    if (!S_ISDIR(info.st_mode))
        return QStringLiteral("not a directory");
    if (info.st_uid != ::geteuid())
        return QStringLiteral("owned by another user");
    // 077 covers the group and other bits: 0700 leaves 0 and passes, 0750 leaves 050 and is
    // refused.
    if ((info.st_mode & 077) != 0)
        return QStringLiteral("open to other users");
    return {};
}
} // namespace

QString privateSocketDir(QString *error)
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.startsWith('/') && whyNotPrivate(runtime).isEmpty())
        return QFile::decodeName(runtime);

    const QString dir = QDir::tempPath() + QStringLiteral("/sumavel-") + QString::number(::geteuid());
    const QByteArray path = QFile::encodeName(dir);
    // EEXIST is no failure here: a directory that is already there goes through the same checks as
    // a new one.
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) {
        if (error)
            *error = dir + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
        return {};
    }
    // The mode is tested last, so "open to other users" also says that the type and owner tests
    // passed; only then is chmod tried.
    QString why = whyNotPrivate(path);
    // Ours, but made with looser rights (an umask, an earlier version): closed.
    if (why == QLatin1String("open to other users") && ::chmod(path.constData(), 0700) == 0)
        why = whyNotPrivate(path);
    if (!why.isEmpty()) {
        if (error)
            *error = dir + QStringLiteral(": ") + why;
        return {};
    }
    return dir;
}

QString privateSocketPath(const QString &name, QString *error)
{
    const QString dir = privateSocketDir(error);
    return dir.isEmpty() ? QString() : dir + QLatin1Char('/') + name;
}

bool socketPeerIsThisUser(qintptr descriptor)
{
    ucred peer{};
    socklen_t size = sizeof peer;
    const auto fd = int(descriptor);
    if (fd < 0 || ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0)
        return false;
    return peer.uid == ::geteuid();
}

QString watchSocketName(const QString &dataDir, QString *error)
{
    // absolutePath does not resolve links, so both sides must reach the folder by the same path to
    // get the same name.
    const QByteArray hash = QCryptographicHash::hash(QDir(dataDir).absolutePath().toUtf8(), QCryptographicHash::Sha1);
    return privateSocketPath(QStringLiteral("sumavel-watch-") + QString::fromLatin1(hash.toHex().left(12)), error);
}
