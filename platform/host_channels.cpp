#include "host_channels.h"
#include "desktop/desktop_host_channels.h"
#include "platform_slot.h"

using Slot = PlatformSlot<HostChannels, DesktopHostChannels>;

HostChannels &HostChannels::instance() { return Slot::get(); }
void HostChannels::setInstance(HostChannels *channels) { Slot::set(channels); }

void ChannelEventStream::listen()
{
    if (m_listeners++ == 0)
        emit listenRequested();
}

void ChannelEventStream::cancel()
{
    if (m_listeners == 0)
        return;
    if (--m_listeners == 0)
        emit cancelRequested();
}
