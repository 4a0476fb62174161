// The alarm list, editor, swipe rows and tone list without a window: what
// each action stores, schedules, cancels, plays and returns.
#include "fakes/test_main.h"
#include "../app_settings/settings_fakes.h"
#include "fakes/fake_audio_player.h"
#include "fakes/fake_clock.h"
#include "fakes/fake_host_channels.h"
#include "fakes/log_capture.h"
#include "fakes/test_support.h"

#include "app/app_main.h"
#include "core/l10n.h"
#include "core/prefs.h"
#include "features/alarm/alarm_add_screen_state.h"
#include "features/alarm/alarm_record.h"
#include "features/alarm/alarm_screen_state.h"
#include "features/alarm/alarm_store.h"
#include "features/alarm/alarm_swipe_state.h"
#include "features/alarm/sound_list_screen_state.h"
#include "services/notification_service.h"

#include <QElapsedTimer>
#include <QJSEngine>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The zone is named outright, so kNow means the same instant whatever zone the test machine is set
// to.
const QTimeZone kLondon("Europe/London");
// Thursday 5 March 2026, 15:08:30 (stamp 1772723310).
const QDateTime kNow(QDate(2026, 3, 5), QTime(15, 8, 30), kLondon);
// kNow in whole seconds. London is on GMT in March, so no summer hour enters it. Alarm identifiers
// end in this number, which is why the tests can spell them out.
const qint64 kStamp = 1772723310;

// An empty task for drain() to queue. It takes no part in scheduling and only marks a place in the
// service's queue.
QCoro::Task<void> nothing()
{
    // Without co_return the function would not be a coroutine and would end without returning a
    // Task.
    co_return;
}

// Saving and deleting hand their notification work to a queue. Waiting for an empty task queued
// last means the work queued before it has had its turn, so call this before looking at the
// pending requests.
void drain()
{
    QCoro::waitFor(NotificationService::_enqueue(&nothing));
}

// The identifier is carried inside the JSON payload. A payload that is not a JSON object gives an
// empty string rather than an error.
QString identifierOf(const NotificationRequest &r)
{
    return QJsonDocument::fromJson(r.payload.toUtf8()).object().value(u"identifier"_s).toString();
}

// An empty prefix matches every request. The result is sorted as text, so comparisons do not
// depend on the order in which requests were scheduled.
QStringList pendingIdentifiers(const FakeLocalNotifications &notes, const QString &prefix = {})
{
    QStringList out;
    for (const NotificationRequest &r : notes.pending)
        if (identifierOf(r).startsWith(prefix))
            out << identifierOf(r);
    out.sort();
    return out;
}

// Kept in stored order, unlike pendingIdentifiers(), so comparing the result also checks the order
// of the list.
QStringList storedIdentifiers()
{
    QStringList out;
    for (const OrderedJsonObject &record : AlarmStore::load())
        out << AlarmRecord::identifier(record);
    return out;
}

// Saves a new alarm through the editor; returns the record it closed with.
OrderedJsonObject saveNew(const QString &title = {}, const std::function<void(AlarmAddScreenState &)> &change = {})
{
    // No index is set, which makes this a new alarm and not an edit.
    AlarmAddScreenState editor;
    editor.start();
    if (!title.isEmpty()) {
        editor.togglePicker();
        // The wheel works by row, so the title is turned into its place in the list: "Asr" becomes
        // "asr", row 2. The title must be one of the five names, as any other gives -1.
        editor.wheelSettled(QStringList{u"fajr"_s, u"dhuhr"_s, u"asr"_s, u"maghrib"_s, u"isha"_s}.indexOf(title.toLower()));
        editor.pickerDone();
    }
    // Runs after the title is chosen and just before saving, so it can still change anything set
    // above.
    if (change)
        change(editor);
    // A spy records only what is emitted after it is made, so it has to exist before save().
    QSignalSpy closed(&editor, &AlarmAddScreenState::closeRequested);
    editor.save();
    // An editor that refuses to save does not ask to close. The caller then gets an empty record.
    if (closed.isEmpty())
        return {};
    // The editor closes with the record as JSON text, the same form the list receives, so it is
    // parsed back here.
    return OrderedJson::read(closed[0][0].toString().toUtf8())->value<OrderedJsonObject>();
}

} // namespace

