/*
 * Each test schedules requests on a DesktopLocalNotifications under a fake clock, moves the clock,
 * and reads the result from the delivered signal, the pending list and the banner. A request
 * travels from schedule() through checkDue() to delivery, where a one-off leaves the list and a
 * weekly one gets its next time from nextWeekly(). The fake clock is made before the notifications
 * object, which reads its time. NotificationBannerState is a single instance shared by the tests,
 * so a test that shows a banner also taps it, and the last test can start with a hidden one.
 */
#include "fakes/test_main.h"
#include "fakes/fake_audio_player.h"
#include "fakes/fake_clock.h"
#include "fakes/log_capture.h"
#include "fakes/quick_support.h"
#include "fakes/test_support.h"
#include "platform/local_notifications.h"
#include "platform/notification_banner_state.h"

#include <QQmlEngine>
#include <QQuickView>
#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;

// Desktop notifications falling due while the app runs.
class TestDesktopDelivery : public QObject
{
    Q_OBJECT
private slots:
    void weeklyKeepsTheWallClockTime_data();
    void weeklyKeepsTheWallClockTime();
    void dueRequestsAreShownOnceAndTapped();
    void nextCheckIsAtTheEarliestRequest_data();
    void nextCheckIsAtTheEarliestRequest();
    void soundWithoutOutputIsSkipped_data();
    void soundWithoutOutputIsSkipped();
    void overdueRequestsAreNotShown();
    void bannerClickTaps();
};

namespace {
// A zone with summer time is needed here: in 2026 London's clocks go forward on 29 March and back
// on 25 October, and the weekly dates below lie on both sides of those days.
const QTimeZone kLondon("Europe/London");

// The title doubles as the identifier inside the payload, which lets a test tell from a tapped
// payload which request it came from. It goes into the JSON unescaped, so titles must hold no
// quotes or backslashes.
NotificationRequest request(int id, const QDateTime &when, const QString &title, bool weekly = false)
{
    NotificationRequest r;
    r.id = id;
    r.title = title;
    r.body = u"🕐 View prayer times now"_s;
    r.fireTime = when;
    r.weekly = weekly;
    r.sound = u"azan_fajr.wav"_s;
    r.playSoundInForeground = true;
    r.payload = uR"({"identifier":"%1","category":null,"userInfo":{"screen_id":1}})"_s.arg(title);
    return r;
}
} // namespace

void TestDesktopDelivery::weeklyKeepsTheWallClockTime_data()
{
    QTest::addColumn<QDateTime>("fire");
    QTest::addColumn<QDateTime>("after");
    QTest::addColumn<QDateTime>("next");
    // From 07:00 GMT to 07:00 summer time is 167 hours, so adding 168 hours would give 08:00. The
    // second column equals the first, which shows that the result must lie strictly after the
    // given moment.
    QTest::newRow("into summer time") << QDateTime(QDate(2026, 3, 26), QTime(7, 0), kLondon)
                                      << QDateTime(QDate(2026, 3, 26), QTime(7, 0), kLondon)
                                      << QDateTime(QDate(2026, 4, 2), QTime(7, 0), kLondon);
    // The opposite change: 21:30 summer time to 21:30 GMT is 169 hours, and a plain 168 would give
    // 20:30.
    QTest::newRow("out of summer time") << QDateTime(QDate(2026, 10, 22), QTime(21, 30), kLondon)
                                        << QDateTime(QDate(2026, 10, 22), QTime(21, 31), kLondon)
                                        << QDateTime(QDate(2026, 10, 29), QTime(21, 30), kLondon);
    // The repeats of 12 and 19 March have passed by noon on the 20th, so the answer jumps to the
    // 26th instead of returning a missed one.
    QTest::newRow("weeks missed") << QDateTime(QDate(2026, 3, 5), QTime(5, 0), kLondon)
                                  << QDateTime(QDate(2026, 3, 20), QTime(12, 0), kLondon)
                                  << QDateTime(QDate(2026, 3, 26), QTime(5, 0), kLondon);
}

