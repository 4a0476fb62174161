/*
 * Drives the widget's controller with a fixed clock, a fake position source and an app group
 * written by the test, and compares the rows it shows. The controller gets its position from a
 * real location manager. The usual path is to write the group, set the clock, load the view and
 * grant the permission, after which the rows can be read. A later change of group or clock shows
 * once viewWillAppear() runs. The last two tests put the QML view on top and check what is drawn,
 * what a touch opens and when the host makes the widget appear.
 */
#include "fakes/test_main.h"
#include "device_time.h"
#include "fakes/fake_position_source.h"
#include "glance_fixture.h"
#include "location_manager.h"
#include "today_view_controller.h"
#include "widget_host.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QtTest>

namespace {
const QTimeZone kLondonZone("Europe/London");
const QGeoCoordinate kLondon(51.5, -0.12);
const QStringList kNames{"Fajr", "Dhuhr", "Asr", "Maghrib", "Isha"};
// The times for 5 March 2026 under firstRunGroup(). They are in winter time, and most tests
// compare against them.
const QStringList kLondonTimes{"04:46", "12:12", "15:09", "17:48", "19:32"};

// The host's app group after a first run of the app: Muslim World League,
// Shafii, angle-based high latitudes, 24-hour, notifications on with sound
// for Fajr, Asr and Isha, automatic location.
QVariantHash firstRunGroup()
{
    // Tests copy this group and change the few keys they are about. The types matter: a switch is
    // a bool and a choice a qint64, and a switch stored as a number is not taken as on (see
    // soundIcons_data).
    return {{"Selected_Calculation_Method", qint64(3)}, {"Selected_Juristic_Method", qint64(0)},
            {"Selected_Adjust_Method", qint64(2)},      {"Selected_Time_Format_Method", qint64(0)},
            {"Selected_Daylight_Saving_Time", qint64(0)}, {"Selected_Prayer_Notification_On_or_Off", true},
            {"Fajr", true}, {"Dhuhr", false}, {"Asr", true}, {"Maghrib", false}, {"Isha", true},
            {"isAutolocation", true}, {"ThemeColorValue", qint64(0xFF00A36C)}};
}

// Searches depth first and returns the first item of that name, or nullptr. It follows the visual
// children, which also include items made by a Repeater; these need not be QObject children of the
// root.
QQuickItem *findItem(QQuickItem *root, const QString &name)
{
    if (root->objectName() == name)
        return root;
    for (QQuickItem *child : root->childItems())
        if (QQuickItem *found = findItem(child, name))
            return found;
    return nullptr;
}

void setClock(QDate date, QTime time)
{
    // Fixes both the moment and the device's zone, so that neither the date nor the zone of the
    // machine affects a result.
    companion::DeviceTime::fix(QDateTime(date, time, kLondonZone), kLondonZone);
}
} // namespace

// The widget: today's five times at the source's position under the app
// group's settings, the next prayer, the sound icons, the view and a touch.
class TestGlanceWidget : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void showsTodaysTimesWithTheNextPrayer();
    void nextPrayer_data();
    void nextPrayer();
    void aTimeThatDoesNotExistIsNeverNext();
    void soundIcons_data();
    void soundIcons();
    void daylightSavingChoice_data();
    void daylightSavingChoice();
    void timeFormats_data();
    void timeFormats();
    void noPositionShowsNothing();
    void manualPlaceAtEveryRefresh();
    void manualPlaceFollowsItsZone_data();
    void manualPlaceFollowsItsZone();
    void appGroupIsReadAtEveryRefresh();
    void wholeRealsReadAsIntegers();
    void touchOpensTheApp();
    void widgetHostStandIn();
    void viewShowsTheRows();

private:
    // Loads the view, grants the permission with the device at position.
    void start(const QGeoCoordinate &position = kLondon);
    QStringList shownTimes() const;

    std::unique_ptr<GlanceFixture> m_stores;
    std::unique_ptr<FakePositionSource> m_source;
    std::unique_ptr<LocationManager> m_manager;
    std::unique_ptr<RecordingUrlOpener> m_opener;
    std::unique_ptr<TodayViewController> m_widget;
};

