/*
 * Checks how the location manager picks a position and reports it. A test prepares the app's
 * store, the widget's own store and a position source, builds the manager and then drives it
 * through the source's signals. The fake source, the two stores and the call counter are shared
 * members, made anew before a test and taken down after it. Store contents that the first position
 * query depends on are written before that query, because asking for the position can itself write
 * to the app's store. The last test replaces the fake with the desktop source.
 */
#include "fakes/test_main.h"
#include "desktop_position_source.h"
#include "fakes/fake_position_source.h"
#include "glance_fixture.h"
#include "location_manager.h"

#include <QSignalSpy>
#include <QtTest>

namespace {
// Two distinct places, so that a compared coordinate tells which source answered. Where both
// appear, Paris is mostly the stored or manual place and London what the device knows.
const QGeoCoordinate kLondon(51.5, -0.12);
const QGeoCoordinate kParis(48.85, 2.35);
} // namespace

// The widget's position source: the order of its sources, what it stores,
// and when it tells its listener.
class TestGlanceLocation : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void startsTheDeviceManager();
    void freshStoresFallBackToTheKaabaOnce();
    void manualPlace_data();
    void manualPlace();
    void deviceChain_data();
    void deviceChain();
    void fixesAreKeptAndAnnounced();
    void qiblaModeTakesTheLatestPosition();
    void unreadableStores();
    void authorization_data();
    void authorization();
    void pausesResumesAndFailuresAreLogged();
    void desktopSourceGivesItsFixWithPermission_data();
    void desktopSourceGivesItsFixWithPermission();

private:
    std::unique_ptr<GlanceFixture> m_stores;
    std::unique_ptr<FakePositionSource> m_source;
    std::unique_ptr<LocationManager> m_manager;
    // Counts the listener calls since init(). The listener set by makeManager() and the one in
    // authorization() both add to it.
    int m_calls = 0;

    // Builds the manager on the current fake source and stores. Tests that need a position at
    // construction or at the first query set m_source->latest before they call this.
    void makeManager()
    {
        m_manager = std::make_unique<LocationManager>(m_source.get(), m_stores->group, m_stores->own);
        m_manager->setDidUpdateLocation([this](bool changed) {
            // QVERIFY returns from the lambda only. A call with false therefore records a failure
            // and is not counted, while the test function itself goes on.
            QVERIFY(changed);
            ++m_calls;
        });
    }
};

// Qt Test runs this before every test function and before every data row, so rows do not see each
// other's stores or fixes.
void TestGlanceLocation::init()
{
    m_stores = std::make_unique<GlanceFixture>();
    m_source = std::make_unique<FakePositionSource>();
    m_calls = 0;
}

void TestGlanceLocation::cleanup()
{
    // The manager was given a raw pointer to the source, so it goes before the source and the
    // stores. Resetting is harmless where a test made no manager, as in the desktop source test.
    m_manager.reset();
    m_source.reset();
    m_stores.reset();
}

void TestGlanceLocation::startsTheDeviceManager()
{
    makeManager();
    // Updates start at once; the permission and one position are asked for
    // once the constructing turn of the event loop is over.
    QCOMPARE(m_source->requests, QStringList({"heading", "updates", "significant"}));
    // The whole list is compared, so a repeated request or another order fails as well.
    // QTRY_COMPARE keeps the event loop running until the late requests arrive.
    QTRY_COMPARE(m_source->requests,
                 QStringList({"heading", "updates", "significant", "whenInUse", "always", "location"}));
}

