#include "fakes/test_main.h"
#include "app/app_main.h"
#include "core/location_service.h"
#include "core/prayer_settings.h"
#include "core/prefs.h"
#include "core/remote_config_service.h"
#include "fakes/fake_audio_player.h"
#include "fakes/fake_clock.h"
#include "fakes/fake_host_channels.h"
#include "fakes/fake_platform.h"
#include "fakes/test_support.h"
#include "platform/notification_banner_state.h"
#include "services/notification_service.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QElapsedTimer>
#include <QtTest>
#include <qcoro/qcorotimer.h>
#include <stdexcept>

using namespace Qt::StringLiterals;

// The notification service's queue, ids, payloads and start-up, the prayer
// reminders and the tap path, over the fake facility and the desktop one.
class TestNotificationService : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void idForIsMaskedFnv1a_data();
    void idForIsMaskedFnv1a();
    void payloadKeepsItsKeyOrder_data();
    void payloadKeepsItsKeyOrder();
    void queueRunsJobsInOrderAndSurvivesAFailure();
    void timeTexts_data();
    void timeTexts();

    void remindersOfNineDays_data();
    void remindersOfNineDays();
    void buildBeforeADaylightSavingChangeCoversNineDates();
    void cancelKeepsOtherFamilies();
    void schedulingFailureIsLoggedAndTheBuildGoesOn();

    void initSchedulesThenFollowsSettings();
    void notificationsOffCancelsButStillUpdatesTheWidget();
    void firstLocationFixRebuildsOnce();
    void tapsBecomeRoutes_data();
    void tapsBecomeRoutes();
    void launchTapAndPermissionRequest();
    void facilityFailureLeavesTheServiceIdle();
    void desktopDeliveryFiresWhenTheClockPassesAReminder();
    void settingsChangeWritesThePendingListOnce();

private:
    struct Expected
    {
        QDate day;
        QString prayer;
        QString time; // 24-hour
    };
    static QList<Expected> expectedReminders();
    static QString twelveHour(const QString &time);
};

namespace {

const QDateTime kNow(QDate(2026, 3, 5), QTime(15, 8, 30), QTimeZone("Europe/London"));

// A job that does nothing: awaiting it waits for every job queued before.
QCoro::Task<void> nothing()
{
    co_return;
}

void drain()
{
    QCoro::waitFor(NotificationService::_enqueue(&nothing));
}

// What a first launch leaves, at (51.5, -0.12).
void firstLaunchAtLondon()
{
    AppMain::_appDidFinishLaunching();
    Prefs::instance().setString(u"UserLastLocation"_s, u"51.5,-0.12"_s);
}

QList<NotificationRequest> family(const QList<NotificationRequest> &requests, const QString &prefix)
{
    QList<NotificationRequest> out;
    for (const NotificationRequest &r : requests) {
        const QString identifier = QJsonDocument::fromJson(r.payload.toUtf8()).object().value(u"identifier"_s).toString();
        if (identifier.startsWith(prefix))
            out << r;
    }
    return out;
}

QString identifierOf(const NotificationRequest &r)
{
    return QJsonDocument::fromJson(r.payload.toUtf8()).object().value(u"identifier"_s).toString();
}

// The pending set as comparable lines, in id order.
QStringList describe(QList<NotificationRequest> requests)
{
    std::sort(requests.begin(), requests.end(),
              [](const NotificationRequest &a, const NotificationRequest &b) { return a.id < b.id; });
    QStringList out;
    for (const NotificationRequest &r : requests)
        out << u"%1|%2|%3|%4|%5"_s.arg(r.id).arg(r.title, r.fireTime.toUTC().toString(Qt::ISODate), r.sound, r.payload);
    return out;
}

void answerWidgets(FakeHostChannels &channels)
{
    for (const char *method : {"updateWidgetData", "updateLocation", "setThemeColor", "syncSettings",
                               "sendDataToWatch", "savePrayerTimes"})
        channels.answer(u"sumavel/widgets"_s, QString::fromLatin1(method), QVariant());
}

} // namespace

void TestNotificationService::init()
{
    NotificationService::_resetForTest();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
}

void TestNotificationService::cleanup()
{
    drain();
    NotificationService::_resetForTest();
    NotificationService::tapped().take();
}