// Prepares stores, source and clock, but neither manager nor widget: a test can still rewrite the
// group or move the clock before it builds them.
void TestGlanceWidget::init()
{
    m_stores = std::make_unique<GlanceFixture>();
    QVERIFY(m_stores->writeGroup(firstRunGroup()));
    m_source = std::make_unique<FakePositionSource>();
    m_opener = std::make_unique<RecordingUrlOpener>();
    // 13:00 lies between Dhuhr at 12:12 and Asr at 15:09, so row 2 is next unless a test moves the
    // clock.
    setClock(QDate(2026, 3, 5), QTime(13, 0));
}

void TestGlanceWidget::cleanup()
{
    // Taken down from user to used: the widget reaches the manager and the opener, and the manager
    // points to the source.
    m_widget.reset();
    m_manager.reset();
    m_source.reset();
    m_opener.reset();
    m_stores.reset();
    // The fixed clock is not owned by a member, so it has to be released here or it would last
    // into the next test.
    companion::DeviceTime::release();
}

void TestGlanceWidget::start(const QGeoCoordinate &position)
{
    m_manager = std::make_unique<LocationManager>(m_source.get(), m_stores->group, m_stores->own);
    // The widget gets a function that returns the manager, not the manager itself. The function
    // dereferences m_manager, which must therefore exist whenever the widget asks.
    m_widget = std::make_unique<TodayViewController>(m_stores->group, m_stores->own, m_opener.get(),
                                                     [this]() -> LocationManager & { return *m_manager; });
    m_widget->viewDidLoad();
    // Set before the permission is sent, because granting it calls the listener at once, and the
    // listener takes what the source knows at that moment.
    m_source->latest = QGeoPositionInfo(position, QDateTime::currentDateTimeUtc());
    m_source->sendAuthorization(PositionSource::Authorization::AuthorizedWhenInUse);
}

QStringList TestGlanceWidget::shownTimes() const
{
    QStringList out;
    // Rows 0 to 4 are Fajr, Dhuhr, Asr, Maghrib and Isha, the order of kNames.
    for (int i = 0; i < 5; ++i)
        out << m_widget->rows()->row(i).time;
    return out;
}

void TestGlanceWidget::showsTodaysTimesWithTheNextPrayer()
{
    for (int i = 0; i < 5; ++i)
        QTest::ignoreMessage(QtInfoMsg,
                             qPrintable(QStringLiteral("Lable <Text: lblTime%1; text = '%2'>").arg(kNames[i], kLondonTimes[i])));
    // Registered twice because one registration takes one message, and a granted permission logs
    // two lines that begin this way.
    QTest::ignoreMessage(QtInfoMsg, QRegularExpression("^authorized"));
    QTest::ignoreMessage(QtInfoMsg, QRegularExpression("^authorized"));
    start();
    QCOMPARE(shownTimes(), kLondonTimes);
    QCOMPARE(m_widget->nextPrayerRow(), 2);
    // Holds the times already past, in order. At 13:00 these are 04:46 and 12:12, so the next row
    // is 2.
    QCOMPARE(m_widget->arrPrayerComplete(), QStringList({"04:46", "12:12"}));
    for (int i = 0; i < 5; ++i)
        QCOMPARE(m_widget->rows()->row(i).next, i == 2);
    // The stored number is read as ARGB, with the alpha value in the highest byte.
    QCOMPARE(m_widget->themeColor(), QColor::fromRgba(0xFF00A36C));
}

// An app group written by an earlier version (or the legacy import) keeps
// numbers as reals: the widget reads them as App does.
void TestGlanceWidget::wholeRealsReadAsIntegers()
{
    QVariantHash group = firstRunGroup();
    group.insert("Selected_Calculation_Method", 4.0);
    group.insert("Selected_Time_Format_Method", 1.5);
    QVERIFY(m_stores->writeGroup(group));
    // Reads the store directly; no widget is built here. 4.0 is a whole number and becomes 4,
    // while an absent number would give no hint of this conversion.
    const GlanceStore::Values values = m_stores->group.read();
    QCOMPARE(values.integer("Selected_Calculation_Method"), qint64(4));
    QCOMPARE(values.integer("Selected_Juristic_Method"), qint64(0));
    QCOMPARE(values.integer("Selected_Time_Format_Method"), qint64(0)); // not a whole number
}

