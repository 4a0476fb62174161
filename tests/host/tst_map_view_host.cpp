// The host's map view through the platform-view facility: a PlatformView of
// type "sumavel/apple_map" gets an id and the desktop tile map with the
// creation parameters; "setMapType" on "sumavel/apple_map_<id>" changes its
// type; a callout's button calls "calloutTapped" in the app. On the app's
// map page a tapped pin shows its callout, whose button offers directions.
#include "fakes/test_main.h"
#include "map_view_host.h"

#include "fakes/fake_location_provider.h"
#include "fakes/fake_platform.h"
#include "fakes/quick_support.h"
#include "fakes/test_support.h"

#include "app/app_root.h"
#include "core/l10n.h"
#include "core/location_service.h"
#include "core/navigation/app_routes.h"
#include "features/finder/places_store.h"
#include "platform/address_settings.h"

#include "platform/desktop/desktop_host_channels.h"
#include "platform/desktop/tile_map_state.h"
#include "platform/platform_views.h"

#include <QQmlEngine>
#include <QQuickView>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QtTest>
#include <qcoro/qcorotask.h>

using namespace Qt::StringLiterals;

// Two tests load a small QML page built from a string, and one runs the whole app; all drive the
// map through the installed desktop channels and platform views. The map is checked from both
// sides: calls sent over its channel must change the state behind the QML item, and taps must come
// back as channel calls or opened links. Channels and views are process-wide instances pointing at
// locals of each test, so they are set before any QML loads and cleared at the end.
class TestMapViewHost : public QObject
{
    Q_OBJECT

private slots:
    void mapViewAnswersItsChannel();
    void unknownTypeMakesNoView();
    void tappedPinOffersDirections();

private:
    QQuickItem *load(QQuickView &view, const QByteArray &body);
    // A press and release at the point of the item, as a finger's tap.
    static void tap(QQuickView &view, QQuickItem *item, QPointF at);
    // Holds the page written by load(); it lives as long as the test object, so the file is still
    // there when the engine reads it.
    QTemporaryDir m_dir;
};

// Returns the page's root item, or null when the file can't be written or the QML has errors;
// callers check it before searching for items.
QQuickItem *TestMapViewHost::load(QQuickView &view, const QByteArray &body)
{
    QFile file(m_dir.filePath(u"Page.qml"_s));
    if (!file.open(QIODevice::WriteOnly))
        return nullptr;
    file.write("import QtQuick\nimport Sumavel\nItem {\n    width: 390; height: 700\n" + body + "\n}\n");
    // Closing flushes the text to disk, which has to happen before setSource() reads it.
    file.close();
    // Lets the engine resolve "import Sumavel" from the resources; needed before the source is
    // set.
    view.engine()->addImportPath(u"qrc:/qt/qml"_s);
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(390, 700);
    // A local file loads synchronously, so the status on the next line is already final.
    view.setSource(QUrl::fromLocalFile(file.fileName()));
    if (view.status() != QQuickView::Ready)
        qWarning() << view.errors();
    view.show();
    return view.rootObject();
}

