// The alarm and verse-of-the-day families of the notification service:
// fire times with a fixed clock, weekly and one-time requests, cancelling
// an alarm's requests, the verse window and its switch, and what the
// desktop facility does when such requests fall due.
#include "fakes/test_main.h"
#include "app/app_main.h"
#include "core/prefs.h"
#include "fakes/fake_audio_player.h"
#include "fakes/fake_clock.h"
#include "fakes/fake_host_channels.h"
#include "fakes/fake_platform.h"
#include "fakes/test_support.h"
#include "services/notification_service.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// A zone with summer time, because the row across the clock change needs one: London goes from UTC
// to UTC+1 on 29 March 2026.
const QTimeZone kLondon("Europe/London");
// A Thursday (weekday 4 counting Sunday as 0).
const QDateTime kNow(QDate(2026, 3, 5), QTime(15, 8, 30), kLondon);

// A coroutine that finishes at once. It exists only so that drain() has something to put through
// _enqueue.
QCoro::Task<void> nothing()
{
    co_return;
}

// Blocks until an empty task given to _enqueue has run. cleanup() calls it before it resets the
// service.
void drain()
{
    QCoro::waitFor(NotificationService::_enqueue(&nothing));
}

// Reads the text identifier back out of the payload JSON, since the tests compare texts while the
// request's own id is a number. A payload that is empty or not JSON gives an empty string.
QString identifierOf(const NotificationRequest &r)
{
    return QJsonDocument::fromJson(r.payload.toUtf8()).object().value(u"identifier"_s).toString();
}

QStringList identifiers(const QList<NotificationRequest> &requests)
{
    QStringList out;
    for (const NotificationRequest &r : requests)
        out << identifierOf(r);
    // Sorted as text, so expected lists must be written in text order too: "10_Quran" comes before
    // "6_Quran", and "31_Quran" before "3_Quran", because '1' sorts before '_'.
    out.sort();
    return out;
}

NotificationRequest pendingOf(const QList<NotificationRequest> &requests, const QString &identifier)
{
    for (const NotificationRequest &r : requests)
        if (identifierOf(r) == identifier)
            return r;
    // A default request stands for "not found". A test that expects a request to be gone checks
    // the result for id 0.
    return {};
}

// Builds an alarm record like those the app stores. The days are texts, "0" or "1", with Sunday
// first. The date and time fields stay at 16:00 whatever the test schedules, since the fire time
// comes from the first argument of scheduleAlarm(), not from the record. The order of the keys
// matters, as one test compares the payload with the record's JSON as text.
OrderedJsonObject alarm(const QString &identifier, const QStringList &days, bool repeat, const QString &sound = u"Alarm3"_s)
{
    return OrderedJsonObject{{u"Alarm_create_timestamp"_s, u"1700000000"_s},
                             {u"Alarm_Identifier"_s, identifier},
                             {u"Alarm_last_update_timestamp"_s, u"1700000000"_s},
                             {u"Alarm_title"_s, u"Fajr"_s},
                             {u"Alarm_isRepeat"_s, repeat},
                             {u"Alarm_weekdays"_s, QVariant(days)},
                             {u"AlarmDateTime"_s, u"05.03.2026 16:00"_s},
                             {u"AlarmTime"_s, u"04:00 PM"_s},
                             {u"Alarm_Sound"_s, sound},
                             {u"Alarm_status"_s, true}};
}

// Marks a single day in the seven-entry list: onlyDay(4) gives 0,0,0,0,1,0,0, which is Thursday.
// The weekday must be 0 to 6, as it is used directly as an index.
QStringList onlyDay(int weekday)
{
    QStringList days(7, u"0"_s);
    days[weekday] = u"1"_s;
    return days;
}

// Puts a request straight into the fake's list without scheduling it. The id and payload come from
// the service's own helpers, so the service finds the same number and identifier as on a request
// it made itself.
void addPending(FakeLocalNotifications &notes, const QString &identifier)
{
    NotificationRequest r;
    r.id = NotificationService::idFor(identifier);
    r.fireTime = kNow.addDays(1);
    r.payload = QString::fromUtf8(NotificationService::_payload(identifier, identifier, QVariant()));
    notes.pending << r;
}

} // namespace

