// The settings tab headless, in the root application with the start-up's
// listeners in place: a calculation method picked on the tab reaches the
// store, analytics and every settingsStored listener in order; each picker
// shows its value again after a restart. Any warning fails the test.
#include "fakes/test_main.h"
#include "fakes/fake_clock.h"
#include "fakes/fake_host_channels.h"
#include "fakes/fake_location_provider.h"
#include "fakes/fake_platform.h"
#include "fakes/quick_support.h"
#include "fakes/test_support.h"
#include "settings_fakes.h"
#include "fakes/fake_app_info.h"
#include "fakes/fake_audio_player.h"
#include "places_server.h"

#include "app/app_main.h"
#include "app/app_root.h"
#include "core/navigation/app_routes.h"
#include "core/l10n.h"
#include "core/prayer_settings.h"
#include "core/app_colors.h"
#include "core/prefs.h"
#include "features/app_settings/place_search_client.h"
#include "features/app_settings/settings_screen_state.h"
#include "features/app_settings/theme_color_state.h"
#include "screens/screen_pages.h"
#include "services/notification_service.h"
#include "services/notification_tap.h"
#include "services/pending_route.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QElapsedTimer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <qcoro/qcorotask.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {
QStringList g_warnings;
QtMessageHandler g_previous = nullptr;

// See tst_app_screens: the UI kit's two singletons report a harmless cycle.
bool knownUiKitCycle(const QString &message)
{
    return message.startsWith(u"Cyclic dependency detected between \"qrc:/qt/qml/Sumavel/core/ui/Navigator.qml\" and \"qrc:/qt/qml/Sumavel/core/ui/Sheets.qml\""_s);
}

void failOnWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if ((type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg) && !knownUiKitCycle(message))
        g_warnings << message;
    if (g_previous)
        g_previous(type, context, message);
}



QString trKey(const char *key)
{
    return L10n::instance().tr(QString::fromLatin1(key));
}
} // namespace

class TestSettingsScreen : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void pickedMethodReachesEveryListener();
    void fullStoreRefusesAChoiceAndSaysSo();
    void cancelledSheetWritesNothing();
    void timeFormatReschedulesTwice();
    void laterRowsOpenTheirRoutes();
    void everyPickerShowsItsValueAfterRestart();
    void tappedWheelEntryIsSelected_data();
    void tappedWheelEntryIsSelected();
    void notificationRowsAndOverlays();
    void verseSwitchKeepsTheListStill();
    void distanceSegments();
    void themeAppliedRebuildsOnTheShell();
    void themePopupShowsOnce();
    void urduComesBackRightToLeft();
    void manualPlaceThroughTheSearchPage();
    void manualPlaceFromTheGazetteer_data();
    void manualPlaceFromTheGazetteer();

private:
    void load();
    void openSettingsTab();
    QQuickItem *find(const QString &name) const;
    QQuickItem *waitFor(const QString &name, int timeoutMs = 30000) const;
    // Scrolls the settings list until the row is on screen.
    QQuickItem *reveal(const QString &rowName);
    void click(QQuickItem *item);
    void tapRow(const QString &rowName);
    void chooseInSheet(int position);
    QString rowValue(const QString &rowName);
    // Saves what the window shows, for a person to look at.
    void shoot(const QString &name);

    std::unique_ptr<TestDataDir> m_data;
    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<FakeHostChannels> m_host;
    // Location access granted: a refusal puts the dashboard's alert over
    // the whole window.
    std::unique_ptr<FakeLocationProvider> m_location;
    std::unique_ptr<RecordingAnalytics> m_analytics;
    std::unique_ptr<CountingNotifications> m_notes;
    std::unique_ptr<QQuickView> m_view;
};

void TestSettingsScreen::initTestCase()
{
    g_previous = qInstallMessageHandler(failOnWarnings);
    // The start-up's services add their settingsStored listeners once per
    // process, before any screen adds its own.
    TestDataDir data;
    FakeClock clock;
    FakeHostChannels host;
    FakeLocalNotifications notes;
    QCoro::waitFor(AppMain::startServices());
    drainNotificationQueue();
    QCoreApplication::processEvents();
    g_warnings.clear();
}

void TestSettingsScreen::init()
{
    g_warnings.clear();
    m_data = std::make_unique<TestDataDir>();
    m_clock = std::make_unique<FakeClock>(QDateTime(QDate(2026, 3, 5), QTime(12, 0)), QTimeZone("Asia/Riyadh"));
    m_host = std::make_unique<FakeHostChannels>();
    for (const char *method : {"setThemeColor", "syncSettings", "sendDataToWatch", "savePrayerTimes",
                               "updateLocation", "updateWidgetData"})
        m_host->answer(u"sumavel/widgets"_s, QString::fromLatin1(method), true);
    m_host->answer(u"sumavel/device_info"_s, u"region"_s, QVariantMap{{u"code"_s, u"SA"_s}, {u"name"_s, u"Saudi Arabia"_s}});
    m_host->answer(u"sumavel/device_info"_s, u"calendar"_s, QVariantMap{{u"calendar"_s, u"gregorian"_s}, {u"locale"_s, u"ar_SA"_s}});
    m_analytics = std::make_unique<RecordingAnalytics>();
    m_notes = std::make_unique<CountingNotifications>();
    m_notes->zoneName = u"Asia/Riyadh"_s;
    m_location = std::make_unique<FakeLocationProvider>();
    // A place chosen by hand: Makkah, UTC+3.
    Prefs::instance().setBool(u"isAutolocation"_s, false);
    Prefs::instance().setString(u"Manual_Location"_s, u"21.4225,39.8262"_s);
    Prefs::instance().setDouble(u"TimeZoneHourDifference"_s, 3.0);
    Prefs::instance().setString(u"ManualLocationAddress"_s, u"Makkah"_s);
    // The first-run theme sheet of the launch is tested on its own below.
    Prefs::instance().setBool(u"showThemePopup"_s, true);
    AppRoot::instance().setHomeShown(false);
    NotificationTap::tapped().take();
    PendingRoute::pending().take();
    Prefs::instance().setIntroShown();
}

