#pragma once

#include <QString>

// The device's haptic engine: one short impact of a given strength.
class Haptics
{
public:
    enum class Impact { Light, Medium, Heavy };

    virtual ~Haptics() = default;
    virtual void impact(Impact strength) = 0;

    static void lightImpact() { instance().impact(Impact::Light); }
    static void mediumImpact() { instance().impact(Impact::Medium); }
    static void heavyImpact() { instance().impact(Impact::Heavy); }

    // "light", "medium", "heavy".
    static QString name(Impact strength);

    static Haptics &instance();
    static void setInstance(Haptics *haptics); // nullptr restores the desktop one
};

// Desktop: no motor; every impact is one log line ("Haptics: heavy").
class DesktopHaptics : public Haptics
{
public:
    void impact(Impact strength) override;
};
