// Three devices of one account, each a process of its own (sync_device) on
// one cloud store, under a seeded random mix of what a user does: counter
// taps (on counter pages left open, so some count on an old screen), title
// edits, new counters and deletes, favourite marks and unmarks, logouts and
// sign-ins, with random pauses, and now and then one device killed (kill -9)
// in the middle of a command and launched again later. Then every device
// goes quiet and syncs, and each one, and the cloud, must show what the user
// did: every counter once, never below the taps acknowledged on it, a
// deleted counter or unmarked verse never back. A command cut short by a
// kill may or may not have happened; anything else must be exact.
//
// SUMAVEL_SYNC_SHARD=i/n picks this entry's share of the seeded runs,
// SUMAVEL_SYNC_RUNS sets how many runs (soak: thousands), SUMAVEL_TEST_SEED
// the first seed (a failing run prints its seed). The REST rows run on the
// official emulators and are skipped, with the reason, without them.
#include "fakes/test_main.h"
#include "fakes/cloud_emulators.h"
#include "fakes/cloud_rest_fixture.h"
#include "fakes/test_support.h"
#include "sync_devices.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <memory>

namespace {
// Whether this ctest entry runs the scripted test owned by shard `owner`:
// the seeded runs are shared among the entries, each scripted test runs in
// one of them (all run when the program is not sharded).
bool inThisShard(int owner)
{
    const QStringList shardText = qEnvironmentVariable("SUMAVEL_SYNC_SHARD").split(QLatin1Char('/'));
    if (shardText.size() != 2)
        return true;
    const int shards = std::max(1, shardText[1].toInt());
    return shardText[0].toInt() == owner % shards;
}

const QString kPassword = QStringLiteral("secret-pass-1");
constexpr int kDevices = 3;

struct Counter
{
    QString title;
    QSet<QString> maybeTitles;
    qint64 beads = 0;
    qint64 maybeBeads = 0;
    bool exists = true;
    bool maybeDeleted = false;
};

// What the user did, as far as the devices acknowledged it.
struct Model
{
    QMap<QString, Counter> counters;
    QSet<QString> maybeAdded; // titles of adds cut short
    QMap<QString, bool> favorites;
    QSet<QString> maybeFavorites;

    // Empty when the state is one the user's actions allow.
    QString check(const QJsonObject &state) const
    {
        QStringList problems;
        QSet<QString> ids, titles;
        for (const QJsonValue &value : state.value(QStringLiteral("counters")).toArray()) {
            const QJsonObject c = value.toObject();
            const QString id = c.value(QStringLiteral("id")).toString();
            const QString title = c.value(QStringLiteral("title")).toString();
            const qint64 progress = qint64(c.value(QStringLiteral("progress")).toDouble());
            if (ids.contains(id) || titles.contains(title))
                problems << QStringLiteral("%1 listed twice").arg(title);
            ids.insert(id);
            titles.insert(title);
            if (!counters.contains(id)) {
                if (!maybeAdded.contains(title) || progress != 0)
                    problems << QStringLiteral("unknown counter %1:%2").arg(title).arg(progress);
                continue;
            }
            const Counter &m = counters[id];
            if (!m.exists && !m.maybeDeleted)
                problems << QStringLiteral("deleted %1 is back").arg(m.title);
            if (title != m.title && !m.maybeTitles.contains(title))
                problems << QStringLiteral("%1 titled %2").arg(m.title, title);
            if (progress < m.beads || progress > m.beads + m.maybeBeads)
                problems << QStringLiteral("%1 at %2, counted %3 (+%4 unsure)")
                                .arg(m.title)
                                .arg(progress)
                                .arg(m.beads)
                                .arg(m.maybeBeads);
        }
        for (auto it = counters.cbegin(); it != counters.cend(); ++it) {
            if (it->exists && !it->maybeDeleted && !ids.contains(it.key()))
                problems << QStringLiteral("%1 missing").arg(it->title);
        }
        QSet<QString> marked;
        for (const QJsonValue &value : state.value(QStringLiteral("favorites")).toArray()) {
            if (marked.contains(value.toString()))
                problems << QStringLiteral("verse %1 listed twice").arg(value.toString());
            marked.insert(value.toString());
        }
        QSet<QString> keys = marked;
        for (auto it = favorites.cbegin(); it != favorites.cend(); ++it)
            keys.insert(it.key());
        for (const QString &key : std::as_const(keys)) {
            if (maybeFavorites.contains(key))
                continue;
            if (favorites.value(key, false) != marked.contains(key))
                problems << QStringLiteral("verse %1 %2").arg(key, marked.contains(key) ? "marked" : "not marked");
        }
        return problems.join(QStringLiteral("; "));
    }
};

// Two states show the same thing (order aside).
QString canonical(const QJsonObject &state)
{
    QStringList out;
    for (const QJsonValue &value : state.value(QStringLiteral("counters")).toArray()) {
        const QJsonObject c = value.toObject();
        out << c.value(QStringLiteral("id")).toString() + QLatin1Char(':') + c.value(QStringLiteral("title")).toString()
                   + QLatin1Char(':') + QString::number(qint64(c.value(QStringLiteral("progress")).toDouble()));
    }
    for (const QJsonValue &value : state.value(QStringLiteral("favorites")).toArray())
        out << QStringLiteral("fav:") + value.toString();
    out.sort();
    return out.join(QLatin1Char(' '));
}

using Device = SyncDevice;

QJsonObject stateOf(const QString &reply) { return SyncDevice::stateOf(reply); }
} // namespace