void TestGlanceWidget::nextPrayer_data()
{
    QTest::addColumn<QGeoCoordinate>("position");
    QTest::addColumn<QTime>("clock");
    QTest::addColumn<int>("next");
    // West of London, Dhuhr falls at 13:05.
    const QGeoCoordinate west(51.5, -13.37);
    // Times are compared by the minute: at 13:05:59 Dhuhr is still next, and from 13:06 on it is
    // Asr.
    QTest::newRow("at Dhuhr's minute") << west << QTime(13, 5, 59) << 1;
    QTest::newRow("a minute after Dhuhr") << west << QTime(13, 6) << 2;
    QTest::newRow("before Fajr") << kLondon << QTime(3, 0) << 0;
    QTest::newRow("at Fajr") << kLondon << QTime(4, 46) << 0;
    // After Isha at 19:32 no row is next. The widget does not go on to tomorrow's Fajr, and -1
    // stands for none.
    QTest::newRow("after Isha") << kLondon << QTime(19, 33) << -1;
    QTest::newRow("midnight") << kLondon << QTime(0, 0) << 0;
}

void TestGlanceWidget::nextPrayer()
{
    QFETCH(QGeoCoordinate, position);
    QFETCH(QTime, clock);
    QFETCH(int, next);
    setClock(QDate(2026, 3, 5), clock);
    start(position);
    // Confirms the premise of the western rows. If Dhuhr were not at 13:05, their clock times
    // would test nothing.
    if (position != kLondon)
        QCOMPARE(m_widget->arrPrayerTimes().at(1), QStringLiteral("13:05"));
    QCOMPARE(m_widget->nextPrayerRow(), next);
    // The flag on the rows must agree with nextPrayerRow(); with -1 no row may carry it.
    for (int i = 0; i < 5; ++i)
        QCOMPARE(m_widget->rows()->row(i).next, i == next);
}

void TestGlanceWidget::aTimeThatDoesNotExistIsNeverNext()
{
    // Polar night at Longyearbyen: the sun stays below the horizon, so Asr
    // and Maghrib cannot be computed; Isha follows Dhuhr in the afternoon.
    QVariantHash group = firstRunGroup();
    // Replaces the angle-based choice for high latitudes, so that the times that cannot be
    // computed stay "-----".
    group.insert("Selected_Adjust_Method", qint64(0));
    QVERIFY(m_stores->writeGroup(group));
    setClock(QDate(2026, 12, 16), QTime(13, 0));
    start(QGeoCoordinate(78.22, 15.65));
    const QStringList times = m_widget->arrPrayerTimes();
    QCOMPARE(times.at(2), QStringLiteral("-----"));
    QCOMPARE(times.at(3), QStringLiteral("-----"));
    // Only the side of 13:00 matters for the two times that exist, so they are not pinned to exact
    // minutes.
    QVERIFY(QTime::fromString(times.at(1), "HH:mm") < QTime(13, 0));
    QVERIFY(QTime::fromString(times.at(4), "HH:mm") > QTime(13, 0));
    // Dhuhr is past and rows 2 and 3 have no time, so the search passes over them to Isha in row
    // 4.
    QCOMPARE(m_widget->nextPrayerRow(), 4);
    // A missing time is not counted as past either: the list has two entries, not four.
    QCOMPARE(m_widget->arrPrayerComplete(), QStringList({times.at(0), times.at(1)}));
    setClock(QDate(2026, 12, 16), QTime(23, 0));
    // Appearing again is enough for the new clock to count; the widget is not rebuilt.
    m_widget->viewWillAppear();
    QCOMPARE(m_widget->nextPrayerRow(), -1);
    QCOMPARE(m_widget->arrPrayerComplete(), QStringList({times.at(0), times.at(1), times.at(4)}));
}

