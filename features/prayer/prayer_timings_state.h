#pragma once

#include <QQuickItem>

#include "next_prayer.h"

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

    // The shown day: its five times, date header and whether it is today.
    Q_PROPERTY(QStringList table READ table NOTIFY tableChanged)
    Q_PROPERTY(bool shownDayIsToday READ shownDayIsToday NOTIFY tableChanged)
    Q_PROPERTY(QString header READ header NOTIFY tableChanged)
    Q_PROPERTY(QStringList prayerLabels READ prayerLabels NOTIFY tableChanged)
    // The next prayer: its row, banner, label and time, and the rows' pictures.
    Q_PROPERTY(int nextIndex READ nextIndex NOTIFY nextChanged)
    Q_PROPERTY(QString nextLabel READ nextLabel NOTIFY nextChanged)
    Q_PROPERTY(QString nextTime READ nextTime NOTIFY nextChanged)
    Q_PROPERTY(QString banner READ banner NOTIFY nextChanged)
    Q_PROPERTY(QStringList rowIcons READ rowIcons NOTIFY nextChanged)
    Q_PROPERTY(QStringList rowArts READ rowArts CONSTANT)
    // The countdown, every second.
    Q_PROPERTY(QString countdown READ countdown NOTIFY countdownChanged)
    Q_PROPERTY(QString address READ address NOTIFY addressChanged)
    // The athan sound switch of each row and its picture.
    Q_PROPERTY(QList<bool> soundOn READ soundOn NOTIFY soundChanged)
    Q_PROPERTY(QStringList soundIcons READ soundIcons NOTIFY soundChanged)

public:
    explicit PrayerTimingsState(QObject *parent = nullptr);

    // Subscribes to location changes and shows today.
    Q_INVOKABLE void start();
    // Hands the five banners to decoding, once (the view, when it is built).
    Q_INVOKABLE void precacheBanners(QQuickItem *context);
    // Refreshes address, table and next prayer; logs the page visit.
    Q_INVOKABLE void viewWillAppear();
    // The page was covered (by the monthly timetable) and shown again:
    // back on top it refreshes as in viewWillAppear.
    Q_INVOKABLE void pageDeactivated() { m_covered = true; }
    Q_INVOKABLE void pageActivated();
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
    QStringList soundIcons() const;
    // "icon_pray_completed" before the next prayer, "icon_pray_next", then "icon_pray_remain".
    QStringList rowIcons() const;
    // "imgFajr" ... "imgIsha".
    static QStringList rowArts();
    QDateTime shownDay() const { return m_shownDay; }

    void getPayerTime(const QDateTime &date);
    void comparePrayer();
    void tick();
    QCoro::Task<void> updateAddress();

signals:
    void tableChanged();
    void nextChanged();
    void countdownChanged();
    void addressChanged();
    void soundChanged();

private:
    void remainingTimeForNextPrayer();
    void remainingTimeForNextPrayerForNextDay();
    // Sets the countdown for now; false when the prayer's minute has come.
    bool updateCountdown();

    QStringList m_table;
    NextPrayer m_next;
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
    bool m_bannersDecoded = false;
    bool m_covered = false;
    bool m_addressIsFallback = false;
    bool m_addressNamed = false; // m_address names the place
    quint64 m_addressTurn = 0;   // the newest address request
};
