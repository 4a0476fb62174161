/*
 * Keeps the list of scheduled notifications, shows each when its time comes and reports taps with
 * the payload. The list is read from a JSON file on first use; every change re-arms a single timer
 * for the earliest entry and writes the file, or waits for the end of a batch. When the timer
 * fires or the clock moves, checkDue() takes out or advances what is due, saves, and only then
 * presents it, through the desktop's notification server or the in-app banner. Taps from either
 * come together in tapDelivered(), which looks up the payload remembered at presentation. Nothing
 * fires until initialize() has run.
 */
#include "local_notifications.h"
#include "base/log_categories.h"

#include "base/atomic_file.h"
#include "app_directories.h"
#include "audio_player.h"
#include "clock.h"
#include "notification_banner_state.h"
#include "platform_slot.h"
#include "base/typed_store_file.h"

#include <QGuiApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QUrl>
#include <QFileInfo>
#include <QIcon>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QCoreApplication>
#include <QDebug>
#include <algorithm>

using LocalNotificationsSlot = PlatformSlot<LocalNotifications, DesktopLocalNotifications>;

LocalNotifications &LocalNotifications::instance() { return LocalNotificationsSlot::get(); }
void LocalNotifications::setInstance(LocalNotifications *notifications) { LocalNotificationsSlot::set(notifications); }

namespace {
const QString kServerService = QStringLiteral("org.freedesktop.Notifications");
const QString kServerPath = QStringLiteral("/org/freedesktop/Notifications");

// The icon the notification server shows beside our notifications: the
// installed theme icon, or run from the build tree the icon rendered there.
QString notificationIcon()
{
    // Worked out once and kept for the life of the process; an empty text means that neither icon
    // was found.
    static const QString icon = [] {
        const QString name = QStringLiteral("sumavel");
        if (QIcon::hasThemeIcon(name))
            return name;
        const QString built = QCoreApplication::applicationDirPath() + QStringLiteral("/../icons/256/sumavel.png");
        if (QFileInfo::exists(built))
            return QUrl::fromLocalFile(QFileInfo(built).canonicalFilePath()).toString();
        return QString();
    }();
    return icon;
}
} // namespace

DesktopLocalNotifications::~DesktopLocalNotifications()
{
    // Writes what a batch still open has held back.
    flush();
}

bool DesktopLocalNotifications::initialize(QString *)
{
    if (m_started)
        return true;
    // Set before planCheck() below, which does nothing until the service is started.
    m_started = true;
    requests(); // read the stored list now, once
    if (QCoreApplication *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &DesktopLocalNotifications::flush);
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    // The timer is single-shot, so checkDue() has to arm it again on every path, either directly
    // or through changed().
    connect(&m_timer, &QTimer::timeout, this, &DesktopLocalNotifications::checkDue);
    // The timer counts elapsed time, not the time of day: when the clock is moved, its delay no
    // longer fits and the list must be looked at again.
    connect(&ClockEvents::instance(), &ClockEvents::moved, this, &DesktopLocalNotifications::checkDue);
    connect(&NotificationBannerState::instance(), &NotificationBannerState::tapped, this,
            &DesktopLocalNotifications::tapDelivered);
    // The session bus is joined with the first notification sent to its
    // server, not here: only a click on one of those needs listening to.
    planCheck();
    return true;
}

void DesktopLocalNotifications::planCheck()
{
    if (!m_started)
        return;
    // The list is in no particular order, so the earliest time is searched for on each call.
    std::optional<QDateTime> earliest;
    for (const NotificationRequest &r : std::as_const(requests())) {
        if (!earliest || r.fireTime < *earliest)
            earliest = r.fireTime;
    }
    if (!earliest) {
        m_timer.stop();
        return;
    }
    // One millisecond past the fire time, so that the request counts as due.
    const qint64 ms = Clock::instance().now().msecsTo(*earliest) + 1;
    // An overdue request gives a negative delay, for example -4999 ms when five seconds late, and
    // is checked at once. A distant one is cut to the longest interval: checkDue() then finds
    // nothing due and plans again, and the value always fits the timer's int.
    m_timer.start(int(std::clamp<qint64>(ms, 0, kMaxCheckIntervalMs)));
}