// The scheduling tests create the data folder, the clock and the notification facility as local
// objects, so each starts with an empty pending list and a time that moves only when the test sets
// it. The two matching and fire-time tables call the service's helpers directly and need none of
// these.
class TestAlarmNotifications : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void fireTimes_data();
    void fireTimes();
    void repeatingAlarmIsWeeklyWithTheRecordAsPayload();
    void oneTimeAlarmOnThreeDays();
    void deleteTakesOnlyTheAlarmsOwnRequests();
    void alarmIdentifierMatching_data();
    void alarmIdentifierMatching();

    void verseWindow_data();
    void verseWindow();
    void switchingTheVerseOffLeavesNoQuranRequest();

    void desktopPlaysTheAlarmTone();
    void desktopHoldsBackTheVerseWhileInFront();
};

// The service is used through static functions, so its state would carry over from one test to the
// next. Qt Test calls init() and cleanup() around each data row as well, so rows are separated in
// the same way.
void TestAlarmNotifications::init()
{
    NotificationService::_resetForTest();
}

// Runs after the test function has returned, when its local fakes are already destroyed. The queue
// is drained first and the state reset after it.
void TestAlarmNotifications::cleanup()
{
    drain();
    NotificationService::_resetForTest();
}

// Weekdays count from Sunday as 0. The days to step are (weekday - today + 7) % 7, and when that
// gives 0 the time of day decides between today and a week later.
void TestAlarmNotifications::fireTimes_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<int>("weekday");
    QTest::addColumn<QTime>("at");
    QTest::addColumn<QDateTime>("expected");
    QTest::newRow("today, later: today") << kNow << 4 << QTime(16, 0) << QDateTime(QDate(2026, 3, 5), QTime(16, 0), kLondon);
    QTest::newRow("today, past: seven days later") << kNow << 4 << QTime(15, 0) << QDateTime(QDate(2026, 3, 12), QTime(15, 0), kLondon);
    // Now and the fire time are the same instant, 15:08:00. Equal counts as past, so an alarm set
    // for the current minute does not go off at once.
    QTest::newRow("today, this very minute: a week later") << QDateTime(QDate(2026, 3, 5), QTime(15, 8), kLondon) << 4
                                                           << QTime(15, 8) << QDateTime(QDate(2026, 3, 12), QTime(15, 8), kLondon);
    // From weekday 4 to 0 is (0 - 4 + 7) % 7 = 3 days, so 5 March becomes 8 March.
    QTest::newRow("Sunday from Thursday") << kNow << 0 << QTime(6, 30) << QDateTime(QDate(2026, 3, 8), QTime(6, 30), kLondon);
    // The day before today's weekday is the longest step that is not a full week: (3 - 4 + 7) % 7
    // = 6 days, to 11 March.
    QTest::newRow("Wednesday from Thursday: six days") << kNow << 3 << QTime(23, 59) << QDateTime(QDate(2026, 3, 11), QTime(23, 59), kLondon);
    // Midnight belongs to the start of the named day: six days after Sunday 8 March is 14 March at
    // 00:00, not the night that ends it.
    QTest::newRow("Saturday from Sunday") << QDateTime(QDate(2026, 3, 8), QTime(9, 0), kLondon) << 6 << QTime(0, 0)
                                          << QDateTime(QDate(2026, 3, 14), QTime(0, 0), kLondon);
    // Stepping by calendar date keeps the wall-clock time across the
    // change to summer time (29 March 2026).
    QTest::newRow("across the clock change") << QDateTime(QDate(2026, 3, 27), QTime(12, 0), kLondon) << 1 << QTime(7, 0)
                                             << QDateTime(QDate(2026, 3, 30), QTime(7, 0), kLondon);
}

void TestAlarmNotifications::fireTimes()
{
    QFETCH(QDateTime, now);
    QFETCH(int, weekday);
    QFETCH(QTime, at);
    QFETCH(QDateTime, expected);
    const QDateTime got = NotificationService::_alarmFireTime(now, weekday, at.hour(), at.minute());
    QCOMPARE(got, expected);
    // QDateTime compares instants, so an equal moment expressed in another time zone would pass
    // the comparison above. This one also pins the wall-clock time.
    QCOMPARE(got.time(), at);
}

