/*
 * Checks how raw compass data becomes headings and how these reach several listeners. A table
 * sends values through CompassEvent::fromMap, while the other tests emit events by hand on a fake
 * "sumavel/compass" channel stream. CompassService passes them on to Listener objects, which note
 * headings and errors in the order received. Those tests create the fake channels before the
 * service.
 */
#include "fakes/test_main.h"
#include "fakes/fake_host_channels.h"
#include "services/compass_service.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// An invalid QVariant leaves its key out of the map, while kNull is valid and puts the key in with
// a null value. The table needs both cases.
QVariantMap sample(QVariant magnetic, QVariant trueHeading = {}, QVariant accuracy = {})
{
    QVariantMap m;
    if (magnetic.isValid())
        m.insert(u"magneticHeading"_s, magnetic);
    if (trueHeading.isValid())
        m.insert(u"trueHeading"_s, trueHeading);
    if (accuracy.isValid())
        m.insert(u"accuracy"_s, accuracy);
    return m;
}

// Holds a nullptr, so isValid() is true and sample() does not skip it.
const QVariant kNull = QVariant::fromValue(nullptr);

// What one listener received, in order: headings, and "error" for errors.
struct Listener
{
    // The subscription is tied to this object, so it ends when the Listener is destroyed.
    QObject owner;
    QStringList received;
    CompassSubscription *sub = nullptr;

    void listen(CompassService &service)
    {
        // The heading callback can run before events() returns, when the service already has a
        // latest event. QString::number() writes 12.0 as "12", the form the expected lists use.
        sub = service.events(
            &owner, [this](const CompassEvent &e) { received << QString::number(e.heading); },
            [this](const QString &) { received << u"error"_s; });
    }
};
} // namespace

class TestCompassService : public QObject
{
    Q_OBJECT

private slots:
    void fromMap_data();
    void fromMap();
    void sharedStreamWithLatestEvent();
    void malformedEventsReachListenersAsErrors();
    void cancellingEndsOnlyThatListener();
};

void TestCompassService::fromMap_data()
{
    QTest::addColumn<QVariant>("data");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<double>("heading");
    QTest::addColumn<double>("trueHeading");
    QTest::addColumn<double>("magnetic");
    // A true heading of 0 or more is preferred to the magnetic one.
    QTest::newRow("true heading known") << QVariant(sample(10.0, 12.0, 5.0)) << true << 12.0 << 12.0 << 10.0;
    QTest::newRow("true heading -1") << QVariant(sample(10.0, -1.0)) << true << 10.0 << -1.0 << 10.0;
    // Not only -1 but also other negative values mean "unknown": the heading falls back to the
    // magnetic 10, and the true heading keeps the value it came with.
    QTest::newRow("true heading negative") << QVariant(sample(10.0, -0.5)) << true << 10.0 << -0.5 << 10.0;
    QTest::newRow("true heading absent") << QVariant(sample(10.0)) << true << 10.0 << -1.0 << 10.0;
    QTest::newRow("true heading null") << QVariant(sample(10.0, kNull, kNull)) << true << 10.0 << -1.0 << 10.0;
    // Zero is a real direction. A test for "greater than 0" would give 350 here.
    QTest::newRow("true heading 0 is north") << QVariant(sample(350.0, 0.0)) << true << 0.0 << 0.0 << 350.0;
    QTest::newRow("integers") << QVariant(sample(10, 12, 3)) << true << 12.0 << 12.0 << 10.0;
    QTest::newRow("hash instead of map") << QVariant(QVariantHash{{u"magneticHeading"_s, 7.5}}) << true << 7.5 << -1.0 << 7.5;
    QTest::newRow("magnetic heading missing") << QVariant(sample({}, 12.0)) << false << 0.0 << 0.0 << 0.0;
    QTest::newRow("magnetic heading null") << QVariant(sample(kNull)) << false << 0.0 << 0.0 << 0.0;
    // QVariant would convert "10" to a number, so the type itself has to be checked. The same goes
    // for the bool further down, which would convert to 1.
    QTest::newRow("magnetic heading as text") << QVariant(sample(u"10"_s)) << false << 0.0 << 0.0 << 0.0;
    QTest::newRow("magnetic heading NaN") << QVariant(sample(std::nan(""))) << false << 0.0 << 0.0 << 0.0;
    QTest::newRow("true heading as text") << QVariant(sample(10.0, u"12"_s)) << false << 0.0 << 0.0 << 0.0;
    QTest::newRow("true heading as bool") << QVariant(sample(10.0, true)) << false << 0.0 << 0.0 << 0.0;
    QTest::newRow("accuracy as text") << QVariant(sample(10.0, 12.0, u"high"_s)) << false << 0.0 << 0.0 << 0.0;
    QTest::newRow("not a map") << QVariant(10.0) << false << 0.0 << 0.0 << 0.0;
    QTest::newRow("nothing") << QVariant() << false << 0.0 << 0.0 << 0.0;
}