void TestMapViewHost::mapViewAnswersItsChannel()
{
    TestDataDir data;
    DesktopHostChannels channels;
    HostChannels::setInstance(&channels);
    DesktopPlatformViews views;
    PlatformViews::setInstance(&views);
    // The page's PlatformView is handed neither object, so the instances and the map's factory
    // must be in place before load().
    MapViewHost::install(&views, &channels);

    QQuickView view;
    QQuickItem *root = load(view, R"(
    PlatformView {
        objectName: "map"
        anchors.fill: parent
        viewType: "sumavel/apple_map"
        creationParams: ({ centerLat: 21.42667, centerLng: 39.82611, regionMeters: 2000, mapType: 0,
                           calloutButton: true,
                           markers: [ { lat: 21.427, lng: 39.827, title: "A", subtitle: null, tag: 0 },
                                      { lat: 21.428, lng: 39.825, title: "B", subtitle: "Street", tag: 1 } ] })
    })");
    QVERIFY(root);
    auto *item = qobject_cast<PlatformViewItem *>(findItem(root, u"map"_s));
    QVERIFY(item);
    // The id stays negative until a view has been made, and the channel name below is built from
    // it.
    QVERIFY(waitUntil([&] { return item->viewId() >= 0; }));
    QQuickItem *map = findItem(root, u"tileMapView"_s);
    QVERIFY(map);
    auto *state = map->property("mapState").value<TileMapState *>();
    QVERIFY(state);
    QCOMPARE(state->pins()->rowCount(), 2);
    // Zoom/x/y of the tile under the centre: at zoom 14 the world is 16384 tiles wide, and
    // (39.82611 + 180) / 360 * 16384 is about 10004.5, so x is 10004.
    QCOMPARE(state->centreTile(), u"14/10004/7193"_s);
    QCOMPARE(map->width(), 390.0);

    const QString channel = u"sumavel/apple_map_"_s + QString::number(item->viewId());
    const ChannelReply reply = QCoro::waitFor(channels.invokeMethod(channel, u"setMapType"_s, 2));
    QVERIFY2(reply.ok(), qPrintable(reply.error));
    QCOMPARE(state->mapType(), 2);
    // An argument that is no number gets an error reply and leaves the type at 2.
    QVERIFY(!QCoro::waitFor(channels.invokeMethod(channel, u"setMapType"_s, u"two"_s)).ok());
    QCOMPARE(state->mapType(), 2);

    // Created after the setMapType calls, so the count of one covers the callout's call alone.
    QSignalSpy called(&channels, &HostChannels::methodCalled);
    // Row 1 is marker B, whose tag is also 1; that is the argument expected with calloutTapped.
    state->selectPin(1);
    state->tapCallout();
    QCOMPARE(called.size(), 1);
    QCOMPARE(called[0][0].toString(), channel);
    QCOMPARE(called[0][1].toString(), u"calloutTapped"_s);
    QCOMPARE(called[0][2].toInt(), 1);

    HostChannels::setInstance(nullptr);
    PlatformViews::setInstance(nullptr);
}

void TestMapViewHost::unknownTypeMakesNoView()
{
    DesktopPlatformViews views;
    PlatformViews::setInstance(&views);
    QQuickView view;
    // Must precede load(), as the warning comes while the page loads; the test also fails if it
    // never comes.
    QTest::ignoreMessage(QtWarningMsg, "PlatformViews: no view of type sumavel/unknown");
    QQuickItem *root = load(view, R"(
    PlatformView { objectName: "none"; anchors.fill: parent; viewType: "sumavel/unknown" })");
    auto *item = qobject_cast<PlatformViewItem *>(findItem(root, u"none"_s));
    QVERIFY(item);
    QCOMPARE(item->viewId(), -1);
    QVERIFY(!item->view());
    PlatformViews::setInstance(nullptr);
}

void TestMapViewHost::tap(QQuickView &view, QQuickItem *item, QPointF at)
{
    QVERIFY(item);
    // The point is in the item's own coordinates and is mapped to the scene at the moment of the
    // click, so the item should have stopped moving.
    QTest::mouseClick(&view, Qt::LeftButton, {}, item->mapToScene(at).toPoint());
}