void DesktopLocalNotifications::listenToServer()
{
    if (m_listening)
        return;
    // Connected once only: a second connection would deliver every click twice.
    m_listening = true;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected())
        bus.connect(kServerService, kServerPath, kServerService, QStringLiteral("ActionInvoked"), this,
                    SLOT(onServerAction(uint,QString)));
}

// Moves a weekly time forward in whole weeks until it lies strictly after the given moment; a time
// already later comes back unchanged. The wall-clock time is kept, not the distance in hours:
// Friday 29 March 2024 13:00 in Berlin is followed by 5 April 13:00, only 167 hours later, since
// summer time starts in between.
QDateTime DesktopLocalNotifications::nextWeekly(const QDateTime &fireTime, const QDateTime &after)
{
    const QTimeZone zone = fireTime.timeZone();
    const QTime wallClock = fireTime.time();
    QDate date = fireTime.date();
    QDateTime next = fireTime;
    while (next <= after) {
        date = date.addDays(7);
        // Built from the original time of day each round, so a week in which that time does not
        // exist cannot shift the weeks after it.
        next = QDateTime(date, wallClock, zone);
    }
    return next;
}

// Sorts out everything whose time has come. One-time requests leave the list and weekly ones move
// to their next date, whether they are shown or not.
void DesktopLocalNotifications::checkDue()
{
    const QDateTime now = Clock::instance().now();
    QList<NotificationRequest> &pending = requests();
    // Copies, taken before a weekly entry gets its new time: they stay valid when the list changes
    // while they are being presented.
    QList<NotificationRequest> due;
    bool moved = false;
    for (auto it = pending.begin(); it != pending.end();) {
        if (it->fireTime > now) {
            ++it;
            continue;
        }
        // A request missed by more than kStaleSeconds, say because the app was not running, is
        // passed over silently; it is still removed or advanced below.
        if (it->fireTime.secsTo(now) <= kStaleSeconds)
            due.append(*it);
        moved = true;
        if (it->weekly) {
            it->fireTime = nextWeekly(it->fireTime, now);
            ++it;
        } else {
            it = pending.erase(it);
        }
    }
    // The timer came early or was cut to its longest interval: nothing to save, only the next
    // check to arm.
    if (!moved) {
        planCheck();
        return;
    }
    // Saved and planned before anything is shown, so the list is already up to date when listeners
    // of delivered() use it, and a shown request is not left in it to be shown again.
    changed();
    for (const NotificationRequest &request : std::as_const(due))
        present(request);
}

bool DesktopLocalNotifications::serverPresent() const
{
    if (!m_useServer)
        return false;
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Asked anew for each notification, so a server that starts or stops while the app runs is
    // noticed. Without a registered server the banner is used.
    return bus.isConnected() && bus.interface() && bus.interface()->isServiceRegistered(kServerService);
}

