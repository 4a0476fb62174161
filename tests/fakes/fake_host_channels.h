#pragma once

#include "platform/host_channels.h"

#include <QHash>
#include <QList>
#include <functional>

// Host channels for tests: records every call in order and answers from a
// table of canned replies (a method without one fails as a missing channel).
class FakeHostChannels : public HostChannels
{
    Q_OBJECT
public:
    struct Call
    {
        QString channel;
        QString method;
        QVariant arguments;
    };

    FakeHostChannels() { HostChannels::setInstance(this); }
    ~FakeHostChannels() override { HostChannels::setInstance(nullptr); }

    QCoro::Task<ChannelReply> invokeMethod(QString channel, QString method, QVariant arguments = {}) override;
    ChannelEventStream *eventStream(const QString &channel) override;

    void answer(const QString &channel, const QString &method, const QVariant &value);
    void answerWith(const QString &channel, const QString &method,
                    std::function<ChannelReply(const QVariant &)> handler);
    void fail(const QString &channel, const QString &method, const QString &error);

    QList<Call> calls;
    QStringList methodsCalled(const QString &channel) const;

private:
    QHash<QString, std::function<ChannelReply(const QVariant &)>> m_handlers;
    QHash<QString, ChannelEventStream *> m_streams;
};
