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
#include "fakes/cutting_proxy.h"
#include "fakes/test_support.h"
#include "sync_devices.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <csignal>
#include <memory>

namespace {
// This ctest entry's share of the seeded runs: its index and the number of
// entries (0 of 1 when the program is not sharded).
struct Shard
{
    int index = 0;
    int count = 1;
};

Shard thisShard()
{
    Shard shard;
    const QStringList shardText = qEnvironmentVariable("SUMAVEL_SYNC_SHARD").split(QLatin1Char('/'));
    if (shardText.size() == 2) {
        shard.index = shardText[0].toInt();
        shard.count = std::max(1, shardText[1].toInt());
    }
    return shard;
}

// Whether this ctest entry runs the scripted test owned by shard `owner`:
// the seeded runs are shared among the entries, each scripted test runs in
// one of them (all run when the program is not sharded).
bool inThisShard(int owner)
{
    const Shard shard = thisShard();
    return shard.index == owner % shard.count;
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

// ---------------------------------------------------------------- offline windows

// What the rules of docs/sync.md give for a schedule with offline windows,
// worked out from the schedule alone. A change's time is the number of the
// command that made it: the driver lets the clock move on between commands,
// so these numbers are in the order of the devices' own stamps.
struct RuleCounter
{
    QString title;
    qint64 beads = 0;
    bool exists = true;
    qint64 titleAt = 0;
    bool recited = false; // a counter page stamped its "last recited" date
    qint64 recitedAt = 0;
    qint64 changedAt = 0; // the latest change of any kind written
};

// One device's unwritten changes to one counter.
struct Unwritten
{
    bool created = false; // added here, never written
    qint64 beads = 0;
    qint64 beadsAt = 0; // the last bead change
    QString title;
    qint64 titleAt = 0;
    qint64 recitedAt = 0;
    qint64 deletedAt = 0;
};

struct DeviceView
{
    bool offline = false;
    // The counters as the device shows them: exact while it is offline and
    // right after it synced, a guess in between (others' changes reach it
    // whenever its listener tells).
    QMap<QString, RuleCounter> shown;
    QMap<QString, Unwritten> unwritten;
    QSet<QString> pages; // counter pages opened and left open
    QSet<QString> marked;     // verses shown marked
    QSet<QString> seenMarked; // verses marked in the cloud when it last looked
    QHash<QString, qint64> toggledAt;
};

struct RuleModel
{
    QMap<QString, RuleCounter> cloud;
    QMap<QString, qint64> marks; // marked verses, by when they were marked

    static qint64 shows(const RuleCounter &c) { return c.beads; }

    QString expected() const
    {
        QStringList out;
        for (auto it = cloud.cbegin(); it != cloud.cend(); ++it) {
            if (it->exists)
                out << it.key() + QLatin1Char(':') + it->title + QLatin1Char(':') + QString::number(shows(*it));
        }
        for (auto it = marks.cbegin(); it != marks.cend(); ++it)
            out << QStringLiteral("fav:") + it.key();
        out.sort();
        return out.join(QLatin1Char(' '));
    }

    // The device read the cloud: it shows what the cloud holds.
    void look(DeviceView &d) const
    {
        d.shown.clear();
        for (auto it = cloud.cbegin(); it != cloud.cend(); ++it) {
            if (it->exists)
                d.shown.insert(it.key(), *it);
        }
        d.unwritten.clear();
        d.marked = d.seenMarked = QSet<QString>(marks.keyBegin(), marks.keyEnd());
        d.toggledAt.clear();
    }

    void add(DeviceView &d, const QString &id, const QString &title)
    {
        RuleCounter c;
        c.title = title;
        d.shown.insert(id, c);
        if (d.offline)
            d.unwritten[id].created = true;
        else
            cloud.insert(id, c);
    }

    // Opening a counter page stamps the counter's date once per device.
    void openPage(DeviceView &d, const QString &id, qint64 now)
    {
        if (d.pages.contains(id))
            return;
        d.pages.insert(id);
        RuleCounter &shown = d.shown[id];
        if (shown.recited)
            return;
        shown.recited = true;
        if (d.offline) {
            if (!d.unwritten[id].created)
                d.unwritten[id].recitedAt = now;
        } else if (cloud.value(id).exists) {
            RuleCounter &c = cloud[id];
            c.recited = true;
            c.recitedAt = now;
            c.changedAt = now;
        }
    }

    // Beads counted (or taken away: a negative number) on the device.
    void count(DeviceView &d, const QString &id, qint64 beads, qint64 now)
    {
        openPage(d, id, now);
        d.shown[id].beads += beads;
        if (beads == 0)
            return;
        if (d.offline) {
            Unwritten &u = d.unwritten[id];
            u.beads += beads;
            u.beadsAt = now;
        } else if (cloud.value(id).exists) {
            cloud[id].beads = std::max<qint64>(0, cloud[id].beads + beads);
            cloud[id].changedAt = now;
        }
    }

    void rename(DeviceView &d, const QString &id, const QString &title, qint64 now)
    {
        openPage(d, id, now);
        d.shown[id].title = title;
        if (d.offline) {
            Unwritten &u = d.unwritten[id];
            u.title = title;
            u.titleAt = now;
        } else if (cloud.value(id).exists) {
            RuleCounter &c = cloud[id];
            c.title = title;
            c.titleAt = c.changedAt = now;
        }
    }

    void remove(DeviceView &d, const QString &id, qint64 now)
    {
        d.shown.remove(id);
        d.pages.remove(id);
        if (!d.offline) {
            if (cloud.contains(id))
                cloud[id].exists = false;
        } else if (d.unwritten.value(id).created) {
            d.unwritten.remove(id); // never written: nothing to delete
        } else {
            d.unwritten[id].deletedAt = now;
        }
    }

    // The verse was toggled on the device (online: written at once).
    void toggle(DeviceView &d, const QString &key, bool mark, qint64 now)
    {
        if (mark)
            d.marked.insert(key);
        else
            d.marked.remove(key);
        d.toggledAt.insert(key, now);
        if (d.offline)
            return;
        if (mark)
            marks.insert(key, now);
        else
            marks.remove(key);
        d.seenMarked = d.marked;
    }

    // The device reaches the cloud again and writes what it kept.
    void comeBack(DeviceView &d)
    {
        for (auto it = d.unwritten.cbegin(); it != d.unwritten.cend(); ++it) {
            const Unwritten &u = *it;
            if (u.created) {
                RuleCounter c = d.shown.value(it.key());
                c.titleAt = c.recitedAt = c.changedAt = 0; // uploaded whole, without times
                cloud.insert(it.key(), c);
                continue;
            }
            if (!cloud.value(it.key()).exists)
                continue; // deleted elsewhere: what was kept here goes with it
            RuleCounter &c = cloud[it.key()];
            if (u.deletedAt > 0 && c.changedAt <= u.deletedAt) {
                c.exists = false;
                continue;
            }
            // Not deleted here, or changed elsewhere after the delete: the
            // delete gives way, the counter comes back as the cloud has it
            // with every bead counted on it (edits made here before the
            // delete went with it).
            if (u.beads != 0) {
                // Beads are taken away only once (two devices reset the same).
                c.beads = std::max<qint64>(0, c.beads + u.beads);
                c.changedAt = std::max(c.changedAt, u.beadsAt);
            }
            if (u.deletedAt > 0)
                continue;
            if (u.titleAt > c.titleAt) {
                c.title = u.title;
                c.titleAt = u.titleAt;
            }
            if (u.recitedAt > 0) {
                c.recited = true;
                c.recitedAt = std::max(c.recitedAt, u.recitedAt);
            }
            c.changedAt = std::max({c.changedAt, u.titleAt, u.recitedAt});
        }
        QSet<QString> keys = d.marked;
        keys.unite(d.seenMarked);
        for (const QString &key : std::as_const(keys)) {
            const bool marked = d.marked.contains(key);
            if (marked == d.seenMarked.contains(key))
                continue; // shown as it was seen: nothing of this device to write
            const qint64 at = d.toggledAt.value(key);
            if (marked)
                marks.insert(key, std::max(marks.value(key), at));
            else if (marks.value(key) <= at) // not marked again after the unmark
                marks.remove(key);
        }
        d.offline = false;
        look(d);
    }
};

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
    void offlineWindowsFollowTheRules_data();
    void offlineWindowsFollowTheRules();
    void tapsThroughACuttingProxy_data();
    void tapsThroughACuttingProxy();

private:
    QString runOnce(quint32 seed, const QString &backend, int *operations);
    QString offlineRun(quint32 seed, const QString &backend, int *operations, QStringList *log);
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
// is the counter the first add made; "2 launch" launches a third device of
// the account, "2 fresh" one as a new install that signs in), then every device syncs and the cloud must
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
        {"late mark, unmarked and marked again since",
         {{"2 launch", "1 offline 1", "1 fav 1-1 1", "0 fav 1-1 1", "2 sync", "2 offline 1", "2 fav 1-1 0", "0 fav 1-1 0",
           "0 fav 1-1 1", "1 offline 0", "1 sync", "2 offline 0"},
          "fav:1-1"}},
        {"defaults of a new install", {{"0 add c0", "2 fresh"}, "$id:c0:0"}},
        {"late delete, tapped since, older taps written between",
         {{"2 launch", "0 add c0", "1 sync", "2 sync", "0 tap $id 1", "1 tap $id 1", "2 tap $id 1", "1 offline 1", "1 tap $id 2",
           "2 offline 1", "2 delete $id", "0 tap $id 3", "1 offline 0", "1 sync", "2 offline 0"},
          "$id:c0:8"}},
        {"the same beads reset on two devices, then a tap",
         {{"0 add c0", "0 tap $id 10", "1 sync", "1 offline 1", "0 reset $id", "1 reset $id", "1 offline 0", "1 sync",
           "0 sync", "0 tap $id 1"},
          "$id:c0:1"}},
        {"first taps kept offline",
         {{"0 add c0", "0 tap $id 1", "1 sync", "1 offline 1", "1 tap $id 2", "1 tap $id 3", "1 offline 0"}, "$id:c0:6"}},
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
        if (line == QLatin1String("fresh") || line == QLatin1String("launch")) {
            const QStringList extra = line == QLatin1String("fresh") ? QStringList{QStringLiteral("--fresh")} : QStringList();
            QVERIFY2(device.launch(args + extra, email, kPassword), qPrintable(step));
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
    const auto [shard, shards] = thisShard();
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

// Devices go offline for random windows and make every kind of change
// there (taps, renames, resets, take-backs, deletes, new counters, verses
// marked and unmarked) while the others go on; then they come back. Each
// device, as it comes back, and at the end every device and the cloud must
// show exactly what the rules give for the schedule (RuleModel). The runs
// of each backend are shared among the ctest entries.
void TestSyncConvergence::offlineWindowsFollowTheRules_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<int>("runs");
    // Across the four ctest entries: four embedded runs and one REST run each.
    QTest::newRow("embedded") << QStringLiteral("embedded") << 16;
    QTest::newRow("rest") << QStringLiteral("rest") << 4;
}

void TestSyncConvergence::offlineWindowsFollowTheRules()
{
    QFETCH(QString, backend);
    QFETCH(int, runs);
    if (qEnvironmentVariableIsSet("SUMAVEL_SYNC_RUNS"))
        runs = qEnvironmentVariableIntValue("SUMAVEL_SYNC_RUNS");
    const auto [shard, shards] = thisShard();
    QTemporaryDir probe;
    QStringList args;
    if (!backendArgs(backend, probe.path(), &args))
        QSKIP(qPrintable(QStringLiteral("REST rows skipped: ") + m_firestore.skipReason()));
    const quint32 first = qEnvironmentVariableIsSet("SUMAVEL_TEST_SEED") ? quint32(qEnvironmentVariableIntValue("SUMAVEL_TEST_SEED"))
                                                                         : 20261218u;
    int done = 0, operations = 0;
    QStringList failures;
    for (int run = shard; run < runs; run += shards) {
        const quint32 seed = first + quint32(run);
        const int before = operations;
        QStringList log;
        const QString failure = offlineRun(seed, backend, &operations, &log);
        ++done;
        qInfo().noquote() << QStringLiteral("%1 offline run %2 seed %3: %4 operations%5")
                                 .arg(backend)
                                 .arg(run)
                                 .arg(seed)
                                 .arg(operations - before)
                                 .arg(failure.isEmpty() ? QString() : QStringLiteral(" FAILED: ") + failure);
        if (!failure.isEmpty()) {
            qInfo().noquote() << QStringLiteral("schedule of seed %1:\n  ").arg(seed) + log.join(QStringLiteral("\n  "));
            failures << QStringLiteral("seed %1: %2 (again: SUMAVEL_TEST_SEED=%1 SUMAVEL_SYNC_RUNS=1 "
                                       "tst_sync_convergence offlineWindowsFollowTheRules:%3)")
                            .arg(seed)
                            .arg(failure, backend);
        }
    }
    qInfo().noquote() << QStringLiteral("%1 offline windows: %2 runs, %3 operations, %4 failed")
                             .arg(backend)
                             .arg(done)
                             .arg(operations)
                             .arg(failures.size());
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
}

QString TestSyncConvergence::offlineRun(quint32 seed, const QString &backend, int *operations, QStringList *log)
{
    QRandomGenerator random(seed);
    QTemporaryDir folder;
    QStringList args;
    if (!backendArgs(backend, folder.path(), &args))
        return QStringLiteral("no backend");
    const QString email = TestAccounts::uniqueEmail(QStringLiteral("offline"));
    Device devices[kDevices];
    DeviceView views[kDevices];
    RuleModel model;
    for (int d = 0; d < kDevices; ++d) {
        devices[d].name = QStringLiteral("device %1").arg(d);
        devices[d].dataDir = folder.filePath(QStringLiteral("device%1").arg(d));
        if (!devices[d].launch(args, email, kPassword))
            return devices[d].name + QStringLiteral(" did not start");
    }
    const auto quitAll = [&] {
        for (Device &device : devices)
            device.quit();
    };

    qint64 now = 0;
    qint64 answeredMs = 0;
    // One command; the clock moves past the last answer first, so that no
    // two commands share a stamp and `now` orders them as the devices do.
    const auto send = [&](int d, const QString &line) {
        waitUntil([&] { return QDateTime::currentMSecsSinceEpoch() > answeredMs; });
        ++now;
        ++*operations;
        const QString reply = devices[d].command(line);
        answeredMs = QDateTime::currentMSecsSinceEpoch();
        *log << QStringLiteral("%1 d%2%3 %4 -> %5")
                    .arg(now)
                    .arg(d)
                    .arg(views[d].offline ? QStringLiteral(" (offline)") : QString(), line, reply.left(300));
        return reply;
    };
    // A sync whose answer must show what the rules give.
    const auto syncShows = [&](int d, const QString &when) {
        const QString reply = send(d, QStringLiteral("sync"));
        const QString shown = canonical(stateOf(reply));
        if (!reply.startsWith(QLatin1String("ok ")))
            return QStringLiteral("d%1 %2: sync answered %3").arg(d).arg(when, reply.left(300));
        if (shown != model.expected())
            return QStringLiteral("d%1 %2 shows [%3], the rules give [%4]").arg(d).arg(when, shown, model.expected());
        return QString();
    };
    const auto comeBack = [&](int d) {
        if (send(d, QStringLiteral("offline 0")) != QLatin1String("ok"))
            return QStringLiteral("d%1 could not come back").arg(d);
        model.comeBack(views[d]);
        return syncShows(d, QStringLiteral("back online"));
    };

    const QStringList verses{QStringLiteral("2-255"), QStringLiteral("1-1"), QStringLiteral("36-1"), QStringLiteral("112-1")};
    int made = 0;
    const int steps = int(random.bounded(24, 40));
    for (int step = 0; step < steps; ++step) {
        const int d = int(random.bounded(kDevices));
        DeviceView &view = views[d];
        const int window = int(random.bounded(100));
        if (view.offline && window < 22) {
            const QString failure = comeBack(d);
            if (!failure.isEmpty()) {
                quitAll();
                return failure;
            }
            continue;
        }
        if (!view.offline && window < 14) {
            QString failure = syncShows(d, QStringLiteral("going offline"));
            model.look(view);
            if (failure.isEmpty() && send(d, QStringLiteral("offline 1")) != QLatin1String("ok"))
                failure = QStringLiteral("d%1 could not go offline").arg(d);
            view.offline = true;
            if (!failure.isEmpty()) {
                quitAll();
                return failure;
            }
            continue;
        }
        const int pick = int(random.bounded(100));
        QString failure;
        // A command on a counter the device shows: its answer, or "" after
        // a failure.
        const auto onCounter = [&](const QString &id, const QString &line) {
            const QString reply = send(d, line);
            const bool gone = !model.cloud.value(id).exists;
            if (reply == QLatin1String("missing") && (view.offline || !gone))
                failure = QStringLiteral("d%1 lost %2: \"%3\" -> missing").arg(d).arg(id, line);
            else if (!view.offline && reply != QLatin1String("ok") && reply != QLatin1String("missing"))
                failure = QStringLiteral("d%1 online: \"%2\" -> %3").arg(d).arg(line, reply);
            if (!failure.isEmpty() || reply == QLatin1String("missing")) {
                view.shown.remove(id);
                view.pages.remove(id);
                return QString();
            }
            return reply;
        };
        const auto forgetIfGone = [&](const QString &id) {
            if (!view.offline && !model.cloud.value(id).exists) {
                view.shown.remove(id); // the device found it deleted elsewhere
                view.pages.remove(id);
            }
        };
        if (pick < 12 || view.shown.isEmpty()) {
            const QString title = QStringLiteral("c%1").arg(made++);
            const QString reply = send(d, QStringLiteral("add ") + title);
            const QString expected = view.offline ? QStringLiteral("pending ") : QStringLiteral("ok ");
            if (!reply.startsWith(expected))
                failure = QStringLiteral("d%1: add %2 -> %3").arg(d).arg(title, reply);
            else
                model.add(view, reply.mid(expected.size()), title);
        } else if (pick < 42) {
            const QString id = view.shown.keys().at(int(random.bounded(view.shown.size())));
            const int taps = int(random.bounded(1, 6));
            if (!onCounter(id, QStringLiteral("tap %1 %2").arg(id).arg(taps)).isEmpty()) {
                model.count(view, id, taps, now);
                forgetIfGone(id);
            }
        } else if (pick < 54) {
            const QString id = view.shown.keys().at(int(random.bounded(view.shown.size())));
            const QString title = QStringLiteral("c%1").arg(made++);
            if (!onCounter(id, QStringLiteral("edit %1 %2").arg(id, title)).isEmpty()) {
                model.rename(view, id, title, now);
                forgetIfGone(id);
            }
        } else if (pick < 69) {
            // What a reset or a take-back removes is what the page shows:
            // a device online looks at the cloud first, so that the model
            // knows what it shows.
            if (!view.offline) {
                failure = syncShows(d, QStringLiteral("before a reset"));
                model.look(view);
            }
            if (failure.isEmpty() && !view.shown.isEmpty()) {
                const QString id = view.shown.keys().at(int(random.bounded(view.shown.size())));
                const bool reset = pick < 61;
                const int back = int(random.bounded(1, 8));
                const qint64 seen = RuleModel::shows(view.shown.value(id));
                const QString line = reset ? QStringLiteral("reset ") + id : QStringLiteral("back %1 %2").arg(id).arg(back);
                if (!onCounter(id, line).isEmpty()) {
                    model.count(view, id, reset ? -seen : -std::min<qint64>(back, seen), now);
                    forgetIfGone(id);
                }
            }
        } else if (pick < 76) {
            const QString id = view.shown.keys().at(int(random.bounded(view.shown.size())));
            if (!onCounter(id, QStringLiteral("delete ") + id).isEmpty())
                model.remove(view, id, now);
        } else {
            const QString key = verses.at(int(random.bounded(verses.size())));
            const bool wanted = random.bounded(2) == 1;
            const QString reply = send(d, QStringLiteral("fav %1 %2").arg(key).arg(wanted ? 1 : 0));
            const bool same = reply == QLatin1String("same");
            if (view.offline && same != (view.marked.contains(key) == wanted))
                failure = QStringLiteral("d%1 offline showed verse %2 %3").arg(d).arg(key, same ? QStringLiteral("as asked") : QStringLiteral("otherwise"));
            else if (!view.offline && !same && reply != QLatin1String("toggled"))
                failure = QStringLiteral("d%1 online: fav %2 -> %3").arg(d).arg(key, reply);
            else if (!same)
                model.toggle(view, key, wanted, now);
            else if (wanted)
                view.marked.insert(key);
            else
                view.marked.remove(key);
        }
        if (!failure.isEmpty()) {
            quitAll();
            return failure;
        }
    }

    // Every device comes back, in a random order, and then all agree.
    QList<int> away;
    for (int d = 0; d < kDevices; ++d) {
        if (views[d].offline)
            away.insert(int(random.bounded(away.size() + 1)), d);
    }
    for (int d : std::as_const(away)) {
        const QString failure = comeBack(d);
        if (!failure.isEmpty()) {
            quitAll();
            return failure;
        }
    }
    QString failure;
    for (int d = 0; d < kDevices && failure.isEmpty(); ++d)
        failure = syncShows(d, QStringLiteral("at the end"));
    if (failure.isEmpty()) {
        const QJsonObject cloud = stateOf(send(0, QStringLiteral("cloud")));
        if (canonical(cloud) != model.expected())
            failure = QStringLiteral("the cloud holds [%1], the rules give [%2]").arg(canonical(cloud), model.expected());
        for (const QJsonValue &value : cloud.value(QStringLiteral("counters")).toArray()) {
            const QJsonObject counter = value.toObject();
            if (failure.isEmpty() && counter.value(QStringLiteral("legacy")) != counter.value(QStringLiteral("progress")))
                failure = QStringLiteral("%1: the old fields give %2 of %3")
                              .arg(counter.value(QStringLiteral("title")).toString())
                              .arg(counter.value(QStringLiteral("legacy")).toDouble())
                              .arg(counter.value(QStringLiteral("progress")).toDouble());
        }
    }
    quitAll();
    return failure;
}

// Devices on the REST backend whose every connection to the documents
// service passes a proxy of its own that cuts it and holds its requests at
// random (seeded) moments, also while a write is on its way or its answer
// is coming back, while they count and rename: at the end each counter
// holds every tap once (a write that landed without its answer is not
// counted again, a refused one is not lost) and the last rename.
void TestSyncConvergence::tapsThroughACuttingProxy_data()
{
    QTest::addColumn<int>("runs");
    QTest::newRow("rest") << 2;
}

void TestSyncConvergence::tapsThroughACuttingProxy()
{
    QFETCH(int, runs);
    if (!inThisShard(3))
        QSKIP("the proxy runs are in the fourth shard");
    if (qEnvironmentVariableIsSet("SUMAVEL_SYNC_RUNS"))
        runs = qEnvironmentVariableIntValue("SUMAVEL_SYNC_RUNS");
    QTemporaryDir probe;
    QStringList direct;
    if (!backendArgs(QStringLiteral("rest"), probe.path(), &direct))
        QSKIP(qPrintable(QStringLiteral("REST rows skipped: ") + m_firestore.skipReason()));
    const quint32 first = qEnvironmentVariableIsSet("SUMAVEL_TEST_SEED") ? quint32(qEnvironmentVariableIntValue("SUMAVEL_TEST_SEED"))
                                                                         : 20261219u;
    QStringList failures;
    for (int run = 0; run < runs; ++run) {
        const quint32 seed = first + quint32(run);
        QRandomGenerator random(seed);
        QStringList log;
        QString failure;
        const QString email = TestAccounts::uniqueEmail(QStringLiteral("proxy"));
        QTemporaryDir folder;
        CuttingProxy proxies[kDevices] = {CuttingProxy(quint16(m_firestore.port())), CuttingProxy(quint16(m_firestore.port())),
                                          CuttingProxy(quint16(m_firestore.port()))};
        Device devices[kDevices];
        for (int d = 0; d < kDevices && failure.isEmpty(); ++d) {
            QStringList args = direct;
            args[args.indexOf(QStringLiteral("--firestore")) + 1] = proxies[d].baseUrl() + QStringLiteral("/v1");
            devices[d].name = QStringLiteral("device %1").arg(d);
            devices[d].dataDir = folder.filePath(QStringLiteral("device%1").arg(d));
            if (!devices[d].launch(args, email, kPassword))
                failure = devices[d].name + QStringLiteral(" did not start");
        }
        const auto send = [&](int d, const QString &line) {
            const QString reply = devices[d].command(line);
            log << QStringLiteral("d%1 %2 -> %3").arg(d).arg(line, reply.left(200));
            return reply;
        };
        QString id;
        if (failure.isEmpty()) {
            const QString added = send(0, QStringLiteral("add c0"));
            id = added.mid(3);
            if (!added.startsWith(QLatin1String("ok ")))
                failure = QStringLiteral("add: ") + added;
            for (int d = 1; d < kDevices && failure.isEmpty(); ++d) {
                if (!send(d, QStringLiteral("sync")).contains(id))
                    failure = QStringLiteral("d%1 did not see the counter").arg(d);
            }
        }
        qint64 taps = 0;
        QString title = QStringLiteral("c0");
        qint64 renamedMs = 0;
        const int steps = int(random.bounded(30, 45));
        for (int step = 0; step < steps && failure.isEmpty(); ++step) {
            const int d = int(random.bounded(kDevices));
            CuttingProxy &proxy = proxies[d];
            // The link of this device: cut now, cut a moment into the
            // command (a request on its way or an answer coming back), a
            // request held, or left alone; a cut link comes back later.
            const int link = int(random.bounded(100));
            const int restoreMs = int(random.bounded(50, 600));
            if (link < 20) {
                proxy.cut();
                log << QStringLiteral("d%1 link cut for %2 ms").arg(d).arg(restoreMs);
            } else if (link < 50) {
                const int cutMs = int(random.bounded(0, 40));
                QTimer::singleShot(cutMs, &proxy, [&proxy] { proxy.cut(); });
                log << QStringLiteral("d%1 link cut after %2 ms for %3 ms").arg(d).arg(cutMs).arg(restoreMs);
            }
            if (link < 50)
                QTimer::singleShot(restoreMs, &proxy, [&proxy] { proxy.restore(); });
            if (link >= 50 && link < 70) {
                const char *marker = random.bounded(2) == 1 ? ":commit" : ":runQuery";
                const int holdMs = int(random.bounded(20, 400));
                proxy.delayWhen(marker, holdMs);
                log << QStringLiteral("d%1 holds %2 for %3 ms").arg(d).arg(QLatin1String(marker)).arg(holdMs);
            } else {
                proxy.delayWhen({}, 0);
            }
            const int pick = int(random.bounded(100));
            QString reply;
            if (pick < 70) {
                const int n = int(random.bounded(1, 6));
                reply = send(d, QStringLiteral("tap %1 %2").arg(id).arg(n));
                taps += n; // counted on the device, written now or later
            } else if (pick < 85) {
                title = QStringLiteral("t%1").arg(step);
                waitUntil([&] { return QDateTime::currentMSecsSinceEpoch() > renamedMs; });
                reply = send(d, QStringLiteral("edit %1 %2").arg(id, title));
                renamedMs = QDateTime::currentMSecsSinceEpoch();
            } else {
                reply = send(d, QStringLiteral("sync"));
            }
            if (reply.isEmpty() || reply.startsWith(QLatin1String("fail")) || reply == QLatin1String("missing"))
                failure = QStringLiteral("d%1: %2").arg(d).arg(reply);
        }
        // The links mend; every device writes what it kept.
        for (CuttingProxy &proxy : proxies) {
            proxy.delayWhen({}, 0);
            proxy.restore();
        }
        const QString expected = QStringLiteral("%1:%2:%3").arg(id, title).arg(taps);
        QString shown;
        QJsonObject cloud;
        if (failure.isEmpty()) {
            const bool agreed = waitUntil(
                [&] {
                    QStringList seen;
                    for (int d = 0; d < kDevices; ++d)
                        seen << canonical(stateOf(devices[d].command(QStringLiteral("sync"))));
                    cloud = stateOf(devices[0].command(QStringLiteral("cloud")));
                    shown = canonical(cloud);
                    seen << shown;
                    const QString line = QStringLiteral("synced: ") + seen.join(QStringLiteral(" | "));
                    if (log.constLast() != line)
                        log << line;
                    return QSet<QString>(seen.cbegin(), seen.cend()).size() == 1 && shown == expected;
                },
                60000);
            if (!agreed)
                failure = QStringLiteral("the cloud holds %1, the taps and renames give %2").arg(shown, expected);
            const QJsonObject counter = cloud.value(QStringLiteral("counters")).toArray().first().toObject();
            if (failure.isEmpty() && counter.value(QStringLiteral("legacy")) != counter.value(QStringLiteral("progress")))
                failure = QStringLiteral("the old fields give %1").arg(counter.value(QStringLiteral("legacy")).toDouble());
        }
        for (Device &device : devices)
            device.quit();
        qInfo().noquote() << QStringLiteral("proxy run %1 seed %2: %3 taps%4")
                                 .arg(run)
                                 .arg(seed)
                                 .arg(taps)
                                 .arg(failure.isEmpty() ? QString() : QStringLiteral(" FAILED: ") + failure);
        if (!failure.isEmpty()) {
            qInfo().noquote() << QStringLiteral("schedule of seed %1:\n  ").arg(seed) + log.join(QStringLiteral("\n  "));
            failures << QStringLiteral("seed %1: %2 (again: SUMAVEL_TEST_SEED=%1 SUMAVEL_SYNC_RUNS=1 "
                                       "tst_sync_convergence tapsThroughACuttingProxy)")
                            .arg(seed)
                            .arg(failure);
        }
    }
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
}

SUMAVEL_TEST_GUILESS_MAIN(TestSyncConvergence)
#include "tst_sync_convergence.moc"