void TestDesktopDelivery::weeklyKeepsTheWallClockTime()
{
    QFETCH(QDateTime, fire);
    QFETCH(QDateTime, after);
    QFETCH(QDateTime, next);
    const QDateTime got = DesktopLocalNotifications::nextWeekly(fire, after);
    QCOMPARE(got, next);
    // QDateTime equality compares moments whatever the zone, so the time of day is also checked by
    // itself, in London time.
    QCOMPARE(got.toTimeZone(kLondon).time(), fire.time());
}

void TestDesktopDelivery::dueRequestsAreShownOnceAndTapped()
{
    TestDataDir dir;
    FakeAudioPlayers audio;
    // One minute before the first request: ids 1, 2 and 3 fall due at 07:00:00, at 07:00:30 and a
    // day later.
    FakeClock clock(QDateTime(QDate(2026, 3, 26), QTime(6, 59), kLondon));
    DesktopLocalNotifications n;
    // With the notification server off, a delivery can be read back from NotificationBannerState
    // in this process.
    n.setUseNotificationServer(false);
    QVERIFY(n.initialize());
    const QDateTime seven(QDate(2026, 3, 26), QTime(7, 0), kLondon);
    QVERIFY(QCoro::waitFor(n.schedule(request(1, seven, u"Fajr weekly"_s, true))));
    QVERIFY(QCoro::waitFor(n.schedule(request(2, seven.addSecs(30), u"Once"_s))));
    QVERIFY(QCoro::waitFor(n.schedule(request(3, seven.addDays(1), u"Tomorrow"_s))));

    QSignalSpy delivered(&n, &DesktopLocalNotifications::delivered);
    QSignalSpy tapped(&n, &LocalNotifications::tapped);
    n.checkDue();
    QCOMPARE(delivered.size(), 0);

    clock.advance(90); // 07:00:30: both due, shown at once
    // Request 2 is due at exactly 07:00:30, so a fire time equal to now counts as due. The count
    // is already right when advance() returns, with no further wait.
    QCOMPARE(delivered.size(), 2);
    QCOMPARE(n.lastSoundPlayed(), u"azan_fajr.wav"_s);
    QCOMPARE(audio.calls().filter(u"play "_s).size(), 2);
    // The request names only the sound file; the player gets the full resource path.
    QCOMPARE(audio.calls().last(), u"play :/assets/sounds/azan/azan_fajr.wav"_s);
    // A later check shows nothing twice.
    n.checkDue();
    QCOMPARE(delivered.size(), 2);

    const QList<NotificationRequest> left = QCoro::waitFor(n.pendingRequests());
    QCOMPARE(left.size(), 2);
    for (const NotificationRequest &r : left) {
        if (r.id == 1) // the weekly one moved on a week, same wall-clock time (now summer time)
            QCOMPARE(r.fireTime, QDateTime(QDate(2026, 4, 2), QTime(7, 0), kLondon));
        else
            QCOMPARE(r.id, 3);
    }

    // The banner shows the last one; its click gives that payload.
    QVERIFY(NotificationBannerState::instance().shown());
    QCOMPARE(NotificationBannerState::instance().title(), u"Once"_s);
    NotificationBannerState::instance().tap();
    QCOMPARE(tapped.size(), 1);
    QVERIFY(tapped[0][0].toString().contains(u"\"identifier\":\"Once\""_s));
    // A tap on something never shown only logs.
    QTest::ignoreMessage(QtWarningMsg, "LocalNotifications: no delivered notification 3");
    // Request 3 is still pending, which is not enough: tapDelivered() accepts only ids that were
    // shown. The expected warning must appear, or QtTest fails the test.
    n.tapDelivered(3);
    QCOMPARE(tapped.size(), 1);
}

void TestDesktopDelivery::nextCheckIsAtTheEarliestRequest_data()
{
    // Seconds from now of the pending requests, and the seconds until the
    // next check (-1: none planned).
    QTest::addColumn<QList<int>>("requests");
    QTest::addColumn<int>("check");
    QTest::newRow("nothing pending") << QList<int>{} << -1;
    QTest::newRow("one in ten seconds") << QList<int>{10} << 10;
    QTest::newRow("the earliest of three") << QList<int>{25, 7, 12} << 7;
    // The request is 10800 seconds away, yet the planned check is at the cap. The row holds only
    // while the cap is no longer than three hours.
    QTest::newRow("far ahead: looked at again within the cap")
        << QList<int>{3 * 3600} << DesktopLocalNotifications::kMaxCheckIntervalMs / 1000;
}

