// The settings page's state without a window: the rows it draws from the
// store, what each sheet's choice writes, logs and announces, the Hijri
// flag pinning, the wheel picker, and the route map of the feature.
#include "fakes/test_main.h"
#include "fakes/fake_clock.h"
#include "fakes/fake_host_channels.h"
#include "fakes/fake_platform.h"
#include "fakes/test_support.h"
#include "settings_fakes.h"

#include "core/navigation/app_routes.h"
#include "core/l10n.h"
#include "core/prayer_settings.h"
#include "core/prefs.h"
#include "features/app_settings/app_settings_routes.h"
#include "features/app_settings/settings_data.h"
#include "features/app_settings/settings_screen_state.h"
#include "services/notification_service.h"

#include <QLocale>
#include <QSignalSpy>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;

namespace {
// The drawn entry of a row, or nullptr.
const SettingsListModel::Entry *rowOf(SettingsScreenState &state, int section, int row)
{
    // Headers sit in the same list as rows, so the kind is tested as well as the two numbers. The
    // pointer refers into the model's entries: callers read it at once and don't keep it across a
    // refresh() or a choice.
    for (const auto &e : state.rows()->entries()) {
        if (e.kind == u"row"_s && e.section == section && e.row == row)
            return &e;
    }
    return nullptr;
}

// A missing row gives a marker text, not an empty string, because a row that exists with an empty
// value is a result that storedIndexOutsideItsList() expects.
QString valueOf(SettingsScreenState &state, int section, int row)
{
    const auto *e = rowOf(state, section, row);
    return e ? e->value : u"<no row>"_s;
}

// Expected texts go through the same lookup as the page, so the comparisons don't depend on which
// language is current.
QString trKey(const char *key)
{
    return L10n::instance().tr(QString::fromLatin1(key));
}
} // namespace

// QtTest runs the private slots in the order declared, pairs each _data slot with its test by
// name, and calls init() and cleanup() around each data row, not just around each function. The
// class is declared in a .cpp file, so its moc output has to be included at the end.
class TestSettingsState : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void itemAtAndImsakList_data();
    void itemAtAndImsakList();
    void sectionsAndDefaults();
    void choiceWritesLogsAndAnnounces_data();
    void choiceWritesLogsAndAnnounces();
    void storedIndexOutsideItsList();
    void hijriRowAndSheet_data();
    void hijriRowAndSheet();
    void hijriSheetPinsTheRegionalDefault();
    void imsakWheel();
    void quranNotificationOffLeavesThreeRows();
    void routeMap();

private:
    // Made afresh by init() for each case, so counts and recorded events start from nothing.
    std::unique_ptr<TestDataDir> m_data;
    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<RecordingAnalytics> m_analytics;
    std::unique_ptr<CountingNotifications> m_notes;
    std::unique_ptr<FakeHostChannels> m_host;
};

void TestSettingsState::init()
{
    m_data = std::make_unique<TestDataDir>();
    m_clock = std::make_unique<FakeClock>();
    m_analytics = std::make_unique<RecordingAnalytics>();
    m_notes = std::make_unique<CountingNotifications>();
    m_host = std::make_unique<FakeHostChannels>();
    // Canned replies for the two widget calls, put in place before a test can store a setting.
    m_host->answer(u"sumavel/widgets"_s, u"savePrayerTimes"_s, true);
    m_host->answer(u"sumavel/widgets"_s, u"updateWidgetData"_s, true);
    // The default locale decides the regional Hijri offset, so it is fixed here instead of being
    // taken from the machine that runs the test.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
}

void TestSettingsState::cleanup()
{
    // Queued reminder work is run while the fakes still exist; left in the queue, it would run
    // after m_notes is gone or be counted in the next case. The data directory was made first and
    // goes last.
    drainNotificationQueue();
    m_notes.reset();
    m_host.reset();
    m_analytics.reset();
    m_clock.reset();
    m_data.reset();
    // The default locale is process-wide. cleanup() also runs after a failed test, so the switch
    // to Pakistan in the Hijri test can't leak into a later one.
    QLocale::setDefault(QLocale::c());
}

