/*
 * Plans local notifications for prayer times, a daily verse and alarms, and changes the pending
 * list only from jobs that run one at a time. Public calls such as scheduleAlarm wrap their
 * arguments in a job and queue it; runQueue works the jobs off from the event loop, and each
 * caller resumes once its own job has finished. The prayer and verse jobs first cancel their
 * earlier requests, recognised by the payload that _schedule writes and _pending reads back, and
 * then schedule new ones. init fixes the time zone and connects the signals that trigger these
 * rebuilds.
 */
#include "notification_service.h"
#include "base/log_categories.h"

#include "core/app_database.h"
#include "core/l10n.h"
#include "core/location_service.h"
#include "base/ordered_json.h"
#include "core/prayer_settings.h"
#include "core/prefs.h"
#include "core/remote_config_service.h"
#include "platform/clock.h"
#include "platform/local_notifications.h"
#include "widget_bridge.h"

#include <QDebug>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QPointer>
#include <QQuickWindow>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTimer>
#include <deque>
#include <exception>
#include <utility>
#include <coroutine>

using namespace Qt::StringLiterals;

namespace {

// What init sets up for the process, held in one struct so that _resetForTest can put everything
// back by assigning a fresh one.
struct ServiceState
{
    bool initialised = false;
    bool firstLocationSeen = false;
    std::optional<QTimeZone> zone;
    QList<QMetaObject::Connection> connections;
    // The timer deletes itself after firing; the guarded pointer then turns null, so _resetForTest
    // does not touch a dead object.
    QPointer<QTimer> permissionTimer;
};

ServiceState &state()
{
    static ServiceState s;
    return s;
}

// A job's ticket is its number in queueing order, and jobs finish in that order, so a job counts
// as finished once done has reached its ticket. With queued at 5 and done at 3, the jobs with
// tickets 4 and 5 are still outstanding.
struct QueueState
{
    std::deque<NotificationService::Job> jobs;
    quint64 queued = 0; // jobs ever queued
    quint64 done = 0;   // jobs ever finished
    // Set when a run is posted, not when it begins, so several calls in one turn of the event loop
    // start a single runQueue. Two runs at once would let jobs overlap.
    bool running = false;
    bool held = false;  // jobs wait until start-up releases the queue
    // Callers waiting for their job: its ticket and the caller to resume.
    QList<QPair<quint64, std::coroutine_handle<>>> waiters;
    // Callers whose job has finished, to be resumed from the event loop.
    QList<std::coroutine_handle<>> ready;
};

void finishAtShutdown();

QueueState &queue()
{
    static QueueState q;
    static bool hooked = false;
    // Tried again on each call until an application object exists, then registered once.
    if (!hooked && QCoreApplication::instance()) {
        // Callers still suspended when the application object goes away
        // would otherwise keep their frames for ever.
        qAddPostRoutine(finishAtShutdown);
        hooked = true;
    }
    return q;
}

void resumeReady()
{
    // The list is emptied before anyone is resumed, because a resumed caller may run code that
    // adds to it. Additions then go to a fresh list and do not disturb this loop, and wakeFinished
    // can tell from the empty list that it must post a new call.
    const QList<std::coroutine_handle<>> ready = std::exchange(queue().ready, {});
    for (const std::coroutine_handle<> caller : ready)
        caller.resume();
}

// The application is going away: jobs not yet run are dropped and every
// caller still waiting is resumed, so that its frame finishes (and frees
// itself) instead of staying suspended.
void finishAtShutdown()
{
    QueueState &q = queue();
    if (!q.jobs.empty())
        qCInfo(lcNotifications).noquote() << u"NotificationService: %1 queued job(s) dropped at exit"_s.arg(q.jobs.size());
    q.jobs.clear();
    q.held = false;
    // Every ticket now counts as finished, so a caller that reaches JobFinished with one of these
    // tickets passes through without suspending.
    q.done = q.queued;
    for (const auto &waiter : std::exchange(q.waiters, {}))
        q.ready.append(waiter.second);
    resumeReady();
}

// Suspends a caller until the job with its ticket has finished.
struct JobFinished
{
    quint64 ticket;
    bool await_ready() const noexcept { return queue().done >= ticket; }
    void await_suspend(std::coroutine_handle<> caller) { queue().waiters.append({ticket, caller}); }
    void await_resume() const noexcept {}
};

// Resumes, from the event loop, every caller whose job has finished.
void wakeFinished()
{
    QueueState &q = queue();
    // The index stays put after takeAt, since the next waiter has moved into the freed place;
    // advancing it would skip that waiter.
    for (qsizetype i = 0; i < q.waiters.size();) {
        if (q.waiters[i].first <= q.done) {
            q.ready.append(q.waiters.takeAt(i).second);
            // One call is posted when the list goes from empty to one entry; callers added before
            // it runs are resumed by the same call. Resuming them right here would run their code
            // nested inside runQueue.
            if (q.ready.size() == 1)
                QMetaObject::invokeMethod(&NotificationQueueSignals::instance(), resumeReady, Qt::QueuedConnection);
        } else {
            ++i;
        }
    }
}

QString errorText(std::exception_ptr error)
{
    try {
        // An exception_ptr cannot be inspected directly; rethrowing it is how its message is
        // reached.
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return u"unknown error"_s;
    }
}

// Runs the queued jobs one after another until none is left. A job that
// throws is logged; the next job runs all the same.
QCoro::Task<void> runQueue()
{
    QueueState &q = queue();
    while (!q.jobs.empty()) {
        // The job is moved into this frame, so what it captured lives as long as the co_await
        // below, even if the deque grows or is cleared at shutdown meanwhile.
        NotificationService::Job job = std::move(q.jobs.front());
        q.jobs.pop_front();
        std::exception_ptr failure;
        // A job's changes reach the facility's store together (a rebuild
        // is one write of the pending list, not one per request).
        const QPointer<LocalNotifications> notifications(&LocalNotifications::instance());
        notifications->beginChanges();
        try {
            co_await job();
        } catch (...) {
            // Only kept here, so that endChanges runs whether the job succeeded or threw. Leaving
            // the loop now would keep the change group open and the later jobs waiting.
            failure = std::current_exception();
        }
        // The facility can be destroyed while the job is suspended; the guarded pointer is null
        // then and there is nothing to close.
        if (notifications)
            notifications->endChanges();
        if (failure)
            qCWarning(lcNotifications).noquote() << u"NotificationService: "_s + errorText(failure);
        // Must come before wakeFinished, which compares the tickets with this count.
        ++q.done;
        wakeFinished();
        emit NotificationQueueSignals::instance().jobDone();
    }
    // Nothing suspends between the last test for an empty queue and this line, so a new job is
    // either seen by the loop or finds running false and posts a run of its own.
    q.running = false;
}

const QStringList &prayerNames()
{
    static const QStringList names{u"Fajr"_s, u"Dhuhr"_s, u"Asr"_s, u"Maghrib"_s, u"Isha"_s};
    return names;
}

// One reminder of a build, before the moment is checked again.
struct PlannedReminder
{
    QDateTime at;
    QString identifier;
    QString title;
    QString sound;
};

struct ReminderPlan
{
    QStringList dates;         // hand-off to the widget: "yyyy-MM-dd"
    QList<QStringList> times;  // per date: Fajr, Sunrise, Dhuhr, Asr, Maghrib, Isha
    QList<PlannedReminder> reminders;
};

// Works out the whole plan without suspending, so all its days are built from the same settings
// and position. The caller does the scheduling, which may suspend between requests.
ReminderPlan planReminders(const QDate &today, bool is24Hours, const GeoPosition &position,
                           const std::optional<QString> &soundName)
{
    ReminderPlan plan;
    const Prefs &prefs = Prefs::instance();
    for (int i = 0; i < NotificationService::kReminderDays; ++i) {
        const QDate day = today.addDays(i);
        QStringList shown;
        for (const QString &time : PrayerSettings::timesFor(day, position.latitude, position.longitude))
            shown << (is24Hours ? time : NotificationService::_to12(time));
        if (shown.size() <= 6)
            continue; // no seven times: nothing to hand over, nothing to remind
        plan.dates << day.toString(u"yyyy-MM-dd"_s);
        // Index 4, the Sunset entry, is left out, so Maghrib is at 5 and Isha at 6.
        plan.times << QStringList{shown[0], shown[1], shown[2], shown[3], shown[5], shown[6]};
        // Sunset and Sunrise are not reminded.
        const QStringList five{shown[0], shown[2], shown[3], shown[5], shown[6]};
        for (int k = 0; k < five.size(); ++k) {
            // A time that cannot be read drops this one reminder; the day itself has already been
            // added for the widget.
            const auto at = NotificationService::_parseTime(day, five[k]);
            if (!at)
                continue;
            // The names and the five times run in parallel, so both lists must keep the same
            // order. The name is also the Prefs key of that prayer's sound switch.
            const QString &name = prayerNames()[k];
            const bool soundOn = prefs.getBool(name).value_or(false);
            PlannedReminder reminder;
            reminder.at = *at;
            // The text before the first underscore is what _cancelPrayerTimes looks for. Day and
            // time make the rest, so a changed time gives a new identifier and the old request has
            // to be cancelled rather than overwritten.
            reminder.identifier = u"PRAYERTIMES_"_s + day.toString(u"dd-MM-yyyy"_s) + u'_' + five[k];
            reminder.title = name + u" at "_s + five[k];
            // A prayer whose switch is off is still reminded, only without a named sound.
            if (soundOn && soundName && !soundName->isEmpty())
                reminder.sound = *soundName + u".wav"_s;
            plan.reminders << reminder;
        }
    }
    return plan;
}

NotificationService::ScheduleOptions reminderOptions(const QString &sound)
{
    NotificationService::ScheduleOptions options;
    options.badgeZero = true;
    options.category = u"CATEGORY_PRAYERTIMES"_s;
    options.sound = sound;
    options.userInfo = QVariantMap{{u"screen_id"_s, 1}};
    return options;
}

NotificationService::ScheduleOptions lastReminderOptions()
{
    NotificationService::ScheduleOptions options;
    options.badgeZero = true;
    options.defaultSound = true;
    return options;
}

QString reminderBody()
{
    return u"🕐 "_s + L10n::instance().tr(u"View prayer times now"_s);
}

QCoro::Task<void> cancelAndSet(bool setAgain)
{
    co_await NotificationService::_cancelPrayerTimes();
    if (setAgain)
        co_await NotificationService::_setPrayersReminder();
}

QCoro::Task<void> settingsStoredJob()
{
    co_await NotificationService::_cancelPrayerTimes();
    // Read when the job runs, not when it was queued, so after several quick saves the newest
    // setting decides. reschedulePrayerNotifications, by contrast, fixes its choice at the moment
    // of the call.
    if (PrayerSettings::isPrayerNotificationOn())
        co_await NotificationService::_setPrayersReminder();
    // Comes after the reminders, which hand new times to the widget, and runs even when the
    // reminders are off.
    co_await WidgetBridge::updateWidgetData();
}

QCoro::Task<void> cancelAllJob()
{
    try {
        co_await LocalNotifications::instance().cancelAll();
    } catch (...) {
        qCWarning(lcNotifications).noquote() << u"NotificationService cancelAll: "_s + errorText(std::current_exception());
    }
}

// --- verse of the day ---

std::optional<int> readInt(const QVariant &value)
{
    // Hours and minutes may be stored as numbers or as text; _applyDefaults writes them as "21"
    // and "30". Other types and unreadable text give nothing.
    if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong)
        return value.toInt();
    if (value.typeId() == QMetaType::QString) {
        bool ok = false;
        const int n = value.toString().toInt(&ok);
        if (ok)
            return n;
    }
    return std::nullopt;
}

