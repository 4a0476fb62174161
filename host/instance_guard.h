#pragma once

#include <QJsonObject>
#include <QLocalServer>
#include <QObject>
#include <QString>
#include <optional>

class QLocalSocket;

// One host per data folder. The host that holds the folder's lock
// (host.lock in the data folder, an flock the system drops with the
// process, also after kill -9) is the folder's only writer; a later launch
// on the same folder hands what it was started for (a route, a quick
// action, a notification tap, the app's link) to that host over a local
// socket and ends.
//
// The socket's name follows the data folder ("sumavel-host-" and twelve hex
// digits of the SHA-1 of its absolute path); only this user can open it,
// and each side checks that the other runs as this user. A request is one
// compact JSON object on one line of at most 64 KiB; the host answers
// {"ok":true} or {"error":"..."} on one line and closes.
class InstanceGuard : public QObject
{
    Q_OBJECT
public:
    explicit InstanceGuard(const QString &dataDir, QObject *parent = nullptr);
    ~InstanceGuard() override;

    enum class Lock { Taken, Busy, Failed };
    // Takes the folder's lock without waiting. Failed (error set) when the
    // lock file cannot be made or the file system cannot lock.
    Lock tryLock(QString *error = nullptr);
    bool locked() const { return m_fd >= 0; }
    // With the lock: listens for later launches. False (error set) when
    // the socket cannot be made.
    bool listen(QString *error = nullptr);

    // Later launch: hands the request to the host holding the folder and
    // returns its answer; nothing (error set) when no host answered within
    // timeoutMs.
    static std::optional<QJsonObject> handOver(const QString &dataDir, const QJsonObject &request, int timeoutMs,
                                               QString *error = nullptr);

    static QString lockPath(const QString &dataDir);
    static QString socketName(const QString &dataDir);

    // The longest request line, newline excluded.
    static constexpr qint64 kLineLimit = 64 * 1024;

signals:
    // A later launch's request, accepted and answered already.
    void requested(const QJsonObject &request);

private:
    void serve(QLocalSocket *socket);
    static void reply(QLocalSocket *socket, const QByteArray &line);

    QString m_dataDir;
    int m_fd = -1;
    QLocalServer m_server;
};
