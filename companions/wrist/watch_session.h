#pragma once

#include <QByteArray>
#include <QLocalSocket>
#include <QObject>
#include <QTimer>
#include <functional>

// The watch's end of the phone-watch exchange: a local socket to the host,
// one compact JSON object per line of at most 64 KiB. It connects when
// activated and, while the host is absent, tries again every two seconds.
// Every connection made is an activation. A line that is not the reply to
// the message in flight is a message the phone pushed.
class WatchSession : public QObject
{
    Q_OBJECT
public:
    using ReplyHandler = std::function<void(const QByteArray &reply)>;
    using ErrorHandler = std::function<void(const QString &error)>;

    explicit WatchSession(const QString &socketName, QObject *parent = nullptr);
    // Closes the connection without running a handler.
    ~WatchSession() override;

    // Starts connecting; called once.
    void activate();
    bool isConnected() const { return m_socket.state() == QLocalSocket::ConnectedState; }

    // Sends one message; exactly one of the handlers runs: the reply when
    // the next line comes within the reply limit, otherwise the error
    // (not connected, time-out, connection lost). One message at a time: a
    // second one while the first waits fails at once.
    void sendMessage(const QByteArray &json, const ReplyHandler &reply, const ErrorHandler &error);

    void setRetryInterval(int ms) { m_retry.setInterval(ms); }
    void setReplyLimit(int ms) { m_replyLimit.setInterval(ms); }

signals:
    // A connection to the host was made.
    void activationDidComplete();
    // A line the host pushed (not a reply), with its newline removed.
    void didReceiveMessage(const QByteArray &message);

private:
    void readLines();
    void dispatch(const QByteArray &line);
    void fail(const QString &error);

    QLocalSocket m_socket;
    QString m_name;
    QTimer m_retry;
    QTimer m_replyLimit;
    QByteArray m_buffer;
    bool m_skipping = false; // inside a line that was too long
    ReplyHandler m_pendingReply;
    ErrorHandler m_pendingError;
};
