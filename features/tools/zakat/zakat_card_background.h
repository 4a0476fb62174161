#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// The background of one row of a zakat form section: the section's rows
// form one card, so the first row rounds its top corners, the last its
// bottom ones, a lone row all four and a middle row none. Inset 15.5
// points left and right and 0.5 top and bottom, radius 15, filled and then
// stroked 1 point wide.
class ZakatCardBackground : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int position READ position WRITE setPosition NOTIFY changed)
    Q_PROPERTY(QColor fillColor READ fillColor WRITE setFillColor NOTIFY changed)
    Q_PROPERTY(QColor strokeColor READ strokeColor WRITE setStrokeColor NOTIFY changed)

public:
    enum Position { Single = 0, Top = 1, Middle = 2, Bottom = 3 };
    Q_ENUM(Position)

    explicit ZakatCardBackground(QQuickItem *parent = nullptr);

    int position() const { return m_position; }
    void setPosition(int position);
    QColor fillColor() const { return m_fill; }
    void setFillColor(const QColor &color);
    QColor strokeColor() const { return m_stroke; }
    void setStrokeColor(const QColor &color);

    void paint(QPainter *painter) override;

signals:
    void changed();

private:
    int m_position = Single;
    QColor m_fill;
    QColor m_stroke;
};