void TestSettingsState::itemAtAndImsakList_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("imsak");
    // The index is the number of minutes itself. 0 and 1 take the singular, 2 and up the plural,
    // and the two positions just outside 0 to 60 give an empty string.
    QTest::newRow("first") << 0 << u"0 minute"_s;
    QTest::newRow("one") << 1 << u"1 minute"_s;
    QTest::newRow("plural from two") << 2 << u"2 minutes"_s;
    QTest::newRow("last") << 60 << u"60 minutes"_s;
    QTest::newRow("past the end") << 61 << QString();
    QTest::newRow("negative") << -1 << QString();
}

void TestSettingsState::itemAtAndImsakList()
{
    QFETCH(int, index);
    QFETCH(QString, imsak);
    // 61 entries, since both 0 and 60 are on the list.
    QCOMPARE(arrImsakMinutes().size(), 61);
    QCOMPARE(itemAt(arrImsakMinutes(), index), imsak);
}

void TestSettingsState::sectionsAndDefaults()
{
    SettingsScreenState state;
    state.start();
    // start() logs the visit, which is why tests that check the event of a choice clear the list
    // after calling it.
    QCOMPARE(m_analytics->names(), QStringList{u"setting_page_visit"_s});

    // Headers and rows in section order: 1, 1, 1, 7, 4, 1 rows.
    QStringList shape;
    // Each entry becomes a short token: the header of section 3 is "h3" and its second row "3.1".
    // One string comparison then covers the row counts, the order and each header standing before
    // its rows.
    for (const auto &e : state.rows()->entries())
        shape << (e.kind == u"header"_s ? u"h%1"_s.arg(e.section) : u"%1.%2"_s.arg(e.section).arg(e.row));
    QCOMPARE(shape.join(u' '), u"h0 0.0 h1 1.0 h2 2.0 h3 3.0 3.1 3.2 3.3 3.4 3.5 3.6 h4 4.0 4.1 4.2 4.3 h5 5.0"_s);

    // With nothing stored each row shows the getter's default.
    QCOMPARE(valueOf(state, 3, 1), trKey("muslim_world_league_(MWL)"));
    QCOMPARE(valueOf(state, 3, 2), trKey("shafii_(Standard)"));
    QCOMPARE(valueOf(state, 3, 3), trKey("angle_based_method"));
    QCOMPARE(valueOf(state, 3, 4), trKey("24_hour_format"));
    QCOMPARE(valueOf(state, 3, 5), trKey("auto"));
    // The value is put together from the minute label and a translated suffix; only the suffix is
    // looked up here.
    QCOMPARE(valueOf(state, 3, 6), u"0 minute "_s + trKey("before_fajr"));
    QCOMPARE(valueOf(state, 2, 0), trKey("0 day"));
    QCOMPARE(rowOf(state, 3, 1)->title, trKey("calculation_methods"));
    QCOMPARE(rowOf(state, 3, 1)->accessory, u"edit"_s);
    // This row shows its text in controlText, not in value. With the Quran notification switched
    // off, position 2 of the section holds the sound row instead.
    QCOMPARE(rowOf(state, 4, 2)->controlText, u"21:30"_s);
    // Drawing alone writes nothing.
    QVERIFY(!Prefs::instance().contains(u"Selected_Adjust_Method"_s));
}