class TestSyncConvergence : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void devicesConvergeOnWhatTheUserDid_data();
    void devicesConvergeOnWhatTheUserDid();
    void lateChangesFollowTheRules_data();
    void lateChangesFollowTheRules();
    void fortyInstallsCountOnOneCounter_data();
    void fortyInstallsCountOnOneCounter();

private:
    QString runOnce(quint32 seed, const QString &backend, int *operations);
    // The arguments of a device on the backend; skips when it cannot run.
    bool backendArgs(const QString &backend, const QString &folder, QStringList *args);

    CloudEmulator m_firestore;
    CloudEmulator m_accounts;
    std::unique_ptr<CloudRestFixture> m_fixture;
    QTemporaryDir m_rules;
};

void TestSyncConvergence::initTestCase() {}

void TestSyncConvergence::devicesConvergeOnWhatTheUserDid_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<int>("runs");
    // Across the ctest entries the embedded rows add up to 200 runs.
    QTest::newRow("embedded") << QStringLiteral("embedded") << 200;
    QTest::newRow("rest") << QStringLiteral("rest") << 40;
}

// One run; the failure, or "" when every device and the cloud agree with
// the model.
QString TestSyncConvergence::runOnce(quint32 seed, const QString &backend, int *operations)
{
    QRandomGenerator random(seed);
    const bool verbose = qEnvironmentVariableIsSet("SUMAVEL_SYNC_VERBOSE");
    QTemporaryDir folder;
    const QString email = TestAccounts::uniqueEmail(QStringLiteral("converge"));
    QStringList backendArgs;
    if (backend == QLatin1String("rest")) {
        const QString authBase = m_accounts.isRunning() ? m_accounts.baseUrl() : m_fixture->baseUrl();
        backendArgs << QStringLiteral("--auth") << authBase + QStringLiteral("/identitytoolkit.googleapis.com/v1")
                    << QStringLiteral("--firestore") << m_firestore.baseUrl() + QStringLiteral("/v1");
    } else {
        backendArgs << QStringLiteral("--store") << folder.filePath(QStringLiteral("cloud.sqlite"));
    }

    Device devices[kDevices];
    for (int d = 0; d < kDevices; ++d) {
        devices[d].name = QStringLiteral("device %1").arg(d);
        devices[d].dataDir = folder.filePath(QStringLiteral("device%1").arg(d));
        if (!devices[d].launch(backendArgs, email, kPassword))
            return devices[d].name + QStringLiteral(" did not start");
    }

    Model model;
    int made = 0;
    const int steps = int(random.bounded(20, 45));
    const QStringList verses{QStringLiteral("2-255"), QStringLiteral("1-1"), QStringLiteral("36-1"),
                             QStringLiteral("112-1"), QStringLiteral("18-10")};
    for (int step = 0; step < steps; ++step) {
        for (Device &device : devices) {
            if (device.downFor > 0 && --device.downFor == 0 && !device.launch(backendArgs, email, kPassword))
                return device.name + QStringLiteral(" did not start again");
        }
        Device &device = devices[random.bounded(kDevices)];
        if (!device.running())
            continue;
        ++*operations;
        if (!device.signedIn) {
            const QString reply = device.command(QStringLiteral("login"));
            if (verbose)
                qInfo().noquote() << QStringLiteral("  %1: login -> %2").arg(device.name, reply.left(300));
            if (!reply.startsWith(QLatin1String("ok")))
                return device.name + QStringLiteral(" sign-in: ") + reply;
            device.signedIn = true;
            continue;
        }
        const QStringList ids = [&] {
            QStringList out;
            for (auto it = model.counters.cbegin(); it != model.counters.cend(); ++it)
                if (it->exists)
                    out << it.key();
            return out;
        }();
        const int pick = int(random.bounded(100));
        const bool kill = random.bounded(100) < 5 && std::count_if(std::begin(devices), std::end(devices), [](const Device &d) {
                              return d.running();
                          }) == kDevices;
        QString line;
        std::function<void(const QString &)> apply; // with the reply, or "" when killed
        if (pick < 12 || ids.isEmpty()) {
            const QString title = QStringLiteral("c%1").arg(made++);
            line = QStringLiteral("add ") + title;
            apply = [&, title](const QString &reply) {
                if (reply.startsWith(QLatin1String("ok ")))
                    model.counters.insert(reply.mid(3), Counter{title, {}, 0, 0, true, false});
                else
                    model.maybeAdded.insert(title);
            };
        } else if (pick < 50) {
            const QString id = ids.at(int(random.bounded(ids.size())));
            const int taps = int(random.bounded(1, 6));
            line = QStringLiteral("tap %1 %2").arg(id).arg(taps);
            apply = [&, id, taps](const QString &reply) {
                if (reply == QLatin1String("ok"))
                    model.counters[id].beads += taps;
                else if (reply != QLatin1String("missing"))
                    model.counters[id].maybeBeads += taps;
            };
        } else if (pick < 58) {
            const QString id = ids.at(int(random.bounded(ids.size())));
            const QString title = QStringLiteral("c%1").arg(made++);
            line = QStringLiteral("edit %1 %2").arg(id, title);
            apply = [&, id, title](const QString &reply) {
                Counter &c = model.counters[id];
                if (reply == QLatin1String("ok")) {
                    c.title = title;
                    c.maybeTitles.clear();
                } else if (reply != QLatin1String("missing")) {
                    c.maybeTitles.insert(title);
                }
            };
        } else if (pick < 64) {
            const QString id = ids.at(int(random.bounded(ids.size())));
            line = QStringLiteral("delete ") + id;
            apply = [&, id](const QString &reply) {
                if (reply == QLatin1String("ok"))
                    model.counters[id].exists = false;
                else if (reply != QLatin1String("missing"))
                    model.counters[id].maybeDeleted = true;
            };
        } else if (pick < 94) {
            const QString key = verses.at(int(random.bounded(verses.size())));
            const bool wanted = random.bounded(2) == 1;
            line = QStringLiteral("fav %1 %2").arg(key).arg(wanted ? 1 : 0);
            apply = [&, key, wanted](const QString &reply) {
                if (reply == QLatin1String("toggled")) {
                    model.favorites[key] = wanted;
                    model.maybeFavorites.remove(key);
                } else if (reply != QLatin1String("same")) {
                    model.maybeFavorites.insert(key);
                }
            };
        } else {
            const QString reply = device.command(QStringLiteral("logout"));
            if (verbose)
                qInfo().noquote() << QStringLiteral("  %1: logout -> %2").arg(device.name, reply.left(300));
            const QJsonObject state = stateOf(reply);
            if (!reply.startsWith(QLatin1String("ok")) || !state.value(QStringLiteral("counters")).toArray().isEmpty()
                || !state.value(QStringLiteral("favorites")).toArray().isEmpty())
                return device.name + QStringLiteral(" after logout: ") + reply;
            device.signedIn = false;
            continue;
        }
        if (kill) {
            device.process->write((line + QLatin1Char('\n')).toUtf8());
            device.process->waitForBytesWritten();
            QTest::qWait(int(random.bounded(0, 15)));
            ::kill(pid_t(device.process->processId()), SIGKILL);
            device.process->waitForFinished();
            device.downFor = int(random.bounded(1, 5));
            qInfo().noquote() << QStringLiteral("  killed %1 during \"%2\"").arg(device.name, line);
            apply(QString());
            continue;
        }
        const QString reply = device.command(line);
        if (verbose)
            qInfo().noquote() << QStringLiteral("  %1: %2 -> %3").arg(device.name, line, reply.left(200));
        if (reply.isEmpty())
            return device.name + QStringLiteral(" did not answer \"%1\" (%2, exit %3)")
                                     .arg(line, device.running() ? QStringLiteral("running") : QStringLiteral("ended"))
                                     .arg(device.process->exitCode());
        apply(reply.section(QLatin1Char(' '), 0, 0) == QLatin1String("ok") && line.startsWith(QLatin1String("add"))
                  ? reply
                  : reply.section(QLatin1Char(' '), 0, 0));
        QTest::qWait(int(random.bounded(0, 40)));
    }

    // Quiet: every device up and signed in, then sync until they agree.
    for (Device &device : devices) {
        if (!device.running() && !device.launch(backendArgs, email, kPassword))
            return device.name + QStringLiteral(" did not start at the end");
        device.downFor = 0;
        if (!device.signedIn) {
            if (!device.command(QStringLiteral("login")).startsWith(QLatin1String("ok")))
                return device.name + QStringLiteral(" could not sign in at the end");
            device.signedIn = true;
        }
    }
    QString failure;
    for (int round = 0; round < 6; ++round) {
        QStringList shown;
        failure.clear();
        for (Device &device : devices) {
            const QString reply = device.command(QStringLiteral("sync"));
            if (!reply.startsWith(QLatin1String("ok")))
                failure = device.name + QStringLiteral(" sync: ") + reply;
            shown << canonical(stateOf(reply));
        }
        if (round == 0)
            continue; // the first round writes what each device held
        const QString cloudReply = devices[0].command(QStringLiteral("cloud"));
        const QJsonObject cloud = stateOf(cloudReply);
        if (failure.isEmpty() && (QSet<QString>(shown.cbegin(), shown.cend()).size() != 1 || shown.first() != canonical(cloud)))
            failure = QStringLiteral("devices disagree: ") + shown.join(QStringLiteral(" | ")) + QStringLiteral(" | cloud ")
                      + canonical(cloud);
        if (failure.isEmpty()) {
            failure = model.check(cloud);
            if (!failure.isEmpty())
                failure = QStringLiteral("not what the user did: ") + failure + QStringLiteral(" (shown ") + canonical(cloud)
                          + QLatin1Char(')');
            break;
        }
        QTest::qWait(300);
    }
    for (Device &device : devices) {
        device.quit();
    }
    return failure;
}

