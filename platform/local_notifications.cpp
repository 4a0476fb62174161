#include "local_notifications.h"
#include "app_directories.h"
#include "clock.h"
#include "notification_banner_state.h"
#include "platform_slot.h"

#include <QAudioOutput>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QMediaPlayer>
#include <QSoundEffect>
#include <QUrl>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QDebug>

using Slot = PlatformSlot<LocalNotifications, DesktopLocalNotifications>;

LocalNotifications &LocalNotifications::instance() { return Slot::get(); }
void LocalNotifications::setInstance(LocalNotifications *notifications) { Slot::set(notifications); }

namespace {
const QString kServerService = QStringLiteral("org.freedesktop.Notifications");
const QString kServerPath = QStringLiteral("/org/freedesktop/Notifications");
} // namespace

DesktopLocalNotifications::~DesktopLocalNotifications() = default;

bool DesktopLocalNotifications::initialize(QString *)
{
    if (m_started)
        return true;
    m_started = true;
    m_timer.setInterval(kCheckIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &DesktopLocalNotifications::checkDue);
    connect(&ClockEvents::instance(), &ClockEvents::moved, this, &DesktopLocalNotifications::checkDue);
    connect(&NotificationBannerState::instance(), &NotificationBannerState::tapped, this,
            &DesktopLocalNotifications::tapDelivered);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected())
        bus.connect(kServerService, kServerPath, kServerService, QStringLiteral("ActionInvoked"), this,
                    SLOT(onServerAction(uint,QString)));
    m_timer.start();
    return true;
}

QDateTime DesktopLocalNotifications::nextWeekly(const QDateTime &fireTime, const QDateTime &after)
{
    const QTimeZone zone = fireTime.timeZone();
    const QTime wallClock = fireTime.time();
    QDate date = fireTime.date();
    QDateTime next = fireTime;
    while (next <= after) {
        date = date.addDays(7);
        next = QDateTime(date, wallClock, zone);
    }
    return next;
}

void DesktopLocalNotifications::checkDue()
{
    const QDateTime now = Clock::instance().now();
    QList<NotificationRequest> requests = load();
    QList<NotificationRequest> due;
    bool changed = false;
    for (auto it = requests.begin(); it != requests.end();) {
        if (it->fireTime > now) {
            ++it;
            continue;
        }
        if (it->fireTime.secsTo(now) <= kStaleSeconds)
            due.append(*it);
        changed = true;
        if (it->weekly) {
            it->fireTime = nextWeekly(it->fireTime, now);
            ++it;
        } else {
            it = requests.erase(it);
        }
    }
    if (!changed)
        return;
    save(requests);
    for (const NotificationRequest &request : std::as_const(due))
        present(request);
}

bool DesktopLocalNotifications::serverPresent() const
{
    if (!m_useServer)
        return false;
    QDBusConnection bus = QDBusConnection::sessionBus();
    return bus.isConnected() && bus.interface() && bus.interface()->isServiceRegistered(kServerService);
}

void DesktopLocalNotifications::present(const NotificationRequest &request)
{
    m_delivered.insert(request.id, request.payload);
    if (serverPresent()) {
        QDBusMessage call = QDBusMessage::createMethodCall(kServerService, kServerPath, kServerService,
                                                           QStringLiteral("Notify"));
        call << QStringLiteral("Sumavel") << uint(0) << QString() << request.title << request.body
             << QStringList{QStringLiteral("default"), QStringLiteral("Open")} << QVariantMap() << int(-1);
        auto *watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call), this);
        const int id = request.id;
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, id](QDBusPendingCallWatcher *w) {
            QDBusPendingReply<uint> reply = *w;
            if (reply.isError())
                qWarning().noquote() << "LocalNotifications: notification server:" << reply.error().message();
            else
                m_serverIds.insert(reply.value(), id);
            w->deleteLater();
        });
    } else {
        NotificationBannerState::instance().show(request.id, request.title, request.body);
    }
    if (!request.sound.isEmpty() && request.playSoundInForeground)
        playSound(request.sound);
    emit delivered(request.id, request.title);
}

void DesktopLocalNotifications::playSound(const QString &name)
{
    const QString path = QStringLiteral(":/assets/sounds/azan/") + name;
    if (name.contains(QLatin1Char('/')) || !QFile::exists(path)) {
        qWarning().noquote() << "LocalNotifications: no sound file" << name;
        return;
    }
    m_lastSound = name;
    delete m_sound;
    const QUrl url(QStringLiteral("qrc") + path);
    if (name.endsWith(QStringLiteral(".wav"), Qt::CaseInsensitive)) {
        auto *effect = new QSoundEffect(this);
        effect->setSource(url);
        effect->play();
        m_sound = effect;
    } else {
        auto *player = new QMediaPlayer(this);
        auto *output = new QAudioOutput(player);
        player->setAudioOutput(output);
        player->setSource(url);
        player->play();
        m_sound = player;
    }
}

void DesktopLocalNotifications::onServerAction(uint serverId, const QString &)
{
    const auto it = m_serverIds.constFind(serverId);
    if (it != m_serverIds.cend())
        tapDelivered(*it);
}

void DesktopLocalNotifications::tapDelivered(int id)
{
    const auto it = m_delivered.constFind(id);
    if (it == m_delivered.cend()) {
        qWarning().noquote() << "LocalNotifications: no delivered notification" << id;
        return;
    }
    emit tapped(*it);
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
