// The Qibla compass: number texts rounded on the exact binary value, the
// device's angle to the Qibla, the address line, and the screen's state
// (permission, bearing, distance with the newest address, heading, the
// IsQuibla flag).
#include "fakes/test_main.h"
#include "fakes/fake_host_channels.h"
#include "fakes/fake_location_provider.h"
#include "fakes/quick_support.h"
#include "fakes/test_support.h"
#include "features/app_settings/settings_fakes.h"

namespace {
// The distance line as a reader sees it: without the marks that keep its
// number and place apart from the text around them in right-to-left.
QString readable(QString text)
{
    // The marks removed are the four Unicode directional isolates: left-to-right, right-to-left,
    // first-strong and the closing one. The text came in by value, so the caller's string keeps
    // its marks.
    for (const char16_t mark : {u'\u2066', u'\u2067', u'\u2068', u'\u2069'})
        text.remove(QChar(mark));
    return text;
}
} // namespace

#include "core/l10n.h"
#include "core/location_service.h"
#include "core/prefs.h"
#include "features/finder/finder_geocoder.h"
#include "features/finder/qibla_math.h"
#include "features/finder/qibla_state.h"
#include "services/compass_service.h"

#include <QQmlEngine>
#include <QQuickView>
#include <QtTest>
#include <cmath>
#include <numbers>

using namespace Qt::StringLiterals;

// The data-driven slots check plain functions of QiblaMath and FinderGeocoder. The other slots
// drive a QiblaState over a blank screen, with the position, the compass and the analytics faked.
// QtTest runs init() and cleanup() around each data row too, so no row sees what the one before it
// left behind.
class TestQibla : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void cFixed_data();
    void cFixed();
    void deviceAngle_data();
    void deviceAngle();
    void addressLine_data();
    void addressLine();

    void openShowsBearingDistanceAndHeading();
    void knownPositionIsShownBeforeItsName();
    void newestPositionsAddressWins();
    void refusedAccessShowsTheAlert_data();
    void refusedAccessShowsTheAlert();

private:
    // The caller deletes the returned state itself, because what happens on deletion is part of
    // what the tests check.
    QiblaState *open();
    QQuickItem *screen() const { return m_view->rootObject(); }
    // Clicks the alert button whose object name ends in this index, counted from 0.
    void clickAlertButton(int index);

    std::unique_ptr<TestDataDir> m_data;
    std::unique_ptr<FakeHostChannels> m_host;
    std::unique_ptr<FakeLocationProvider> m_location;
    std::unique_ptr<RecordingAnalytics> m_analytics;
    std::unique_ptr<QQuickView> m_view;
    // Lives as long as the test object, not one test, so init() writes the same Screen.qml into it
    // again each time.
    QTemporaryDir m_dir;
};

