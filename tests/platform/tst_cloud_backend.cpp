/*
 * Exercises the embedded cloud store through its singleton, its sign-in object and its document
 * object, each test on a database file in a data folder of its own. A second SQLite connection
 * plays the other process: it builds old or unusable files beforehand, commits or holds the lock
 * during a run, and inspects the tables afterwards. The singleton is shared by the tests, so it is
 * closed after each of them, and a test opens it again through open(), the start-up call or the
 * cloud fixture. Several tests depend on scopes ending early, because what they check is what an
 * object left on disk once it was gone.
 */
#include "fakes/test_main.h"
#include "core/prefs.h"
#include "core/remote_config_service.h"
#include "fakes/fake_cloud.h"
#include "fakes/log_capture.h"
#include "fakes/manual_timers.h"
#include "fakes/test_support.h"
#include "fakes/unwritable_dirs.h"
#include "platform/cloud/cloud_backend.h"
#include "platform/cloud/cloud_value.h"
#include "platform/cloud/embedded_cloud_auth.h"
#include "platform/cloud/embedded_cloud_documents.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QElapsedTimer>
#include <QTimer>
#include <QtTest>
#include <qcoro/qcorotask.h>

namespace {

// Reads a file through a connection of its own, as another instance would.
class OtherConnection
{
public:
    // The connection name is fixed, so one object of this class may exist at a time: adding a
    // second under the same name would replace the first. Queries made on db() have to be declared
    // after the object, so that they are destroyed before it.
    explicit OtherConnection(const QString &path)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name());
        db.setDatabaseName(path);
        db.open();
    }
    // close() runs on a temporary handle that is gone at the end of its statement.
    // removeDatabase() then finds no copy in use; with one still alive Qt warns and leaves its
    // queries unusable.
    ~OtherConnection()
    {
        QSqlDatabase::database(name(), false).close();
        QSqlDatabase::removeDatabase(name());
    }
    // The false keeps this from opening the connection by itself, so asking for the handle has no
    // side effect on the file.
    QSqlDatabase db() const { return QSqlDatabase::database(name(), false); }
    // Sorted, so that a comparison with a written-out list does not depend on the order in which
    // the tables were created.
    QStringList tables() const
    {
        QStringList names = db().tables();
        names.sort();
        return names;
    }
    int userVersion() const
    {
        QSqlQuery query(db());
        return query.exec(QStringLiteral("PRAGMA user_version")) && query.next() ? query.value(0).toInt() : -1;
    }

private:
    static QString name() { return QStringLiteral("test_other"); }
};

// Gives a null array when the file cannot be opened, which is how a missing file reads here; a
// caller that must tell missing from empty asks QFile::exists() or looks for null.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestCloudBackend : public QObject
{
    Q_OBJECT

private slots:
    void aListenerComesBackAfterErrors();
    // QtTest runs this after each test row, also after a failed check has returned early, so the
    // next row does not meet an open store. Some tests have closed it already by then, so close()
    // must accept being called twice.
    void cleanup() { CloudBackend::instance().close(); }

    void initCreatesTheFileAndMarksReady();
    void reopeningKeepsStoredDocuments();
    void initFailureLeavesBackendNotReady_data();
    void initFailureLeavesBackendNotReady();
    void versionOneDocumentsBecomeTyped();
    void integerValuesOutsideTheRangeAreRefused_data();
    void integerValuesOutsideTheRangeAreRefused();
    void passwordsAndSessionsStayOutOfClearText();
    void anotherConnectionsCommitIsNoticed();
    void commitsAreLookedForOnlyWhileHeard();
    void damagedSessionFileIsSetAside_data();
    void damagedSessionFileIsSetAside();
    void writeLockWaitIsShortAndSeesTheOtherCommit();
};