struct VerseNotification
{
    QString title;
    OrderedJsonObject info;
};

// Draws one verse: a chapter, then a verse row of it. Nothing when the
// content database has no chapters.
std::optional<VerseNotification> drawVerse(AppDatabase &db, QRandomGenerator &random)
{
    const QList<AppDatabase::Row> chapters = db.query(u"SELECT * FROM chapters"_s);
    if (chapters.isEmpty())
        return std::nullopt;
    const int k = int(random.bounded(chapters.size()));
    const QVariant nameValue = chapters[k].value(u"name_transliteration"_s);
    const QString name = nameValue.isValid() && !nameValue.isNull() ? nameValue.toString() : QString();
    int chapter = 1;
    int row = 0;
    // The first chapter yields its first verse without a query. For the others the list index
    // stands for the chapter number, so the chapters must come in order: k = 1 with row 254 gives
    // "2:255" in the title and 254 as indexSura.
    if (k != 0) {
        chapter = k + 1;
        const QList<AppDatabase::Row> verses =
            db.query(u"SELECT * FROM quran_uthmani WHERE sura = ?"_s, QVariantList{QString::number(chapter)});
        row = verses.isEmpty() ? 0 : int(random.bounded(verses.size()));
    }
    // Row r of a chapter holds verse r + 1: the title names the verse the
    // reader opens at indexSura.
    VerseNotification verse;
    verse.title = name + u' ' + QString::number(chapter) + u':' + QString::number(row + 1);
    verse.info.insert(u"index"_s, chapter);
    verse.info.insert(u"english_name"_s, name);
    verse.info.insert(u"meaning"_s, u"Read today's verse from the Quran"_s);
    verse.info.insert(u"indexSura"_s, row);
    return verse;
}