bool TestSyncConvergence::backendArgs(const QString &backend, const QString &folder, QStringList *args)
{
    if (backend == QLatin1String("embedded")) {
        *args << QStringLiteral("--store") << folder + QStringLiteral("/cloud.sqlite");
        return true;
    }
    if (!m_firestore.isRunning() && m_firestore.skipReason().isEmpty()) {
        m_fixture = std::make_unique<CloudRestFixture>(TestAccounts::kProject);
        if (m_firestore.startFirestore(sourceDir() + QStringLiteral("/cloud/firestore.rules")))
            m_accounts.startAuth(TestAccounts::kProject);
    }
    if (!m_firestore.isRunning())
        return false;
    const QString authBase = m_accounts.isRunning() ? m_accounts.baseUrl() : m_fixture->baseUrl();
    *args << QStringLiteral("--auth") << authBase + QStringLiteral("/identitytoolkit.googleapis.com/v1")
          << QStringLiteral("--firestore") << m_firestore.baseUrl() + QStringLiteral("/v1");
    return true;
}

// Changes kept on a device that could not reach the cloud, written when it
// comes back after other devices changed the same things: each is decided
// by when the user made it. A script is "<device> <command>" steps ("$id"
// is the counter the first add made; "2 fresh" launches a third device as
// a new install that signs in), then every device syncs and the cloud must
// hold what is expected, its old count fields equal to the tallies' sum.
void TestSyncConvergence::lateChangesFollowTheRules_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<QString>("expected");
    const QList<QPair<const char *, QPair<QStringList, QString>>> rows{
        {"reset kept offline",
         {{"0 add c0", "0 tap $id 3", "1 sync", "0 offline 1", "1 tap $id 10", "0 reset $id", "0 offline 0"}, "$id:c0:10"}},
        {"take-back kept offline",
         {{"0 add c0", "0 tap $id 5", "1 sync", "0 offline 1", "1 tap $id 10", "0 back $id 2", "0 offline 0"}, "$id:c0:13"}},
        {"late rename",
         {{"0 add c0", "1 sync", "0 offline 1", "0 edit $id c1", "1 edit $id c2", "0 offline 0"}, "$id:c2:0"}},
        {"late delete, tapped since",
         {{"0 add c0", "1 sync", "0 offline 1", "0 delete $id", "1 tap $id 4", "0 offline 0"}, "$id:c0:4"}},
        {"late delete", {{"0 add c0", "1 sync", "1 tap $id 2", "0 sync", "0 offline 1", "0 delete $id", "0 offline 0"}, ""}},
        {"late unmark, marked again since",
         {{"0 fav 1-1 1", "1 sync", "0 offline 1", "0 fav 1-1 0", "1 fav 1-1 0", "1 fav 1-1 1", "0 offline 0"}, "fav:1-1"}},
        {"defaults of a new install", {{"0 add c0", "2 fresh"}, "$id:c0:0"}},
    };
    for (const char *backend : {"embedded", "rest"}) {
        for (const auto &row : rows)
            QTest::addRow("%s %s", backend, row.first) << QString::fromLatin1(backend) << row.second.first << row.second.second;
    }
}