void TestAlarmNotifications::repeatingAlarmIsWeeklyWithTheRecordAsPayload()
{
    TestDataDir dir;
    FakeClock clock(kNow);
    FakeLocalNotifications notes;
    const OrderedJsonObject record = alarm(u"ALARM_Fajr_1700000000"_s, onlyDay(4), true);
    // Only the hour and minute of the time count.
    QCoro::waitFor(NotificationService::scheduleAlarm(QDateTime(QDate(2000, 1, 1), QTime(16, 0), kLondon), record));
    QCOMPARE(notes.pending.size(), 1);
    const NotificationRequest r = notes.pending.first();
    // The suffix is the weekday's index plus one: Thursday has index 4 and becomes _5.
    QCOMPARE(identifierOf(r), u"ALARM_Fajr_1700000000_5"_s);
    // The date handed in was 1 January 2000. The day comes from the fixed clock and the marked
    // weekday, and 16:00 is still ahead of 15:08:30, so it is today.
    QCOMPARE(r.fireTime, QDateTime(QDate(2026, 3, 5), QTime(16, 0), kLondon));
    QVERIFY(r.weekly);
    QCOMPARE(r.title, u"Fajr"_s);
    QCOMPARE(r.body, u"🕐 View prayer times now"_s);
    // The category is the alarm's identifier without the weekday suffix, so it is the same for all
    // days of one alarm.
    QCOMPARE(r.category, u"ALARM_Fajr_1700000000"_s);
    // The record names the tone without an extension; the request needs the file name.
    QCOMPARE(r.sound, u"Alarm3.mp3"_s);
    QVERIFY(r.presentInForeground);
    QVERIFY(!r.badgeNumber);
    // The payload carries the record with its keys in their order.
    QCOMPARE(r.payload.toUtf8(), R"({"identifier":"ALARM_Fajr_1700000000_5","category":"ALARM_Fajr_1700000000","userInfo":)"
                                     + record.toJson() + "}");
}

void TestAlarmNotifications::oneTimeAlarmOnThreeDays()
{
    TestDataDir dir;
    FakeClock clock(kNow);
    FakeLocalNotifications notes;
    // Sunday, Tuesday and Thursday (today, 15:00 is past), stored as JSON
    // numbers and texts alike; entries past the seventh are ignored.
    OrderedJsonObject record = alarm(u"New ALARM_Asr_1700000001"_s, {}, false);
    // Indexes 0, 2 and 4 are marked, once as a number and twice as text, which gives the suffixes
    // _1, _3 and _5. The eighth entry is also "1" and would show up as _8 if the list were not cut
    // at seven.
    record.insert(u"Alarm_weekdays"_s, QVariantList{1, u"0"_s, u"1"_s, u"0"_s, u"1"_s, u"0"_s, u"0"_s, u"1"_s});
    QCoro::waitFor(NotificationService::scheduleAlarm(QDateTime(QDate(2026, 3, 5), QTime(15, 0), kLondon), record));
    QCOMPARE(identifiers(notes.pending), (QStringList{u"New ALARM_Asr_1700000001_1"_s, u"New ALARM_Asr_1700000001_3"_s,
                                                      u"New ALARM_Asr_1700000001_5"_s}));
    for (const NotificationRequest &r : notes.pending)
        QVERIFY(!r.weekly);
    // Counted from Thursday 5 March, Sunday is three days ahead and Tuesday five. Thursday itself
    // moves a full week to the 12th, because 15:00 is before the clock's 15:08:30.
    QCOMPARE(pendingOf(notes.pending, u"New ALARM_Asr_1700000001_1"_s).fireTime, QDateTime(QDate(2026, 3, 8), QTime(15, 0), kLondon));
    QCOMPARE(pendingOf(notes.pending, u"New ALARM_Asr_1700000001_3"_s).fireTime, QDateTime(QDate(2026, 3, 10), QTime(15, 0), kLondon));
    QCOMPARE(pendingOf(notes.pending, u"New ALARM_Asr_1700000001_5"_s).fireTime, QDateTime(QDate(2026, 3, 12), QTime(15, 0), kLondon));

    // "true" as a text is not a repeat; no weekdays at all: nothing.
    notes.pending.clear();
    record.insert(u"Alarm_isRepeat"_s, u"true"_s);
    // Seven marks in one text are not a list of days, so no day counts as marked.
    record.insert(u"Alarm_weekdays"_s, u"1111111"_s);
    QCoro::waitFor(NotificationService::scheduleAlarm(kNow, record));
    QVERIFY(notes.pending.isEmpty());
}

