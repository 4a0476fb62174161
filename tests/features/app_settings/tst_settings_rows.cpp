// The rows of the settings page that act beyond the calculation sheets,
// without a window: the page's start and end, the settings log's timer,
// the notification switches, the verse time, the athan sound overlay with
// its player, the language wheel, the distance control and the location
// entries.
#include "fakes/test_main.h"
#include "fakes/fake_audio_player.h"
#include "fakes/fake_clock.h"
#include "fakes/fake_host_channels.h"
#include "fakes/fake_location_provider.h"
#include "fakes/fake_platform.h"
#include "fakes/log_capture.h"
#include "fakes/manual_timers.h"
#include "fakes/test_support.h"
#include "settings_fakes.h"

#include "core/l10n.h"
#include "core/location_service.h"
#include "core/prayer_settings.h"
#include "core/prefs.h"
#include "features/app_settings/place_search_client.h"
#include "features/app_settings/settings_log.h"
#include "features/app_settings/settings_screen_state.h"

#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;

namespace {
// Skips entries of other kinds, which share the list with the rows. The result points into the
// model's own list, so look a row up again after each change instead of keeping the pointer. Null
// means that the section has no such row, which notificationSwitches() relies on.
const SettingsListModel::Entry *rowOf(SettingsScreenState &state, int section, int row)
{
    for (const auto &e : state.rows()->entries()) {
        if (e.kind == u"row"_s && e.section == section && e.row == row)
            return &e;
    }
    return nullptr;
}

// Looks the key up in the language active at the call, so the expected text follows the page's.
QString trKey(const char *key)
{
    return L10n::instance().tr(QString::fromLatin1(key));
}

// Gives an empty text when the file cannot be opened, so a missing log shows up as a failed
// comparison.
QString readLog()
{
    QFile file(SettingsLog::path());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Asks the model through its role, the way a view does, so the model's data() is tested along with
// the choice.
bool marked(SettingsScreenState &state, int row)
{
    auto *model = state.sounds();
    return model->data(model->index(row), AthanSoundListModel::MarkedRole).toBool();
}
} // namespace

// Works SettingsScreenState directly, in place of the page that would call it. A test starts the
// state, makes a choice, and compares the rows, the stored preferences, the requested sheets and
// alerts, and the calls the fakes recorded. Many effects are delayed: the log waits for a timer,
// notifications go through a queue and addresses come from a geocoder, so tests advance, drain or
// wait before they look. The state objects are locals, so they are gone before cleanup() removes
// the fakes.
class TestSettingsRows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void startsWhenFirstShown();
    void changesWithinASecondGiveOneWrite();
    void pageEndWritesAtOnce();
    void notificationSwitches();
    void verseTimeIsStoredAsTexts();
    void soundOverlayPlaysAndStoresOnDone();
    void soundThatCannotPlayIsOnlyLogged();
    void previewWithoutOutputIsOneLine();
    void languageDoneStoresAndSwitches();
    void distanceControl();
    void automaticLocationEntry();
    void manualLocationEntry();

private:
    std::unique_ptr<TestDataDir> m_data;
    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<RecordingAnalytics> m_analytics;
    std::unique_ptr<FakeLocalNotifications> m_notes;
    std::unique_ptr<FakeHostChannels> m_host;
    std::unique_ptr<FakeLocationProvider> m_location;
    std::unique_ptr<FakeAudioPlayers> m_audio;
};

void TestSettingsRows::initTestCase()
{
    // Needed once only, before the first test; cleanup() sets English again after each one.
    L10n::instance().setLanguage(u"en"_s);
}

