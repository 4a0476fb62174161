/*
 * Holds how far a swipe row is open, moves it by drag or animation, and runs its delete action. A
 * drag goes through begin, dragTo and release: dragTo turns total translations into steps for
 * moveBy, and release picks the end that animateTo heads for. Changes of the fraction pass through
 * setFraction, which clamps them, and a drag stops a running animation so that the two don't
 * compete.
 */
#include "swipe_to_delete_state.h"

#include "core/screen_result.h"
#include "tools_alert.h"

#include <QEasingCurve>
#include <algorithm>
#include <cmath>

SwipeToDeleteState::SwipeToDeleteState(QObject *parent) : QObject(parent)
{
    m_animation.setDuration(kAnimationMs);
    m_animation.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { setFraction(value.toDouble()); });
}

void SwipeToDeleteState::setLabelWidth(double width)
{
    if (width == m_labelWidth)
        return;
    m_labelWidth = width;
    emit actionWidthChanged();
}

double SwipeToDeleteState::actionWidth() const
{
    if (m_labelWidth < 0)
        return 80;
    // A label of 60 gives 90, one of 20 gives 74 and one of 190 gives 200. The lower bound also
    // keeps the divisor in moveBy above zero.
    return std::clamp(m_labelWidth + 30, 74.0, 200.0);
}

void SwipeToDeleteState::setFraction(double value)
{
    value = std::clamp(value, 0.0, 1.0);
    if (value == m_fraction)
        return;
    m_fraction = value;
    emit fractionChanged();
}

void SwipeToDeleteState::begin()
{
    m_animation.stop();
    m_lastTranslation = 0;
    m_velocity = 0;
    m_sinceMove.start();
}

void SwipeToDeleteState::dragTo(double translation)
{
    const double dx = translation - m_lastTranslation;
    m_lastTranslation = translation;
    const qint64 ms = m_sinceMove.isValid() ? m_sinceMove.restart() : 0;
    // Moves within the same millisecond keep the previous velocity, which avoids dividing by zero;
    // 12 points in 16 ms give 750.
    if (ms > 0)
        m_velocity = dx * 1000.0 / double(ms);
    moveBy(dx);
}

void SwipeToDeleteState::moveBy(double dx)
{
    m_animation.stop();
    // Towards the leading side: left in left-to-right layouts.
    const double towardsLeading = m_rightToLeft ? dx : -dx;
    // With a width of 80 in a left-to-right layout, a dx of -20 opens the row by 0.25.
    setFraction(m_fraction + towardsLeading / actionWidth());
}

bool SwipeToDeleteState::opensOnRelease(double velocity) const
{
    const double v = m_rightToLeft ? -velocity : velocity;
    // A fling outranks the position: -400 opens a row that is only 0.1 open. Slower releases go by
    // the halfway mark.
    if (v < -kFlingVelocity)
        return true;
    if (v > kFlingVelocity)
        return false;
    return m_fraction > 0.5;
}

void SwipeToDeleteState::release(double velocity)
{
    if (std::isnan(velocity))
        velocity = m_velocity;
    animateTo(opensOnRelease(velocity) ? 1 : 0);
}

void SwipeToDeleteState::animateTo(double target)
{
    m_animation.stop();
    if (m_fraction == target)
        return;
    m_animation.setStartValue(m_fraction);
    m_animation.setEndValue(target);
    m_animation.start();
}

void SwipeToDeleteState::reset()
{
    m_animation.stop();
    setFraction(0);
}

void SwipeToDeleteState::runDelete(const QJSValue &action)
{
    if (m_deleting || !action.isCallable())
        return;
    m_deleting = true;
    emit deletingChanged();
    const QJSValue pending = action.call();
    auto *result = qobject_cast<ScreenResult *>(pending.toQObject());
    // A result that is already done is finished here, since waiting for its completion could leave
    // the row deleting forever. Any other return value counts as finished too.
    if (!result || result->done()) {
        finishDelete();
        return;
    }
    // The row may go before the delete completes: the connection goes with it.
    connect(result, &ScreenResult::completed, this, &SwipeToDeleteState::finishDelete, Qt::SingleShotConnection);
}

void SwipeToDeleteState::askDelete(QQuickItem *context, const QJSValue &action)
{
    if (!m_deleting && action.isCallable())
        confirmThenDelete(context, action);
}

QCoro::Task<void> SwipeToDeleteState::confirmThenDelete(QPointer<QQuickItem> context, QJSValue action)
{
    QPointer<SwipeToDeleteState> self(this);
    const bool confirmed = co_await confirmDelete(context);
    // The row or the context may have gone while the question was open. runDelete tests m_deleting
    // again, as another delete may have started meanwhile.
    if (self && confirmed && context)
        runDelete(action);
}

void SwipeToDeleteState::finishDelete()
{
    m_deleting = false;
    emit deletingChanged();
    reset();
}