bool DesktopLocalNotifications::inForeground() const
{
    // A value set here overrides the real application state.
    if (m_foreground)
        return *m_foreground;
    return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

void DesktopLocalNotifications::present(const NotificationRequest &request)
{
    // A request that is not to be shown while the app is in front (the
    // verse of the day) passes silently then.
    if (!request.presentInForeground && inForeground())
        return;
    // Remembered before it is shown, because a tap is answered from this map. A later notification
    // with the same id replaces the payload.
    m_delivered.insert(request.id, request.payload);
    if (serverPresent()) {
        // Ahead of the Notify call, so that the connection is in place before a click can arrive.
        listenToServer();
        QDBusMessage call = QDBusMessage::createMethodCall(kServerService, kServerPath, kServerService,
                                                           QStringLiteral("Notify"));
        const QVariantMap hints{{QStringLiteral("desktop-entry"), QStringLiteral("sumavel")}};
        // The 0 asks for a new notification instead of replacing one, and -1 leaves the display
        // time to the server. The "default" action is what makes a click on the notification
        // itself come back as ActionInvoked.
        call << QStringLiteral("Sumavel") << uint(0) << notificationIcon() << request.title << request.body
             << QStringList{QStringLiteral("default"), QStringLiteral("Open")} << hints << int(-1);
        // Sent without waiting, so a slow server does not block the app. The server picks its own
        // number, and only the reply tells which of our ids it belongs to.
        auto *watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call), this);
        const int id = request.id;
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, id](QDBusPendingCallWatcher *w) {
            QDBusPendingReply<uint> reply = *w;
            if (reply.isError())
                qCWarning(lcNotifications).noquote() << "LocalNotifications: notification server:" << reply.error().message();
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
    // The athan sounds, then the alarm tones ("Alarm3.mp3").
    QString path;
    // The folders are tried in this order, so an athan sound wins over an alarm tone of the same
    // name.
    for (const char *folder : {":/assets/sounds/azan/", ":/assets/sounds/alarm/"}) {
        if (QFile::exists(QLatin1String(folder) + name)) {
            path = QLatin1String(folder) + name;
            break;
        }
    }
    // A name with a slash is refused even if the search found a file: sounds come only from
    // directly inside the two folders.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || path.isEmpty()) {
        qCWarning(lcNotifications).noquote() << "LocalNotifications: no sound file" << name;
        return;
    }
    // Through the audio player, which skips the sound (with its one log
    // line) when the machine has no audio output: the notification itself
    // has been shown already and stays.
    if (!m_sound) {
        // One player is made with the first sound and kept, so its failure handler is connected
        // just once; the handler takes the name from m_lastSound, as a failure may come after
        // playSound() has returned.
        m_sound = AudioPlayer::create();
        connect(m_sound.get(), &AudioPlayer::failed, this, [this](const QString &error) {
            AudioPlayer::logFailure(QStringLiteral("LocalNotifications: sound ") + m_lastSound + QStringLiteral(": "), error);
        });
    }
    QString error;
    if (!m_sound->play(path, &error)) {
        AudioPlayer::logFailure(QStringLiteral("LocalNotifications: sound ") + name + QStringLiteral(": "), error);
        return;
    }
    // Set only once play() has accepted the sound, so a sound refused at the start does not rename
    // the one before it in later failure lines.
    m_lastSound = name;
}

void DesktopLocalNotifications::onServerAction(uint serverId, const QString &)
{
    // Numbers that were not recorded for one of our notifications are ignored. The action's name
    // is not looked at: any action counts as a tap.
    const auto it = m_serverIds.constFind(serverId);
    if (it != m_serverIds.cend())
        tapDelivered(*it);
}

// The common end of banner taps and server clicks. The entry stays in the map, so the same
// notification can be tapped again.
void DesktopLocalNotifications::tapDelivered(int id)
{
    const auto it = m_delivered.constFind(id);
    if (it == m_delivered.cend()) {
        qCWarning(lcNotifications).noquote() << "LocalNotifications: no delivered notification" << id;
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
        // Whole seconds only: this format drops the milliseconds. The zone is stored by name next
        // to it, since an offset alone does not tell when summer time changes.
        o.insert(QStringLiteral("fireTime"), r.fireTime.toString(Qt::ISODate));
        o.insert(QStringLiteral("zone"), QString::fromUtf8(r.fireTime.timeZone().id()));
        o.insert(QStringLiteral("weekly"), r.weekly);
        o.insert(QStringLiteral("category"), r.category);
        o.insert(QStringLiteral("sound"), r.sound);
        // Left out when unset, so that a badge of 0 is not confused with no badge.
        if (r.badgeNumber)
            o.insert(QStringLiteral("badge"), *r.badgeNumber);
        o.insert(QStringLiteral("presentInForeground"), r.presentInForeground);
        o.insert(QStringLiteral("playSoundInForeground"), r.playSoundInForeground);
        array.append(o);
    }
    return QJsonDocument(array).toJson(QJsonDocument::Indented);
}