// Times of the engine's Python reference (tests/reference/pray_time_reference.py
// "one 2026 3 D 51.5 -0.12 0 3 0 2"), London being on UTC until 29 March.
QList<TestNotificationService::Expected> TestNotificationService::expectedReminders()
{
    const char *table[][6] = {
        {"05", "04:46", "12:12", "15:09", "17:48", "19:32"}, {"06", "04:44", "12:12", "15:10", "17:49", "19:34"},
        {"07", "04:42", "12:11", "15:11", "17:51", "19:36"}, {"08", "04:39", "12:11", "15:12", "17:53", "19:38"},
        {"09", "04:37", "12:11", "15:13", "17:55", "19:39"}, {"10", "04:35", "12:11", "15:15", "17:56", "19:41"},
        {"11", "04:32", "12:10", "15:16", "17:58", "19:43"}, {"12", "04:30", "12:10", "15:17", "18:00", "19:45"},
        {"13", "04:27", "12:10", "15:18", "18:02", "19:47"},
    };
    const QStringList prayers{u"Fajr"_s, u"Dhuhr"_s, u"Asr"_s, u"Maghrib"_s, u"Isha"_s};
    QList<Expected> out;
    for (const auto &row : table) {
        const QDate day(2026, 3, QByteArray(row[0]).toInt());
        for (int k = 0; k < 5; ++k) {
            const QString time = QString::fromLatin1(row[k + 1]);
            // At 15:08:30 on the 5th, Fajr and Dhuhr are past; Asr (15:09) is not.
            if (QDateTime(day, QTime::fromString(time, u"HH:mm"_s), QTimeZone("Europe/London")) > kNow)
                out << Expected{day, prayers[k], time};
        }
    }
    return out;
}

QString TestNotificationService::twelveHour(const QString &time)
{
    const int h = time.left(2).toInt();
    const int shown = h == 0 ? 12 : (h > 12 ? h - 12 : h);
    return QString::number(shown).rightJustified(2, u'0') + time.mid(2) + (h < 12 ? u" AM"_s : u" PM"_s);
}

void TestNotificationService::idForIsMaskedFnv1a_data()
{
    QTest::addColumn<QString>("identifier");
    QTest::addColumn<int>("id");
    // Values of an independent FNV-1a (Python), masked to 31 bits.
    QTest::newRow("empty: the offset basis") << QString() << int(0x811C9DC5 & 0x7FFFFFFF);
    QTest::newRow("a") << u"a"_s << 0x640c292c;
    QTest::newRow("foobar") << u"foobar"_s << 0x3f9cf968;
    QTest::newRow("reminder") << u"PRAYERTIMES_05-03-2026_17:42"_s << 0x0ac9af6a;
    QTest::newRow("last reminder") << u"PRAYERTIMES_LASTREMINDER"_s << 0x20252ddb;
    QTest::newRow("verse") << u"7_Quran"_s << 0x3fc649a2;
    QTest::newRow("UTF-8 bytes") << u"سلام"_s << 0x06f13bb6;
}

void TestNotificationService::idForIsMaskedFnv1a()
{
    QFETCH(QString, identifier);
    QFETCH(int, id);
    QCOMPARE(NotificationService::idFor(identifier), id);
    QVERIFY(NotificationService::idFor(identifier) >= 0);
}

void TestNotificationService::payloadKeepsItsKeyOrder_data()
{
    QTest::addColumn<QString>("identifier");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QVariant>("userInfo");
    QTest::addColumn<QByteArray>("json");
    QTest::newRow("reminder") << u"PRAYERTIMES_05-03-2026_15:09"_s << u"CATEGORY_PRAYERTIMES"_s
                              << QVariant(QVariantMap{{u"screen_id"_s, 1}})
                              << QByteArray(R"({"identifier":"PRAYERTIMES_05-03-2026_15:09","category":"CATEGORY_PRAYERTIMES","userInfo":{"screen_id":1}})");
    QTest::newRow("last reminder") << u"PRAYERTIMES_LASTREMINDER"_s << QString() << QVariant()
                                   << QByteArray(R"({"identifier":"PRAYERTIMES_LASTREMINDER","category":null,"userInfo":{}})");
    QTest::newRow("quote in identifier") << u"a\"b"_s << u"Quran"_s << QVariant(QVariantMap())
                                         << QByteArray(R"({"identifier":"a\"b","category":"Quran","userInfo":{}})");
}

void TestNotificationService::payloadKeepsItsKeyOrder()
{
    QFETCH(QString, identifier);
    QFETCH(QString, category);
    QFETCH(QVariant, userInfo);
    QFETCH(QByteArray, json);
    QCOMPARE(NotificationService::_payload(identifier, category, userInfo), json);
}