void TestQibla::init()
{
    // cleanup() releases these five in exactly the opposite order. A new fake belongs in both
    // lists.
    m_data = std::make_unique<TestDataDir>();
    m_host = std::make_unique<FakeHostChannels>();
    m_location = std::make_unique<FakeLocationProvider>();
    m_analytics = std::make_unique<RecordingAnalytics>();
    m_view = std::make_unique<QQuickView>();
    // Lets QML loaded through this engine find the modules embedded in the resources under that
    // path.
    m_view->engine()->addImportPath(u"qrc:/qt/qml"_s);
    m_view->resize(390, 844);
    QFile file(m_dir.filePath(u"Screen.qml"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("import QtQuick\nItem { anchors.fill: parent }\n");
    // Closing writes the buffered text out. Without it setSource() could read an empty or cut
    // file.
    file.close();
    m_view->setSource(QUrl::fromLocalFile(file.fileName()));
    m_view->show();
    // A failed check here makes QtTest skip the test function, so no test goes on to click in a
    // window that is not showing.
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
}

void TestQibla::cleanup()
{
    // The view goes first, while the fakes that its items may still reach are alive.
    releaseView(m_view);
    m_analytics.reset();
    m_location.reset();
    m_host.reset();
    m_data.reset();
}

void TestQibla::cFixed_data()
{
    QTest::addColumn<int>("digits");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    // 0.125 is exactly one eighth in binary, so this is a real tie between 0.12 and 0.13, and the
    // even last digit wins.
    QTest::newRow("tie down to even") << 2 << 0.125 << u"0.12"_s;
    // Three eighths is exact too. Between 0.37 and 0.38 the even digit is the upper one, so the
    // same rule rounds up here.
    QTest::newRow("tie up to even") << 2 << 0.375 << u"0.38"_s;
    // The value rounds to zero but its sign stays in the text.
    QTest::newRow("negative zero") << 2 << -0.001 << u"-0.00"_s;
    // The nearest double to 1.005 lies slightly below it, so there is no tie. Multiplying by 100
    // before rounding could lose that difference and give 1.01.
    QTest::newRow("below the tie") << 2 << 1.005 << u"1.00"_s;
    QTest::newRow("whole tie even") << 0 << 2.5 << u"2"_s;
    QTest::newRow("whole tie odd") << 0 << 3.5 << u"4"_s;
    QTest::newRow("negative") << 0 << -59.6 << u"-60"_s;
    // Values that are not finite come out as plain words, whatever the number of digits asked for.
    QTest::newRow("nan") << 2 << qQNaN() << u"nan"_s;
    QTest::newRow("inf") << 2 << qInf() << u"inf"_s;
    QTest::newRow("-inf") << 0 << -qInf() << u"-inf"_s;
}

void TestQibla::cFixed()
{
    QFETCH(int, digits);
    QFETCH(double, value);
    // QTEST compares the result with the "text" column of the current row.
    QTEST(QiblaMath::cFixed(digits, value), "text");
}

void TestQibla::deviceAngle_data()
{
    QTest::addColumn<double>("trueHeading");
    QTest::addColumn<double>("magnetic");
    QTest::addColumn<double>("qiblaDegrees");
    QTest::addColumn<QString>("text");
    // 90 - 80 = 10: a positive angle means that the Qibla lies clockwise of the device's heading.
    QTest::newRow("right of the Qibla") << 80.0 << 0.0 << 90.0 << u"10°"_s;
    QTest::newRow("left of the Qibla") << 100.0 << 0.0 << 90.0 << u"-10°"_s;
    QTest::newRow("across north") << 350.0 << 0.0 << 100.0 << u"-60°"_s;
    // A negative true heading means there is none, so the magnetic 80 is used: 90 - 80 = 10.
    QTest::newRow("no true heading") << -1.0 << 80.0 << 90.0 << u"10°"_s;
    // Zero is treated like a missing true heading as well, and the magnetic 80 decides again.
    QTest::newRow("true heading zero") << 0.0 << 80.0 << 90.0 << u"10°"_s;
    // Straight at the Qibla, on either side of the rounding: never "-0°".
    QTest::newRow("straight at it, south-east") << 150.0 << 0.0 << 150.0 << u"0°"_s;
    // 150 - 150.3 = -0.3, which rounds to a negative zero. The sign has to be dropped here,
    // although cFixed() keeps it.
    QTest::newRow("a hair left of it") << 150.3 << 0.0 << 150.0 << u"0°"_s;
    QTest::newRow("a hair right of it") << 149.7 << 0.0 << 150.0 << u"0°"_s;
    QTest::newRow("straight at it, north") << 10.0 << 0.0 << 10.0 << u"0°"_s;
}

void TestQibla::deviceAngle()
{
    QFETCH(double, trueHeading);
    QFETCH(double, magnetic);
    QFETCH(double, qiblaDegrees);
    // The headings go in as degrees but the bearing as radians. The conversion may leave the
    // bearing a hair off the whole degree, which is why the rows around zero matter.
    QTEST(QiblaMath::deviceAngleDegree(trueHeading, magnetic, qiblaDegrees * std::numbers::pi / 180), "text");
}

void TestQibla::addressLine_data()
{
    QTest::addColumn<QString>("iso");
    QTest::addColumn<QString>("text");
    // The country code alone selects the layout, since addressLine() fills the other fields alike
    // for both rows. This one runs from the country down to the house number.
    QTest::newRow("Taiwan") << u"TW"_s << u"TaiwanDistrict, 110 TaipeiXinyi Rd5"_s;
    // Here the order runs from the house number up to the country, and the district does not
    // appear.
    QTest::newRow("elsewhere") << u"GB"_s << u"5 Xinyi Rd, 110 Taipei, Region Taiwan"_s;
}

void TestQibla::addressLine()
{
    QFETCH(QString, iso);
    Placemark place(u"Taipei"_s, u"Taiwan"_s, iso);
    place.subAdministrativeArea = u"District"_s;
    place.administrativeArea = u"Region"_s;
    place.postalCode = u"110"_s;
    place.thoroughfare = u"Xinyi Rd"_s;
    place.subThoroughfare = u"5"_s;
    QTEST(FinderGeocoder::addressLine(place), "text");
    // Missing parts go with their separators.
    QCOMPARE(FinderGeocoder::addressLine(Placemark(u"London"_s, u"United Kingdom"_s, u"GB"_s)),
             u"London, United Kingdom"_s);
}

// Set the fake provider's position, permission and geocoder before calling this, because start()
// sets the lookup going.
QiblaState *TestQibla::open()
{
    auto *state = new QiblaState(screen());
    state->setProperty("screen", QVariant::fromValue(screen()));
    state->start();
    return state;
}

void TestQibla::clickAlertButton(int index)
{
    // The alert may still be on its way, so this waits for the button instead of looking once.
    QQuickItem *button = waitForShown(m_view->contentItem(), u"toolsAlertButton_%1"_s.arg(index));
    // A failure returns from this helper alone. The test is marked as failed, but its caller runs
    // on.
    QVERIFY(button);
    // mouseClick() wants window coordinates, so the button's centre is mapped from its own
    // coordinates to the scene.
    const QPointF centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2));
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, centre.toPoint());
}

