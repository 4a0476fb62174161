#pragma once

#include <QObject>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

// The state of SmoothRotation: a target angle (radians, clockwise) that
// follows each new `angle` along the shorter way round the circle. The target
// is not reduced to one turn, so an animation towards it never spins the
// long way. Moves under half a degree leave the target alone (they add up
// until they reach it), and while not `active` (the item hidden or covered)
// the target stays put and catches up with the last angle on return.
class SmoothRotationState : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(qreal angle READ angle WRITE setAngle NOTIFY angleChanged)
    Q_PROPERTY(qreal target READ target NOTIFY targetChanged)
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)

public:
    static constexpr double kPi = 3.141592653589793;
    static constexpr double kTwoPi = 6.283185307179586;
    // The smallest move that turns the drawing: half a degree.
    static constexpr double kMinStep = kPi / 360;

    explicit SmoothRotationState(QObject *parent = nullptr) : QObject(parent) {}

    qreal angle() const { return m_angle; }
    void setAngle(qreal angle);
    qreal target() const { return m_target; }
    bool active() const { return m_active; }
    void setActive(bool active);

    // ((d + pi) mod 2 pi) - pi with the remainder in [0, 2 pi): in [-pi, pi).
    static double shortest(double d);

    void classBegin() override {}
    void componentComplete() override;

signals:
    void angleChanged();
    void targetChanged();
    void activeChanged();

private:
    qreal m_angle = 0;
    qreal m_target = 0;
    bool m_complete = false;
    bool m_active = true;

    void follow();
};
