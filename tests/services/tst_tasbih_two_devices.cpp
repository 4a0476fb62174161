// Two devices of one account on one embedded cloud file, each a process of
// its own (tasbih_device): both counted on their own counters before they
// were signed in, one after the other signs in. Every device and the cloud
// must end with each counter once, at the further of the two counts.
//
// The schedules are random: the counters and their counts, which device
// signs in first, whether each stays open (following the cloud live) or
// quits and is launched again, and the pause between the two sign-ins. The
// seed is printed; SUMAVEL_TEST_SEED replays one.
#include "fakes/test_main.h"
#include "fakes/fake_cloud.h"
#include "fakes/test_support.h"
#include "services/tasbih_manager.h"
#include "services/tasbih_model.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <qcoro/qcorotask.h>

namespace {
const QString kEmail = QStringLiteral("tasbih.devices@example.com");
const QString kPassword = QStringLiteral("secret-pass-1");
// The two counters every new device starts with, and titles a user adds.
const QStringList kDefaults{QStringLiteral("Kalima e Shahadat"), QStringLiteral("Ar Rahman")};
const QStringList kAdded{QStringLiteral("Subhan Allah"), QStringLiteral("Alhamdulillah"), QStringLiteral("Allahu Akbar")};

// A counter list as "title:progress" texts, sorted, so that two lists
// compare as multisets (a counter listed twice shows twice).
QStringList describe(const QJsonArray &list)
{
    QStringList out;
    for (const QJsonValue &value : list) {
        const QJsonObject o = value.toObject();
        out << o.value(QStringLiteral("title")).toString() + QLatin1Char(':')
                   + QString::number(qint64(o.value(QStringLiteral("progress")).toDouble()));
    }
    out.sort();
    return out;
}

QString countsText(const QMap<QString, int> &counts)
{
    QStringList parts;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        parts << it.key() + QLatin1Char('=') + QString::number(it.value());
    return parts.join(QStringLiteral(", "));
}

// One device: its data folder, what was counted on it before the sign-in,
// and its process while it runs.
struct Device
{
    QString name;
    QString dataDir;
    QMap<QString, int> counted;
    bool stays = false;
    std::unique_ptr<QProcess> process;
    QByteArray pending;
    bool synced = false;
    QJsonArray list; // the last list it printed

    QStringList lines()
    {
        pending += process->readAllStandardOutput();
        QStringList out;
        for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
            out << QString::fromUtf8(pending.left(end));
            pending.remove(0, end + 1);
        }
        return out;
    }
    void readOutput()
    {
        for (const QString &line : lines()) {
            const qsizetype space = line.indexOf(QLatin1Char(' '));
            const QString what = line.left(space);
            if (what != QLatin1String("synced") && what != QLatin1String("list"))
                continue;
            list = QJsonDocument::fromJson(line.mid(space + 1).toUtf8()).array();
            if (what == QLatin1String("synced"))
                synced = true;
        }
    }
};
} // namespace

class TestTasbihTwoDevices : public QObject
{
    Q_OBJECT

private slots:
    void theFurtherCounterReplacesTheCloudOne();

private:
    // Starts the device: new (with its counts) or launched again.
    void launch(Device &device, bool firstTime, const QString &store);
    void waitSynced(Device &device);
    void waitQuit(Device &device);
};

void TestTasbihTwoDevices::launch(Device &device, bool firstTime, const QString &store)
{
    QStringList args{QStringLiteral("--store"), store, QStringLiteral("--data"), device.dataDir,
                     QStringLiteral("--email"), kEmail, QStringLiteral("--password"), kPassword};
    if (firstTime) {
        QJsonObject counts;
        for (auto it = device.counted.cbegin(); it != device.counted.cend(); ++it)
            counts.insert(it.key(), it.value());
        args << QStringLiteral("--counters") << QString::fromUtf8(QJsonDocument(counts).toJson(QJsonDocument::Compact));
    }
    if (device.stays)
        args << QStringLiteral("--listen");
    device.process = std::make_unique<QProcess>();
    device.process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    device.pending.clear();
    device.synced = false;
    device.list = {};
    device.process->start(QStringLiteral(TASBIH_DEVICE), args);
    QVERIFY2(device.process->waitForStarted(), qPrintable(device.name));
}

void TestTasbihTwoDevices::waitSynced(Device &device)
{
    QVERIFY2(waitUntil(
                 [&] {
                     device.readOutput();
                     return device.synced || device.process->state() == QProcess::NotRunning;
                 },
                 60000),
             qPrintable(device.name + QStringLiteral(" never synced")));
    device.readOutput();
    QVERIFY2(device.synced, qPrintable(device.name + QStringLiteral(" ended with code ")
                                       + QString::number(device.process->exitCode())));
}

void TestTasbihTwoDevices::waitQuit(Device &device)
{
    if (device.stays && device.process->state() != QProcess::NotRunning)
        device.process->write("quit\n");
    QVERIFY2(device.process->waitForFinished(30000), qPrintable(device.name));
    device.readOutput();
    QCOMPARE(device.process->exitStatus(), QProcess::NormalExit);
    QCOMPARE(device.process->exitCode(), 0);
}

