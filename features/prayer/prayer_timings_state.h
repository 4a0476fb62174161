#pragma once

#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

// The state of the daily prayer timings screen: the shown day's five times
// in the user's time format, the next prayer with its banner and a live
// countdown, the date header, the place name and the per-prayer athan
// sound switches. After Isha the screen turns to the next day.
class PrayerTimingsState : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QStringList table READ table NOTIFY changed)
    Q_PROPERTY(int nextIndex READ nextIndex NOTIFY changed)
    Q_PROPERTY(bool shownDayIsToday READ shownDayIsToday NOTIFY changed)
    Q_PROPERTY(QString nextLabel READ nextLabel NOTIFY changed)
    Q_PROPERTY(QString nextTime READ nextTime NOTIFY changed)
    Q_PROPERTY(QString countdown READ countdown NOTIFY changed)
    Q_PROPERTY(QString banner READ banner NOTIFY changed)
    Q_PROPERTY(QString header READ header NOTIFY changed)
    Q_PROPERTY(QString address READ address NOTIFY changed)
    Q_PROPERTY(QStringList prayerLabels READ prayerLabels NOTIFY changed)
    Q_PROPERTY(QList<bool> soundOn READ soundOn NOTIFY changed)

public:
    explicit PrayerTimingsState(QObject *parent = nullptr);

    // Subscribes to location changes and shows today.
    Q_INVOKABLE void start();
    // Refreshes address, table and next prayer; logs the page visit.
    Q_INVOKABLE void viewWillAppear();
    // The tap on a row's sound button.
    Q_INVOKABLE void clickSound(int index);

    QStringList table() const { return m_table; }
    int nextIndex() const { return m_nextIndex; }
    bool shownDayIsToday() const { return m_shownDayIsToday; }
    QString nextLabel() const { return m_nextLabel; }
    QString nextTime() const { return m_nextTime; }
    QString countdown() const { return m_countdown; }
    QString banner() const { return m_banner; }
    QString header() const { return m_header; }
    QString address() const { return m_address; }
    QStringList prayerLabels() const;
    QList<bool> soundOn() const;
    QDateTime shownDay() const { return m_shownDay; }

    void getPayerTime(const QDateTime &date);
    void comparePrayer();
    void tick();
    QCoro::Task<void> updateAddress();

signals:
    void changed();

private:
    void remainingTimeForNextPrayer();
    void remainingTimeForNextPrayerForNextDay();

    QStringList m_table;
    QStringList m_countList; // 24-hour five-prayer list the timer counts to
    int m_nextIndex = 0;
    bool m_afterIsha = false;
    bool m_shownDayIsToday = false;
    QDateTime m_shownDay;
    QString m_nextLabel;
    QString m_nextTime;
    QString m_countdown = QStringLiteral("00:00");
    QString m_banner;
    QString m_header;
    QString m_address;
    QTimer m_timer;
    bool m_started = false;
};
