#pragma once

#include <QLocalServer>

class HostServices;

// Answers the watch companion over a local socket. A request is one line
// of JSON ({"action": "getData"}); the answer is one line: the last
// settings dictionary App sent for the watch ({} before the first one).
class WatchServer : public QObject
{
    Q_OBJECT
public:
    WatchServer(HostServices *services, QObject *parent = nullptr);
    bool listen(const QString &name);
    // The socket name for a data directory, shared with the watch.
    static QString socketName(const QString &dataDir);

private:
    HostServices *m_services;
    QLocalServer m_server;
};