namespace {
QStringList g_trace;

QCoro::Task<void> slowJob()
{
    g_trace << u"slow start"_s;
    QTimer timer;
    timer.start(30);
    co_await timer;
    g_trace << u"slow end"_s;
}

QCoro::Task<void> failingJob()
{
    g_trace << u"failing"_s;
    throw std::runtime_error("disk on fire");
    co_return;
}

QCoro::Task<void> lastJob()
{
    g_trace << u"last"_s;
    co_return;
}
} // namespace

void TestNotificationService::queueRunsJobsInOrderAndSurvivesAFailure()
{
    g_trace.clear();
    QTest::ignoreMessage(QtWarningMsg, "NotificationService: disk on fire");
    NotificationService::_enqueue(&slowJob);
    NotificationService::_enqueue(&failingJob);
    auto last = NotificationService::_enqueue(&lastJob);
    // Queued, not run yet: the caller goes on first.
    QVERIFY(g_trace.isEmpty());
    QCoro::waitFor(std::move(last));
    QCOMPARE(g_trace, (QStringList{u"slow start"_s, u"slow end"_s, u"failing"_s, u"last"_s}));
}

void TestNotificationService::timeTexts_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("twelve");
    QTest::newRow("midnight") << u"00:05"_s << u"12:05 AM"_s;
    QTest::newRow("noon") << u"12:30"_s << u"12:30 PM"_s;
    QTest::newRow("evening") << u"18:07"_s << u"06:07 PM"_s;
    QTest::newRow("morning") << u"09:41"_s << u"09:41 AM"_s;
    QTest::newRow("undefined") << u"-----"_s << u"-----"_s;
}

void TestNotificationService::timeTexts()
{
    QFETCH(QString, engine);
    QFETCH(QString, twelve);
    QCOMPARE(NotificationService::_to12(engine), twelve);
    const QDate day(2026, 3, 5);
    const auto fromEngine = NotificationService::_parseTime(day, engine);
    const auto fromTwelve = NotificationService::_parseTime(day, u" "_s + twelve + u" "_s);
    QCOMPARE(fromEngine.has_value(), engine != u"-----"_s);
    QCOMPARE(fromTwelve, fromEngine);
    if (fromEngine)
        QCOMPARE(fromEngine->time().toString(u"HH:mm"_s), engine);

    // Out of range or malformed: no time.
    for (const QString &bad : {u"13:00 PM"_s, u"00:10 AM"_s, u"24:00"_s, u"7:60"_s, u"7:5"_s, u"07:05 pm"_s, u"07:05PM"_s})
        QVERIFY2(!NotificationService::_parseTime(day, bad), qPrintable(bad));
    QCOMPARE(NotificationService::_parseTime(day, u"7:05"_s)->time(), QTime(7, 5));
}

void TestNotificationService::remindersOfNineDays_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<bool>("is24");
    QTest::newRow("24-hour clock") << QLocale(QLocale::English, QLocale::UnitedKingdom) << true;
    QTest::newRow("12-hour clock") << QLocale(QLocale::English, QLocale::UnitedStates) << false;
}