void TestSettingsState::choiceWritesLogsAndAnnounces_data()
{
    // "choice" is both the position in the sheet and the number stored under "key". "value" is the
    // English name sent to analytics, while "shown" is the translation key of the label, and the
    // two can differ in wording. An empty "event" means nothing is logged.
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("choice");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("event");
    QTest::addColumn<QString>("parameter");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("shown");

    QTest::newRow("calculation method") << 1 << 4 << u"Selected_Calculation_Method"_s
                                        << u"calculation_method_change"_s << u"Calculation_Method_Name"_s
                                        << u"Umm al-Qura, Makkah"_s << u"umm_al_qura_makkah"_s;
    // Position 3 is already in effect when nothing is stored. Choosing it must still write, log
    // and announce, so choose() can't return early on an unchanged value.
    QTest::newRow("same method again") << 1 << 3 << u"Selected_Calculation_Method"_s
                                       << u"calculation_method_change"_s << u"Calculation_Method_Name"_s
                                       << u"Muslim World League (MWL)"_s << u"muslim_world_league_(MWL)"_s;
    QTest::newRow("juristic method") << 2 << 1 << u"Selected_Juristic_Method"_s << u"juristic_method_change"_s
                                     << u"Juristic_Method_Name"_s << u"Hanafi"_s << u"hanafi"_s;
    QTest::newRow("high-latitude rule") << 3 << 1 << u"Selected_Adjust_Method"_s << u"adjusting_method_change"_s
                                        << u"Adjusting_Method_Name"_s << u"1/7th of night"_s << u"1/7_of_the_night"_s;
    QTest::newRow("time format, no event") << 4 << 3 << u"Selected_Time_Format_Method"_s << QString() << QString()
                                           << QString() << u"floating_point_number"_s;
    QTest::newRow("daylight saving") << 5 << 2 << u"Selected_Daylight_Saving_Time"_s
                                     << u"day_light_saving_applied"_s << u"Day_Light_Saving"_s << u"+1"_s
                                     << u"+1 hour"_s;
}

void TestSettingsState::choiceWritesLogsAndAnnounces()
{
    QFETCH(int, row);
    QFETCH(int, choice);
    QFETCH(QString, key);
    QFETCH(QString, event);
    QFETCH(QString, parameter);
    QFETCH(QString, value);
    QFETCH(QString, shown);

    SettingsScreenState state;
    state.start();
    m_analytics->events.clear();

    // The signal carries the sheet's number, its title and its labels. The spy has to exist before
    // select(), which emits it.
    QSignalSpy sheets(&state, &SettingsScreenState::sheetRequested);
    state.select(SettingsScreenState::PrayerSection, row);
    QCOMPARE(sheets.size(), 1);
    const int sheet = sheets.first().at(0).toInt();
    QCOMPARE(sheets.first().at(1).toString(), rowOf(state, 3, row)->title);
    const QStringList labels = sheets.first().at(2).toStringList();
    // value() gives an empty string for a position past the end, so a list that is too short fails
    // the comparison instead of stopping the process.
    QCOMPARE(labels.value(choice), trKey(shown.toLatin1().constData()));

    // The store holds the value when the listeners run.
    std::optional<int> storedWhenAnnounced;
    // -1 tells "the listener never ran" apart from "it ran before an event was logged", which
    // would be 0.
    int eventsWhenAnnounced = -1;
    const int before = PrayerSettings::settingsStored().value();
    // The slot runs inside choose(), at the moment of the announcement, so it sees what a real
    // listener would see. It captures locals by reference and is disconnected as soon as choose()
    // returns.
    auto connection = connect(&PrayerSettings::settingsStored(), &CounterNotifier::changed, this, [&] {
        storedWhenAnnounced = Prefs::instance().getInt(key);
        eventsWhenAnnounced = int(m_analytics->events.size());
    });
    state.choose(sheet, choice);
    disconnect(connection);

    // The counter is reached through a static function and doesn't belong to this state object, so
    // it is compared with its earlier reading. Exactly one step means one announcement per choice.
    QCOMPARE(PrayerSettings::settingsStored().value(), before + 1);
    QCOMPARE(storedWhenAnnounced, std::optional<int>(choice));
    QCOMPARE(Prefs::instance().getInt(key), std::optional<int>(choice));
    QCOMPARE(valueOf(state, 3, row), trKey(shown.toLatin1().constData()));
    if (event.isEmpty()) {
        QVERIFY(m_analytics->events.isEmpty());
    } else {
        // The event was already recorded when the listener ran: the order is store, log, announce.
        QCOMPARE(eventsWhenAnnounced, 1);
        QCOMPARE(m_analytics->names(), QStringList{event});
        QCOMPARE(m_analytics->events.first().parameters, (QVariantMap{{parameter, value}}));
    }

    // The time format also queues the prayer reminders directly (no
    // scheduler listens to settingsStored in this process).
    drainNotificationQueue();
    // The count is taken after draining because the reminder work is only queued by choose(). The
    // one case without an event is the time format, so the empty name also selects the case that
    // expects a read.
    QCOMPARE(m_notes->reads, event.isEmpty() ? 1 : 0);

    // A position outside the sheet writes nothing and announces nothing.
    state.choose(sheet, labels.size());
    // labels.size() is one past the last valid position. The counter keeps the single step from
    // the valid choice, and the store keeps that choice.
    QCOMPARE(PrayerSettings::settingsStored().value(), before + 1);
    QCOMPARE(Prefs::instance().getInt(key), std::optional<int>(choice));
}

