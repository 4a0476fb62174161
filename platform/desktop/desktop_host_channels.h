#pragma once

#include "../host_channels.h"

#include <QHash>
#include <functional>

// The in-process channel registry of the desktop build: the host registers
// a handler for every method it answers, and feeds event streams. A method
// nobody registered fails as a missing channel would on a phone.
class DesktopHostChannels : public HostChannels
{
    Q_OBJECT
public:
    using Handler = std::function<ChannelReply(const QVariant &arguments)>;

    using HostChannels::HostChannels;

    QCoro::Task<ChannelReply> invokeMethod(QString channel, QString method,
                                           QVariant arguments = {}) override;
    ChannelEventStream *eventStream(const QString &channel) override;

    void registerMethod(const QString &channel, const QString &method, Handler handler);
    bool hasMethod(const QString &channel, const QString &method) const;
    // The host calls into the app.
    void callApp(const QString &channel, const QString &method, const QVariant &arguments = {});

private:
    QHash<QString, Handler> m_handlers; // "channel#method"
    QHash<QString, ChannelEventStream *> m_streams;
};