void TestSyncConvergence::lateChangesFollowTheRules()
{
    QFETCH(QString, backend);
    QFETCH(QStringList, script);
    QFETCH(QString, expected);
    if (!inThisShard(1))
        QSKIP("the scripted rows run in the second shard");
    QTemporaryDir folder;
    QStringList args;
    if (!backendArgs(backend, folder.path(), &args))
        QSKIP(qPrintable(QStringLiteral("REST rows skipped: ") + m_firestore.skipReason()));
    const QString email = TestAccounts::uniqueEmail(QStringLiteral("late"));
    Device devices[3];
    for (int d = 0; d < 3; ++d) {
        devices[d].name = QStringLiteral("device %1").arg(d);
        devices[d].dataDir = folder.filePath(QStringLiteral("device%1").arg(d));
    }
    for (int d = 0; d < 2; ++d)
        QVERIFY2(devices[d].launch(args, email, kPassword), qPrintable(devices[d].name));
    QString id;
    for (const QString &step : std::as_const(script)) {
        Device &device = devices[step.section(QLatin1Char(' '), 0, 0).toInt()];
        QString line = step.section(QLatin1Char(' '), 1);
        if (line == QLatin1String("fresh")) {
            QVERIFY2(device.launch(args + QStringList{QStringLiteral("--fresh")}, email, kPassword), qPrintable(step));
            continue;
        }
        line.replace(QStringLiteral("$id"), id);
        const QString reply = device.command(line);
        QVERIFY2(!reply.isEmpty() && !reply.startsWith(QLatin1String("fail")) && reply != QLatin1String("missing"),
                 qPrintable(step + QStringLiteral(" -> ") + reply));
        if (line.startsWith(QLatin1String("add ")))
            id = reply.section(QLatin1Char(' '), 1);
    }
    expected.replace(QStringLiteral("$id"), id);
    QString shown;
    QJsonObject cloud;
    // Every device writes what it kept and takes what the others wrote.
    const bool agreed = waitUntil(
        [&] {
            QStringList seen;
            for (Device &device : devices) {
                if (device.running())
                    seen << canonical(stateOf(device.command(QStringLiteral("sync"))));
            }
            cloud = stateOf(devices[0].command(QStringLiteral("cloud")));
            shown = canonical(cloud);
            seen << shown;
            return QSet<QString>(seen.cbegin(), seen.cend()).size() == 1 && shown == expected;
        },
        30000);
    for (Device &device : devices)
        device.quit();
    QVERIFY2(agreed, qPrintable(QStringLiteral("cloud %1, expected %2").arg(shown, expected)));
    for (const QJsonValue &value : cloud.value(QStringLiteral("counters")).toArray()) {
        const QJsonObject counter = value.toObject();
        QCOMPARE(counter.value(QStringLiteral("legacy")).toDouble(), counter.value(QStringLiteral("progress")).toDouble());
    }
}