NotificationService::ScheduleOptions verseOptions(const std::optional<QString> &sound, const OrderedJsonObject &info)
{
    NotificationService::ScheduleOptions options;
    options.category = u"Quran"_s;
    options.showInForeground = false;
    if (sound)
        options.sound = *sound + u".wav"_s;
    options.userInfo = QVariant::fromValue(info);
    return options;
}

QCoro::Task<void> setNotificationQuran()
{
    const Prefs &prefs = Prefs::instance();
    if (!prefs.getBool(u"Notification_Status_Quran"_s).value_or(false))
        co_return;
    AppDatabase *db = co_await AppDatabase::instance();
    QRandomGenerator random(QRandomGenerator::global()->generate());
    const std::optional<int> hour = readInt(prefs.value(u"selectedHours"_s));
    const std::optional<int> minute = readInt(prefs.value(u"selectedMin"_s));
    const std::optional<QString> sound = prefs.getString(u"Alaram_Selected_Sound"_s);
    const QDate today = NotificationService::_now().date();
    for (int i = 0; i < 7; ++i) {
        const auto verse = drawVerse(*db, random);
        // Without chapters the whole plan ends here, the last reminder included. A missing or
        // invalid time further down skips only the daily verses and still leads to the last
        // reminder.
        if (!verse)
            co_return;
        if (!hour || !minute)
            continue;
        const QTime time(*hour, *minute);
        if (!time.isValid())
            continue;
        const QDate day = today.addDays(i);
        const QDateTime at(day, time, NotificationService::_localZone());
        // Today's verse is left out when its time has already passed; the later days are still
        // planned.
        if (!(NotificationService::_now() < at))
            continue;
        // The day of the month is enough to keep the identifiers apart, because seven days in a
        // row cannot share one: "28_Quran" may be followed by "1_Quran", not by another
        // "28_Quran".
        co_await NotificationService::_schedule(u"Read today's verse from the Quran"_s, at,
                                                QString::number(day.day()) + u"_Quran"_s, verse->title,
                                                verseOptions(sound, verse->info));
    }
    NotificationService::ScheduleOptions last;
    last.defaultSound = true;
    // 604800 seconds are 7 days, while the daily verses reach only to today + 6. Seconds are then
    // dropped so that the reminder falls on a whole minute.
    QDateTime lastAt = NotificationService::_now().addSecs(604800);
    lastAt.setTime(QTime(lastAt.time().hour(), lastAt.time().minute()));
    co_await NotificationService::_schedule(u"Please open the app to receive regular quran notifications"_s, lastAt,
                                            u"LastNotificationReminderQuran"_s, u"Quran"_s, last);
}

