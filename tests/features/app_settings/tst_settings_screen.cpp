// The settings tab headless, in the root application with the start-up's
// listeners in place: a calculation method picked on the tab reaches the
// store, analytics and every settingsStored listener in order; each picker
// shows its value again after a restart. Any warning fails the test.
#include "fakes/fake_clock.h"
#include "fakes/fake_host_channels.h"
#include "fakes/fake_location_provider.h"
#include "fakes/fake_platform.h"
#include "fakes/quick_support.h"
#include "fakes/test_support.h"
#include "settings_fakes.h"

#include "app/app_main.h"
#include "app/app_root.h"
#include "core/navigation/app_routes.h"
#include "core/l10n.h"
#include "core/prayer_settings.h"
#include "core/prefs.h"
#include "features/app_settings/settings_screen_state.h"
#include "screens/screen_pages.h"
#include "services/notification_service.h"
#include "services/notification_tap.h"
#include "services/pending_route.h"

#include <QAbstractItemModel>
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
    void cancelledSheetWritesNothing();
    void timeFormatReschedulesTwice();
    void laterRowsOpenTheirRoutes();
    void everyPickerShowsItsValueAfterRestart();

private:
    void load();
    void openSettingsTab();
    QQuickItem *find(const QString &name) const;
    QQuickItem *waitFor(const QString &name, int timeoutMs = 5000) const;
    // Scrolls the settings list until the row is on screen.
    QQuickItem *reveal(const QString &rowName);
    void click(QQuickItem *item);
    void tapRow(const QString &rowName);
    void chooseInSheet(int position);
    QString rowValue(const QString &rowName);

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
    m_analytics = std::make_unique<RecordingAnalytics>();
    m_notes = std::make_unique<CountingNotifications>();
    m_notes->zoneName = u"Asia/Riyadh"_s;
    m_location = std::make_unique<FakeLocationProvider>();
    // A place chosen by hand: Makkah, UTC+3.
    Prefs::instance().setBool(u"isAutolocation"_s, false);
    Prefs::instance().setString(u"Manual_Location"_s, u"21.4225,39.8262"_s);
    Prefs::instance().setDouble(u"TimeZoneHourDifference"_s, 3.0);
    Prefs::instance().setString(u"ManualLocationAddress"_s, u"Makkah"_s);
    AppRoot::instance().setHomeShown(false);
    NotificationTap::tapped().take();
    PendingRoute::pending().take();
    Prefs::instance().setIntroShown();
}

void TestSettingsScreen::cleanup()
{
    m_view.reset();
    m_location.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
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
    const auto shownPlaceholder = [&](const QString &route) {
        QList<QQuickItem *> pages;
        collect(m_view->rootObject(), u"placeholderScreen"_s, &pages);
        for (QQuickItem *page : pages) {
            if (shown(page) && page->property("name").toString() == route)
                return page;
        }
        return static_cast<QQuickItem *>(nullptr);
    };

    // The information button pushes its page over the tab bar.
    click(find(u"settingsInfoButton"_s));
    QVERIFY(waitUntil([&] { return shownPlaceholder(u"info"_s) != nullptr; }));
    QVERIFY(waitUntil([&] { return !find(u"tabBar"_s); }));
    QList<QQuickItem *> back;
    collect(shownPlaceholder(u"info"_s), u"backButton"_s, &back);
    QVERIFY(!back.isEmpty());
    click(back.first());
    QVERIFY(waitUntil([&] { return find(u"tabBar"_s) != nullptr && !shownPlaceholder(u"info"_s); }));

    // The theme row presents the theme colour page over everything.
    tapRow(u"settingsRow_0_0"_s);
    QVERIFY(waitUntil([&] { return shownPlaceholder(u"themeColor"_s) != nullptr; }));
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
    m_view.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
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

QTEST_MAIN(TestSettingsScreen)
#include "tst_settings_screen.moc"
