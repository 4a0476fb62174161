#pragma once

// A damped spring from 0 to 1 in closed form (mass, stiffness, damping and
// initial velocity), under-, critically or over-damped. Times in seconds.
class DampedSpring
{
public:
    static constexpr double kTolerance = 1e-3;

    DampedSpring(double mass, double stiffness, double damping, double velocity);

    double position(double t) const;
    double velocity(double t) const;
    // Settled: within the tolerance of 1, and nearly still.
    bool isDone(double t) const;
    bool underDamped() const { return m_kind == Kind::Under; }
    bool overDamped() const { return m_kind == Kind::Over; }

private:
    enum class Kind { Under, Critical, Over };
    Kind m_kind;
    double m_r1 = 0, m_r2 = 0, m_w = 0, m_c1 = 0, m_c2 = 0;
};