void TestNotificationService::remindersOfNineDays()
{
    QFETCH(QLocale, locale);
    QFETCH(bool, is24);
    QLocale::setDefault(locale);
    QCOMPARE(NotificationService::_is24Hours(), is24);

    TestDataDir dir;
    FakeClock clock(kNow);
    FakeLocalNotifications notes;
    FakeHostChannels channels;
    answerWidgets(channels);
    firstLaunchAtLondon();
    NotificationService::_applyDefaults();

    QCoro::waitFor(NotificationService::reschedulePrayerNotifications());

    const QList<Expected> expected = expectedReminders();
    QCOMPARE(expected.size(), 43); // Asr, Maghrib and Isha today, then 8 full days
    QCOMPARE(family(notes.pending, u"PRAYERTIMES_"_s).size(), expected.size() + 1);
    for (const Expected &e : expected) {
        const QString shown = is24 ? e.time : twelveHour(e.time);
        const QString identifier = u"PRAYERTIMES_"_s + e.day.toString(u"dd-MM-yyyy"_s) + u'_' + shown;
        const auto it = std::find_if(notes.pending.cbegin(), notes.pending.cend(), [&](const NotificationRequest &r) {
            return r.id == NotificationService::idFor(identifier);
        });
        QVERIFY2(it != notes.pending.cend(), qPrintable(identifier));
        QCOMPARE(it->title, e.prayer + u" at "_s + shown);
        QCOMPARE(it->fireTime, QDateTime(e.day, QTime::fromString(e.time, u"HH:mm"_s), QTimeZone("Europe/London")));
        const bool withSound = e.prayer == u"Fajr"_s || e.prayer == u"Asr"_s || e.prayer == u"Isha"_s;
        QCOMPARE(it->sound, withSound ? u"azan.wav"_s : QString());
        QCOMPARE(it->playSoundInForeground, withSound);
        QCOMPARE(it->category, u"CATEGORY_PRAYERTIMES"_s);
        QCOMPARE(it->badgeNumber, std::optional<int>(0));
        QVERIFY(!it->weekly);
        QVERIFY(it->presentInForeground);
        QCOMPARE(it->body, u"🕐 View prayer times now"_s);
        QCOMPARE(it->payload, u"{\"identifier\":\"%1\",\"category\":\"CATEGORY_PRAYERTIMES\",\"userInfo\":{\"screen_id\":1}}"_s.arg(identifier));
    }
    const auto last = family(notes.pending, u"PRAYERTIMES_LASTREMINDER"_s);
    QCOMPARE(last.size(), 1);
    QCOMPARE(last[0].title, u"Prayer Times"_s);
    QCOMPARE(last[0].body, u"Please open the app to receive regular prayer times notifications"_s);
    QCOMPARE(last[0].fireTime, QDateTime(QDate(2026, 3, 14), QTime(15, 8, 30), QTimeZone("Europe/London")));
    QVERIFY(last[0].sound.isEmpty());
    QVERIFY(last[0].playSoundInForeground); // the default sound
    QVERIFY(last[0].category.isEmpty());

    // The widget gets the nine days, Sunset left out, in the same form.
    const auto saves = std::count_if(channels.calls.cbegin(), channels.calls.cend(),
                                     [](const auto &c) { return c.method == u"savePrayerTimes"_s; });
    QCOMPARE(saves, 1);
    const QVariantMap handOff = channels.calls.last().arguments.toMap();
    QCOMPARE(handOff.value(u"dates"_s).toStringList().size(), 9);
    QCOMPARE(handOff.value(u"dates"_s).toStringList().first(), u"2026-03-05"_s);
    QCOMPARE(handOff.value(u"dates"_s).toStringList().last(), u"2026-03-13"_s);
    const QStringList fifth = handOff.value(u"times"_s).toList().first().toStringList();
    const QStringList fifthExpected{u"04:46"_s, u"06:37"_s, u"12:12"_s, u"15:09"_s, u"17:48"_s, u"19:32"_s};
    QStringList fifthShown;
    for (const QString &t : fifthExpected)
        fifthShown << (is24 ? t : twelveHour(t));
    QCOMPARE(fifth, fifthShown);
    QCOMPARE(handOff.value(u"city"_s).toString(), QString());

    // Without a stored athan sound every reminder is silent.
    Prefs::instance().remove(u"Alaram_Selected_Sound"_s);
    QCoro::waitFor(NotificationService::reschedulePrayerNotifications());
    const auto silent = family(notes.pending, u"PRAYERTIMES_"_s);
    QCOMPARE(silent.size(), 44);
    QVERIFY(std::all_of(silent.cbegin(), silent.cend(), [](const auto &r) { return r.sound.isEmpty(); }));
}

void TestNotificationService::buildBeforeADaylightSavingChangeCoversNineDates()
{
    TestDataDir dir;
    // Ten minutes before midnight; the clocks go forward on the 29th.
    FakeClock clock(QDateTime(QDate(2026, 3, 28), QTime(23, 50), QTimeZone("Europe/London")));
    FakeLocalNotifications notes;
    FakeHostChannels channels;
    answerWidgets(channels);
    firstLaunchAtLondon();
    NotificationService::_applyDefaults();
    QCoro::waitFor(NotificationService::reschedulePrayerNotifications());

    QStringList dates;
    for (int i = 0; i < 9; ++i)
        dates << QDate(2026, 3, 28).addDays(i).toString(u"yyyy-MM-dd"_s);
    QCOMPARE(channels.calls.last().arguments.toMap().value(u"dates"_s).toStringList(), dates);
    // Nothing is left today; eight whole days of five reminders follow.
    QCOMPARE(family(notes.pending, u"PRAYERTIMES_28-03-2026"_s).size(), 0);
    for (int i = 1; i < 9; ++i)
        QCOMPARE(family(notes.pending, u"PRAYERTIMES_"_s + QDate(2026, 3, 28).addDays(i).toString(u"dd-MM-yyyy"_s)).size(), 5);
    // On the 29th the times are in summer time (the reference with zone 1 gives Fajr 04:46, 03:46 UTC).
    const auto fajr = family(notes.pending, u"PRAYERTIMES_29-03-2026_04:46"_s);
    QCOMPARE(fajr.size(), 1);
    QCOMPARE(fajr[0].fireTime.toUTC().time(), QTime(3, 46));
}