void TestAlarmNotifications::deleteTakesOnlyTheAlarmsOwnRequests()
{
    TestDataDir dir;
    FakeClock clock(kNow);
    FakeLocalNotifications notes;
    // The seeds are near misses on purpose. One has an extra digit in its timestamp, _8 and _12
    // lie outside the seven weekday suffixes, one has "New " in front, and two belong to other
    // families.
    for (const QString &identifier :
         {u"ALARM_Fajr_1700000000"_s, u"ALARM_Fajr_1700000000_1"_s, u"ALARM_Fajr_1700000000_7"_s,
          u"ALARM_Fajr_17000000001_2"_s, u"ALARM_Fajr_1700000000_8"_s, u"ALARM_Fajr_1700000000_12"_s,
          u"New ALARM_Fajr_1700000000_3"_s, u"PRAYERTIMES_06-03-2026_04:44"_s, u"6_Quran"_s})
        addPending(notes, identifier);
    QCoro::waitFor(NotificationService::scheduleAlarm(kNow, alarm(u"ALARM_Fajr_1700000000"_s, QStringList(7, u"1"_s), true)));
    QCOMPARE(notes.pending.size(), 9 + 5); // _1 and _7 replaced, five more

    // Takes the bare identifier and the suffixes _1 to _7, eight requests in all, so 6 of the 14
    // stay.
    QCoro::waitFor(NotificationService::deleteAlarmNotification(u"ALARM_Fajr_1700000000"_s));
    QCOMPARE(identifiers(notes.pending),
             (QStringList{u"6_Quran"_s, u"ALARM_Fajr_17000000001_2"_s, u"ALARM_Fajr_1700000000_12"_s,
                          u"ALARM_Fajr_1700000000_8"_s, u"New ALARM_Fajr_1700000000_3"_s,
                          u"PRAYERTIMES_06-03-2026_04:44"_s}));
}

// The rule under test: a request belongs to an alarm when its identifier equals the alarm's, or is
// the alarm's followed by an underscore and exactly one digit from 1 to 7.
void TestAlarmNotifications::alarmIdentifierMatching_data()
{
    QTest::addColumn<QString>("pending");
    QTest::addColumn<QString>("alarm");
    QTest::addColumn<bool>("matches");
    QTest::newRow("itself") << u"ALARM_Fajr_1"_s << u"ALARM_Fajr_1"_s << true;
    QTest::newRow("_4") << u"ALARM_Fajr_1_4"_s << u"ALARM_Fajr_1"_s << true;
    QTest::newRow("_0") << u"ALARM_Fajr_1_0"_s << u"ALARM_Fajr_1"_s << false;
    QTest::newRow("two digits") << u"ALARM_Fajr_1_17"_s << u"ALARM_Fajr_1"_s << false;
    // U+0663 is the Arabic-Indic digit three. QChar::isDigit() accepts it, so a check built on
    // that would wrongly match; only ASCII digits count.
    QTest::newRow("Arabic digit") << u"ALARM_Fajr_1_\u0663"_s << u"ALARM_Fajr_1"_s << false;
    QTest::newRow("no underscore") << u"ALARM_Fajr_1x3"_s << u"ALARM_Fajr_1"_s << false;
    // Characters with a meaning in patterns match only themselves.
    QTest::newRow("dot is a dot") << u"ALARM_F.jr_1_2"_s << u"ALARM_F.jr_1"_s << true;
    // Read as a pattern, the dot in "F.jr" would match the "a" of "Fajr", and deleting one alarm
    // would take another's requests.
    QTest::newRow("dot is not any") << u"ALARM_Fajr_1_2"_s << u"ALARM_F.jr_1"_s << false;
    QTest::newRow("brackets, plus") << u"ALARM_(a+)[b]_1_2"_s << u"ALARM_(a+)[b]_1"_s << true;
    // As a pattern, "a*" would match "aaa".
    QTest::newRow("star") << u"ALARM_aaa_1_2"_s << u"ALARM_a*_1"_s << false;
    // An empty identifier gets no special treatment: what is left of "_3" after it is a proper
    // suffix, so it matches.
    QTest::newRow("empty identifier") << u"_3"_s << QString() << true;
}

void TestAlarmNotifications::alarmIdentifierMatching()
{
    QFETCH(QString, pending);
    QFETCH(QString, alarm);
    QFETCH(bool, matches);
    QCOMPARE(NotificationService::_isAlarmRequestOf(pending, alarm), matches);
}