void TestGlanceWidget::soundIcons_data()
{
    QTest::addColumn<QVariant>("notifications"); // invalid: absent
    QTest::addColumn<QStringList>("icons");
    const QString on = "icon_Sound_On", off = "icon_Sound_Off";
    // With notifications on, the icon follows the prayer's own switch, and in the first-run group
    // those of Fajr, Asr and Isha are on.
    QTest::newRow("on") << QVariant(true) << QStringList{on, off, on, off, on};
    // The common switch outranks the five single ones. Absent or of another type, such as the
    // number 1, it counts as off.
    QTest::newRow("off") << QVariant(false) << QStringList{off, off, off, off, off};
    QTest::newRow("absent") << QVariant() << QStringList{off, off, off, off, off};
    QTest::newRow("of another type") << QVariant(qint64(1)) << QStringList{off, off, off, off, off};
}

void TestGlanceWidget::soundIcons()
{
    QFETCH(QVariant, notifications);
    QFETCH(QStringList, icons);
    QVariantHash group = firstRunGroup();
    // Removed first, so that the "absent" row really has no such key.
    group.remove("Selected_Prayer_Notification_On_or_Off");
    if (notifications.isValid())
        group.insert("Selected_Prayer_Notification_On_or_Off", notifications);
    QVERIFY(m_stores->writeGroup(group));
    start();
    QStringList shown;
    for (int i = 0; i < 5; ++i)
        shown << m_widget->rows()->row(i).soundIcon;
    QCOMPARE(shown, icons);
}

// 0 leaves the times alone, 1 shows them an hour earlier and the other values tried, 2, 5 and -1,
// an hour later. Fajr at 04:46 becomes 03:46 or 05:46.
void TestGlanceWidget::daylightSavingChoice_data()
{
    QTest::addColumn<qint64>("choice");
    QTest::addColumn<QStringList>("times");
    const QStringList earlier{"03:46", "11:12", "14:09", "16:48", "18:32"};
    const QStringList later{"05:46", "13:12", "16:09", "18:48", "20:32"};
    QTest::newRow("0") << qint64(0) << kLondonTimes;
    QTest::newRow("1") << qint64(1) << earlier;
    QTest::newRow("2") << qint64(2) << later;
    QTest::newRow("5") << qint64(5) << later;
    QTest::newRow("-1") << qint64(-1) << later;
}

void TestGlanceWidget::daylightSavingChoice()
{
    QFETCH(qint64, choice);
    QFETCH(QStringList, times);
    QVariantHash group = firstRunGroup();
    group.insert("Selected_Daylight_Saving_Time", choice);
    QVERIFY(m_stores->writeGroup(group));
    start();
    QCOMPARE(shownTimes(), times);
}

void TestGlanceWidget::timeFormats_data()
{
    QTest::addColumn<qint64>("format");
    QTest::addColumn<QStringList>("times");
    QTest::newRow("24-hour") << qint64(0) << kLondonTimes;
    QTest::newRow("12-hour") << qint64(1) << QStringList{"04:46 AM", "12:12 PM", "03:09 PM", "05:48 PM", "07:32 PM"};
    QTest::newRow("12-hour without suffix") << qint64(2) << QStringList{"04:46", "12:12", "03:09", "05:48", "07:32"};
    // Minutes become a fraction of the hour: 04:46 is 4 + 46/60 = 4.77, and 15:09 is 15.15.
    QTest::newRow("decimal hours") << qint64(3) << QStringList{"4.77", "12.20", "15.15", "17.80", "19.53"};
    // A format beyond the known ones falls back to 24-hour times.
    QTest::newRow("out of range") << qint64(4) << kLondonTimes;
}

void TestGlanceWidget::timeFormats()
{
    QFETCH(qint64, format);
    QFETCH(QStringList, times);
    QVariantHash group = firstRunGroup();
    group.insert("Selected_Time_Format_Method", format);
    QVERIFY(m_stores->writeGroup(group));
    start();
    QCOMPARE(shownTimes(), times);
    // The next prayer is still found from 24-hour times.
    QCOMPARE(m_widget->nextPrayerRow(), 2);
}

