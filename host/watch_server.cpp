#include "watch_server.h"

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
            close(socket);
            return;
        }
        const QJsonObject request = QJsonDocument::fromJson(line).object();
        if (request.value(QStringLiteral("action")).toString() != QLatin1String("getData"))
            socket->write("{\"error\":\"unknown action\"}\n");
        else if (!m_services->hasWatchSettings())
            socket->write("{\"error\":\"no settings yet\"}\n");
        else
            socket->write(m_services->watchSettingsJson() + '\n');
    }
    if (socket->bytesAvailable() > kWatchLineLimit)
        close(socket); // a line that never ends
}

void WatchServer::close(QLocalSocket *socket)
{
    qWarning("WatchServer: a request longer than 64 KiB, connection closed");
    // Not from inside the socket's own read notification: later, and
    // nothing more is read from it meanwhile.
    disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
    QMetaObject::invokeMethod(socket, &QLocalSocket::abort, Qt::QueuedConnection);
}

void WatchServer::push()
{
    const QByteArray line = m_services->watchSettingsJson() + '\n';
    for (const QPointer<QLocalSocket> &socket : std::as_const(m_watches))
        if (socket && socket->state() == QLocalSocket::ConnectedState)
            socket->write(line);
}

QString WatchServer::socketName(const QString &dataDir)
{
    return watchSocketName(dataDir);
}

bool WatchServer::listen(const QString &name)
{
    QLocalServer::removeServer(name);
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server.listen(name)) {
        qWarning().noquote() << "WatchServer: cannot listen on" << name << m_server.errorString();
        return false;
    }
    return true;
}