void TestSettingsScreen::cleanup()
{
    releaseView(m_view);
    m_location.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (L10n::instance().currentCode() != u"en"_s)
        L10n::instance().setLanguage(u"en"_s);
    // Let queued notification jobs end while their fakes still live.
    drainNotificationQueue();
    m_notes.reset();
    m_analytics.reset();
    m_host.reset();
    m_clock.reset();
    m_data.reset();
    const QStringList warnings = g_warnings;
    g_warnings.clear();
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(u'\n')));
}

void TestSettingsScreen::load()
{
    m_view = std::make_unique<QQuickView>();
    const QString error = showRootApp(*m_view);
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void TestSettingsScreen::openSettingsTab()
{
    load();
    AppRoutes::instance().replaceRoot(ScreenPages::homeShell());
    QQuickItem *tab = waitFor(u"tabButton3"_s);
    QVERIFY(tab);
    click(tab);
    QVERIFY(waitFor(u"settingsScreen"_s));
    QVERIFY(waitFor(u"settingsRow_3_1"_s));
}

QQuickItem *TestSettingsScreen::find(const QString &name) const
{
    return findShown(m_view ? m_view->rootObject() : nullptr, name);
}

QQuickItem *TestSettingsScreen::waitFor(const QString &name, int timeoutMs) const
{
    return waitForShown(m_view ? m_view->rootObject() : nullptr, name, timeoutMs);
}

QQuickItem *TestSettingsScreen::reveal(const QString &rowName)
{
    QQuickItem *list = find(u"settingsList"_s);
    if (!list)
        return nullptr;
    auto *model = list->property("model").value<QAbstractItemModel *>();
    if (!model)
        return nullptr;
    for (int i = 0; i < model->rowCount(); ++i) {
        if (model->data(model->index(i, 0), SettingsListModel::NameRole).toString() == rowName) {
            // ListView.Contain
            QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, i), Q_ARG(int, 4));
            break;
        }
    }
    return waitFor(rowName + u"_card"_s);
}

void TestSettingsScreen::click(QQuickItem *item)
{
    QVERIFY(item);
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, centre.toPoint());
}

void TestSettingsScreen::tapRow(const QString &rowName)
{
    QQuickItem *card = reveal(rowName);
    QVERIFY2(card, qPrintable(rowName));
    // The whole row reacts, its empty middle included.
    const QPointF point = card->mapToScene(QPointF(card->width() * 0.6, card->height() / 2));
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, point.toPoint());
}

void TestSettingsScreen::chooseInSheet(int position)
{
    QQuickItem *sheet = waitFor(u"actionSheet"_s);
    QVERIFY(sheet);
    QVERIFY(waitUntil([&] { return sheet->property("progress").toReal() >= 1.0; }));
    click(find(u"sheetAction"_s + QString::number(position)));
    QVERIFY(waitUntil([&] { return !find(u"actionSheet"_s); }));
}

void TestSettingsScreen::shoot(const QString &name)
{
    const QString dir = qEnvironmentVariable("SUMAVEL_SHOTS", QDir::tempPath() + u"/sumavel-shots"_s);
    QDir().mkpath(dir);
    QVERIFY(m_view->grabWindow().save(dir + u'/' + name + u".png"_s));
}

QString TestSettingsScreen::rowValue(const QString &rowName)
{
    reveal(rowName);
    QQuickItem *value = waitFor(rowName + u"_value"_s);
    return value ? value->property("text").toString() : u"<no value>"_s;
}

namespace {
// Today's Isha reminder (the day's last one; the past ones are not
// scheduled): its fire time, or an invalid time when none is pending.
QDateTime ishaReminder(const FakeLocalNotifications &notes, const QDate &day)
{
    const QString prefix = u"PRAYERTIMES_"_s + day.toString(u"dd-MM-yyyy"_s) + u'_';
    QList<QDateTime> today;
    for (const NotificationRequest &r : notes.pending) {
        if (r.payload.contains(prefix))
            today << r.fireTime;
    }
    std::sort(today.begin(), today.end());
    return today.isEmpty() ? QDateTime() : today.last();
}

// Today's Isha at the manual place under the stored settings, "HH:mm".
QString ishaNow(const QDate &day)
{
    return PrayerSettings::timesFor(day, 21.4225, 39.8262).value(6);
}
} // namespace

// The preference store is at its size limit: a method picked in the sheet
// is not stored, the page says why and shows the method kept, as a new
// launch reads it.
void TestSettingsScreen::fullStoreRefusesAChoiceAndSaysSo()
{
    openSettingsTab();
    QCOMPARE(rowValue(u"settingsRow_3_1"_s), trKey("muslim_world_league_(MWL)"));
    const std::optional<int> before = Prefs::instance().getInt(u"Selected_Calculation_Method"_s);
    fillPrefsToTheLimit();
    tapRow(u"settingsRow_3_1"_s);
    chooseInSheet(4);
    QQuickItem *alert = waitForShown(m_view->contentItem(), u"simpleAlert"_s);
    QVERIFY(alert);
    QCOMPARE(alert->property("message").toString(), Prefs::refusedChangeMessage());
    QCOMPARE(rowValue(u"settingsRow_3_1"_s), trKey("muslim_world_league_(MWL)"));
    QVERIFY(m_analytics->names().filter(u"calculation_method_change"_s).isEmpty());
    m_data->reopenPrefs();
    QCOMPARE(Prefs::instance().getInt(u"Selected_Calculation_Method"_s), before);
    // The refusal is logged as it should be.
    g_warnings.removeIf([](const QString &line) { return line.startsWith(u"Prefs: value"_s); });
}

