#include "atomic_file.h"

#include "private_files.h"

#include <QDir>
#include <QFileInfo>
#include <atomic>
#include <unistd.h>

namespace {
constexpr QFileDevice::Permissions kPrivate = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
} // namespace

void AtomicFile::faultPoint()
{
    static const int exitAt = qEnvironmentVariableIntValue("SUMAVEL_EXIT_AT_FILE_STEP");
    static std::atomic<int> steps{0};
    if (exitAt > 0 && ++steps == exitAt)
        ::_exit(kFaultExitCode);
}

AtomicFile::AtomicFile(const QString &path, Access access) : m_path(path), m_access(access), m_file(path) {}

AtomicFile::~AtomicFile()
{
    if (m_file.isOpen())
        m_file.cancelWriting();
}

bool AtomicFile::fail(const QString &what)
{
    m_failed = true;
    const QString reason = m_file.errorString();
    m_error = what + QStringLiteral(" ") + m_path
        + (reason.isEmpty() || reason == QLatin1String("Unknown error") ? QString() : QStringLiteral(": ") + reason);
    if (m_file.isOpen())
        m_file.cancelWriting();
    return false;
}

bool AtomicFile::open()
{
    m_error.clear();
    m_failed = false;
    const QString folder = QFileInfo(m_path).absolutePath();
    if (!PrivateFiles::makeFolder(folder)) {
        m_failed = true;
        m_error = QStringLiteral("cannot create the folder ") + folder;
        return false;
    }
    faultPoint();
    // Unbuffered: each write reaches the file system at once and a short
    // write is reported here, not lost in a flush at commit.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail(QStringLiteral("cannot open"));
    // The temporary file takes the place of the target, so its permissions
    // are the ones the target ends up with. QSaveFile gives it those of
    // the file it replaces, or for a new one what the umask leaves.
    if ((m_access == Access::Private || !QFileInfo::exists(m_path)) && !m_file.setPermissions(kPrivate))
        return fail(QStringLiteral("cannot restrict"));
    return true;
}

bool AtomicFile::write(const QByteArray &bytes)
{
    if (m_failed || !m_file.isOpen())
        return false;
    faultPoint();
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 n = m_file.write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0)
            return fail(QStringLiteral("cannot write"));
        done += n;
    }
    if (m_file.error() != QFileDevice::NoError)
        return fail(QStringLiteral("cannot write"));
    return true;
}

bool AtomicFile::commit()
{
    if (m_failed || !m_file.isOpen())
        return false;
    if (m_file.error() != QFileDevice::NoError)
        return fail(QStringLiteral("cannot write"));
    faultPoint();
    if (!m_file.commit()) {
        m_failed = true;
        m_error = QStringLiteral("cannot replace ") + m_path + QStringLiteral(": ") + m_file.errorString();
        return false;
    }
    return true;
}

void AtomicFile::cancel()
{
    if (m_file.isOpen())
        m_file.cancelWriting();
}

bool AtomicFile::write(const QString &path, const QByteArray &bytes, QString *error, Access access)
{
    AtomicFile file(path, access);
    const bool ok = file.open() && file.write(bytes) && file.commit();
    if (!ok && error)
        *error = file.errorString();
    return ok;
}

bool AtomicFile::makePrivate(const QString &path, Existing existing)
{
    QFile file(path);
    // NewOnly: never truncates a path that is there already (or appeared
    // meanwhile).
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kPrivate))
        return file.setPermissions(kPrivate); // exactly, whatever the umask
    const QFileInfo info(path);
    if (!info.exists())
        return false;
    if (existing == Existing::Keep)
        return true;
    return info.isFile() && QFile::setPermissions(path, kPrivate);
}
