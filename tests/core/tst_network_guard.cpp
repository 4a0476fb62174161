#include "fakes/test_main.h"
#include "core/network_guard.h"

#include <QElapsedTimer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QtTest>
#include <qcoro/qcorotimer.h>

#include "fakes/test_support.h"

using namespace std::chrono_literals;

namespace {

// A phone-sized window showing a plain screen with a touch area over it.
struct ScreenWindow
{
    QQuickView view;
    QPointer<QQuickItem> screen;
    QPointer<QObject> touchArea;

    ScreenWindow()
    {
        view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.resize(390, 844);
        QQmlComponent component(view.engine());
        component.setData(R"(
            import QtQuick
            Item {
                objectName: "screen"
                width: 390; height: 844
                MouseArea { objectName: "touchArea"; anchors.fill: parent; property int taps: 0; onClicked: taps++ }
            })", QUrl::fromLocalFile(QStringLiteral("/screen/Screen.qml")));
        auto *root = qobject_cast<QQuickItem *>(component.create());
        if (!root)
            qFatal("%s", qPrintable(component.errorString()));
        view.setContent(QUrl(), &component, root);
        screen = root;
        view.show();
        if (!QTest::qWaitForWindowExposed(&view))
            qFatal("the window was not shown");
        touchArea = root->findChild<QObject *>(QStringLiteral("touchArea"));
    }

    QQuickItem *find(const char *name) const
    {
        return view.contentItem()->findChild<QQuickItem *>(QString::fromLatin1(name));
    }
    int noticeCount() const
    {
        return int(view.contentItem()->findChildren<QQuickItem *>(QStringLiteral("noInternetNotice")).size());
    }
};

// A probe that answers after a delay.
NetworkGuard::Probe probeAnswering(bool online, std::chrono::milliseconds after = 0ms)
{
    return [online, after]() -> QCoro::Task<bool> {
        if (after.count() > 0)
            co_await QCoro::sleepFor(after);
        co_return online;
    };
}

} // namespace

class TestNetworkGuard : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        NetworkGuard::dismiss();
        NetworkGuard::setCheck({});
    }

    void isOnlineGivesTheProbesAnswer_data();
    void isOnlineGivesTheProbesAnswer();
    void offlineShowsTheNoticeCentredThenRemovesIt();
    void twoFailuresShowOneNoticeUntilAfterTheSecond();
    void closedScreenGetsNoNotice();
    void contextOutsideAWindowGetsNoNotice();
    void touchesPassThroughTheNotice();
    void dismissRemovesTheNoticeAndItsTimer();
    void noticeGoesWithItsWindow();
    void nameLookup();
};

void TestNetworkGuard::isOnlineGivesTheProbesAnswer_data()
{
    QTest::addColumn<bool>("online");
    QTest::newRow("online") << true;
    QTest::newRow("offline") << false;
}

void TestNetworkGuard::isOnlineGivesTheProbesAnswer()
{
    QFETCH(bool, online);
    ScreenWindow window;
    NetworkGuard::setCheck(probeAnswering(online, 10ms));
    QCOMPARE(QCoro::waitFor(NetworkGuard::isOnline()), online);
    QCOMPARE(QCoro::waitFor(NetworkGuard::ensureOnline(window.screen)), online);
    QCOMPARE(NetworkGuard::instance().noticeShowing(), !online);
    QCOMPARE(window.noticeCount(), online ? 0 : 1);
}

void TestNetworkGuard::offlineShowsTheNoticeCentredThenRemovesIt()
{
    ScreenWindow window;
    NetworkGuard::setCheck(probeAnswering(false));
    QSignalSpy changes(&NetworkGuard::instance(), &NetworkGuard::noticeShowingChanged);

    QElapsedTimer shown;
    QVERIFY(!QCoro::waitFor(NetworkGuard::ensureOnline(window.screen)));
    shown.start();

    QQuickItem *notice = window.find("noInternetNotice");
    QVERIFY(notice);
    QCOMPARE(notice, NetworkGuard::instance().notice());
    QCOMPARE(notice->parentItem(), window.view.contentItem());
    QQuickItem *text = window.find("noInternetText");
    QVERIFY(text);
    QCOMPARE(text->property("text").toString(), QStringLiteral("No Internet Connection"));
    QVERIFY(window.find("noInternetIcon"));
    QQuickItem *box = window.find("noInternetBox");
    QVERIFY(box);
    const QPointF centre = box->mapToScene(QPointF(box->width() / 2, box->height() / 2));
    QVERIFY2(qAbs(centre.x() - 195) <= 1 && qAbs(centre.y() - 422) <= 1, qPrintable(QStringLiteral("%1,%2").arg(centre.x()).arg(centre.y())));
    QVERIFY(box->width() < 390 && box->height() < 844);
    // The icon stands above the text.
    QQuickItem *icon = window.find("noInternetIcon");
    QVERIFY(icon->mapToScene(QPointF(0, icon->height())).y() <= text->mapToScene(QPointF(0, 0)).y());

    QVERIFY(waitUntil([&] { return !NetworkGuard::instance().noticeShowing(); }));
    QVERIFY2(shown.elapsed() >= 1400, qPrintable(QString::number(shown.elapsed())));
    QCOMPARE(window.noticeCount(), 0);
    QCOMPARE(changes.count(), 2); // shown, removed
}

