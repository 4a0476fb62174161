#pragma once

#include <QFileSystemWatcher>
#include <QMutex>
#include <QObject>
#include <QTimeZone>

// The system's time zone, looked up once and again only when the system's
// zone changes (its /etc/localtime or /etc/timezone is replaced). While TZ is
// unset the zone's name is put into TZ, so that the C library and Qt convert
// local times without looking at the zone file on every call; a TZ given by
// the user is left alone.
class SystemZone : public QObject
{
    Q_OBJECT
public:
    // Made on first use; make it first on the main thread.
    static SystemZone &instance();

    QTimeZone zone() const;
    // Looks the zone up again (the watcher does it on a change).
    void refresh();

signals:
    // The system's zone changed; local times shown so far may be off.
    void changed();

private:
    SystemZone();
    void watch();

    mutable QMutex m_lock;
    mutable QTimeZone m_zone;
    mutable QByteArray m_tzSeen; // TZ when m_zone was looked up
    bool m_pinned = false; // TZ holds the name put there here
    QFileSystemWatcher m_watcher;
};