// Drives the screen state objects directly, with signal spies standing where the pages would
// listen. Preferences, language and the notification service are shared by the whole process, so
// init() and cleanup() rebuild the surroundings for each test.
class TestAlarmScreens : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and again before each data row, so rows do not
    // see one another's alarms.
    void init();
    void cleanup();

    void newAlarmIsStoredScheduledAndReturned();
    void newAlarmWithNoDayDoesNothing();
    void editReplacesIdentifierAndRequests();
    // A slot ending in _data fills the table of rows for the test of the same name, which then
    // runs once per row.
    void editorOpensFromTheStoredTime_data();
    void editorOpensFromTheStoredTime();
    void prayerWheelChoice();
    void timeWheelAndPopover_data();
    void timeWheelAndPopover();
    void sameSecondSameTitleStayDistinct();
    void indexBeyondTheListAppends();

    void limitOfTenAlarms();
    void deletingTheOnlyAlarmBringsBackPrayersAndVerses();
    void deletingOneOfSeveralCancelsOnlyItsOwn();
    void listFollowsTheEditorAndTheTheme();

    void revealWidth_data();
    void revealWidth();
    void dragAndFling_data();
    void dragAndFling();
    void oneRowOpenAtATime();

    void toneListPreviewsStopBeforePlaying();
    void toneListAnswers();
    void toneListPlayFailureIsLogged();
    void tonePreviewWithoutOutputIsOneLine();

private:
    // Held by pointer so that each test gets new fakes and cleanup() can decide the order in which
    // they go.
    std::unique_ptr<TestDataDir> m_data;
    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<FakeLocalNotifications> m_notes;
    std::unique_ptr<RecordingAnalytics> m_analytics;
    std::unique_ptr<FakeHostChannels> m_host;
};

void TestAlarmScreens::init()
{
    // The service keeps static state, so what an earlier test left is dropped before new fakes are
    // put in place.
    NotificationService::_resetForTest();
    m_data = std::make_unique<TestDataDir>();
    m_clock = std::make_unique<FakeClock>(kNow);
    m_notes = std::make_unique<FakeLocalNotifications>();
    m_analytics = std::make_unique<RecordingAnalytics>();
    m_host = std::make_unique<FakeHostChannels>();
    // These widget channel methods get an empty reply, so code that calls them along the way has
    // an answer.
    for (const char *method : {"updateWidgetData", "updateLocation", "setThemeColor", "syncSettings",
                               "sendDataToWatch", "savePrayerTimes"})
        m_host->answer(u"sumavel/widgets"_s, QString::fromLatin1(method), QVariant());
    L10n::instance().init();
    // The tests compare shown titles such as "Fajr", so the language is fixed instead of taken
    // from the machine.
    L10n::instance().setLanguage(u"en"_s);
}

void TestAlarmScreens::cleanup()
{
    // Queued work still uses the fakes, so it is finished before any of them is released.
    drain();
    NotificationService::_resetForTest();
    // Released in the reverse order of their creation in init().
    m_host.reset();
    m_analytics.reset();
    m_notes.reset();
    m_clock.reset();
    m_data.reset();
}

void TestAlarmScreens::newAlarmIsStoredScheduledAndReturned()
{
    const OrderedJsonObject record = saveNew();
    // A new alarm's identifier is "New ALARM_", the title and the stamp. Fajr is the title when
    // none is chosen.
    QCOMPARE(AlarmRecord::identifier(record), u"New ALARM_Fajr_%1"_s.arg(kStamp));
    QCOMPARE(record.value(u"Alarm_create_timestamp"_s), QVariant(QString::number(kStamp)));
    QCOMPARE(record.value(u"AlarmTime"_s), QVariant(u"03:08 PM"_s));
    // A new alarm carries today's date. An edited one carries 01.01.2000 instead, as
    // editReplacesIdentifierAndRequests() shows.
    QCOMPARE(record.value(u"AlarmDateTime"_s), QVariant(u"05.03.2026 15:08"_s));
    QCOMPARE(record.value(u"Alarm_Sound"_s), QVariant(u"Alarm0"_s));
    QCOMPARE(AlarmStore::load().size(), 1);
    // Compared as JSON text, so the stored record and the returned one must agree in form as well
    // as in values.
    QCOMPARE(AlarmStore::load().first().toJson(), record.toJson());
    QCOMPARE(m_analytics->names(), QStringList{u"alarms_add_page_visit"_s});
    drain();
    // Every day: seven weekly requests; today's 15:08 is past, so next week.
    QCOMPARE(pendingIdentifiers(*m_notes).size(), 7);
    for (const NotificationRequest &r : m_notes->pending) {
        QVERIFY(r.weekly);
        // The alarm is for 15:08:00 and the clock stands at 15:08:30. Thursday's request therefore
        // falls on 12 March at 15:08, seven days less 30 seconds ahead, which still meets the
        // upper bound below.
        QVERIFY(r.fireTime > kNow);
        QVERIFY(r.fireTime <= kNow.addDays(7));
    }
}

