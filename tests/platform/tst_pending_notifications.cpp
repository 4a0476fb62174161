/*
 * Drives DesktopLocalNotifications through its public calls and compares three things: the list in
 * memory, the JSON file in the support directory and the number of writes given by saveCount(). A
 * change made on its own is written at once, while changes between beginChanges and endChanges
 * wait for the outermost end or for flush. Each test creates its own TestDataDir before it touches
 * the file, and takes fire times from a FakeClock. A second instance on the same directory plays
 * the app after a restart. Captured log lines show that a damaged file or a failed write is
 * reported once.
 */
#include "fakes/test_main.h"
#include "fakes/fake_clock.h"
#include "fakes/log_capture.h"
#include "fakes/test_support.h"
#include "platform/app_directories.h"
#include "platform/local_notifications.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

// The desktop facility's pending list on disk: read once, written once per
// run of changes, a damaged file kept aside, a failed write harmless.
class TestPendingNotifications : public QObject
{
    Q_OBJECT
private slots:
    void listIsReadOnceAndKeptInMemory();
    void runOfChangesIsWrittenOnce();
    void unreadableListIsMovedAsideAndLoggedOnce_data();
    void unreadableListIsMovedAsideAndLoggedOnce();
    void droppedEntriesAreLogged();
    void failedWriteKeepsTheOldFile();
};

namespace {
// Looked up on each call, so no path is carried over from one test to the next.
QString listPath()
{
    return AppDirectories::instance().supportDir() + QStringLiteral("/pending_notifications.json");
}

// A file that cannot be opened gives empty bytes, so a missing file and an empty one look alike to
// the caller.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failed check in here marks the test as failed but returns only from this helper; the calling
// test goes on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Requests differ only in id and fire time. The id is repeated inside the payload: id 5 gives
// "PRAYERTIMES_5".
NotificationRequest request(int id, const QDateTime &when)
{
    NotificationRequest r;
    r.id = id;
    r.title = QStringLiteral("Asr at 15:09");
    r.body = QStringLiteral("View prayer times now");
    r.fireTime = when;
    r.payload = QStringLiteral(R"({"identifier":"PRAYERTIMES_%1","category":"CATEGORY_PRAYERTIMES","userInfo":{"screen_id":1}})")
                    .arg(id);
    return r;
}

QStringList linesWith(const LogCapture &log, const QString &text)
{
    return log.lines().filter(text);
}
} // namespace

void TestPendingNotifications::listIsReadOnceAndKeptInMemory()
{
    TestDataDir dir;
    FakeClock clock;
    {
        // The block ends this instance before the next one starts, so the list can pass between
        // them only through the file.
        DesktopLocalNotifications before;
        QVERIFY(QCoro::waitFor(before.schedule(request(1, clock.now().addSecs(60)))));
        QVERIFY(QCoro::waitFor(before.schedule(request(2, clock.now().addSecs(120)))));
    }
    DesktopLocalNotifications n;
    QVERIFY(n.initialize());
    // Read at start; what happens to the file afterwards does not matter
    // to the running app (a check reads no file).
    QFile::remove(listPath());
    // The requests lie 60 and 120 seconds ahead, so neither is due and both must still be pending.
    n.checkDue();
    QCOMPARE(QCoro::waitFor(n.pendingRequests()).size(), 2);
    QCOMPARE(n.saveCount(), 0);
    QCoro::waitFor(n.cancel(1));
    // A change outside a run is saved at once. The file was removed above, so this write makes it
    // anew from memory.
    QCOMPARE(n.saveCount(), 1);
    // Shows what the cancel put on disk: of ids 1 and 2 only 2 is left. No initialize() is called
    // here; asking for the pending requests is enough to load the list.
    DesktopLocalNotifications restarted;
    const auto pending = QCoro::waitFor(restarted.pendingRequests());
    QCOMPARE(pending.size(), 1);
    QCOMPARE(pending.first().id, 2);
}

void TestPendingNotifications::runOfChangesIsWrittenOnce()
{
    TestDataDir dir;
    FakeClock clock;
    DesktopLocalNotifications n;
    QVERIFY(QCoro::waitFor(n.schedule(request(99, clock.now().addDays(1)))));
    QCOMPARE(n.saveCount(), 1);
    const QByteArray before = readFile(listPath());

    // A rebuild: cancel the old requests, set 46 new ones.
    n.beginChanges();
    QCoro::waitFor(n.cancel(99));
    // Ids 0 to 45, the first due after 60 seconds and the last after 2760, so none is due while
    // the test runs.
    for (int i = 0; i < 46; ++i)
        QVERIFY(QCoro::waitFor(n.schedule(request(i, clock.now().addSecs(60 * (i + 1))))));
    n.beginChanges(); // runs nest
    QCoro::waitFor(n.cancel(45));
    // Closes only the inner run. By now 48 changes wait (one cancel, 46 new requests, one more
    // cancel), yet the count and the file must be as they were before the outer run.
    n.endChanges();
    QCOMPARE(n.saveCount(), 1);
    QCOMPARE(readFile(listPath()), before);
    n.endChanges();
    QCOMPARE(n.saveCount(), 2);
    // 46 were set and number 45 was cancelled again, which leaves 45; the old request 99 is gone
    // as well.
    QCOMPARE(DesktopLocalNotifications::fromJson(readFile(listPath())).size(), 45);

    // A run without changes writes nothing.
    n.beginChanges();
    QCOMPARE(QCoro::waitFor(n.pendingRequests()).size(), 45);
    n.endChanges();
    QCOMPARE(n.saveCount(), 2);

    // Changes of a run that is still open when the app goes are written.
    n.beginChanges();
    QCoro::waitFor(n.cancelAll());
    // Writes without waiting for endChanges, which is never called for this run.
    n.flush();
    QCOMPARE(DesktopLocalNotifications::fromJson(readFile(listPath())).size(), 0);
}