void TestSettingsRows::init()
{
    m_data = std::make_unique<TestDataDir>();
    // On 5 March London is still on winter time, offset zero. manualLocationEntry() depends on
    // this for places that share the offset now but not in summer.
    m_clock = std::make_unique<FakeClock>(QDateTime(QDate(2026, 3, 5), QTime(12, 0)), QTimeZone("Europe/London"));
    m_analytics = std::make_unique<RecordingAnalytics>();
    m_notes = std::make_unique<FakeLocalNotifications>();
    m_host = std::make_unique<FakeHostChannels>();
    for (const char *method : {"setThemeColor", "syncSettings", "sendDataToWatch", "savePrayerTimes",
                               "updateLocation", "updateWidgetData"})
        m_host->answer(u"sumavel/widgets"_s, QString::fromLatin1(method), true);
    // Fills the last two lines of the log, which pageEndWritesAtOnce() compares word for word.
    m_host->answer(u"sumavel/device_info"_s, u"region"_s, QVariantMap{{u"code"_s, u"GB"_s}, {u"name"_s, u"United Kingdom"_s}});
    m_host->answer(u"sumavel/device_info"_s, u"calendar"_s, QVariantMap{{u"calendar"_s, u"gregorian"_s}, {u"locale"_s, u"en_GB"_s}});
    m_location = std::make_unique<FakeLocationProvider>();
    // Gives London for any coordinates, so an automatic address reads "London, United Kingdom".
    // Tests that need a slow answer replace this function.
    m_location->geocoder = [](double, double) {
        FakeLocationProvider::GeocodeAnswer answer;
        Placemark london;
        london.locality = u"London"_s;
        london.country = u"United Kingdom"_s;
        london.isoCountryCode = u"GB"_s;
        answer.marks = {london};
        return answer;
    };
    m_audio = std::make_unique<FakeAudioPlayers>();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
}

void TestSettingsRows::cleanup()
{
    // Work still in the queue has to run while the fakes are alive, so this comes before the
    // resets.
    drainNotificationQueue();
    // Delivers events posted by the test or by the drain, for the same reason.
    QCoreApplication::processEvents();
    m_audio.reset();
    m_location.reset();
    m_notes.reset();
    m_host.reset();
    m_analytics.reset();
    m_clock.reset();
    m_data.reset();
    QLocale::setDefault(QLocale::c());
    L10n::instance().setLanguage(u"en"_s);
}

void TestSettingsRows::startsWhenFirstShown()
{
    // Constructing the state starts nothing; the first setShown(true) or start() does.
    SettingsScreenState state;
    // Built by the home shell but not shown: nothing starts.
    state.setShown(false);
    QVERIFY(m_analytics->events.isEmpty());
    state.setShown(true);
    state.setShown(false);
    state.setShown(true);
    // Shown twice but counted once: hiding the page and coming back does not repeat the start.
    QCOMPARE(m_analytics->names(), QStringList{u"setting_page_visit"_s});
    // The address comes from the geocoder some time after the start, so it is polled.
    QVERIFY(waitUntil([&] { return state.address() == u"London, United Kingdom"_s; }));
    QCOMPARE(rowOf(state, 3, 0)->value, u"London, United Kingdom"_s);
    // The address also reaches the home-screen widget.
    QVERIFY(m_host->methodsCalled(u"sumavel/widgets"_s).contains(u"updateLocation"_s));
}

void TestSettingsRows::changesWithinASecondGiveOneWrite()
{
    // Created before the state, so that the timers the state starts are moved by hand and not by
    // the real clock.
    ManualTimers timers;
    SettingsScreenState state;
    state.start();
    // Three changes within 400 ms of hand-moved time. Each one restarts the delay, so the write is
    // due a full delay after the third, not after the first.
    state.choose(SettingsScreenState::SheetCalculationMethod, 1);
    timers.advance(200);
    state.choose(SettingsScreenState::SheetJuristicMethod, 1);
    timers.advance(200);
    state.choose(SettingsScreenState::SheetCalculationMethod, 4);
    QVERIFY(state.logTimerActive());

    // A second after the last change, not before.
    timers.advance(SettingsScreenState::kLogDelayMs - 1);
    // Gives a write that was wrongly started the chance to reach the disk before the file is
    // looked for.
    QCoreApplication::processEvents();
    QVERIFY(!QFile::exists(SettingsLog::path()));
    // The last missing millisecond: the timer has to fire exactly at the full delay.
    timers.advance(1);
    QVERIFY(!state.logTimerActive());
    // The timer only begins the write. The device lines are asked from the host first, so the file
    // appears a little later.
    QVERIFY(waitUntil([] { return QFile::exists(SettingsLog::path()); }));
    const QString text = readLog();
    // The text is built when the timer fires, so it holds method 4, the last choice, and not
    // method 1 from the first.
    QVERIFY(text.contains(u"\ncalculationMethod = umm_al_qura_makkah\nJuristicMethods = hanafi\n"_s));
    // One write only.
    QFile::remove(SettingsLog::path());
    // Ten delays more: a timer left over from one of the earlier changes would create the file
    // again.
    timers.advance(SettingsScreenState::kLogDelayMs * 10);
    QCoreApplication::processEvents();
    QVERIFY(!QFile::exists(SettingsLog::path()));
}