void TestQibla::openShowsBearingDistanceAndHeading()
{
    m_location->lastKnown = GeoPosition{51.5, -0.12};
    m_location->geocoder = [](double, double) {
        // The last member is the delay of the answer in milliseconds, and 0 answers without one.
        return FakeLocationProvider::GeocodeAnswer{{Placemark(u"London"_s, u"United Kingdom"_s, u"GB"_s)}, {}, 0};
    };
    QiblaState *qibla = open();
    // The flag is already set when open() returns, with no waiting.
    QCOMPARE(Prefs::instance().getBool(u"IsQuibla"_s), true);
    QVERIFY(m_analytics->names().contains(u"quibla_page_visit"_s));
    // No compass sample has come yet, and the angle reads 0° until one does.
    QCOMPARE(qibla->deviceAngleText(), L10n::instance().tr(u"your_device_angle_to_qibla"_s) + u": 0°"_s);
    QVERIFY(waitUntil([&] { return readable(qibla->distanceText()) != u"-"_s; }));
    QCOMPARE(qibla->qiblaValue(), u"118.99"_s);
    QVERIFY2(readable(qibla->distanceText()).endsWith(u" 4793.50 km \nLondon, United Kingdom"_s), qPrintable(readable(qibla->distanceText())));

    // A heading sample turns the needle (true heading) and the dial (magnetic).
    emit m_host->eventStream(u"sumavel/compass"_s)
        ->event(QVariantMap{{u"magneticHeading"_s, 70.0}, {u"trueHeading"_s, 80.0}});
    // The true heading is taken from the bearing: 118.99 - 80 = 38.99, shown as 39°.
    QVERIFY(qibla->deviceAngleText().endsWith(u": 39°"_s));
    constexpr double toRadians = std::numbers::pi / 180;
    QCOMPARE(qibla->needleAngle(), qibla->qiblaBearing() - 80 * toRadians);
    QCOMPARE(qibla->dialAngle(), qibla->qiblaBearing() - 70 * toRadians);
    emit m_host->eventStream(u"sumavel/compass"_s)
        ->event(QVariantMap{{u"magneticHeading"_s, 80.0}, {u"trueHeading"_s, -1.0}});
    // This sample has no true heading (-1), so the needle falls back to the magnetic 80.
    QCOMPARE(qibla->needleAngle(), qibla->qiblaBearing() - 80 * toRadians);

    // Deleting the state is what clears the flag, so it has to come before the last check.
    delete qibla;
    QCOMPARE(Prefs::instance().getBool(u"IsQuibla"_s), false);
}