void TestSettingsScreen::pickedMethodReachesEveryListener()
{
    const QDate today = m_clock->now().date();
    // The reminders as the Muslim World League sets them.
    QCoro::waitFor(NotificationService::reschedulePrayerNotifications());
    const QString mwlIsha = ishaNow(today);
    QCOMPARE(ishaReminder(*m_notes, today).toString(u"HH:mm"_s), mwlIsha);

    openSettingsTab();
    QCOMPARE(rowValue(u"settingsRow_3_1"_s), trKey("muslim_world_league_(MWL)"));
    QCOMPARE(m_analytics->names().count(u"setting_page_visit"_s), 1);
    // The dashboard, on the first tab behind this one, shows today's Isha.
    QList<QQuickItem *> dashboardIsha;
    collect(m_view->rootObject(), u"prayerRowTime4"_s, &dashboardIsha);
    QCOMPARE(dashboardIsha.size(), 1);
    QCOMPARE(dashboardIsha.first()->property("text").toString(), mwlIsha);
    m_analytics->events.clear();
    m_host->calls.clear();

    // A listener added after the start-up's, as a screen adds its own.
    QList<int> callsSeenByLaterListener;
    std::optional<int> storedWhenAnnounced;
    int pendingWhenAnnounced = -1;
    auto later = connect(&PrayerSettings::settingsStored(), &CounterNotifier::changed, this, [&] {
        callsSeenByLaterListener << int(m_host->calls.size());
        storedWhenAnnounced = Prefs::instance().getInt(u"Selected_Calculation_Method"_s);
        pendingWhenAnnounced = int(m_notes->pending.size());
    });

    tapRow(u"settingsRow_3_1"_s);
    QQuickItem *title = waitFor(u"actionSheetTitle"_s);
    QVERIFY(title);
    QCOMPARE(title->property("text").toString(), trKey("calculation_methods"));
    QCOMPARE(find(u"sheetAction4"_s)->property("label").toString(), trKey("umm_al_qura_makkah"));
    chooseInSheet(4);
    disconnect(later);

    // Stored, logged, announced once.
    QCOMPARE(Prefs::instance().getInt(u"Selected_Calculation_Method"_s), std::optional<int>(4));
    QCOMPARE(storedWhenAnnounced, std::optional<int>(4));
    QCOMPARE(m_analytics->names(), QStringList{u"calculation_method_change"_s});
    QCOMPARE(m_analytics->events.first().parameters,
             (QVariantMap{{u"Calculation_Method_Name"_s, u"Umm al-Qura, Makkah"_s}}));
    QCOMPARE(callsSeenByLaterListener.size(), 1);

    // The scheduler only queued its job: the reminders were still all there
    // when the later listener ran; the job then rebuilt them for the new method.
    QVERIFY(pendingWhenAnnounced > 0);
    const QString ummAlQuraIsha = ishaNow(today);
    QVERIFY2(ummAlQuraIsha != mwlIsha, qPrintable(ummAlQuraIsha));
    QVERIFY(waitUntil([&] { return ishaReminder(*m_notes, today).toString(u"HH:mm"_s) == ummAlQuraIsha; }));
    QCOMPARE(ishaReminder(*m_notes, today).toString(u"HH:mm"_s), ummAlQuraIsha);

    // The bridge: at once the watch settings, the widget's settings and four
    // days with the city, before the later listener; then the queued job's
    // nine days without a city and the widget refresh.
    const QStringList expected{u"sendDataToWatch"_s, u"syncSettings"_s,    u"updateLocation"_s,
                               u"savePrayerTimes"_s, u"savePrayerTimes"_s, u"updateWidgetData"_s};
    QVERIFY(waitUntil([&] { return m_host->calls.size() >= expected.size(); }));
    QCOMPARE(m_host->methodsCalled(u"sumavel/widgets"_s), expected);
    QCOMPARE(callsSeenByLaterListener.first(), 4);
    const QVariantMap watch = m_host->calls.at(0).arguments.toMap();
    QCOMPARE(watch.value(u"CalculationMethod"_s).toInt(), 4);
    const QVariantMap fourDays = m_host->calls.at(3).arguments.toMap();
    QCOMPARE(fourDays.value(u"city"_s).toString(), u"Makkah"_s);
    QCOMPARE(fourDays.value(u"dates"_s).toStringList().size(), 4);
    QCOMPARE(fourDays.value(u"times"_s).toList().value(0).toStringList().value(5), ummAlQuraIsha);
    const QVariantMap nineDays = m_host->calls.at(4).arguments.toMap();
    QCOMPARE(nineDays.value(u"city"_s).toString(), QString());
    QCOMPARE(nineDays.value(u"dates"_s).toStringList().size(), 9);
    QCOMPARE(nineDays.value(u"times"_s).toList().value(0).toStringList().value(5), ummAlQuraIsha);

    // The row shows the new method, the dashboard the new times.
    QCOMPARE(rowValue(u"settingsRow_3_1"_s), trKey("umm_al_qura_makkah"));
    QCOMPARE(dashboardIsha.first()->property("text").toString(), ummAlQuraIsha);
}

void TestSettingsScreen::cancelledSheetWritesNothing()
{
    openSettingsTab();
    m_analytics->events.clear();
    const int before = PrayerSettings::settingsStored().value();
    tapRow(u"settingsRow_3_2"_s);
    QQuickItem *sheet = waitFor(u"actionSheet"_s);
    QVERIFY(sheet);
    QVERIFY(waitUntil([&] { return sheet->property("progress").toReal() >= 1.0; }));
    click(find(u"sheetCancel"_s));
    QVERIFY(waitUntil([&] { return !find(u"actionSheet"_s); }));
    QCOMPARE(PrayerSettings::settingsStored().value(), before);
    QVERIFY(!Prefs::instance().contains(u"Selected_Juristic_Method"_s));
    QVERIFY(m_analytics->events.isEmpty());
}

