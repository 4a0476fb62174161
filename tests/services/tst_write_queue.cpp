#include "fakes/test_main.h"
#include "services/write_queue.h"
#include "base/signal_wait.h"

#include "fakes/test_support.h"

#include <QtTest>
#include <memory>
#include <optional>

namespace {

// A store's write step that holds each pass until the test lets it end,
// answering in turn with what `results` says (true past its end).
class Passes : public QObject
{
    Q_OBJECT
public:
    QList<bool> results;
    int started = 0;
    int running = 0;
    int overlapped = 0; // passes that began while another ran

    QCoro::Task<bool> pass()
    {
        const int index = started++;
        if (++running > 1)
            ++overlapped;
        SignalWait<> released(this, &Passes::released, std::chrono::milliseconds(-1));
        co_await released;
        --running;
        co_return results.value(index, true);
    }
    void release() { emit released(); }

signals:
    void released();
};

// Asks the queue for a flush and keeps its answer once it comes.
QCoro::Task<void> record(WriteQueue *queue, std::optional<bool> *answer)
{
    *answer = co_await queue->flush();
}

} // namespace

class TestWriteQueue : public QObject
{
    Q_OBJECT

private slots:
    void flushesWaitForAPassThatStartsAfterThem_data();
    void flushesWaitForAPassThatStartsAfterThem();
    void aQueueGoneAnswersFalse();
};

void TestWriteQueue::flushesWaitForAPassThatStartsAfterThem_data()
{
    QTest::addColumn<bool>("first");
    QTest::addColumn<bool>("second");
    QTest::newRow("both passes write everything") << true << true;
    QTest::newRow("the first is refused, the second writes it") << false << true;
    QTest::newRow("the second is refused") << true << false;
}

void TestWriteQueue::flushesWaitForAPassThatStartsAfterThem()
{
    QFETCH(bool, first);
    QFETCH(bool, second);
    Passes passes;
    passes.results = {first, second};
    WriteQueue queue([&passes] { return passes.pass(); });

    std::optional<bool> a, b, c;
    record(&queue, &a);
    QVERIFY(waitUntil([&] { return passes.started == 1; }));
    // Asked while the first pass runs: it began before them.
    record(&queue, &b);
    record(&queue, &c);
    passes.release();
    QVERIFY(waitUntil([&] { return a.has_value(); }));
    QCOMPARE(*a, first);
    QVERIFY(waitUntil([&] { return passes.started == 2; }));
    QVERIFY(!b && !c);
    passes.release();
    QVERIFY(waitUntil([&] { return b && c; }));
    QCOMPARE(*b, second);
    QCOMPARE(*c, second);
    // One pass served both, and no pass ran beside another.
    QCOMPARE(passes.started, 2);
    QCOMPARE(passes.overlapped, 0);
    QCOMPARE(passes.running, 0);
}

void TestWriteQueue::aQueueGoneAnswersFalse()
{
    Passes passes;
    auto queue = std::make_unique<WriteQueue>([&passes] { return passes.pass(); });
    std::optional<bool> answer;
    record(queue.get(), &answer);
    QVERIFY(waitUntil([&] { return passes.started == 1; }));
    queue.reset();
    QVERIFY(waitUntil([&] { return answer.has_value(); }));
    QCOMPARE(*answer, false);
    // The pass under way ends without its queue.
    passes.release();
    QVERIFY(waitUntil([&] { return passes.running == 0; }));
    QCOMPARE(passes.started, 1);
}

SUMAVEL_TEST_GUILESS_MAIN(TestWriteQueue)
#include "tst_write_queue.moc"
