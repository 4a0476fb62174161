#pragma once

#include <QObject>
#include <QVariant>
#include <qcoro/qcorotask.h>

// Why a channel call failed.
enum class HostChannelError {
    None,
    Failed,        // the host's handler failed
    MissingMethod, // the host does not answer this channel or method
};

// One answer of the host shell to a method call. A failed call carries an
// error text and its kind; a null value means the host gave no answer.
struct ChannelReply
{
    QVariant value;
    QString error;
    HostChannelError kind = HostChannelError::None;

    bool ok() const { return error.isEmpty(); }
    bool isMissingMethod() const { return kind == HostChannelError::MissingMethod; }
    static ChannelReply failure(const QString &error) { return {QVariant(), error, HostChannelError::Failed}; }
    // "HostChannelError::MissingMethod: no method <method> on channel <channel>"
    static ChannelReply missingMethod(const QString &channel, const QString &method)
    {
        return {QVariant(),
                QStringLiteral("HostChannelError::MissingMethod: no method %1 on channel %2").arg(method, channel),
                HostChannelError::MissingMethod};
    }
};

// The event stream of one channel (headings on "sumavel/compass"). Events
// and errors arrive as signals; the host starts producing when the first
// listener subscribes and stops when the last one leaves.
class ChannelEventStream : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    void listen();
    void cancel();
    int listeners() const { return m_listeners; }

signals:
    void event(const QVariant &data);
    void error(const QString &message);
    void listenRequested();
    void cancelRequested();

private:
    int m_listeners = 0;
};

// The named channels the native host shell answers. Calls carry texts,
// numbers, booleans, lists, maps and byte arrays as QVariant values.
class HostChannels : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~HostChannels() override = default;

    // app -> host
    virtual QCoro::Task<ChannelReply> invokeMethod(QString channel, QString method,
                                                   QVariant arguments = {}) = 0;
    virtual ChannelEventStream *eventStream(const QString &channel) = 0;

    static HostChannels &instance();
    static void setInstance(HostChannels *channels);

signals:
    // host -> app (for example "sumavel/shortcuts" "open")
    void methodCalled(const QString &channel, const QString &method, const QVariant &arguments);
};
