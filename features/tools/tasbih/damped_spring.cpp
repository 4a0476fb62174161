/*
 * Solves the damped spring equation once in the constructor and then evaluates it for any time.
 * The sign of the discriminant picks the form of the solution, and position and velocity must use
 * the constants in that same form. No state changes between calls, so times may be asked in any
 * order.
 */
#include "damped_spring.h"

#include <cmath>

// With x the distance from the end (x0 = -1) and v0 the initial velocity:
// under-damped x = e^(rt) (c1 cos wt + c2 sin wt), critical x = (c1 + c2 t) e^(rt),
// over-damped x = c1 e^(r1 t) + c2 e^(r2 t).
DampedSpring::DampedSpring(double mass, double stiffness, double damping, double velocity)
{
    const double x0 = -1;
    // Mass 1, stiffness 100 and damping 12 give 144 - 400 = -256: under-damped, with rate -6 and w
    // = 8. At initial velocity 0, c1 = -1 and c2 = -6 / 8 = -0.75.
    const double discriminant = damping * damping - 4 * mass * stiffness;
    if (discriminant == 0) {
        m_kind = Kind::Critical;
        m_r1 = -damping / (2 * mass);
        m_c1 = x0;
        m_c2 = velocity - m_r1 * x0;
    } else if (discriminant > 0) {
        m_kind = Kind::Over;
        m_r1 = (-damping - std::sqrt(discriminant)) / (2 * mass);
        m_r2 = (-damping + std::sqrt(discriminant)) / (2 * mass);
        m_c2 = (velocity - m_r1 * x0) / (m_r2 - m_r1);
        m_c1 = x0 - m_c2;
    } else {
        m_kind = Kind::Under;
        m_r1 = -damping / (2 * mass);
        m_w = std::sqrt(-discriminant) / (2 * mass);
        m_c1 = x0;
        m_c2 = (velocity - m_r1 * x0) / m_w;
    }
}

double DampedSpring::position(double t) const
{
    switch (m_kind) {
    case Kind::Critical:
        return 1 + (m_c1 + m_c2 * t) * std::exp(m_r1 * t);
    case Kind::Over:
        return 1 + m_c1 * std::exp(m_r1 * t) + m_c2 * std::exp(m_r2 * t);
    case Kind::Under:
        return 1 + std::exp(m_r1 * t) * (m_c1 * std::cos(m_w * t) + m_c2 * std::sin(m_w * t));
    }
    return 1;
}

double DampedSpring::velocity(double t) const
{
    switch (m_kind) {
    case Kind::Critical:
        return std::exp(m_r1 * t) * (m_r1 * (m_c1 + m_c2 * t) + m_c2);
    case Kind::Over:
        return m_c1 * m_r1 * std::exp(m_r1 * t) + m_c2 * m_r2 * std::exp(m_r2 * t);
    case Kind::Under: {
        const double e = std::exp(m_r1 * t);
        const double c = std::cos(m_w * t), s = std::sin(m_w * t);
        return e * (m_r1 * (m_c1 * c + m_c2 * s) + m_w * (m_c2 * c - m_c1 * s));
    }
    }
    return 0;
}

bool DampedSpring::isDone(double t) const
{
    // Both tests are needed: an under-damped spring crosses 1 at speed, and stands still for a
    // moment at each turning point away from 1.
    return std::fabs(position(t) - 1) < kTolerance && std::fabs(velocity(t)) < kTolerance;
}
