#include "system_zone.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QThread>
#include <QMutexLocker>
#include <ctime>

namespace {
const QStringList kZoneFiles{QStringLiteral("/etc/localtime"), QStringLiteral("/etc/timezone")};
}

SystemZone &SystemZone::instance()
{
    static SystemZone zone;
    return zone;
}

SystemZone::SystemZone()
{
    m_pinned = qEnvironmentVariableIsEmpty("TZ");
    refresh();
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &SystemZone::refresh);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &SystemZone::refresh);
}

QTimeZone SystemZone::zone() const
{
    QMutexLocker locker(&m_lock);
    // TZ set by someone else since (a test, a child's environment) wins.
    const QByteArray tz = qgetenv("TZ");
    if (tz != m_tzSeen) {
        m_tzSeen = tz;
        m_zone = QTimeZone::systemTimeZone();
    }
    return m_zone;
}

void SystemZone::refresh()
{
    QTimeZone zone;
    {
        // A TZ put there by someone else since is theirs to keep.
        QMutexLocker locker(&m_lock);
        if (m_pinned && m_zone.isValid() && qgetenv("TZ") != m_tzSeen)
            m_pinned = false;
    }
    if (m_pinned) {
        // Look at the files again, then keep the name found for later calls.
        qunsetenv("TZ");
        tzset();
        const QByteArray id = QTimeZone::systemTimeZoneId();
        zone = QTimeZone(id);
        if (!id.isEmpty() && zone.isValid())
            qputenv("TZ", id);
        tzset();
    } else {
        zone = QTimeZone::systemTimeZone();
    }
    bool changedZone = false;
    {
        QMutexLocker locker(&m_lock);
        changedZone = m_zone.isValid() && m_zone != zone;
        m_zone = zone;
        m_tzSeen = qgetenv("TZ");
    }
    watch();
    if (changedZone)
        emit changed();
}

// The files are usually replaced rather than written, which ends a watch on
// them: their folder is watched too, and the files again after each change.
void SystemZone::watch()
{
    // Only a thread with an event loop of the application can watch.
    if (!QCoreApplication::instance() || QThread::currentThread() != QCoreApplication::instance()->thread())
        return;
    for (const QString &file : kZoneFiles) {
        if (!m_watcher.files().contains(file) && QFileInfo::exists(file))
            m_watcher.addPath(file);
    }
    const QString folder = QStringLiteral("/etc");
    if (!m_watcher.directories().contains(folder) && QFileInfo(folder).isDir())
        m_watcher.addPath(folder);
}