void TestSettingsRows::pageEndWritesAtOnce()
{
    ManualTimers timers;
    // A page never shown writes nothing when it goes.
    { SettingsScreenState state; }
    QVERIFY(!QFile::exists(SettingsLog::path()));

    // A slow geocoder: the address has not arrived when the page closes.
    m_location->geocoder = [](double, double) { return FakeLocationProvider::GeocodeAnswer{{}, {}, 3000}; };
    {
        // The block ends the state's life at its closing brace, and that destruction is the page
        // end under test.
        SettingsScreenState state;
        state.start();
        state.choose(SettingsScreenState::SheetCalculationMethod, 3); // a pending timer, cancelled by the end
        // Makes sure that a timer really is pending, since otherwise the cancelling below would
        // prove nothing.
        QVERIFY(state.logTimerActive());
    }
    // No waiting here: the file has to be complete when the destructor returns, as nothing is left
    // afterwards to finish it.
    QVERIFY(QFile::exists(SettingsLog::path()));
    // The geocoder needs 3000 ms and the page closes at once, hence "(null)". The region and
    // calendar are still in the text, so the write at the end includes the host's answers.
    QCOMPARE(readLog(), u"App Language = English\n"
                        u"Hijri Adjustment = 0\n"
                        u"preferred Address = (null)\n"
                        u"calculationMethod = muslim_world_league_(MWL)\n"
                        u"JuristicMethods = shafii_(Standard)\n"
                        u"Adjusting method = angle_based_method\n"
                        u"appTimeFormat = 24_hour_format\n"
                        u"dayLightSaving = auto\n"
                        u"suhurtime = 0 minute\n"
                        u"Prayer Notification is on\n"
                        u"Device TimeZone = Europe/London \n"
                        u" Device region = GB-United Kingdom\n"
                        u" Device calendar = gregorian (en_GB)"_s);
    // The cancelled timer does not write again later.
    QFile::remove(SettingsLog::path());
    // The pending timer has to be gone, not merely harmless when it fires.
    QVERIFY(timers.active().isEmpty());
    timers.advance(SettingsScreenState::kLogDelayMs * 10);
    QCoreApplication::processEvents();
    QVERIFY(!QFile::exists(SettingsLog::path()));
}

void TestSettingsRows::notificationSwitches()
{
    // Schedules the first set of notifications; without it the count of verse reminders would be
    // zero from the start.
    QCoro::waitFor(NotificationService::init());
    drainNotificationQueue();
    // Counts afresh on each call, because the switches change the list between the checks.
    const auto quranPending = [&] {
        return std::count_if(m_notes->pending.cbegin(), m_notes->pending.cend(),
                             [](const NotificationRequest &r) { return r.category == u"Quran"_s; });
    };
    // Guards the later check for zero, which would otherwise hold even if verses were never
    // scheduled.
    QVERIFY(quranPending() > 0);

    SettingsScreenState state;
    state.start();
    // Four rows while the verse is on: the prayer switch, the verse switch, the verse time and the
    // sound.
    QCOMPARE(state.rowCount(SettingsScreenState::NotificationSection), 4);
    state.setSwitch(1, false);
    QCOMPARE(Prefs::instance().getBool(u"Notification_Status_Quran"_s), std::optional(false));
    QCOMPARE(state.rowCount(SettingsScreenState::NotificationSection), 3);
    QCOMPARE(rowOf(state, 4, 1)->checked, 0);
    // The time row has gone, so the sound row moves up from row 3 to row 2 and row 3 no longer
    // exists.
    QCOMPARE(rowOf(state, 4, 2)->label, trKey("Choose Notification Sound"));
    QVERIFY(!rowOf(state, 4, 3));
    QVERIFY(state.logTimerActive());
    // The switch stores its value at once but reschedules through the queue, so the count is right
    // only after draining.
    drainNotificationQueue();
    QCOMPARE(quranPending(), 0);

    // Back on: four rows with the stored time.
    state.setSwitch(1, true);
    // The time row is back in row 2 and shows the default, as no time was ever stored here.
    QCOMPARE(rowOf(state, 4, 2)->controlText, u"21:30"_s);
    drainNotificationQueue();
    QVERIFY(quranPending() > 0);

    // The prayer switch: no prayer reminder stays.
    state.setSwitch(0, false);
    QCOMPARE(Prefs::instance().getBool(u"Selected_Prayer_Notification_On_or_Off"_s), std::optional(false));
    QCOMPARE(rowOf(state, 4, 0)->checked, 0);
    drainNotificationQueue();
    // Prayer reminders are told from the others by this mark and a digit in their payload.
    const QRegularExpression reminder(u"PRAYERTIMES_\\d"_s);
    QVERIFY(std::none_of(m_notes->pending.cbegin(), m_notes->pending.cend(),
                         [&](const NotificationRequest &r) { return r.payload.contains(reminder); }));
    // None of the switches calls storeSettingData.
    QVERIFY(m_analytics->names() == QStringList{u"setting_page_visit"_s});
}

