#pragma once

#include <QElapsedTimer>
#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <qcoro/qcorotask.h>
#include <QVariantAnimation>
#include <QtQml/qqmlregistration.h>

// The state of a swipe-to-delete row: how far it is open (0..1), the width
// of its red action (the label's width plus 30, within 74..200; 80 before
// the label is laid out), the drag that moves it and the release that opens
// or closes it, and the delete action run by the red button.
class SwipeToDeleteState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double fraction READ fraction NOTIFY fractionChanged)
    Q_PROPERTY(double labelWidth READ labelWidth WRITE setLabelWidth NOTIFY actionWidthChanged)
    Q_PROPERTY(double actionWidth READ actionWidth NOTIFY actionWidthChanged)
    Q_PROPERTY(bool rightToLeft MEMBER m_rightToLeft NOTIFY rightToLeftChanged)
    Q_PROPERTY(bool deleting READ deleting NOTIFY deletingChanged)

public:
    static constexpr double kFlingVelocity = 300; // points per second
    static constexpr int kAnimationMs = 250;

    explicit SwipeToDeleteState(QObject *parent = nullptr);

    double fraction() const { return m_fraction; }
    double labelWidth() const { return m_labelWidth; }
    void setLabelWidth(double width);
    double actionWidth() const;
    bool deleting() const { return m_deleting; }

    // A horizontal drag: begin, then the drag's total translation so far
    // (each call moves the row by the change), then the release with the
    // horizontal velocity (points per second; NaN when unknown: the
    // velocity measured from the last movements is used).
    Q_INVOKABLE void begin();
    Q_INVOKABLE void dragTo(double translation);
    Q_INVOKABLE void moveBy(double dx);
    Q_INVOKABLE void release(double velocity = qQNaN());
    // Whether a release at that velocity opens the row.
    bool opensOnRelease(double velocity) const;

    // Animates to open (1) or closed (0) with an ease-out curve.
    Q_INVOKABLE void animateTo(double target);
    // Closes at once.
    Q_INVOKABLE void reset();

    // The red button: runs action (a function; when it returns a pending
    // ScreenResult, waits for it), then closes the row at once.
    Q_INVOKABLE void runDelete(const QJSValue &action);
    // The keyboard's Delete on the row: asks first (confirmDelete, over the
    // window of context), then runs action as the red button does.
    Q_INVOKABLE void askDelete(QQuickItem *context, const QJSValue &action);

signals:
    void fractionChanged();
    void actionWidthChanged();
    void rightToLeftChanged();
    void deletingChanged();

private:
    void setFraction(double value);
    void finishDelete();
    QCoro::Task<void> confirmThenDelete(QPointer<QQuickItem> context, QJSValue action);

    double m_fraction = 0;
    double m_labelWidth = -1;
    bool m_rightToLeft = false;
    bool m_deleting = false;
    double m_lastTranslation = 0;
    double m_velocity = 0;
    QElapsedTimer m_sinceMove;
    QVariantAnimation m_animation;
};