void TestCloudBackend::versionOneDocumentsBecomeTyped()
{
    TestDataDir dir;
    const QString path = dir.supportDir() + QStringLiteral("/cloud.sqlite");
    {
        // The block closes this connection before open() is called, so the upgrade works on the
        // file with no other connection to it.
        OtherConnection old(path);
        QSqlQuery query(old.db());
        QVERIFY(query.exec(QStringLiteral("CREATE TABLE users (uid TEXT PRIMARY KEY NOT NULL, email TEXT UNIQUE,"
                                          " password_salt BLOB, password_hash BLOB, hash_algorithm TEXT, display_name TEXT,"
                                          " photo_url TEXT, email_verified INTEGER NOT NULL DEFAULT 0,"
                                          " is_anonymous INTEGER NOT NULL DEFAULT 0, providers TEXT NOT NULL DEFAULT '[]',"
                                          " created_at INTEGER NOT NULL, updated_at INTEGER NOT NULL)")));
        QVERIFY(query.exec(QStringLiteral("CREATE TABLE documents (collection TEXT NOT NULL, id TEXT NOT NULL,"
                                          " data TEXT NOT NULL, updated_at INTEGER NOT NULL, PRIMARY KEY (collection, id))")));
        QVERIFY(query.exec(QStringLiteral("CREATE TABLE files (path TEXT PRIMARY KEY NOT NULL, content BLOB NOT NULL,"
                                          " content_type TEXT, updated_at INTEGER NOT NULL)")));
        // One field of each kind the upgrade must tell apart: a whole number, a fraction and a
        // text. JSON has a single number type, so a whole number is what has to turn into an
        // integer.
        QVERIFY(query.exec(QStringLiteral("INSERT INTO documents VALUES ('users', 'U1',"
                                          " '{\"is_active\": 1, \"ratio\": 0.5, \"name\": \"A\"}', 0)")));
        // SQLite keeps this number in the file itself, and it starts at 0. Setting it labels the
        // tables above as the old layout; without it the file would not say which version it
        // holds.
        QVERIFY(query.exec(QStringLiteral("PRAGMA user_version = 1")));
    }
    QString error;
    QVERIFY2(CloudBackend::instance().open(path, &error), qPrintable(error));
    QSqlQuery query(CloudBackend::instance().database());
    QVERIFY(query.exec(QStringLiteral("SELECT data FROM documents WHERE id = 'U1'")) && query.next());
    // Compared as parsed objects, so key order and spacing in the stored text do not matter. The
    // integer is expected as text, which keeps all 64 bits where a JSON number read as a double
    // would not.
    QCOMPARE(QJsonDocument::fromJson(query.value(0).toByteArray()).object(),
             QJsonDocument::fromJson(R"({"is_active": {"integerValue": "1"}, "ratio": {"doubleValue": 0.5},)"
                                     R"( "name": {"stringValue": "A"}})").object());
    QVERIFY(query.exec(QStringLiteral("PRAGMA journal_mode")) && query.next());
    QCOMPARE(query.value(0).toString(), QStringLiteral("wal"));
}

// The value column counts in the accepted rows alone; the refused ones carry a 0 that is not
// compared.
void TestCloudBackend::integerValuesOutsideTheRangeAreRefused_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<qint64>("value");
    QTest::newRow("text") << QByteArray(R"({"integerValue": "-42"})") << true << qint64(-42);
    QTest::newRow("number") << QByteArray(R"({"integerValue": 7})") << true << qint64(7);
    // -2^63 is the lowest qint64 and a double holds it exactly, so it must pass even when the
    // number was read as a double.
    QTest::newRow("lowest number") << QByteArray(R"({"integerValue": -9223372036854775808})") << true
                                   << std::numeric_limits<qint64>::min();
    // One more than the highest qint64, 9223372036854775807. That highest value rounds up to 2^63
    // as a double, so a range check on doubles has to exclude 2^63 itself; a "not greater than the
    // maximum" test would let this row through.
    QTest::newRow("2^63") << QByteArray(R"({"integerValue": 9223372036854775808})") << false << qint64(0);
    QTest::newRow("far out") << QByteArray(R"({"integerValue": 2.3372e21})") << false << qint64(0);
    // A fraction is refused as a whole, not cut down to 1.
    QTest::newRow("fraction") << QByteArray(R"({"integerValue": 1.5})") << false << qint64(0);
    // Twenty digits, beyond 64 bits: the same limit, reached by parsing text and not by converting
    // a number.
    QTest::newRow("text too long") << QByteArray(R"({"integerValue": "99999999999999999999"})") << false << qint64(0);
}