void TestNotificationService::cancelKeepsOtherFamilies()
{
    TestDataDir dir;
    FakeClock clock(kNow);
    FakeLocalNotifications notes;
    const QDateTime later = kNow.addDays(1);
    const auto add = [&](const QString &identifier, const QString &category) {
        NotificationRequest r;
        r.id = NotificationService::idFor(identifier);
        r.fireTime = later;
        r.payload = QString::fromUtf8(NotificationService::_payload(identifier, category, QVariant()));
        notes.pending << r;
    };
    add(u"PRAYERTIMES_06-03-2026_04:44"_s, u"CATEGORY_PRAYERTIMES"_s);
    add(u"PRAYERTIMES_06-03-2026_04:44 AM"_s, u"CATEGORY_PRAYERTIMES"_s);
    add(u"PRAYERTIMES_LASTREMINDER"_s, QString());
    add(u"ALARM_Fajr_1700000000_2"_s, u"ALARM_Fajr_1700000000"_s);
    add(u"7_Quran"_s, u"Quran"_s);
    add(u"LastNotificationReminderQuran"_s, QString());
    add(u"PRAYERTIMESX_1"_s, QString());
    NotificationRequest unreadable;
    unreadable.id = 42;
    unreadable.fireTime = later;
    unreadable.payload = u"not json"_s;
    notes.pending << unreadable;

    QCoro::waitFor(NotificationService::cancelPrayerTimeNotifications(false));
    QStringList left;
    for (const NotificationRequest &r : notes.pending)
        left << (r.id == 42 ? u"(unreadable)"_s : identifierOf(r));
    QCOMPARE(left, (QStringList{u"ALARM_Fajr_1700000000_2"_s, u"7_Quran"_s, u"LastNotificationReminderQuran"_s,
                                u"PRAYERTIMESX_1"_s, u"(unreadable)"_s}));

    // removeAllPending takes the rest.
    QCoro::waitFor(NotificationService::removeAllPending());
    QVERIFY(notes.pending.isEmpty());
}

namespace {
// Refuses the one request it is told to, and keeps the others.
class RefusingNotifications : public FakeLocalNotifications
{
public:
    QCoro::Task<bool> schedule(NotificationRequest request, QString *error) override
    {
        if (request.title == refuse) {
            if (error)
                *error = u"refused by the test"_s;
            co_return false;
        }
        co_return co_await FakeLocalNotifications::schedule(std::move(request), error);
    }
    QString refuse;
};
} // namespace

void TestNotificationService::schedulingFailureIsLoggedAndTheBuildGoesOn()
{
    TestDataDir dir;
    FakeClock clock(kNow);
    RefusingNotifications notes;
    notes.refuse = u"Maghrib at 17:48"_s;
    FakeHostChannels channels;
    answerWidgets(channels);
    firstLaunchAtLondon();
    NotificationService::_applyDefaults();
    QTest::ignoreMessage(QtWarningMsg, "NotificationService schedule PRAYERTIMES_05-03-2026_17:48: refused by the test");
    QCoro::waitFor(NotificationService::reschedulePrayerNotifications());
    QCOMPARE(family(notes.pending, u"PRAYERTIMES_"_s).size(), 43);
    QCOMPARE(family(notes.pending, u"PRAYERTIMES_05-03-2026_19:32"_s).size(), 1);
}

