/*
 * Slides one row by changing a single fraction, either straight from a drag or through a linear
 * animation that ends at 0 or 1. A drag ends in open() or close(), which start the animation and
 * update the list's open-row mark. The mark is the only link between rows: each row listens for
 * its change and closes itself when the mark names another index.
 */
#include "alarm_swipe_state.h"

#include "alarm_screen_state.h"

#include <QtMath>
#include <algorithm>
#include <cmath>

AlarmSwipeState::AlarmSwipeState(QObject *parent)
    : QObject(parent)
{
    m_animation.setEasingCurve(QEasingCurve::Linear);
    connect(&m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { setFraction(value.toReal()); });
}

void AlarmSwipeState::setIndex(int index)
{
    if (index == m_index)
        return;
    m_index = index;
    emit indexChanged();
}

void AlarmSwipeState::setList(AlarmScreenState *list)
{
    if (list == m_list)
        return;
    // Without this, the former list's mark would go on closing the row.
    disconnect(m_markConnection);
    m_list = list;
    if (list)
        m_markConnection = connect(list, &AlarmScreenState::openRowChanged, this, &AlarmSwipeState::onMarkChanged);
    emit listChanged();
}

void AlarmSwipeState::setRightToLeft(bool rtl)
{
    if (rtl == m_rtl)
        return;
    m_rtl = rtl;
    emit rightToLeftChanged();
    // The sign of offset depends on the direction, and offset is announced through
    // fractionChanged.
    emit fractionChanged();
}

void AlarmSwipeState::setLabelWidth(qreal width)
{
    // A label of 60 gives 90, one of 20 is raised from 50 to 74, and one of 250 is cut from 280 to
    // 200. The result is never zero, so dragBy can divide by it.
    const qreal reveal = std::clamp(width + kLabelPadding, kMinReveal, kMaxReveal);
    if (width == m_labelWidth && reveal == m_revealWidth)
        return;
    m_labelWidth = width;
    m_revealWidth = reveal;
    emit revealWidthChanged();
    emit fractionChanged();
}

void AlarmSwipeState::setFraction(qreal fraction)
{
    fraction = std::clamp(fraction, 0.0, 1.0);
    // qFuzzyCompare is of no use when one side is 0, so both sides are shifted by 1.
    if (qFuzzyCompare(1 + fraction, 1 + m_fraction))
        return;
    m_fraction = fraction;
    emit fractionChanged();
}

void AlarmSwipeState::dragBy(qreal dx)
{
    // A running animation would overwrite the dragged position on its next tick.
    m_animation.stop();
    // Toward the start edge counts positive: left in left-to-right text.
    const qreal towardStart = m_rtl ? dx : -dx;
    setFraction(m_fraction + towardStart / m_revealWidth);
}

void AlarmSwipeState::dragEnd(qreal velocityX)
{
    const qreal towardStart = m_rtl ? velocityX : -velocityX;
    // A fast fling wins over the position: 400 toward the start edge opens a row that is only 0.1
    // open. At 300 or slower the nearer end is taken, and exactly 0.5 closes.
    if (towardStart > kFlingSpeed)
        open();
    else if (towardStart < -kFlingSpeed)
        close();
    else if (m_fraction > 0.5)
        open();
    else
        close();
}

void AlarmSwipeState::open()
{
    animateTo(1);
    if (m_list)
        m_list->setOpenRow(m_index);
}

void AlarmSwipeState::close()
{
    animateTo(0);
    // The mark is cleared only while it names this row, so closing never wipes the mark of another
    // row that has opened since.
    if (m_list && m_list->openRow() == m_index)
        m_list->setOpenRow(-1);
}

void AlarmSwipeState::animateTo(qreal target)
{
    m_animation.stop();
    const qreal distance = std::abs(target - m_fraction);
    if (distance <= 0) {
        setFraction(target);
        return;
    }
    m_animation.setStartValue(m_fraction);
    m_animation.setEndValue(target);
    // The time shrinks with the distance to keep the speed even: from 0.6 to 1 takes 250 x 0.4 =
    // 100 ms.
    m_animation.setDuration(std::max(1, int(std::lround(kFullRangeMs * distance))));
    m_animation.start();
}

void AlarmSwipeState::onMarkChanged()
{
    // A row that has just begun to open may still be at fraction 0, so the animation's target is
    // checked too.
    if (m_list && m_list->openRow() != m_index && (m_fraction > 0 || (animating() && m_animation.endValue().toReal() > 0)))
        animateTo(0);
}
