#pragma once

#include "audio_player.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QTimer>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

// One local-notification request as the platform keeps it.
struct NotificationRequest
{
    int id = 0;
    QString title;
    QString body;
    QString payload;       // JSON text
    QDateTime fireTime;    // in the zone the app set as local
    bool weekly = false;   // repeat every week on the same weekday and wall-clock time
    QString category;
    QString sound;         // sound file name; empty: no sound of its own
    std::optional<int> badgeNumber;
    bool presentInForeground = true;  // alert, banner and list while the app is in front
    bool playSoundInForeground = false;
};

// The platform's local-notification facility.
class LocalNotifications : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Prepares the facility; false with error when it cannot be used.
    virtual bool initialize(QString *error = nullptr) = 0;
    virtual QCoro::Task<bool> requestPermission() = 0;
    // The device's time-zone name (IANA id).
    virtual QString localTimeZoneName() = 0;
    // Fails (false, error) for a fire time in the past; the same id replaces
    // the earlier request.
    virtual QCoro::Task<bool> schedule(NotificationRequest request, QString *error = nullptr) = 0;
    virtual QCoro::Task<void> cancel(int id) = 0;
    virtual QCoro::Task<void> cancelAll() = 0;
    virtual QCoro::Task<QList<NotificationRequest>> pendingRequests() = 0;
    // The payload of the notification whose tap launched the app, if any.
    virtual std::optional<QString> launchPayload() = 0;

    // Brackets a run of changes (one job of the notification queue: a
    // rebuild cancels and schedules dozens of requests). A facility that
    // stores its list may then write it once, when the outermost run ends.
    virtual void beginChanges() {}
    virtual void endChanges() {}

    static LocalNotifications &instance();
    static void setInstance(LocalNotifications *notifications);

signals:
    // A notification was tapped while the app runs: its payload text.
    void tapped(const QString &payload);
};

// Desktop: pending requests persist in a JSON file of the data directory,
// so they survive a restart and are found again by id. Once initialised,
// requests fall due while the app runs: checked when the earliest pending
// request is due (a single timer, at most kMaxCheckIntervalMs ahead, so a
// clock that moved while the machine slept is caught up with) and whenever
// the clock jumps, by Clock::instance().now(); with nothing pending no timer
// runs. A due request is shown by the
// desktop's notification server (org.freedesktop.Notifications on the
// session bus) when there is one, else by the in-app banner
// (NotificationBannerState), with its sound from :/assets/sounds/azan/ or
// :/assets/sounds/alarm/. A request marked not to be presented in the
// foreground is passed over while the application is active.
// Clicking it emits tapped() with its payload. A one-time request then
// leaves the list; a weekly one moves on to the same wall-clock time a week
// later, across daylight-saving changes. A request found more than
// kStaleSeconds overdue (the app was not running) is not shown any more.
//
// The list is read from its file once, on first use, and then kept in
// memory; every change is written back at once, or at the end of a run of
// changes (beginChanges/endChanges) and at the latest when the app quits.
// An unreadable file is moved aside and logged once; entries without a
// valid id or time are dropped and logged. A write that fails leaves the
// previous file as it was and is logged.
class DesktopLocalNotifications : public LocalNotifications
{
    Q_OBJECT
public:
    using LocalNotifications::LocalNotifications;
    ~DesktopLocalNotifications() override;

    static constexpr int kMaxCheckIntervalMs = 30000;
    static constexpr qint64 kStaleSeconds = 15 * 60;

    bool initialize(QString *error = nullptr) override;
    QCoro::Task<bool> requestPermission() override;
    QString localTimeZoneName() override;
    QCoro::Task<bool> schedule(NotificationRequest request, QString *error = nullptr) override;
    QCoro::Task<void> cancel(int id) override;
    QCoro::Task<void> cancelAll() override;
    QCoro::Task<QList<NotificationRequest>> pendingRequests() override;
    std::optional<QString> launchPayload() override;

    // The host's --tap-notification: the pending request with this id (or
    // identifier inside its payload) counts as the tap that launched the app.
    void setLaunchTap(const QString &idOrIdentifier) { m_launchTap = idOrIdentifier; }
    // A tap on a pending request (by id or identifier) while the app runs,
    // as a later launch with --tap-notification hands it over: emits
    // tapped() with its payload. False (logged) when no request matches.
    bool tapPending(const QString &idOrIdentifier);

    // Shows every request that is due now (see the class comment).
    void checkDue();
    // Milliseconds until the next check, -1 when none is planned (nothing
    // pending, or not initialised).
    int nextCheckInMs() const { return m_timer.isActive() ? m_timer.remainingTime() : -1; }
    // A click on a delivered notification: emits tapped() with its payload.
    void tapDelivered(int id);
    // Where notifications are shown: the server when present (the default),
    // or always the in-app banner (false).
    void setUseNotificationServer(bool use) { m_useServer = use; }
    // The sound file last started for a notification (a sound that could
    // not start, as on a machine without audio output, is not counted).
    QString lastSoundPlayed() const { return m_lastSound; }
    // Whether the app counts as in front: the application's state, unless
    // set here (tests; nothing restores the application's state).
    void setInForeground(std::optional<bool> inFront) { m_foreground = inFront; }
    bool inForeground() const;

    // The first time of a weekly request after `after`: the same weekday and
    // wall-clock time in the request's zone, whole weeks later.
    static QDateTime nextWeekly(const QDateTime &fireTime, const QDateTime &after);

    void beginChanges() override;
    void endChanges() override;
    // Writes the list now when it has unwritten changes.
    void flush();
    // How often the list was written to its file (for the tests and the
    // benchmark of a rebuild).
    int saveCount() const { return m_saveCount; }

    static QByteArray toJson(const QList<NotificationRequest> &requests);
    // dropped: one line per entry left out (its position and why).
    static QList<NotificationRequest> fromJson(const QByteArray &json, QString *error = nullptr,
                                               QStringList *dropped = nullptr);

signals:
    // A request fell due and was shown.
    void delivered(int id, const QString &title);

private slots:
    void onServerAction(uint serverId, const QString &action);

private:
    QString storePath() const;
    QList<NotificationRequest> &requests();
    // The payload of the pending request with this id or identifier.
    std::optional<QString> pendingPayload(const QString &idOrIdentifier);
    void load();
    void changed();
    bool save();
    void present(const NotificationRequest &request);
    void playSound(const QString &name);
    bool serverPresent() const;
    // Plans the next check for the earliest pending request.
    void planCheck();
    // Listens to clicks on the server's notifications (once, with the first
    // notification sent there).
    void listenToServer();

    QString m_launchTap;
    QList<NotificationRequest> m_requests;
    QString m_path; // the file the list was read from and is written to
    bool m_loaded = false;
    bool m_dirty = false;
    int m_changeDepth = 0;
    int m_saveCount = 0;
    QTimer m_timer;
    bool m_started = false;
    bool m_useServer = true;
    bool m_listening = false;
    QHash<int, QString> m_delivered;  // id -> payload of what was shown
    QHash<uint, int> m_serverIds;     // the server's id -> our id
    std::unique_ptr<AudioPlayer> m_sound;
    QString m_lastSound;
    std::optional<bool> m_foreground;
};