void TestNotificationService::initSchedulesThenFollowsSettings()
{
    TestDataDir dir;
    FakeClock clock(kNow);
    FakeLocalNotifications notes;
    FakeHostChannels channels;
    answerWidgets(channels);
    firstLaunchAtLondon();
    QCoro::waitFor(NotificationService::init());
    // Defaults for what the first launch leaves out.
    QCOMPARE(Prefs::instance().getString(u"Alaram_Selected_Sound"_s), std::optional<QString>(u"azan"_s));
    QCOMPARE(Prefs::instance().getBool(u"Notification_Status_Quran"_s), std::optional<bool>(true));
    QCOMPARE(Prefs::instance().getString(u"selectedHours"_s), std::optional<QString>(u"21"_s));
    QCOMPARE(Prefs::instance().getString(u"selectedMin"_s), std::optional<QString>(u"30"_s));
    drain();

    const QStringList first = describe(family(notes.pending, u"PRAYERTIMES_"_s));
    QCOMPARE(first.size(), 44);
    // The verse of the day: seven days at 21:30, and its last reminder.
    QList<NotificationRequest> verses;
    for (const NotificationRequest &r : notes.pending)
        if (r.category == u"Quran"_s)
            verses << r;
    QCOMPARE(verses.size(), 7);
    for (const NotificationRequest &r : verses) {
        QCOMPARE(r.fireTime.time(), QTime(21, 30));
        QCOMPARE(identifierOf(r), QString::number(r.fireTime.date().day()) + u"_Quran"_s);
        QVERIFY(!r.presentInForeground);
        const QJsonObject info = QJsonDocument::fromJson(r.payload.toUtf8()).object().value(u"userInfo"_s).toObject();
        QCOMPARE(info.keys().size(), 4);
        QCOMPARE(info.value(u"meaning"_s).toString(), u"Read today's verse from the Quran"_s);
        QVERIFY(r.title.endsWith(u':' + QString::number(info.value(u"indexSura"_s).toInt() + 1)));
    }
    QCOMPARE(family(notes.pending, u"LastNotificationReminderQuran"_s).size(), 1);

    // A second init does nothing.
    const int before = notes.pending.size();
    QCoro::waitFor(NotificationService::init());
    drain();
    QCOMPARE(notes.pending.size(), before);

    // Two quick settings changes: two complete rebuilds, the same reminders.
    channels.calls.clear();
    PrayerSettings::storeSettingData();
    PrayerSettings::storeSettingData();
    drain();
    QCOMPARE(describe(family(notes.pending, u"PRAYERTIMES_"_s)), first);
    QCOMPARE(channels.methodsCalled(u"sumavel/widgets"_s),
             (QStringList{u"savePrayerTimes"_s, u"updateWidgetData"_s, u"savePrayerTimes"_s, u"updateWidgetData"_s}));

    // New Ramadan dates rebuild too.
    notes.pending.clear();
    RemoteConfigService::refreshRamadanDate().bump();
    drain();
    QCOMPARE(describe(family(notes.pending, u"PRAYERTIMES_"_s)), first);
}

void TestNotificationService::notificationsOffCancelsButStillUpdatesTheWidget()
{
    TestDataDir dir;
    FakeClock clock(kNow);
    FakeLocalNotifications notes;
    FakeHostChannels channels;
    answerWidgets(channels);
    firstLaunchAtLondon();
    QCoro::waitFor(NotificationService::init());
    drain();
    QCOMPARE(family(notes.pending, u"PRAYERTIMES_"_s).size(), 44);
    const int verses = notes.pending.size() - 44;

    channels.calls.clear();
    PrayerSettings::setIsPrayerNotificationOn(false);
    PrayerSettings::setCalculationMethod(2);
    PrayerSettings::storeSettingData();
    drain();
    QVERIFY(family(notes.pending, u"PRAYERTIMES_"_s).isEmpty());
    QCOMPARE(notes.pending.size(), verses);
    QCOMPARE(channels.methodsCalled(u"sumavel/widgets"_s), QStringList{u"updateWidgetData"_s});
}

void TestNotificationService::firstLocationFixRebuildsOnce()
{
    TestDataDir dir;
    FakeClock clock(kNow);
    FakeLocalNotifications notes;
    FakeHostChannels channels;
    answerWidgets(channels);
    firstLaunchAtLondon();
    QCoro::waitFor(NotificationService::init());
    drain();

    notes.pending.clear();
    LocationService::locationChanged().bump();
    drain();
    QCOMPARE(family(notes.pending, u"PRAYERTIMES_"_s).size(), 44);

    notes.pending.clear();
    LocationService::locationChanged().bump();
    LocationService::locationChanged().bump();
    drain();
    QVERIFY(notes.pending.isEmpty());
}