QCoro::Task<void> quranJob(bool on)
{
    // With the daily verses off, the last reminder (which asks the user to
    // open the app for them) goes as well.
    const bool wanted = on && Prefs::instance().getBool(u"Notification_Status_Quran"_s).value_or(false);
    // (The list is held in a variable: g++ 12 mishandles co_await in a
    // range-for's initialiser.)
    const QList<NotificationService::Pending> pending = co_await NotificationService::_pending();
    for (const NotificationService::Pending &p : pending) {
        // The daily verses are found by category, as their identifiers change with the day of the
        // month. The last reminder has another category, so it needs the test by identifier.
        if (p.category == u"Quran"_s || (!wanted && p.identifier == u"LastNotificationReminderQuran"_s))
            co_await LocalNotifications::instance().cancel(p.id);
    }
    if (on)
        co_await setNotificationQuran();
}

// --- alarms ---

QString textForm(const QVariant &value)
{
    return OrderedJson::textOf(value);
}

QCoro::Task<void> alarmJob(QDateTime time, OrderedJsonObject record)
{
    const QString identifier = textForm(record.value(u"Alarm_Identifier"_s));
    const QVariant weekdaysValue = record.value(u"Alarm_weekdays"_s);
    // A value that is not a list counts as no weekdays, and then nothing is scheduled.
    const QVariantList weekdays =
        weekdaysValue.metaType().id() == QMetaType::QStringList || weekdaysValue.metaType().id() == QMetaType::QVariantList
            ? weekdaysValue.toList()
            : QVariantList();
    const QVariant repeat = record.value(u"Alarm_isRepeat"_s);
    QString tone = textForm(record.value(u"Alarm_Sound"_s));
    if (tone.isEmpty())
        tone = u"Alarm0"_s;
    NotificationService::ScheduleOptions options;
    options.category = identifier;
    options.sound = tone + u".mp3"_s;
    options.userInfo = QVariant::fromValue(record);
    // Only a real boolean true repeats weekly; a text "true" gives a request that fires once.
    options.weekly = repeat.metaType().id() == QMetaType::Bool && repeat.toBool();
    const QString title = textForm(record.value(u"Alarm_title"_s));
    const QString body = reminderBody();
    const QDateTime now = NotificationService::_now();
    // Index 0 is Sunday, and the suffix is the index plus one: a mark at index 1, Monday, gives an
    // identifier ending in "_2". _isAlarmRequestOf depends on this form and on the range 1 to 7.
    for (int j = 0; j < 7 && j < weekdays.size(); ++j) {
        if (textForm(weekdays[j]) != u"1"_s)
            continue;
        // Only hour and minute of the given time count; its date is ignored.
        const QDateTime at = NotificationService::_alarmFireTime(now, j, time.time().hour(), time.time().minute());
        co_await NotificationService::_schedule(body, at, identifier + u'_' + QString::number(j + 1), title, options);
    }
}

