/*
 * Keeps one host process per data folder and lets later launches pass it their requests. The
 * running side calls tryLock() and, once that returns Taken, listen(). Each connection then goes
 * through serve(), which checks the peer and reads one line, and accept(), which answers and emits
 * requested(). The launching side needs no instance: handOver() derives the same socket name from
 * the folder, sends one line and blocks for the answer. Both sides depend on socketName() giving
 * the same result for the same folder.
 */
#include "instance_guard.h"
#include "base/log_categories.h"
#include "base/watch_socket.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>


InstanceGuard::InstanceGuard(const QString &dataDir, QObject *parent)
    : QObject(parent), m_dataDir(QDir(dataDir).absolutePath())
{
    // One signal may stand for several queued connections, so the queue is drained each time.
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server.nextPendingConnection())
            serve(socket);
    });
}

InstanceGuard::~InstanceGuard()
{
    // The server closes before the lock is dropped. In the other order a new host could take the
    // lock and bind the same name, and this close would then remove its socket file.
    m_server.close();
    if (m_fd >= 0)
        ::close(m_fd); // drops the lock
}

QString InstanceGuard::lockPath(const QString &dataDir)
{
    return QDir(dataDir).absoluteFilePath(QStringLiteral("host.lock"));
}

QString InstanceGuard::socketName(const QString &dataDir, QString *error)
{
    // The path is made absolute first, so a relative and an absolute spelling of a folder share
    // one name. The hash keeps the name's length fixed however long the path is.
    const QByteArray hash = QCryptographicHash::hash(QDir(dataDir).absolutePath().toUtf8(), QCryptographicHash::Sha1);
    return privateSocketPath(QStringLiteral("sumavel-host-") + QString::fromLatin1(hash.toHex().left(12)), error);
}

InstanceGuard::Lock InstanceGuard::tryLock(QString *error)
{
    // A second open of the file would conflict with our own flock, since the lock belongs to the
    // open file and not to the process; the guard would report itself as Busy.
    if (m_fd >= 0)
        return Lock::Taken;
    const QByteArray path = QFile::encodeName(lockPath(m_dataDir));
    // Close-on-exec: a program the host starts must not keep the lock alive.
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        if (error)
            *error = QStringLiteral("cannot open %1: %2").arg(QFile::decodeName(path), QString::fromLocal8Bit(std::strerror(errno)));
        return Lock::Failed;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved at once because close() may overwrite errno.
        const int code = errno;
        ::close(fd);
        // Another holder is an expected outcome, so error is left untouched.
        if (code == EWOULDBLOCK)
            return Lock::Busy;
        if (error)
            *error = QStringLiteral("cannot lock %1: %2").arg(QFile::decodeName(path), QString::fromLocal8Bit(std::strerror(code)));
        return Lock::Failed;
    }
    m_fd = fd;
    return Lock::Taken;
}

// Call only after tryLock() returned Taken: the socket file under this name is removed without
// checking whether a host still uses it.
bool InstanceGuard::listen(QString *error)
{
    const QString name = socketName(m_dataDir, error);
    if (name.isEmpty())
        return false;
    // Holding the lock, this host is the folder's only one: a socket file
    // left there is a killed host's.
    QLocalServer::removeServer(name);
    // Has to be set before listen(), which applies it when it creates the socket.
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server.listen(name)) {
        if (error)
            *error = QStringLiteral("cannot listen on %1: %2").arg(name, m_server.errorString());
        return false;
    }
    return true;
}

void InstanceGuard::reply(QLocalSocket *socket, const QByteArray &line)
{
    socket->write(line + '\n');
    socket->disconnectFromServer(); // after what was written has gone out
}

