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
    m_target += shortest(angle - m_target);
    emit targetChanged();
}
