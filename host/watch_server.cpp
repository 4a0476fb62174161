#include "watch_server.h"
#include "base/log_categories.h"

#include "host_services.h"

#include "base/watch_socket.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>

WatchServer::WatchServer(HostServices *services, QObject *parent) : QObject(parent), m_services(services)
{
    connect(m_services, &HostServices::watchSettingsChanged, this, &WatchServer::push);
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server.nextPendingConnection()) {
            if (!socketPeerIsThisUser(socket->socketDescriptor())) {
                qCWarning(lcHost, "WatchServer: a connection from another user, closed");
                socket->abort();
                socket->deleteLater();
                continue;
            }
            m_watches.append(socket);
            connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
                m_watches.removeAll(socket);
                socket->deleteLater();
            });
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] { answer(socket); });
        }
    });
}

WatchServer::~WatchServer()
{
    // The connections die with m_server, after m_watches is gone: their
    // disconnect handlers must not reach the list then.
    for (const QPointer<QLocalSocket> &socket : std::as_const(m_watches)) {
        if (socket)
            socket->disconnect(this);
    }
    m_watches.clear();
}

void WatchServer::answer(QLocalSocket *socket)
{
    while (socket->canReadLine()) {
        const QByteArray line = socket->readLine(kWatchLineLimit + 2);
        if (!line.endsWith('\n')) {
            close(socket, "a request longer than 64 KiB");
            return;
        }
        const QJsonObject request = QJsonDocument::fromJson(line).object();
        QByteArray reply;
        if (request.value(QStringLiteral("action")).toString() != QLatin1String("getData"))
            reply = "{\"error\":\"unknown action\"}\n";
        else if (!m_services->hasWatchSettings())
            reply = "{\"error\":\"no settings yet\"}\n";
        else
            reply = m_services->watchSettingsJson() + '\n';
        if (!send(socket, reply))
            return;
    }
    if (socket->bytesAvailable() > kWatchLineLimit)
        close(socket, "a request longer than 64 KiB"); // a line that never ends
}

bool WatchServer::send(QLocalSocket *socket, const QByteArray &line)
{
    // The socket keeps what the watch has not read yet: a watch that asks
    // and never reads would make it grow without end.
    if (socket->bytesToWrite() + line.size() > kOutputLimit) {
        close(socket, "a watch left more than 1 MiB of replies unread");
        return false;
    }
    socket->write(line);
    return true;
}

void WatchServer::close(QLocalSocket *socket, const char *why)
{
    qCWarning(lcHost, "WatchServer: %s, connection closed", why);
    // Not from inside the socket's own read notification: later, and
    // nothing more is read from it or sent to it meanwhile.
    m_watches.removeAll(socket);
    disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
    QMetaObject::invokeMethod(socket, &QLocalSocket::abort, Qt::QueuedConnection);
}

void WatchServer::push()
{
    const QByteArray line = m_services->watchSettingsJson() + '\n';
    const QList<QPointer<QLocalSocket>> watches = m_watches;
    for (const QPointer<QLocalSocket> &socket : watches)
        if (socket && socket->state() == QLocalSocket::ConnectedState)
            send(socket, line);
}

QString WatchServer::socketName(const QString &dataDir)
{
    QString error;
    const QString name = watchSocketName(dataDir, &error);
    if (name.isEmpty())
        qCWarning(lcHost).noquote() << "WatchServer: no private folder for the watch socket:" << error;
    return name;
}

bool WatchServer::listen(const QString &name)
{
    if (name.isEmpty())
        return false; // socketName() said why
    // A socket file nobody answers on is what a killed host left; one that
    // answers belongs to a running host of this user and is left alone.
    QLocalSocket probe;
    probe.connectToServer(name);
    if (probe.waitForConnected(1000) && socketPeerIsThisUser(probe.socketDescriptor())) {
        qCWarning(lcHost).noquote() << "WatchServer: another host answers the watch on" << name << "already";
        return false;
    }
    probe.abort();
    QLocalServer::removeServer(name);
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server.listen(name)) {
        qCWarning(lcHost).noquote() << "WatchServer: cannot listen on" << name << m_server.errorString();
        return false;
    }
    return true;
}