void TestCloudBackend::integerValuesOutsideTheRangeAreRefused()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, ok);
    QFETCH(qint64, value);
    // Starts as the opposite of the expected answer, so a decode() that forgets to set the flag
    // fails in the accepted and the refused rows alike.
    bool decoded = !ok;
    const QVariant got = CloudValue::decode(QJsonDocument::fromJson(json).object(), &decoded);
    QCOMPARE(decoded, ok);
    // A refused value comes back as an invalid QVariant, which a caller can tell from a stored 0.
    if (ok)
        QCOMPARE(got.toLongLong(), value);
    else
        QVERIFY(!got.isValid());
}

// Signs up with a password that is easy to search for, then looks for it, and for the session
// secret, in the bytes of the files on disk. The second half checks that the same session file is
// enough to be signed in again.
void TestCloudBackend::passwordsAndSessionsStayOutOfClearText()
{
    TestDataDir dir;
    const QString path = dir.supportDir() + QStringLiteral("/cloud.sqlite");
    QString error;
    QVERIFY2(CloudBackend::instance().open(path, &error), qPrintable(error));
    const QString password = QStringLiteral("Unmistakable-Passw0rd");
    QString uid;
    {
        // The block ends the sign-in object, so the checks below see what it wrote to disk and
        // nothing it held in memory.
        EmbeddedCloudAuth auth;
        const CloudAuthResult created = QCoro::waitFor(auth.createUserWithEmail(QStringLiteral("a@example.com"), password));
        QVERIFY2(created.ok(), qPrintable(created.error));
        uid = created.user->uid;
    }
    const QString sessionFile = EmbeddedCloudAuth::sessionFilePath();
    // Masks out reading and writing by the owner; what is left must be nothing. A file with mode
    // 0600 passes, while 0644 would leave the read bits of group and others. Qt reports owner and
    // current user separately, hence both pairs.
    QCOMPARE(QFile::permissions(sessionFile) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ReadOwner | QFile::WriteOwner),
             QFile::Permissions());
    const QByteArray session = readFile(sessionFile);
    QVERIFY(!session.contains(password.toUtf8()));

    QSqlQuery query(CloudBackend::instance().database());
    QVERIFY(query.exec(QStringLiteral("SELECT hash_algorithm, password_iterations, length(password_salt), length(password_hash)"
                                      " FROM users")) && query.next());
    QCOMPARE(query.value(0).toString(), QStringLiteral("pbkdf2-sha256"));
    // A lower bound, so the count may be raised without touching the test.
    QVERIFY(query.value(1).toInt() >= 100000);
    // Lengths in bytes: a 16-byte salt, and 32 bytes because that is the size of a SHA-256 result.
    QCOMPARE(query.value(2).toInt(), 16);
    QCOMPARE(query.value(3).toInt(), 32);
    // The session's secret is kept only as its hash.
    const QString secret = QJsonDocument::fromJson(session).object().value(QStringLiteral("secret")).toString();
    // An empty secret would be "contained" in any file, so the search below would fail with a
    // misleading message.
    QVERIFY(!secret.isEmpty());
    CloudBackend::instance().close();
    // Closed first, so that SQLite can fold its log into the main file. The pattern also takes in
    // a -wal or -shm file, where recent writes may still sit.
    for (const QString &file : QDir(dir.supportDir()).entryList({QStringLiteral("cloud.sqlite*")})) {
        const QByteArray bytes = readFile(dir.supportDir() + QLatin1Char('/') + file);
        QVERIFY2(!bytes.contains(password.toUtf8()), qPrintable(file));
        QVERIFY2(!bytes.contains(secret.toLatin1()), qPrintable(file));
    }

    // A new launch finds the same user; after signing out nobody.
    QVERIFY(CloudBackend::instance().open(path, &error));
    {
        EmbeddedCloudAuth auth;
        QVERIFY(auth.currentUser());
        QCOMPARE(auth.currentUser()->uid, uid);
        // Signing out has to remove the file, not just forget the user in memory; the object made
        // afterwards starts from the disk again.
        QCoro::waitFor(auth.signOut());
        QVERIFY(!QFile::exists(sessionFile));
    }
    EmbeddedCloudAuth after;
    QVERIFY(!after.currentUser());
}