void TestSettingsState::storedIndexOutsideItsList()
{
    // Written before start() so that the first drawing meets them: 9, 5 and 75 lie past the end of
    // their lists, -1 before the start.
    Prefs::instance().setInt(u"Selected_Calculation_Method"_s, 9);
    Prefs::instance().setInt(u"Selected_Juristic_Method"_s, -1);
    Prefs::instance().setInt(u"Selected_Adjust_Method"_s, 5);
    Prefs::instance().setInt(u"Selected_Imsak_Time"_s, 75);
    SettingsScreenState state;
    state.start();
    // The row is still drawn, only with an empty value; a dropped row would give the marker text
    // from valueOf().
    QCOMPARE(valueOf(state, 3, 1), QString());
    QCOMPARE(valueOf(state, 3, 2), QString());
    // The minute label is empty but the suffix is still joined to it, which leaves the leading
    // space.
    QCOMPARE(valueOf(state, 3, 6), u" "_s + trKey("before_fajr"));
    // Only the high-latitude rule is repaired, when its row is drawn.
    QCOMPARE(valueOf(state, 3, 3), trKey("angle_based_method"));
    // Drawing replaced the stored 5 with 2, the position of the angle-based rule. The calculation
    // method's 9 is shown as empty but stays in the store.
    QCOMPARE(Prefs::instance().getInt(u"Selected_Adjust_Method"_s), std::optional<int>(2));
    QCOMPARE(Prefs::instance().getInt(u"Selected_Calculation_Method"_s), std::optional<int>(9));
}

void TestSettingsState::hijriRowAndSheet_data()
{
    // The offset is the position minus 2, and it is the offset that gets stored: position 0 stores
    // -2 and position 4 stores 2.
    QTest::addColumn<int>("choice");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QString>("shownKey");
    QTest::newRow("-2") << 0 << -2 << u"-2 days"_s;
    QTest::newRow("-1") << 1 << -1 << u"-1 day"_s;
    QTest::newRow("0") << 2 << 0 << u"0 day"_s;
    QTest::newRow("1") << 3 << 1 << u"1 day"_s;
    QTest::newRow("2") << 4 << 2 << u"2 days"_s;
}

void TestSettingsState::hijriRowAndSheet()
{
    QFETCH(int, choice);
    QFETCH(int, offset);
    QFETCH(QString, shownKey);

    SettingsScreenState state;
    state.start();
    m_analytics->events.clear();
    QSignalSpy sheets(&state, &SettingsScreenState::sheetRequested);
    state.select(SettingsScreenState::CalendarSection, 0);
    QCOMPARE(sheets.size(), 1);
    QCOMPARE(sheets.first().at(1).toString(), trKey("hijri_adjustment"));
    QCOMPARE(sheets.first().at(2).toStringList(),
             (QStringList{trKey("-2 days"), trKey("-1 day"), trKey("0 day"), trKey("1 day"), trKey("2 days")}));

    const int before = PrayerSettings::settingsStored().value();
    state.choose(sheets.first().at(0).toInt(), choice);
    QCOMPARE(PrayerSettings::settingsStored().value(), before + 1);
    // The flag marks the offset as the user's own choice. It is set even for 0 days, which is also
    // what the row shows with nothing stored.
    QCOMPARE(Prefs::instance().getBool(u"changeHijri"_s), std::optional<bool>(true));
    QCOMPARE(Prefs::instance().getInt(u"SelectedHijariDay"_s), std::optional<int>(offset));
    QCOMPARE(PrayerSettings::hijriAdjustDay(), offset);
    QCOMPARE(m_analytics->names(), QStringList{u"hijari_adjustment_change"_s});
    // The offset is logged as text, not as a number.
    QCOMPARE(m_analytics->events.first().parameters,
             (QVariantMap{{u"Hijari_Days"_s, QString::number(offset)}}));
    QCOMPARE(valueOf(state, 2, 0), L10n::instance().tr(shownKey));
}

