#pragma once

#include "base/ordered_json.h"
#include "core/value_notifier.h"
#include "notification_tap.h"

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimeZone>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

// The one owner of the application's local notifications: the prayer
// reminders of the coming nine days, the weekly alarms and the verse of the
// day. Every change of the schedule runs as a job on one serial queue, so no
// two of them overlap; a failing job is logged and the next one still runs.
// A tapped notification becomes a NotificationTap on the tapped notifier.
class NotificationService
{
public:
    // Start-up: defaults, local zone, the facility, the listeners, the first
    // schedule and the permission request 4 s later. Runs once per process.
    static QCoro::Task<void> init();

    // The prayer reminders again (or only cancelled when they are off).
    static QCoro::Task<void> reschedulePrayerNotifications();
    static QCoro::Task<void> cancelPrayerTimeNotifications(bool setAgain);
    static QCoro::Task<void> removeAllPending();
    // Cancels the verse-of-the-day notifications; builds them again when on.
    static QCoro::Task<void> setQuranNotification(bool on);
    // A user alarm's notifications, one per weekday that is on ("1" at
    // index 0 Sunday .. 6 Saturday of Alarm_weekdays), at the hour and
    // minute of time; weekly when Alarm_isRepeat is true. The record
    // travels whole as the payload's userInfo, keys in their order.
    static QCoro::Task<void> scheduleAlarm(QDateTime time, OrderedJsonObject record);
    // Cancels the pending requests whose identifier is identifier itself or
    // identifier + "_" + one digit 1 to 7.
    static QCoro::Task<void> deleteAlarmNotification(QString identifier);
    // Whether a pending identifier belongs to the alarm identifier (above).
    static bool _isAlarmRequestOf(const QString &pendingIdentifier, const QString &alarmIdentifier);
    // The first fire time of weekday j (0 Sunday .. 6 Saturday) at hour and
    // minute: today or in the next six days, a week later when that moment
    // is not after now.
    static QDateTime _alarmFireTime(const QDateTime &now, int weekday, int hour, int minute);
    static QCoro::Task<bool> requestPermission();
    // 32-bit FNV-1a of the identifier's UTF-8 bytes, top bit cleared.
    static int idFor(const QString &identifier);
    static ValueNotifier<NotificationTap> &tapped() { return NotificationTap::tapped(); }

    static constexpr int kPermissionDelayMs = 4000;
    static constexpr int kReminderDays = 9;

    // --- internals, public for the tests ---

    using Job = std::function<QCoro::Task<void>()>;
    // Appends a job; the task completes when that job has run (or failed).
    static QCoro::Task<void> _enqueue(Job job);
    // Start-up holds the queue from before init until its first frame is
    // drawn, so the first schedule (and the content database that the verse
    // of the day opens) does not delay the splash; jobs queued meanwhile run
    // in order once it is released. Awaiting a job while the queue is held
    // waits for the release.
    static void _holdQueue();
    static void _releaseQueue();

    struct ScheduleOptions
    {
        bool badgeZero = false;
        QString category;        // empty: none
        bool defaultSound = false;
        bool showInForeground = true;
        QString sound;           // sound file name; empty: none
        QVariant userInfo;       // QVariantMap or OrderedJsonObject; invalid: {}
        bool weekly = false;
    };
    static QCoro::Task<void> _schedule(QString body, QDateTime at, QString identifier, QString title,
                                       ScheduleOptions options);
    // The payload text: {"identifier", "category", "userInfo"} in that order.
    static QByteArray _payload(const QString &identifier, const QString &category, const QVariant &userInfo);

    struct Pending
    {
        int id = 0;
        std::optional<QString> identifier;
        std::optional<QString> category;
    };
    static QCoro::Task<QList<Pending>> _pending();
    static std::optional<QVariantMap> _decode(const QString &payload);
    static void _onResponse(const QString &payload);
    static void _applyDefaults();

    // Prayer reminders.
    static void _onSettingsStored();
    static void _onFirstLocation();
    static QCoro::Task<void> _cancelPrayerTimes();
    static QCoro::Task<void> _setPrayersReminder();
    static std::optional<QDateTime> _parseTime(const QDate &day, const QString &text);
    static QString _to12(const QString &time);
    static bool _is24Hours();

    // The zone fire times are expressed in: the device's zone once init has
    // set it, UTC when that failed, the clock's zone before init.
    static QTimeZone _localZone();
    // Now, in the local zone.
    static QDateTime _now();

    // Forgets init and the first-location flag (tests only; the queue and
    // its listeners are left as they are).
    static void _resetForTest();
};

// The signal the queue uses to wake callers waiting for their job.
class NotificationQueueSignals : public QObject
{
    Q_OBJECT
public:
    static NotificationQueueSignals &instance();

signals:
    void jobDone();
};
