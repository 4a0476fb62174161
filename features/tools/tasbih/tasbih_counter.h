#pragma once

#include "tasbih_counter_state.h"

#include <QImage>
#include <QPointF>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// The counting surface of the tasbih counter: paints the string and its
// beads from TasbihCounterState and turns touches into its gestures (a tap
// on release, a horizontal drag). The card above it is drawn by the page
// from the same state. Laid out left to right in every language.
class TasbihCounter : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(TasbihCounterState *state READ state CONSTANT)
    // The distance from the top of the screen to this item's top.
    Q_PROPERTY(double topInset READ topInset WRITE setTopInset NOTIFY topInsetChanged)
    // The screen's size (the window's).
    Q_PROPERTY(QSizeF screenSize READ screenSize WRITE setScreenSize NOTIFY screenSizeChanged)

public:
    explicit TasbihCounter(QQuickItem *parent = nullptr);

    TasbihCounterState *state() { return &m_state; }
    double topInset() const { return m_inset; }
    void setTopInset(double inset);
    QSizeF screenSize() const { return m_screen; }
    void setScreenSize(QSizeF size);

    void paint(QPainter *painter) override;

signals:
    void topInsetChanged();
    void screenSizeChanged();

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseUngrabEvent() override;

private:
    void relayout();
    const QImage &beadImage(double diameter);

    TasbihCounterState m_state;
    double m_inset = 0;
    QSizeF m_screen;
    QPointF m_pressAt;
    double m_lastX = 0;
    bool m_pressed = false;
    bool m_panning = false;
    QImage m_bead;
    QImage m_beadScaled;
    bool m_beadMissing = false; // the picture could not be read (logged once)
};