// Installs come and go (a reinstall, "clear data"), each one counting with a
// tally of its own: the counter goes on taking every one's taps, and the
// document stays within the bounds of the rules.
void TestSyncConvergence::fortyInstallsCountOnOneCounter_data()
{
    QTest::addColumn<QString>("backend");
    QTest::newRow("embedded") << QStringLiteral("embedded");
    QTest::newRow("rest") << QStringLiteral("rest");
}

void TestSyncConvergence::fortyInstallsCountOnOneCounter()
{
    QFETCH(QString, backend);
    constexpr int kInstalls = 40;
    if (!inThisShard(2))
        QSKIP("the installs run in the third shard");
    QTemporaryDir folder;
    QStringList args;
    if (!backendArgs(backend, folder.path(), &args))
        QSKIP(qPrintable(QStringLiteral("REST rows skipped: ") + m_firestore.skipReason()));
    const QString email = TestAccounts::uniqueEmail(QStringLiteral("installs"));
    Device first;
    first.name = QStringLiteral("first install");
    first.dataDir = folder.filePath(QStringLiteral("first"));
    QVERIFY(first.launch(args, email, kPassword));
    const QString added = first.command(QStringLiteral("add c0"));
    QVERIFY2(added.startsWith(QLatin1String("ok ")), qPrintable(added));
    const QString id = added.mid(3);
    for (int i = 0; i < kInstalls; ++i) {
        Device install;
        install.name = QStringLiteral("install %1").arg(i);
        install.dataDir = folder.filePath(QStringLiteral("install%1").arg(i));
        QVERIFY2(install.launch(args, email, kPassword), qPrintable(install.name));
        const QString tapped = install.command(QStringLiteral("tap %1 1").arg(id));
        QVERIFY2(tapped == QLatin1String("ok"), qPrintable(install.name + QStringLiteral(": ") + tapped));
        QVERIFY(install.quit());
    }
    const QString synced = first.command(QStringLiteral("sync"));
    QVERIFY2(synced.startsWith(QLatin1String("ok ")), qPrintable(synced));
    const QJsonObject cloud = stateOf(first.command(QStringLiteral("cloud")));
    QCOMPARE(canonical(cloud), QStringLiteral("%1:c0:%2").arg(id).arg(kInstalls));
    QCOMPARE(canonical(stateOf(synced)), canonical(cloud));
    QCOMPARE(cloud.value(QStringLiteral("counters")).toArray().first().toObject().value(QStringLiteral("legacy")).toDouble(),
             double(kInstalls));
    first.quit();
}