void TestSettingsScreen::timeFormatReschedulesTwice()
{
    openSettingsTab();
    drainNotificationQueue();
    m_notes->reads = 0;
    m_analytics->events.clear();
    tapRow(u"settingsRow_3_4"_s);
    chooseInSheet(1);
    QCOMPARE(Prefs::instance().getInt(u"Selected_Time_Format_Method"_s), std::optional<int>(1));
    // Once through settingsStored, once directly; one after the other.
    drainNotificationQueue();
    QCOMPARE(m_notes->reads, 2);
    QVERIFY(m_analytics->events.isEmpty());
    QCOMPARE(rowValue(u"settingsRow_3_4"_s), trKey("12_hour_format"));
}

void TestSettingsScreen::laterRowsOpenTheirRoutes()
{
    openSettingsTab();

    // The information button pushes its page over the tab bar.
    click(find(u"settingsInfoButton"_s));
    QVERIFY(waitFor(u"infoScreen"_s));
    QVERIFY(waitUntil([&] { return !find(u"tabBar"_s); }));
    QList<QQuickItem *> back;
    collect(find(u"infoScreen"_s), u"backButton"_s, &back);
    QVERIFY(!back.isEmpty());
    click(back.first());
    QVERIFY(waitUntil([&] { return find(u"tabBar"_s) != nullptr && !find(u"infoScreen"_s); }));

    // The theme row presents the theme colour sheet over everything.
    tapRow(u"settingsRow_0_0"_s);
    QVERIFY(waitFor(u"themeColorScreen"_s));
}

void TestSettingsScreen::everyPickerShowsItsValueAfterRestart()
{
    openSettingsTab();
    // Every sheet of the page, each at a value other than its default.
    const struct
    {
        const char *row;
        int position;
    } picks[] = {{"settingsRow_2_0", 3}, {"settingsRow_3_1", 6}, {"settingsRow_3_2", 1},
                 {"settingsRow_3_3", 0}, {"settingsRow_3_4", 1}, {"settingsRow_3_5", 2}};
    for (const auto &pick : picks) {
        tapRow(QString::fromLatin1(pick.row));
        chooseInSheet(pick.position);
    }

    // The imsak wheel, moved to 15 minutes.
    tapRow(u"settingsRow_3_6"_s);
    QQuickItem *picker = waitFor(u"settingsPicker"_s);
    QVERIFY(picker);
    QList<QQuickItem *> wheels;
    collect(picker, u"pickerWheel2_1"_s, &wheels);
    QCOMPARE(wheels.size(), 1);
    QCOMPARE(wheels.first()->property("currentIndex").toInt(), 0);
    wheels.first()->setProperty("currentIndex", 15);
    click(find(u"pickerDone"_s));
    QVERIFY(waitUntil([&] { return !find(u"settingsPicker"_s); }));

    const QStringList expected{trKey("1 day"),
                               trKey("institute_of_geophysics_university_of_tehran"),
                               trKey("hanafi"),
                               trKey("middle_of_the_night"),
                               trKey("12_hour_format"),
                               trKey("+1 hour"),
                               u"15 minutes "_s + trKey("before_fajr")};
    const QStringList rows{u"settingsRow_2_0"_s, u"settingsRow_3_1"_s, u"settingsRow_3_2"_s, u"settingsRow_3_3"_s,
                           u"settingsRow_3_4"_s, u"settingsRow_3_5"_s, u"settingsRow_3_6"_s};
    for (int i = 0; i < rows.size(); ++i)
        QCOMPARE(rowValue(rows[i]), expected[i]);

    // A new launch reads the values from disk.
    releaseView(m_view);
    QVERIFY(Prefs::instance().flush());
    m_data->reopenPrefs();
    AppRoot::instance().setHomeShown(false);
    openSettingsTab();
    for (int i = 0; i < rows.size(); ++i)
        QCOMPARE(rowValue(rows[i]), expected[i]);

    // The imsak wheel opens at the stored minutes; done without moving keeps them.
    tapRow(u"settingsRow_3_6"_s);
    QVERIFY(waitFor(u"settingsPicker"_s));
    QList<QQuickItem *> reopened;
    collect(find(u"settingsPicker"_s), u"pickerWheel2_1"_s, &reopened);
    QCOMPARE(reopened.size(), 1);
    QCOMPARE(reopened.first()->property("currentIndex").toInt(), 15);
    const int before = PrayerSettings::settingsStored().value();
    click(find(u"pickerDone"_s));
    QVERIFY(waitUntil([&] { return !find(u"settingsPicker"_s); }));
    QCOMPARE(Prefs::instance().getInt(u"Selected_Imsak_Time"_s), std::optional<int>(15));
    QCOMPARE(PrayerSettings::settingsStored().value(), before + 1);
}

void TestSettingsScreen::tappedWheelEntryIsSelected_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<int>("kind");
    QTest::newRow("language") << u"settingsRow_1_0"_s << int(SettingsScreenState::PickerLanguage);
    QTest::newRow("imsak") << u"settingsRow_3_6"_s << int(SettingsScreenState::PickerImsak);
}