void TestCloudBackend::anotherConnectionsCommitIsNoticed()
{
    TestDataDir dir;
    const QString path = dir.supportDir() + QStringLiteral("/cloud.sqlite");
    QString error;
    QVERIFY2(CloudBackend::instance().open(path, &error), qPrintable(error));
    // The spy is connected before the other connection commits, and the event loop does not run
    // between the insert and wait(), so the wait begins with the change still to be reported.
    QSignalSpy changed(&CloudBackend::instance(), &CloudBackend::changedElsewhere);
    {
        OtherConnection other(path);
        QSqlQuery insert(other.db());
        QVERIFY(insert.exec(QStringLiteral("INSERT INTO documents VALUES ('c', 'd', '{}', 0)")));
    }
    // The 30 seconds are a ceiling for a busy machine: wait() returns as soon as the signal comes.
    QVERIFY(changed.wait(30000));
}

// At rest, with nothing listening, the file is not looked at; a listener on
// the documents starts the watch, which ends with the last listener.
void TestCloudBackend::commitsAreLookedForOnlyWhileHeard()
{
    TestDataDir dir;
    const QString path = dir.supportDir() + QStringLiteral("/cloud.sqlite");
    QString error;
    QVERIFY2(CloudBackend::instance().open(path, &error), qPrintable(error));
    // The test reads no documents through this object, so a default caller is enough.
    EmbeddedCloudDocuments documents([] { return CloudCaller(); });
    // Lets queued work run first, so that a watch started merely by creating the object would show
    // in the next check.
    QCoreApplication::processEvents();
    QVERIFY(!CloudBackend::instance().isWatching());

    int heard = 0;
    // The context object is the test itself, which outlives this function, while the lambda refers
    // to a local counter. The disconnect below therefore also keeps the lambda from being called
    // after the counter is gone.
    const QMetaObject::Connection listener =
        connect(&documents, &CloudDocuments::documentsChanged, this, [&heard] { ++heard; });
    // Waited for, not checked at once, because the watch may start from the event loop.
    QTRY_VERIFY(CloudBackend::instance().isWatching());
    {
        OtherConnection other(path);
        QSqlQuery insert(other.db());
        QVERIFY(insert.exec(QStringLiteral("INSERT INTO documents VALUES ('c', 'd', '{}', 0)")));
    }
    // One commit by the other connection reaches the listener of the documents as one signal.
    QTRY_COMPARE_WITH_TIMEOUT(heard, 1, 30000);

    disconnect(listener);
    QTRY_VERIFY(!CloudBackend::instance().isWatching());
    CloudBackend::instance().close();
}

void TestCloudBackend::damagedSessionFileIsSetAside_data()
{
    QTest::addColumn<QByteArray>("file");   // what the session file holds; "-" for no file
    QTest::addColumn<QByteArray>("backup"); // what its copy holds; "=" for the good session, "-" for none
    QTest::addColumn<bool>("sameUser");
    QTest::addColumn<bool>("setAside");     // the file is kept aside and the user told nothing was lost
    // In the rows with a good copy the session is restored from it and the user notices nothing,
    // so nothing counts as set aside even though the damaged file is kept.
    QTest::newRow("garbage, good copy") << QByteArray("\x01\xff{not json") << QByteArray("=") << true << false;
    // An empty file is damage as well, unlike the "-" row further down, where there is no file to
    // keep.
    QTest::newRow("empty, good copy") << QByteArray("") << QByteArray("=") << true << false;
    // Valid JSON and an object, but without the secret it cannot prove a session.
    QTest::newRow("no secret, good copy") << QByteArray(R"({"uid":"x"})") << QByteArray("=") << true << false;
    QTest::newRow("gone, good copy") << QByteArray("-") << QByteArray("=") << true << false;
    QTest::newRow("garbage, no copy") << QByteArray("{{{") << QByteArray("-") << false << true;
    // The copy parses as JSON but is an array, not an object, so it is no better than no copy.
    QTest::newRow("garbage, damaged copy") << QByteArray("{{{") << QByteArray("[]") << false << true;
    // This copy is well formed, yet the store has no session that matches it. A good shape is not
    // enough: the session must still exist in the database.
    QTest::newRow("garbage, copy of a session ended elsewhere")
        << QByteArray("{{{") << QByteArray(R"({"uid":"x","secret":"c2VjcmV0"})") << false << true;
}

