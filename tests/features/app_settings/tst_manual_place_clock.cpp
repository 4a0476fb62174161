// A place chosen by hand keeps its own clock: chosen on one date, its times
// on dates on both sides of each of its zone's changes in the coming year
// are the engine's with the offset the place's clock shows on that day
// (written out below from the zone rules, not read from the time-zone
// database), on the prayer page, in the monthly and Ramadan tables, in the
// reminders scheduled ahead, and in what the widget and the watch are
// handed. A place stored by an earlier version, with its offset only, takes
// its town's zone where the offset belongs to it.
#include "fakes/test_main.h"
#include "app/app_main.h"
#include "core/location_service.h"
#include "core/prayer_settings.h"
#include "core/prefs.h"
#include "features/app_settings/location_settings.h"
#include "features/app_settings/place_search_client.h"
#include "features/prayer/monthly_prayer_timings_screen.h"
#include "features/prayer/prayer_calc.h"
#include "features/prayer/prayer_timings_state.h"
#include "features/prayer/ramadan_timings_screen.h"
#include "fakes/fake_clock.h"
#include "fakes/fake_host_channels.h"
#include "fakes/fake_location_provider.h"
#include "fakes/fake_platform.h"
#include "fakes/log_capture.h"
#include "fakes/test_support.h"
#include "platform/desktop/gazetteer.h"
#include "services/notification_service.h"
#include "services/widget_bridge.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

QCoro::Task<void> nothing() { co_return; }

// Waits for every notification job queued so far.
void drain() { QCoro::waitFor(NotificationService::_enqueue(&nothing)); }

void answerWidgets(FakeHostChannels &channels)
{
    for (const char *method : {"updateWidgetData", "updateLocation", "setThemeColor", "syncSettings",
                               "sendDataToWatch", "savePrayerTimes"})
        channels.answer(u"sumavel/widgets"_s, QString::fromLatin1(method), QVariant());
}

// The gazetteer's town at a position, as the place search hands it over.
std::optional<PickedPlace> townAt(double latitude, double longitude)
{
    const int index = Gazetteer::shared().nearestIndex(latitude, longitude, 20000);
    if (index < 0)
        return std::nullopt;
    return PlaceSearchClient::offlineDetails(u"town:"_s + QString::number(index));
}

// The seven times of the engine at a fixed offset, the offset the place's
// clock shows that day (the engine itself is checked against its Python
// reference elsewhere).
QStringList expectedTimes(const QDate &date, const PickedPlace &place, double hours)
{
    const PrayTime engine(CalculationMethod::mwl, JuristicMethod::shafii, AdjustMethodHigherLatitude::angleBased);
    return engine.prayerTimesDate(date, place.latitude, place.longitude, hours);
}

QString identifierOf(const NotificationRequest &r)
{
    return QJsonDocument::fromJson(r.payload.toUtf8()).object().value(u"identifier"_s).toString();
}

void firstLaunchSettings()
{
    PrayerSettings::setCalculationMethod(3);
    PrayerSettings::setJuristicMethod(0);
    PrayerSettings::setAdjustMethod(2);
    PrayerSettings::setTimeFormatMethod(0);
    for (const QString &name : {u"Fajr"_s, u"Dhuhr"_s, u"Asr"_s, u"Maghrib"_s, u"Isha"_s})
        Prefs::instance().setBool(name, true);
}

// A device in Chicago on 18 December 2026 after a first launch, and the
// gazetteer's Nashville.
struct NashvilleInDecember
{
    QTimeZone device{"America/Chicago"};
    TestDataDir dir;
    FakeClock clock{QDateTime(QDate(2026, 12, 18), QTime(10, 0), device), device};
    FakeHostChannels channels;
    std::optional<PickedPlace> nashville;

    NashvilleInDecember()
    {
        answerWidgets(channels);
        firstLaunchSettings();
        nashville = townAt(36.16589, -86.78444);
    }
};

} // namespace

class TestManualPlaceClock : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void timesFollowThePlaceClockAcrossItsChanges_data();
    void timesFollowThePlaceClockAcrossItsChanges();
    void aPlaceWithoutAZoneKeepsItsOffset();
    void earlierVersionsPlaceTakesItsTownsZone_data();
    void earlierVersionsPlaceTakesItsTownsZone();
    void unknownZoneFallsBackToTheStoredOffset();
};

