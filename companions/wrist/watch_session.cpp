/*
 * Runs the watch's socket as a small state machine driven by Qt signals. Bytes gather in m_buffer,
 * readLines() cuts them into lines, and dispatch() gives each line to the waiting reply handler
 * or, when none waits, to didReceiveMessage. A message in flight ends in dispatch() or in fail(),
 * and both clear the two handlers and stop the reply timer.
 */
#include "watch_session.h"
#include "base/log_categories.h"

#include "base/watch_socket.h"

#include <QDebug>

WatchSession::WatchSession(const QString &socketName, QObject *parent) : QObject(parent), m_name(socketName)
{
    m_retry.setInterval(2000);
    m_replyLimit.setInterval(5000);
    m_replyLimit.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, [this] {
        // The timer keeps repeating, so a tick during an attempt still under way must not start
        // another.
        if (m_socket.state() == QLocalSocket::UnconnectedState)
            m_socket.connectToServer(m_name);
    });
    connect(&m_replyLimit, &QTimer::timeout, this, [this] { fail(QStringLiteral("no reply in time")); });
    connect(&m_socket, &QLocalSocket::connected, this, [this] {
        // Only a host of this user is talked to.
        if (!socketPeerIsThisUser(m_socket.socketDescriptor())) {
            qCWarning(lcWatch).noquote() << "WatchSession: the process on" << m_name << "runs as another user, left";
            m_socket.abort();
            m_retry.start();
            return;
        }
        m_retry.stop();
        // Half a line left from the last connection would otherwise be joined to the first line of
        // this one.
        m_buffer.clear();
        m_skipping = false;
        emit activationDidComplete();
    });
    connect(&m_socket, &QLocalSocket::disconnected, this, [this] {
        // Ends a waiting message with its error; when nothing waits, this does no more than stop
        // the timer.
        fail(QStringLiteral("connection lost"));
        m_retry.start();
    });
    connect(&m_socket, &QLocalSocket::errorOccurred, this, [this](QLocalSocket::LocalSocketError) {
        if (m_socket.state() != QLocalSocket::ConnectedState)
            m_retry.start(); // the host is absent: try again later
    });
    connect(&m_socket, &QLocalSocket::readyRead, this, &WatchSession::readLines);
}

WatchSession::~WatchSession()
{
    // The socket outlives the timers: nothing it says while closing is heard.
    m_socket.disconnect(this);
    m_socket.abort();
}

void WatchSession::activate()
{
    m_socket.connectToServer(m_name);
}

void WatchSession::sendMessage(const QByteArray &json, const ReplyHandler &reply, const ErrorHandler &error)
{
    if (!isConnected() || m_pendingReply) {
        // The error handler runs here, before sendMessage() returns, and the message already in
        // flight is left as it is.
        error(isConnected() ? QStringLiteral("a message is waiting for its reply") : QStringLiteral("not connected"));
        return;
    }
    m_pendingReply = reply;
    m_pendingError = error;
    m_socket.write(json + '\n');
    m_replyLimit.start();
}

void WatchSession::readLines()
{
    m_buffer.append(m_socket.readAll());
    for (;;) {
        const qsizetype end = m_buffer.indexOf('\n');
        if (end < 0) {
            // No newline yet and already too long: the bytes are dropped so the buffer cannot keep
            // growing, and m_skipping remembers that the rest of this line is still to come. The
            // warning appears once per line, however many pieces follow.
            if (m_buffer.size() > kWatchLineLimit) {
                if (!m_skipping)
                    qCWarning(lcWatch, "WatchSession: a line longer than 64 KiB, refused");
                m_skipping = true;
                m_buffer.clear();
            }
            return;
        }
        const QByteArray line = m_buffer.left(end);
        m_buffer.remove(0, end + 1);
        if (std::exchange(m_skipping, false))
            continue; // the end of the line refused above
        // A long line that arrives together with its newline never meets the check above, so its
        // length is tested here too.
        if (line.size() > kWatchLineLimit) {
            qCWarning(lcWatch, "WatchSession: a line longer than 64 KiB, refused");
            continue;
        }
        dispatch(line);
    }
}

void WatchSession::dispatch(const QByteArray &line)
{
    if (m_pendingReply) {
        m_replyLimit.stop();
        // Both handlers are taken out before the call, so the reply handler can itself send the
        // next message without being refused as busy.
        const ReplyHandler reply = std::exchange(m_pendingReply, {});
        m_pendingError = {};
        reply(line);
        return;
    }
    emit didReceiveMessage(line);
}

void WatchSession::fail(const QString &error)
{
    m_replyLimit.stop();
    if (!m_pendingError)
        return;
    // Cleared first for the same reason as in dispatch(): the handler may call sendMessage()
    // again.
    const ErrorHandler handler = std::exchange(m_pendingError, {});
    m_pendingReply = {};
    handler(error);
}
