/*
 * Hands out the haptic engine in use through a platform slot and supplies the desktop one, whose
 * impacts become log lines.
 */
#include "haptics.h"
#include "base/log_categories.h"
#include "platform_slot.h"

#include <QDebug>

using HapticsSlot = PlatformSlot<Haptics, DesktopHaptics>;

Haptics &Haptics::instance() { return HapticsSlot::get(); }
void Haptics::setInstance(Haptics *haptics) { HapticsSlot::set(haptics); }

QString Haptics::name(Impact strength)
{
    switch (strength) {
    case Impact::Light:
        return QStringLiteral("light");
    case Impact::Medium:
        return QStringLiteral("medium");
    case Impact::Heavy:
        return QStringLiteral("heavy");
    }
    // Reached only by a value outside the enumerators; the name is then a null string.
    return {};
}

void DesktopHaptics::impact(Impact strength)
{
    qCInfo(lcPlatform).noquote() << QStringLiteral("Haptics: ") + name(strength);
}
