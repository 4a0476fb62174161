#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>
#include <optional>
#include <qcoro/qcorotask.h>

class CompassSubscription;

// The state of the Qibla compass: asks for location access, follows the
// position (bearing, distance, address) and the heading (needle and dial
// angles, the device's angle to the Qibla). IsQuibla is true while it
// lives.
class QiblaState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *screen MEMBER m_screen NOTIFY screenChanged)
    Q_PROPERTY(double needleAngle READ needleAngle NOTIFY changed)
    Q_PROPERTY(double dialAngle READ dialAngle NOTIFY changed)
    Q_PROPERTY(QString deviceAngleText READ deviceAngleText NOTIFY changed)
    Q_PROPERTY(QString qiblaLabel READ qiblaLabel NOTIFY changed)
    Q_PROPERTY(QString qiblaValue READ qiblaValue NOTIFY changed)
    Q_PROPERTY(QString distanceText READ distanceText NOTIFY changed)
    Q_PROPERTY(bool liveUpdates READ liveUpdates NOTIFY changed)

public:
    explicit QiblaState(QObject *parent = nullptr);
    ~QiblaState() override;

    double needleAngle() const { return m_needle.value_or(0); }
    double dialAngle() const { return m_dial.value_or(0); }
    QString deviceAngleText() const { return m_deviceAngle; }
    QString qiblaLabel() const { return m_label; }
    QString qiblaValue() const { return m_value; }
    QString distanceText() const { return m_distance; }
    bool liveUpdates() const { return m_live; }
    double qiblaBearing() const { return m_bearing; }

    // The screen is shown: the visit, then (after the first frame) the
    // permission step.
    Q_INVOKABLE void start();
    // A heading sample (degrees; true heading -1 when unknown).
    void manageHeading(double trueHeading, double magneticHeading);
    // A position update: bearing, texts, then the address.
    QCoro::Task<void> manageCurrentLocation();

signals:
    void screenChanged();
    void changed();

private:
    QCoro::Task<void> permissionStep();
    QCoro::Task<void> showPermissionAlert();
    bool shown() const { return !m_screen.isNull(); }

    QPointer<QQuickItem> m_screen;
    bool m_live = false;
    double m_bearing = 0;
    std::optional<std::pair<double, double>> m_heading;
    std::optional<double> m_needle;
    std::optional<double> m_dial;
    QString m_deviceAngle;
    QString m_label;
    QString m_value;
    QString m_distance;
    QMetaObject::Connection m_locationListener;
    CompassSubscription *m_compass = nullptr;
    quint64 m_positionGeneration = 0;
};