// The app's group has neither isAutolocation nor a manual place here. The first query then answers
// with the Kaaba and writes isAutolocation as true, so the fallback through a missing choice
// happens one time.
void TestGlanceLocation::freshStoresFallBackToTheKaabaOnce()
{
    QVERIFY(m_stores->writeGroup({{"ThemeColorValue", qint64(0xFF00A36C)}, {"Selected_Calculation_Method", 3}}));
    makeManager();
    QCOMPARE(m_manager->currentLocation(), LocationManager::kaaba());
    // The numbers are spelled out, so a change of the constant behind kaaba() is noticed. These
    // repeated queries already run with the flag set, and without any device position they still
    // end at the Kaaba.
    QCOMPARE(m_manager->currentLocation().latitude(), 21.42667);
    QCOMPARE(m_manager->currentLocation().longitude(), 39.82611);
    const QVariantHash group = m_stores->groupValues();
    QCOMPARE(group.value("isAutolocation"), QVariant(true));
    // The host's keys stay as they were.
    QCOMPARE(group.value("ThemeColorValue"), QVariant(qint64(0xFF00A36C)));
    QCOMPARE(group.value("Selected_Calculation_Method"), QVariant(qint64(3)));
    // The next call follows the device.
    m_source->sendFixes({kLondon});
    QCOMPARE(m_manager->currentLocation(), kLondon);
}

// The rows fall into two kinds of failure. A map with a missing or impossible coordinate still
// counts as a manual choice: the answer is the Kaaba and isAutolocation stays false. A value that
// is no map, or no value at all, counts as no choice, and isAutolocation becomes true.
void TestGlanceLocation::manualPlace_data()
{
    QTest::addColumn<QVariant>("groupManual"); // invalid: absent
    QTest::addColumn<QVariant>("ownManual");
    QTest::addColumn<QGeoCoordinate>("expected");
    QTest::addColumn<bool>("autoAfter");
    // A manual place has the key "long", whereas a kept device fix has "lng". The two formats are
    // not interchangeable.
    const QVariant paris(R"({"lat":48.85,"long":2.35})");
    QTest::newRow("the app's place") << paris << QVariant() << kParis << false;
    QTest::newRow("the app's before the widget's")
        << paris << QVariant(R"({"lat":51.5,"long":-0.12})") << kParis << false;
    QTest::newRow("the widget's own place") << QVariant() << paris << kParis << false;
    QTest::newRow("without long") << QVariant(R"({"lat":48.85})") << QVariant() << LocationManager::kaaba() << false;
    QTest::newRow("latitude out of range")
        << QVariant(R"({"lat":95,"long":2.35})") << QVariant() << LocationManager::kaaba() << false;
    QTest::newRow("not a map") << QVariant("48.85,2.35") << QVariant() << LocationManager::kaaba() << true;
    QTest::newRow("of another type") << QVariant(qint64(4885)) << QVariant() << LocationManager::kaaba() << true;
    QTest::newRow("none") << QVariant() << QVariant() << LocationManager::kaaba() << true;
}

void TestGlanceLocation::manualPlace()
{
    QFETCH(QVariant, groupManual);
    QFETCH(QVariant, ownManual);
    QFETCH(QGeoCoordinate, expected);
    QFETCH(bool, autoAfter);
    QVariantHash group{{"isAutolocation", false}};
    if (groupManual.isValid())
        group.insert("Manual_Location", groupManual);
    QVERIFY(m_stores->writeGroup(group));
    if (ownManual.isValid())
        QVERIFY(m_stores->writeOwn({{"Manual_Location", ownManual}}));
    // The device knows London in every row, yet no row expects it. A manager that turned to the
    // device in this first query would be caught.
    m_source->latest = QGeoPositionInfo(kLondon, QDateTime::currentDateTimeUtc());
    makeManager();
    // One query only: in the rows that switch to automatic location, a second one would follow the
    // device and give London.
    QCOMPARE(m_manager->currentLocation(), expected);
    // Read after the query, because the query is what changes the flag.
    QCOMPARE(m_stores->groupValues().value("isAutolocation"), QVariant(autoAfter));
}

