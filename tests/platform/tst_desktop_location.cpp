#include "fakes/test_main.h"
#include "core/location_service.h"
#include "core/prefs.h"
#include "fakes/test_support.h"
#include "platform/location_provider.h"

#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;

// The desktop location facility as the location service uses it: the first
// position arrives once, and moves within the distance filter are dropped.
class TestDesktopLocation : public QObject
{
    Q_OBJECT
private slots:
    void firstPositionIsDeliveredOnce();
    void movesCloserThanTheFilterAreDropped_data();
    void movesCloserThanTheFilterAreDropped();
};

namespace {
// About 100 m is 0.0009 degrees of latitude.
constexpr double kLondonLat = 51.5074;
constexpr double kLondonLng = -0.1278;
constexpr double kMetresPerDegreeLat = 111195.0;

struct Installed
{
    DesktopLocationProvider provider;
    LocationProvider *previous = &LocationProvider::instance();
    Installed() { LocationProvider::setInstance(&provider); }
    ~Installed() { LocationProvider::setInstance(previous == &provider ? nullptr : previous); }
};
} // namespace

void TestDesktopLocation::firstPositionIsDeliveredOnce()
{
    TestDataDir dir;
    Installed installed;
    installed.provider.setPosition({kLondonLat, kLondonLng});
    LocationService service;
    QSignalSpy changed(&LocationService::locationChanged(), &CounterNotifier::changed);
    QCoro::waitFor(service.startUpdating());
    QCOMPARE(changed.count(), 1);
    QCOMPARE(Prefs::instance().getString(u"UserLastLocation"_s), std::optional<QString>(u"51.5074,-0.1278"_s));
    // Setting the same place again is no move.
    installed.provider.setPosition({kLondonLat, kLondonLng});
    QCOMPARE(changed.count(), 1);
}

void TestDesktopLocation::movesCloserThanTheFilterAreDropped_data()
{
    QTest::addColumn<QList<double>>("northMetres"); // each move, from the start
    QTest::addColumn<int>("delivered");             // updates after the first fix
    QTest::newRow("50 m") << QList<double>{50} << 0;
    QTest::newRow("150 m") << QList<double>{150} << 1;
    // Small steps add up from the last delivered position, not the last step.
    QTest::newRow("steps of 40 m") << QList<double>{40, 80, 120, 160, 200, 240} << 2;
    QTest::newRow("away and back") << QList<double>{150, 0} << 2;
}

void TestDesktopLocation::movesCloserThanTheFilterAreDropped()
{
    QFETCH(QList<double>, northMetres);
    QFETCH(int, delivered);
    TestDataDir dir;
    Installed installed;
    installed.provider.setPosition({kLondonLat, kLondonLng});
    LocationService service;
    QCoro::waitFor(service.startUpdating());
    QSignalSpy changed(&LocationService::locationChanged(), &CounterNotifier::changed);
    QSignalSpy updates(&installed.provider, &LocationProvider::positionUpdated);
    for (const double metres : northMetres)
        installed.provider.setPosition({kLondonLat + metres / kMetresPerDegreeLat, kLondonLng});
    QCOMPARE(updates.count(), delivered);
    QCOMPARE(changed.count(), delivered);
}

SUMAVEL_TEST_MAIN(TestDesktopLocation)
#include "tst_desktop_location.moc"
