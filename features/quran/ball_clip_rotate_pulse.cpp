#include "ball_clip_rotate_pulse.h"

#include <QPainter>
#include <QtMath>
#include <cmath>

namespace {
// One coordinate of the cubic Bézier from (0, 0) to (1, 1) with control
// values a and b, at parameter s.
qreal bezier(qreal s, qreal a, qreal b)
{
    const qreal r = 1 - s;
    return 3 * r * r * s * a + 3 * r * s * s * b + s * s * s;
}
} // namespace

BallClipRotatePulse::BallClipRotatePulse(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setImplicitSize(28, 28);
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    m_animation.setDuration(1000);
    m_animation.setLoopCount(-1);
    connect(&m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { setT(value.toReal()); });
}

BallClipRotatePulse::~BallClipRotatePulse()
{
    m_animation.stop();
}

void BallClipRotatePulse::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    emit colorChanged();
    update();
}

void BallClipRotatePulse::setT(qreal t)
{
    if (qFuzzyCompare(t + 1, m_t + 1))
        return;
    m_t = t;
    emit tChanged();
    update();
}

void BallClipRotatePulse::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickPaintedItem::itemChange(change, value);
    if (change == ItemSceneChange || change == ItemVisibleHasChanged)
        updateRunning();
}

void BallClipRotatePulse::updateRunning()
{
    // Animates only while shown; released when the item leaves the scene.
    const bool shown = window() != nullptr && isVisible();
    if (shown && m_animation.state() != QAbstractAnimation::Running)
        m_animation.start();
    else if (!shown)
        m_animation.stop();
}

qreal BallClipRotatePulse::easing(qreal x)
{
    if (x <= 0)
        return 0;
    if (x >= 1)
        return 1;
    // Solve bezierX(s) = x by bisection (monotonic in s), then take y(s).
    qreal lo = 0;
    qreal hi = 1;
    for (int i = 0; i < 40; ++i) {
        const qreal mid = (lo + hi) / 2;
        if (bezier(mid, 0.09, 0.49) < x)
            lo = mid;
        else
            hi = mid;
    }
    return bezier((lo + hi) / 2, 0.57, 0.9);
}

qreal BallClipRotatePulse::phase(qreal t)
{
    const qreal u = t < 0.5 ? 2 * t : 2 * (t - 0.5);
    return easing(u);
}

qreal BallClipRotatePulse::scale(qreal t, qreal x)
{
    const qreal k = phase(t);
    return t < 0.5 ? 1 - (1 - x) * k : x + (1 - x) * k;
}

qreal BallClipRotatePulse::rotation(qreal t)
{
    const qreal k = phase(t);
    return t < 0.5 ? M_PI * k : M_PI + M_PI * k;
}

void BallClipRotatePulse::paint(QPainter *painter)
{
    const qreal shortest = std::min(width(), height());
    if (shortest <= 0)
        return;
    const QPointF centre(width() / 2, height() / 2);
    painter->setRenderHint(QPainter::Antialiasing);

    // The ring: two quarter arcs of the square's inscribed circle.
    const qreal side = (shortest / 2 * scale(m_t, 0.6) - 1) * 2;
    if (side > 0) {
        painter->save();
        painter->translate(centre);
        painter->rotate(qRadiansToDegrees(rotation(m_t)));
        QPen pen(m_color, 2);
        pen.setCapStyle(Qt::FlatCap);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        const QRectF square(-side / 2, -side / 2, side, side);
        // Angles in sixteenths of a degree, counter-clockwise in Qt; the
        // y axis points down, so an angle a on screen is -a here.
        const auto arc = [&](qreal start) {
            painter->drawArc(square, qRound(-qRadiansToDegrees(start) * 16), qRound(-90.0 * 16));
        };
        arc(3 * M_PI / 4);
        arc(-M_PI / 4);
        painter->restore();
    }

    // The disc.
    const qreal radius = shortest / 4 * scale(m_t, 0.3);
    painter->setPen(Qt::NoPen);
    painter->setBrush(m_color);
    painter->drawEllipse(centre, radius, radius);
}