void TestSettingsRows::verseTimeIsStoredAsTexts()
{
    SettingsScreenState state;
    state.start();
    state.openVerseTime();
    QVERIFY(state.verseTimePopupShown());
    // With nothing stored the popup opens at 21:30.
    QCOMPARE(state.verseHour(), 21);
    QCOMPARE(state.verseMinute(), 30);
    // Written past the state, which therefore has to refresh() to see it. The switch is off so
    // that the change of time below can be seen to turn it on.
    Prefs::instance().setBool(u"Notification_Status_Quran"_s, false);
    state.refresh();

    // Settling where it opened stores nothing.
    state.setVerseTime(21, 30);
    // The wheel reports its starting value when it settles. Storing that would also switch the
    // verse on without a choice by the user.
    QVERIFY(!Prefs::instance().contains(u"selectedHours"_s));

    state.setVerseTime(7, 5);
    // Stored as plain numbers without leading zeros, "7" and "5"; only the row pads them to 07:05.
    QCOMPARE(Prefs::instance().getString(u"selectedHours"_s), std::optional(u"7"_s));
    QCOMPARE(Prefs::instance().getString(u"selectedMin"_s), std::optional(u"5"_s));
    // Choosing a time switches the verse reminder on again, which also brings back the time row
    // read below.
    QCOMPARE(Prefs::instance().getBool(u"Notification_Status_Quran"_s), std::optional(true));
    QCOMPARE(rowOf(state, 4, 2)->controlText, u"07:05"_s);
    // No settings-log timer for the verse time.
    QVERIFY(!state.logTimerActive());
    drainNotificationQueue();
    // The reminder itself has to move to the new time, not just the text in the row.
    const auto verse = std::find_if(m_notes->pending.cbegin(), m_notes->pending.cend(),
                                    [](const NotificationRequest &r) { return r.category == u"Quran"_s; });
    QVERIFY(verse != m_notes->pending.cend());
    QCOMPARE(verse->fireTime.time(), QTime(7, 5));
    state.closeVerseTime();
    QVERIFY(!state.verseTimePopupShown());
}