void TestTasbihTwoDevices::theFurtherCounterReplacesTheCloudOne()
{
    const quint32 seed = qEnvironmentVariableIsSet("SUMAVEL_TEST_SEED")
                             ? quint32(qEnvironmentVariableIntValue("SUMAVEL_TEST_SEED"))
                             : QRandomGenerator::global()->generate();
    qInfo() << "seed" << seed;
    QRandomGenerator random(seed);
    constexpr int kRuns = 6;
    for (int run = 0; run < kRuns; ++run) {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString store = folder.filePath(QStringLiteral("cloud.sqlite"));
        {
            // The account exists before either device signs in.
            TestDataDir dir;
            TestCloud cloud(store);
            QVERIFY(cloud.ok());
            QVERIFY(!cloud.signUp(kEmail, kPassword).isEmpty());
        }

        Device devices[2];
        for (int d = 0; d < 2; ++d) {
            Device &device = devices[d];
            device.name = QStringLiteral("device %1 of run %2").arg(d).arg(run);
            device.dataDir = folder.filePath(QStringLiteral("device%1").arg(d));
            device.stays = random.bounded(2) == 1;
            for (const QString &title : kDefaults)
                device.counted.insert(title, random.bounded(3) == 0 ? 0 : int(random.bounded(1, 120)));
            for (const QString &title : kAdded) {
                if (random.bounded(2) == 1)
                    device.counted.insert(title, int(random.bounded(0, 120)));
            }
        }
        Device &first = devices[0];
        Device &second = devices[1];
        // Every run holds the case where the second device counted further
        // on a counter both have (the defaults, at least).
        const auto secondFurther = [&] {
            for (auto it = second.counted.cbegin(); it != second.counted.cend(); ++it) {
                if (first.counted.contains(it.key()) && it.value() > first.counted.value(it.key()))
                    return true;
            }
            return false;
        };
        if (!secondFurther()) {
            const QString title = kDefaults.at(int(random.bounded(kDefaults.size())));
            second.counted[title] = first.counted.value(title) + int(random.bounded(1, 40));
        }

        // What the user did: each counter once, at its further count.
        QMap<QString, int> wanted = first.counted;
        for (auto it = second.counted.cbegin(); it != second.counted.cend(); ++it)
            wanted[it.key()] = std::max(wanted.value(it.key(), 0), it.value());
        QStringList expected;
        for (auto it = wanted.cbegin(); it != wanted.cend(); ++it)
            expected << it.key() + QLatin1Char(':') + QString::number(it.value());
        expected.sort();
        qInfo().noquote() << QStringLiteral("run %1: first %2 %3, second %4 %5")
                                 .arg(run)
                                 .arg(first.stays ? QStringLiteral("stays") : QStringLiteral("quits"), countsText(first.counted),
                                      second.stays ? QStringLiteral("stays") : QStringLiteral("quits"),
                                      countsText(second.counted));

        launch(first, true, store);
        waitSynced(first);
        if (!first.stays)
            waitQuit(first);
        QTest::qWait(int(random.bounded(0, 300)));
        launch(second, true, store);
        waitSynced(second);
        QVERIFY2(describe(second.list) == expected,
                 qPrintable(second.name + QStringLiteral(" shows ") + describe(second.list).join(QLatin1Char(' '))));
        if (!second.stays)
            waitQuit(second);

        // A device still open follows the cloud; one that quit reads it at
        // its next launch. In either order.
        const int order = int(random.bounded(2));
        for (int i = 0; i < 2; ++i) {
            Device &device = devices[(order + i) % 2];
            if (device.stays) {
                const bool reached = waitUntil(
                    [&] {
                        device.readOutput();
                        return describe(device.list) == expected;
                    },
                    10000);
                QVERIFY2(reached, qPrintable(device.name + QStringLiteral(" shows ")
                                             + describe(device.list).join(QLatin1Char(' '))));
                waitQuit(device);
            } else {
                launch(device, false, store);
                waitSynced(device);
                QVERIFY2(describe(device.list) == expected,
                         qPrintable(device.name + QStringLiteral(" launched again shows ")
                                    + describe(device.list).join(QLatin1Char(' '))));
                waitQuit(device);
            }
        }

        // The cloud holds each counter once.
        TestDataDir dir;
        TestCloud cloud(store);
        const QString uid = cloud.signUp(kEmail, kPassword);
        const CloudQueryResult documents = QCoro::waitFor(cloud.documents()->query(
            CloudQuery{QLatin1String(TasbihManager::kCollection), {{QStringLiteral("userID"), uid}}}));
        QVERIFY(documents.ok());
        QJsonArray cloudList;
        for (const CloudDocumentSnapshot &doc : documents.snapshot.documents) {
            const auto model = TasbihModel::fromDictionary(doc.data);
            QVERIFY(model);
            QCOMPARE(model->id, doc.id);
            cloudList.append(QJsonObject{{QStringLiteral("title"), model->title},
                                         {QStringLiteral("progress"), double(model->progress())}});
        }
        QVERIFY2(describe(cloudList) == expected,
                 qPrintable(QStringLiteral("the cloud holds ") + describe(cloudList).join(QLatin1Char(' '))));
    }
    qInfo() << "runs" << kRuns;
}

SUMAVEL_TEST_GUILESS_MAIN(TestTasbihTwoDevices)
#include "tst_tasbih_two_devices.moc"
