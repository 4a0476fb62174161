#pragma once

// Holds the process-wide implementation of one platform interface: the
// desktop one, created on first use, unless a test or the host installed
// another with set(). The installed object is not owned.
template <typename Interface, typename Desktop>
class PlatformSlot
{
public:
    static Interface &get()
    {
        if (s_override)
            return *s_override;
        static Desktop *desktop = new Desktop; // lives for the process
        return *desktop;
    }
    static void set(Interface *impl) { s_override = impl; }

private:
    static inline Interface *s_override = nullptr;
};