void TestAlarmScreens::newAlarmWithNoDayDoesNothing()
{
    AlarmAddScreenState editor;
    editor.start();
    // A new alarm starts with every day on, so one toggle each turns all seven off.
    for (int day = 0; day < 7; ++day)
        editor.toggleDay(day);
    QCOMPARE(editor.weekdays(), QStringList(7, u"0"_s));
    QSignalSpy closed(&editor, &AlarmAddScreenState::closeRequested);
    editor.save();
    drain();
    QCOMPARE(closed.size(), 0);
    // The key must be absent, not just hold an empty list, which shows that nothing was written at
    // all.
    QVERIFY(!Prefs::instance().contains(u"MyAlarms"_s));
    QVERIFY(m_notes->pending.isEmpty());
}

void TestAlarmScreens::editReplacesIdentifierAndRequests()
{
    const OrderedJsonObject first = saveNew(u"Asr"_s);
    drain();
    const QString oldId = AlarmRecord::identifier(first);
    QCOMPARE(pendingIdentifiers(*m_notes, oldId).size(), 7);

    // The clock moves 100 seconds, so the identifier made by the edit can be told from the first
    // one.
    m_clock->advance(100);
    AlarmAddScreenState editor;
    // The index is set before start(), which loads the record at that place in the stored list.
    editor.setIndex(0);
    editor.start();
    QCOMPARE(editor.title(), u"Asr"_s);
    QSignalSpy closed(&editor, &AlarmAddScreenState::closeRequested);
    editor.toggleDay(2); // Tuesday off
    editor.save();
    drain();
    const OrderedJsonObject edited = OrderedJson::read(closed[0][0].toString().toUtf8())->value<OrderedJsonObject>();
    // An edit drops the "New " prefix and takes the time of the edit as its stamp.
    const QString newId = u"ALARM_Asr_%1"_s.arg(kStamp + 100);
    QCOMPARE(AlarmRecord::identifier(edited), newId);
    // The creation stamp stays as it was, although the identifier has moved on by 100.
    QCOMPARE(edited.value(u"Alarm_create_timestamp"_s), QVariant(QString::number(kStamp)));
    QCOMPARE(edited.value(u"AlarmDateTime"_s), QVariant(u"01.01.2000 15:08"_s));
    QCOMPARE(storedIdentifiers(), QStringList{newId});
    // Days count from Sunday as 0 and a request's suffix is the day plus one. Tuesday is day 2, so
    // "_3" is the one absent. None of the old identifier's requests may remain either.
    QCOMPARE(pendingIdentifiers(*m_notes), (QStringList{newId + u"_1"_s, newId + u"_2"_s, newId + u"_4"_s,
                                                        newId + u"_5"_s, newId + u"_6"_s, newId + u"_7"_s}));

    // An edit with every day off is stored and leaves no request.
    AlarmAddScreenState again;
    again.setIndex(0);
    again.start();
    // Tuesday is already off from the edit above. Toggling without looking would turn it back on,
    // so the flag is read first.
    for (int day = 0; day < 7; ++day)
        if (again.weekdays()[day] == u"1"_s)
            again.toggleDay(day);
    QSignalSpy closedAgain(&again, &AlarmAddScreenState::closeRequested);
    again.save();
    drain();
    // Unlike a new alarm, an existing one may be saved with no day at all, and the editor closes.
    QCOMPARE(closedAgain.size(), 1);
    QCOMPARE(AlarmRecord::weekdays(AlarmStore::load().first()), QStringList(7, u"0"_s));
    QVERIFY(m_notes->pending.isEmpty());
}

void TestAlarmScreens::editorOpensFromTheStoredTime_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QTime>("opensAt");
    // A one-digit hour and small letters are accepted.
    QTest::newRow("7:05 am") << u"7:05 am"_s << QTime(7, 5);
    // Hour 12 in the morning is hour 0.
    QTest::newRow("12:30 AM") << u"12:30 AM"_s << QTime(0, 30);
    // 13 is no hour of a 12-hour clock, so the stored text is passed over. The clock reads
    // 15:08:30 and the editor opens at 15:08:00, so the seconds are dropped.
    QTest::newRow("13:00 PM keeps now") << u"13:00 PM"_s << QTime(15, 8);
    QTest::newRow("empty keeps now") << QString() << QTime(15, 8);
}

void TestAlarmScreens::editorOpensFromTheStoredTime()
{
    QFETCH(QString, stored);
    QFETCH(QTime, opensAt);
    // Built by hand to be incomplete: two weekdays instead of seven, a text where a boolean
    // belongs, and no sound.
    OrderedJsonObject record{{u"Alarm_Identifier"_s, u"ALARM_x_1"_s}, {u"AlarmTime"_s, stored},
                             {u"Alarm_title"_s, u"maghrib"_s}, {u"Alarm_weekdays"_s, QVariantList{u"1"_s, u"0"_s}},
                             {u"Alarm_isRepeat"_s, u"true"_s}};
    AlarmStore::save({record});
    AlarmAddScreenState editor;
    editor.setIndex(0);
    editor.start();
    QCOMPARE(editor.time().time(), opensAt);
    // A stored key of the language table shows translated; a short
    // weekday list and a text "true" fall back to the defaults.
    QCOMPARE(editor.title(), u"Maghrib"_s);
    QCOMPARE(editor.weekdays(), QStringList(7, u"1"_s));
    QVERIFY(!editor.repeat());
    // The record names no sound, so the first tone stands in.
    QCOMPARE(editor.toneName(), u"Alarm0"_s);
}