void TestCompassService::fromMap()
{
    QFETCH(QVariant, data);
    QFETCH(bool, valid);
    QFETCH(double, heading);
    QFETCH(double, trueHeading);
    QFETCH(double, magnetic);
    QString error;
    const auto e = CompassEvent::fromMap(data, &error);
    QCOMPARE(e.has_value(), valid);
    if (!valid) {
        QVERIFY(error.startsWith(u"CompassEvent: "_s));
        // There is no event to look at in the invalid rows, so the comparisons below must not run.
        return;
    }
    QCOMPARE(e->heading, heading);
    QCOMPARE(e->trueHeading, trueHeading);
    QCOMPARE(e->magneticHeading, magnetic);
}

void TestCompassService::sharedStreamWithLatestEvent()
{
    FakeHostChannels channels;
    CompassService service;
    ChannelEventStream *stream = channels.eventStream(u"sumavel/compass"_s);
    // Creating the service does not subscribe to the channel; the first call of events() does.
    QCOMPARE(stream->listeners(), 0);

    Listener early;
    early.listen(service);
    QCOMPARE(stream->listeners(), 1);
    QVERIFY(early.received.isEmpty()); // nothing before the first event

    emit stream->event(sample(10.0, 12.0));
    emit stream->event(sample(20.0));
    QCOMPARE(early.received, (QStringList{u"12"_s, u"20"_s}));
    QCOMPARE(service.latest()->heading, 20.0);

    // A later listener gets the latest event at once, then the live ones.
    Listener late;
    late.listen(service);
    QCOMPARE(late.received, QStringList{u"20"_s});
    QCOMPARE(stream->listeners(), 1); // one channel subscription for all

    emit stream->event(sample(30.0, 31.0));
    QCOMPARE(early.received, (QStringList{u"12"_s, u"20"_s, u"31"_s}));
    QCOMPARE(late.received, (QStringList{u"20"_s, u"31"_s}));
}

void TestCompassService::malformedEventsReachListenersAsErrors()
{
    FakeHostChannels channels;
    CompassService service;
    ChannelEventStream *stream = channels.eventStream(u"sumavel/compass"_s);
    Listener a;
    a.listen(service);
    emit stream->event(sample(40.0));
    emit stream->event(sample(u"north"_s));
    emit stream->error(u"sensor unavailable"_s);
    emit stream->event(sample(50.0));
    // A malformed event and an error of the stream itself look the same to a listener, and neither
    // ends the subscription: 50 still arrives.
    QCOMPARE(a.received, (QStringList{u"40"_s, u"error"_s, u"error"_s, u"50"_s}));

    // A malformed event never becomes the latest one.
    emit stream->event(sample(kNull));
    Listener b;
    b.listen(service);
    // Neither the null event just sent nor its error is replayed to the newcomer, only the last
    // good heading.
    QCOMPARE(b.received, QStringList{u"50"_s});
}

void TestCompassService::cancellingEndsOnlyThatListener()
{
    FakeHostChannels channels;
    CompassService service;
    ChannelEventStream *stream = channels.eventStream(u"sumavel/compass"_s);
    Listener a, b;
    a.listen(service);
    b.listen(service);
    emit stream->event(sample(1.0));
    a.sub->cancel();
    emit stream->event(sample(2.0));
    QCOMPARE(a.received, QStringList{u"1"_s});
    QCOMPARE(b.received, (QStringList{u"1"_s, u"2"_s}));

    // A screen that closes takes its subscription with it.
    {
        // Gets 2 at once as the latest event and is destroyed at the end of the block, before 3 is
        // sent.
        Listener c;
        c.listen(service);
        QCOMPARE(c.received, QStringList{u"2"_s});
    }
    emit stream->event(sample(3.0));
    QCOMPARE(b.received, (QStringList{u"1"_s, u"2"_s, u"3"_s}));

    // The channel stays subscribed while nobody listens, so the latest
    // heading stays fresh for the next screen.
    b.sub->cancel();
    QCOMPARE(stream->listeners(), 1);
    // Sent while nobody listens. If the service had left the channel, the next listener would be
    // given the old 3.
    emit stream->event(sample(4.0));
    Listener d;
    d.listen(service);
    QCOMPARE(d.received, QStringList{u"4"_s});
    QCOMPARE(stream->listeners(), 1);
}

SUMAVEL_TEST_GUILESS_MAIN(TestCompassService)
#include "tst_compass_service.moc"