void TestManualPlaceClock::init()
{
    NotificationService::_resetForTest();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    QVERIFY(!Gazetteer::shared().isEmpty());
}

void TestManualPlaceClock::cleanup()
{
    drain();
    NotificationService::_resetForTest();
}

void TestManualPlaceClock::timesFollowThePlaceClockAcrossItsChanges_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("longitude");
    QTest::addColumn<QDate>("before");
    QTest::addColumn<double>("hoursBefore");
    QTest::addColumn<QDate>("after");
    QTest::addColumn<double>("hoursAfter");
    // Every place is chosen on 18 December 2026, on a device set to its zone.
    // Clocks change: in the United States and Canada on 14 March and 7
    // November 2027; in South Australia on 4 April and 3 October 2027 (half
    // hours); in the United Kingdom on 28 March and 31 October 2027; in
    // Morocco back to UTC for Ramadan from 7 February to 14 March 2027; in
    // Egypt on 30 April and 28 October 2027.
    const QByteArray chicago("America/Chicago");
    QTest::newRow("Nashville, spring") << chicago << 36.16589 << -86.78444 << QDate(2027, 3, 13) << -6.0
                                       << QDate(2027, 3, 15) << -5.0;
    QTest::newRow("Nashville, autumn") << chicago << 36.16589 << -86.78444 << QDate(2027, 11, 6) << -5.0
                                       << QDate(2027, 11, 8) << -6.0;
    const QByteArray adelaide("Australia/Adelaide");
    QTest::newRow("Adelaide, April") << adelaide << -34.92866 << 138.59863 << QDate(2027, 4, 3) << 10.5
                                     << QDate(2027, 4, 5) << 9.5;
    QTest::newRow("Adelaide, October") << adelaide << -34.92866 << 138.59863 << QDate(2027, 10, 2) << 9.5
                                       << QDate(2027, 10, 4) << 10.5;
    const QByteArray stJohns("America/St_Johns");
    QTest::newRow("St. John's, spring") << stJohns << 47.56494 << -52.70931 << QDate(2027, 3, 13) << -3.5
                                        << QDate(2027, 3, 15) << -2.5;
    const QByteArray london("Europe/London");
    QTest::newRow("London, spring") << london << 51.50853 << -0.12574 << QDate(2027, 3, 27) << 0.0
                                    << QDate(2027, 3, 29) << 1.0;
    QTest::newRow("London, autumn") << london << 51.50853 << -0.12574 << QDate(2027, 10, 30) << 1.0
                                    << QDate(2027, 11, 1) << 0.0;
    const QByteArray casablanca("Africa/Casablanca");
    QTest::newRow("Casablanca, into Ramadan") << casablanca << 33.58831 << -7.61138 << QDate(2027, 2, 6) << 1.0
                                              << QDate(2027, 2, 8) << 0.0;
    QTest::newRow("Casablanca, after Ramadan") << casablanca << 33.58831 << -7.61138 << QDate(2027, 3, 13) << 0.0
                                               << QDate(2027, 3, 15) << 1.0;
    const QByteArray cairo("Africa/Cairo");
    QTest::newRow("Cairo, summer") << cairo << 30.06263 << 31.24967 << QDate(2027, 4, 29) << 2.0
                                   << QDate(2027, 5, 1) << 3.0;
}