// The order under test is the device's latest position, then the stored fix, then the Kaaba. A
// stored value that is no usable position is passed over like a missing one, for example latitude
// 95, which lies outside -90 to 90.
void TestGlanceLocation::deviceChain_data()
{
    QTest::addColumn<QVariant>("stored"); // own UserLastLocation; invalid: absent
    QTest::addColumn<bool>("latest");     // the device knows a position
    QTest::addColumn<QGeoCoordinate>("expected");
    QTest::newRow("nothing") << QVariant() << false << LocationManager::kaaba();
    QTest::newRow("stored fix") << QVariant(R"({"lat":48.85,"lng":2.35})") << false << kParis;
    QTest::newRow("device before stored") << QVariant(R"({"lat":48.85,"lng":2.35})") << true << kLondon;
    QTest::newRow("stored nan") << QVariant(R"({"lat":nan,"lng":2.35})") << false << LocationManager::kaaba();
    QTest::newRow("stored latitude 95") << QVariant(R"({"lat":95,"lng":2.35})") << false << LocationManager::kaaba();
    QTest::newRow("stored text") << QVariant("garbage") << false << LocationManager::kaaba();
    QTest::newRow("stored number") << QVariant(qint64(7)) << false << LocationManager::kaaba();
}

void TestGlanceLocation::deviceChain()
{
    QFETCH(QVariant, stored);
    QFETCH(bool, latest);
    QFETCH(QGeoCoordinate, expected);
    QVERIFY(m_stores->writeGroup({{"isAutolocation", true}}));
    if (stored.isValid())
        QVERIFY(m_stores->writeOwn({{"UserLastLocation", stored}}));
    if (latest)
        m_source->latest = QGeoPositionInfo(kLondon, QDateTime::currentDateTimeUtc());
    makeManager();
    QCOMPARE(m_manager->currentLocation(), expected);
    // The quibla flag of the widget's own store takes the same chain.
    QVERIFY(m_stores->writeGroup({{"isAutolocation", false}}));
    // The present values are read and written back with the flag added, so the stored fix is still
    // there for the second query.
    QVariantHash own = m_stores->ownValues();
    own.insert("IsQuibla", true);
    QVERIFY(m_stores->writeOwn(own));
    // With isAutolocation false and no manual place, the answer would be the Kaaba without the
    // flag. The rows that expect London or Paris are therefore the ones that show the flag at
    // work.
    QCOMPARE(m_manager->currentLocation(), expected);
}

void TestGlanceLocation::fixesAreKeptAndAnnounced()
{
    QVERIFY(m_stores->writeGroup({{"isAutolocation", true}}));
    QVERIFY(m_stores->writeOwn({{"Other", 1}}));
    makeManager();
    // Two fixes in one update make a single call, and the last of them wins: Paris, not London.
    m_source->sendFixes({kLondon, kParis});
    QCOMPARE(m_calls, 1);
    QCOMPARE(m_manager->location(), std::optional(kParis));
    // The text is compared exactly, so the order of the keys and the form of the numbers are part
    // of the stored format.
    QCOMPARE(m_stores->ownValues().value("UserLastLocation"), QVariant(R"({"lat":48.85,"lng":2.35})"));
    // Keeping a fix must leave the other keys of the widget's store in place.
    QCOMPARE(m_stores->ownValues().value("Other"), QVariant(qint64(1)));
    // An empty update still calls back, and changes nothing.
    m_source->sendFixes({});
    QCOMPARE(m_calls, 2);
    QCOMPARE(m_manager->currentLocation(), kParis);
    // The fix in memory comes before the device's latest position.
    m_source->latest = QGeoPositionInfo(kLondon, QDateTime::currentDateTimeUtc());
    QCOMPARE(m_manager->currentLocation(), kParis);
    // A fix that is no position is neither kept nor stored.
    QTest::ignoreMessage(QtWarningMsg, "LocationManager: a fix without a position, ignored");
    // Latitude 95 makes the coordinate invalid. The listener is still called, so the count goes
    // from 2 to 3 while memory and store keep Paris.
    m_source->sendFixes({QGeoCoordinate(95, 0)});
    QCOMPARE(m_calls, 3);
    QCOMPARE(m_manager->location(), std::optional(kParis));
    QCOMPARE(m_stores->ownValues().value("UserLastLocation"), QVariant(R"({"lat":48.85,"lng":2.35})"));
}

