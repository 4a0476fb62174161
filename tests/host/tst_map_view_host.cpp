// The host's map view through the platform-view facility: a PlatformView of
// type "sumavel/apple_map" gets an id and the desktop tile map with the
// creation parameters; "setMapType" on "sumavel/apple_map_<id>" changes its
// type; a callout's button calls "calloutTapped" in the app.
#include "fakes/test_main.h"
#include "map_view_host.h"

#include "fakes/quick_support.h"
#include "fakes/test_support.h"

#include "platform/desktop/desktop_host_channels.h"
#include "platform/desktop/tile_map_state.h"
#include "platform/platform_views.h"

#include <QQmlEngine>
#include <QQuickView>
#include <QSignalSpy>
#include <QtTest>
#include <qcoro/qcorotask.h>

using namespace Qt::StringLiterals;

class TestMapViewHost : public QObject
{
    Q_OBJECT

private slots:
    void mapViewAnswersItsChannel();
    void unknownTypeMakesNoView();

private:
    QQuickItem *load(QQuickView &view, const QByteArray &body);
    QTemporaryDir m_dir;
};

QQuickItem *TestMapViewHost::load(QQuickView &view, const QByteArray &body)
{
    QFile file(m_dir.filePath(u"Page.qml"_s));
    if (!file.open(QIODevice::WriteOnly))
        return nullptr;
    file.write("import QtQuick\nimport Sumavel\nItem {\n    width: 390; height: 700\n" + body + "\n}\n");
    file.close();
    view.engine()->addImportPath(u"qrc:/qt/qml"_s);
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(390, 700);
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
    QVERIFY(waitUntil([&] { return item->viewId() >= 0; }));
    QQuickItem *map = findItem(root, u"tileMapView"_s);
    QVERIFY(map);
    auto *state = map->property("mapState").value<TileMapState *>();
    QVERIFY(state);
    QCOMPARE(state->pins()->rowCount(), 2);
    QCOMPARE(state->centreTile(), u"14/10004/7193"_s);
    QCOMPARE(map->width(), 390.0);

    const QString channel = u"sumavel/apple_map_"_s + QString::number(item->viewId());
    const ChannelReply reply = QCoro::waitFor(channels.invokeMethod(channel, u"setMapType"_s, 2));
    QVERIFY2(reply.ok(), qPrintable(reply.error));
    QCOMPARE(state->mapType(), 2);
    QVERIFY(!QCoro::waitFor(channels.invokeMethod(channel, u"setMapType"_s, u"two"_s)).ok());
    QCOMPARE(state->mapType(), 2);

    QSignalSpy called(&channels, &HostChannels::methodCalled);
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
    QTest::ignoreMessage(QtWarningMsg, "PlatformViews: no view of type sumavel/unknown");
    QQuickItem *root = load(view, R"(
    PlatformView { objectName: "none"; anchors.fill: parent; viewType: "sumavel/unknown" })");
    auto *item = qobject_cast<PlatformViewItem *>(findItem(root, u"none"_s));
    QVERIFY(item);
    QCOMPARE(item->viewId(), -1);
    QVERIFY(!item->view());
    PlatformViews::setInstance(nullptr);
}

SUMAVEL_TEST_MAIN(TestMapViewHost)
#include "tst_map_view_host.moc"