void TestManualPlaceClock::timesFollowThePlaceClockAcrossItsChanges()
{
    QFETCH(QByteArray, zone);
    QFETCH(double, latitude);
    QFETCH(double, longitude);
    QFETCH(QDate, before);
    QFETCH(double, hoursBefore);
    QFETCH(QDate, after);
    QFETCH(double, hoursAfter);
    const QTimeZone device(zone);
    TestDataDir dir;
    FakeClock clock(QDateTime(QDate(2026, 12, 18), QTime(10, 0), device), device);
    FakeLocationProvider provider;
    FakeHostChannels channels;
    answerWidgets(channels);
    FakeLocalNotifications notes;
    firstLaunchSettings();

    // Chosen in December, as the place search hands the town over.
    const std::optional<PickedPlace> place = townAt(latitude, longitude);
    QVERIFY(place);
    QCOMPARE(place->timeZone, zone);
    QCoro::waitFor(saveManualLocation(*place));
    QVERIFY(!PrayerSettings::isAutoLocation());
    QCOMPARE(PrayerSettings::manualTimeZone(), zone);

    for (const auto &[date, hours] : {std::pair{before, hoursBefore}, std::pair{after, hoursAfter}}) {
        const QString on = date.toString(Qt::ISODate);
        const QStringList expected = expectedTimes(date, *place, hours);
        QCOMPARE(expected.size(), 7);

        // The day itself, just after midnight: the prayer page, the monthly
        // table and the widget's days.
        clock.set(QDateTime(date, QTime(0, 30), device));
        QVERIFY2(PrayerSettings::timesFor(date, place->latitude, place->longitude) == expected, qPrintable(on));
        PrayerTimingsState page;
        page.start();
        QVERIFY2(page.table() == PrayerCalc::fivePrayers(expected), qPrintable(on + u' ' + page.table().join(u' ')));
        const QStringList six{expected[0], expected[1], expected[2], expected[3], expected[5], expected[6]};
        QVERIFY2(MonthlyTimesModel::rowTimes(date) == six, qPrintable(on));
        // The Ramadan table's iftar is Maghrib (24-hour times).
        QCOMPARE(RamadanTimingsState::_suhoorIftar(QDateTime(date, QTime(0, 0), device)).second, expected[5]);
        const WidgetBridge::PrayerDays days = WidgetBridge::_prayerDays(1);
        QCOMPARE(days.dates, QStringList{date.toString(u"yyyy-MM-dd"_s)});
        QVERIFY2(days.times.value(0) == six, qPrintable(on));

        // The watch is handed the zone and the offset in force that day; the
        // stored offset follows the clock for readers of earlier versions.
        PrayerSettings::followManualZone();
        QCOMPARE(PrayerSettings::timeZoneHourDiff(), hours);
        const OrderedJsonObject watch = WidgetBridge::watchSettings();
        QCOMPARE(watch.value(u"TimeZoneIdentifier"_s).toString(), QString::fromUtf8(zone));
        QCOMPARE(watch.value(u"TimeZoneHourDifference"_s).toDouble(), hours);

        // Reminders scheduled two days ahead fire at the day's own times.
        clock.set(QDateTime(date.addDays(-2), QTime(12, 0), device));
        NotificationService::_applyDefaults();
        QCoro::waitFor(NotificationService::reschedulePrayerNotifications());
        drain();
        const QString maghribId = u"PRAYERTIMES_"_s + date.toString(u"dd-MM-yyyy"_s) + u'_' + expected[5];
        const auto it = std::find_if(notes.pending.cbegin(), notes.pending.cend(),
                                     [&](const NotificationRequest &r) { return identifierOf(r) == maghribId; });
        QVERIFY2(it != notes.pending.cend(), qPrintable(maghribId));
        QCOMPARE(it->title, u"Maghrib at "_s + expected[5]);
        QCOMPARE(it->fireTime.toUTC(),
                 QDateTime(date, QTime::fromString(expected[5], u"HH:mm"_s), QTimeZone(int(hours * 3600))).toUTC());
    }
}

void TestManualPlaceClock::aPlaceWithoutAZoneKeepsItsOffset()
{
    // A place from the online service comes with its offset only: that
    // offset stands for every date, and a zone of an earlier place goes.
    NashvilleInDecember f;
    const std::optional<PickedPlace> &nashville = f.nashville;
    QVERIFY(nashville);
    QCoro::waitFor(saveManualLocation(*nashville));
    PickedPlace online{36.16, -86.78, u"Nashville, TN, USA"_s, -360, {}};
    QCoro::waitFor(saveManualLocation(online));
    QCOMPARE(Prefs::instance().getString(u"ManualLocationTimeZone"_s), std::optional<QString>(QString()));
    QCOMPARE(PrayerSettings::timeZoneHourDiff(), -6.0);
    const QDate july(2027, 7, 15);
    QCOMPARE(PrayerSettings::timesFor(july, 36.16, -86.78), expectedTimes(july, online, -6));
    QVERIFY(!PrayerSettings::followManualZone());
    QVERIFY(!WidgetBridge::watchSettings().contains(u"TimeZoneIdentifier"_s));
}