void TestPendingNotifications::unreadableListIsMovedAsideAndLoggedOnce_data()
{
    // The first row breaks off inside an object. The second is well-formed JSON, but its top level
    // is an object where a list is expected.
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("not JSON") << QByteArray("[{\"id\":3,");
    QTest::newRow("not a list") << QByteArray(R"({"id":3})");
    QTest::newRow("empty") << QByteArray("");
}

void TestPendingNotifications::unreadableListIsMovedAsideAndLoggedOnce()
{
    QFETCH(QByteArray, content);
    TestDataDir dir;
    FakeClock clock;
    writeFile(listPath(), content);
    LogCapture log;
    DesktopLocalNotifications n;
    QVERIFY(n.initialize());
    // Asked twice, and followed by a schedule and a check, so that an instance which read the bad
    // file again would also log again.
    QVERIFY(QCoro::waitFor(n.pendingRequests()).isEmpty());
    QVERIFY(QCoro::waitFor(n.pendingRequests()).isEmpty());
    QVERIFY(QCoro::waitFor(n.schedule(request(5, clock.now().addSecs(60)))));
    n.checkDue();

    const QStringList warnings = linesWith(log, QStringLiteral("LocalNotifications:"));
    QCOMPARE(warnings.size(), 1);
    QVERIFY(warnings.first().startsWith(QStringLiteral("LocalNotifications: unreadable pending list")));
    QVERIFY(warnings.first().contains(QStringLiteral("moved to")));
    // The damaged file is kept beside the new one, byte for byte.
    const QStringList aside = QDir(AppDirectories::instance().supportDir())
                                  .entryList({QStringLiteral("pending_notifications.json.corrupt-*")}, QDir::Files);
    QCOMPARE(aside.size(), 1);
    QCOMPARE(readFile(AppDirectories::instance().supportDir() + u'/' + aside.first()), content);
    // The new list starts from nothing and holds only request 5; no entry is rescued from the
    // damaged file.
    QCOMPARE(DesktopLocalNotifications::fromJson(readFile(listPath())).size(), 1);
}

void TestPendingNotifications::droppedEntriesAreLogged()
{
    TestDataDir dir;
    FakeClock clock;
    // Entry 0 is good, entry 1 has an id but a time that cannot be parsed, and entry 2 has a time
    // but no id. One bad entry must not cost the others.
    writeFile(listPath(), R"([{"id":3,"fireTime":"2026-03-05T15:09:00Z","title":"ok"},)"
                          R"({"id":4,"fireTime":"never"},{"title":"no id","fireTime":"2026-03-05T15:09:00Z"}])");
    LogCapture log;
    DesktopLocalNotifications n;
    const auto pending = QCoro::waitFor(n.pendingRequests());
    QCOMPARE(pending.size(), 1);
    QCOMPARE(pending.first().id, 3);
    const QStringList warnings = linesWith(log, QStringLiteral("LocalNotifications:"));
    // Entries are counted from 0 in the log, and each line names what was wrong with its entry.
    QCOMPARE(warnings, QStringList({QStringLiteral("LocalNotifications: pending list entry 1 (no valid time) dropped"),
                                    QStringLiteral("LocalNotifications: pending list entry 2 (no valid id) dropped")}));
}

// A file size limit (ulimit -f) stands for a full disk: the write of the
// longer list fails part way, the shorter list already on disk stays.
void TestPendingNotifications::failedWriteKeepsTheOldFile()
{
    TestDataDir dir;
    FakeClock clock;
    DesktopLocalNotifications n;
    QVERIFY(QCoro::waitFor(n.schedule(request(1, clock.now().addSecs(60)))));
    const QByteArray before = readFile(listPath());
    // The bounds make the limit below meaningful: one entry fits into 1024 bytes, while eleven of
    // more than 100 bytes each come to over 1100 and do not.
    QVERIFY(before.size() > 100 && before.size() < 1024);

    rlimit previous{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &previous), 0);
    // By default this signal ends the process when a write passes the limit. Ignored, it lets the
    // write fail with an error that the code under test can handle.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = previous;
    // Only the soft limit is lowered; a process without privileges could not raise the hard one
    // again afterwards.
    small.rlim_cur = 1024;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    LogCapture log;
    // One run around the ten new requests means one attempt to write, and so the single log line
    // expected below.
    n.beginChanges();
    for (int i = 2; i < 12; ++i)
        QVERIFY(QCoro::waitFor(n.schedule(request(i, clock.now().addSecs(60 * i)))));
    n.endChanges();
    // The limit holds for the whole process, so it is lifted before the checks and before the
    // write that must succeed.
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);

    QCOMPARE(readFile(listPath()), before);
    QCOMPARE(linesWith(log, QStringLiteral("LocalNotifications: cannot save pending list")).size(), 1);
    QCOMPARE(QDir(AppDirectories::instance().supportDir()).entryList(QDir::Files),
             QStringList{QStringLiteral("pending_notifications.json")});
    // Memory still holds the whole list; the next write that fits saves it.
    QCOMPARE(QCoro::waitFor(n.pendingRequests()).size(), 11);
    // Eleven requests are in memory, one saved before the limit and ten set under it. Cancelling
    // one triggers a save of the whole list, so ten reach the disk.
    QCoro::waitFor(n.cancel(11));
    QCOMPARE(DesktopLocalNotifications::fromJson(readFile(listPath())).size(), 10);
}

SUMAVEL_TEST_MAIN(TestPendingNotifications)
#include "tst_pending_notifications.moc"