void TestSettingsScreen::tappedWheelEntryIsSelected()
{
    QFETCH(QString, row);
    QFETCH(int, kind);
    openSettingsTab();
    tapRow(row);
    QQuickItem *picker = waitFor(u"settingsPicker"_s);
    QVERIFY(picker);
    // The wheel's name carries the picker's serial.
    QQuickItem *wheel = nullptr;
    QVERIFY(waitUntil([&] {
        for (int serial = 0; serial < 10 && !wheel; ++serial)
            wheel = findShown(picker, u"pickerWheel%1_%2"_s.arg(kind).arg(serial));
        return wheel != nullptr;
    }));
    const auto still = [&] { return !wheel->property("moving").toBool(); };
    QVERIFY(waitUntil(still));
    const int opened = wheel->property("currentIndex").toInt();
    const double middle = wheel->mapToScene(QPointF(0, wheel->height() / 2)).y();

    // An entry two below the middle, then the one just above the new middle:
    // each tap turns the wheel until the tapped entry stands in the middle.
    int chosen = opened;
    for (const int step : {2, -1}) {
        chosen += step;
        QQuickItem *entry = findShown(wheel, u"pickerEntry"_s + QString::number(chosen));
        QVERIFY2(entry, qPrintable(u"entry %1 not shown"_s.arg(chosen)));
        QVERIFY(std::abs(entry->mapToScene(QPointF(0, entry->height() / 2)).y() - middle) > entry->height() / 2);
        click(entry);
        QVERIFY2(waitUntil([&] { return wheel->property("currentIndex").toInt() == chosen && still(); }),
                 qPrintable(u"the wheel stands at %1, not %2"_s.arg(wheel->property("currentIndex").toInt()).arg(chosen)));
        QVERIFY(waitUntil([&] { return std::abs(entry->mapToScene(QPointF(0, entry->height() / 2)).y() - middle) < 1; }));
    }

    // A drag that starts on the middle entry still turns the wheel: the
    // press is no tap on that entry.
    const double rowHeight = findShown(wheel, u"pickerEntry"_s + QString::number(chosen))->height();
    const QPoint from = wheel->mapToScene(QPointF(wheel->width() / 2, wheel->height() / 2)).toPoint();
    QTest::mousePress(m_view.get(), Qt::LeftButton, {}, from);
    for (int step = 1; step <= 12; ++step)
        QTest::mouseMove(m_view.get(), from - QPoint(0, int(step * rowHeight * 2 / 12)), 16);
    QTest::mouseRelease(m_view.get(), Qt::LeftButton, {}, from - QPoint(0, int(rowHeight * 2)), 16);
    QVERIFY(waitUntil(still));
    QVERIFY2(wheel->property("currentIndex").toInt() > chosen,
             qPrintable(u"the wheel stands at %1 after the drag"_s.arg(wheel->property("currentIndex").toInt())));
    chosen = wheel->property("currentIndex").toInt();

    click(find(u"pickerDone"_s));
    if (kind == SettingsScreenState::PickerImsak) {
        QVERIFY(waitUntil([&] { return !find(u"settingsPicker"_s); }));
        QCOMPARE(Prefs::instance().getInt(u"Selected_Imsak_Time"_s), std::optional<int>(chosen));
    } else {
        QCOMPARE(L10n::instance().currentCode(), L10n::codes().at(chosen));
    }
}

void TestSettingsScreen::notificationRowsAndOverlays()
{
    FakeAudioPlayers audio;
    openSettingsTab();
    const QString soundBefore = Prefs::instance().getString(u"Alaram_Selected_Sound"_s).value_or(QString());

    // The Quran switch: knob at the right when on; off removes the time row.
    QVERIFY(reveal(u"settingsRow_4_1"_s));
    QQuickItem *quranSwitch = waitFor(u"settingsRow_4_1_switch"_s);
    QVERIFY(quranSwitch);
    QQuickItem *knob = waitFor(u"settingsRow_4_1_switch_knob"_s);
    QCOMPARE(knob->x(), quranSwitch->width() - knob->width() - 2);
    click(quranSwitch);
    QVERIFY(waitUntil([&] { return rowValue(u"settingsRow_4_2"_s) == u"<no value>"_s || !find(u"settingsRow_4_3_card"_s); }));
    QCOMPARE(Prefs::instance().getBool(u"Notification_Status_Quran"_s), std::optional(false));
    QVERIFY(waitUntil([&] {
        QQuickItem *k = find(u"settingsRow_4_1_switch_knob"_s);
        return k && k->x() == 2;
    }));
    click(waitFor(u"settingsRow_4_1_switch"_s));
    QVERIFY(reveal(u"settingsRow_4_3"_s));

    // The verse time pop-up: 7:05 stored as texts, shown padded.
    QVERIFY(reveal(u"settingsRow_4_2"_s));
    click(waitFor(u"settingsRow_4_2_time"_s));
    QQuickItem *hours = waitFor(u"verseHourWheel"_s);
    QQuickItem *minutes = waitFor(u"verseMinuteWheel"_s);
    QVERIFY(hours && minutes);
    QCOMPARE(hours->property("currentIndex").toInt(), 21);
    QCOMPARE(minutes->property("currentIndex").toInt(), 30);
    hours->setProperty("currentIndex", 7);
    minutes->setProperty("currentIndex", 5);
    QCOMPARE(Prefs::instance().getString(u"selectedHours"_s), std::optional(u"7"_s));
    QCOMPARE(Prefs::instance().getString(u"selectedMin"_s), std::optional(u"5"_s));
    QTest::qWait(1200); // the wheels' own movement
    shoot(u"verse_time_popup"_s);
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, QPoint(195, 100));
    QVERIFY(waitUntil([&] { return !find(u"verseTimePopup"_s); }));
    QCOMPARE(waitFor(u"settingsRow_4_2_timeText"_s)->property("text").toString(), u"07:05"_s);

    // The sound overlay: "sound 3" then Cancel stores nothing, and the
    // overlay opens again with "sound 3" marked; Done stores it.
    tapRow(u"settingsRow_4_3"_s);
    QVERIFY(waitFor(u"soundOverlay"_s));
    click(waitFor(u"soundRow2"_s));
    QVERIFY(waitFor(u"soundRow2_check"_s));
    QTest::qWait(100);
    shoot(u"sound_overlay"_s);
    click(find(u"soundCancel"_s));
    QVERIFY(waitUntil([&] { return !find(u"soundOverlay"_s); }));
    QCOMPARE(Prefs::instance().getString(u"Alaram_Selected_Sound"_s).value_or(QString()), soundBefore);
    tapRow(u"settingsRow_4_3"_s);
    QVERIFY(waitFor(u"soundRow2_check"_s));
    click(find(u"soundDone"_s));
    QVERIFY(waitUntil([&] { return !find(u"soundOverlay"_s); }));
    QCOMPARE(Prefs::instance().getString(u"Alaram_Selected_Sound"_s), std::optional(u"azan_fajr"_s));
    // Every play follows a stop.
    const QStringList calls = audio.calls();
    QVERIFY(!calls.isEmpty());
    for (qsizetype i = 0; i < calls.size(); ++i) {
        if (calls[i].startsWith(u"play "_s))
            QCOMPARE(calls.value(i - 1), u"stop"_s);
    }
    QVERIFY(calls.contains(u"play :/assets/sounds/azan/azan_fajr.wav"_s));
}