// Reads the list entry by entry. Text that is no JSON array sets the error and gives an empty
// list; a single bad entry is only named in dropped and does not count as an error. Both pointers
// may be null.
QList<NotificationRequest> DesktopLocalNotifications::fromJson(const QByteArray &json, QString *error,
                                                               QStringList *dropped)
{
    QList<NotificationRequest> out;
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &err);
    if (err.error != QJsonParseError::NoError || !doc.isArray()) {
        if (error)
            *error = err.error != QJsonParseError::NoError ? err.errorString() : QStringLiteral("not a list");
        return out;
    }
    const QJsonArray entries = doc.array();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        // An entry that is no object reads as an empty one, so it has no id and is dropped below.
        const QJsonObject o = entries.at(i).toObject();
        NotificationRequest r;
        // A missing or non-integer id becomes -1; valid ids start at 0.
        r.id = o.value(QStringLiteral("id")).toInt(-1);
        QTimeZone zone(o.value(QStringLiteral("zone")).toString().toUtf8());
        r.fireTime = QDateTime::fromString(o.value(QStringLiteral("fireTime")).toString(), Qt::ISODate);
        if (r.id < 0 || !r.fireTime.isValid()) {
            // A damaged entry is dropped, the others stay.
            if (dropped)
                *dropped << QStringLiteral("entry %1 (%2)").arg(i).arg(
                    r.id < 0 ? QStringLiteral("no valid id") : QStringLiteral("no valid time"));
            continue;
        }
        // The parsed time knows at most its offset. Converting keeps the same instant and gives
        // back the named zone, which nextWeekly() needs to hold the wall-clock time; with an
        // unknown zone name the time stays as parsed.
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
        // Missing flags take different defaults: shown in the foreground, but without sound.
        r.presentInForeground = o.value(QStringLiteral("presentInForeground")).toBool(true);
        r.playSoundInForeground = o.value(QStringLiteral("playSoundInForeground")).toBool();
        out.append(r);
    }
    return out;
}

// The way to the list for all methods that read or change it: the first call loads the file. It
// also fixes m_path, which save() relies on, so the list is written back to the file it came from.
QList<NotificationRequest> &DesktopLocalNotifications::requests()
{
    if (!m_loaded) {
        m_loaded = true;
        m_path = storePath();
        load();
    }
    return m_requests;
}

void DesktopLocalNotifications::load()
{
    QFile file(m_path);
    // No file yet is the normal first start, so there is no warning.
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcNotifications).noquote() << "LocalNotifications: cannot read" << m_path << file.errorString();
        return;
    }
    QString error;
    QStringList dropped;
    m_requests = fromJson(file.readAll(), &error, &dropped);
    file.close();
    if (!error.isEmpty()) {
        // Kept for inspection, as the preferences keep theirs; the list
        // starts empty and the next change writes a new file.
        const QString aside = TypedStoreFile::moveAside(m_path);
        qCWarning(lcNotifications).noquote() << "LocalNotifications: unreadable pending list" << m_path << "(" + error + ")"
                             << (aside.isEmpty() ? QStringLiteral("could not be moved aside")
                                                 : QStringLiteral("moved to ") + aside);
        return;
    }
    for (const QString &entry : std::as_const(dropped))
        qCWarning(lcNotifications).noquote() << "LocalNotifications: pending list" << entry << "dropped";
}

// To be called after every change to the list. The timer is re-armed at once even inside a batch;
// only the writing waits.
void DesktopLocalNotifications::changed()
{
    planCheck();
    m_dirty = true;
    if (m_changeDepth == 0)
        save();
}

// Opens a batch, which may be nested: ten schedule() calls between this and the matching
// endChanges() write the file once instead of ten times.
void DesktopLocalNotifications::beginChanges()
{
    ++m_changeDepth;
}