QCoro::Task<void> deleteAlarmJob(QString identifier)
{
    const QList<NotificationService::Pending> pending = co_await NotificationService::_pending();
    for (const NotificationService::Pending &p : pending) {
        if (p.identifier && NotificationService::_isAlarmRequestOf(*p.identifier, identifier))
            co_await LocalNotifications::instance().cancel(p.id);
    }
}

// Hands the launch tap over once the first frame is on screen (at once when
// there is no window to wait for).
void deliverLaunchTap(const QString &payload)
{
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        if (auto *quick = qobject_cast<QQuickWindow *>(window)) {
            // The lambda needs its own connection to cut it, but that exists only once connect has
            // returned, hence the shared holder. Without the cut the tap would be delivered again
            // with each frame.
            auto connection = std::make_shared<QMetaObject::Connection>();
            *connection = QObject::connect(quick, &QQuickWindow::frameSwapped, quick, [payload, connection] {
                QObject::disconnect(*connection);
                QTimer::singleShot(0, [payload] { NotificationService::_onResponse(payload); });
            });
            return;
        }
    }
    QTimer::singleShot(0, [payload] { NotificationService::_onResponse(payload); });
}

} // namespace

NotificationQueueSignals &NotificationQueueSignals::instance()
{
    // Not deleted, so it can serve as the context of timers and connections for the whole process.
    static auto *signals_ = new NotificationQueueSignals;
    return *signals_;
}

// --- queue ---

QCoro::Task<void> NotificationService::_enqueue(Job job)
{
    // A QCoro task starts running at once, so a caller that drops the returned task still gets its
    // job queued. Its frame then waits in the waiters list and ends by itself after the job.
    QueueState &q = queue();
    const quint64 ticket = ++q.queued;
    q.jobs.push_back(std::move(job));
    if (!q.running && !q.held) {
        // The job starts after the caller (and, for a listener, the
        // listeners after it) has returned to the event loop.
        q.running = true;
        QTimer::singleShot(0, &NotificationQueueSignals::instance(), [] { runQueue(); });
    }
    co_await JobFinished{ticket};
}

void NotificationService::_holdQueue()
{
    // Holds back only runs not yet started: jobs still get their tickets while it is set, and a
    // runQueue already at work carries on.
    queue().held = true;
}

void NotificationService::_releaseQueue()
{
    QueueState &q = queue();
    if (!q.held)
        return;
    q.held = false;
    if (!q.running && !q.jobs.empty()) {
        q.running = true;
        QTimer::singleShot(0, &NotificationQueueSignals::instance(), [] { runQueue(); });
    }
}

// --- ids and payloads ---

int NotificationService::idFor(const QString &identifier)
{
    // The id depends only on the identifier's bytes, so the same identifier gets the same id in
    // each run of the program. qHash would not do, as its seed can differ between runs.
    quint32 hash = 0x811C9DC5u;
    for (const char byte : identifier.toUtf8()) {
        // The cast keeps bytes above 127 from being sign-extended: 0xC3 would otherwise flip the
        // upper 24 bits as well.
        hash ^= quint8(byte);
        hash *= 0x01000193u;
    }
    // Clearing the top bit keeps the id from being negative: 0x80000001 becomes 1.
    return int(hash & 0x7FFFFFFFu);
}

QByteArray NotificationService::_payload(const QString &identifier, const QString &category, const QVariant &userInfo)
{
    OrderedJsonObject payload;
    payload.insert(u"identifier"_s, identifier);
    // An empty category is written as null, which _pending does not take for a text, so it reads
    // back as no category.
    payload.insert(u"category"_s, category.isEmpty() ? QVariant() : QVariant(category));
    payload.insert(u"userInfo"_s, userInfo.isValid() ? userInfo : QVariant(QVariantMap()));
    return payload.toJson();
}

std::optional<QVariantMap> NotificationService::_decode(const QString &payload)
{
    if (payload.isEmpty())
        return std::nullopt;
    const QJsonDocument doc = QJsonDocument::fromJson(payload.toUtf8());
    if (!doc.isObject())
        return std::nullopt;
    return doc.object().toVariantMap();
}

// --- zone ---

QTimeZone NotificationService::_localZone()
{
    // Before init has run there is no stored zone, and the clock's own zone is used.
    return state().zone.value_or(Clock::instance().timeZone());
}

QDateTime NotificationService::_now()
{
    return Clock::instance().now().toTimeZone(_localZone());
}

// --- scheduling ---

