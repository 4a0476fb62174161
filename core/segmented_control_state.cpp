/*
 * Moves the selector of a segmented control and paints it. Taps and drag ends go through moveTo()
 * to animateTo(), whose animation feeds setPosition() until finished() settles the index and
 * reports it; drags set the position directly. The painter shares no state with this: it draws
 * from its own labels, position and colour, which have to be set from outside. Positions are in
 * segments, so they do not depend on the width.
 */
#include "segmented_control_state.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

FluidSegmentedState::FluidSegmentedState(QObject *parent) : QObject(parent)
{
    m_animation.setDuration(kMoveMs);
    m_animation.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &v) { setPosition(v.toReal()); });
    connect(&m_animation, &QAbstractAnimation::stateChanged, this, &FluidSegmentedState::animatingChanged);
    // finished() comes only from a move that ran to its end, not from stop().
    connect(&m_animation, &QAbstractAnimation::finished, this, [this] {
        // Lands exactly on the index, whatever the last animated value was.
        setPosition(m_target);
        if (m_report && m_target != m_settled) {
            // Updated before the signals, so an owner that answers changed() by setting
            // initialIndex to the same index finds it already settled and starts no second move.
            m_settled = m_target;
            emit settledChanged();
            emit changed(m_target);
        }
    });
}

void FluidSegmentedState::setCount(int count)
{
    // At least one segment keeps the upper bound count - 1 from falling below 0 in the clamps.
    count = std::max(1, count);
    if (m_count == count)
        return;
    m_count = count;
    emit countChanged();
}

void FluidSegmentedState::setSegmentWidth(qreal w)
{
    if (qFuzzyCompare(m_segmentWidth, w))
        return;
    m_segmentWidth = w;
    emit segmentWidthChanged();
}

void FluidSegmentedState::componentComplete()
{
    // The initial index is taken only now, once QML has set the properties, and the selector jumps
    // there without animation or report.
    m_complete = true;
    m_settled = m_initialIndex;
    setPosition(m_initialIndex);
    emit settledChanged();
}

void FluidSegmentedState::setInitialIndex(int index)
{
    if (m_initialIndex != index) {
        m_initialIndex = index;
        emit initialIndexChanged();
    }
    // While a move runs, the new index is stored but not settled on. Otherwise it is settled
    // before the move starts, and the move itself reports nothing.
    if (!m_complete || index == m_settled || animating())
        return;
    m_settled = index;
    emit settledChanged();
    animateTo(index, false);
}

int FluidSegmentedState::clampIndex(int i) const
{
    return std::clamp(i, 0, m_count - 1);
}

int FluidSegmentedState::indexAt(qreal x, qreal w, int n)
{
    if (n <= 0)
        return 0;
    // Written as a negation so that NaN is refused along with zero and negative widths.
    if (!(w > 0))
        return 0;
    // With w = 100 and n = 3, x = 250 gives 2, x = -5 gives -1 and is raised to 0, and x = 300
    // gives 3 and is lowered to 2.
    return std::clamp(int(std::floor(x / w)), 0, n - 1);
}

void FluidSegmentedState::setPosition(qreal p)
{
    if (m_position == p)
        return;
    m_position = p;
    emit positionChanged();
}

void FluidSegmentedState::tapAt(qreal x)
{
    moveTo(indexAt(x, m_segmentWidth, m_count));
}

void FluidSegmentedState::dragBy(qreal dx)
{
    m_animation.stop(); // an interrupted move reports nothing
    if (!(m_segmentWidth > 0))
        return;
    setPosition(std::clamp(m_position + dx / m_segmentWidth, 0.0, qreal(m_count - 1)));
}

// Released at 0.4 with index 0 settled, the selector glides back to 0 and no change is reported.
void FluidSegmentedState::dragEnd()
{
    // std::round takes halves away from zero.
    moveTo(clampIndex(int(std::round(m_position))));
}

void FluidSegmentedState::moveTo(int index)
{
    animateTo(clampIndex(index), true);
}

void FluidSegmentedState::animateTo(int index, bool report)
{
    m_animation.stop();
    m_target = index;
    m_report = report;
    // Starts from where the selector is now, so a move that interrupts another does not jump. Both
    // ends are qreal, which gives fractional positions in between.
    m_animation.setStartValue(m_position);
    m_animation.setEndValue(qreal(index));
    m_animation.start();
}

// ------------------------------------------------------------ the drawing

FluidSegmentPainter::FluidSegmentPainter(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void FluidSegmentPainter::setLabels(const QStringList &labels)
{
    if (m_labels == labels)
        return;
    m_labels = labels;
    update();
    emit changed();
}

void FluidSegmentPainter::setPosition(qreal position)
{
    if (m_position == position)
        return;
    m_position = position;
    update();
    emit changed();
}

void FluidSegmentPainter::setSelectedColor(const QColor &color)
{
    if (m_selectedColor == color)
        return;
    m_selectedColor = color;
    update();
    emit changed();
}

// In a segment 100 wide the room is 88: a text of 80 keeps scale 1, one of 110 gets 0.8. A segment
// of 12 or less has no room and gives 0, on which drawLabels() skips the label.
qreal FluidSegmentPainter::labelScale(qreal textWidth, qreal w)
{
    const qreal room = w - 12;
    if (textWidth <= 0 || textWidth <= room)
        return 1.0;
    return room > 0 ? room / textWidth : 0.0;
}

void FluidSegmentPainter::drawLabels(QPainter *painter, const QColor &color) const
{
    const int n = int(m_labels.size());
    if (n == 0)
        return;
    const qreal w = width() / n;
    QFont font = QGuiApplication::font();
    font.setPixelSize(14);
    font.setWeight(QFont::Normal);
    const QFontMetricsF metrics(font);
    painter->setFont(font);
    painter->setPen(color);
    for (int i = 0; i < n; ++i) {
        const QString &label = m_labels.at(i);
        const qreal textWidth = metrics.horizontalAdvance(label);
        const qreal scale = labelScale(textWidth, w);
        if (scale <= 0)
            continue;
        painter->save();
        // The origin moves to the segment's centre before scaling, so the label shrinks about its
        // own middle; save() and restore() undo both for the next label.
        painter->translate(i * w + w / 2, height() / 2);
        painter->scale(scale, scale);
        const QRectF box(-textWidth / 2 - 1, -metrics.height() / 2, textWidth + 2, metrics.height());
        painter->drawText(box, Qt::AlignCenter | Qt::TextSingleLine, label);
        painter->restore();
    }
}

void FluidSegmentPainter::paint(QPainter *painter)
{
    const int n = int(m_labels.size());
    if (n == 0)
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);
    painter->setLayoutDirection(Qt::LeftToRight);
    drawLabels(painter, Qt::black);

    const qreal w = width() / n;
    QPainterPath selector;
    selector.addRoundedRect(QRectF(m_position * w, 0, w, height()), 20, 20);
    painter->fillPath(selector, m_selectedColor);
    // Set only after the black labels and the selector are drawn, so it limits just the white
    // pass. With three segments of 100 and position 0.5, labels turn white between x = 50 and x =
    // 150.
    painter->setClipPath(selector);
    drawLabels(painter, Qt::white);
}
