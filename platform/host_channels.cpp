/*
 * Counts the listeners of an event stream, so that only the first listen and the last cancel are
 * signalled.
 */
#include "host_channels.h"
#include "desktop/desktop_host_channels.h"
#include "platform_slot.h"

using HostChannelsSlot = PlatformSlot<HostChannels, DesktopHostChannels>;

HostChannels &HostChannels::instance() { return HostChannelsSlot::get(); }
void HostChannels::setInstance(HostChannels *channels) { HostChannelsSlot::set(channels); }

void ChannelEventStream::listen()
{
    if (m_listeners++ == 0)
        emit listenRequested();
}

void ChannelEventStream::cancel()
{
    // A cancel without a listen is ignored; the count never turns negative.
    if (m_listeners == 0)
        return;
    if (--m_listeners == 0)
        emit cancelRequested();
}