// The window covers today and the six days after it, with today included only while its time is
// still ahead. The expected identifiers are in text order. Rows that expect no verses leave the
// time null, as nothing is compared with it.
void TestAlarmNotifications::verseWindow_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QVariant>("hours");
    QTest::addColumn<QStringList>("days");
    QTest::addColumn<QTime>("at");
    const QStringList oneToSix{u"10_Quran"_s, u"11_Quran"_s, u"6_Quran"_s, u"7_Quran"_s, u"8_Quran"_s, u"9_Quran"_s};
    QTest::newRow("22:00, default 21:30: days 1 to 6")
        << QDateTime(QDate(2026, 3, 5), QTime(22, 0, 45), kLondon) << QVariant(u"21"_s) << oneToSix << QTime(21, 30);
    // One second before 21:30 today's verse still fits, so there are seven: the 5th to the 11th.
    QTest::newRow("21:29: today too")
        << QDateTime(QDate(2026, 3, 5), QTime(21, 29, 59), kLondon) << QVariant(u"21"_s)
        << QStringList{u"10_Quran"_s, u"11_Quran"_s, u"5_Quran"_s, u"6_Quran"_s, u"7_Quran"_s, u"8_Quran"_s, u"9_Quran"_s}
        << QTime(21, 30);
    // The preference replaces only the hour and the minute stays 30. At 22:00 today's 6:30 is
    // past, so again six days remain. The next row shows that a number and its text are treated
    // alike.
    QTest::newRow("hour 6 as an integer") << QDateTime(QDate(2026, 3, 5), QTime(22, 0), kLondon) << QVariant(6) << oneToSix << QTime(6, 30);
    QTest::newRow("hour 6 as text") << QDateTime(QDate(2026, 3, 5), QTime(22, 0), kLondon) << QVariant(u"6"_s) << oneToSix << QTime(6, 30);
    // A text that is not a whole number gives no usable hour, so no verse is scheduled, though the
    // last reminder still is.
    QTest::newRow("6am: only the last reminder") << QDateTime(QDate(2026, 3, 5), QTime(22, 0), kLondon) << QVariant(u"6am"_s)
                                                 << QStringList() << QTime();
    QTest::newRow("hour 25: only the last reminder") << QDateTime(QDate(2026, 3, 5), QTime(22, 0), kLondon) << QVariant(25)
                                                     << QStringList() << QTime();
    // Identifiers use the day of the month, so after the 31st they start again at 1. The window is
    // never longer than seven days, so no day number occurs twice in it.
    QTest::newRow("month end") << QDateTime(QDate(2026, 3, 30), QTime(22, 0), kLondon) << QVariant(u"21"_s)
                               << QStringList{u"1_Quran"_s, u"2_Quran"_s, u"31_Quran"_s, u"3_Quran"_s, u"4_Quran"_s, u"5_Quran"_s}
                               << QTime(21, 30);
}

void TestAlarmNotifications::verseWindow()
{
    QFETCH(QDateTime, now);
    QFETCH(QVariant, hours);
    QFETCH(QStringList, days);
    QFETCH(QTime, at);
    TestDataDir dir;
    FakeClock clock(now);
    FakeLocalNotifications notes;
    // The defaults go in first and the row's hour after them, so the row's value is the one in
    // force when the verses are built.
    NotificationService::_applyDefaults();
    Prefs::instance().setValue(u"selectedHours"_s, hours);
    QCoro::waitFor(NotificationService::setQuranNotification(true));

    QList<NotificationRequest> verses;
    // The last reminder is kept out by its category and checked on its own below.
    for (const NotificationRequest &r : notes.pending)
        if (r.category == u"Quran"_s)
            verses << r;
    QCOMPARE(identifiers(verses), days);
    for (const NotificationRequest &r : verses) {
        QCOMPARE(r.fireTime.time(), at);
        QVERIFY(r.fireTime > now);
        QCOMPARE(r.sound, u"azan.wav"_s);
        QCOMPARE(identifierOf(r), QString::number(r.fireTime.date().day()) + u"_Quran"_s);
    }
    const NotificationRequest last = pendingOf(notes.pending, u"LastNotificationReminderQuran"_s);
    QCOMPARE(last.title, u"Quran"_s);
    // The last reminder comes seven days on at the current hour and minute, with the seconds
    // dropped: 22:00:45 on 5 March gives 22:00:00 on 12 March.
    QCOMPARE(last.fireTime, QDateTime(now.date().addDays(7), QTime(now.time().hour(), now.time().minute()), kLondon));
    // Nothing else may be pending: the verses and the one reminder.
    QCOMPARE(notes.pending.size(), days.size() + 1);
}

