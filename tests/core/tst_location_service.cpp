/*
 * Checks how LocationService reads and writes positions as text, which position it reports, how it
 * takes in device fixes, how it turns coordinates into an address, and its distance and bearing
 * calculations. A position is chosen from the stored settings and the live fix; a valid fix is
 * stored and announced through a shared counter, and a later run reads it back. A
 * FakeLocationProvider stands in for the device and the geocoder and records the calls made to it.
 * The runTask() helpers let ordinary test functions wait for the service's coroutines. The text,
 * distance and bearing checks call static functions and need no service object.
 */
#include "fakes/test_main.h"
#include "core/location_service.h"
#include "core/prefs.h"
#include "fakes/fake_location_provider.h"
#include "fakes/test_support.h"

#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>
#include <cmath>
#include <qcoro/qcorotask.h>

using namespace Qt::StringLiterals;

// Lets a GeoPosition travel in a QVariant, which the test data columns and QFETCH in
// currentLocation() require.
Q_DECLARE_METATYPE(GeoPosition)

namespace {
// Whether the automatic position applies. Absent, or of a type other than bool, it counts as true.
const QString kAuto = u"isAutolocation"_s;
// The last valid device fix as "latitude,longitude" text, written when a fix arrives and read by a
// later run that has no live fix yet.
const QString kLast = u"UserLastLocation"_s;
// The place the user chose, in the same text form. It counts when the automatic position is turned
// off.
const QString kManual = u"Manual_Location"_s;

// Waits for a coroutine from ordinary code: a small wrapper coroutine awaits the task and records
// the result, while waitUntil() goes on until the flag is set. The result is returned by value
// once the task has ended.
template <typename T>
T runTask(QCoro::Task<T> task)
{
    bool done = false;
    std::optional<T> result;
    // The lambda captures the locals by reference, so the lambda, the flag and the result all have
    // to stay alive until the coroutine is finished.
    auto wrapper = [&]() -> QCoro::Task<void> {
        result = co_await task;
        done = true;
    };
    // QCoro tasks start at once, so a task that never suspends is already done when this line
    // returns. The variable keeps the task object until the wait is over.
    auto running = wrapper();
    // Ends the process instead of returning, because an unfinished wrapper would go on to write
    // into locals that no longer exist.
    if (!waitUntil([&] { return done; }))
        qFatal("task did not finish");
    return *result;
}

// A separate overload is needed since there is no std::optional<void> to hold a result; here just
// the end of the task is recorded.
void runTask(QCoro::Task<void> task)
{
    bool done = false;
    auto wrapper = [&]() -> QCoro::Task<void> {
        co_await task;
        done = true;
    };
    auto running = wrapper();
    if (!waitUntil([&] { return done; }))
        qFatal("task did not finish");
}

bool samePosition(const GeoPosition &a, const GeoPosition &b) { return a == b; }
} // namespace

// There is no common init() here. Tests that store settings open a TestDataDir of their own before
// they create the service, and tests that need a device or geocoder create the fake provider
// before the service.
class TestLocationService : public QObject
{
    Q_OBJECT

private slots:
    void parsePosition_data();
    void parsePosition();
    void positionText_data();
    void positionText();
    void positionTextReadsBackExactly();
    void currentLocation_data();
    void currentLocation();
    void unreadableManualPlaceSwitchesToAutomatic();
    void deviceFixIsStoredAndAnnounced();
    void invalidFixIsDropped();
    void startUpdatingSubscribesOnce();
    void addressText_data();
    void addressText();
    void addressRequestsRunOneAtATimeInOrder_data();
    void addressRequestsRunOneAtATimeInOrder();
    void distance_data();
    void distance();
    void nearlyAntipodalPointsUseTheSphere();
    void qiblaBearing_data();
    void qiblaBearing();
};

