// Two devices of one account on one embedded cloud file, each a process of
// its own (sync_device): an unmark on one stays unmarked when the other,
// which still held the verse, is launched again; and a counter page left
// open on the other device, showing an old count, adds its taps to the
// newer count instead of writing its own count over it; and an account
// whose counters were all deleted stays empty when a new install signs in.
#include "fakes/test_main.h"
#include "fakes/test_support.h"
#include "sync_devices.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <QtTest>

namespace {
const QString kEmail = QStringLiteral("two.hosts@example.com");
const QString kPassword = QStringLiteral("secret-pass-1");

qint64 progressOf(const QJsonObject &state, const QString &id)
{
    for (const QJsonValue &value : state.value(QStringLiteral("counters")).toArray()) {
        if (value.toObject().value(QStringLiteral("id")).toString() == id)
            return qint64(value.toObject().value(QStringLiteral("progress")).toDouble());
    }
    return -1;
}

bool marks(const QJsonObject &state, const QString &key)
{
    return state.value(QStringLiteral("favorites")).toArray().contains(key);
}

// The titles of the counters in a state, sorted.
QStringList titlesOf(const QJsonObject &state)
{
    QStringList titles;
    for (const QJsonValue &value : state.value(QStringLiteral("counters")).toArray())
        titles << value.toObject().value(QStringLiteral("title")).toString();
    titles.sort();
    return titles;
}
} // namespace

class TestSyncTwoHosts : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void anUnmarkStaysWhenTheOtherLaunches_data();
    void anUnmarkStaysWhenTheOtherLaunches();
    void anOpenOldCounterDoesNotLowerTheCount_data();
    void anOpenOldCounterDoesNotLowerTheCount();
    void anEmptiedAccountGetsNoDefaults();

private:
    std::unique_ptr<QTemporaryDir> m_folder;
    QStringList m_backend;
    SyncDevice m_a, m_b;
};

void TestSyncTwoHosts::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    m_backend = {QStringLiteral("--store"), m_folder->filePath(QStringLiteral("cloud.sqlite"))};
    m_a.name = QStringLiteral("A");
    m_a.dataDir = m_folder->filePath(QStringLiteral("a"));
    m_b.name = QStringLiteral("B");
    m_b.dataDir = m_folder->filePath(QStringLiteral("b"));
    QVERIFY(m_a.launch(m_backend, kEmail, kPassword));
    QVERIFY(m_b.launch(m_backend, kEmail, kPassword));
}

void TestSyncTwoHosts::cleanup()
{
    QVERIFY(m_a.quit());
    QVERIFY(m_b.quit());
    m_folder.reset();
}

void TestSyncTwoHosts::anUnmarkStaysWhenTheOtherLaunches_data()
{
    QTest::addColumn<bool>("bQuits");
    QTest::newRow("B launched again") << true;
    QTest::newRow("B open, syncing") << false;
}

void TestSyncTwoHosts::anUnmarkStaysWhenTheOtherLaunches()
{
    QFETCH(bool, bQuits);
    const QString key = QStringLiteral("2-255");
    QCOMPARE(m_a.command(QStringLiteral("fav 2-255 1")), QStringLiteral("toggled"));
    QVERIFY(marks(SyncDevice::stateOf(m_b.command(QStringLiteral("sync"))), key));
    if (bQuits)
        QVERIFY(m_b.quit());
    QCOMPARE(m_a.command(QStringLiteral("fav 2-255 0")), QStringLiteral("toggled"));
    QJsonObject b;
    if (bQuits) {
        QVERIFY(m_b.launch(m_backend, kEmail, kPassword)); // syncs on launch
        b = SyncDevice::stateOf(m_b.command(QStringLiteral("sync")));
    } else {
        b = SyncDevice::stateOf(m_b.command(QStringLiteral("sync")));
    }
    QVERIFY(!b.isEmpty());
    QVERIFY2(!marks(b, key), "B brought the unmarked verse back");
    QVERIFY(!marks(SyncDevice::stateOf(m_a.command(QStringLiteral("sync"))), key));
    QVERIFY(!marks(SyncDevice::stateOf(m_a.command(QStringLiteral("cloud"))), key));
}

void TestSyncTwoHosts::anOpenOldCounterDoesNotLowerTheCount_data()
{
    QTest::addColumn<int>("aTaps");
    QTest::addColumn<int>("bTaps");
    QTest::newRow("A 2 ahead, B 1") << 2 << 1;
    QTest::newRow("A 10 ahead, B 3") << 10 << 3;
}