// Makes a real session, replaces its file and copy by what the row says, then starts twice: the
// first start has to recover or set aside, the second must find a settled state.
void TestCloudBackend::damagedSessionFileIsSetAside()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, backup);
    QFETCH(bool, sameUser);
    QFETCH(bool, setAside);
    TestDataDir dir;
    QString error;
    QVERIFY2(CloudBackend::instance().open(dir.supportDir() + QStringLiteral("/cloud.sqlite"), &error), qPrintable(error));
    QString uid;
    {
        EmbeddedCloudAuth auth;
        const CloudAuthResult anonymous = QCoro::waitFor(auth.signInAnonymously());
        QVERIFY(anonymous.ok());
        uid = anonymous.user->uid;
    }
    const QString sessionFile = EmbeddedCloudAuth::sessionFilePath();
    const QByteArray good = readFile(sessionFile);
    // The copy is the same byte for byte, which is why "=" in the table can be replaced by the
    // good session below.
    QCOMPARE(readFile(EmbeddedCloudAuth::sessionBackupPath()), good);
    // Removes the old file first, so "-" simply leaves none behind. A failed QVERIFY in here
    // leaves the lambda alone, but the test is still marked as failed.
    const auto put = [](const QString &path, const QByteArray &bytes) {
        QFile::remove(path);
        if (bytes == "-")
            return;
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    };
    put(sessionFile, file);
    put(EmbeddedCloudAuth::sessionBackupPath(), backup == "=" ? good : backup);

    // Capturing starts after the set-up, so the single line counted below comes from this launch.
    LogCapture log;
    EmbeddedCloudAuth launched;
    QCOMPARE(launched.currentUser().has_value(), sameUser);
    // Recovery also writes the session file anew from the copy; it must equal the good one again,
    // not just yield the user.
    if (sameUser) {
        QCOMPARE(launched.currentUser()->uid, uid);
        QCOMPARE(readFile(sessionFile), good);
    }
    QCOMPARE(launched.sessionSetAside(), setAside);
    // The damaged file is kept beside, never overwritten or lost.
    const QStringList aside = QDir(dir.supportDir()).entryList({QStringLiteral("cloud_session.json.damaged-*")});
    // An empty damaged file counts as one here too; the missing file alone gives 0.
    QCOMPARE(aside.size(), file == "-" ? 0 : 1);
    if (!aside.isEmpty())
        QCOMPARE(readFile(dir.supportDir() + QLatin1Char('/') + aside.first()), file);
    const QStringList lines = log.lines().filter(QStringLiteral("session file"));
    QCOMPARE(lines.size(), 1);
    QVERIFY(lines.first().startsWith(QLatin1String("CloudAuth:")));

    // The next launch after a recovery finds the session as usual.
    EmbeddedCloudAuth again;
    // Where the session was lost, the second start has nobody signed in but no longer says so: the
    // notice belongs to the launch that set the file aside.
    QCOMPARE(again.currentUser().has_value(), sameUser);
    QVERIFY(!again.sessionSetAside());
}

