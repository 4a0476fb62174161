#pragma once

#include <QDateTime>
#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <optional>

// The countdown to the first day of Ramadan: days, hours, minutes and
// seconds, one tick a second, until the start comes; inside the Ramadan
// dates (or with none configured) the greeting art instead, without a
// timer. The dates are read once, when the screen opens.
class RamadanCountdownState : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(bool showingArt READ showingArt NOTIFY changed)
    Q_PROPERTY(bool counting READ counting NOTIFY changed)
    Q_PROPERTY(QString days READ days NOTIFY changed)
    Q_PROPERTY(QString hours READ hours NOTIFY changed)
    Q_PROPERTY(QString minutes READ minutes NOTIFY changed)
    Q_PROPERTY(QString seconds READ seconds NOTIFY changed)

public:
    explicit RamadanCountdownState(QObject *parent = nullptr);

    // Reads the dates, chooses the art or the countdown, logs the visit.
    Q_INVOKABLE void start();

    bool showingArt() const { return m_showingArt; }
    bool counting() const { return m_timer.isActive(); }
    QString days() const { return m_days; }
    QString hours() const { return m_hours; }
    QString minutes() const { return m_minutes; }
    QString seconds() const { return m_seconds; }
    std::optional<QDateTime> startDate() const { return m_start; }

    void _viewWillAppear();
    // One tick: the four texts from now to the start; the art when the
    // start has come.
    void _updateTimer();

signals:
    void changed();

private:
    QTimer m_timer;
    std::optional<QDateTime> m_start;
    bool m_showingArt = false;
    QString m_days = QStringLiteral("000");
    QString m_hours = QStringLiteral("00");
    QString m_minutes = QStringLiteral("00");
    QString m_seconds = QStringLiteral("00");
};
