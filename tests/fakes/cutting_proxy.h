#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

// A TCP proxy on 127.0.0.1 in front of a local server, for tests of a
// network that fails: it passes bytes both ways, cuts every connection and
// refuses new ones while cut, and holds a request that carries a given
// text for a set time (and what comes after it on its connection). Runs on
// the test's event loop.
class CuttingProxy : public QObject
{
public:
    explicit CuttingProxy(quint16 targetPort, QObject *parent = nullptr);
    ~CuttingProxy() override;

    quint16 port() const { return m_server.serverPort(); }
    // http://127.0.0.1:<port>
    QString baseUrl() const;

    // Closes every open connection; new ones are closed as they come.
    void cut();
    // Passes connections again.
    void restore();
    bool isCut() const { return m_cut; }
    // Holds bytes that contain marker for ms before passing them on (and
    // what follows them on their connection, in order).
    void delayWhen(const QByteArray &marker, int ms);

    // Connections accepted, cut ones included.
    int connections() const { return m_connections; }

private:
    struct Link
    {
        QPointer<QTcpSocket> client;
        QPointer<QTcpSocket> server;
        QByteArray held; // client bytes not sent yet
        bool holding = false;
    };
    void accept();
    void forward(Link *link);
    void close(Link *link);

    quint16 m_target;
    QTcpServer m_server;
    QList<Link *> m_links;
    bool m_cut = false;
    int m_connections = 0;
    QByteArray m_marker;
    int m_markerDelayMs = 0;
};