void TestLocationService::parsePosition_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("longitude");
    QTest::newRow("stored form") << u"24.7136,46.6753"_s << true << 24.7136 << 46.6753;
    QTest::newRow("negative, whole") << u"-33.0,-70.0"_s << true << -33.0 << -70.0;
    // The limits themselves are allowed: latitude from -90 to 90 and longitude from -180 to 180,
    // both ends included. The rows with 90.5 and -180.01 lie just outside.
    QTest::newRow("limits") << u"-90,180"_s << true << -90.0 << 180.0;
    QTest::newRow("exponent") << u"5e1,-1.2e-1"_s << true << 50.0 << -0.12;
    QTest::newRow("spaces around numbers") << u" 51.5 , -0.12 "_s << true << 51.5 << -0.12;
    QTest::newRow("one number") << u"24.7136"_s << false << 0.0 << 0.0;
    QTest::newRow("three numbers") << u"24.7,46.6,3"_s << false << 0.0 << 0.0;
    QTest::newRow("letters") << u"north,east"_s << false << 0.0 << 0.0;
    QTest::newRow("empty part") << u"24.7,"_s << false << 0.0 << 0.0;
    QTest::newRow("empty") << QString() << false << 0.0 << 0.0;
    // Numbers written with a decimal comma fall into four parts, 51, 5, 0 and 12, and are refused
    // instead of being read as the position 51, 5.
    QTest::newRow("decimal comma") << u"51,5,0,12"_s << false << 0.0 << 0.0;
    QTest::newRow("semicolon") << u"51.5;-0.12"_s << false << 0.0 << 0.0;
    QTest::newRow("NaN") << u"nan,1"_s << false << 0.0 << 0.0;
    QTest::newRow("infinity") << u"1,inf"_s << false << 0.0 << 0.0;
    // Overflows a double. It has to be refused as a failed conversion rather than pass as
    // infinity.
    QTest::newRow("too large to be a real") << u"1e999,1"_s << false << 0.0 << 0.0;
    QTest::newRow("latitude beyond the pole") << u"90.5,10"_s << false << 0.0 << 0.0;
    QTest::newRow("longitude beyond 180") << u"10,-180.01"_s << false << 0.0 << 0.0;
    QTest::newRow("hex") << u"0x10,1"_s << false << 0.0 << 0.0;
}

void TestLocationService::parsePosition()
{
    QFETCH(QString, text);
    QFETCH(bool, readable);
    QFETCH(double, latitude);
    QFETCH(double, longitude);
    const auto position = LocationService::parsePosition(text);
    QCOMPARE(position.has_value(), readable);
    // Without a value there is nothing to dereference, so the coordinates of unreadable rows are
    // just fillers for the columns.
    if (readable) {
        QCOMPARE(position->latitude, latitude);
        QCOMPARE(position->longitude, longitude);
    }
}

void TestLocationService::positionText_data()
{
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("longitude");
    QTest::addColumn<QString>("expected");
    QTest::newRow("London") << 51.5 << -0.12 << u"51.5,-0.12"_s;
    QTest::newRow("whole numbers keep .0") << 51.0 << 0.0 << u"51.0,0.0"_s;
    // The double nearest to the sum of 0.1 and 0.2 is not 0.3 but needs 17 digits to be told apart
    // from its neighbours. 46.6753 in the same row shows that no digits are added where a few are
    // enough.
    QTest::newRow("shortest round trip") << 0.1 + 0.2 << 46.6753 << u"0.30000000000000004,46.6753"_s;
    QTest::newRow("no exponent") << 1e-7 << -180.0 << u"0.0000001,-180.0"_s;
}

void TestLocationService::positionText()
{
    QFETCH(double, latitude);
    QFETCH(double, longitude);
    QFETCH(QString, expected);
    // A German locale writes "51,5"; the stored form stays in the C locale.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString text = LocationService::positionText(latitude, longitude);
    // Restored before the comparison, because QCOMPARE returns from the function on failure and
    // would leave the German default to the tests that follow.
    QLocale::setDefault(saved);
    QCOMPARE(text, expected);
}

void TestLocationService::positionTextReadsBackExactly()
{
    // A fixed seed gives the same 10000 positions on every run, so a failure can be repeated.
    QRandomGenerator random(7);
    for (int i = 0; i < 10000; ++i) {
        // bounded(180.0) lies from 0 up to but not including 180, which gives latitudes from -90
        // to just under 90. The longitude is shifted in the same way into -180 to just under 180,
        // so parsePosition() has no reason to refuse one.
        const double lat = random.bounded(180.0) - 90;
        const double lng = random.bounded(360.0) - 180;
        const auto back = LocationService::parsePosition(LocationService::positionText(lat, lng));
        QVERIFY(back);
        QCOMPARE(back->latitude, lat);
        QCOMPARE(back->longitude, lng);
    }
}