void TestAlarmScreens::prayerWheelChoice()
{
    // Only the title is stored. The other fields are left to the editor's defaults.
    AlarmStore::save({OrderedJsonObject{{u"Alarm_title"_s, u"Isha"_s}}});
    AlarmAddScreenState editor;
    editor.setIndex(0);
    editor.start();
    QCOMPARE(editor.title(), u"Isha"_s);
    // Done without moving the wheel: Fajr.
    editor.togglePicker();
    QVERIFY(editor.pickerInPlace());
    // The wheel does not start from the stored title. Isha is row 4, yet the untouched wheel
    // stands at row 0, and that is what "done" takes.
    editor.pickerDone();
    QCOMPARE(editor.title(), u"Fajr"_s);
    QVERIFY(editor.pickerHiding());
    // The picker stays in place while it is hiding. It goes only when the end of that is reported
    // here.
    editor.pickerHidden();
    QVERIFY(!editor.pickerInPlace());
    // The wheel moved, then cancel: the title stays, the choice is kept.
    editor.togglePicker();
    editor.wheelSettled(3);
    editor.pickerCancel();
    editor.pickerHidden();
    QCOMPARE(editor.title(), u"Fajr"_s);
    // Rows run Fajr 0, Dhuhr 1, Asr 2, Maghrib 3. Cancelling keeps row 3, so the next "done" gives
    // Maghrib without the wheel being moved again.
    QCOMPARE(editor.wheelRow(), 3);
    editor.togglePicker();
    editor.pickerDone();
    QCOMPARE(editor.title(), u"Maghrib"_s);
}

void TestAlarmScreens::timeWheelAndPopover_data()
{
    QTest::addColumn<qreal>("anchorRight");
    QTest::addColumn<qreal>("width");
    QTest::addColumn<qreal>("left");
    // The left edge is kept between 16 and the width less 276, here 390 - 276 = 114. On the 280
    // wide screen below, that upper limit would be 4, and the margin of 16 wins.
    QTest::newRow("phone") << 374.0 << 390.0 << 114.0;
    QTest::newRow("anchor at the left: 16") << 100.0 << 390.0 << 16.0;
    QTest::newRow("past the right: width - 276") << 420.0 << 390.0 << 114.0;
    QTest::newRow("narrow screen: 16") << 250.0 << 280.0 << 16.0;
}

void TestAlarmScreens::timeWheelAndPopover()
{
    QFETCH(qreal, anchorRight);
    QFETCH(qreal, width);
    QFETCH(qreal, left);
    QCOMPARE(AlarmAddScreenState::popoverLeft(anchorRight, width), left);

    AlarmAddScreenState editor;
    editor.start();
    // The editor shows the hour without a leading zero, while the stored AlarmTime has one: "03:08
    // PM".
    QCOMPARE(editor.timeText(), u"3:08 PM"_s);
    editor.openPopover();
    QVERIFY(editor.popoverOpen());
    editor.setWheelTime(12, 5, false);
    // 12 with the afternoon flag false is midnight's hour, so 12:05 becomes 00:05. The date and
    // the zone stay as they were.
    QCOMPARE(editor.time(), QDateTime(QDate(2026, 3, 5), QTime(0, 5), kLondon));
    QCOMPARE(editor.timeText(), u"12:05 AM"_s);
    // The hours of the wheel end at 12. Any other value is ignored and the time set before it
    // stays.
    editor.setWheelTime(13, 5, false); // not a wheel value
    QCOMPARE(editor.time().time(), QTime(0, 5));
    editor.popoverClosed();
    QVERIFY(!editor.popoverOpen());
}