// Starting a write while another process holds the lock answers Busy after
// the short wait asked for (the caller pauses on its event loop), and once
// the lock is free the write starts and reads what the other committed.
void TestCloudBackend::writeLockWaitIsShortAndSeesTheOtherCommit()
{
    TestDataDir dir;
    const QString path = dir.supportDir() + QStringLiteral("/cloud.sqlite");
    QString error;
    QVERIFY2(CloudBackend::instance().open(path, &error), qPrintable(error));
    // Declared before its query, so the query is destroyed first and the connection can be
    // removed.
    OtherConnection other(path);
    QSqlQuery hold(other.db());
    // Another process holds the write lock for 300 ms.
    QVERIFY(hold.exec(QStringLiteral("BEGIN IMMEDIATE")));
    // BEGIN IMMEDIATE has taken the write lock already, so this row sits uncommitted until the
    // timer below fires.
    QVERIFY(hold.exec(QStringLiteral("INSERT INTO documents VALUES ('c', 'd', '{}', 0)")));
    // The timer needs the event loop, which does not run while beginWrite() blocks. The first
    // attempt therefore meets the lock however slow the machine is.
    QTimer::singleShot(300, [&hold] { hold.exec(QStringLiteral("COMMIT")); });
    QElapsedTimer blocked;
    blocked.start();
    QCOMPARE(CloudBackend::instance().beginWrite(20), CloudBackend::WriteStart::Busy);
    // A short wait, not the connection's five seconds (with room for a busy machine).
    QVERIFY2(blocked.elapsed() < 2500, qPrintable(QString::number(blocked.elapsed())));
    // Once the other connection commits, the write starts.
    CloudBackend::WriteStart start = CloudBackend::WriteStart::Busy;
    // waitUntil() gives the timer its chance to fire between attempts. Any answer but Busy ends
    // the wait, so a failure ends it early and is caught by the comparison that follows.
    QVERIFY(waitUntil([&] { return (start = CloudBackend::instance().beginWrite(20)) != CloudBackend::WriteStart::Busy; }));
    QCOMPARE(start, CloudBackend::WriteStart::Started);
    QSqlQuery read(CloudBackend::instance().database());
    // The one row is the other connection's. Reading an older state here would miss it, and SQLite
    // refuses to write from a snapshot that another commit has overtaken.
    QVERIFY(read.exec(QStringLiteral("SELECT count(*) FROM documents")) && read.next());
    QCOMPARE(read.value(0).toInt(), 1);
    QVERIFY(read.exec(QStringLiteral("INSERT INTO documents VALUES ('c', 'e', '{}', 0)")));
    // Releases the statement before the commit, so nothing is left pending on the connection.
    read.finish();
    QVERIFY(CloudBackend::instance().commitWrite());
}

void TestCloudBackend::initCreatesTheFileAndMarksReady()
{
    TestDataDir dir;
    // Holds because the test before it was followed by a close(); readiness follows the singleton,
    // not a flag of its own.
    QVERIFY(!RemoteConfigService::isBackendReady());
    LogCapture log;
    QVERIFY(QCoro::waitFor(RemoteConfigService::initFirebase()));
    QVERIFY(RemoteConfigService::isBackendReady());
    // A successful start writes no log line, so any line in a user's log means something.
    QVERIFY(log.lines().isEmpty());

    const QString path = dir.supportDir() + QStringLiteral("/cloud.sqlite");
    QCOMPARE(CloudBackend::instance().path(), path);
    QVERIFY(CloudBackend::instance().database().isOpen());
    QVERIFY(QFile::exists(path));

    OtherConnection other(path);
    // The full list, so a table added to the schema has to be added here in sorted order.
    QCOMPARE(other.tables(), QStringList({QStringLiteral("action_codes"), QStringLiteral("documents"), QStringLiteral("files"),
                                          QStringLiteral("idp_links"), QStringLiteral("sent_mails"), QStringLiteral("sessions"),
                                          QStringLiteral("users")}));
    QCOMPARE(other.userVersion(), CloudBackend::kSchemaVersion);
    // Accounts keep a salt and a hash, never a password.
    const QSqlRecord users = other.db().record(QStringLiteral("users"));
    QVERIFY(users.contains(QStringLiteral("password_salt")));
    QVERIFY(users.contains(QStringLiteral("password_hash")));
    QVERIFY(!users.contains(QStringLiteral("password")));
    const QSqlRecord documents = other.db().record(QStringLiteral("documents"));
    for (const char *column : {"collection", "id", "data"})
        QVERIFY(documents.contains(QString::fromLatin1(column)));

    // Initialised once per process: a second call keeps the open backend.
    QVERIFY(QCoro::waitFor(RemoteConfigService::initFirebase()));
    QCOMPARE(CloudBackend::instance().path(), path);
}

