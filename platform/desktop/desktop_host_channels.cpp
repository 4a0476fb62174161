/*
 * Keeps handlers and event streams in two hash tables, so calls by channel and method name are
 * answered within the process. A handler must be registered before invokeMethod looks it up; calls
 * the other way leave as the methodCalled signal.
 */
#include "desktop_host_channels.h"

namespace {
QString keyOf(const QString &channel, const QString &method)
{
    return channel + QLatin1Char('#') + method;
}
} // namespace

QCoro::Task<ChannelReply> DesktopHostChannels::invokeMethod(QString channel, QString method,
                                                            QVariant arguments)
{
    const auto it = m_handlers.constFind(keyOf(channel, method));
    if (it == m_handlers.cend())
        co_return ChannelReply::missingMethod(channel, method);
    co_return (*it)(arguments);
}

ChannelEventStream *DesktopHostChannels::eventStream(const QString &channel)
{
    // A reference to the table's own slot: a new channel starts as null, and the assignment below
    // stores the stream for later calls.
    auto *&stream = m_streams[channel];
    if (!stream)
        stream = new ChannelEventStream(this);
    return stream;
}

void DesktopHostChannels::registerMethod(const QString &channel, const QString &method, Handler handler)
{
    m_handlers.insert(keyOf(channel, method), std::move(handler));
}

bool DesktopHostChannels::hasMethod(const QString &channel, const QString &method) const
{
    return m_handlers.contains(keyOf(channel, method));
}

void DesktopHostChannels::callApp(const QString &channel, const QString &method, const QVariant &arguments)
{
    emit methodCalled(channel, method, arguments);
}