void TestLocationService::currentLocation_data()
{
    // Each row describes the stored settings and whether a fix arrives, followed by the two
    // answers. "current" is the position the application uses and "device" the automatic one; they
    // differ in the row where a manual place is in force.
    QTest::addColumn<QVariant>("isAutolocation"); // invalid: absent
    QTest::addColumn<QString>("lastLocation");    // null: absent
    QTest::addColumn<QString>("manual");
    QTest::addColumn<bool>("liveFix");            // at (10, 20)
    QTest::addColumn<GeoPosition>("current");
    QTest::addColumn<GeoPosition>("device");

    const GeoPosition kaaba = LocationService::kKaaba;
    const GeoPosition fix{10, 20};
    const GeoPosition last{51.5, -0.12};
    const GeoPosition manual{24.7136, 46.6753};
    QTest::newRow("nothing stored") << QVariant() << QString() << QString() << false << kaaba << kaaba;
    QTest::newRow("last fix of an earlier run") << QVariant() << u"51.5,-0.12"_s << QString() << false << last << last;
    QTest::newRow("live fix wins") << QVariant(true) << u"51.5,-0.12"_s << QString() << true << fix << fix;
    QTest::newRow("unreadable last fix") << QVariant() << u"51.5"_s << QString() << false << kaaba << kaaba;
    QTest::newRow("automatic ignores the manual place")
        << QVariant(true) << QString() << u"24.7136,46.6753"_s << false << kaaba << kaaba;
    // With the automatic position off, the manual place is the current one, while deviceLocation()
    // still reports the live fix at (10, 20).
    QTest::newRow("manual place") << QVariant(false) << u"51.5,-0.12"_s << u"24.7136,46.6753"_s << true << manual << fix;
    // The text "false" is not a bool. It is not converted, so the automatic position stays in
    // force and the manual place is ignored.
    QTest::newRow("isAutolocation of another type counts as absent")
        << QVariant(u"false"_s) << u"51.5,-0.12"_s << u"24.7136,46.6753"_s << false << last << last;
}

void TestLocationService::currentLocation()
{
    QFETCH(QVariant, isAutolocation);
    QFETCH(QString, lastLocation);
    QFETCH(QString, manual);
    QFETCH(bool, liveFix);
    QFETCH(GeoPosition, current);
    QFETCH(GeoPosition, device);

    TestDataDir dir;
    Prefs &prefs = Prefs::instance();
    // Nothing is written for an absent value, since a missing setting and an empty one are
    // different cases for the service.
    if (isAutolocation.isValid())
        prefs.setValue(kAuto, isAutolocation);
    if (!lastLocation.isNull())
        prefs.setString(kLast, lastLocation);
    if (!manual.isNull())
        prefs.setString(kManual, manual);
    LocationService service;
    if (liveFix) {
        // Taking in a fix also overwrites the stored last location. The older text is therefore
        // put back right after, so that the service holds one position in memory and finds another
        // in the preferences; the live one has to win.
        service._setPosition({10, 20});
        if (!lastLocation.isNull())
            prefs.setString(kLast, lastLocation); // the fix of this run still wins
    }
    QVERIFY(samePosition(service.currentLocation(), current));
    QVERIFY(samePosition(service.deviceLocation(), device));
    // Reading never rewrites what is stored.
    QCOMPARE(prefs.value(kAuto), isAutolocation);
    if (!lastLocation.isNull())
        QCOMPARE(prefs.getString(kLast), lastLocation);
}