void TestGlanceWidget::noPositionShowsNothing()
{
    // Built by hand, because start() would give the device a position and grant the permission.
    m_manager = std::make_unique<LocationManager>(m_source.get(), m_stores->group, m_stores->own);
    m_widget = std::make_unique<TodayViewController>(m_stores->group, m_stores->own, m_opener.get(),
                                                     [this]() -> LocationManager & { return *m_manager; });
    m_widget->viewDidLoad();
    QTest::ignoreMessage(QtInfoMsg, "user tap 'disallow' on the permission dialog, cant get location data");
    m_source->sendAuthorization(PositionSource::Authorization::Denied);
    m_widget->viewWillAppear();
    // The manager falls back to the Kaaba when it has no position, but the widget does not show
    // times for it: its location stays at 0, 0 and the rows stay empty, also after another
    // appearance.
    QCOMPARE(m_widget->location(), QGeoCoordinate(0, 0));
    QCOMPARE(shownTimes(), QStringList({"", "", "", "", ""}));
    QCOMPARE(m_widget->nextPrayerRow(), -1);
}

void TestGlanceWidget::manualPlaceAtEveryRefresh()
{
    QVariantHash group = firstRunGroup();
    group.insert("isAutolocation", false);
    group.insert("Manual_Location", R"({"lat":48.85,"long":2.35})");
    QVERIFY(m_stores->writeGroup(group));
    // These are on the clock of the London device, as the group stores no offset for the place.
    // Paris lies 2.47 degrees further east, about 10 minutes, so Dhuhr falls at 12:02 instead of
    // 12:12.
    const QStringList paris{"04:40", "12:02", "15:03", "17:40", "19:19"};
    m_manager = std::make_unique<LocationManager>(m_source.get(), m_stores->group, m_stores->own);
    m_widget = std::make_unique<TodayViewController>(m_stores->group, m_stores->own, m_opener.get(),
                                                     [this]() -> LocationManager & { return *m_manager; });
    // The manual place is there from the view's load on...
    m_widget->viewDidLoad();
    QCOMPARE(shownTimes(), paris);
    // ...and stays with the permission, with every fix and every appearance.
    m_source->latest = QGeoPositionInfo(kLondon, QDateTime::currentDateTimeUtc());
    m_source->sendAuthorization(PositionSource::Authorization::AuthorizedWhenInUse);
    QCOMPARE(shownTimes(), paris);
    m_source->sendFixes({kLondon});
    QCOMPARE(shownTimes(), paris);
    m_widget->viewWillAppear();
    QCOMPARE(shownTimes(), paris);
    // A usable manual place must not be switched to automatic location by all these refreshes.
    QCOMPARE(m_stores->groupValues().value("isAutolocation"), QVariant(false));
}

void TestGlanceWidget::manualPlaceFollowsItsZone_data()
{
    QTest::addColumn<QVariant>("zone");
    QTest::addColumn<QStringList>("times");
    // Nashville chosen in winter (-6 stored), shown on 15 July 2027 on a
    // device in London. The engine's Python reference ("one 2027 7 15
    // 36.16589 -86.78444 -5 3 0 2") gives these times on Central Daylight
    // Time; without a zone the stored offset stands, an hour earlier.
    const QStringList daylight{"03:56", "12:53", "16:43", "20:05", "21:43"};
    // One hour earlier in each row than with the zone: in July Chicago is at -5, while the stored
    // winter offset is -6, so Dhuhr reads 11:53 instead of 12:53.
    const QStringList fixed{"02:56", "11:53", "15:43", "19:05", "20:43"};
    QTest::newRow("with its zone") << QVariant(QStringLiteral("America/Chicago")) << daylight;
    QTest::newRow("zone unknown here") << QVariant(QStringLiteral("Nowhere/Atlantis")) << fixed;
    QTest::newRow("none stored") << QVariant() << fixed;
}