void TestNotificationService::tapsBecomeRoutes_data()
{
    QTest::addColumn<QString>("payload");
    QTest::addColumn<QVariantMap>("userInfo");
    QTest::addColumn<int>("route"); // -1: none
    const QString reminder = QString::fromUtf8(NotificationService::_payload(
        u"PRAYERTIMES_05-03-2026_15:09"_s, u"CATEGORY_PRAYERTIMES"_s, QVariantMap{{u"screen_id"_s, 1}}));
    QTest::newRow("reminder") << reminder << QVariantMap{{u"screen_id"_s, 1}} << int(AppRoute::prayerTimings);
    QTest::newRow("screen id as text") << uR"({"identifier":"x","category":null,"userInfo":{"screen_id":"3"}})"_s
                                       << QVariantMap{{u"screen_id"_s, u"3"_s}} << int(AppRoute::kalimas);
    QTest::newRow("unknown screen") << uR"({"identifier":"x","userInfo":{"screen_id":12}})"_s
                                    << QVariantMap{{u"screen_id"_s, 12}} << -1;
    QTest::newRow("last reminder") << uR"({"identifier":"PRAYERTIMES_LASTREMINDER","category":null,"userInfo":{}})"_s
                                   << QVariantMap() << -1;
    QTest::newRow("not json") << u"{oops"_s << QVariantMap() << -1;
    QTest::newRow("empty") << QString() << QVariantMap() << -1;
    QTest::newRow("userInfo not a map") << uR"({"identifier":"x","userInfo":[1]})"_s << QVariantMap() << -1;
}

void TestNotificationService::tapsBecomeRoutes()
{
    QFETCH(QString, payload);
    QFETCH(QVariantMap, userInfo);
    QFETCH(int, route);
    TestDataDir dir;
    FakeClock clock(kNow);
    FakeLocalNotifications notes;
    FakeHostChannels channels;
    answerWidgets(channels);
    QCoro::waitFor(NotificationService::init());

    QSignalSpy told(&NotificationService::tapped(), &ValueNotifierBase::changed);
    notes.tap(payload); // a tap while the app runs
    QCOMPARE(told.size(), 1);
    const auto tap = NotificationService::tapped().value();
    QVERIFY(tap);
    QCOMPARE(QJsonDocument::fromVariant(tap->userInfo()).toJson(), QJsonDocument::fromVariant(userInfo).toJson());
    QCOMPARE(tap->route() ? int(*tap->route()) : -1, route);
    drain();
}

void TestNotificationService::launchTapAndPermissionRequest()
{
    TestDataDir dir;
    FakeClock clock(kNow);
    FakeLocalNotifications notes;
    notes.launch = QString::fromUtf8(NotificationService::_payload(u"PRAYERTIMES_05-03-2026_15:09"_s,
                                                                   u"CATEGORY_PRAYERTIMES"_s,
                                                                   QVariantMap{{u"screen_id"_s, 1}}));
    FakeHostChannels channels;
    answerWidgets(channels);
    QElapsedTimer sinceStart;
    sinceStart.start();
    QCoro::waitFor(NotificationService::init());
    // The launch tap comes once the first frame is drawn (no window here:
    // on the next turn of the event loop).
    QVERIFY(!NotificationService::tapped().value());
    QVERIFY(waitUntil([] { return NotificationService::tapped().value().has_value(); }));
    QCOMPARE(NotificationService::tapped().value()->route(), std::optional<AppRoute>(AppRoute::prayerTimings));

    // Permission is asked for four seconds after start-up (a busy machine
    // only makes it later; a timer may fire a little early).
    QCOMPARE(notes.permissionRequests, 0);
    QTRY_COMPARE_WITH_TIMEOUT(notes.permissionRequests, 1, 30000);
    const qint64 askedAfter = sinceStart.elapsed();
    QVERIFY2(askedAfter >= NotificationService::kPermissionDelayMs * 9 / 10, qPrintable(QString::number(askedAfter)));
}

void TestNotificationService::facilityFailureLeavesTheServiceIdle()
{
    TestDataDir dir;
    FakeClock clock(kNow);
    FakeLocalNotifications notes;
    notes.initError = u"no notification centre"_s;
    notes.zoneName = u"Mars/Olympus"_s;
    FakeHostChannels channels;
    answerWidgets(channels);
    firstLaunchAtLondon();
    QTest::ignoreMessage(QtWarningMsg, "NotificationService timezone: unknown time zone \"Mars/Olympus\"");
    QTest::ignoreMessage(QtWarningMsg, "NotificationService init: no notification centre");
    QCoro::waitFor(NotificationService::init());
    drain();
    QVERIFY(notes.pending.isEmpty());
    PrayerSettings::storeSettingData(); // no listener
    LocationService::locationChanged().bump();
    drain();
    QVERIFY(notes.pending.isEmpty());
    QVERIFY(channels.calls.isEmpty());
    // The zone fell back to UTC.
    QCOMPARE(NotificationService::_localZone(), QTimeZone::utc());
}