void TestSettingsState::hijriSheetPinsTheRegionalDefault()
{
    // Pakistan: the regional default is -1.
    QLocale::setDefault(QLocale(QLocale::Urdu, QLocale::Pakistan));
    // The stored choice equals the regional default, the one situation in which opening the sheet
    // changes the flag.
    Prefs::instance().setBool(u"changeHijri"_s, true);
    Prefs::instance().setInt(u"SelectedHijariDay"_s, -1);
    SettingsScreenState state;
    state.start();
    QCOMPARE(valueOf(state, 2, 0), trKey("-1 day"));
    const int before = PrayerSettings::settingsStored().value();
    state.select(SettingsScreenState::CalendarSection, 0);
    // Opening the sheet was enough to clear the flag, with no choice made. The offset in effect
    // stays -1, now taken from the region, so there is nothing to announce.
    QCOMPARE(Prefs::instance().getBool(u"changeHijri"_s), std::optional<bool>(false));
    QCOMPARE(PrayerSettings::hijriAdjustDay(), -1);

    // Elsewhere a chosen -1 is kept as a choice.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    // The first opening cleared the flag, so it is set again. Here -1 differs from the regional
    // default and the flag has to survive the opening.
    Prefs::instance().setBool(u"changeHijri"_s, true);
    state.select(SettingsScreenState::CalendarSection, 0);
    QCOMPARE(Prefs::instance().getBool(u"changeHijri"_s), std::optional<bool>(true));
    QCOMPARE(PrayerSettings::hijriAdjustDay(), -1);
    // Opening the sheet alone announces nothing.
    QCOMPARE(PrayerSettings::settingsStored().value(), before);
}

void TestSettingsState::imsakWheel()
{
    Prefs::instance().setInt(u"Selected_Imsak_Time"_s, 10);
    SettingsScreenState state;
    state.start();
    QCOMPARE(valueOf(state, 3, 6), u"10 minutes "_s + trKey("before_fajr"));

    state.select(SettingsScreenState::PrayerSection, 6);
    QVERIFY(state.pickerShown());
    QCOMPARE(state.pickerKind(), int(SettingsScreenState::PickerImsak));
    QCOMPARE(state.pickerEntries(), arrImsakMinutes());
    // Index and minutes are the same number, so 10 stored minutes open the wheel at position 10.
    // The pending position starts there too, which lets Done work without a move.
    QCOMPARE(state.pickerOpenIndex(), 10);
    QCOMPARE(state.pendingPickerIndex(), 10);

    // Done without moving: the same minutes, still announced.
    int before = PrayerSettings::settingsStored().value();
    state.pickerDone();
    QVERIFY(!state.pickerShown());
    QCOMPARE(Prefs::instance().getInt(u"Selected_Imsak_Time"_s), std::optional<int>(10));
    QCOMPARE(PrayerSettings::settingsStored().value(), before + 1);

    // Moved, then cancelled: nothing stored.
    state.select(SettingsScreenState::PrayerSection, 6);
    const int serial = state.pickerSerial();
    // Moving the wheel changes only the pending position; the store is written by pickerDone().
    state.setPendingPickerIndex(25);
    before = PrayerSettings::settingsStored().value();
    state.pickerCancel();
    QVERIFY(!state.pickerShown());
    QCOMPARE(Prefs::instance().getInt(u"Selected_Imsak_Time"_s), std::optional<int>(10));
    QCOMPARE(PrayerSettings::settingsStored().value(), before);

    // Moved, then done; every opening makes a new wheel.
    state.select(SettingsScreenState::PrayerSection, 6);
    QVERIFY(state.pickerSerial() > serial);
    // The cancelled 25 is forgotten: a new opening starts again from the stored value.
    QCOMPARE(state.pendingPickerIndex(), 10);
    state.setPendingPickerIndex(25);
    state.pickerDone();
    QCOMPARE(Prefs::instance().getInt(u"Selected_Imsak_Time"_s), std::optional<int>(25));
    // "before" was read ahead of the cancel, which added nothing, so the single step comes from
    // this Done.
    QCOMPARE(PrayerSettings::settingsStored().value(), before + 1);
    QCOMPARE(valueOf(state, 3, 6), u"25 minutes "_s + trKey("before_fajr"));
    QVERIFY(m_analytics->names() == QStringList{u"setting_page_visit"_s}); // no event for imsak

    // The language wheel lists the 19 names and opens at the current language.
    state.select(SettingsScreenState::LanguageSection, 0);
    QCOMPARE(state.pickerKind(), int(SettingsScreenState::PickerLanguage));
    QCOMPARE(state.pickerEntries(), L10n::displayNames());
    // The opening position is looked up among the codes but used on the list of names, so both
    // lists must keep the same order.
    QCOMPARE(state.pickerOpenIndex(), L10n::codes().indexOf(L10n::instance().currentCode()));
}