void TestAlarmNotifications::switchingTheVerseOffLeavesNoQuranRequest()
{
    TestDataDir dir;
    FakeClock clock(kNow);
    FakeLocalNotifications notes;
    NotificationService::_applyDefaults();
    // A bystander from another family, which must survive the switch in both directions.
    addPending(notes, u"ALARM_Fajr_1700000000_5"_s);
    QCoro::waitFor(NotificationService::setQuranNotification(true));
    // The alarm, seven verses and the last reminder. There are seven verses because at 15:08
    // today's 21:30 is still to come.
    QCOMPARE(notes.pending.size(), 1 + 7 + 1);

    // The switch turned off: the verses and their last reminder go.
    Prefs::instance().setBool(u"Notification_Status_Quran"_s, false);
    QCoro::waitFor(NotificationService::setQuranNotification(false));
    QCOMPARE(identifiers(notes.pending), QStringList{u"ALARM_Fajr_1700000000_5"_s});

    // A rebuild while it is off builds nothing, not even the last reminder.
    QCoro::waitFor(NotificationService::setQuranNotification(true));
    QCOMPARE(identifiers(notes.pending), QStringList{u"ALARM_Fajr_1700000000_5"_s});
}

void TestAlarmNotifications::desktopPlaysTheAlarmTone()
{
    TestDataDir dir;
    FakeAudioPlayers audio;
    FakeClock clock(kNow);
    DesktopLocalNotifications desktop;
    desktop.setUseNotificationServer(false);
    desktop.setInForeground(true);
    // The service now works on this local object, so the instance has to be set back to null
    // before the function ends and the object is destroyed.
    LocalNotifications::setInstance(&desktop);
    QVERIFY(desktop.initialize());
    QCoro::waitFor(NotificationService::scheduleAlarm(QDateTime(QDate(2026, 3, 5), QTime(15, 10), kLondon),
                                                      alarm(u"ALARM_Fajr_1700000000"_s, onlyDay(4), true)));
    // Connected before the clock moves, since a spy records only signals emitted after it was
    // created.
    QSignalSpy delivered(&desktop, &DesktopLocalNotifications::delivered);
    // Moving the fake clock to the fire time is what makes the request due; no real time passes.
    clock.set(QDateTime(QDate(2026, 3, 5), QTime(15, 10), kLondon));
    QCOMPARE(delivered.size(), 1);
    QCOMPARE(delivered[0][1].toString(), u"Fajr"_s);
    QCOMPARE(desktop.lastSoundPlayed(), u"Alarm3.mp3"_s);
    QCOMPARE(audio.calls(), QStringList{u"play :/assets/sounds/alarm/Alarm3.mp3"_s});
    // Weekly: it waits for next Thursday.
    const QList<NotificationRequest> left = QCoro::waitFor(desktop.pendingRequests());
    QCOMPARE(left.size(), 1);
    QCOMPARE(left.first().fireTime, QDateTime(QDate(2026, 3, 12), QTime(15, 10), kLondon));
    LocalNotifications::setInstance(nullptr);
}

void TestAlarmNotifications::desktopHoldsBackTheVerseWhileInFront()
{
    TestDataDir dir;
    // Half an hour before the default verse time, so that today's verse is among the pending ones.
    FakeClock clock(QDateTime(QDate(2026, 3, 5), QTime(21, 0), kLondon));
    DesktopLocalNotifications desktop;
    desktop.setUseNotificationServer(false);
    LocalNotifications::setInstance(&desktop);
    QVERIFY(desktop.initialize());
    NotificationService::_applyDefaults();
    QCoro::waitFor(NotificationService::setQuranNotification(true));
    QSignalSpy delivered(&desktop, &DesktopLocalNotifications::delivered);

    desktop.setInForeground(true);
    clock.set(QDateTime(QDate(2026, 3, 5), QTime(21, 30), kLondon));
    QCOMPARE(delivered.size(), 0);
    // It is due all the same: it leaves the pending list.
    QVERIFY(pendingOf(QCoro::waitFor(desktop.pendingRequests()), u"5_Quran"_s).id == 0);

    desktop.setInForeground(false);
    // A day later only the verse of the 6th falls due. One delivery in total shows that the verse
    // held back on the 5th is not made up for later.
    clock.set(QDateTime(QDate(2026, 3, 6), QTime(21, 30), kLondon));
    QCOMPARE(delivered.size(), 1);
    LocalNotifications::setInstance(nullptr);
}

SUMAVEL_TEST_MAIN(TestAlarmNotifications)
#include "tst_alarm_notifications.moc"