void TestNotificationService::desktopDeliveryFiresWhenTheClockPassesAReminder()
{
    TestDataDir dir;
    FakeAudioPlayers audio;
    FakeClock clock(kNow);
    FakeHostChannels channels;
    answerWidgets(channels);
    DesktopLocalNotifications desktop;
    desktop.setUseNotificationServer(false);
    LocalNotifications::setInstance(&desktop);
    firstLaunchAtLondon();
    QCoro::waitFor(NotificationService::init());
    drain();
    QCOMPARE(family(QCoro::waitFor(desktop.pendingRequests()), u"PRAYERTIMES_"_s).size(), 44);

    QSignalSpy delivered(&desktop, &DesktopLocalNotifications::delivered);
    QSignalSpy banner(&NotificationBannerState::instance(), &NotificationBannerState::changed);
    clock.advance(20); // 15:08:50: nothing yet
    QCOMPARE(delivered.size(), 0);
    clock.set(QDateTime(QDate(2026, 3, 5), QTime(15, 9), QTimeZone("Europe/London")));
    QCOMPARE(delivered.size(), 1);
    QCOMPARE(delivered[0][1].toString(), u"Asr at 15:09"_s);
    QCOMPARE(desktop.lastSoundPlayed(), u"azan.wav"_s);
    QCOMPARE(audio.calls(), QStringList{u"play :/assets/sounds/azan/azan.wav"_s});
    QVERIFY(NotificationBannerState::instance().shown());
    QCOMPARE(NotificationBannerState::instance().title(), u"Asr at 15:09"_s);
    QCOMPARE(family(QCoro::waitFor(desktop.pendingRequests()), u"PRAYERTIMES_"_s).size(), 43);

    // A click on the banner is the tap: the service turns it into a route.
    NotificationBannerState::instance().tap();
    QVERIFY(!NotificationBannerState::instance().shown());
    QVERIFY(NotificationService::tapped().value());
    QCOMPARE(NotificationService::tapped().value()->route(), std::optional<AppRoute>(AppRoute::prayerTimings));

    LocalNotifications::setInstance(nullptr);
}

// A rebuild cancels and schedules some ninety requests; the desktop
// facility writes its list once for the whole job.
void TestNotificationService::settingsChangeWritesThePendingListOnce()
{
    TestDataDir dir;
    FakeClock clock(kNow);
    FakeHostChannels channels;
    answerWidgets(channels);
    DesktopLocalNotifications desktop;
    desktop.setUseNotificationServer(false);
    LocalNotifications::setInstance(&desktop);
    firstLaunchAtLondon();
    QCoro::waitFor(NotificationService::init());
    drain();
    const int writesBefore = desktop.saveCount();
    const auto before = family(QCoro::waitFor(desktop.pendingRequests()), u"PRAYERTIMES_"_s);
    QCOMPARE(before.size(), 44);

    PrayerSettings::setCalculationMethod(2); // ISNA: other times
    PrayerSettings::storeSettingData();
    drain();
    QCOMPARE(desktop.saveCount(), writesBefore + 1);
    const QList<NotificationRequest> stored = DesktopLocalNotifications::fromJson([] {
        QFile file(AppDirectories::instance().supportDir() + u"/pending_notifications.json"_s);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }());
    // What is on disk is the new set: what the facility holds, with the
    // new Fajr and Isha times.
    const auto titles = [](const QList<NotificationRequest> &requests) {
        QStringList out;
        for (const NotificationRequest &r : requests)
            out << r.title + u'@' + r.fireTime.toString(Qt::ISODate);
        out.sort();
        return out;
    };
    const auto after = family(stored, u"PRAYERTIMES_"_s);
    QCOMPARE(titles(after), titles(family(QCoro::waitFor(desktop.pendingRequests()), u"PRAYERTIMES_"_s)));
    QVERIFY(titles(after) != titles(before));

    LocalNotifications::setInstance(nullptr);
}

SUMAVEL_TEST_MAIN(TestNotificationService)
#include "tst_notification_service.moc"