// A slow geocoder: while the position is known and its name is not, the
// bearing and the distance are shown at once, with a neutral placeholder
// for the name (never "-"); the name fills in when the answer comes.
void TestQibla::knownPositionIsShownBeforeItsName()
{
    m_location->lastKnown = GeoPosition{51.5, -0.12};
    m_location->geocoder = [](double, double) {
        return FakeLocationProvider::GeocodeAnswer{{Placemark(u"London"_s, u"United Kingdom"_s, u"GB"_s)}, {}, 1500};
    };
    QiblaState *qibla = open();
    // The limit of 1000 ms is shorter than the geocoder's 1500 ms, so the wait can succeed only if
    // the distance does not wait for the name.
    QVERIFY(waitUntil([&] { return readable(qibla->distanceText()) != u"-"_s; }, 1000));
    QCOMPARE(qibla->qiblaValue(), u"118.99"_s);
    QVERIFY2(readable(qibla->distanceText()).endsWith(u" 4793.50 km \n"_s + LocationService::pendingPlaceText()),
             qPrintable(readable(qibla->distanceText())));
    QVERIFY(waitUntil([&] { return readable(qibla->distanceText()).endsWith(u"London, United Kingdom"_s); }));
    // The name replaces the placeholder and leaves the distance in front of it as it was.
    QVERIFY(readable(qibla->distanceText()).contains(u" 4793.50 km \n"_s));
    delete qibla;
}

void TestQibla::newestPositionsAddressWins()
{
    m_location->lastKnown = GeoPosition{51.5, -0.12};
    int calls = 0;
    m_location->geocoder = [&calls](double, double) {
        ++calls;
        // The first answer is slow and must not replace the second.
        return FakeLocationProvider::GeocodeAnswer{{Placemark(calls == 1 ? u"Old"_s : u"New"_s, u"Place"_s, u"GB"_s)},
                                                   {},
                                                   calls == 1 ? 300 : 0};
    };
    QiblaState *qibla = open();
    // The slow first request must be under way before the location changes. Otherwise there would
    // be no older answer to arrive late.
    QVERIFY(waitUntil([&] { return calls == 1; }));
    // Announces a new location, which makes the state ask the geocoder a second time.
    LocationService::locationChanged().bump();
    QVERIFY(waitUntil([&] { return readable(qibla->distanceText()).contains(u"New"_s); }));
    // 400 ms outlasts the first answer's 300 ms, so an old address that overwrote the new one
    // would show in the next check.
    QTest::qWait(400);
    QVERIFY(readable(qibla->distanceText()).endsWith(u"New, Place"_s));
    delete qibla;
}

void TestQibla::refusedAccessShowsTheAlert_data()
{
    QTest::addColumn<int>("permission");
    // How many times the system is asked for access. A plain denial may be asked about once more,
    // while the other two go straight to the alert.
    QTest::addColumn<int>("requests");
    QTest::newRow("denied, asked again") << int(LocationPermission::Denied) << 1;
    QTest::newRow("denied for good") << int(LocationPermission::DeniedForever) << 0;
    QTest::newRow("unknown") << int(LocationPermission::Unknown) << 0;
}

void TestQibla::refusedAccessShowsTheAlert()
{
    QFETCH(int, permission);
    m_location->permission = LocationPermission(permission);
    // The repeated request is refused too, so the "denied" row also ends at the alert.
    m_location->permissionAnswer = LocationPermission::Denied;
    QiblaState *qibla = open();
    QQuickItem *title = waitForShown(m_view->contentItem(), u"toolsAlertTitle"_s);
    QVERIFY(title);
    QCOMPARE(title->property("text").toString(), u"Sumavel"_s);
    QTEST(m_location->permissionRequests, "requests");
    QVERIFY(!qibla->liveUpdates());
    // Without access the texts keep their starting values: 0 for the bearing and a dash for the
    // distance.
    QCOMPARE(qibla->qiblaLabel(), u"Qibla Angle:"_s);
    QCOMPARE(qibla->qiblaValue(), u"0"_s);
    QCOMPARE(readable(qibla->distanceText()), u"-"_s);
    clickAlertButton(0); // "Ok": the settings, the screen stays
    QVERIFY(waitUntil([&] { return m_location->settingsOpened == 1; }));
    QVERIFY(waitUntil([&] { return !findItem(m_view->contentItem(), u"toolsAlert"_s); }));
    QCOMPARE(qibla->needleAngle(), 0.0);
    delete qibla;
}

SUMAVEL_TEST_MAIN(TestQibla)
#include "tst_qibla.moc"
