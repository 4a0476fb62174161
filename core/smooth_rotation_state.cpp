/*
 * Accumulates shortest turns into an unbounded target angle. Both setters lead to follow(), once
 * componentComplete() has aligned the target with the first angle.
 */
#include "smooth_rotation_state.h"

#include <cmath>

double SmoothRotationState::shortest(double d)
{
    double r = std::fmod(d + kPi, kTwoPi);
    if (r < 0)
        r += kTwoPi;
    if (r >= kTwoPi) // fmod of a tiny negative plus 2 pi may round up to 2 pi
        r -= kTwoPi;
    return r - kPi;
}

void SmoothRotationState::componentComplete()
{
    m_complete = true;
    m_target = m_angle;
    emit targetChanged();
}

void SmoothRotationState::setAngle(qreal angle)
{
    if (m_angle == angle)
        return;
    m_angle = angle;
    emit angleChanged();
    if (!m_complete) {
        m_target = angle;
        return;
    }
    follow();
}

void SmoothRotationState::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    emit activeChanged();
    if (m_complete)
        follow();
}

void SmoothRotationState::follow()
{
    if (!m_active)
        return;
    const double step = shortest(m_angle - m_target);
    if (std::abs(step) < kMinStep)
        return;
    // Adds the step instead of taking the angle itself: from target 6.1 to angle 0.1 the
    // difference -6.0 becomes about +0.283, so the target goes on to about 6.383.
    m_target += step;
    emit targetChanged();
}