// Stores a document, closes, starts again and reads it back unchanged.
void TestCloudBackend::reopeningKeepsStoredDocuments()
{
    TestDataDir dir;
    QVERIFY(QCoro::waitFor(RemoteConfigService::initFirebase()));
    {
        // The block destroys the query before close(); a live query would keep the connection in
        // use.
        QSqlQuery insert(CloudBackend::instance().database());
        QVERIFY(insert.prepare(QStringLiteral(
            "INSERT INTO documents (collection, id, data, updated_at) VALUES (?, ?, ?, ?)")));
        insert.addBindValue(QStringLiteral("tasbih_data"));
        // An id made of SQL: bound as a value it is stored as plain text, and the table is still
        // there to be read below.
        insert.addBindValue(QStringLiteral("t1'); DROP TABLE documents; --"));
        insert.addBindValue(QStringLiteral(R"({"title":"SubhanAllah","count":33})"));
        insert.addBindValue(1);
        QVERIFY(insert.exec());
    }
    CloudBackend::instance().close();
    QVERIFY(!RemoteConfigService::isBackendReady());
    // After closing, database() gives an invalid handle, not a closed one that could be opened by
    // accident.
    QVERIFY(!CloudBackend::instance().database().isValid());

    QVERIFY(QCoro::waitFor(RemoteConfigService::initFirebase()));
    QSqlQuery query(CloudBackend::instance().database());
    QVERIFY(query.exec(QStringLiteral("SELECT collection, id, data FROM documents")));
    QVERIFY(query.next());
    QCOMPARE(query.value(1).toString(), QStringLiteral("t1'); DROP TABLE documents; --"));
    QCOMPARE(query.value(2).toString(), QStringLiteral(R"({"title":"SubhanAllah","count":33})"));
    QVERIFY(!query.next());
}

void TestCloudBackend::initFailureLeavesBackendNotReady_data()
{
    QTest::addColumn<QString>("situation");
    QTest::newRow("folder cannot be created") << "unwritable";
    QTest::newRow("file is not a database") << "garbage";
    QTest::newRow("file from a newer version") << "newer";
}

void TestCloudBackend::initFailureLeavesBackendNotReady()
{
    QFETCH(QString, situation);
    TestDataDir dir;
    const QString path = dir.supportDir() + QStringLiteral("/cloud.sqlite");
    QByteArray before;
    // Held by pointer so that the obstacle can be lifted in the middle of the test, before the
    // last open().
    std::unique_ptr<UnwritableDirs> unwritable;
    if (situation == QLatin1String("unwritable")) {
        unwritable = std::make_unique<UnwritableDirs>(dir.root() + QStringLiteral("/blocker"));
    } else if (situation == QLatin1String("garbage")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // A SQLite file begins with a fixed header, which these bytes lack. SQLite opens files
        // lazily, so the error appears at the first access and not at the opening itself.
        file.write(QByteArray(4096, 'x'));
    } else {
        OtherConnection other(path);
        QSqlQuery query(other.db());
        // Setting the version is enough to create the file. The row describes a newer file as long
        // as kSchemaVersion stays below 7.
        QVERIFY(query.exec(QStringLiteral("PRAGMA user_version = 7")));
    }
    // In the unwritable case there is no file, so the array stays null and the comparison below is
    // left out.
    if (QFile::exists(path))
        before = readFile(path);

    LogCapture log;
    QVERIFY(!QCoro::waitFor(RemoteConfigService::initFirebase()));
    QVERIFY(!RemoteConfigService::isBackendReady());
    QVERIFY(!CloudBackend::instance().database().isValid());
    QCOMPARE(log.lines().size(), 1);
    QVERIFY2(log.lines().first().startsWith(QStringLiteral("Firebase init failed: ")), qPrintable(log.lines().first()));
    // The line must go on after the prefix, so that the log names a reason.
    QVERIFY(log.lines().first().size() > QStringLiteral("Firebase init failed: ").size());
    // What was there stays as it was.
    if (!before.isNull())
        QCOMPARE(readFile(path), before);

    // Start-up goes on: remote configuration falls back to board mode.
    QCoro::waitFor(RemoteConfigService::fetchConfiguration());
    QCOMPARE(Prefs::instance().getString(QStringLiteral("HomeScreenType")), std::optional<QString>(QStringLiteral("1")));

    // The failed attempt leaves nothing behind that blocks a later good one.
    unwritable.reset();
    QString error;
    // Opens another file, since the one under test may still be unusable.
    QVERIFY2(CloudBackend::instance().open(dir.root() + QStringLiteral("/other.sqlite"), &error), qPrintable(error));
}

