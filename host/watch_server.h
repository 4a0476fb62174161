#pragma once

#include <QList>
#include <QLocalServer>
#include <QPointer>

class HostServices;
class QLocalSocket;

// Answers the watch companion over a local socket in this user's private
// socket folder (base/watch_socket.h); a connection from a process of
// another user is closed at once. Each message is one compact JSON object on one line of at most
// 64 KiB. The watch asks {"action": "getData"} and gets the last settings
// dictionary App sent for the watch, keys in App's order, or
// {"error": "no settings yet"} before the first one; every new dictionary
// App sends is pushed to every connected watch as one line. A watch that
// lets more than kOutputLimit bytes of replies pile up unread is dropped.
class WatchServer : public QObject
{
    Q_OBJECT
public:
    // What may wait unread for one watch before it is dropped.
    static constexpr qint64 kOutputLimit = 1024 * 1024;

    WatchServer(HostServices *services, QObject *parent = nullptr);
    ~WatchServer() override;
    // Listens on the name; false (logged) when it cannot, or when another
    // host answers on it already: a running host keeps its watches.
    bool listen(const QString &name);
    // The socket path for a data directory, shared with the watch; empty
    // (logged) when the private socket folder cannot be used.
    static QString socketName(const QString &dataDir);
    // The watches connected now.
    qsizetype connectedWatches() const { return m_watches.size(); }

private:
    void answer(QLocalSocket *socket);
    void close(QLocalSocket *socket, const char *why);
    // Queues one line for a watch; false when the watch was dropped.
    bool send(QLocalSocket *socket, const QByteArray &line);
    void push();

    HostServices *m_services;
    QLocalServer m_server;
    QList<QPointer<QLocalSocket>> m_watches;
};