void TestGlanceLocation::qiblaModeTakesTheLatestPosition()
{
    QVERIFY(m_stores->writeOwn({{"IsQuibla", true}}));
    makeManager();
    m_source->latest = QGeoPositionInfo(kLondon, QDateTime::currentDateTimeUtc());
    // The signal is emitted directly, with Paris in the update and London as the source's latest
    // position, so the two can be told apart. In this mode the manager takes London.
    emit m_source->positionsUpdated({QGeoPositionInfo(kParis, QDateTime::currentDateTimeUtc())});
    QCOMPARE(m_calls, 1);
    QCOMPARE(m_manager->location(), std::optional(kLondon));
    // The position taken in this mode is held in memory only.
    QVERIFY(!m_stores->ownValues().contains("UserLastLocation"));
}

void TestGlanceLocation::unreadableStores()
{
    // Leaves a file with JSON that breaks off, creating its folder first. The result is false if
    // the file could not be opened or nothing was written, so the test does not go on with an
    // intact store.
    auto spoil = [](const QString &path) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write("{\"format\": ") > 0;
    };
    QVERIFY(spoil(m_stores->group.path()));
    QVERIFY(spoil(m_stores->own.path()));
    makeManager();
    // The host's file is read as empty (it has no last good copy) and not
    // written over; each damaged file is logged once, not at every read...
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^GlanceStore: .*AppGroup.* damaged .* lost: nothing"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^GlanceStore: .*Glance.* damaged .* lost: nothing"));
    // The fallback to the Kaaba tries to set isAutolocation, as with fresh stores, and the damaged
    // group file makes the store refuse. An expected message that never comes fails the test.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^GlanceStore: not writing isAutolocation"));
    QCOMPARE(m_manager->currentLocation(), LocationManager::kaaba());
    // The file is still corrupt after the query, which shows that nothing was written over it.
    QCOMPARE(TypedStoreFile::load(m_stores->group.path()).status, TypedStoreFile::Status::Corrupt);
    // ...the widget's own is copied aside and written afresh.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^GlanceStore: damaged .*Glance.* kept as .*corrupt-"));
    m_source->sendFixes({kParis});
    QCOMPARE(m_stores->ownValues().value("UserLastLocation"), QVariant(R"({"lat":48.85,"lng":2.35})"));
    // Two files: the new store and the copy of the damaged one.
    QCOMPARE(QDir(QFileInfo(m_stores->own.path()).absolutePath()).entryList(QDir::Files).size(), 2);
}

void TestGlanceLocation::authorization_data()
{
    QTest::addColumn<PositionSource::Authorization>("status");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("calls");
    // Both kinds of permission log both lines, so the log alone does not tell which one was
    // granted.
    const QStringList granted{
        "authorizedAlways:= user allow app to get location data when app is active or in background",
        "authorizedWhenInUse:= user allow app to get location data only when app is active"};
    QTest::newRow("not determined")
        << PositionSource::Authorization::NotDetermined
        << QStringList{"the location permission dialog haven't shown before, user haven't tap allow/disallow"} << 0;
    QTest::newRow("restricted") << PositionSource::Authorization::Restricted
                                << QStringList{"parental control setting disallow location data"} << 0;
    QTest::newRow("denied") << PositionSource::Authorization::Denied
                            << QStringList{"user tap 'disallow' on the permission dialog, cant get location data"}
                            << 0;
    QTest::newRow("always") << PositionSource::Authorization::AuthorizedAlways << granted << 1;
    QTest::newRow("when in use") << PositionSource::Authorization::AuthorizedWhenInUse << granted << 1;
}

