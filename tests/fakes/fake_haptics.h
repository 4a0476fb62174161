#pragma once

#include "platform/haptics.h"

#include <QStringList>

// Records every impact by name ("light", "medium", "heavy"), in order.
class FakeHaptics : public Haptics
{
public:
    FakeHaptics() { Haptics::setInstance(this); }
    ~FakeHaptics() override { Haptics::setInstance(nullptr); }

    void impact(Impact strength) override { impacts.append(name(strength)); }

    QStringList impacts;
};