void TestSyncTwoHosts::anOpenOldCounterDoesNotLowerTheCount()
{
    QFETCH(int, aTaps);
    QFETCH(int, bTaps);
    const QString added = m_a.command(QStringLiteral("add beads"));
    QVERIFY2(added.startsWith(QLatin1String("ok ")), qPrintable(added));
    const QString id = added.mid(3);
    QVERIFY(waitUntil([&] { return progressOf(SyncDevice::stateOf(m_b.command(QStringLiteral("sync"))), id) == 0; }, 10000));
    // B opens the counter and counts one; A counts further on its own page.
    QCOMPARE(m_b.command(QStringLiteral("tap %1 1").arg(id)), QStringLiteral("ok"));
    QCOMPARE(m_a.command(QStringLiteral("tap %1 %2").arg(id).arg(aTaps)), QStringLiteral("ok"));
    // B's page, still open, counts on.
    QCOMPARE(m_b.command(QStringLiteral("tap %1 %2").arg(id).arg(bTaps)), QStringLiteral("ok"));
    const qint64 wanted = 1 + aTaps + bTaps;
    for (SyncDevice *device : {&m_a, &m_b}) {
        QVERIFY2(waitUntil([&] { return progressOf(SyncDevice::stateOf(device->command(QStringLiteral("sync"))), id) == wanted; },
                           10000),
                 qPrintable(device->name + QStringLiteral(" shows ")
                            + QString::number(progressOf(SyncDevice::stateOf(device->command(QStringLiteral("sync"))), id))));
    }
    QCOMPARE(progressOf(SyncDevice::stateOf(m_a.command(QStringLiteral("cloud"))), id), wanted);
}

// A new install starts with the default pair. The first one to sign in to
// the account, which has never had counters, brings them in, once; after
// the user deleted every counter, a new install signing in shows the
// account's empty list, and the cloud stays empty.
void TestSyncTwoHosts::anEmptiedAccountGetsNoDefaults()
{
    const QStringList defaults{QStringLiteral("Ar Rahman"), QStringLiteral("Kalima e Shahadat")};
    SyncDevice installs[3];
    for (int i = 0; i < 3; ++i) {
        installs[i].name = QStringLiteral("install %1").arg(i);
        installs[i].dataDir = m_folder->filePath(QStringLiteral("install%1").arg(i));
    }
    const QStringList fresh = m_backend + QStringList{QStringLiteral("--fresh")};
    QVERIFY(installs[0].launch(fresh, kEmail, kPassword));
    QCOMPARE(titlesOf(SyncDevice::stateOf(installs[0].command(QStringLiteral("sync")))), defaults);
    QVERIFY(installs[1].launch(fresh, kEmail, kPassword));
    QCOMPARE(titlesOf(SyncDevice::stateOf(installs[1].command(QStringLiteral("sync")))), defaults);
    QCOMPARE(titlesOf(SyncDevice::stateOf(m_a.command(QStringLiteral("cloud")))), defaults);
    QVERIFY(installs[0].quit());
    QVERIFY(installs[1].quit());

    // The user deletes both on A; B hears of it.
    const QJsonObject a = SyncDevice::stateOf(m_a.command(QStringLiteral("sync")));
    for (const QJsonValue &counter : a.value(QStringLiteral("counters")).toArray())
        QCOMPARE(m_a.command(QStringLiteral("delete ") + counter.toObject().value(QStringLiteral("id")).toString()),
                 QStringLiteral("ok"));
    QVERIFY(waitUntil([&] { return titlesOf(SyncDevice::stateOf(m_b.command(QStringLiteral("sync")))).isEmpty(); }, 30000));

    QVERIFY(installs[2].launch(fresh, kEmail, kPassword));
    const QJsonObject shown = SyncDevice::stateOf(installs[2].command(QStringLiteral("sync")));
    QVERIFY(shown.contains(QStringLiteral("counters")));
    QVERIFY2(titlesOf(shown).isEmpty(), qPrintable(titlesOf(shown).join(QStringLiteral(", "))));
    QCOMPARE(titlesOf(SyncDevice::stateOf(m_a.command(QStringLiteral("cloud")))), QStringList());
    QVERIFY(titlesOf(SyncDevice::stateOf(m_b.command(QStringLiteral("sync")))).isEmpty());
    QVERIFY(installs[2].quit());
}

SUMAVEL_TEST_GUILESS_MAIN(TestSyncTwoHosts)
#include "tst_sync_two_hosts.moc"