// The verse switch adds or removes the time row below it; the list stays
// where the finger scrolled it, so a second tap at the same place reaches
// the same switch.
void TestSettingsScreen::verseSwitchKeepsTheListStill()
{
    openSettingsTab();
    QQuickItem *list = find(u"settingsList"_s);
    QVERIFY(list);
    QVERIFY(reveal(u"settingsRow_4_1"_s)); // scrolled below the first screen
    QQuickItem *quranSwitch = waitFor(u"settingsRow_4_1_switch"_s);
    QVERIFY(quranSwitch);
    const qreal scrolledTo = list->property("contentY").toReal();
    QVERIFY2(scrolledTo > 0, "the row lies below the first screen");
    const QPoint finger = quranSwitch->mapToScene(QPointF(quranSwitch->width() / 2, quranSwitch->height() / 2)).toPoint();
    const QString quranKey = u"Notification_Status_Quran"_s;
    for (const bool on : {false, true}) {
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, finger);
        QVERIFY(waitUntil([&] { return Prefs::instance().getBool(quranKey) == std::optional(on); }));
        QVERIFY(waitUntil([&] { return bool(find(u"settingsRow_4_2_time"_s)) == on; }));
        QCOMPARE(list->property("contentY").toReal(), scrolledTo);
        QQuickItem *under = itemAtScenePoint(m_view->contentItem(), finger);
        QVERIFY2(under && (under == find(u"settingsRow_4_1_switch"_s) || find(u"settingsRow_4_1_switch"_s)->isAncestorOf(under)),
                 qPrintable(describeItem(under)));
    }
}

void TestSettingsScreen::distanceSegments()
{
    openSettingsTab();
    QVERIFY(reveal(u"settingsRow_5_0"_s));
    const int before = PrayerSettings::settingsStored().value();
    click(waitFor(u"settingsRow_5_0_segmented_segment0"_s)); // "km" while km is shown
    QVERIFY(!Prefs::instance().contains(u"DistanceType"_s));
    click(waitFor(u"settingsRow_5_0_segmented_segment1"_s));
    QCOMPARE(Prefs::instance().getString(u"DistanceType"_s), std::optional(u"1"_s));
    QCOMPARE(PrayerSettings::settingsStored().value(), before + 1);
    click(waitFor(u"settingsRow_5_0_segmented_segment1"_s)); // now selected: nothing
    QCOMPARE(PrayerSettings::settingsStored().value(), before + 1);
}

void TestSettingsScreen::themeAppliedRebuildsOnTheShell()
{
    openSettingsTab();
    tapRow(u"settingsRow_0_0"_s);
    QVERIFY(waitFor(u"themeColorScreen"_s));
    // Once the sheet has slid up.
    QVERIFY(waitUntil([&] {
        QQuickItem *panel = find(u"themeColorPanel"_s);
        return panel && panel->mapToScene({0, panel->height()}).y() <= m_view->height();
    }));
    QQuickItem *title = waitFor(u"themeColorTitle"_s);
    // The theme's colour, darkened where needed so the title reads on white.
    QCOMPARE(title->property("color").value<QColor>().rgba(), AppColors::readable(QColor(0xFF037AFF), Qt::white).rgba());
    // Width 330 between the margins of a 390-point window.
    QQuickItem *grid = waitFor(u"themeColorGrid"_s);
    QCOMPARE(grid->property("columns").toInt(), 5);
    click(waitFor(u"themeColorCircle2"_s));
    QCOMPARE(title->property("color").value<QColor>().rgba(), AppColors::readable(QColor(0xFF00A36C), Qt::white).rgba());
    QVERIFY(waitFor(u"themeColorCircle2_check"_s));
    QTest::qWait(300);
    shoot(u"theme_color_sheet"_s);
    m_analytics->events.clear();
    QQuickItem *oldShell = find(u"homeShell"_s);
    click(waitFor(u"applyThemeButton"_s));
    // Page visits of the tabs behind (the Quran list logs its own) are not this sheet's.
    QStringList names = m_analytics->names();
    names.removeIf([](const QString &name) { return name.endsWith(u"_page_visit"_s); });
    QCOMPARE(names, QStringList{u"theme_color_applied"_s});
    const auto applied = std::find_if(m_analytics->events.cbegin(), m_analytics->events.cend(),
                                      [](const auto &e) { return e.name == u"theme_color_applied"_s; });
    QCOMPARE(applied->parameters, (QVariantMap{{u"Color_Name"_s, u"ThemeColor3"_s}}));
    // The root is rebuilt and lands on the home shell.
    QVERIFY(waitUntil([&] { QQuickItem *shell = find(u"homeShell"_s); return shell && shell != oldShell; }));
    QVERIFY(waitUntil([&] { return !find(u"themeColorScreen"_s); }));
    QVERIFY(waitUntil([&] {
        QQuickItem *tab = find(u"tabButton3"_s);
        return tab && tab->mapToScene({0, 0}).y() < m_view->height();
    }));
    click(waitFor(u"tabButton3"_s));
    QVERIFY(reveal(u"settingsRow_0_0"_s));
    QCOMPARE(waitFor(u"settingsRow_0_0_themeCircle"_s)->property("color").value<QColor>(), QColor(0xFF00A36C));
}