void TestManualPlaceClock::earlierVersionsPlaceTakesItsTownsZone_data()
{
    QTest::addColumn<bool>("atTown");      // the stored position is the town's own
    QTest::addColumn<double>("stored");    // TimeZoneHourDifference as stored then
    QTest::addColumn<QByteArray>("taken"); // the zone taken, "" for none
    QTest::addColumn<double>("julyHours"); // the offset of 15 July 2027 afterwards
    QTest::newRow("chosen in winter") << true << -6.0 << QByteArray("America/Chicago") << -5.0;
    QTest::newRow("chosen in summer") << true << -5.0 << QByteArray("America/Chicago") << -5.0;
    QTest::newRow("an offset of another zone") << true << 5.0 << QByteArray() << 5.0;
    QTest::newRow("not a town's position") << false << -6.0 << QByteArray() << -6.0;
}

void TestManualPlaceClock::earlierVersionsPlaceTakesItsTownsZone()
{
    QFETCH(bool, atTown);
    QFETCH(double, stored);
    QFETCH(QByteArray, taken);
    QFETCH(double, julyHours);
    NashvilleInDecember f;
    const std::optional<PickedPlace> &nashville = f.nashville;
    QVERIFY(nashville);
    // What an earlier version left: the position and one offset, no zone.
    const double latitude = atTown ? nashville->latitude : nashville->latitude + 0.05;
    Prefs &prefs = Prefs::instance();
    prefs.setString(u"Manual_Location"_s, LocationService::positionText(latitude, nashville->longitude));
    prefs.setDouble(u"TimeZoneHourDifference"_s, stored);
    prefs.setBool(u"isAutolocation"_s, false);
    QSignalSpy stored_(&PrayerSettings::settingsStored(), &CounterNotifier::changed);

    QCOMPARE(QCoro::waitFor(adoptManualPlaceZone()), !taken.isEmpty());
    QCOMPARE(PrayerSettings::manualTimeZone(), taken);
    QCOMPARE(stored_.count(), taken.isEmpty() ? 0 : 1);
    const QDate july(2027, 7, 15);
    PickedPlace at{latitude, nashville->longitude, {}, {}, {}};
    QCOMPARE(PrayerSettings::timesFor(july, latitude, nashville->longitude), expectedTimes(july, at, julyHours));
    if (taken.isEmpty())
        QCOMPARE(PrayerSettings::timeZoneHourDiff(), stored);
    // Looked at once: a second start changes nothing.
    QVERIFY(!QCoro::waitFor(adoptManualPlaceZone()));
    QCOMPARE(PrayerSettings::manualTimeZone(), taken);
}

void TestManualPlaceClock::unknownZoneFallsBackToTheStoredOffset()
{
    const QTimeZone device("Asia/Karachi");
    TestDataDir dir;
    FakeClock clock(QDateTime(QDate(2026, 12, 18), QTime(10, 0), device), device);
    firstLaunchSettings();
    PrayerSettings::setIsAutoLocation(false);
    PrayerSettings::setTimeZoneHourDiff(5.0);
    PrayerSettings::setManualTimeZone("Nowhere/Atlantis");
    LogCapture log;
    QCOMPARE(PrayerSettings::_zone(PrayerSettings::newPrayTime(), QDate(2027, 7, 1)), 5.0);
    QCOMPARE(PrayerSettings::_zone(PrayerSettings::newPrayTime(), QDate(2027, 7, 2)), 5.0);
    QVERIFY(!PrayerSettings::followManualZone());
    QCOMPARE(log.lines().size(), 1);
    QVERIFY2(log.lines().first().startsWith("PrayerSettings: unknown zone"), qPrintable(log.lines().first()));
}

SUMAVEL_TEST_MAIN(TestManualPlaceClock)
#include "tst_manual_place_clock.moc"