void TestDesktopDelivery::nextCheckIsAtTheEarliestRequest()
{
    QFETCH(QList<int>, requests);
    QFETCH(int, check);
    TestDataDir dir;
    FakeAudioPlayers audio;
    FakeClock clock(QDateTime(QDate(2026, 3, 26), QTime(6, 0), kLondon));
    DesktopLocalNotifications n;
    n.setUseNotificationServer(false);
    QVERIFY(n.initialize());
    QCOMPARE(n.nextCheckInMs(), -1);
    int id = 0;
    for (const int seconds : requests)
        QVERIFY(QCoro::waitFor(n.schedule(request(++id, clock.now().addSecs(seconds), u"Request"_s))));
    // Allows for time that passes between planning and reading: for 7 seconds it accepts 6001 to
    // 7001 ms.
    const auto near = [](int ms, int seconds) { return ms > seconds * 1000 - 1000 && ms <= seconds * 1000 + 1; };
    if (check < 0)
        QCOMPARE(n.nextCheckInMs(), -1);
    else
        QVERIFY2(near(n.nextCheckInMs(), check), qPrintable(QString::number(n.nextCheckInMs())));

    // When it is due it is shown, and the check after it moves on to the next.
    if (requests.isEmpty())
        return;
    QSignalSpy delivered(&n, &DesktopLocalNotifications::delivered);
    // Moves to the smallest delay only. For 25, 7 and 12 that is 7 seconds and one delivery, so a
    // row must not hold its smallest delay twice.
    clock.advance(*std::min_element(requests.begin(), requests.end()));
    QCOMPARE(delivered.size(), 1);
    if (requests.size() == 1) {
        QCOMPARE(n.nextCheckInMs(), -1);
    } else {
        QList<int> rest = requests;
        // Sorted, the example is 7, 12, 25; with 7 seconds gone the next check is due in 12 - 7 =
        // 5.
        std::sort(rest.begin(), rest.end());
        QVERIFY2(near(n.nextCheckInMs(), rest[1] - rest[0]), qPrintable(QString::number(n.nextCheckInMs())));
    }
    // Cancelling everything leaves no check planned.
    QCoro::waitFor(n.cancelAll());
    QCOMPARE(n.nextCheckInMs(), -1);
}

void TestDesktopDelivery::soundWithoutOutputIsSkipped_data()
{
    QTest::addColumn<QString>("sound");
    QTest::addColumn<QString>("asset");
    // The rows differ in folder as well as name: from the bare file name the lookup must find azan
    // for one and alarm for the other.
    QTest::newRow("athan") << u"azan_fajr.wav"_s << u":/assets/sounds/azan/azan_fajr.wav"_s;
    QTest::newRow("alarm tone") << u"Alarm3.mp3"_s << u":/assets/sounds/alarm/Alarm3.mp3"_s;
}

// On a machine without audio output a due notification shows as ever, and
// its sound is skipped with the player's one log line.
void TestDesktopDelivery::soundWithoutOutputIsSkipped()
{
    QFETCH(QString, sound);
    QFETCH(QString, asset);
    TestDataDir dir;
    // An empty list stands for a machine without outputs, while nullopt ends the override. The
    // guard is needed because a failing check returns from the test at once, and later tests would
    // inherit the silent machine.
    DesktopAudioPlayer::setOutputsForTesting(QList<QByteArray>{});
    const auto restore = qScopeGuard([] { DesktopAudioPlayer::setOutputsForTesting(std::nullopt); });
    FakeClock clock(QDateTime(QDate(2026, 3, 26), QTime(6, 59), kLondon));
    DesktopLocalNotifications n;
    n.setUseNotificationServer(false);
    QVERIFY(n.initialize());
    NotificationRequest r = request(4, QDateTime(QDate(2026, 3, 26), QTime(7, 0), kLondon), u"Fajr at 07:00"_s);
    r.sound = sound;
    QVERIFY(QCoro::waitFor(n.schedule(r)));
    QSignalSpy delivered(&n, &DesktopLocalNotifications::delivered);
    // Started after scheduling, so the exact comparison below covers just the lines logged by the
    // delivery; one extra line fails it.
    LogCapture log;
    clock.advance(60);
    QCOMPARE(delivered.size(), 1);
    QVERIFY(NotificationBannerState::instance().shown());
    QCOMPARE(NotificationBannerState::instance().title(), u"Fajr at 07:00"_s);
    // Stays empty because it records a sound that was played, not one that was asked for.
    QCOMPARE(n.lastSoundPlayed(), QString());
    QCOMPARE(log.lines(), QStringList{u"AudioPlayer: no audio output, not playing "_s + asset});
    // Puts the shared banner away for the tests that follow.
    NotificationBannerState::instance().tap();
}