void TestSettingsScreen::themePopupShowsOnce()
{
    openSettingsTab();
    QQuickItem *page = find(u"settingsScreen"_s);
    Prefs::instance().remove(u"showThemePopup"_s); // a first run
    QElapsedTimer sinceAsked;
    sinceAsked.start();
    ThemeColorSheet::instance().showThemePopupIfNeeded(page);
    QVERIFY(!find(u"themeColorScreen"_s));
    QVERIFY(waitFor(u"themeColorScreen"_s, 30000));
    // A second passes first (a timer may fire a little early).
    QVERIFY(sinceAsked.elapsed() >= ThemeColorSheet::kPopupDelayMs * 9 / 10);
    QCOMPARE(Prefs::instance().getBool(u"showThemePopup"_s), std::optional(true));
    // Asked again: the sheet already set the flag, nothing more comes.
    ThemeColorSheet::instance().showThemePopupIfNeeded(page);
    QTest::qWait(1300);
    QList<QQuickItem *> sheets;
    collect(m_view->rootObject(), u"themeColorScreen"_s, &sheets);
    QCOMPARE(sheets.size(), 1);
}

void TestSettingsScreen::urduComesBackRightToLeft()
{
    openSettingsTab();
    tapRow(u"settingsRow_1_0"_s);
    QQuickItem *picker = waitFor(u"settingsPicker"_s);
    QVERIFY(picker);
    QList<QQuickItem *> wheels;
    collect(picker, u"pickerWheel1_"_s + QString::number(find(u"settingsScreen"_s) ? 1 : 0), &wheels);
    if (wheels.isEmpty()) {
        // The wheel's name carries the picker's serial.
        for (int serial = 0; serial < 10 && wheels.isEmpty(); ++serial)
            collect(picker, u"pickerWheel1_"_s + QString::number(serial), &wheels);
    }
    QCOMPARE(wheels.size(), 1);
    wheels.first()->setProperty("currentIndex", 18);
    m_analytics->events.clear();
    QQuickItem *oldShell = find(u"homeShell"_s);
    click(find(u"pickerDone"_s));
    QCOMPARE(m_analytics->names().value(0), u"language_change_clicked"_s);
    QCOMPARE(m_analytics->events.first().parameters, (QVariantMap{{u"Language"_s, u"ur"_s}}));
    QCOMPARE(Prefs::instance().getBool(u"ReStartRoot"_s), std::optional(true));
    QVERIFY(waitUntil([&] { QQuickItem *shell = find(u"homeShell"_s); return shell && shell != oldShell; }));
    QVERIFY(AppRoot::instance().isRTL());
    // Right to left: the first tab sits at the right end of the tab bar.
    QQuickItem *first = waitFor(u"tab0"_s);
    QQuickItem *last = waitFor(u"tab3"_s);
    QVERIFY(first->mapToScene({0, 0}).x() > last->mapToScene({0, 0}).x());

    // The switches keep the knob at the right end when on, right to left too.
    QVERIFY(waitUntil([&] {
        QQuickItem *tab = find(u"tabButton3"_s);
        return tab && tab->mapToScene({0, 0}).y() < m_view->height();
    }));
    click(find(u"tabButton3"_s));
    QVERIFY(waitFor(u"settingsScreen"_s));
    QVERIFY(reveal(u"settingsRow_4_0"_s));
    QQuickItem *prayerSwitch = waitFor(u"settingsRow_4_0_switch"_s);
    QQuickItem *knob = waitFor(u"settingsRow_4_0_switch_knob"_s);
    QVERIFY(prayerSwitch && knob);
    QCOMPARE(knob->x(), prayerSwitch->width() - knob->width() - 2);
    QVERIFY2(knob->mapToScene({knob->width() / 2, 0}).x() > prayerSwitch->mapToScene({prayerSwitch->width() / 2, 0}).x(),
             qPrintable(u"knob at %1, switch at %2 wide %3"_s.arg(knob->mapToScene({0, 0}).x())
                            .arg(prayerSwitch->mapToScene({0, 0}).x()).arg(prayerSwitch->width())));
    QVERIFY(reveal(u"settingsRow_5_0"_s));
    QTest::qWait(200);
    shoot(u"settings_notifications_urdu"_s);
}

