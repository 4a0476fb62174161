#pragma once

#include "watch_settings.h"

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <optional>

class WatchSession;
class WristStore;

// The watch's delegate: keeps the last settings the phone sent (also in the
// watch's store under "SettingDic"), computes the day's six entries Fajr,
// Sunrise, Dhuhr, Asr, Maghrib and Isha, decides which one is next and tells
// the screens through UpdatePrayerView and UpdatePrayerUpNext.
//
// After Isha the next entry is tomorrow's first readable one, on real dates
// and times; an entry that cannot be computed ("-----") is never next.
class ExtensionDelegate : public QObject
{
    Q_OBJECT
public:
    explicit ExtensionDelegate(WristStore *store, QObject *parent = nullptr);

    const QStringList arrPrayerTitle{QStringLiteral("Fajr"), QStringLiteral("Sunrise"), QStringLiteral("Dhuhr"),
                                     QStringLiteral("Asr"),  QStringLiteral("Maghrib"), QStringLiteral("Isha")};

    // Launching finished: the stored settings, then the session (when given).
    void applicationDidFinishLaunching(WatchSession *session);

    // A settings dictionary from the phone (a reply or a pushed message).
    // One that is refused is logged in one line and changes nothing.
    bool receive(const QByteArray &json);
    void apply(const WatchSettings &settings);

    // The day's six entries in the user's format (format 3: hours with two
    // decimals); empty without settings.
    QStringList getPayerTime(const QDate &day) const;
    // The same in 24-hour texts.
    QStringList times24(const QDate &day) const;

    // Decides the next entry anew, then posts UpdatePrayerUpNext.
    void compare_Prayer();

    bool hasSettings() const { return m_dictGET.has_value(); }
    // Whether the phone answered (or refused) the request for its settings
    // made at launch.
    bool answered() const { return m_answered; }
    const std::optional<WatchSettings> &dictGET() const { return m_dictGET; }
    QStringList arrPrayerTime() const { return m_arrPrayerTime; }
    // Today's entries before the next one, in 24-hour texts.
    QStringList arrPrayerComplete() const { return m_arrPrayerComplete; }
    // When the next entry is due; absent without settings.
    std::optional<QDateTime> prayerDate() const { return m_prayerDate; }
    // Today's row of the next entry, -1 when it is tomorrow's or unknown.
    int nextRow() const { return m_nextRow; }
    QString nextTitle() const { return m_nextTitle; }
    QString nextTime() const { return m_nextTime; }

    // The device's current instant to the second.
    static QDateTime nowToTheSecond();

signals:
    void UpdatePrayerView();
    void UpdatePrayerUpNext();

private:
    QStringList compute(const QDate &day, qint64 format) const;
    void requestData(WatchSession *session);

    WristStore *m_store;
    std::optional<WatchSettings> m_dictGET;
    bool m_answered = false;
    QStringList m_arrPrayerTime;
    QStringList m_arrPrayerComplete;
    std::optional<QDateTime> m_prayerDate;
    int m_nextRow = -1;
    QString m_nextTitle = arrPrayerTitle.first();
    QString m_nextTime;
};
