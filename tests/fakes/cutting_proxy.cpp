/*
 * Sits between a client and the server on the target port and relays bytes both ways, one Link per
 * accepted client. Client bytes are first gathered in the link's held buffer, and forward()
 * empties it once the server side is connected and no delay is running; server bytes go straight
 * back. A link ends in close(), whichever side drops first or when cut() is called.
 */
#include "cutting_proxy.h"

#include <QTimer>

CuttingProxy::CuttingProxy(quint16 targetPort, QObject *parent) : QObject(parent), m_target(targetPort)
{
    connect(&m_server, &QTcpServer::newConnection, this, &CuttingProxy::accept);
    // Port 0 lets the system pick a free port, which port() and baseUrl() then report.
    m_server.listen(QHostAddress::LocalHost, 0);
}

// Connections still open at the end go with their sockets (children).
CuttingProxy::~CuttingProxy() { qDeleteAll(m_links); }

QString CuttingProxy::baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(port()); }

void CuttingProxy::cut()
{
    // Set before the links are closed, because close() reads it to choose abort() over an orderly
    // disconnect.
    m_cut = true;
    // Iterates over a copy, since close() removes each link from m_links.
    const QList<Link *> links = m_links;
    for (Link *link : links)
        close(link);
}

void CuttingProxy::restore() { m_cut = false; }

void CuttingProxy::delayWhen(const QByteArray &marker, int ms)
{
    m_marker = marker;
    m_markerDelayMs = ms;
}

void CuttingProxy::accept()
{
    while (QTcpSocket *client = m_server.nextPendingConnection()) {
        ++m_connections;
        client->setParent(this);
        if (m_cut) {
            client->abort();
            client->deleteLater();
            continue;
        }
        auto *link = new Link;
        link->client = client;
        link->server = new QTcpSocket(this);
        m_links.append(link);
        connect(client, &QTcpSocket::readyRead, this, [this, link] {
            const QByteArray bytes = link->client->readAll();
            // A marker that arrives while the link is already holding starts no second timer; its
            // bytes wait in held and leave with the first.
            if (!m_marker.isEmpty() && bytes.contains(m_marker) && !link->holding) {
                link->holding = true;
                QTimer::singleShot(m_markerDelayMs, this, [this, link] {
                    // The link may have been closed and deleted during the delay, so the pointer
                    // is only compared against the list before it is used.
                    if (!m_links.contains(link))
                        return;
                    link->holding = false;
                    forward(link);
                });
            }
            link->held += bytes;
            forward(link);
        });
        // The client may send before the server side is connected; those bytes stay in held until
        // this signal sends them.
        connect(link->server, &QTcpSocket::connected, this, [this, link] { forward(link); });
        connect(link->server, &QTcpSocket::readyRead, this, [link] {
            if (link->client)
                link->client->write(link->server->readAll());
        });
        connect(client, &QTcpSocket::disconnected, this, [this, link] { close(link); });
        connect(link->server, &QTcpSocket::disconnected, this, [this, link] { close(link); });
        link->server->connectToHost(QHostAddress::LocalHost, m_target);
    }
}

void CuttingProxy::forward(Link *link)
{
    if (link->holding || !link->server || link->server->state() != QAbstractSocket::ConnectedState)
        return;
    if (!link->held.isEmpty()) {
        link->server->write(link->held);
        link->held.clear();
    }
}

void CuttingProxy::close(Link *link)
{
    // Both sockets' disconnected signals and cut() lead here; the first call takes the link off
    // the list and a later one stops at this line.
    if (!m_links.removeOne(link))
        return;
    for (QTcpSocket *socket : {link->client.data(), link->server.data()}) {
        if (!socket)
            continue;
        // The handlers capture link, which is deleted below, and abort() can emit disconnected at
        // once, so they are detached first.
        socket->disconnect(this);
        // Cut: nothing more passes; else what was passed is delivered first.
        if (m_cut)
            socket->abort();
        else
            socket->disconnectFromHost();
        socket->deleteLater();
    }
    delete link;
}