QCoro::Task<void> NotificationService::_schedule(QString body, QDateTime at, QString identifier, QString title,
                                                 ScheduleOptions options)
{
    // The parameters are taken by value, so they stay valid in this coroutine's frame across the
    // suspension below.
    NotificationRequest request;
    request.id = idFor(identifier);
    request.title = title;
    request.body = body;
    request.payload = QString::fromUtf8(_payload(identifier, options.category, options.userInfo));
    request.fireTime = at.toTimeZone(_localZone());
    request.weekly = options.weekly;
    request.category = options.category;
    request.sound = options.sound;
    if (options.badgeZero)
        request.badgeNumber = 0;
    request.presentInForeground = options.showInForeground;
    // Without a named sound the default-sound option decides; with one, the foreground option
    // does. A verse with the sound "azan" is thus silent in the foreground, and the last reminder
    // is not.
    request.playSoundInForeground = options.sound.isEmpty() ? options.defaultSound : options.showInForeground;
    QString error;
    bool ok = false;
    try {
        ok = co_await LocalNotifications::instance().schedule(request, &error);
    } catch (...) {
        error = errorText(std::current_exception());
    }
    // A refusal and an exception both end up here and are only logged, so the calling loop goes on
    // to its next request.
    if (!ok)
        qCWarning(lcNotifications).noquote() << u"NotificationService schedule "_s + identifier + u": "_s + error;
}

QCoro::Task<QList<NotificationService::Pending>> NotificationService::_pending()
{
    QList<NotificationRequest> requests;
    try {
        requests = co_await LocalNotifications::instance().pendingRequests();
    } catch (...) {
        qCWarning(lcNotifications).noquote() << u"NotificationService pending: "_s + errorText(std::current_exception());
        // A failed read looks like an empty list: the calling job cancels nothing and still
        // schedules its new requests.
        co_return QList<Pending>();
    }
    QList<Pending> out;
    for (const NotificationRequest &request : requests) {
        Pending p;
        p.id = request.id;
        // A request whose payload cannot be read is still listed with its id, but without
        // identifier or category, so the cancelling jobs leave it alone.
        if (const auto payload = _decode(request.payload)) {
            const QVariant identifier = payload->value(u"identifier"_s);
            const QVariant category = payload->value(u"category"_s);
            if (identifier.typeId() == QMetaType::QString)
                p.identifier = identifier.toString();
            if (category.typeId() == QMetaType::QString)
                p.category = category.toString();
        }
        out << p;
    }
    co_return out;
}

QCoro::Task<void> NotificationService::removeAllPending()
{
    return _enqueue([] { return cancelAllJob(); });
}

// --- start-up ---

void NotificationService::_applyDefaults()
{
    Prefs &prefs = Prefs::instance();
    // Hour and minute are written only together with the switch; once the switch exists, a missing
    // time is not filled in.
    if (!prefs.contains(u"Notification_Status_Quran"_s)) {
        prefs.setBool(u"Notification_Status_Quran"_s, true);
        prefs.setString(u"selectedHours"_s, u"21"_s);
        prefs.setString(u"selectedMin"_s, u"30"_s);
    }
    if (!prefs.contains(u"Alaram_Selected_Sound"_s))
        prefs.setString(u"Alaram_Selected_Sound"_s, u"azan"_s);
    // In the order of prayerNames: sound on for Fajr, Asr and Isha, off for Dhuhr and Maghrib.
    // Each is checked on its own, so a choice already stored stays.
    const bool flags[] = {true, false, true, false, true};
    for (int i = 0; i < prayerNames().size(); ++i) {
        if (!prefs.contains(prayerNames()[i]))
            prefs.setBool(prayerNames()[i], flags[i]);
    }
}