void InstanceGuard::serve(QLocalSocket *socket)
{
    // Deleting the socket also deletes its child timer and drops the connections made below.
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    if (!socketPeerIsThisUser(socket->socketDescriptor())) {
        qCWarning(lcHost, "InstanceGuard: a connection from another user, closed");
        socket->abort();
        socket->deleteLater();
        return;
    }
    // A launch that connects and says nothing is not waited for long.
    auto *patience = new QTimer(socket);
    patience->setSingleShot(true);
    connect(patience, &QTimer::timeout, socket, [socket] { socket->abort(); });
    // Ten seconds for the whole line: partial data does not restart the timer.
    patience->start(10000);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket, patience] {
        // A line may arrive in pieces; without a newline yet, return and wait for the next
        // readyRead.
        if (!socket->canReadLine()) {
            if (socket->bytesAvailable() > kLineLimit) {
                qCWarning(lcHost, "InstanceGuard: a request longer than 64 KiB, connection closed");
                // Later data must not trigger a second answer. The timer keeps running here, so a
                // peer that lingers is still cut off.
                disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
                reply(socket, R"({"error":"the request is too long"})");
            }
            return;
        }
        // One request per connection: anything after the first line is ignored.
        disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
        patience->stop();
        QJsonParseError parseError{};
        const QJsonDocument doc = QJsonDocument::fromJson(socket->readLine(kLineLimit + 2), &parseError);
        if (parseError.error != QJsonParseError::NoError || !doc.isObject()) {
            qCWarning(lcHost, "InstanceGuard: a request that is not a JSON object, refused");
            reply(socket, R"({"error":"not a request"})");
            return;
        }
        accept(socket, doc.object());
    });
}

void InstanceGuard::accept(QLocalSocket *socket, const QJsonObject &request)
{
    const QJsonValue id = request.value(QStringLiteral("id"));
    // Only an absent id counts as none; {"id":null} goes on to the check below and is refused.
    if (id.isUndefined()) {
        reply(socket, R"({"ok":true})");
        emit requested(request);
        return;
    }
    const QString name = id.toString();
    if (!id.isString() || name.isEmpty() || name.size() > kIdLimit) {
        qCWarning(lcHost, "InstanceGuard: a request whose id is not a text of 1 to 64 characters, refused");
        reply(socket, R"({"error":"the request id is not a text of 1 to 64 characters"})");
        return;
    }
    reply(socket, QJsonDocument(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("id"), name}})
                      .toJson(QJsonDocument::Compact));
    // Sent again by a launch that missed the answer: served already.
    if (m_servedIds.contains(name))
        return;
    // Recorded before the signal, so a repeat arriving while a slot runs an event loop is already
    // recognised.
    m_servedIds.append(name);
    // The 257th id pushes out the first, which would be served again if it came back.
    if (m_servedIds.size() > kRememberedIds)
        m_servedIds.removeFirst();
    emit requested(request);
}

// Makes a single attempt. An empty result does not prove the request went unserved, as the answer
// alone may have been lost; a retry should therefore keep the same id.
std::optional<QJsonObject> InstanceGuard::handOver(const QString &dataDir, const QJsonObject &request, int timeoutMs,
                                                   QString *error)
{
    auto fail = [error](const QString &message) {
        if (error)
            *error = message;
        return std::optional<QJsonObject>();
    };
    // One deadline covers all the steps: with 3000 ms, a connect that takes 1000 leaves 2000 for
    // writing and the answer.
    const QDeadlineTimer deadline(timeoutMs);
    QString where;
    const QString name = socketName(dataDir, &where);
    if (name.isEmpty())
        return fail(where);
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(int(deadline.remainingTime())))
        return fail(socket.errorString());
    if (!socketPeerIsThisUser(socket.socketDescriptor()))
        return fail(QStringLiteral("the socket %1 belongs to another user").arg(socket.fullServerName()));
    socket.write(QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n');
    if (!socket.waitForBytesWritten(int(deadline.remainingTime())))
        return fail(socket.errorString());
    // A host that is busy (starting, or stopped for a while) reads the
    // request when it gets to it: the answer is waited for on this
    // connection, which only the host's end closes.
    while (!socket.canReadLine()) {
        // Tested only when no full line is buffered, so an answer that arrives together with the
        // close is still read.
        if (socket.state() != QLocalSocket::ConnectedState)
            return fail(QStringLiteral("the host closed the connection without an answer"));
        if (deadline.hasExpired())
            return fail(QStringLiteral("no answer"));
        // The result is not needed: a timeout or a close is caught by the checks on the next pass.
        socket.waitForReadyRead(int(deadline.remainingTime()));
        if (socket.bytesAvailable() > kLineLimit)
            return fail(QStringLiteral("an answer too long"));
    }
    const QJsonDocument answer = QJsonDocument::fromJson(socket.readLine(kLineLimit + 2));
    if (!answer.isObject())
        return fail(QStringLiteral("an answer that is not a JSON object"));
    // A host of an earlier version acknowledges without repeating the id.
    if (const QJsonValue id = answer.object().value(QStringLiteral("id"));
        !id.isUndefined() && id != request.value(QStringLiteral("id")))
        return fail(QStringLiteral("an answer to another request"));
    // A refusal such as {"error":"..."} is returned here too, so the caller must look for "ok".
    return answer.object();
}
