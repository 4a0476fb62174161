#pragma once

#include <QJsonObject>
#include <QLocalServer>
#include <QObject>
#include <QString>
#include <QStringList>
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
// digits of the SHA-1 of its absolute path); it lives in this user's private
// socket folder (base/watch_socket.h), and each side checks that the other
// runs as this user. A request is one
// compact JSON object on one line of at most 64 KiB; the host answers
// {"ok":true} or {"error":"..."} on one line and closes.
//
// A request is served once. The later launch names it with an "id" (a text
// of 1 to 64 characters it makes up) and sends it again, with the same id,
// when it heard no answer; the host repeats the id in its answer and
// remembers the ids of the last kRememberedIds requests it served: one of
// them arriving again is acknowledged but not served again. A request
// without an id (an older launch's) is served as it comes.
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
    // Empty (error set) when the private socket folder cannot be used.
    static QString socketName(const QString &dataDir, QString *error = nullptr);

    // The longest request line, newline excluded.
    static constexpr qint64 kLineLimit = 64 * 1024;
    // The longest request id.
    static constexpr qsizetype kIdLimit = 64;
    // How many served requests' ids the host remembers.
    static constexpr qsizetype kRememberedIds = 256;

signals:
    // A later launch's request, accepted and answered already; once per id.
    void requested(const QJsonObject &request);

private:
    void serve(QLocalSocket *socket);
    static void reply(QLocalSocket *socket, const QByteArray &line);
    // Answers a well-formed request, and passes it on unless its id was served.
    void accept(QLocalSocket *socket, const QJsonObject &request);

    QString m_dataDir;
    int m_fd = -1;
    QLocalServer m_server;
    // The ids of the requests served last, the oldest first.
    QStringList m_servedIds;
};