void TestLocationService::unreadableManualPlaceSwitchesToAutomatic()
{
    // One sample for each way a text can fail: too few parts, no numbers, too many parts, and a
    // latitude out of range.
    const QStringList bad = {u"24.7136"_s, u"lat,lng"_s, u"1,2,3"_s, u"95,10"_s};
    for (const QString &text : bad) {
        // A new store per text, because the service switches the automatic setting on while
        // reading and the next text needs it off again.
        TestDataDir dir;
        Prefs &prefs = Prefs::instance();
        prefs.setBool(kAuto, false);
        prefs.setString(kManual, text);
        prefs.setString(kLast, u"51.5,-0.12"_s);
        LocationService service;
        // The first read answers with the Kaaba even though a last fix is stored. The same call
        // turns the automatic setting on, so the second read below gives 51.5,-0.12; the order of
        // these calls is part of what is checked.
        QVERIFY(samePosition(service.currentLocation(), LocationService::kKaaba));
        QCOMPARE(prefs.getBool(kAuto), std::optional<bool>(true));
        QCOMPARE(prefs.getString(kManual), text); // kept, not overwritten
        // From now on the automatic position applies.
        QVERIFY(samePosition(service.currentLocation(), (GeoPosition{51.5, -0.12})));
    }
    // An absent manual place does the same.
    TestDataDir dir;
    Prefs::instance().setBool(kAuto, false);
    LocationService service;
    QVERIFY(samePosition(service.currentLocation(), LocationService::kKaaba));
    QCOMPARE(Prefs::instance().getBool(kAuto), std::optional<bool>(true));
}

void TestLocationService::deviceFixIsStoredAndAnnounced()
{
    TestDataDir dir;
    LocationService service;
    QSignalSpy changed(&LocationService::locationChanged(), &CounterNotifier::changed);
    // The counter is shared by the whole process and may already have been raised by other tests,
    // so the check is made against its value before the fix.
    const int before = LocationService::locationChanged().value();
    service._setPosition({51.5, -0.12});
    QCOMPARE(changed.count(), 1);
    QCOMPARE(LocationService::locationChanged().value(), before + 1);
    QCOMPARE(Prefs::instance().getString(kLast), std::optional<QString>(u"51.5,-0.12"_s));
    // The fix is also held by the service itself, apart from the copy in the preferences.
    QVERIFY(samePosition(*service.liveFix(), (GeoPosition{51.5, -0.12})));
    // The stored fix serves the next run.
    dir.reopenPrefs();
    // A second service without a live fix, reading reopened preferences, plays the part of the
    // next launch.
    LocationService nextRun;
    QVERIFY(samePosition(nextRun.deviceLocation(), (GeoPosition{51.5, -0.12})));
}

void TestLocationService::invalidFixIsDropped()
{
    TestDataDir dir;
    Prefs::instance().setString(kLast, u"51.5,-0.12"_s);
    LocationService service;
    QSignalSpy changed(&LocationService::locationChanged(), &CounterNotifier::changed);
    // One fix has a NaN latitude, the other a longitude past 180. Neither may raise the counter,
    // become the live fix or replace the good position stored earlier.
    service._setPosition({std::nan(""), 3});
    service._setPosition({12, 200});
    QCOMPARE(changed.count(), 0);
    QVERIFY(!service.liveFix());
    QCOMPARE(Prefs::instance().getString(kLast), std::optional<QString>(u"51.5,-0.12"_s));
}

void TestLocationService::startUpdatingSubscribesOnce()
{
    TestDataDir dir;
    // The service is not handed this object, so the fake has to exist before the service looks for
    // its provider.
    FakeLocationProvider provider;
    provider.lastKnown = GeoPosition{40.0, -3.5};
    LocationService service;
    QSignalSpy changed(&LocationService::locationChanged(), &CounterNotifier::changed);

    // The first start does two things: it asks for the last known position, which is taken in as a
    // fix and accounts for the one change counted below, and then it asks for updates with a
    // distance filter of 100.
    runTask(service.startUpdating());
    QCOMPARE(provider.lastKnownCalls, 1);
    QCOMPARE(provider.startUpdatesCalls, 1);
    QCOMPARE(provider.distanceFilter, 100.0);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(Prefs::instance().getString(kLast), std::optional<QString>(u"40.0,-3.5"_s));

    emit provider.positionUpdated({41.25, -3.75});
    emit provider.updateError(u"temporarily unavailable"_s); // ignored
    // The position raised the count from 1 to 2 and the error added nothing. The error does not
    // take away the position that had just arrived either, as the next check shows.
    QCOMPARE(changed.count(), 2);
    QVERIFY(samePosition(service.currentLocation(), (GeoPosition{41.25, -3.75})));

    // The second start must not connect to the provider again. With two connections the next
    // update would be taken in twice and the count would reach 4 instead of 3.
    runTask(service.startUpdating());
    QCOMPARE(provider.lastKnownCalls, 1);
    QCOMPARE(provider.startUpdatesCalls, 1);
    emit provider.positionUpdated({42, -4});
    QCOMPARE(changed.count(), 3); // one subscription, one fix per update

    // Without a last known position the updates still start.
    provider.lastKnown.reset();
    LocationService other;
    runTask(other.startUpdating());
    // The provider counts over both services, one start from each.
    QCOMPARE(provider.startUpdatesCalls, 2);
    QVERIFY(!other.liveFix());
    // The first service is still subscribed and receives this update as well; the check looks at
    // the second one, which had no fix until now.
    emit provider.positionUpdated({43, -5});
    QVERIFY(other.liveFix() && samePosition(*other.liveFix(), (GeoPosition{43, -5})));
}