void TestSettingsScreen::manualPlaceThroughTheSearchPage()
{
    PlacesServer server;
    FakeAppInfo appInfo;
    server.set(PlacesServer::AutocompleteNew, 200, u"autocomplete_new.json"_s);
    server.set(PlacesServer::DetailsNew, 200, u"details_new_delhi.json"_s);
    Prefs::instance().setString(u"place_api_key_ios"_s, u"screen-test-key"_s);
    openSettingsTab();

    // Cancelled: nothing changes.
    tapRow(u"settingsRow_3_0"_s);
    chooseInSheet(1);
    QVERIFY(waitFor(u"placeSearchScreen"_s));
    click(waitFor(u"placeSearchCancel"_s));
    QVERIFY(waitUntil([&] { return !find(u"placeSearchScreen"_s); }));
    QCOMPARE(Prefs::instance().getString(u"Manual_Location"_s), std::optional(u"21.4225,39.8262"_s));
    QVERIFY(!find(u"simpleAlert"_s));

    tapRow(u"settingsRow_3_0"_s);
    chooseInSheet(1);
    QQuickItem *field = waitFor(u"placeSearchField"_s);
    QVERIFY(field);
    QVERIFY(waitUntil([&] { return field->hasActiveFocus(); }));
    field->setProperty("text", u"Lon"_s);
    QVERIFY(waitFor(u"placeSuggestion1_main"_s));
    QCOMPARE(find(u"placeSuggestion0_main"_s)->property("text").toString(), u"London"_s);
    QCOMPARE(find(u"placeSuggestion0_secondary"_s)->property("text").toString(), u"UK"_s);
    QTest::qWait(200);
    shoot(u"place_search"_s);
    click(find(u"placeSuggestion0"_s));
    QQuickItem *alertTitle = waitFor(u"alertTitle"_s);
    QVERIFY(alertTitle);
    QCOMPARE(alertTitle->property("text").toString(), trKey("Time Zone Update Required"));
    QCOMPARE(Prefs::instance().getDouble(u"TimeZoneHourDifference"_s), std::optional(5.5));
    QCOMPARE(Prefs::instance().getBool(u"isAutolocation"_s), std::optional(false));
    QCOMPARE(Prefs::instance().getString(u"Manual_Location"_s), std::optional(u"28.6139391,77.2090212"_s));
    click(waitFor(u"alertButton"_s));
    QVERIFY(waitUntil([&] { return !find(u"simpleAlert"_s); }));
    QCOMPARE(rowValue(u"settingsRow_3_0"_s), u"New Delhi, Delhi, India"_s);
}

// Without a place-search address the same page searches the shipped
// gazetteer; the chosen town sets the place, its zone and so its times.
void TestSettingsScreen::manualPlaceFromTheGazetteer_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("main");
    QTest::addColumn<QString>("secondary");
    QTest::addColumn<double>("hours");
    QTest::addColumn<QString>("position");
    QTest::addColumn<QString>("zone");
    QTest::newRow("Lahore") << u"Lahore"_s << u"Lahore"_s << u"Punjab, Pakistan"_s << 5.0 << u"31.558,74.35071"_s
                            << u"Asia/Karachi"_s;
    QTest::newRow("accent folded") << u"sao paulo"_s << u"São Paulo"_s << u"Brazil"_s << -3.0
                                   << u"-23.5475,-46.63611"_s << u"America/Sao_Paulo"_s;
    // Chosen in March, in South Australia's summer time (+10:30).
    QTest::newRow("clocks change later") << u"Adelaide"_s << u"Adelaide"_s << u"South Australia, Australia"_s
                                         << 10.5 << u"-34.92866,138.59863"_s << u"Australia/Adelaide"_s;
}

void TestSettingsScreen::manualPlaceFromTheGazetteer()
{
    QFETCH(QString, query);
    QFETCH(QString, main);
    QFETCH(QString, secondary);
    QFETCH(double, hours);
    QFETCH(QString, position);
    QFETCH(QString, zone);
    FakeAppInfo appInfo;
    QVERIFY(PlaceSearchClient::isOffline());
    openSettingsTab();
    tapRow(u"settingsRow_3_0"_s);
    chooseInSheet(1);
    QQuickItem *field = waitFor(u"placeSearchField"_s);
    QVERIFY(field);
    QVERIFY(waitUntil([&] { return field->hasActiveFocus(); }));
    field->setProperty("text", query);
    QVERIFY(waitFor(u"placeSuggestion0_main"_s));
    QCOMPARE(find(u"placeSuggestion0_main"_s)->property("text").toString(), main);
    QCOMPARE(find(u"placeSuggestion0_secondary"_s)->property("text").toString(), secondary);
    const QQuickItem *error = find(u"placeSearchError"_s);
    QVERIFY(!error || !error->isVisible());
    click(find(u"placeSuggestion0"_s));
    QQuickItem *alertTitle = waitFor(u"alertTitle"_s);
    QVERIFY(alertTitle);
    QCOMPARE(alertTitle->property("text").toString(), trKey("Time Zone Update Required"));
    QCOMPARE(Prefs::instance().getDouble(u"TimeZoneHourDifference"_s), std::optional(hours));
    QCOMPARE(Prefs::instance().getBool(u"isAutolocation"_s), std::optional(false));
    QCOMPARE(Prefs::instance().getString(u"Manual_Location"_s), std::optional(position));
    QCOMPARE(Prefs::instance().getString(u"ManualLocationTimeZone"_s), std::optional(zone));
    click(waitFor(u"alertButton"_s));
    QVERIFY(waitUntil([&] { return !find(u"simpleAlert"_s); }));
    QCOMPARE(rowValue(u"settingsRow_3_0"_s), main + u", "_s + secondary);
    // The place's own noon: Dhuhr near 12:00 on the place's clock, not the
    // device's (Riyadh, UTC+3).
    // So it stays on every date, across the place's clock changes: on 5
    // March Adelaide keeps summer time (noon an hour late), on 15 July
    // standard time (+9:30).
    const QStringList parts = position.split(u',');
    for (const QDate date : {QDate(2026, 3, 5), QDate(2026, 7, 15)}) {
        const QStringList times = PrayerSettings::timesFor(date, parts[0].toDouble(), parts[1].toDouble());
        const bool summerTime = zone == u"Australia/Adelaide"_s && date.month() == 3;
        const QTime dhuhr = QTime::fromString(times.value(2), u"HH:mm"_s).addSecs(summerTime ? -3600 : 0);
        QVERIFY2(dhuhr >= QTime(11, 40) && dhuhr <= QTime(12, 40), qPrintable(date.toString() + times.join(u' ')));
    }
}

SUMAVEL_TEST_MAIN(TestSettingsScreen)
#include "tst_settings_screen.moc"
