#pragma once

#include <QColor>
#include <QObject>
#include <QQuickPaintedItem>
#include <QStringList>
#include <QQmlParserStatus>
#include <QVariantAnimation>
#include <QtQml/qqmlregistration.h>

// The state of FluidSegmentedControl: where the selector is (in segments,
// 0 = first) and which index was last reported or accepted. Taps and drag
// ends move the selector to an index over 300 ms (ease-out cubic); only a
// move that runs to its end reports, and only when it lands on an index
// other than the settled one. Drags move the selector without animation.
class FluidSegmentedState : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(int count READ count WRITE setCount NOTIFY countChanged)
    Q_PROPERTY(qreal segmentWidth READ segmentWidth WRITE setSegmentWidth NOTIFY segmentWidthChanged)
    Q_PROPERTY(int initialIndex READ initialIndex WRITE setInitialIndex NOTIFY initialIndexChanged)
    Q_PROPERTY(qreal position READ position NOTIFY positionChanged)
    Q_PROPERTY(int settled READ settled NOTIFY settledChanged)
    Q_PROPERTY(bool animating READ animating NOTIFY animatingChanged)

public:
    static constexpr int kMoveMs = 300;

    explicit FluidSegmentedState(QObject *parent = nullptr);

    int count() const { return m_count; }
    void setCount(int count);
    qreal segmentWidth() const { return m_segmentWidth; }
    void setSegmentWidth(qreal w);
    int initialIndex() const { return m_initialIndex; }
    // After construction: the owner chose another index. Accepted (settled and
    // animated to, without a report) only while no animation runs.
    void setInitialIndex(int index);
    qreal position() const { return m_position; }
    int settled() const { return m_settled; }
    bool animating() const { return m_animation.state() == QAbstractAnimation::Running; }

    // A tap released at x (from the left edge).
    Q_INVOKABLE void tapAt(qreal x);
    // A horizontal drag update of dx points.
    Q_INVOKABLE void dragBy(qreal dx);
    Q_INVOKABLE void dragEnd();
    Q_INVOKABLE void moveTo(int index);

    // The index of a tap at x with n segments of width w.
    static int indexAt(qreal x, qreal w, int n);

    void classBegin() override {}
    void componentComplete() override;

signals:
    void countChanged();
    void segmentWidthChanged();
    void initialIndexChanged();
    void positionChanged();
    void settledChanged();
    void animatingChanged();
    // The user settled on a different segment.
    void changed(int index);

private:
    int clampIndex(int i) const;
    void setPosition(qreal p);
    void animateTo(int index, bool report);

    int m_count = 1;
    qreal m_segmentWidth = 0;
    int m_initialIndex = 0;
    qreal m_position = 0;
    int m_settled = 0;
    bool m_complete = false;
    int m_target = 0;
    bool m_report = false;
    QVariantAnimation m_animation;
};

// The drawing of FluidSegmentedControl: the labels in black, each centred in
// its segment (segment i from the left edge, in every reading direction) in
// the platform font at 14 points, scaled down to fit with 6 points to spare
// at each side; the selector, a rounded rectangle of one segment at
// `position`; and the labels again in white, clipped to the selector, so a
// label changes colour exactly at the selector's edges.
class FluidSegmentPainter : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QStringList labels READ labels WRITE setLabels NOTIFY changed)
    Q_PROPERTY(qreal position READ position WRITE setPosition NOTIFY changed)
    Q_PROPERTY(QColor selectedColor READ selectedColor WRITE setSelectedColor NOTIFY changed)

public:
    explicit FluidSegmentPainter(QQuickItem *parent = nullptr);

    QStringList labels() const { return m_labels; }
    void setLabels(const QStringList &labels);
    qreal position() const { return m_position; }
    void setPosition(qreal position);
    QColor selectedColor() const { return m_selectedColor; }
    void setSelectedColor(const QColor &color);

    void paint(QPainter *painter) override;

    // The scale of a label of the given width in a segment of width w.
    static qreal labelScale(qreal textWidth, qreal w);

signals:
    void changed();

private:
    void drawLabels(QPainter *painter, const QColor &color) const;

    QStringList m_labels;
    qreal m_position = 0;
    QColor m_selectedColor = QColor(0xFF007FFF);
};
