// Quick actions: the action that launched the application and one used
// while it runs both become the pending route; unknown types open nothing.
#include "fakes/test_main.h"
#include "fakes/fake_host_channels.h"

#include "services/pending_route.h"
#include "services/shortcut_service.h"

#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;

// Lets the optional route travel through QVariant, which the test table's column and QFETCH need.
Q_DECLARE_METATYPE(std::optional<AppRoute>)

class TestShortcutService : public QObject
{
    Q_OBJECT
private slots:
    // The pending route is shared by the whole process; taking it empties it, so no row or test
    // starts with the route of the one before.
    void cleanup() { PendingRoute::pending().take(); }
    void launchAction_data();
    void launchAction();
    void hostWithoutChannelLeavesNothingPending();
    void actionWhileRunningOpensAtOnce();
};

void TestShortcutService::launchAction_data()
{
    QTest::addColumn<QVariant>("type");
    QTest::addColumn<std::optional<AppRoute>>("expected");
    QTest::newRow("prayer") << QVariant(u"Prayer_Timings_3DTouch"_s) << std::optional(AppRoute::prayerTimings);
    QTest::newRow("ramadan") << QVariant(u"Ramadan_Timings_3DTouch"_s) << std::optional(AppRoute::ramadanTimings);
    QTest::newRow("qibla") << QVariant(u"Qibla_Compass_3DTouch"_s) << std::optional(AppRoute::qibla);
    QTest::newRow("duas") << QVariant(u"Daily_Duas_3DTouch"_s) << std::optional(AppRoute::dua);
    // Types must match in full: "qibla" resembles a route name but is not an action type. A null
    // or a number must also leave nothing pending.
    QTest::newRow("unknown") << QVariant(u"qibla"_s) << std::optional<AppRoute>();
    QTest::newRow("none") << QVariant() << std::optional<AppRoute>();
    QTest::newRow("not a text") << QVariant(3) << std::optional<AppRoute>();
}

void TestShortcutService::launchAction()
{
    QFETCH(QVariant, type);
    QFETCH(std::optional<AppRoute>, expected);
    FakeHostChannels host;
    host.answer(u"sumavel/shortcuts"_s, u"takePending"_s, type);
    // init() asks the host for the action that launched the application, so the answer has to be
    // set up before this call.
    QCoro::waitFor(ShortcutService::init());
    QCOMPARE(ShortcutService::pending().value(), expected);
    QCOMPARE(host.methodsCalled(u"sumavel/shortcuts"_s), QStringList{u"takePending"_s});
}

void TestShortcutService::hostWithoutChannelLeavesNothingPending()
{
    FakeHostChannels host; // no answers: the channel is missing
    // The spy shows that the value was not even touched: an empty route at the end could also come
    // from one that was set and cleared.
    QSignalSpy changed(&ShortcutService::pending(), &ValueNotifierBase::changed);
    QCoro::waitFor(ShortcutService::init());
    QVERIFY(!ShortcutService::pending().value());
    QCOMPARE(changed.count(), 0);
}

void TestShortcutService::actionWhileRunningOpensAtOnce()
{
    FakeHostChannels host;
    host.answer(u"sumavel/shortcuts"_s, u"takePending"_s, QVariant());
    QCoro::waitFor(ShortcutService::init());
    // Leftover arguments belong to an earlier route. Opening an action must clear them, or the new
    // page would be given a url meant for another.
    PendingRoute::pendingArgs() = QVariantMap{{u"url"_s, u"left from --route-args"_s}};

    emit host.methodCalled(u"sumavel/shortcuts"_s, u"open"_s, u"Qibla_Compass_3DTouch"_s);
    // The route is polled for because handling the action may finish only after the signal has
    // returned.
    QTRY_COMPARE(ShortcutService::pending().value(), std::optional(AppRoute::qibla));
    QVERIFY(!PendingRoute::pendingArgs().isValid());
    // The host's pending type was taken again, so a later launch does not repeat it.
    QCOMPARE(host.methodsCalled(u"sumavel/shortcuts"_s), (QStringList{u"takePending"_s, u"takePending"_s}));

    // The pending route is still qibla here, so this shows that an unknown type clears it rather
    // than leaving the old one to open.
    emit host.methodCalled(u"sumavel/shortcuts"_s, u"open"_s, u"Unknown_3DTouch"_s);
    QTRY_VERIFY(!ShortcutService::pending().value());
    // Other methods and channels are not actions.
    emit host.methodCalled(u"sumavel/shortcuts"_s, u"close"_s, u"Daily_Duas_3DTouch"_s);
    emit host.methodCalled(u"sumavel/widgets"_s, u"open"_s, u"Daily_Duas_3DTouch"_s);
    // Nothing is expected to happen, so there is no change to wait for; the event loop runs for 20
    // ms to give a wrongly accepted call time to show itself.
    QTest::qWait(20);
    QVERIFY(!ShortcutService::pending().value());
}

SUMAVEL_TEST_GUILESS_MAIN(TestShortcutService)
#include "tst_shortcut_service.moc"
