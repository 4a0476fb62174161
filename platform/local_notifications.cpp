#include "local_notifications.h"
#include "app_directories.h"
#include "clock.h"
#include "platform_slot.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QDebug>

using Slot = PlatformSlot<LocalNotifications, DesktopLocalNotifications>;

LocalNotifications &LocalNotifications::instance() { return Slot::get(); }
void LocalNotifications::setInstance(LocalNotifications *notifications) { Slot::set(notifications); }

bool DesktopLocalNotifications::initialize(QString *)
{
    return true;
}

QCoro::Task<bool> DesktopLocalNotifications::requestPermission()
{
    co_return true;
}

QString DesktopLocalNotifications::localTimeZoneName()
{
    return QString::fromUtf8(Clock::instance().timeZone().id());
}

QString DesktopLocalNotifications::storePath() const
{
    return AppDirectories::instance().supportDir() + QStringLiteral("/pending_notifications.json");
}

QByteArray DesktopLocalNotifications::toJson(const QList<NotificationRequest> &requests)
{
    QJsonArray array;
    for (const NotificationRequest &r : requests) {
        QJsonObject o;
        o.insert(QStringLiteral("id"), r.id);
        o.insert(QStringLiteral("title"), r.title);
        o.insert(QStringLiteral("body"), r.body);
        o.insert(QStringLiteral("payload"), r.payload);
        o.insert(QStringLiteral("fireTime"), r.fireTime.toString(Qt::ISODate));
        o.insert(QStringLiteral("zone"), QString::fromUtf8(r.fireTime.timeZone().id()));
        o.insert(QStringLiteral("weekly"), r.weekly);
        o.insert(QStringLiteral("category"), r.category);
        o.insert(QStringLiteral("sound"), r.sound);
        if (r.badgeNumber)
            o.insert(QStringLiteral("badge"), *r.badgeNumber);
        o.insert(QStringLiteral("presentInForeground"), r.presentInForeground);
        o.insert(QStringLiteral("playSoundInForeground"), r.playSoundInForeground);
        array.append(o);
    }
    return QJsonDocument(array).toJson(QJsonDocument::Indented);
}

QList<NotificationRequest> DesktopLocalNotifications::fromJson(const QByteArray &json, QString *error)
{
    QList<NotificationRequest> out;
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &err);
    if (err.error != QJsonParseError::NoError || !doc.isArray()) {
        if (error)
            *error = err.error != QJsonParseError::NoError ? err.errorString() : QStringLiteral("not a list");
        return out;
    }
    for (const QJsonValue &v : doc.array()) {
        const QJsonObject o = v.toObject();
        NotificationRequest r;
        r.id = o.value(QStringLiteral("id")).toInt(-1);
        QTimeZone zone(o.value(QStringLiteral("zone")).toString().toUtf8());
        r.fireTime = QDateTime::fromString(o.value(QStringLiteral("fireTime")).toString(), Qt::ISODate);
        if (r.id < 0 || !r.fireTime.isValid())
            continue; // a damaged entry is dropped, the others stay
        if (zone.isValid())
            r.fireTime = r.fireTime.toTimeZone(zone);
        r.title = o.value(QStringLiteral("title")).toString();
        r.body = o.value(QStringLiteral("body")).toString();
        r.payload = o.value(QStringLiteral("payload")).toString();
        r.weekly = o.value(QStringLiteral("weekly")).toBool();
        r.category = o.value(QStringLiteral("category")).toString();
        r.sound = o.value(QStringLiteral("sound")).toString();
        if (o.contains(QStringLiteral("badge")))
            r.badgeNumber = o.value(QStringLiteral("badge")).toInt();
        r.presentInForeground = o.value(QStringLiteral("presentInForeground")).toBool(true);
        r.playSoundInForeground = o.value(QStringLiteral("playSoundInForeground")).toBool();
        out.append(r);
    }
    return out;
}

QList<NotificationRequest> DesktopLocalNotifications::load()
{
    QFile file(storePath());
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << "LocalNotifications: cannot read" << storePath() << file.errorString();
        return {};
    }
    QString error;
    auto requests = fromJson(file.readAll(), &error);
    if (!error.isEmpty())
        qWarning().noquote() << "LocalNotifications: unreadable pending list:" << error;
    return requests;
}

void DesktopLocalNotifications::save(const QList<NotificationRequest> &requests)
{
    QSaveFile file(storePath());
    if (!file.open(QIODevice::WriteOnly) || file.write(toJson(requests)) < 0 || !file.commit())
        qWarning().noquote() << "LocalNotifications: cannot save pending list:" << file.errorString();
}

QCoro::Task<bool> DesktopLocalNotifications::schedule(NotificationRequest request, QString *error)
{
    if (!request.fireTime.isValid()) {
        if (error)
            *error = QStringLiteral("invalid fire time");
        co_return false;
    }
    if (!request.weekly && request.fireTime <= Clock::instance().now()) {
        if (error)
            *error = QStringLiteral("Must be a date in the future");
        co_return false;
    }
    QList<NotificationRequest> requests = load();
    requests.removeIf([&](const NotificationRequest &r) { return r.id == request.id; });
    requests.append(request);
    save(requests);
    co_return true;
}

QCoro::Task<void> DesktopLocalNotifications::cancel(int id)
{
    QList<NotificationRequest> requests = load();
    if (requests.removeIf([&](const NotificationRequest &r) { return r.id == id; }) > 0)
        save(requests);
    co_return;
}

QCoro::Task<void> DesktopLocalNotifications::cancelAll()
{
    save({});
    co_return;
}

QCoro::Task<QList<NotificationRequest>> DesktopLocalNotifications::pendingRequests()
{
    co_return load();
}

std::optional<QString> DesktopLocalNotifications::launchPayload()
{
    if (m_launchTap.isEmpty())
        return std::nullopt;
    bool isId = false;
    const int id = m_launchTap.toInt(&isId);
    for (const NotificationRequest &r : load()) {
        if (isId ? r.id == id : QJsonDocument::fromJson(r.payload.toUtf8()).object()
                                        .value(QStringLiteral("identifier")).toString() == m_launchTap)
            return r.payload;
    }
    qWarning().noquote() << "LocalNotifications: no pending notification" << m_launchTap;
    return std::nullopt;
}
