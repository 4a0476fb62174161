/*
 * Plays the host side of the channels from a table of handlers keyed by channel and method.
 * answer(), answerWith() and fail() each store a function there, so the last one set for a method
 * wins. A call is recorded before the lookup, which means calls without a handler show up in the
 * record as well.
 */
#include "fake_host_channels.h"

namespace {
// Channel "a" and method "b" give the key "a#b".
QString keyOf(const QString &channel, const QString &method) { return channel + QLatin1Char('#') + method; }
} // namespace

QCoro::Task<ChannelReply> FakeHostChannels::invokeMethod(QString channel, QString method, QVariant arguments)
{
    calls.append({channel, method, arguments});
    const auto it = m_handlers.constFind(keyOf(channel, method));
    if (it == m_handlers.cend())
        co_return ChannelReply::missingMethod(channel, method);
    co_return (*it)(arguments);
}

ChannelEventStream *FakeHostChannels::eventStream(const QString &channel)
{
    // A reference to the hash slot: a new channel starts as null and is filled below, so later
    // requests for that channel get the same stream object.
    auto *&stream = m_streams[channel];
    if (!stream)
        stream = new ChannelEventStream(this);
    return stream;
}

void FakeHostChannels::answer(const QString &channel, const QString &method, const QVariant &value)
{
    m_handlers.insert(keyOf(channel, method), [value](const QVariant &) { return ChannelReply{value, {}}; });
}

void FakeHostChannels::answerWith(const QString &channel, const QString &method,
                                  std::function<ChannelReply(const QVariant &)> handler)
{
    m_handlers.insert(keyOf(channel, method), std::move(handler));
}

void FakeHostChannels::fail(const QString &channel, const QString &method, const QString &error)
{
    m_handlers.insert(keyOf(channel, method), [error](const QVariant &) { return ChannelReply::failure(error); });
}

QStringList FakeHostChannels::methodsCalled(const QString &channel) const
{
    QStringList out;
    for (const Call &c : calls)
        if (c.channel == channel)
            out << c.method;
    return out;
}
