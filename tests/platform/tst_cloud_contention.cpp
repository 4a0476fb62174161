// Writers on one embedded cloud file, each a process of its own
// (cloud_writer), as devices of one account on one --cloud-store: every
// batch must be committed while the others write, and every batch a writer
// saw acknowledged must be in the file at the end, its own document and its
// field of the document all writers merge into.
//
// The writers' pacing is random within each interval; the seed is printed
// and SUMAVEL_TEST_SEED replays one. SUMAVEL_CONTENTION_SECONDS sets how
// long they write: a few seconds by default, 20 or more for a soak run.
#include "fakes/test_main.h"
#include "fakes/fake_cloud.h"
#include "fakes/test_support.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {
const QString kEmail = QStringLiteral("two.writers@example.com");
}

class TestCloudContention : public QObject
{
    Q_OBJECT

private slots:
    void everyWriteLandsWhileOthersWrite_data();
    void everyWriteLandsWhileOthersWrite();
};

void TestCloudContention::everyWriteLandsWhileOthersWrite_data()
{
    QTest::addColumn<int>("writers");
    QTest::addColumn<int>("intervalMs");
    QTest::newRow("two devices, a write each 5 ms") << 2 << 5;
    QTest::newRow("three devices, a write each 5 ms") << 3 << 5;
}

void TestCloudContention::everyWriteLandsWhileOthersWrite()
{
    QFETCH(int, writers);
    QFETCH(int, intervalMs);
    const quint32 seed = qEnvironmentVariableIsSet("SUMAVEL_TEST_SEED")
                             ? quint32(qEnvironmentVariableIntValue("SUMAVEL_TEST_SEED"))
                             : QRandomGenerator::global()->generate();
    const int seconds = qEnvironmentVariableIsSet("SUMAVEL_CONTENTION_SECONDS")
                            ? qEnvironmentVariableIntValue("SUMAVEL_CONTENTION_SECONDS")
                            : 4;
    qInfo() << "seed" << seed << "seconds" << seconds;
    QRandomGenerator random(seed);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString store = folder.filePath(QStringLiteral("cloud.sqlite"));
    {
        TestDataDir dir;
        TestCloud cloud(store);
        QVERIFY(cloud.ok());
        QVERIFY(!cloud.signUp(kEmail).isEmpty());
    }

    std::vector<std::unique_ptr<QProcess>> processes;
    for (int w = 0; w < writers; ++w) {
        auto process = std::make_unique<QProcess>();
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(QStringLiteral(CLOUD_WRITER),
                       {QStringLiteral("--store"), store, QStringLiteral("--data"),
                        folder.filePath(QStringLiteral("writer%1").arg(w)), QStringLiteral("--name"),
                        QStringLiteral("w%1").arg(w), QStringLiteral("--email"), kEmail, QStringLiteral("--seconds"),
                        QString::number(seconds), QStringLiteral("--interval-ms"), QString::number(intervalMs),
                        QStringLiteral("--seed"), QString::number(random.generate())});
        QVERIFY(process->waitForStarted());
        processes.push_back(std::move(process));
    }

    QList<QSet<int>> acked(writers);
    int failed = 0;
    int done = 0;
    QStringList failures;
    for (int w = 0; w < writers; ++w) {
        QProcess &process = *processes[size_t(w)];
        // A commit in flight when the time is up still ends.
        QVERIFY2(process.waitForFinished(seconds * 1000 + 60000), "a writer did not finish");
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
        for (const QByteArray &line : process.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> words = line.split(' ');
            if (words.value(0) == "ack")
                acked[w].insert(words.value(1).toInt());
            else if (words.value(0) == "done")
                done += words.value(1).toInt() + words.value(2).toInt();
            else if (words.value(0) == "fail" && ++failed <= 5)
                failures << QString::fromUtf8(line);
        }
    }
    qInfo() << "writers" << writers << "writes" << done << "failed" << failed;
    QVERIFY(done >= writers * 10);
    qsizetype acknowledged = 0;
    for (const QSet<int> &set : std::as_const(acked))
        acknowledged += set.size();
    QCOMPARE(int(acknowledged), done);
    QVERIFY2(failed == 0, qPrintable(failures.join(QStringLiteral("; "))));

    TestDataDir dir;
    TestCloud cloud(store);
    QVERIFY(cloud.ok());
    QVERIFY(!cloud.signUp(kEmail).isEmpty());
    const CloudDocumentResult shared = QCoro::waitFor(cloud.documents()->get(QStringLiteral("tasbih_data/shared")));
    QVERIFY(shared.ok());
    for (int w = 0; w < writers; ++w) {
        for (const int i : std::as_const(acked[w])) {
            const QString id = QStringLiteral("w%1-%2").arg(w).arg(i);
            const CloudDocumentResult own = QCoro::waitFor(cloud.documents()->get(QStringLiteral("tasbih_data/") + id));
            QVERIFY2(own.ok() && own.document.exists, qPrintable(id));
            QCOMPARE(own.document.data.value(QStringLiteral("count")).toLongLong(), qint64(i));
            QVERIFY2(shared.document.data.contains(QStringLiteral("w%1_%2").arg(w).arg(i)), qPrintable(id));
        }
    }
}

SUMAVEL_TEST_GUILESS_MAIN(TestCloudContention)
#include "tst_cloud_contention.moc"