void TestAlarmScreens::sameSecondSameTitleStayDistinct()
{
    const OrderedJsonObject first = saveNew();
    // The clock has not moved, so title and second are the same as for the first alarm. The stamp
    // is raised by one to keep the identifiers apart.
    const OrderedJsonObject second = saveNew();
    drain();
    const QString a = AlarmRecord::identifier(first);
    const QString b = AlarmRecord::identifier(second);
    QCOMPARE(a, u"New ALARM_Fajr_%1"_s.arg(kStamp));
    QCOMPARE(b, u"New ALARM_Fajr_%1"_s.arg(kStamp + 1));
    QCOMPARE(storedIdentifiers(), (QStringList{a, b}));
    // The underscore ends the stamp, so the prefix matches the weekday requests of this one alarm.
    QCOMPARE(pendingIdentifiers(*m_notes, a + u'_').size(), 7);
    QCOMPARE(pendingIdentifiers(*m_notes, b + u'_').size(), 7);
    // Editing both in one second keeps them apart as well, and deleting
    // one leaves the other's requests.
    AlarmAddScreenState editA;
    editA.setIndex(0);
    editA.start();
    editA.save();
    AlarmAddScreenState editB;
    editB.setIndex(1);
    editB.start();
    editB.save();
    drain();
    // Both edits happen at kStamp. The first gets that stamp and the second finds it taken, so it
    // gets kStamp + 1.
    QCOMPARE(storedIdentifiers(), (QStringList{u"ALARM_Fajr_%1"_s.arg(kStamp), u"ALARM_Fajr_%1"_s.arg(kStamp + 1)}));
    AlarmScreenState list;
    list.start();
    list.remove(0);
    drain();
    QCOMPARE(pendingIdentifiers(*m_notes).size(), 7);
    QCOMPARE(pendingIdentifiers(*m_notes, u"ALARM_Fajr_%1_"_s.arg(kStamp + 1)).size(), 7);
}

void TestAlarmScreens::indexBeyondTheListAppends()
{
    saveNew();
    AlarmAddScreenState editor;
    // The list holds one alarm, so index 5 names no record. The editor opens with its defaults,
    // and saving must add an alarm and leave the existing one alone.
    editor.setIndex(5);
    editor.start();
    QCOMPARE(editor.title(), u"Fajr"_s);
    editor.save();
    QCOMPARE(AlarmStore::load().size(), 2);
}

void TestAlarmScreens::limitOfTenAlarms()
{
    for (int i = 0; i < 10; ++i) {
        saveNew();
        // One second between saves gives each alarm a stamp of its own.
        m_clock->advance(1);
    }
    AlarmScreenState list;
    list.start();
    QCOMPARE(list.count(), 10);
    QCOMPARE(m_analytics->names().last(), u"alarms_page_visit"_s);
    QSignalSpy alert(&list, &AlarmScreenState::alertRequested);
    QSignalSpy editor(&list, &AlarmScreenState::editorRequested);
    // A row is opened first so that add() can be seen to close it, even when the limit then stops
    // the editor from opening.
    list.setOpenRow(4);
    list.add();
    QCOMPARE(list.openRow(), -1);
    QCOMPARE(editor.size(), 0);
    QCOMPARE(alert.size(), 1);
    QCOMPARE(alert[0][0].toString(), u"Velquor"_s);
    QCOMPARE(alert[0][1].toString(), u"You riched to maximum limit of alarm, Please remove any previous one."_s);
    QCOMPARE(alert[0][2].toString(), u"Ok"_s);
    // Removing the tenth leaves nine, one below the limit, so the next add() goes through.
    list.remove(9);
    list.add();
    QCOMPARE(editor.size(), 1);
    // -1 as the index tells the editor that the alarm is new.
    QCOMPARE(editor[0][0].toInt(), -1);
}

void TestAlarmScreens::deletingTheOnlyAlarmBringsBackPrayersAndVerses()
{
    AppMain::_appDidFinishLaunching();
    Prefs::instance().setString(u"UserLastLocation"_s, u"51.5,-0.12"_s);
    NotificationService::_applyDefaults();
    QCoro::waitFor(NotificationService::reschedulePrayerNotifications());
    QCoro::waitFor(NotificationService::setQuranNotification(true));
    // Taken before the alarm is saved, to compare with what is back after the deletion.
    const QStringList before = pendingIdentifiers(*m_notes);
    // Guards the comparison further down, which would also pass if there had been no prayers
    // before.
    QVERIFY(before.size() > 40);
    saveNew();
    drain();
    QCOMPARE(m_notes->pending.size(), before.size() + 7);

    AlarmScreenState list;
    list.start();
    QCOMPARE(list.count(), 1);
    list.remove(0);
    QCOMPARE(list.count(), 0);
    drain();
    // An emptied list is stored as "[]" and the key stays, unlike a list that was never saved.
    QCOMPARE(Prefs::instance().getString(u"MyAlarms"_s), std::optional(u"[]"_s));
    // Everything went, then the prayers and the daily verses came back.
    const QStringList after = pendingIdentifiers(*m_notes);
    QCOMPARE(after.filter(u"ALARM"_s), QStringList());
    QCOMPARE(after.filter(u"PRAYERTIMES_"_s), before.filter(u"PRAYERTIMES_"_s));
    // One verse request for each day of the week, and a single reminder request beside them.
    QCOMPARE(after.filter(u"_Quran"_s).size(), 7);
    QCOMPARE(after.filter(u"LastNotificationReminderQuran"_s).size(), 1);
}