void TestSettingsRows::soundOverlayPlaysAndStoresOnDone()
{
    // One prayer on and one off, so the loop at the end can tell a reminder with the chosen sound
    // from a silent one.
    Prefs::instance().setBool(u"Fajr"_s, true);
    Prefs::instance().setBool(u"Dhuhr"_s, false);
    SettingsScreenState state;
    state.start();
    // Nothing is pending until a sound is tapped, so the rows checked below are all unmarked.
    QVERIFY(!state.pendingSound());
    // Row 3 is the sound row only while the verse is on; with the verse off it would be row 2.
    state.select(SettingsScreenState::NotificationSection, 3);
    QVERIFY(state.soundOverlayShown());
    QCOMPARE(state.sounds()->rowCount(), 9);
    for (int row = 0; row < 9; ++row)
        QVERIFY(!marked(state, row));

    state.tapSound(2); // "sound 3"
    QVERIFY(marked(state, 2));
    state.soundCancel();
    QVERIFY(!state.soundOverlayShown());
    // Cancel closes the overlay without storing, but the state keeps the tapped sound as pending.
    QVERIFY(!Prefs::instance().contains(u"Alaram_Selected_Sound"_s));
    // Each tap stops the player before it plays, also the first one, and Cancel adds the last
    // stop.
    QCOMPARE(m_audio->calls(), (QStringList{u"stop"_s, u"play :/assets/sounds/azan/azan_fajr.wav"_s, u"stop"_s}));

    // Reopened: "sound 3" still marked; Done stores it.
    state.select(SettingsScreenState::NotificationSection, 3);
    QVERIFY(marked(state, 2));
    // Row 8 plays sound5 and row 2 plays azan_fajr, so a row's position is not the number in its
    // file name.
    state.tapSound(8);
    state.tapSound(2);
    // The first three calls were compared above. Opening the overlay again added none, so the list
    // goes on with the stop of the new tap.
    QCOMPARE(m_audio->calls().mid(3), (QStringList{u"stop"_s, u"play :/assets/sounds/azan/sound5.wav"_s, u"stop"_s,
                                                   u"play :/assets/sounds/azan/azan_fajr.wav"_s}));
    state.soundDone();
    QCOMPARE(m_audio->calls().last(), u"stop"_s);
    // Stored without the extension; the notifications below add ".wav" to the name.
    QCOMPARE(Prefs::instance().getString(u"Alaram_Selected_Sound"_s), std::optional(u"azan_fajr"_s));
    // Done schedules the reminders again through the queue, so the new sound is in them only after
    // draining.
    drainNotificationQueue();
    int fajr = 0;
    for (const NotificationRequest &r : std::as_const(m_notes->pending)) {
        if (r.title.startsWith(u"Fajr at "_s)) {
            ++fajr;
            QCOMPARE(r.sound, u"azan_fajr.wav"_s);
        } else if (r.title.startsWith(u"Dhuhr at "_s)) {
            // A prayer that is switched off still has its reminder checked, but that one carries
            // no sound.
            QCOMPARE(r.sound, QString());
        } else if (r.category == u"Quran"_s) {
            QCOMPARE(r.sound, u"azan_fajr.wav"_s);
        }
    }
    // Without this the loop would pass even if it had met no Fajr reminder at all.
    QVERIFY(fajr > 0);
    // The page's end releases its player.
    QCOMPARE(m_audio->shared->players.size(), 1);
}

void TestSettingsRows::soundThatCannotPlayIsOnlyLogged()
{
    // Set before the state asks for a player, so the first play already fails.
    m_audio->shared->playError = u"no audio device"_s;
    SettingsScreenState state;
    state.start();
    state.select(SettingsScreenState::NotificationSection, 3);
    // Starts after the page's own start, so only lines caused by the tap are counted.
    LogCapture log;
    state.tapSound(4);
    // The line names the sound and not the file: row 4 is sound1.
    QCOMPARE(log.lines(), QStringList{u"play sound1: no audio device"_s});
    // The choice is still taken.
    state.soundDone();
    QCOMPARE(Prefs::instance().getString(u"Alaram_Selected_Sound"_s), std::optional(u"sound1"_s));
    // A failure reported later while playing is logged the same way.
    m_audio->shared->playError.clear();
    state.select(SettingsScreenState::NotificationSection, 3);
    state.tapSound(5);
    // The player made for the first tap is used again for the second, so the first in the list is
    // the one now playing.
    m_audio->shared->players.first()->fail(u"decoding failed"_s);
    QCOMPARE(log.lines().last(), u"play sound2: decoding failed"_s);
}

