// No scroll view of the application bounces past its ends: on every route,
// opened as the host opens it, each Flickable (ListView, GridView, the view
// of a ScrollView, ...) stops at its bounds; and the application's scroll
// behaviour reaches the ones created after the page (sheets, delegates).
#include "fakes/test_main.h"
#include "fakes/explore_routes.h"
#include "fakes/explore_world.h"
#include "fakes/fake_clock.h"
#include "fakes/fake_cloud.h"
#include "fakes/fake_host_channels.h"
#include "fakes/fake_location_provider.h"
#include "fakes/fake_platform.h"
#include "fakes/fake_platform_views.h"
#include "fakes/fake_web_views.h"
#include "fakes/fixture_server.h"
#include "fakes/quick_support.h"
#include "fakes/test_support.h"

#include "app/app_root.h"
#include "core/l10n.h"
#include "core/network_guard.h"
#include "core/no_bounce_scroll_behavior.h"
#include "core/prefs.h"
#include "platform/address_settings.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickView>
#include <QtTest>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int kStopAtBounds = 0; // Flickable.StopAtBounds

void collectFlickables(QQuickItem *item, QList<QQuickItem *> *out)
{
    if (item->inherits("QQuickFlickable"))
        out->append(item);
    for (QQuickItem *child : item->childItems())
        collectFlickables(child, out);
}

// "ListView 'quranList' in QuranScreen": what a failure names.
QString describe(QQuickItem *item)
{
    QString owner;
    for (QQuickItem *it = item->parentItem(); it && owner.isEmpty(); it = it->parentItem()) {
        const QString type = QString::fromLatin1(it->metaObject()->className());
        if (type.contains(u"Screen"_s))
            owner = type.section(u"_QML"_s, 0, 0);
    }
    return QString::fromLatin1(item->metaObject()->className()).section(u"_QML"_s, 0, 0) + u" '"_s
           + item->objectName() + u"' in "_s + (owner.isEmpty() ? u"?"_s : owner);
}

// The Flickables below the root that still bounce.
QStringList bouncing(QQuickItem *root, int *checked)
{
    QList<QQuickItem *> flickables;
    collectFlickables(root, &flickables);
    *checked = int(flickables.size());
    QStringList out;
    for (QQuickItem *item : std::as_const(flickables)) {
        if (item->property("boundsBehavior").toInt() != kStopAtBounds)
            out << describe(item);
    }
    return out;
}

} // namespace

class TestNoBounce : public QObject
{
    Q_OBJECT

private slots:
    void everyRouteStopsAtItsEnds_data();
    void everyRouteStopsAtItsEnds();
    void laterItemsStopToo();
    void aPageOfManyItemsGoesAndANewViewStillStops();
    void cleanup();

private:
    void setUpWorld();

    std::unique_ptr<ExploreWorld> m_world;
    std::unique_ptr<QQuickView> m_view;
};

void TestNoBounce::setUpWorld()
{
    m_world = std::make_unique<ExploreWorld>();
    QVERIFY(m_world->ready());
}

void TestNoBounce::cleanup()
{
    releaseView(m_view);
    m_world.reset();
}

void TestNoBounce::everyRouteStopsAtItsEnds_data()
{
    QTest::addColumn<int>("index");
    const QList<ExploreRoute> &routes = exploreRoutes();
    for (int i = 0; i < routes.size(); ++i)
        QTest::addRow("%s", qPrintable(appRouteName(routes[i].route))) << i;
}

void TestNoBounce::everyRouteStopsAtItsEnds()
{
    QFETCH(int, index);
    const ExploreRoute route = exploreRoutes().at(index);
    setUpWorld();
    m_view = std::make_unique<QQuickView>();
    const QString error = openRoute(*m_view, &route);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(waitForStill(m_view->contentItem()));
    QTest::qWait(100); // the items a page adds once shown (delegates, loaded parts)

    int checked = 0;
    const QStringList found = bouncing(m_view->contentItem(), &checked);
    qInfo("%s: %d scroll views", qPrintable(appRouteName(route.route)), checked);
    QVERIFY(checked > 0); // the home shell's tabs scroll at least
    QVERIFY2(found.isEmpty(), qPrintable(u"bouncing past their ends: "_s + found.join(u", "_s)));
}

// Items created after the target was set (a delegate, a sheet) stop at
// their bounds too, whatever their own QML says; the walk above sees a
// bouncing Flickable where nothing corrects it.
void TestNoBounce::laterItemsStopToo()
{
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQuick
        import Sumavel
        Item {
            id: root
            property alias behaviour: guard
            width: 200; height: 200
            Flickable { objectName: "early"; anchors.fill: parent; boundsBehavior: Flickable.DragOverBounds }
            NoBounceScrollBehavior { id: guard }
            function addLater() {
                Qt.createQmlObject('import QtQuick; ListView { objectName: "late"; width: 100; height: 100;'
                    + ' model: 2; delegate: Flickable { objectName: "inDelegate"; width: 100; height: 40 } }', root)
            }
        }
    )", QUrl(u"qrc:/no_bounce_probe.qml"_s));
    std::unique_ptr<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    auto *root = qobject_cast<QQuickItem *>(object.get());
    int checked = 0;
    QCOMPARE(bouncing(root, &checked).size(), 1); // no target yet: the walk sees it bounce
    QCOMPARE(checked, 1);

    auto *guard = root->property("behaviour").value<NoBounceScrollBehavior *>();
    QVERIFY(guard);
    guard->setTarget(root);
    QVERIFY(waitUntil([&] { return bouncing(root, &checked).isEmpty(); }));
    QMetaObject::invokeMethod(root, "addLater");
    QVERIFY(waitUntil([&] { return bouncing(root, &checked).isEmpty() && checked == 4; }));
}

// A page of many items that goes, and a scroll view added in the same turn:
// the changes are looked at once, after them, and the new view stops at its
// bounds (the time a page of many items takes to go is in bench_handover's
// exit figure).
void TestNoBounce::aPageOfManyItemsGoesAndANewViewStillStops()
{
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQuick
        import Sumavel
        Item {
            id: root
            width: 200; height: 200
            NoBounceScrollBehavior { target: root }
            Item { objectName: "page"; Repeater { model: 3000; Item {} } Flickable { width: 10; height: 10 } }
            function addLater() {
                Qt.createQmlObject('import QtQuick; Flickable { objectName: "late"; width: 100; height: 100;'
                    + ' boundsBehavior: Flickable.DragOverBounds }', root)
            }
        }
    )", QUrl(u"qrc:/no_bounce_many.qml"_s));
    std::unique_ptr<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    auto *root = qobject_cast<QQuickItem *>(object.get());
    int checked = 0;
    QVERIFY(waitUntil([&] { return bouncing(root, &checked).isEmpty() && checked == 1; }));
    QPointer<QQuickItem> page = root->findChild<QQuickItem *>(u"page"_s);
    QVERIFY(page);
    delete page.data();
    QMetaObject::invokeMethod(root, "addLater");
    QVERIFY(waitUntil([&] { return bouncing(root, &checked).isEmpty() && checked == 1; }));
}

SUMAVEL_TEST_MAIN(TestNoBounce)
#include "tst_no_bounce.moc"