void TestAlarmScreens::deletingOneOfSeveralCancelsOnlyItsOwn()
{
    const QString a = AlarmRecord::identifier(saveNew(u"Isha"_s));
    const QString b = AlarmRecord::identifier(saveNew(u"Asr"_s));
    const QString c = AlarmRecord::identifier(saveNew(u"Dhuhr"_s));
    drain();
    AlarmScreenState list;
    list.start();
    // The middle one is removed, so both neighbours can show that neither their records nor their
    // requests were touched.
    list.remove(1);
    drain();
    QCOMPARE(storedIdentifiers(), (QStringList{a, c}));
    QCOMPARE(pendingIdentifiers(*m_notes, b).size(), 0);
    QCOMPARE(pendingIdentifiers(*m_notes, a).size(), 7);
    QCOMPARE(pendingIdentifiers(*m_notes, c).size(), 7);
    // The last alarm has moved up from row 2 to row 1, so the model follows the store.
    QCOMPARE(list.alarms()->data(list.alarms()->index(1), AlarmListModel::KeyRole).toString(), c);
}

void TestAlarmScreens::listFollowsTheEditorAndTheTheme()
{
    AlarmScreenState list;
    list.start();
    QCOMPARE(list.count(), 0);
    // The list was started before this alarm was stored. It learns of the alarm through
    // editorClosed() below.
    const OrderedJsonObject added = saveNew(u"Asr"_s);
    list.editorClosed(-1, QString::fromUtf8(added.toJson()));
    // An invalid value means that nothing was saved, so the count must stay at one.
    list.editorClosed(-1, QVariant()); // back button
    QCOMPARE(list.count(), 1);
    auto *model = list.alarms();
    QCOMPARE(model->data(model->index(0), AlarmListModel::TitleRole).toString(), u"Asr"_s);
    QCOMPARE(model->data(model->index(0), AlarmListModel::TimeRole).toString(), u"03:08 PM"_s);
    OrderedJsonObject changed = added;
    // Mixed on purpose: texts, a number, and three entries where seven belong. The list reads 1
    // and "1" as on and the missing days as off, whereas the editor takes a short list as every
    // day on.
    changed.insert(u"Alarm_weekdays"_s, QVariantList{u"0"_s, 1, u"1"_s});
    // The test does not store the changed record, so the new days can come only from the text
    // passed in here.
    list.editorClosed(0, QString::fromUtf8(changed.toJson()));
    QCOMPARE(list.count(), 1);
    QCOMPARE(model->data(model->index(0), AlarmListModel::DaysRole).toList(),
             (QVariantList{false, true, true, false, false, false, false}));
    QSignalSpy theme(&list, &AlarmScreenState::themeChanged);
    Prefs::instance().setThemeColorName(u"ThemeColor3"_s);
    QCOMPARE(theme.size(), 1);
    QCOMPARE(list.theme(), Prefs::instance().themeInk());
}

void TestAlarmScreens::revealWidth_data()
{
    QTest::addColumn<qreal>("labelWidth");
    QTest::addColumn<qreal>("reveal");
    // The width is the label plus 30, kept from 74 to 200: 20 + 30 = 50 is raised to 74, 60 + 30 =
    // 90 stays, and 400 + 30 = 430 is cut to 200.
    QTest::newRow("short label: 74") << 20.0 << 74.0;
    QTest::newRow("label + 30") << 60.0 << 90.0;
    QTest::newRow("long label: 200") << 400.0 << 200.0;
}

void TestAlarmScreens::revealWidth()
{
    QFETCH(qreal, labelWidth);
    QFETCH(qreal, reveal);
    AlarmSwipeState swipe;
    // Before any label has been measured, the smallest width applies.
    QCOMPARE(swipe.revealWidth(), 74.0);
    swipe.setLabelWidth(labelWidth);
    QCOMPARE(swipe.revealWidth(), reveal);
}

void TestAlarmScreens::dragAndFling_data()
{
    QTest::addColumn<bool>("rtl");
    QTest::addColumn<qreal>("drag");
    QTest::addColumn<qreal>("velocity");
    QTest::addColumn<bool>("opens");
    QTest::newRow("past half") << false << -50.0 << 0.0 << true;
    // 40 of 80 is a fraction of 0.5, and a row opens only beyond half. A drag of 50 gives 0.625
    // and opens.
    QTest::newRow("exactly half closes") << false << -40.0 << 0.0 << false;
    // Above a speed of 300 the direction of the fling decides and the distance no longer counts.
    // Exactly 300 is still judged by distance.
    QTest::newRow("short but fast toward the start") << false << -10.0 << -301.0 << true;
    QTest::newRow("far but fast back") << false << -70.0 << 301.0 << false;
    QTest::newRow("300 is not fast") << false << -10.0 << -300.0 << false;
    QTest::newRow("right to left: a drag to the right") << true << 50.0 << 0.0 << true;
    QTest::newRow("right to left: fast to the right") << true << 10.0 << 400.0 << true;
    QTest::newRow("right to left: to the left closes") << true << -50.0 << 0.0 << false;
}

