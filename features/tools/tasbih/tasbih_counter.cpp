/*
 * Paints the bead string and turns mouse input into taps and pans. Size, inset and screen changes
 * all run through relayout into m_state, which supplies the string, the bead positions and their
 * opacities; its repaint signal schedules the next paint. A press becomes a pan once it has moved
 * far enough sideways, otherwise its release is a tap.
 */
#include "tasbih_counter.h"
#include "base/log_categories.h"

#include "core/app_image.h"

#include <QDebug>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleHints>
#include <cmath>
#include <QQuickWindow>

TasbihCounter::TasbihCounter(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAcceptedMouseButtons(Qt::LeftButton);
    setAntialiasing(true);
    m_state.setContext(this);
    connect(&m_state, &TasbihCounterState::repaint, this, [this] { update(); });
}

void TasbihCounter::setTopInset(double inset)
{
    if (inset == m_inset)
        return;
    m_inset = inset;
    emit topInsetChanged();
    relayout();
}

void TasbihCounter::setScreenSize(QSizeF size)
{
    if (size == m_screen)
        return;
    m_screen = size;
    emit screenSizeChanged();
    relayout();
}

void TasbihCounter::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    // The base class has to see the change too, or the item's own geometry handling is lost.
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    relayout();
}

void TasbihCounter::relayout()
{
    // Until a usable screen size is set, the item's own size stands in for it.
    const QSizeF screen = m_screen.isValid() && !m_screen.isEmpty() ? m_screen : size();
    m_state.setGeometry(width(), screen, m_inset);
}

const QImage &TasbihCounter::beadImage(double diameter)
{
    const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    // In device pixels: a diameter of 50 at ratio 2 needs a side of 100. The minimum of 1 also
    // keeps the still empty cache, whose width is 0, from matching below.
    const int side = qMax(1, qRound(diameter * dpr));
    if (m_beadScaled.width() == side)
        return m_beadScaled;
    // m_beadMissing stops a failed load from being tried and logged again on later paints.
    if (m_bead.isNull() && !m_beadMissing) {
        // The picture is one of App's resources (":/assets/img/...").
        const auto path = AppImage::path(QStringLiteral("icon_black_ball"));
        if (path)
            m_bead.load(QLatin1Char(':') + AppImage::resourceUrl(*path).path());
        if (m_bead.isNull()) {
            m_beadMissing = true;
            qCWarning(lcTools).noquote() << "TasbihCounter: bead picture" << path.value_or(QStringLiteral("icon_black_ball"))
                                 << "unreadable, drawing plain discs";
        }
    }
    if (m_bead.isNull()) {
        // A plain black disc when the picture cannot be read.
        m_beadScaled = QImage(side, side, QImage::Format_ARGB32_Premultiplied);
        m_beadScaled.fill(Qt::transparent);
        QPainter p(&m_beadScaled);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(Qt::black);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRectF(0, 0, side, side));
    } else {
        m_beadScaled = m_bead.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    // Set last, because the disc above is drawn in pixels and a painter on an image with a ratio
    // would scale it.
    m_beadScaled.setDevicePixelRatio(dpr);
    return m_beadScaled;
}

void TasbihCounter::paint(QPainter *painter)
{
    const BeadString &string = m_state.string();
    // Without beads the string is not drawn either.
    if (m_state.beads().isEmpty())
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    // The string is laid out from the top of the screen while the item starts m_inset below it:
    // with an inset of 100, a point at y 300 is painted at 200.
    painter->translate(0, -m_inset);
    QPainterPath path(string.p0);
    path.quadTo(string.c, string.p2);
    painter->setPen(QPen(Qt::black, 4));
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(path);

    const double d = string.diameter;
    const QImage &bead = beadImage(d);
    for (int i = 0; i < m_state.beads().size(); ++i) {
        const double opacity = m_state.beadOpacity(i);
        if (opacity <= 0)
            continue;
        const QPointF at = m_state.beadPoint(i);
        painter->setOpacity(opacity);
        painter->drawImage(QRectF(at.x() - d / 2, at.y() - d / 2, d, d), bead);
    }
    painter->setOpacity(1);
}

void TasbihCounter::mousePressEvent(QMouseEvent *event)
{
    m_pressed = true;
    m_panning = false;
    m_pressAt = event->position();
    m_lastX = m_pressAt.x();
    event->accept();
}

void TasbihCounter::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressed)
        return;
    const QPointF at = event->position();
    if (!m_panning) {
        const double threshold = QGuiApplication::styleHints()->startDragDistance();
        // Only sideways movement counts, so a press that moves just up or down still ends as a
        // tap.
        if (std::abs(at.x() - m_pressAt.x()) < threshold)
            return;
        m_panning = true;
        // Keeps a surrounding item such as a Flickable from taking over the drag.
        setKeepMouseGrab(true);
        m_state.panStart();
    }
    // m_lastX still holds the press position on the first update, so the distance covered below
    // the threshold is not lost: pressed at 100 and first past it at 112, the pan starts with 12.
    m_state.panUpdate(at.x() - m_lastX);
    m_lastX = at.x();
}

void TasbihCounter::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_pressed)
        return;
    m_pressed = false;
    setKeepMouseGrab(false);
    if (m_panning) {
        // Cleared before panEnd, so that an ungrab following the release does not end the pan a
        // second time.
        m_panning = false;
        m_state.panEnd();
    } else {
        m_state.tapAt(event->position());
    }
}

// The grab was lost: a running pan is ended so m_state is not left in the middle of it, while a
// mere press is dropped without counting as a tap.
void TasbihCounter::mouseUngrabEvent()
{
    if (m_panning)
        m_state.panEnd();
    m_pressed = false;
    m_panning = false;
}