// The desktop player on a machine without audio output: a preview is
// skipped with the player's one line, and the overlay works as ever.
void TestSettingsRows::previewWithoutOutputIsOneLine()
{
    // The fake has to go first, so that the state gets the real desktop player.
    m_audio.reset();
    startMediaBackend();
    // An empty list means a machine with no outputs, while nullopt in the guard below goes back to
    // the real ones.
    DesktopAudioPlayer::setOutputsForTesting(QList<QByteArray>{});
    // Runs on every way out, also when a failed check returns early; the setting is static and
    // would otherwise reach later tests.
    const auto restore = qScopeGuard([] { DesktopAudioPlayer::setOutputsForTesting(std::nullopt); });
    SettingsScreenState state;
    state.start();
    state.select(SettingsScreenState::NotificationSection, 3);
    QVERIFY(state.soundOverlayShown());
    {
        // In a block of its own, so that this capture ends before the second one begins.
        LogCapture log;
        state.tapSound(4);
        QCOMPARE(log.lines(), QStringList{u"AudioPlayer: no audio output, not playing :/assets/sounds/azan/sound1.wav"_s});
    }
    QVERIFY(state.soundOverlayShown());
    // The choice does not depend on the playing: the sound is pending and marked though nothing
    // was heard.
    QCOMPARE(state.pendingSound(), std::optional(u"sound1"_s));
    QCOMPARE(state.sounds()->index(4).data(AthanSoundListModel::MarkedRole), QVariant(true));
    state.soundDone();
    QCOMPARE(Prefs::instance().getString(u"Alaram_Selected_Sound"_s), std::optional(u"sound1"_s));

    // An output that goes away under a playing preview: one line as well.
    DesktopAudioPlayer::setOutputsForTesting(QList<QByteArray>{"speakers"});
    state.select(SettingsScreenState::NotificationSection, 3);
    LogCapture log;
    state.tapSound(5);
    // With an output present the start of the preview writes nothing, so the line checked below
    // can come only from its loss.
    QVERIFY(log.lines().isEmpty());
    // Taken away while sound2 is playing. The line is there when the call returns, so nothing is
    // waited for.
    DesktopAudioPlayer::setOutputsForTesting(QList<QByteArray>{});
    QCOMPARE(log.lines(), QStringList{u"AudioPlayer: the audio output went away, stopped :/assets/sounds/azan/sound2.wav"_s});
    QVERIFY(state.soundOverlayShown());
    // Losing the output stops the preview but leaves the overlay open and the choice pending.
    QCOMPARE(state.pendingSound(), std::optional(u"sound2"_s));
}

void TestSettingsRows::languageDoneStoresAndSwitches()
{
    SettingsScreenState state;
    state.start();
    // Watches both passes of Done; only the second one changes the language.
    QSignalSpy languages(&L10n::instance(), &L10n::languageChanged);
    state.openPicker(SettingsScreenState::PickerLanguage, L10n::instance().currentIndex());
    // Done without moving: the current language goes through every step.
    state.pickerDone();
    // The flag is set even when the language stays the same.
    QCOMPARE(Prefs::instance().getBool(u"ReStartRoot"_s), std::optional(true));
    QCOMPARE(m_analytics->events.last().name, u"language_change_clicked"_s);
    QCOMPARE(m_analytics->events.last().parameters, (QVariantMap{{u"Language"_s, u"en"_s}}));

    // Cleared by hand, or the check after the second Done would pass on the value left by the
    // first.
    Prefs::instance().setBool(u"ReStartRoot"_s, false);
    state.openPicker(SettingsScreenState::PickerLanguage, 5);
    // The picker opened at 5 and was moved to 18. The result is Urdu, so the moved index counts
    // and not the opening one.
    state.setPendingPickerIndex(18);
    state.pickerDone();
    QVERIFY(!state.pickerShown());
    QCOMPARE(Prefs::instance().getBool(u"ReStartRoot"_s), std::optional(true));
    QCOMPARE(m_analytics->events.last().parameters, (QVariantMap{{u"Language"_s, u"ur"_s}}));
    QCOMPARE(L10n::instance().currentCode(), u"ur"_s);
    QVERIFY(L10n::instance().isRTL());
    // One signal for two Dones: choosing the current language again does not announce a change.
    QCOMPARE(languages.size(), 1);
}

