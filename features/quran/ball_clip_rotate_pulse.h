#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QVariantAnimation>
#include <QtQml/qqmlregistration.h>

// The loading indicator of a verse card: a ring of two arcs that turns and
// shrinks around a pulsing disc, once a second, in one colour.
class BallClipRotatePulse : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(qreal t READ t NOTIFY tChanged)

public:
    explicit BallClipRotatePulse(QQuickItem *parent = nullptr);
    ~BallClipRotatePulse() override;

    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    qreal t() const { return m_t; }
    // Draws the frame of animation value t (0..1) into a box of the given side.
    void setT(qreal t);

    void paint(QPainter *painter) override;

    // The cubic Bézier easing through (0.09, 0.57) and (0.49, 0.9).
    static qreal easing(qreal x);
    // k = C(u), with u running twice through 0..1 in one period.
    static qreal phase(qreal t);
    static qreal scale(qreal t, qreal x);
    static qreal rotation(qreal t);

signals:
    void colorChanged();
    void tChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    void updateRunning();

    QColor m_color = Qt::black;
    qreal m_t = 0;
    QVariantAnimation m_animation;
};