void DesktopLocalNotifications::endChanges()
{
    // Only the outermost end writes, and only if something changed. A call without a matching
    // begin is ignored.
    if (m_changeDepth > 0 && --m_changeDepth == 0)
        flush();
}

// Writes pending changes whatever the batch depth, so quitting in the middle of a batch still
// saves them.
void DesktopLocalNotifications::flush()
{
    if (m_dirty)
        save();
}

bool DesktopLocalNotifications::save()
{
    m_dirty = false;
    // Counts attempts, including those that fail.
    ++m_saveCount;
    // A failed write (a full disk, a file size limit) keeps the old file.
    QString error;
    if (AtomicFile::write(m_path, toJson(m_requests), &error))
        return true;
    qCWarning(lcNotifications).noquote() << "LocalNotifications: cannot save pending list:" << error;
    return false;
}

// Nothing is awaited in here and a QCoro task starts running at once, so the result and the error
// text are settled before the call returns.
QCoro::Task<bool> DesktopLocalNotifications::schedule(NotificationRequest request, QString *error)
{
    if (!request.fireTime.isValid()) {
        if (error)
            *error = QStringLiteral("invalid fire time");
        co_return false;
    }
    // A one-time request for exactly now is refused too. A weekly one may lie in the past: the
    // next check shows it if it is not stale and moves it to its coming date.
    if (!request.weekly && request.fireTime <= Clock::instance().now()) {
        if (error)
            *error = QStringLiteral("Must be a date in the future");
        co_return false;
    }
    QList<NotificationRequest> &pending = requests();
    // Scheduling an id again replaces the earlier request, so an id is pending at most once after
    // this.
    pending.removeIf([&](const NotificationRequest &r) { return r.id == request.id; });
    pending.append(request);
    changed();
    co_return true;
}

QCoro::Task<void> DesktopLocalNotifications::cancel(int id)
{
    // An unknown id changes nothing and causes no write. Notifications already shown are not
    // withdrawn, and their taps still work.
    if (requests().removeIf([&](const NotificationRequest &r) { return r.id == id; }) > 0)
        changed();
    co_return;
}

QCoro::Task<void> DesktopLocalNotifications::cancelAll()
{
    requests().clear();
    changed();
    co_return;
}

QCoro::Task<QList<NotificationRequest>> DesktopLocalNotifications::pendingRequests()
{
    // A copy: QCoro's return_value() moves from any lvalue it is given.
    const QList<NotificationRequest> copy = requests();
    co_return copy;
}

// Finds a pending payload by either kind of key. Text that reads as a whole number is compared
// with the ids only, so "42" never matches an identifier "42"; other text is compared with the
// "identifier" in the payload's JSON, and a payload that is not a JSON object has none.
std::optional<QString> DesktopLocalNotifications::pendingPayload(const QString &idOrIdentifier)
{
    bool isId = false;
    const int id = idOrIdentifier.toInt(&isId);
    for (const NotificationRequest &r : std::as_const(requests())) {
        if (isId ? r.id == id : QJsonDocument::fromJson(r.payload.toUtf8()).object()
                                        .value(QStringLiteral("identifier")).toString() == idOrIdentifier)
            return r.payload;
    }
    qCWarning(lcNotifications).noquote() << "LocalNotifications: no pending notification" << idOrIdentifier;
    return std::nullopt;
}

std::optional<QString> DesktopLocalNotifications::launchPayload()
{
    // Needed before the lookup: an empty text would match the first request whose payload has no
    // identifier.
    if (m_launchTap.isEmpty())
        return std::nullopt;
    return pendingPayload(m_launchTap);
}

// Acts as if the user had tapped a notification that has not been shown yet. The request stays in
// the list and still fires at its time.
bool DesktopLocalNotifications::tapPending(const QString &idOrIdentifier)
{
    const std::optional<QString> payload = pendingPayload(idOrIdentifier);
    if (payload)
        emit tapped(*payload);
    return payload.has_value();
}