void TestMapViewHost::tappedPinOffersDirections()
{
    TestDataDir data;
    DesktopHostChannels channels;
    HostChannels::setInstance(&channels);
    for (const QString &method : {u"setThemeColor"_s, u"updateLocation"_s})
        channels.registerMethod(u"sumavel/widgets"_s, method, [](const QVariant &) { return ChannelReply{}; });
    DesktopPlatformViews views;
    PlatformViews::setInstance(&views);
    MapViewHost::install(&views, &channels);
    FakeLocationProvider location;
    FakeExternalLinks links;
    AddressSettings::setOverride(QString::fromLatin1(AddressSettings::kAppleMapsUrl), u"https://maps.apple.test"_s);
    // Runs on a failed check too, since QVERIFY returns early. The view, declared later, is
    // destroyed before this runs, and the channels and views after it, so the instances never
    // point at dead objects.
    const auto reset = qScopeGuard([] {
        AddressSettings::clearOverrides();
        PlacesStore::places().clear();
        HostChannels::setInstance(nullptr);
        PlatformViews::setInstance(nullptr);
    });
    LocationService::instance()._setPosition({21.42667, 39.82611});
    const auto place = [](const QString &name, double lat, double lng) {
        const QVariantMap location = {{u"lat"_s, lat}, {u"lng"_s, lng}};
        return QVariantMap{{u"name"_s, name}, {u"vicinity"_s, u"Street"_s},
                           {u"geometry"_s, QVariantMap{{u"location"_s, location}}}};
    };
    // The order sets the pins' names: Masjid A is mapPin_0, Masjid B is mapPin_1.
    PlacesStore::places() = {place(u"Masjid A"_s, 21.4245, 39.829), place(u"Masjid B"_s, 21.428, 39.825)};

    AppRoot::instance().setHomeShown(true);
    QQuickView view;
    const QString error = showRootApp(view);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QQuickItem *content = view.contentItem();
    QVERIFY(waitForShown(content, u"homeShell"_s));
    QVERIFY(AppRoutes::instance().open(nullptr, AppRoute::map, false, 1));
    QQuickItem *map = waitForShown(content, u"tileMapView"_s);
    QVERIFY(map);
    QQuickItem *callout = findItem(map, u"mapCallout"_s);
    QVERIFY(callout);
    QVERIFY(!callout->isVisible());

    // The second place's pin: its callout, with the place and the button.
    QQuickItem *pin = waitForShown(content, u"mapPin_1"_s);
    tap(view, pin, QPointF(14, 14));
    QVERIFY(waitUntil([&] { return shown(callout); }));
    QCOMPARE(findItem(callout, u"mapCalloutTitle"_s)->property("text").toString(), u"Masjid B"_s);
    QCOMPARE(findItem(callout, u"mapCalloutSubtitle"_s)->property("text").toString(), u"Street"_s);
    QQuickItem *button = findShown(callout, u"mapCalloutButton"_s);
    QVERIFY(button);

    // Its button offers the map applications; the first opens directions
    // from the user to that place.
    tap(view, button, QPointF(button->width() / 2, button->height() / 2));
    QQuickItem *sheet = waitForShown(content, u"actionSheet"_s);
    QVERIFY(sheet);
    QCOMPARE(findShown(content, u"actionSheetTitle"_s)->property("text").toString(),
             L10n::instance().tr(u"Open direction in"_s));
    // Waits for the sheet to finish opening, so the tap lands on the action where it comes to
    // rest.
    QVERIFY(waitUntil([&] { return sheet->property("progress").toReal() >= 1.0; }));
    QQuickItem *apple = findShown(content, u"sheetAction0"_s);
    tap(view, apple, QPointF(apple->width() / 2, apple->height() / 2));
    QVERIFY(waitUntil([&] { return links.opened.size() == 1; }));
    // The overridden address replaces the service's own; saddr is the position set above and daddr
    // Masjid B, both with six decimals, so 21.428 becomes 21.428000.
    QCOMPARE(links.opened[0].toString(),
             u"https://maps.apple.test/maps?saddr=21.426670,39.826110&daddr=21.428000,39.825000"_s);
    QVERIFY(waitUntil([&] { return !findShown(content, u"actionSheet"_s); }));

    // A tap on the bare map closes the callout; the other pin opens its own.
    QVERIFY(shown(callout));
    tap(view, map, QPointF(20, map->height() / 2));
    // Both pins share this one callout item; unless it is seen hidden first, the wait after the
    // next tap could pass on Masjid B's callout.
    QVERIFY(waitUntil([&] { return !callout->isVisible(); }));
    tap(view, findItem(map, u"mapPin_0"_s), QPointF(14, 14));
    QVERIFY(waitUntil([&] { return shown(callout); }));
    QCOMPARE(findItem(callout, u"mapCalloutTitle"_s)->property("text").toString(), u"Masjid A"_s);
}

SUMAVEL_TEST_MAIN(TestMapViewHost)
#include "tst_map_view_host.moc"
