/*
 * Paints a form row's share of its section card as one closed path, with each corner round or
 * square depending on the row's position. The setters store a value, signal the change and
 * schedule a repaint, and paint derives the whole shape from the current size.
 */
#include "zakat_card_background.h"

#include <QPainter>
#include <QPainterPath>

ZakatCardBackground::ZakatCardBackground(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void ZakatCardBackground::setPosition(int position)
{
    if (position == m_position)
        return;
    m_position = position;
    emit changed();
    update();
}

void ZakatCardBackground::setFillColor(const QColor &color)
{
    if (color == m_fill)
        return;
    m_fill = color;
    emit changed();
    update();
}

void ZakatCardBackground::setStrokeColor(const QColor &color)
{
    if (color == m_stroke)
        return;
    m_stroke = color;
    emit changed();
    update();
}

void ZakatCardBackground::paint(QPainter *painter)
{
    // The half point puts the middle of the 1 point stroke at 0.5, so it covers 0 to 1 and is not
    // cut off at the item's edge.
    const QRectF r = QRectF(0, 0, width(), height()).adjusted(15.5, 0.5, -15.5, -0.5);
    if (r.width() <= 0 || r.height() <= 0)
        return;
    // Half the shorter side is the limit, so opposite arcs cannot overlap: an item 20 high leaves
    // 19 and a radius of 9.5.
    const qreal radius = std::min<qreal>(15, std::min(r.width(), r.height()) / 2);
    const bool roundTop = m_position == Single || m_position == Top;
    const bool roundBottom = m_position == Single || m_position == Bottom;
    const qreal top = roundTop ? radius : 0;
    const qreal bottom = roundBottom ? radius : 0;

    QPainterPath path;
    path.moveTo(r.left() + top, r.top());
    path.lineTo(r.right() - top, r.top());
    // Qt counts angles counterclockwise from the right, so 90 with a sweep of -90 runs clockwise
    // from the top to the right side.
    if (top > 0)
        path.arcTo(QRectF(r.right() - 2 * top, r.top(), 2 * top, 2 * top), 90, -90);
    path.lineTo(r.right(), r.bottom() - bottom);
    if (bottom > 0)
        path.arcTo(QRectF(r.right() - 2 * bottom, r.bottom() - 2 * bottom, 2 * bottom, 2 * bottom), 0, -90);
    path.lineTo(r.left() + bottom, r.bottom());
    if (bottom > 0)
        path.arcTo(QRectF(r.left(), r.bottom() - 2 * bottom, 2 * bottom, 2 * bottom), 270, -90);
    path.lineTo(r.left(), r.top() + top);
    if (top > 0)
        path.arcTo(QRectF(r.left(), r.top(), 2 * top, 2 * top), 180, -90);
    path.closeSubpath();

    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillPath(path, m_fill);
    painter->setPen(QPen(m_stroke, 1));
    painter->drawPath(path);
}