void TestGlanceWidget::manualPlaceFollowsItsZone()
{
    QFETCH(QVariant, zone);
    QFETCH(QStringList, times);
    setClock(QDate(2027, 7, 15), QTime(1, 0));
    QVariantHash group = firstRunGroup();
    group.insert("isAutolocation", false);
    group.insert("Manual_Location", R"({"lat":36.16589,"long":-86.78444})");
    // The offset chosen with the place. It applies when the zone is absent or unknown on this
    // device.
    group.insert("TimeZoneHourDifference", -6.0);
    if (zone.isValid())
        group.insert("ManualLocationTimeZone", zone);
    QVERIFY(m_stores->writeGroup(group));
    m_manager = std::make_unique<LocationManager>(m_source.get(), m_stores->group, m_stores->own);
    m_widget = std::make_unique<TodayViewController>(m_stores->group, m_stores->own, m_opener.get(),
                                                     [this]() -> LocationManager & { return *m_manager; });
    // Only the unknown zone is expected to warn. The expectation has to be registered before
    // viewDidLoad(), which computes the times.
    if (zone.toString().startsWith(QLatin1String("Nowhere")))
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^TodayViewController: unknown zone"));
    m_widget->viewDidLoad();
    QCOMPARE(shownTimes(), times);
}

void TestGlanceWidget::appGroupIsReadAtEveryRefresh()
{
    start();
    QCOMPARE(shownTimes(), kLondonTimes);
    QVariantHash group = firstRunGroup();
    group.insert("Selected_Time_Format_Method", qint64(1));
    group.insert("ThemeColorValue", QString("green")); // of another type: the default theme
    // This write also keeps the previous group as the last good copy, which the damaged file below
    // falls back to.
    QVERIFY(m_stores->writeGroup(group));
    m_widget->viewWillAppear();
    QCOMPARE(shownTimes().at(4), QStringLiteral("07:32 PM"));
    QCOMPARE(m_widget->themeColor(), TodayViewController::defaultThemeColor());
    // An unreadable app group reads as its last good version, the group
    // written before this one (24-hour times, Fajr's sound on)...
    QFile file(m_stores->group.path());
    // WriteOnly empties the file first, so only the broken JSON is left.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("{\"format\": ");
    file.close();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^GlanceStore: "));
    m_widget->viewWillAppear();
    QCOMPARE(shownTimes(), kLondonTimes);
    QCOMPARE(m_widget->rows()->row(0).soundIcon, QStringLiteral("icon_Sound_On"));
    // ...and without one as empty: the defaults of absent keys.
    QVERIFY(QFile::remove(m_stores->group.path() + QStringLiteral(".1")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The damaged text differs from the earlier one, and a new warning is expected for it.
    file.write("{\"format\": \"x");
    file.close();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^GlanceStore: "));
    m_widget->viewWillAppear();
    // With no group at all the notification switch is absent, so even Fajr's icon is off.
    QCOMPARE(m_widget->rows()->row(0).soundIcon, QStringLiteral("icon_Sound_Off"));
}

void TestGlanceWidget::touchOpensTheApp()
{
    start();
    m_widget->touchesBegan();
    QCOMPARE(m_opener->opened.size(), 1);
    // QUrl lower-cases the scheme.
    QCOMPARE(m_opener->opened.at(0).toString().compare("OpenVelquorMini://", Qt::CaseInsensitive), 0);
    bool answered = false;
    // The answer has to come before widgetPerformUpdate() returns, since the flag is checked right
    // after it.
    m_widget->widgetPerformUpdate([&](TodayViewController::UpdateResult r) {
        answered = r == TodayViewController::UpdateResult::NewData;
    });
    QVERIFY(answered);
}

void TestGlanceWidget::widgetHostStandIn()
{
    setClock(QDate(2026, 3, 5), QTime(13, 0, 59, 900));
    // At 13:00:59.900 the next full minute is 100 ms away, so the minute timer fires soon and the
    // test need not wait long.
    QCOMPARE(WidgetHost::msecsToNextMinute(), 100);
    m_manager = std::make_unique<LocationManager>(m_source.get(), m_stores->group, m_stores->own);
    m_widget = std::make_unique<TodayViewController>(m_stores->group, m_stores->own, m_opener.get(),
                                                     [this]() -> LocationManager & { return *m_manager; });
    QQuickView view;
    // Initial properties have to be set before setSource(), which creates the root item. The cast
    // makes the variant hold a QObject pointer.
    view.setInitialProperties({{"widget", QVariant::fromValue(static_cast<QObject *>(m_widget.get()))}});
    view.setSource(QUrl("qrc:/glance/GlanceView.qml"));
    QCOMPARE(view.status(), QQuickView::Ready);
    WidgetHost host(&view, m_widget.get());
    host.start();
    // Starting the host is not an appearance; the window has to be shown first.
    QCOMPARE(host.appearances(), 0);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // A window may be exposed more than once, so the number is taken as a base for the next step
    // and not fixed at 1.
    QTRY_VERIFY(host.appearances() >= 1);
    const int exposed = host.appearances();
    // The full minute of the device clock makes it appear again.
    QTRY_COMPARE_WITH_TIMEOUT(host.appearances(), exposed + 1, 30000);
    // The touch waits for a frame. The window may already have drawn its frames, so update() asks
    // for another one.
    host.touchAfterFirstFrame();
    view.update();
    QTRY_COMPARE(m_opener->opened.size(), 1);
}

void TestGlanceWidget::viewShowsTheRows()
{
    // Checks the view against the same rows and times as the controller tests, down to the font
    // and icon of each row.
    QVariantHash group = firstRunGroup();
    QVERIFY(m_stores->writeGroup(group));
    start();
    QQuickView view;
    view.setInitialProperties({{"widget", QVariant::fromValue(static_cast<QObject *>(m_widget.get()))}});
    view.setSource(QUrl("qrc:/glance/GlanceView.qml"));
    QCOMPARE(view.status(), QQuickView::Ready);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QCOMPARE(view.width(), 360);
    QCOMPARE(view.height(), 180);
    QQuickItem *root = view.rootObject();
    for (int i = 0; i < 5; ++i) {
        // The view names its items after the prayers, for example lblTimeAsr, and the lookup
        // depends on these names.
        auto *time = findItem(root, "lblTime" + kNames[i]);
        auto *title = findItem(root, "lblTitle" + kNames[i]);
        auto *icon = findItem(root, "imgSound" + kNames[i]);
        QVERIFY(time && title && icon);
        QCOMPARE(time->property("text").toString(), kLondonTimes[i]);
        QCOMPARE(title->property("text").toString(), kNames[i]);
        // Only the next prayer, row 2, is set in Medium, in both its title and its time.
        const int weight = i == 2 ? QFont::Medium : QFont::Normal;
        QCOMPARE(time->property("font").value<QFont>().weight(), weight);
        QCOMPARE(title->property("font").value<QFont>().weight(), weight);
        // The size must be the same in all rows, so the emphasis comes from the weight alone.
        QCOMPARE(time->property("font").value<QFont>().pixelSize(), findItem(root, "lblTimeFajr")->property("font").value<QFont>().pixelSize());
        QCOMPARE(icon->property("status").toInt(), 1); // Image.Ready: the drawing is there
        // Even rows are Fajr, Asr and Isha, the ones whose sound is on in the first-run group.
        QCOMPARE(icon->property("iconName").toString(),
                 i % 2 == 0 ? QStringLiteral("icon_Sound_On") : QStringLiteral("icon_Sound_Off"));
    }
    // A touch anywhere opens the application.
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(100, 90));
    QCOMPARE(m_opener->opened.size(), 1);
    // When Asr passes, its row loses the emphasis.
    setClock(QDate(2026, 3, 5), QTime(15, 10));
    m_widget->viewWillAppear();
    QCOMPARE(findItem(root, "lblTimeAsr")->property("font").value<QFont>().weight(), int(QFont::Normal));
    QCOMPARE(findItem(root, "lblTimeMaghrib")->property("font").value<QFont>().weight(), int(QFont::Medium));
}

// QQuickView needs a QGuiApplication, which is why this is not the GUILESS main.
SUMAVEL_TEST_MAIN(TestGlanceWidget)
#include "tst_glance_widget.moc"