QCoro::Task<void> NotificationService::init()
{
    ServiceState &s = state();
    if (s.initialised)
        co_return;
    // Set before the facility is started, so after a failed start a second call does nothing
    // either.
    s.initialised = true;
    _applyDefaults();

    LocalNotifications &notifications = LocalNotifications::instance();
    const QString zoneName = notifications.localTimeZoneName();
    const QTimeZone zone(zoneName.toUtf8());
    // The zone is settled before anything is queued, because fire times and "today" are worked out
    // in it. An unknown name falls back to UTC rather than to the clock's zone.
    if (zone.isValid()) {
        s.zone = zone;
    } else {
        qCWarning(lcNotifications).noquote() << u"NotificationService timezone: unknown time zone \""_s + zoneName + u'"';
        s.zone = QTimeZone::utc();
    }

    QString error;
    bool ready = false;
    std::optional<QString> launch;
    try {
        ready = notifications.initialize(&error);
        if (ready)
            launch = notifications.launchPayload();
    } catch (...) {
        ready = false;
        error = errorText(std::current_exception());
    }
    if (!ready) {
        qCWarning(lcNotifications).noquote() << u"NotificationService init: "_s + error;
        co_return;
    }
    QObject *context = &NotificationQueueSignals::instance();
    s.connections << QObject::connect(&notifications, &LocalNotifications::tapped, context,
                                      [](const QString &payload) { _onResponse(payload); });
    if (launch)
        deliverLaunchTap(*launch);

    s.connections << QObject::connect(&PrayerSettings::settingsStored(), &CounterNotifier::changed, context,
                                      [] { _onSettingsStored(); });
    s.connections << QObject::connect(&RemoteConfigService::refreshRamadanDate(), &CounterNotifier::changed, context,
                                      [] { reschedulePrayerNotifications(); });
    s.connections << QObject::connect(&LocationService::locationChanged(), &CounterNotifier::changed, context,
                                      [] { _onFirstLocation(); });

    // Neither task is awaited: both calls only queue their jobs, so init returns without waiting
    // for the rebuilds.
    reschedulePrayerNotifications();
    setQuranNotification(true);
    s.permissionTimer = new QTimer(context);
    s.permissionTimer->setSingleShot(true);
    QObject::connect(s.permissionTimer, &QTimer::timeout, context, [timer = s.permissionTimer.data()] {
        timer->deleteLater();
        requestPermission();
    });
    s.permissionTimer->start(kPermissionDelayMs);
}

void NotificationService::_resetForTest()
{
    ServiceState &s = state();
    // The connections are cut before the state is replaced, since the list that holds them goes
    // with it. Otherwise the next init would connect a second set and each signal would be handled
    // twice.
    for (const QMetaObject::Connection &c : std::as_const(s.connections))
        QObject::disconnect(c);
    if (s.permissionTimer)
        s.permissionTimer->stop();
    s = ServiceState();
}

QCoro::Task<bool> NotificationService::requestPermission()
{
    try {
        co_return co_await LocalNotifications::instance().requestPermission();
    } catch (...) {
        qCWarning(lcNotifications).noquote() << u"NotificationService permission: "_s + errorText(std::current_exception());
    }
    co_return false;
}

void NotificationService::_onResponse(const QString &payload)
{
    QVariantMap userInfo;
    if (const auto decoded = _decode(payload)) {
        const QVariant value = decoded->value(u"userInfo"_s);
        if (value.typeId() == QMetaType::QVariantMap)
            userInfo = value.toMap();
    }
    // A tap with an unreadable payload is still announced, with an empty map.
    tapped().setValue(NotificationTap(userInfo));
}

// --- verse of the day ---

QCoro::Task<void> NotificationService::setQuranNotification(bool on)
{
    return _enqueue([on] { return quranJob(on); });
}

// --- alarms ---

QCoro::Task<void> NotificationService::scheduleAlarm(QDateTime time, OrderedJsonObject record)
{
    // The job runs after this call has returned, so it captures copies of both arguments.
    return _enqueue([time, record] { return alarmJob(time, record); });
}

QCoro::Task<void> NotificationService::deleteAlarmNotification(QString identifier)
{
    return _enqueue([identifier] { return deleteAlarmJob(identifier); });
}

bool NotificationService::_isAlarmRequestOf(const QString &pendingIdentifier, const QString &alarmIdentifier)
{
    if (pendingIdentifier == alarmIdentifier)
        return true;
    const qsizetype n = alarmIdentifier.size();
    // For the alarm "A1" this accepts "A1_3" but not "A1_8" or "A1_12". The fixed length is tested
    // first, which keeps both at() calls within the text.
    return pendingIdentifier.size() == n + 2 && pendingIdentifier.startsWith(alarmIdentifier)
        && pendingIdentifier.at(n) == u'_' && pendingIdentifier.at(n + 1) >= u'1' && pendingIdentifier.at(n + 1) <= u'7';
}

QDateTime NotificationService::_alarmFireTime(const QDateTime &now, int weekday, int hour, int minute)
{
    const int today = now.date().dayOfWeek() % 7; // Sunday 0 .. Saturday 6
    // The remainder of a negative number is negative in C++, hence the added 7. On a Friday (5),
    // Monday (1) gives -4, then 3 days ahead; the same weekday gives 0.
    const int ahead = ((weekday - today) % 7 + 7) % 7;
    const QTime at(hour, minute);
    const QDate day = now.date().addDays(ahead);
    QDateTime candidate(day, at, now.timeZone());
    // A time equal to now counts as past, so the result lies strictly in the future: an alarm for
    // today at a passed time moves on by a week.
    if (!(now < candidate))
        candidate = QDateTime(day.addDays(7), at, now.timeZone());
    return candidate;
}

// --- prayer reminders ---