void TestLocationService::addressText_data()
{
    QTest::addColumn<QList<Placemark>>("marks");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QVariant>("expected"); // invalid: nothing

    using L = QList<Placemark>;
    QTest::newRow("city and country") << L{{u"Paris"_s, u"France"_s, u"FR"_s}} << QString() << QVariant(u"Paris,France"_s);
    // For the country code TW the country name comes first and the locality follows without a
    // separator, unlike the "locality,country" form of the other rows.
    QTest::newRow("Taiwan") << L{{u"Taipei"_s, u"Taiwan"_s, u"TW"_s}} << QString() << QVariant(u"TaiwanTaipei"_s);
    QTest::newRow("Taiwan without locality") << L{{QString(), u"Taiwan"_s, u"TW"_s}} << QString() << QVariant(u"Taiwan"_s);
    QTest::newRow("no locality") << L{{QString(), u"France"_s, u"FR"_s}} << QString() << QVariant(u"France"_s);
    // The comma belongs to the locality, so it stays when the country is missing. With the
    // locality missing there is no comma, as the row before shows.
    QTest::newRow("no country") << L{{u"Paris"_s, QString(), u"FR"_s}} << QString() << QVariant(u"Paris,"_s);
    QTest::newRow("neither") << L{{QString(), QString(), QString()}} << QString() << QVariant(QString(u""_s));
    QTest::newRow("first mark counts") << L{{u"Mecca"_s, u"Saudi Arabia"_s, u"SA"_s}, {u"Jeddah"_s, u"Saudi Arabia"_s, u"SA"_s}}
                                       << QString() << QVariant(u"Mecca,Saudi Arabia"_s);
    // No place mark at all gives no value, unlike a mark with empty fields in the row "neither",
    // which gives a value that is an empty text.
    QTest::newRow("no place mark") << L{} << QString() << QVariant();
    // An error outweighs the marks delivered with it: the answer is nothing, although Paris is
    // there.
    QTest::newRow("geocoder failure") << L{{u"Paris"_s, u"France"_s, u"FR"_s}} << u"network down"_s << QVariant();
}

void TestLocationService::addressText()
{
    QFETCH(QList<Placemark>, marks);
    QFETCH(QString, error);
    QFETCH(QVariant, expected);
    FakeLocationProvider provider;
    // The lambda refers to the fetched locals, which stay alive because runTask() returns after
    // the answer has been given.
    provider.geocoder = [&](double, double) { return FakeLocationProvider::GeocodeAnswer{marks, error, 0}; };
    LocationService service;
    const std::optional<QString> text = runTask(service.addressCityCountry(48.85, 2.35));
    QCOMPARE(text.has_value(), expected.isValid());
    if (text)
        QCOMPARE(*text, expected.toString());
    // One call leads to one geocoder request, with the coordinates passed on as latitude, then
    // longitude.
    QCOMPARE(provider.geocodeRequests.size(), 1);
    QCOMPARE(provider.geocodeRequests.first(), (GeoPosition{48.85, 2.35}));
}

void TestLocationService::addressRequestsRunOneAtATimeInOrder_data()
{
    QTest::addColumn<QList<int>>("delaysMs");
    // The first request is the slowest: a geocoder that ran them at once
    // would answer the later ones first.
    QTest::newRow("slowest first") << QList<int>{60, 40, 20, 0};
    // Answers that come without a pause end several turns in one pass of
    // the event loop, each waiter seeing more than one end of a turn.
    QTest::newRow("immediate answers behind a slow one") << QList<int>{30, 0, 0, 0};
}