void TestAlarmScreens::dragAndFling()
{
    QFETCH(bool, rtl);
    QFETCH(qreal, drag);
    QFETCH(qreal, velocity);
    QFETCH(bool, opens);
    AlarmScreenState list;
    AlarmSwipeState swipe;
    swipe.setList(&list);
    swipe.setIndex(2);
    swipe.setRightToLeft(rtl);
    swipe.setLabelWidth(50); // reveal 80
    // Dragged in two steps, so the movements have to add up.
    swipe.dragBy(drag / 2);
    swipe.dragBy(drag / 2);
    // Only a drag in the opening direction counts: to the left normally, to the right in right to
    // left. There, 50 gives 50 / 80 = 0.625 and -50 gives 0.
    QCOMPARE(swipe.fraction(), std::clamp(std::abs(drag) / 80.0, 0.0, 1.0) * ((drag < 0) != rtl ? 1 : 0));
    // The content moves toward the start edge.
    QVERIFY(rtl ? swipe.offset() >= 0 : swipe.offset() <= 0);
    // Letting go starts an animation to one of the ends, so the result is read once it has
    // stopped.
    swipe.dragEnd(velocity);
    QVERIFY(waitUntil([&] { return !swipe.animating(); }));
    QCOMPARE(swipe.fraction(), opens ? 1.0 : 0.0);
    QCOMPARE(list.openRow(), opens ? 2 : -1);
}

void TestAlarmScreens::oneRowOpenAtATime()
{
    AlarmScreenState list;
    AlarmSwipeState first;
    AlarmSwipeState second;
    first.setList(&list);
    first.setIndex(0);
    second.setList(&list);
    second.setIndex(1);
    QElapsedTimer timer;
    timer.start();
    first.open();
    QVERIFY(waitUntil([&] { return first.fraction() == 1.0; }));
    QVERIFY(timer.elapsed() >= 200); // the full range takes 250 ms
    // The two rows know each other only through the list. It records row 1 as open at once, and
    // the first row then closes by itself.
    second.open();
    QCOMPARE(list.openRow(), 1);
    QVERIFY(waitUntil([&] { return first.fraction() == 0.0 && second.fraction() == 1.0; }));
    // Adding (or editing, or deleting) closes the open row.
    list.add();
    QVERIFY(waitUntil([&] { return second.fraction() == 0.0; }));
    QCOMPARE(list.openRow(), -1);
}

void TestAlarmScreens::toneListPreviewsStopBeforePlaying()
{
    FakeAudioPlayers audio;
    {
        // The inner scope destroys the screen while the fake audio is still alive, so the calls
        // made on closing can be read afterwards.
        SoundListScreenState sounds;
        sounds.setRouteArgs(u"Alarm0"_s);
        // Called by hand, as there is no QML engine here to do it.
        sounds.componentComplete();
        QCOMPARE(m_analytics->names(), QStringList{u"alarms_sound_page_visit"_s});
        sounds.tap(3);
        sounds.tap(7);
        QCOMPARE(sounds.selected(), std::optional(u"Alarm7"_s));
        // Each tap stops before it plays, even the first, when nothing is playing yet.
        QCOMPARE(audio.calls(), (QStringList{u"stop"_s, u"play :/assets/sounds/alarm/Alarm3.mp3"_s, u"stop"_s,
                                             u"play :/assets/sounds/alarm/Alarm7.mp3"_s}));
        // The second tap uses the same player again.
        QCOMPARE(audio.shared->players.size(), 1);
        auto *model = sounds.tones();
        QCOMPARE(model->rowCount(), 11);
        QVERIFY(model->data(model->index(7), SoundListModel::SelectedRole).toBool());
        QVERIFY(!model->data(model->index(0), SoundListModel::SelectedRole).toBool());
        QCOMPARE(model->data(model->index(10), SoundListModel::NameRole).toString(), u"Alarm10"_s);
    }
    // Closing stops and releases the player.
    QCOMPARE(audio.calls().mid(4), (QStringList{u"stop"_s, u"release"_s}));
    QVERIFY(QFile::exists(SoundListScreenState::toneSource(u"Alarm10"_s)));
}