QCoro::Task<void> NotificationService::reschedulePrayerNotifications()
{
    return cancelPrayerTimeNotifications(PrayerSettings::isPrayerNotificationOn());
}

QCoro::Task<void> NotificationService::cancelPrayerTimeNotifications(bool setAgain)
{
    return _enqueue([setAgain] { return cancelAndSet(setAgain); });
}

void NotificationService::_onSettingsStored()
{
    _enqueue([] { return settingsStoredJob(); });
}

void NotificationService::_onFirstLocation()
{
    // Later location changes are ignored here; only the first one in the process replaces the plan
    // made at start-up.
    if (state().firstLocationSeen)
        return;
    state().firstLocationSeen = true;
    reschedulePrayerNotifications();
}

QCoro::Task<void> NotificationService::_cancelPrayerTimes()
{
    const QList<Pending> pending = co_await _pending();
    for (const Pending &p : pending) {
        // Compares the whole part before the first underscore, so PRAYERTIMES_LASTREMINDER is
        // cancelled along with the dated reminders.
        if (p.identifier && p.identifier->section(u'_', 0, 0) == u"PRAYERTIMES"_s)
            co_await LocalNotifications::instance().cancel(p.id);
    }
}

QCoro::Task<void> NotificationService::_setPrayersReminder()
{
    const QDateTime start = _now();
    const ReminderPlan plan = planReminders(start.date(), _is24Hours(), LocationService::instance().currentLocation(),
                                            Prefs::instance().getString(u"Alaram_Selected_Sound"_s));
    const QString body = reminderBody();
    for (const PlannedReminder &reminder : plan.reminders) {
        // The clock is read again for each reminder, because scheduling the earlier ones may have
        // taken time.
        if (!(_now() < reminder.at))
            continue; // already past
        co_await _schedule(body, reminder.at, reminder.identifier, reminder.title, reminderOptions(reminder.sound));
    }
    // The widget gets whole days, including times that have already passed today.
    if (!plan.dates.isEmpty() && !plan.times.isEmpty())
        co_await WidgetBridge::savePrayerTimes(plan.dates, plan.times);
    // 777600 seconds are 9 days from the start of this job. Each rebuild cancels this request and
    // sets it further ahead, so it fires only when no rebuild has happened for that long.
    co_await _schedule(u"Please open the app to receive regular prayer times notifications"_s, start.addSecs(777600),
                       u"PRAYERTIMES_LASTREMINDER"_s, u"Prayer Times"_s, lastReminderOptions());
}

std::optional<QDateTime> NotificationService::_parseTime(const QDate &day, const QString &text)
{
    static const QRegularExpression pattern(u"^(\\d{1,2}):(\\d{2})(?: (AM|PM))?$"_s);
    const QRegularExpressionMatch m = pattern.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    int hour = m.captured(1).toInt();
    const int minute = m.captured(2).toInt();
    const QString suffix = m.captured(3);
    if (!suffix.isEmpty()) {
        if (hour < 1 || hour > 12)
            return std::nullopt;
        // The remainder turns 12 into 0 before the afternoon's 12 is added: 12 AM gives 0, 12 PM
        // gives 12 and 1 PM gives 13.
        hour = hour % 12 + (suffix == u"PM"_s ? 12 : 0);
    } else if (hour > 23) {
        // Without a suffix the text is read on the 24-hour clock, so "23:59" passes and "24:00"
        // does not.
        return std::nullopt;
    }
    if (minute >= 60)
        return std::nullopt;
    return QDateTime(day, QTime(hour, minute), _localZone());
}

QString NotificationService::_to12(const QString &time)
{
    static const QRegularExpression pattern(u"^(\\d+):(\\d+)$"_s);
    const QRegularExpressionMatch m = pattern.match(time);
    if (!m.hasMatch())
        return time;
    const int hour = m.captured(1).toInt();
    const int minute = m.captured(2).toInt();
    // Hours 0 and 12 both show as 12: "00:05" becomes "12:05 AM" and "13:05" becomes "01:05 PM".
    // The two-digit form with one space before the marker is what _parseTime reads back.
    const int hour12 = hour % 12 == 0 ? 12 : hour % 12;
    return u"%1:%2 %3"_s.arg(hour12, 2, 10, QLatin1Char('0')).arg(minute, 2, 10, QLatin1Char('0')).arg(hour < 12 ? u"AM"_s : u"PM"_s);
}

bool NotificationService::_is24Hours()
{
    // The desktop's setting is the locale's time format: an AM/PM marker
    // ("AP", "ap", "A" or "a") means the 12-hour clock.
    const QString format = QLocale().timeFormat(QLocale::ShortFormat);
    // "h:mm AP" and "h:mm ap" both give false, "HH:mm" gives true.
    return !format.contains(u'a', Qt::CaseInsensitive);
}