void TestSyncConvergence::devicesConvergeOnWhatTheUserDid()
{
    QFETCH(QString, backend);
    QFETCH(int, runs);
    if (qEnvironmentVariableIsSet("SUMAVEL_SYNC_RUNS"))
        runs = qEnvironmentVariableIntValue("SUMAVEL_SYNC_RUNS");
    int shard = 0, shards = 1;
    const QStringList shardText = qEnvironmentVariable("SUMAVEL_SYNC_SHARD").split(QLatin1Char('/'));
    if (shardText.size() == 2) {
        shard = shardText[0].toInt();
        shards = std::max(1, shardText[1].toInt());
    }
    if (backend == QLatin1String("rest")) {
        if (shard != 0)
            QSKIP("the REST rows run in the first shard");
        if (!m_firestore.isRunning() && m_firestore.skipReason().isEmpty()) {
            m_fixture = std::make_unique<CloudRestFixture>(TestAccounts::kProject);
            if (!m_firestore.startFirestore(sourceDir() + QStringLiteral("/cloud/firestore.rules")))
                qWarning().noquote() << "REST convergence skipped:" << m_firestore.skipReason();
            if (m_firestore.isRunning() && !m_accounts.startAuth(TestAccounts::kProject))
                qWarning().noquote() << "accounts emulator not used, the local fixture answers instead:"
                                     << m_accounts.skipReason();
        }
        if (!m_firestore.isRunning())
            QSKIP(qPrintable(QStringLiteral("REST convergence skipped: ") + m_firestore.skipReason()));
    }
    const quint32 first = qEnvironmentVariableIsSet("SUMAVEL_TEST_SEED") ? quint32(qEnvironmentVariableIntValue("SUMAVEL_TEST_SEED"))
                                                                         : 20261217u;
    int done = 0, operations = 0;
    QStringList failures;
    for (int run = shard; run < runs; run += shards) {
        const quint32 seed = first + quint32(run);
        const int before = operations;
        const QString failure = runOnce(seed, backend, &operations);
        ++done;
        qInfo().noquote() << QStringLiteral("%1 run %2 seed %3: %4 operations%5")
                                 .arg(backend)
                                 .arg(run)
                                 .arg(seed)
                                 .arg(operations - before)
                                 .arg(failure.isEmpty() ? QString() : QStringLiteral(" FAILED: ") + failure);
        if (!failure.isEmpty())
            failures << QStringLiteral("seed %1: %2").arg(seed).arg(failure);
    }
    qInfo().noquote() << QStringLiteral("%1: %2 runs, %3 operations, %4 failed")
                             .arg(backend)
                             .arg(done)
                             .arg(operations)
                             .arg(failures.size());
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
}

SUMAVEL_TEST_GUILESS_MAIN(TestSyncConvergence)
#include "tst_sync_convergence.moc"