void TestSettingsState::quranNotificationOffLeavesThreeRows()
{
    Prefs::instance().setBool(u"Notification_Status_Quran"_s, false);
    SettingsScreenState state;
    state.start();
    QCOMPARE(state.rowCount(SettingsScreenState::NotificationSection), 3);
    // Row numbers are positions as drawn, not fixed identities. With the Quran notification off
    // the sound row moves up from 3 to 2, so code that handles a row number has to take this
    // setting into account.
    QVERIFY(!rowOf(state, 4, 3));
    QCOMPARE(rowOf(state, 4, 2)->label, trKey("Choose Notification Sound"));
    QCOMPARE(rowOf(state, 4, 1)->checked, 0);

    Prefs::instance().setBool(u"Notification_Status_Quran"_s, true);
    // The store was changed behind the state's back, so the rows are rebuilt by hand before they
    // are checked.
    state.refresh();
    QCOMPARE(state.rowCount(SettingsScreenState::NotificationSection), 4);
    QCOMPARE(rowOf(state, 4, 3)->label, trKey("Choose Notification Sound"));
}

void TestSettingsState::routeMap()
{
    const RouteMap map = appSettingsRoutes();
    // The lists are compared in order, so moving a route in the map fails here as well as adding
    // or removing one.
    QCOMPARE(map.routes(), (QList<AppRoute>{AppRoute::settings, AppRoute::info, AppRoute::webView,
                                           AppRoute::privacy, AppRoute::themeColor, AppRoute::rateApp,
                                           AppRoute::appUpdate}));
    // Every route has its own page.
    QCOMPARE(AppRoutes::build(AppRoute::settings).qmlFile, u"features/app_settings/SettingsScreen.qml"_s);
    QCOMPARE(AppRoutes::build(AppRoute::themeColor).qmlFile, u"features/app_settings/ThemeColorScreen.qml"_s);
    QCOMPARE(AppRoutes::build(AppRoute::info).qmlFile, u"features/app_settings/InfoScreen.qml"_s);
    QVERIFY(!AppRoutes::hidesBottomBar(AppRoute::settings));

    // Builds the page the way navigation does, from an untyped argument, and reads the typed
    // arguments back from its properties. value() yields empty arguments when the property is
    // absent or of another type; the cases with a map show that it is there.
    const auto webArgs = [&](const QVariant &argument) {
        return map.builder(AppRoute::webView)(argument).properties.value(QString::fromLatin1(RoutePage::kRouteArgs))
            .value<WebViewArgs>();
    };
    const QVariantMap both{{u"title"_s, u"Privacy"_s}, {u"url"_s, u"https://example.org/p"_s}};
    QCOMPARE(webArgs(both), (WebViewArgs{u"Privacy"_s, u"https://example.org/p"_s}));
    // A missing title leaves that field empty and keeps the url.
    QCOMPARE(webArgs(QVariantMap{{u"url"_s, u"https://example.org"_s}}), (WebViewArgs{QString(), u"https://example.org"_s}));
    // An argument that isn't a map gives empty arguments. That includes a bare string: it is not
    // taken as the url.
    QCOMPARE(webArgs(QVariant()), WebViewArgs{});
    QCOMPARE(webArgs(42), WebViewArgs{});
    QCOMPARE(webArgs(u"https://example.org"_s), WebViewArgs{});
}

SUMAVEL_TEST_MAIN(TestSettingsState)
#include "tst_settings_state.moc"
