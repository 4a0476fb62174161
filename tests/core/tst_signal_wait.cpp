#include "fakes/test_main.h"
#include "base/signal_wait.h"

#include <QThread>
#include <QtTest>
#include <qcoro/qcorotask.h>

// Waiting for a signal with a time-out, when both fall due in one pass of
// the event loop (a starved process at start-up).
class TestSignalWait : public QObject
{
    Q_OBJECT
private slots:
    void firstDueDecides_data();
    void firstDueDecides();
    void signalBeforeTheAwaitIsNotMissed();
    void destroyedSenderEndsTheWait();
};

namespace {
class Emitter : public QObject
{
    Q_OBJECT
signals:
    void value(int n);
    void done();
};

struct Outcome
{
    int resumed = 0;
    std::optional<int> value;
};

QCoro::Task<void> waitForValue(Emitter *emitter, std::chrono::milliseconds timeout, Outcome *outcome)
{
    const std::optional<int> value = co_await SignalWait<int>(emitter, &Emitter::value, timeout);
    ++outcome->resumed;
    outcome->value = value;
}
} // namespace

void TestSignalWait::firstDueDecides_data()
{
    QTest::addColumn<int>("emitAfterMs");
    QTest::addColumn<int>("timeoutMs");
    QTest::addColumn<bool>("arrives");
    QTest::newRow("signal falls due first") << 5 << 10 << true;
    QTest::newRow("time-out falls due first") << 20 << 1 << false;
}

// The process is held past both deadlines, so the signal and the time-out
// are handled in one pass. The one due first decides, the coroutine resumes
// once, and nothing runs for it afterwards.
void TestSignalWait::firstDueDecides()
{
    QFETCH(int, emitAfterMs);
    QFETCH(int, timeoutMs);
    QFETCH(bool, arrives);
    Emitter emitter; // outlives the wait, as the splash image provider does
    QTimer::singleShot(emitAfterMs, &emitter, [&emitter] { emit emitter.value(42); });
    Outcome outcome;
    QCoro::Task<void> task = waitForValue(&emitter, std::chrono::milliseconds(timeoutMs), &outcome);
    QThread::msleep(60);
    QCoro::waitFor(std::move(task));
    QCOMPARE(outcome.resumed, 1);
    QCOMPARE(outcome.value.has_value(), arrives);
    if (arrives)
        QCOMPARE(*outcome.value, 42);
    QTest::qWait(50);
    emit emitter.value(7);
    QCoreApplication::processEvents();
    QCOMPARE(outcome.resumed, 1);
    QCOMPARE(outcome.value.has_value(), arrives);
}

void TestSignalWait::signalBeforeTheAwaitIsNotMissed()
{
    Emitter emitter;
    const auto run = [](Emitter *e) -> QCoro::Task<bool> {
        SignalWait<> done(e, &Emitter::done, std::chrono::seconds(5));
        emit e->done(); // answered at once, before the coroutine waits
        co_return co_await done;
    };
    QElapsedTimer clock;
    clock.start();
    QVERIFY(QCoro::waitFor(run(&emitter)));
    QVERIFY(clock.elapsed() < 2000);
}

void TestSignalWait::destroyedSenderEndsTheWait()
{
    auto *emitter = new Emitter;
    Outcome outcome;
    QCoro::Task<void> task = waitForValue(emitter, std::chrono::seconds(5), &outcome);
    QTimer::singleShot(0, emitter, &QObject::deleteLater);
    QElapsedTimer clock;
    clock.start();
    QCoro::waitFor(std::move(task));
    QVERIFY(clock.elapsed() < 2000);
    QCOMPARE(outcome.resumed, 1);
    QVERIFY(!outcome.value);
}

SUMAVEL_TEST_GUILESS_MAIN(TestSignalWait)
#include "tst_signal_wait.moc"