void TestLocationService::addressRequestsRunOneAtATimeInOrder()
{
    QFETCH(QList<int>, delaysMs);
    FakeLocationProvider provider;
    provider.geocoder = [delaysMs](double lat, double) {
        // The latitude serves as the number of the request. From it the fake picks the town name
        // and the delay, and lets request 2 fail.
        const int n = int(lat);
        return FakeLocationProvider::GeocodeAnswer{{{u"Town%1"_s.arg(n), u"Land"_s, u"LL"_s}},
                                                   n == 2 ? u"failed"_s : QString(), delaysMs.value(n)};
    };
    LocationService service;
    QList<std::optional<QString>> answers;
    QStringList order;
    // Each call is a coroutine that waits for its own answer and then notes its number, so the
    // order list shows the order in which the waiters were resumed. Nothing suspends between the
    // two appends, so four answers also mean four entries in the order.
    auto ask = [&](int n) -> QCoro::Task<void> {
        const auto text = co_await service.addressCityCountry(n, 0);
        answers.append(text);
        order.append(QString::number(n));
    };
    // The four requests are started before the event loop gets to run, so the later ones have to
    // queue behind the first. The task objects are kept until the end of the test.
    auto t0 = ask(0);
    auto t1 = ask(1);
    auto t2 = ask(2);
    auto t3 = ask(3);
    QVERIFY(waitUntil([&] { return answers.size() == 4; }));
    QCOMPARE(order, (QStringList{u"0"_s, u"1"_s, u"2"_s, u"3"_s}));
    QCOMPARE(answers[0], std::optional<QString>(u"Town0,Land"_s));
    QCOMPARE(answers[1], std::optional<QString>(u"Town1,Land"_s));
    QCOMPARE(answers[2], std::optional<QString>()); // its own failure only
    QCOMPARE(answers[3], std::optional<QString>(u"Town3,Land"_s));
    // The highest number of requests the fake saw open at the same time. The order alone would not
    // prove this for equal delays.
    QCOMPARE(provider.maxInFlight, 1);
    QCOMPARE(provider.geocodeRequests.size(), 4);
    for (int n = 0; n < 4; ++n)
        QCOMPARE(provider.geocodeRequests[n].latitude, double(n));
    // What the event loop still holds for the finished waits reaches none.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// Rows give two points, the distance in metres and the allowed error. Degrees, minutes and seconds
// are added up before the sign is applied: 37° 57' 3.72030" south becomes -(37 + 0.95 +
// 0.0010334), about -37.95103. Dividing by 60.0 keeps the minutes from being lost to integer
// division.
void TestLocationService::distance_data()
{
    QTest::addColumn<double>("lat1");
    QTest::addColumn<double>("lng1");
    QTest::addColumn<double>("lat2");
    QTest::addColumn<double>("lng2");
    QTest::addColumn<double>("metres");
    QTest::addColumn<double>("tolerance");
    const double kLat = LocationService::kKaabaLatitude;
    const double kLng = LocationService::kKaabaLongitude;
    // Published Vincenty example (Geoscience Australia): Flinders Peak to
    // Buninyong, 54 972.271 m.
    QTest::newRow("Flinders Peak - Buninyong")
        << -(37 + 57 / 60.0 + 3.72030 / 3600) << 144 + 25 / 60.0 + 29.52440 / 3600
        << -(37 + 39 / 60.0 + 10.15610 / 3600) << 143 + 55 / 60.0 + 35.38390 / 3600 << 54972.271 << 0.001;
    // Reference distances on WGS-84 from Karney's geodesic algorithm (PROJ geod).
    QTest::newRow("Kaaba - London") << kLat << kLng << 51.5 << -0.12 << 4793504.732 << 0.002;
    QTest::newRow("Kaaba - New York") << kLat << kLng << 40.7128 << -74.006 << 10323577.056 << 0.002;
    QTest::newRow("Kaaba - Jakarta") << kLat << kLng << -6.2088 << 106.8456 << 7922368.652 << 0.002;
    QTest::newRow("Kaaba - Sydney") << kLat << kLng << -33.8688 << 151.2093 << 13237171.044 << 0.002;
    QTest::newRow("London - Kaaba, reversed") << 51.5 << -0.12 << kLat << kLng << 4793504.732 << 0.002;
    // One degree along the equator: the equatorial radius times pi/180.
    QTest::newRow("equator") << 0.0 << 0.0 << 0.0 << 1.0 << 6378137 * M_PI / 180 << 1e-6;
    // Zero tolerance: identical points have to give exactly 0. Vincenty's formula divides by the
    // sine of the angle between the points, which is 0 here, so this case cannot go through the
    // ordinary calculation.
    QTest::newRow("same point") << kLat << kLng << kLat << kLng << 0.0 << 0.0;
    QTest::newRow("same point elsewhere") << -33.5 << 151.25 << -33.5 << 151.25 << 0.0 << 0.0;
}

void TestLocationService::distance()
{
    QFETCH(double, lat1);
    QFETCH(double, lng1);
    QFETCH(double, lat2);
    QFETCH(double, lng2);
    QFETCH(double, metres);
    QFETCH(double, tolerance);
    const double d = LocationService::distanceBetween(lat1, lng1, lat2, lng2);
    if (std::abs(d - metres) > tolerance)
        QFAIL(qPrintable(u"%1 m, expected %2 m"_s.arg(d, 0, 'f', 4).arg(metres, 0, 'f', 4)));
    // Rows that start at the Kaaba also check distanceToKaaba(), which takes the other point alone
    // and has to agree with the general function.
    if (lat1 == LocationService::kKaabaLatitude && lng1 == LocationService::kKaabaLongitude)
        QCOMPARE(LocationService::distanceToKaaba(lat2, lng2), d);
}

void TestLocationService::nearlyAntipodalPointsUseTheSphere()
{
    // Vincenty's iteration does not converge here; the spherical distance
    // on the equatorial radius stands in for it.
    const double d = LocationService::distanceBetween(0, 0, 0.5, 179.7);
    const double rad = M_PI / 180;
    // The haversine formula, without the cosine of the first latitude because that is cos 0 = 1.
    // The result is about 19 972 600 m, which lies between the ellipsoidal distance and half the
    // equator, 20 037 508 m, as the last check requires.
    const double h = std::pow(std::sin(0.5 * rad / 2), 2) + std::pow(std::sin(179.7 * rad / 2), 2) * std::cos(0.5 * rad);
    QCOMPARE(d, 2 * 6378137 * std::asin(std::sqrt(h)));
    // The ellipsoidal distance (19 944 127.421 m) is shorter: not a NaN, not 0.
    QVERIFY(d > 19944127.421 && d < 20037509);
}

void TestLocationService::qiblaBearing_data()
{
    QTest::addColumn<double>("lat");
    QTest::addColumn<double>("lng");
    // In radians, clockwise from north. London's 2.0767 is about 119 degrees, to the south-east;
    // Jakarta's 5.1514 is about 295 degrees, to the north-west.
    QTest::addColumn<double>("bearing");
    // Initial great-circle bearings from a separate vector computation.
    QTest::newRow("London") << 51.5 << -0.12 << 2.076687903924406;
    QTest::newRow("New York") << 40.7128 << -74.006 << 1.020648715344791;
    QTest::newRow("Jakarta") << -6.2088 << 106.8456 << 5.151443501396066;
    QTest::newRow("Sydney") << -33.8688 << 151.2093 << 4.843354336076251;
    // The observer is south of the Kaaba on its meridian and looks north, so the bearing is 0. In
    // the next row the observer is north of it and looks south, which gives pi.
    QTest::newRow("due south on the meridian") << 0.0 << LocationService::kKaabaLongitude << 0.0;
    QTest::newRow("due north on the meridian") << 31.42667 << LocationService::kKaabaLongitude << M_PI;
}

void TestLocationService::qiblaBearing()
{
    QFETCH(double, lat);
    QFETCH(double, lng);
    QFETCH(double, bearing);
    const double theta = LocationService::qiblaBearing(lat, lng);
    // The range is half open: directions west of north come out between pi and 2 pi, not as
    // negative angles, and a full turn is given as 0.
    QVERIFY(theta >= 0 && theta < 2 * M_PI);
    if (std::abs(theta - bearing) > 1e-9)
        QFAIL(qPrintable(u"%1 rad, expected %2"_s.arg(theta, 0, 'g', 17).arg(bearing, 0, 'g', 17)));
}

SUMAVEL_TEST_GUILESS_MAIN(TestLocationService)
#include "tst_location_service.moc"
