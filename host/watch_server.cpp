#include "watch_server.h"

#include "host_services.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>

WatchServer::WatchServer(HostServices *services, QObject *parent) : QObject(parent), m_services(services)
{
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server.nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
                while (socket->canReadLine()) {
                    const QByteArray line = socket->readLine(64 * 1024);
                    const QJsonObject request = QJsonDocument::fromJson(line).object();
                    if (request.value(QStringLiteral("action")).toString() == QLatin1String("getData"))
                        socket->write(m_services->watchSettingsJson() + '\n');
                    else
                        socket->write("{\"error\":\"unknown action\"}\n");
                }
                if (socket->bytesAvailable() > 64 * 1024)
                    socket->abort(); // a line that never ends
            });
        }
    });
}

QString WatchServer::socketName(const QString &dataDir)
{
    const QByteArray hash = QCryptographicHash::hash(QDir(dataDir).absolutePath().toUtf8(), QCryptographicHash::Sha1);
    return QStringLiteral("sumavel-watch-") + QString::fromLatin1(hash.toHex().left(12));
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