void TestDesktopDelivery::overdueRequestsAreNotShown()
{
    TestDataDir dir;
    FakeClock clock(QDateTime(QDate(2026, 3, 5), QTime(12, 0), kLondon));
    {
        // This object stands for the earlier run. It is gone before the clock moves, so it can't
        // deliver the requests itself, and they reach the next object through the stored data.
        DesktopLocalNotifications before;
        QVERIFY(QCoro::waitFor(before.schedule(request(1, clock.now().addSecs(60), u"Long ago"_s))));
        QVERIFY(QCoro::waitFor(before.schedule(request(2, clock.now().addSecs(60), u"Weekly"_s, true))));
    }
    // The app was not running for a day.
    clock.advance(24 * 3600);
    DesktopLocalNotifications n;
    n.setUseNotificationServer(false);
    // The spy is connected before initialize(), so a delivery made during start-up would be
    // counted too.
    QSignalSpy delivered(&n, &DesktopLocalNotifications::delivered);
    QVERIFY(n.initialize());
    n.checkDue();
    QCOMPARE(delivered.size(), 0);
    const QList<NotificationRequest> left = QCoro::waitFor(n.pendingRequests());
    QCOMPARE(left.size(), 1);
    QCOMPARE(left[0].id, 2);
    // Both requests were due on 5 March at 12:01, nearly a day ago. The one-off is dropped, and
    // the weekly one moves on seven days to 12 March without being shown late.
    QCOMPARE(left[0].fireTime, QDateTime(QDate(2026, 3, 12), QTime(12, 1), kLondon));
}

void TestDesktopDelivery::bannerClickTaps()
{
    QQuickView view;
    view.engine()->addImportPath(u"qrc:/qt/qml"_s);
    view.setSource(QUrl(u"qrc:/qt/qml/Sumavel/platform/NotificationBanner.qml"_s));
    QVERIFY2(view.errors().isEmpty(), qPrintable(view.errors().isEmpty() ? QString() : view.errors().first().toString()));
    view.resize(390, 200);
    view.show();
    // The window must be exposed before the simulated click, or the click may not reach it.
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QQuickItem *banner = view.rootObject();
    QCOMPARE(banner->objectName(), u"notificationBanner"_s);
    QVERIFY(!banner->isVisible());

    NotificationBannerState::instance().show(7, u"Asr at 15:09"_s, u"🕐 View prayer times now"_s);
    QVERIFY(banner->isVisible());
    QCOMPARE(findItem(banner, u"notificationBannerTitle"_s)->property("text").toString(), u"Asr at 15:09"_s);
    QSignalSpy tapped(&NotificationBannerState::instance(), &NotificationBannerState::tapped);
    // The point is 20 pixels into the banner, mapped to scene coordinates because mouseClick()
    // expects a position in the view.
    QTest::mouseClick(&view, Qt::LeftButton, {}, banner->mapToScene(QPointF(20, 20)).toPoint());
    QCOMPARE(tapped.size(), 1);
    QCOMPARE(tapped[0][0].toInt(), 7);
    QVERIFY(!banner->isVisible());
}

// QQuickView needs a GUI application, so the guiless main would not do here.
SUMAVEL_TEST_MAIN(TestDesktopDelivery)
#include "tst_desktop_delivery.moc"