// A live query of the embedded store that meets errors (the file cannot be
// read) reports the first, asks again after a growing pause, and comes back
// with its results in full, changed or not.
void TestCloudBackend::aListenerComesBackAfterErrors()
{
    TestDataDir dir;
    // Retry pauses run on this clock and end when the test advances it, so no real time passes and
    // the lengths can be compared exactly.
    ManualTimers timers;
    TestCloud cloud;
    QVERIFY(cloud.ok());
    const QString uid = cloud.signUp(QStringLiteral("listener@example.com"));
    QVERIFY(!uid.isEmpty());
    FailingCloudDocuments *documents = cloud.documents();
    QList<CloudQueryResult> results;
    // The listener lives as long as this handle, so it has to be kept in a variable.
    auto handle = documents->listen(CloudQuery{QStringLiteral("tasbih_data"), {{QStringLiteral("userID"), uid}}},
                                    [&](const CloudQueryResult &result) { results.append(result); });
    QVERIFY(waitUntil([&] { return results.size() == 1; }));
    // Gives -1 when no single timer shows up in time, which fails the comparison at the call with
    // a readable value.
    const auto nextPause = [&] {
        if (!waitUntil([&] { return timers.active().size() == 1; }))
            return -1;
        return timers.active().first()->pauseMs();
    };
    // Advances by just the time that is left, for example the full first pause when nothing has
    // passed yet.
    const auto endPause = [&] { timers.advance(timers.active().first()->dueMs() - timers.nowMs()); };

    documents->failQueries = QStringLiteral("unavailable");
    emit documents->documentsChanged(); // a change elsewhere: the listener asks
    QVERIFY(waitUntil([&] { return results.size() == 2; }));
    QCOMPARE(results.last().error, QStringLiteral("unavailable"));
    QCOMPARE(nextPause(), CloudDocuments::kListenRetryFirstMs);
    endPause();
    // The second failure doubles the pause. The count of results stays at 2: an error that goes on
    // is not reported again.
    QCOMPARE(nextPause(), 2 * CloudDocuments::kListenRetryFirstMs);
    QCOMPARE(results.size(), 2);

    documents->failQueries.clear();
    endPause();
    // The result is as empty as the first one was, yet it is delivered, so a caller that showed
    // the error knows it is over.
    QVERIFY(waitUntil([&] { return results.size() == 3; }));
    QVERIFY(results.last().ok());
    QVERIFY(results.last().snapshot.documents.isEmpty());
    // And it follows changes again.
    const QString path = QStringLiteral("tasbih_data/") + uid + QStringLiteral("-1");
    QCOMPARE(QCoro::waitFor(documents->set(path, {{QStringLiteral("userID"), uid}})), QString());
    QVERIFY(waitUntil([&] { return results.size() == 4; }));
    QCOMPARE(results.last().snapshot.documents.size(), 1);
}

// The class with Q_OBJECT is defined in this source file, so the generated code included below
// must come after it.
SUMAVEL_TEST_GUILESS_MAIN(TestCloudBackend)
#include "tst_cloud_backend.moc"
