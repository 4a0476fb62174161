#pragma once

// The UI kit's image effects, kept in this one place: tinted images and soft
// shadows. Both are drawn with QPainter into images on the CPU, so they look
// the same under every scene-graph backend, the software one of headless
// runs included (Qt 6.4 has no MultiEffect, and Qt5Compat's shader effects
// draw nothing under the software backend).

#include <QColor>
#include <QImage>
#include <QQuickItem>
#include <QQuickPaintedItem>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

// An image from a file or resource (PNG, SVG, ...) fitted into the item's
// box, optionally tinted: with a tint every drawn pixel takes the tint's
// colour and keeps the picture's own coverage (source-in). Decoding happens
// on the UI thread before the next frame, so the previous picture stays until
// the new one is ready and there is never a blank frame between two images.
// An empty or unreadable source draws nothing (one log line per bad file).
class TintedImage : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(Fit fit READ fit WRITE setFit NOTIFY fitChanged)
    Q_PROPERTY(QColor tint READ tint WRITE setTint RESET resetTint NOTIFY tintChanged)
    Q_PROPERTY(Qt::Alignment alignment READ alignment WRITE setAlignment NOTIFY alignmentChanged)
    Q_PROPERTY(bool ready READ ready NOTIFY readyChanged)
    Q_PROPERTY(QSize naturalSize READ naturalSize NOTIFY readyChanged)

public:
    enum Fit { Contain, Fill, Cover };
    Q_ENUM(Fit)

    explicit TintedImage(QQuickItem *parent = nullptr);

    QUrl source() const { return m_source; }
    void setSource(const QUrl &source);
    Fit fit() const { return m_fit; }
    void setFit(Fit fit);
    QColor tint() const { return m_tint; }
    void setTint(const QColor &tint);
    void resetTint() { setTint(QColor()); }
    Qt::Alignment alignment() const { return m_alignment; }
    void setAlignment(Qt::Alignment alignment);
    bool ready() const { return !m_picture.isNull(); }
    QSize naturalSize() const { return m_naturalSize; }

    void paint(QPainter *painter) override;

    // Where a picture of the given natural size lands inside a box, for a fit
    // and an alignment (the part outside the box is cut by the caller).
    static QRectF placement(const QSizeF &natural, const QSizeF &box, Fit fit, Qt::Alignment alignment);
    // A picture filled with one colour where it has coverage (source-in).
    static QImage tinted(const QImage &picture, const QColor &tint);

signals:
    void sourceChanged();
    void fitChanged();
    void tintChanged();
    void alignmentChanged();
    void readyChanged();

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void updatePolish() override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    void invalidate();
    QString localPath() const;

    QUrl m_source;
    Fit m_fit = Contain;
    QColor m_tint;
    Qt::Alignment m_alignment = Qt::AlignCenter;
    QSize m_naturalSize;
    bool m_vector = false;
    QImage m_picture; // decoded at the size it is drawn, tint applied
    QString m_reportedBad;
};

// A soft shadow under a rounded rectangle of the item's own size: the
// shape in `color`, moved by the offset, grown by `spread`, blurred with
// `blurRadius` (the Gaussian of sigma = blurRadius * 0.57735 + 0.5), and
// drawn beyond the item's bounds. Place it under the shape it belongs to
// with the same geometry.
class SoftShadow : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY shapeChanged)
    Q_PROPERTY(qreal cornerRadius READ cornerRadius WRITE setCornerRadius NOTIFY shapeChanged)
    Q_PROPERTY(qreal blurRadius READ blurRadius WRITE setBlurRadius NOTIFY shapeChanged)
    Q_PROPERTY(qreal offsetX READ offsetX WRITE setOffsetX NOTIFY shapeChanged)
    Q_PROPERTY(qreal offsetY READ offsetY WRITE setOffsetY NOTIFY shapeChanged)
    Q_PROPERTY(qreal spread READ spread WRITE setSpread NOTIFY shapeChanged)

public:
    explicit SoftShadow(QQuickItem *parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor &c);
    qreal cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(qreal r);
    qreal blurRadius() const { return m_blurRadius; }
    void setBlurRadius(qreal r);
    qreal offsetX() const { return m_offsetX; }
    void setOffsetX(qreal v);
    qreal offsetY() const { return m_offsetY; }
    void setOffsetY(qreal v);
    qreal spread() const { return m_spread; }
    void setSpread(qreal v);

    // The blurred shadow of a w x h rounded rectangle, with `margin` pixels
    // of room on every side (the image is (w + 2 margin) x (h + 2 margin)).
    static QImage render(QSizeF size, qreal cornerRadius, qreal blurRadius, qreal spread,
                         const QColor &color, qreal scale, int *margin);
    // An in-place Gaussian-like blur (three box passes) of an alpha image.
    static void blurAlpha(QImage &alpha, qreal sigma);

signals:
    void shapeChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void updatePolish() override;

private:
    void invalidate();

    QColor m_color = QColor(0, 0, 0, 51);
    qreal m_cornerRadius = 0;
    qreal m_blurRadius = 10;
    qreal m_offsetX = 0;
    qreal m_offsetY = 0;
    qreal m_spread = 0;
    QImage m_image;
    int m_margin = 0; // in logical pixels
    bool m_imageChanged = false;
};
