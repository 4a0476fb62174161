#pragma once

#include <QDateTime>
#include <QObject>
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

    static LocalNotifications &instance();
    static void setInstance(LocalNotifications *notifications);

signals:
    // A notification was tapped while the app runs: its payload text.
    void tapped(const QString &payload);
};

// Desktop: pending requests persist in a JSON file of the data directory,
// so they survive a restart and are found again by id.
class DesktopLocalNotifications : public LocalNotifications
{
    Q_OBJECT
public:
    using LocalNotifications::LocalNotifications;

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

    static QByteArray toJson(const QList<NotificationRequest> &requests);
    static QList<NotificationRequest> fromJson(const QByteArray &json, QString *error = nullptr);

private:
    QString storePath() const;
    QList<NotificationRequest> load();
    void save(const QList<NotificationRequest> &requests);

    QString m_launchTap;
};