void TestNetworkGuard::twoFailuresShowOneNoticeUntilAfterTheSecond()
{
    ScreenWindow window;
    NetworkGuard::setCheck(probeAnswering(false));

    QVERIFY(!QCoro::waitFor(NetworkGuard::ensureOnline(window.screen)));
    QTest::qWait(800);
    QVERIFY(!QCoro::waitFor(NetworkGuard::ensureOnline(window.screen)));
    QElapsedTimer sinceSecond;
    sinceSecond.start();
    QCOMPARE(window.noticeCount(), 1);
    QVERIFY(NetworkGuard::instance().noticeShowing());

    // The notice goes a full showing after the second failure, not after
    // the first (a busy machine only makes it later).
    QVERIFY(waitUntil([&] { return window.noticeCount() == 0; }));
    QVERIFY2(sinceSecond.elapsed() >= 1400, qPrintable(QString::number(sinceSecond.elapsed())));
    QVERIFY(!NetworkGuard::instance().noticeShowing());
}

void TestNetworkGuard::closedScreenGetsNoNotice()
{
    ScreenWindow window;
    NetworkGuard::setCheck(probeAnswering(false, 100ms));
    auto answer = NetworkGuard::ensureOnline(window.screen);
    delete window.screen.data(); // the screen closes while the probe runs
    QCOMPARE(QCoro::waitFor(std::move(answer)), false);
    QVERIFY(!NetworkGuard::instance().noticeShowing());
    QCOMPARE(window.noticeCount(), 0);
}

void TestNetworkGuard::contextOutsideAWindowGetsNoNotice()
{
    ScreenWindow window;
    NetworkGuard::setCheck(probeAnswering(false));
    QQuickItem *screen = window.screen;
    screen->setParentItem(nullptr); // taken off the window

    QCOMPARE(QCoro::waitFor(NetworkGuard::ensureOnline(screen)), false);
    NetworkGuard::showNoInternet(screen);
    NetworkGuard::showNoInternet(nullptr);
    QVERIFY(!NetworkGuard::instance().noticeShowing());
    QCOMPARE(window.noticeCount(), 0);
}

void TestNetworkGuard::touchesPassThroughTheNotice()
{
    ScreenWindow window;
    NetworkGuard::showNoInternet(window.screen);
    QVERIFY(NetworkGuard::instance().noticeShowing());

    QTest::mouseClick(&window.view, Qt::LeftButton, {}, QPoint(195, 422)); // on the box
    QTest::mouseClick(&window.view, Qt::LeftButton, {}, QPoint(20, 20));
    QCOMPARE(window.touchArea->property("taps").toInt(), 2);
}

void TestNetworkGuard::dismissRemovesTheNoticeAndItsTimer()
{
    ScreenWindow window;
    NetworkGuard::showNoInternet(window.screen);
    QPointer<QQuickItem> first = NetworkGuard::instance().notice();
    NetworkGuard::showNoInternet(window.screen); // replaces the first
    QVERIFY(!first);
    QCOMPARE(window.noticeCount(), 1);

    NetworkGuard::dismiss();
    QCOMPARE(window.noticeCount(), 0);
    NetworkGuard::dismiss(); // nothing showing: no effect
    QSignalSpy changes(&NetworkGuard::instance(), &NetworkGuard::noticeShowingChanged);
    QTest::qWait(1700); // the cancelled timer does not fire
    QCOMPARE(changes.count(), 0);
}

void TestNetworkGuard::noticeGoesWithItsWindow()
{
    auto window = std::make_unique<ScreenWindow>();
    NetworkGuard::showNoInternet(window->screen);
    QVERIFY(NetworkGuard::instance().noticeShowing());
    QSignalSpy changes(&NetworkGuard::instance(), &NetworkGuard::noticeShowingChanged);
    window.reset();
    QVERIFY(!NetworkGuard::instance().noticeShowing());
    QCOMPARE(changes.count(), 1);
    QTest::qWait(1700); // nothing left for the timer to do
    QCOMPARE(changes.count(), 1);
}

void TestNetworkGuard::nameLookup()
{
    QVERIFY(QCoro::waitFor(NetworkGuard::_resolve(QStringLiteral("localhost"), 3000ms)));
    // A reserved name never resolves, whether or not a name server answers.
    QVERIFY(!QCoro::waitFor(NetworkGuard::_resolve(QStringLiteral("no-such-host.invalid"), 3000ms)));
    QVERIFY(!QCoro::waitFor(NetworkGuard::_resolve(QString(), 3000ms)));
}

SUMAVEL_TEST_MAIN(TestNetworkGuard)
#include "tst_network_guard.moc"