void TestGlanceLocation::authorization()
{
    QFETCH(PositionSource::Authorization, status);
    QFETCH(QStringList, lines);
    QFETCH(int, calls);
    QVERIFY(m_stores->writeGroup({{"isAutolocation", true}}));
    m_source->latest = QGeoPositionInfo(kLondon, QDateTime::currentDateTimeUtc());
    makeManager();
    QGeoCoordinate seen;
    // Replaces the listener from makeManager(). It asks the manager for the position from inside
    // the callback, so the manager must be ready to answer before it calls.
    m_manager->setDidUpdateLocation([&](bool) {
        ++m_calls;
        seen = m_manager->currentLocation();
    });
    for (const QString &line : lines)
        QTest::ignoreMessage(QtInfoMsg, line.toUtf8().constData());
    m_source->sendAuthorization(status);
    // The three statuses without permission must not call the listener at all.
    QCOMPARE(m_calls, calls);
    // Granting calls back before any fix, with what the source answers then.
    if (calls)
        QCOMPARE(seen, kLondon);
}

void TestGlanceLocation::pausesResumesAndFailuresAreLogged()
{
    QVERIFY(m_stores->writeGroup({{"isAutolocation", true}}));
    makeManager();
    m_source->sendFixes({kParis});
    QTest::ignoreMessage(QtInfoMsg, "locationManagerDidPauseLocationUpdates");
    m_source->pause();
    QTest::ignoreMessage(QtInfoMsg, "locationManagerDidResumeLocationUpdates");
    m_source->resume();
    QTest::ignoreMessage(QtInfoMsg, "CLLocationManager didFailWithError:== The operation couldn't be completed.");
    m_source->fail("The operation couldn't be completed.");
    // The one call comes from the fix; pausing, resuming and failing add none, and the fix stays
    // in use.
    QCOMPARE(m_calls, 1);
    QCOMPARE(m_manager->currentLocation(), kParis);
    // The start value is no heading, so 42 can only come from the callback.
    double heading = -1;
    m_manager->setDidUpdateHeading([&](double degrees) { heading = degrees; });
    m_source->sendHeading(42);
    QCOMPARE(heading, 42.0);
}

void TestGlanceLocation::desktopSourceGivesItsFixWithPermission_data()
{
    QTest::addColumn<bool>("withFix");
    QTest::newRow("--position given") << true;
    QTest::newRow("no --position") << false;
}

// Runs the desktop source with and without a fix. Without one it reports the permission as denied,
// and the manager ends at the Kaaba.
void TestGlanceLocation::desktopSourceGivesItsFixWithPermission()
{
    QFETCH(bool, withFix);
    std::optional<QGeoPositionInfo> fix;
    if (withFix)
        fix = QGeoPositionInfo(kLondon, QDateTime::currentDateTimeUtc());
    DesktopPositionSource source(fix);
    // The spies are attached before the manager exists, so no early signal is missed.
    QSignalSpy auth(&source, &PositionSource::authorizationChanged);
    QSignalSpy fixes(&source, &PositionSource::positionsUpdated);
    QVERIFY(m_stores->writeGroup({{"isAutolocation", true}}));
    if (withFix) {
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression("^authorizedAlways:="));
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression("^authorizedWhenInUse:="));
    } else {
        QTest::ignoreMessage(QtInfoMsg, "user tap 'disallow' on the permission dialog, cant get location data");
    }
    // Declared after the source, so it is destroyed before the source it points to.
    LocationManager manager(&source, m_stores->group, m_stores->own);
    QTRY_COMPARE(auth.size(), 1);
    // Leaves 50 ms for a second authorisation event to turn up; without the wait the next check
    // could pass too early.
    QTest::qWait(50);
    QCOMPARE(auth.size(), 1); // one authorisation event for both requests
    QCOMPARE(auth.at(0).at(0).value<PositionSource::Authorization>(),
             withFix ? PositionSource::Authorization::AuthorizedWhenInUse : PositionSource::Authorization::Denied);
    QCOMPARE(fixes.size(), withFix ? 1 : 0);
    QCOMPARE(manager.currentLocation(), withFix ? kLondon : LocationManager::kaaba());
    QCOMPARE(source.latestPosition().has_value(), withFix);
}

SUMAVEL_TEST_GUILESS_MAIN(TestGlanceLocation)
#include "tst_glance_location.moc"