void TestAlarmScreens::toneListAnswers()
{
    FakeAudioPlayers audio;
    // "cancel" returns nothing, even after a tap.
    {
        SoundListScreenState sounds;
        sounds.setRouteArgs(u"Alarm2"_s);
        QSignalSpy closed(&sounds, &SoundListScreenState::closeRequested);
        sounds.tap(5);
        sounds.cancel();
        QCOMPARE(closed.size(), 1);
        // An invalid value means no choice, which the editor takes as leaving its tone alone.
        QVERIFY(!closed[0][0].isValid());
    }
    // A stored name that is no tone: no check, and "done" returns it.
    {
        SoundListScreenState sounds;
        sounds.setRouteArgs(u"Alarm42"_s);
        for (int row = 0; row < 11; ++row)
            QVERIFY(!sounds.tones()->data(sounds.tones()->index(row), SoundListModel::SelectedRole).toBool());
        QSignalSpy closed(&sounds, &SoundListScreenState::closeRequested);
        sounds.done();
        QCOMPARE(closed[0][0], QVariant(u"Alarm42"_s));
    }
    // By route with a callback of one text: called with the choice.
    {
        QJSEngine engine;
        // A global variable that the callback writes and the test reads back.
        engine.globalObject().setProperty(u"chosen"_s, QString());
        const QJSValue callback = engine.evaluate(u"(function (name) { chosen = name })"_s);
        SoundListScreenState sounds;
        // The arguments may be a plain tone name, as above, or a map with the name and a callback.
        sounds.setRouteArgs(QVariantMap{{u"selectedSoundName"_s, u"Alarm1"_s}, {u"onSelected"_s, QVariant::fromValue(callback)}});
        QSignalSpy closed(&sounds, &SoundListScreenState::closeRequested);
        sounds.tap(4);
        sounds.done();
        QCOMPARE(engine.globalObject().property(u"chosen"_s).toString(), u"Alarm4"_s);
        // The callback does not replace the normal answer. The choice is returned on closing as
        // well.
        QCOMPARE(closed[0][0], QVariant(u"Alarm4"_s));
    }
    // Nothing selected: "done" returns nothing.
    {
        SoundListScreenState sounds;
        sounds.setRouteArgs(QVariant());
        QSignalSpy closed(&sounds, &SoundListScreenState::closeRequested);
        sounds.done();
        QVERIFY(!closed[0][0].isValid());
    }
    // The editor takes a returned tone, and ignores nothing.
    AlarmAddScreenState editor;
    editor.start();
    QSignalSpy asked(&editor, &AlarmAddScreenState::soundListRequested);
    editor.chooseTone();
    // The request carries the current tone, so the list can mark it.
    QCOMPARE(asked[0][0].toString(), u"Alarm0"_s);
    editor.toneChosen(QVariant());
    QCOMPARE(editor.toneName(), u"Alarm0"_s);
    editor.toneChosen(u"Alarm9"_s);
    QCOMPARE(editor.toneName(), u"Alarm9"_s);
}

void TestAlarmScreens::toneListPlayFailureIsLogged()
{
    FakeAudioPlayers audio;
    audio.shared->playError = u"no such device"_s;
    SoundListScreenState sounds;
    LogCapture log;
    sounds.tap(2);
    // The choice does not depend on the sound: a tone that cannot be played is still selected.
    QCOMPARE(sounds.selected(), std::optional(u"Alarm2"_s));
    QVERIFY(log.lines().contains(u"SoundList play: no such device"_s));
    audio.shared->playError.clear();
    sounds.tap(3);
    // Here playing starts and fails afterwards. This later error must reach the log in the same
    // form as an immediate one.
    audio.shared->players.first()->fail(u"decoder gave up"_s);
    QVERIFY(log.lines().contains(u"SoundList play: decoder gave up"_s));
    QCOMPARE(sounds.selected(), std::optional(u"Alarm3"_s));
}

// The desktop player on a machine without audio output: the tone is skipped
// with the player's one line; the choice is taken as ever.
void TestAlarmScreens::tonePreviewWithoutOutputIsOneLine()
{
    DesktopAudioPlayer::setOutputsForTesting(QList<QByteArray>{});
    // A failed check returns from the test at once. The guard still removes the empty output list,
    // so later tests do not inherit it.
    const auto restore = qScopeGuard([] { DesktopAudioPlayer::setOutputsForTesting(std::nullopt); });
    SoundListScreenState sounds;
    LogCapture log;
    sounds.tap(2);
    // The whole log is compared, so a second line about the same tone from the list itself would
    // fail the test.
    QCOMPARE(log.lines(), QStringList{u"AudioPlayer: no audio output, not playing :/assets/sounds/alarm/Alarm2.mp3"_s});
    QCOMPARE(sounds.selected(), std::optional(u"Alarm2"_s));
    sounds.tap(3);
    QCOMPARE(log.lines().size(), 2);
    QCOMPARE(log.lines().last(), u"AudioPlayer: no audio output, not playing :/assets/sounds/alarm/Alarm3.mp3"_s);
    QCOMPARE(sounds.selected(), std::optional(u"Alarm3"_s));
}

SUMAVEL_TEST_MAIN(TestAlarmScreens)
#include "tst_alarm_screens.moc"