void TestSettingsRows::distanceControl()
{
    SettingsScreenState state;
    state.start();
    // The counter belongs to the process and keeps rising from test to test, so only differences
    // from this value mean anything.
    const int before = PrayerSettings::settingsStored().value();
    QCOMPARE(rowOf(state, 5, 0)->checked, 0);
    // Choosing the unit already shown does nothing: no preference, no signal and no log timer.
    state.chooseDistance(0); // "km" while km is shown
    QVERIFY(!Prefs::instance().contains(u"DistanceType"_s));
    QCOMPARE(PrayerSettings::settingsStored().value(), before);
    QVERIFY(!state.logTimerActive());

    state.chooseDistance(1);
    QCOMPARE(Prefs::instance().getString(u"DistanceType"_s), std::optional(u"1"_s));
    QCOMPARE(PrayerSettings::settingsStored().value(), before + 1);
    QCOMPARE(rowOf(state, 5, 0)->checked, 1);
    QVERIFY(state.logTimerActive());
    // The same call as the first one, but miles are shown now, so "0" is stored and the counter
    // rises again.
    state.chooseDistance(0);
    QCOMPARE(Prefs::instance().getString(u"DistanceType"_s), std::optional(u"0"_s));
    QCOMPARE(PrayerSettings::settingsStored().value(), before + 2);
}

void TestSettingsRows::automaticLocationEntry()
{
    // Stored before the state is made, so the page starts in manual mode and shows the stored name
    // without the geocoder.
    Prefs::instance().setBool(u"isAutolocation"_s, false);
    Prefs::instance().setString(u"Manual_Location"_s, u"21.4225,39.8262"_s);
    Prefs::instance().setString(u"ManualLocationAddress"_s, u"Makkah"_s);
    SettingsScreenState state;
    state.start();
    QCOMPARE(state.address(), u"Makkah"_s);
    QSignalSpy sheets(&state, &SettingsScreenState::sheetRequested);
    // Tapping the row only asks for a sheet with the two modes; the change itself comes with
    // choose() below.
    state.select(SettingsScreenState::PrayerSection, 0);
    QCOMPARE(sheets.size(), 1);
    // The signal carries the title as its second argument and the options as its third.
    QCOMPARE(sheets.first().at(1).toString(), trKey("select_location"));
    QCOMPARE(sheets.first().at(2).toStringList(),
             (QStringList{trKey("automatic_location_selection"), trKey("select_manual_location")}));

    // Both counters are shared by the process, so the values from before the choice are kept for
    // comparison.
    const int moved = LocationService::locationChanged().value();
    const int stored = PrayerSettings::settingsStored().value();
    // The start may already have told the widget something, so the list is emptied to leave only
    // the calls caused by the choice.
    m_host->calls.clear();
    state.choose(SettingsScreenState::SheetLocation, 0);
    QCOMPARE(Prefs::instance().getBool(u"isAutolocation"_s), std::optional(true));
    // The move is announced at once, before the geocoder has given the new address.
    QCOMPARE(LocationService::locationChanged().value(), moved + 1);
    QVERIFY(waitUntil([&] { return state.address() == u"London, United Kingdom"_s; }));
    QVERIFY(state.logTimerActive());
    // Switching to automatic counts as a move but not as a stored setting, so this counter stands
    // still.
    QCOMPARE(PrayerSettings::settingsStored().value(), stored);
    // The manual place stays stored.
    QCOMPARE(Prefs::instance().getString(u"Manual_Location"_s), std::optional(u"21.4225,39.8262"_s));
    // Looks through all calls, as the widget may be told more than once and only one call has to
    // carry the new address.
    bool widgetTold = false;
    for (const auto &call : std::as_const(m_host->calls))
        widgetTold |= call.method == u"updateLocation"_s && call.arguments.toMap().value(u"city"_s).toString() == u"London, United Kingdom"_s;
    QVERIFY(widgetTold);
}

void TestSettingsRows::manualLocationEntry()
{
    SettingsScreenState state;
    state.start();
    QSignalSpy searches(&state, &SettingsScreenState::placeSearchRequested);
    QSignalSpy alerts(&state, &SettingsScreenState::alertRequested);
    state.choose(SettingsScreenState::SheetLocation, 1);
    QCOMPARE(searches.size(), 1);
    // The log timer starts with the opening of the search, before it is known whether a place will
    // be picked.
    QVERIFY(state.logTimerActive());

    // Closed without a place: the automatic mode stays, nothing is stored.
    state.placePicked(QVariant());
    QVERIFY(!Prefs::instance().contains(u"isAutolocation"_s));
    QVERIFY(!Prefs::instance().contains(u"Manual_Location"_s));
    QCOMPARE(alerts.size(), 0);

    PickedPlace delhi;
    delhi.latitude = 28.6139;
    delhi.longitude = 77.209;
    delhi.formattedAddress = u"New Delhi, Delhi, India"_s;
    delhi.utcOffsetMinutes = 330;
    state.choose(SettingsScreenState::SheetLocation, 1);
    // The place travels as a QVariant; the invalid one passed above is the sign for "closed
    // without a choice".
    state.placePicked(QVariant::fromValue(delhi));
    // Storing runs asynchronously and the alert follows it, so the preferences are read only once
    // the alert is there.
    QVERIFY(waitUntil([&] { return alerts.size() == 1; }));
    QCOMPARE(Prefs::instance().getBool(u"isAutolocation"_s), std::optional(false));
    // India's 330 minutes are 330 / 60 = 5.5 hours. The device is at zero on this date, hence the
    // alert about the zone.
    QCOMPARE(Prefs::instance().getDouble(u"TimeZoneHourDifference"_s), std::optional(5.5));
    QCOMPARE(Prefs::instance().getString(u"Manual_Location"_s), std::optional(u"28.6139,77.209"_s));
    QCOMPARE(state.address(), u"New Delhi, Delhi, India"_s);
    QCOMPARE(alerts.first().at(0).toString(), trKey("Time Zone Update Required"));
    QCOMPARE(alerts.first().at(2).toString(), trKey("OK"));

    // A place whose zone the device keeps already (London's clock, here in
    // Europe/London; Lisbon's zone is another with the same offsets all
    // year): stored alike, with no call to change the device's zone.
    for (const char *zone : {"Europe/London", "Europe/Lisbon"}) {
        PickedPlace place;
        place.latitude = 51.5;
        place.longitude = -0.12;
        // The zone is part of the name so that each pass waits for a different address. With equal
        // names the second wait would end at once, on the address from the first.
        place.formattedAddress = u"London, England, United Kingdom ("_s + QLatin1String(zone) + u')';
        place.utcOffsetMinutes = 0;
        place.timeZone = zone;
        state.choose(SettingsScreenState::SheetLocation, 1);
        state.placePicked(QVariant::fromValue(place));
        QVERIFY(waitUntil([&] { return state.address() == place.formattedAddress; }));
        // An alert would follow the address, so a wrong one gets a moment to arrive before the
        // count.
        QTest::qWait(20);
        // Still the single alert from Delhi.
        QCOMPARE(alerts.size(), 1);
    }
    // The same offset now but another clock in summer: asked to change.
    PickedPlace accra;
    accra.latitude = 5.556;
    accra.longitude = -0.1969;
    accra.formattedAddress = u"Accra, Greater Accra, Ghana"_s;
    accra.utcOffsetMinutes = 0;
    // Accra keeps offset zero all year while London goes to +1 in summer, so equal offsets today
    // are not enough when the zone is known.
    accra.timeZone = "Africa/Accra";
    state.choose(SettingsScreenState::SheetLocation, 1);
    state.placePicked(QVariant::fromValue(accra));
    QVERIFY(waitUntil([&] { return alerts.size() == 2; }));
    // Known by its offset only (a web service's answer), that offset.
    PickedPlace offsetOnly = accra;
    // Without a zone only the offset of zero is left, which matches London in March, so no third
    // alert may come.
    offsetOnly.timeZone.clear();
    // Changed from the name before, so that the wait below really waits for this place.
    offsetOnly.formattedAddress = u"Accra, Ghana"_s;
    state.choose(SettingsScreenState::SheetLocation, 1);
    state.placePicked(QVariant::fromValue(offsetOnly));
    QVERIFY(waitUntil([&] { return state.address() == offsetOnly.formattedAddress; }));
    QTest::qWait(20);
    QCOMPARE(alerts.size(), 2);
}

SUMAVEL_TEST_MAIN(TestSettingsRows)
#include "tst_settings_rows.moc"
