/*
 * Runs AppDatabase against real SQLite files in a fresh directory per test and checks both what it
 * returns and what it leaves on disk. The helpers turn its coroutines into blocking calls, so a
 * test reads as open, change files, open again. Closing the shared instance and opening it again
 * stands for an app restart, and file damage is written while it is closed. One group of tests
 * covers copying, moving and repairing the files; the other covers the bundled text and the
 * statement calls.
 */
#include "fakes/test_main.h"
#include "core/app_database.h"
#include "fakes/log_capture.h"
#include "fakes/test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>
#include <algorithm>
#include <exception>
#include <memory>
#include <optional>

namespace {

// Runs a task to completion on the event loop; rethrows its failure.
template <typename T>
T awaitTask(QCoro::Task<T> task)
{
    // Optional, so that T needs no default constructor; it stays empty when the task throws.
    std::optional<T> result;
    std::exception_ptr error;
    bool done = false;
    // The lambda needs a name: its captures live in the lambda object, not in the coroutine frame,
    // so it must outlive the suspended coroutine.
    auto runner = [&]() -> QCoro::Task<void> {
        try {
            result = co_await std::move(task);
        } catch (...) {
            // Keeping the exception lets the code below set done after a failure too; otherwise
            // waitUntil() would run into its time limit and hide the real error.
            error = std::current_exception();
        }
        done = true;
    };
    // A QCoro task starts at once, so the body runs here up to its first suspension. The event
    // loop inside waitUntil() carries it on from there.
    auto running = runner();
    if (!waitUntil([&] { return done; }))
        throw std::runtime_error("task did not finish");
    // Checked before result is read, because result is empty when the task threw.
    if (error)
        std::rethrow_exception(error);
    return *result;
}

// Opens the content database, or returns the one already open. A failure arrives here as the
// exception the task threw, and the pointer has to be fetched again after closeInstance().
AppDatabase *openDb()
{
    return awaitTask(AppDatabase::instance());
}

// Same as openDb(), but for the separate database that holds the user's own rows.
AppDatabase *openUser()
{
    return awaitTask(AppDatabase::userData());
}

// Gives an empty array when the asset cannot be opened, so a caller comparing against it should
// know that the asset has content.
QByteArray assetBytes()
{
    QFile asset(AppDatabase::assetPath());
    if (!asset.open(QIODevice::ReadOnly))
        return {};
    return asset.readAll();
}

// Truncating matters when the new bytes are shorter than the old file: no old tail remains. A
// short write counts as failure.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// A missing file and an empty one look the same here, so tests that care check for existence
// separately.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The table name is joined into the SQL because SQLite cannot bind identifiers; callers pass fixed
// names.
qlonglong count(AppDatabase *db, const QString &table)
{
    return db->query(QStringLiteral("SELECT COUNT(*) AS n FROM ") + table).value(0).value(QStringLiteral("n")).toLongLong();
}

// Fills four columns and leaves the others NULL, which a later test reads back. The amount is free
// text, so tests use it as a mark to recognise a row.
AppDatabase::Values zakatRow(const QString &amount)
{
    AppDatabase::Values values;
    values.append({QStringLiteral("zakat_amount"), amount});
    values.append({QStringLiteral("total_assets"), QStringLiteral("1000")});
    values.append({QStringLiteral("cash_in_hands"), QStringLiteral("1000")});
    values.append({QStringLiteral("time_stamp"), QStringLiteral("12-16-2026")});
    return values;
}

} // namespace

// Qt Test calls the private slots in order of declaration, with init() and cleanup() around each
// test and each of its data rows. A slot ending in _data supplies the rows for the test of the
// same name and runs before init(), so it must not use m_dir.
class TestAppDatabase : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void firstUseCopiesTheAssetWritable();
    void secondUseKeepsHandleWithoutTouchingFile();
    void userRowsOfAnEarlierCopyMoveToTheUserDatabase();
    void damagedContentKeepsEveryZakatRecord_data();
    void damagedContentKeepsEveryZakatRecord();
    void damagedUserDatabaseIsSalvaged_data();
    void damagedUserDatabaseIsSalvaged();
    void killedMigrationLosesNothing();
    void readOnlyCopyIsMadeWritable();
    void damagedCopyIsReplacedAndKeptAside_data();
    void damagedCopyIsReplacedAndKeptAside();
    void secondDamagedCopyKeepsTheFirst();
    void failureIsNotCachedAndNextCallRetries();

    void tablesHoldTheWholeText();
    void knownVerses_data();
    void knownVerses();
    void chapterVersesComeInStoredOrder();
    void kalimasHaveEveryColumn();
    void zakatTableShipsEmptyWithItsColumns();
    void insertUpdateDeleteWithBoundValues();
    void insertAbortLeavesTableUnchanged();
    void identifiersMustBePlain_data();
    void identifiersMustBePlain();
    void translationFilesMatchVerseCounts();

private:
    // Built from m_dir at each call, so it follows the directory of the running test.
    QString dbPath() const { return QDir(m_dir->documentsDir()).filePath(AppDatabase::fileName()); }
    QString userPath() const { return QDir(m_dir->documentsDir()).filePath(AppDatabase::userFileName()); }
    // An earlier version's content copy: the asset with these zakat rows
    // in it, and no user database beside it.
    void makeEarlierCopy(int rows, int amountSize = 0)
    {
        AppDatabase *db = openDb();
        // Opening the content database alone must not create the user database, or the next start
        // would find no move to make.
        QVERIFY(!QFile::exists(userPath()));
        // One transaction for all rows spares a journal sync per insert, which counts with
        // thousands of rows.
        db->execute(QStringLiteral("BEGIN"));
        // The amount is the row number followed by amountSize zeros: row 7 with size 0 gives "7",
        // with size 3 it gives "7000". Tests can thus tell which row they read.
        for (int i = 1; i <= rows; ++i)
            db->insert(QStringLiteral("zakat"), zakatRow(QString::number(i) + QString(amountSize, QLatin1Char('0'))));
        db->execute(QStringLiteral("COMMIT"));
        // Closed so that the test can read, alter or hand over the file with no open handle on it.
        AppDatabase::closeInstance();
    }
    // The damaged copies moved aside (without their journals).
    QStringList keptAside() const
    {
        QStringList paths;
        const QDir dir(m_dir->documentsDir());
        // The pattern also matches the journals, because their suffix comes after the
        // ".unreadable" part; they are dropped here so that the list size equals the number of
        // damaged copies.
        for (const QString &name : dir.entryList({AppDatabase::fileName() + QStringLiteral(".unreadable*")}, QDir::Files))
            if (!name.endsWith(QLatin1String("-journal")) && !name.endsWith(QLatin1String("-wal")))
                paths << dir.filePath(name);
        return paths;
    }
    // Set by init() and reset by cleanup(); the path helpers use it without a null check, so they
    // work only inside a running test.
    std::unique_ptr<TestDataDir> m_dir;
};

// The shared instance is closed before the directory changes, so that it cannot carry a handle to
// the earlier test's files into this one.
void TestAppDatabase::init()
{
    AppDatabase::closeInstance();
    m_dir = std::make_unique<TestDataDir>();
}

// The order matters: the handles are closed first, then the directory is let go. Some systems
// refuse to delete a file that is still open.
void TestAppDatabase::cleanup()
{
    AppDatabase::closeInstance();
    m_dir.reset();
}

void TestAppDatabase::firstUseCopiesTheAssetWritable()
{
    // The directory starts without a database, so the file found below must come from openDb().
    QVERIFY(!QFile::exists(dbPath()));
    AppDatabase *db = openDb();
    QVERIFY(db);
    QCOMPARE(db->path(), dbPath());
    const QByteArray asset = assetBytes();
    // Guards the next comparison: both reading helpers return an empty array on failure, and two
    // failures would compare equal.
    QVERIFY(asset.size() > 1000000);
    QCOMPARE(readFile(dbPath()), asset);
    // Resource files read as read-only; the copy must not.
    QVERIFY(QFileInfo(dbPath()).isWritable());
    // isWritable() asks about the running user and can pass for root whatever the bits say, so the
    // owner's write bit is checked as well.
    QVERIFY(QFile::permissions(dbPath()) & QFileDevice::WriteOwner);
    // No temporary file is left beside it.
    const QStringList left = QDir(m_dir->documentsDir()).entryList(QDir::Files);
    // Comparing the whole listing also rules out a leftover journal and a user database created
    // too early.
    QCOMPARE(left, QStringList{AppDatabase::fileName()});
}

void TestAppDatabase::secondUseKeepsHandleWithoutTouchingFile()
{
    AppDatabase *first = openDb();
    // On POSIX systems an open file can be removed: the name goes, but the open handle still reads
    // the data.
    QVERIFY(QFile::remove(dbPath()));
    // The open handle stays in use; the file comes back only at the next start.
    AppDatabase *second = openDb();
    // The same pointer shows that the second call neither reopened nor copied anything.
    QCOMPARE(second, first);
    QVERIFY(!QFile::exists(dbPath()));
    QCOMPARE(count(second, QStringLiteral("chapters")), 114);

    // Dropping the handle makes the next call go through the first-use path again, which finds no
    // file and copies the asset.
    AppDatabase::closeInstance();
    AppDatabase *restarted = openDb();
    QVERIFY(QFile::exists(dbPath()));
    QCOMPARE(count(restarted, QStringLiteral("chapters")), 114);
}

void TestAppDatabase::userRowsOfAnEarlierCopyMoveToTheUserDatabase()
{
    AppDatabase *db = openDb();
    // Writes a user row straight into the content copy, the state an earlier version would leave
    // behind.
    db->insert(QStringLiteral("zakat"), zakatRow(QStringLiteral("25.00")));
    // Adds a column that the shipped table lacks, so a move that used the asset's column list
    // would drop it.
    db->execute(QStringLiteral("ALTER TABLE zakat ADD COLUMN nisab_type INTEGER DEFAULT 0"));
    AppDatabase::closeInstance();

    db = openDb();
    // The content copy keeps none; the user database has them, with the
    // columns added later.
    QCOMPARE(count(db, QStringLiteral("zakat")), 0);
    AppDatabase *user = openUser();
    // Two distinct instances: a row in one must not show up as a count in the other.
    QVERIFY(user != db);
    auto rows = user->query(QStringLiteral("SELECT * FROM zakat"));
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].value(QStringLiteral("zakat_amount")).toString(), QStringLiteral("25.00"));
    QCOMPARE(rows[0].value(QStringLiteral("nisab_type")).toInt(), 0);
    QVERIFY(keptAside().isEmpty());
    // Once only: later starts neither copy again nor lose anything, and a
    // new record takes a new id.
    AppDatabase::closeInstance();
    // The user database is opened first this time, the reverse of the order above, so the move
    // must not depend on which one comes first.
    user = openUser();
    openDb();
    QCOMPARE(count(user, QStringLiteral("zakat")), 1);
    // The moved row keeps its id, and the new one must lie above it; a restarted numbering would
    // collide with it.
    QVERIFY(user->insert(QStringLiteral("zakat"), zakatRow(QStringLiteral("3.00"))) > rows[0].value(QStringLiteral("zakat_id")).toLongLong());
    QCOMPARE(AppDatabase::takeUnrecoveredRecords(), 0);
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther
        | QFileDevice::WriteOther;
    // The mask keeps the group and other bits only. Owner-only permissions leave nothing, while a
    // file readable by its group would leave ReadGroup and fail.
    QCOMPARE(QFile::permissions(userPath()) & others, QFileDevice::Permissions());
}

void TestAppDatabase::damagedContentKeepsEveryZakatRecord_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<bool>("zakatFirst"); // the zakat screen opens before any Quran page
    // Two kinds of damage times two opening orders give four rows.
    for (const bool zakatFirst : {false, true}) {
        const char *order = zakatFirst ? ", zakat first" : ", content first";
        // newRow() copies the name, so the temporary byte array may go at the end of the
        // statement.
        QTest::newRow(QByteArray("eight flipped bytes in a Quran page").append(order).constData()) << QStringLiteral("flip") << zakatFirst;
        QTest::newRow(QByteArray("scrambled Quran pages").append(order).constData()) << QStringLiteral("scramble") << zakatFirst;
    }
}

void TestAppDatabase::damagedContentKeepsEveryZakatRecord()
{
    QFETCH(QString, damage);
    QFETCH(bool, zakatFirst);
    constexpr int kRows = 40;
    makeEarlierCopy(kRows);
    QByteArray bytes = readFile(dbPath());
    // SQLite stores the page size as a big-endian number in bytes 16 and 17 of its header: 0x10
    // 0x00 gives 4096. The uchar casts keep a signed char from turning a high byte negative.
    const int pageSize = (uchar(bytes[16]) << 8) | uchar(bytes[17]);
    // A page in the middle of the file: verse text, far from the zakat rows
    // written at its end.
    const qsizetype page = (bytes.size() / 2 / pageSize) * pageSize;
    if (damage == QLatin1String("flip")) {
        // XOR with 0xFF changes every bit, so no byte can keep its old value. The start of the
        // page is hit because SQLite keeps the page's structure there.
        for (int i = 0; i < 8; ++i)
            bytes[page + i] = char(bytes[page + i] ^ 0xFF);
    } else {
        // The cast keeps the low eight bits, so the pattern repeats after 256 bytes: 0xA5, 0xA4,
        // 0xA7 and so on. It overwrites 8192 bytes, which is two pages of 4096.
        for (int i = 0; i < 8192; ++i)
            bytes[page + i] = char(0xA5 ^ i);
    }
    QVERIFY(writeFile(dbPath(), bytes));
    // Has to stand before the open. It does not just silence the warning: the test fails if no
    // matching message arrives.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^AppDatabase: unreadable copy .* moved aside")));

    AppDatabase *user = nullptr;
    // Whichever database opens first meets the damaged copy. Both orders must save the rows before
    // the copy is replaced, and must end in the same state.
    if (zakatFirst)
        user = openUser();
    AppDatabase *db = openDb();
    if (!zakatFirst)
        user = openUser();
    QCOMPARE(count(db, QStringLiteral("quran_uthmani")), 6236);
    QCOMPARE(readFile(dbPath()), assetBytes()); // the content copy is whole again
    const auto rows = user->query(QStringLiteral("SELECT zakat_id, zakat_amount FROM zakat ORDER BY zakat_id"));
    // All 40 rows are expected, since the damage lies in the verse pages and not in the zakat
    // table.
    QCOMPARE(rows.size(), kRows);
    for (int i = 0; i < kRows; ++i)
        QCOMPARE(rows[i].value(QStringLiteral("zakat_amount")).toString(), QString::number(i + 1));
    QCOMPARE(AppDatabase::takeUnrecoveredRecords(), 0); // nothing of the user's was lost
    // One file aside means that the second open did not treat the fresh copy as damaged again.
    QCOMPARE(keptAside().size(), 1);
}

void TestAppDatabase::damagedUserDatabaseIsSalvaged_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<int>("fewest");
    QTest::addColumn<int>("most");
    QTest::addColumn<bool>("lastKept"); // rows past the damaged page are read one by one
    // At most 199 of the 200 rows may survive, which proves that the damage hit some row; at least
    // 190 must, so one bad page may cost ten rows at the most.
    QTest::newRow("a damaged page of rows") << QStringLiteral("page") << 190 << 199 << true;
    // With the header gone no row can be read, so the repaired database starts empty. lastKept
    // also tells the test which of the two cases it is in.
    QTest::newRow("a damaged header") << QStringLiteral("header") << 0 << 0 << false;
}

void TestAppDatabase::damagedUserDatabaseIsSalvaged()
{
    QFETCH(QString, damage);
    QFETCH(int, fewest);
    QFETCH(int, most);
    QFETCH(bool, lastKept);
    constexpr int kRows = 200;
    {
        // The inner block ends the pointer's scope together with the instance it came from.
        AppDatabase *user = openUser();
        user->execute(QStringLiteral("BEGIN"));
        for (int i = 1; i <= kRows; ++i) // about two rows to a page
            user->insert(QStringLiteral("zakat"), zakatRow(QString::number(i) + QString(1500, QLatin1Char('0'))));
        user->execute(QStringLiteral("COMMIT"));
        AppDatabase::closeInstance();
    }
    QByteArray bytes = readFile(userPath());
    // Read before any damage is done, because the header case overwrites these two bytes.
    const int pageSize = (uchar(bytes[16]) << 8) | uchar(bytes[17]);
    if (damage == QLatin1String("page")) {
        // This file holds little besides zakat rows, so a page from its middle contains rows.
        const qsizetype page = (bytes.size() / 2 / pageSize) * pageSize;
        for (int i = 0; i < pageSize; ++i)
            bytes[page + i] = char(0xA5 ^ i);
    } else {
        // The first 100 bytes are SQLite's file header, including the signature by which it knows
        // a database.
        for (int i = 0; i < 100; ++i)
            bytes[i] = char(0x5A ^ i);
    }
    QVERIFY(writeFile(userPath(), bytes));

    // Captures instead of ignoring messages, because the test counts the lines below: one for the
    // move and one for the loss. It must exist before the open that logs them.
    LogCapture log;
    AppDatabase *user = openUser();
    const auto rows = user->query(QStringLiteral("SELECT zakat_id, zakat_amount FROM zakat ORDER BY zakat_id"));
    // Passing the row count as the message shows how far off a failing run was.
    QVERIFY2(rows.size() >= fewest && rows.size() <= most, qPrintable(QString::number(rows.size())));
    // Ids in a fresh table count up from 1 like the loop above, so row 7 must read "7" followed by
    // 1500 zeros. A row pieced together from damaged data would not match.
    for (const auto &row : rows) // every row kept is whole
        QCOMPARE(row.value(QStringLiteral("zakat_amount")).toString(),
                 row.value(QStringLiteral("zakat_id")).toString() + QString(1500, QLatin1Char('0')));
    if (lastKept)
        QCOMPARE(rows.last().value(QStringLiteral("zakat_id")).toInt(), kRows);
    QCOMPARE(log.lines().filter(QRegularExpression(QStringLiteral("^AppDatabase: unreadable user database .* moved aside"))).size(), 1);
    QCOMPARE(log.lines().filter(QRegularExpression(QStringLiteral("^AppDatabase: user data could not all be read"))).size(), 1);
    // The user is told once, also after a restart.
    AppDatabase::closeInstance();
    // Together with closeInstance() this stands for a restart, so the number of lost records has
    // to survive outside the running instance.
    m_dir->reopenPrefs();
    // Each record the repair lacks is counted (the header row: not known).
    QCOMPARE(AppDatabase::takeUnrecoveredRecords(), lastKept ? qint64(kRows - rows.size()) : qint64(-1));
    // Taking the number also clears it, so the user does not see the same notice twice.
    QCOMPARE(AppDatabase::takeUnrecoveredRecords(), 0);
    // The damaged file is kept; the repaired one takes new records.
    const QStringList aside = QDir(m_dir->documentsDir()).entryList({AppDatabase::userFileName() + QStringLiteral(".unreadable-*")});
    QCOMPARE(aside.size(), 1);
    // The kept file must equal the damaged bytes exactly; the repair reads from it but must not
    // write to it.
    QCOMPARE(readFile(QDir(m_dir->documentsDir()).filePath(aside.first())), bytes);
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther
        | QFileDevice::WriteOther;
    // The file set aside still holds the user's figures, so it gets the same owner-only
    // permissions as the live one.
    QCOMPARE(QFile::permissions(QDir(m_dir->documentsDir()).filePath(aside.first())) & others, QFileDevice::Permissions());
    QCOMPARE(QFile::permissions(userPath()) & others, QFileDevice::Permissions());
    user = openUser();
    const qint64 id = user->insert(QStringLiteral("zakat"), zakatRow(QStringLiteral("new")));
    // Row 200 survived in the page case, so the new id must be above 200. In the header case no
    // earlier id is known, and a positive one is enough.
    QVERIFY(lastKept ? id > kRows : id > 0);
    // quick_check returns a single row "ok" for a sound file, so this covers the repaired file
    // after a write as well.
    QCOMPARE(user->query(QStringLiteral("PRAGMA quick_check")).value(0).value(QStringLiteral("quick_check")).toString(), QStringLiteral("ok"));
}

// The move out of an earlier content copy, killed at random moments in a
// separate process: each time either nothing moved (the copy still holds
// every row) or all of it did, and a finished move is never repeated.
void TestAppDatabase::killedMigrationLosesNothing()
{
    constexpr int kRows = 3000;
    // Many rows with padded amounts make the move long enough for a kill to land in the middle of
    // it.
    makeEarlierCopy(kRows, 200);
    // The seed is logged so that the delays of a failing run can be drawn again by using that
    // number here.
    const quint32 seed = QRandomGenerator::global()->generate();
    qInfo() << "seed" << seed;
    QRandomGenerator random(seed);
    // Counts through a plain Qt connection, because opening the file through AppDatabase could
    // itself start the move or a repair. A result of -1 means the file could not be opened, failed
    // the check or has no zakat table.
    const auto countIn = [](const QString &path) -> qint64 {
        qint64 n = -1;
        {
            QSqlDatabase check = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
            check.setDatabaseName(path);
            if (check.open()) {
                QSqlQuery q(check);
                // The first read also makes SQLite roll back a journal that a killed writer left,
                // so the count shows the last committed state.
                if (q.exec(QStringLiteral("PRAGMA quick_check")) && q.next() && q.value(0).toString() == QLatin1String("ok")
                    && q.exec(QStringLiteral("SELECT COUNT(*) FROM zakat")) && q.next())
                    n = q.value(0).toLongLong();
            }
            check.close();
        }
        // Qt wants the connection and its queries destroyed before the name is removed, which is
        // why they live in the inner block.
        QSqlDatabase::removeDatabase(QStringLiteral("check"));
        return n;
    };
    // Runs the worker on the same data directory and returns its standard output. A negative delay
    // lets it finish by itself.
    const auto runWorker = [&](int killAfterMs) -> QByteArray {
        QProcess worker;
        worker.start(QStringLiteral(USER_DATA_WORKER), {m_dir->root()});
        // Waits for the worker's first output, so the kill delay counts from there and not from
        // the varying time a process needs to start.
        if (!worker.waitForStarted() || !worker.waitForReadyRead(20000))
            return "no start";
        if (killAfterMs >= 0) {
            QTest::qWait(killAfterMs);
            // On Unix this sends SIGKILL, so the worker gets no chance to commit, roll back or
            // tidy up.
            worker.kill();
        }
        // Needed after a kill too: the process must be gone, and its file locks with it, before
        // the test opens the files.
        worker.waitForFinished(60000);
        return worker.readAllStandardOutput();
    };
    int moved = 0;
    for (int round = 0; round < 12; ++round) {
        // Draws a delay from 0 to 79 ms. The output is ignored, since a killed worker may have
        // stopped before printing its count.
        runWorker(int(random.bounded(0, 80)));
        // The file may appear under its final name only when the move is complete, so its mere
        // presence demands all 3000 rows.
        if (QFile::exists(userPath())) {
            QCOMPARE(countIn(userPath()), qint64(kRows)); // all of it
            // Only reported, not checked: how many moves beat the kill depends on the machine's
            // speed.
            ++moved;
            for (const char *suffix : {"", "-journal"}) // to move again in the next round
                QFile::remove(userPath() + QLatin1String(suffix));
        }
        QCOMPARE(countIn(dbPath()), qint64(kRows)); // the earlier copy is untouched meanwhile
    }
    qInfo() << moved << "of 12 killed moves had finished";
    // Two undisturbed runs: the first has a move to make, because the loop removed any finished
    // user file, and the second finds it done. A repeated move would show up as a count other than
    // 3000.
    QCOMPARE(runWorker(-1), QByteArray("ready\n") + QByteArray::number(kRows) + "\n");
    QCOMPARE(runWorker(-1), QByteArray("ready\n") + QByteArray::number(kRows) + "\n");
    // A temporary file left by a killed round must be gone too once a complete run has passed.
    QVERIFY(!QFile::exists(userPath() + QStringLiteral(".new")));
}

void TestAppDatabase::readOnlyCopyIsMadeWritable()
{
    // A copy made by plain QFile::copy from the resources is read-only.
    QVERIFY(QFile::copy(AppDatabase::assetPath(), dbPath()));
    // Confirms the starting state; with a writable copy the rest would prove nothing.
    QVERIFY(!(QFile::permissions(dbPath()) & QFileDevice::WriteOwner));

    AppDatabase *db = openDb();
    QVERIFY(QFile::permissions(dbPath()) & QFileDevice::WriteOwner);
    // The permission bit alone does not show that the database was opened for writing, so a row is
    // inserted as well.
    const qint64 id = db->insert(QStringLiteral("zakat"), zakatRow(QStringLiteral("1.00")));
    QVERIFY(id > 0);
    QCOMPARE(count(db, QStringLiteral("zakat")), 1);
}

void TestAppDatabase::damagedCopyIsReplacedAndKeptAside_data()
{
    // Reads the bundled asset and not the test directory, which does not exist yet when the rows
    // are built.
    const QByteArray asset = assetBytes();
    QByteArray corruptPage = asset;
    // Scramble the middle of the file (b-tree pages of the verse tables),
    // leaving the header intact.
    for (int i = 0; i < 8192; ++i)
        corruptPage[asset.size() / 2 + i] = char(0xA5 ^ i);

    QTest::addColumn<QByteArray>("bytes");
    // SQLite accepts an empty file as a new database without tables, so a plain open would report
    // no error here.
    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("truncated to half") << asset.left(asset.size() / 2);
    // Fifty bytes end inside SQLite's 100-byte header.
    QTest::newRow("truncated inside header") << asset.left(50);
    // The header and nearly all pages are intact; the file just no longer ends on a page boundary.
    QTest::newRow("last page cut short") << asset.left(asset.size() - 100);
    // 20 bytes repeated 400 times make 8000, so the file is long enough for a header and fails by
    // its content, not its size.
    QTest::newRow("not a database") << QByteArray("{\"this\": \"is json\"}\n").repeated(400);
    // The header is good and the file opens; the damage shows only when the pages themselves are
    // checked.
    QTest::newRow("scrambled pages") << corruptPage;
}

void TestAppDatabase::damagedCopyIsReplacedAndKeptAside()
{
    QFETCH(QByteArray, bytes);
    QVERIFY(writeFile(dbPath(), bytes));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^AppDatabase: unreadable copy .* moved aside")));

    AppDatabase *db = openDb();
    QCOMPARE(count(db, QStringLiteral("quran_uthmani")), 6236);
    QCOMPARE(readFile(dbPath()), assetBytes());
    QVERIFY(QFileInfo(dbPath()).isWritable());
    // The damaged file is kept for recovery, not deleted.
    const QStringList aside = keptAside();
    // Holds for the empty file as well: it is set aside like the others, not simply overwritten.
    QCOMPARE(aside.size(), 1);
    QCOMPARE(readFile(aside.first()), bytes);
}

void TestAppDatabase::secondDamagedCopyKeepsTheFirst()
{
    const QByteArray first("first damaged copy");
    const QByteArray second("second damaged copy, also with a journal");
    QVERIFY(writeFile(dbPath(), first));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^AppDatabase: unreadable copy .* moved aside")));
    openDb();
    AppDatabase::closeInstance();
    QVERIFY(writeFile(dbPath(), second));
    // A journal left at this name would lie beside the fresh copy, where SQLite could take it for
    // that copy's own.
    QVERIFY(writeFile(dbPath() + QStringLiteral("-journal"), "journal"));
    // One ignoreMessage() call covers one message, so the second warning needs its own.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^AppDatabase: unreadable copy .* moved aside")));
    openDb();

    // Both are kept, each under its own time-stamped name.
    const QStringList aside = keptAside();
    QCOMPARE(aside.size(), 2);
    QByteArrayList kept;
    for (const QString &path : aside) {
        // The pattern asks for eight digits, a hyphen and six digits. It is open at the end, so a
        // further suffix may follow, as two copies set aside within the same second would need
        // distinct names.
        QVERIFY2(QFileInfo(path).fileName().contains(QRegularExpression(QStringLiteral("\\.unreadable-\\d{8}-\\d{6}"))),
                 qPrintable(path));
        kept << readFile(path);
    }
    // Sorted by content, so the comparison does not depend on the order in which the directory
    // lists the names.
    std::sort(kept.begin(), kept.end());
    QCOMPARE(kept, (QByteArrayList{first, second}));
    // The journal went with its own copy.
    QStringList journals = QDir(m_dir->documentsDir()).entryList({QStringLiteral("*.unreadable-*-journal")}, QDir::Files);
    // The first copy had no journal, so the single one found belongs to the second.
    QCOMPARE(journals.size(), 1);
    QVERIFY(!QFile::exists(dbPath() + QStringLiteral("-journal")));
}

void TestAppDatabase::failureIsNotCachedAndNextCallRetries()
{
    // Something that cannot be opened as a file sits at the path.
    QVERIFY(QDir().mkpath(dbPath()));
    // Caught by hand instead of with the throw macro, because the message text is checked too.
    bool threw = false;
    try {
        openDb();
    } catch (const DatabaseError &e) {
        threw = true;
        QVERIFY2(QString::fromStdString(e.what()).startsWith(QStringLiteral("AppDatabase: ")), e.what());
    }
    QVERIFY(threw);
    // Not treated as damage: nothing was moved or overwritten.
    QVERIFY(QFileInfo(dbPath()).isDir());

    // Clears the obstacle without calling closeInstance(), so the retry has to succeed although
    // the failed attempt was in the same run.
    QVERIFY(QDir(dbPath()).removeRecursively());
    AppDatabase *db = openDb();
    QCOMPARE(count(db, QStringLiteral("chapters")), 114);
}

void TestAppDatabase::tablesHoldTheWholeText()
{
    AppDatabase *db = openDb();
    QCOMPARE(count(db, QStringLiteral("chapters")), 114);
    QCOMPARE(count(db, QStringLiteral("quran_uthmani")), 6236);
    QCOMPARE(count(db, QStringLiteral("quran_en_transliteration")), 6236);
    QCOMPARE(count(db, QStringLiteral("kalma")), 6);

    // Each chapter has as many verses in both tables as its metadata says,
    // numbered 1..n, and the chapters come in order.
    const auto chapters = db->query(QStringLiteral("SELECT * FROM chapters"));
    QCOMPARE(chapters.size(), 114);
    // The lowest and highest number are read beside the count: a chapter of 7 verses must give n =
    // 7, lo = 1 and hi = 7, so numbering from 0 or with a gap fails. Sorting by sura lets the loop
    // pair the rows by index.
    const auto uthmani = db->query(QStringLiteral(
        "SELECT sura, COUNT(*) AS n, MIN(aya) AS lo, MAX(aya) AS hi FROM quran_uthmani GROUP BY sura ORDER BY sura"));
    const auto latin = db->query(QStringLiteral(
        "SELECT sura, COUNT(*) AS n FROM quran_en_transliteration GROUP BY sura ORDER BY sura"));
    QCOMPARE(uthmani.size(), 114);
    QCOMPARE(latin.size(), 114);
    // Index i stands for chapter i + 1 in all three lists, whose sizes were checked above so that
    // indexing stays in range.
    for (int i = 0; i < 114; ++i) {
        const int verses = chapters[i].value(QStringLiteral("aya_count")).toInt();
        QCOMPARE(chapters[i].value(QStringLiteral("sura")).toInt(), i + 1);
        QVERIFY(!chapters[i].value(QStringLiteral("name_arabic")).toString().isEmpty());
        QVERIFY(!chapters[i].value(QStringLiteral("name_transliteration")).toString().isEmpty());
        QVERIFY(!chapters[i].value(QStringLiteral("sura_meaning")).toString().isEmpty());
        QCOMPARE(uthmani[i].value(QStringLiteral("n")).toInt(), verses);
        QCOMPARE(uthmani[i].value(QStringLiteral("lo")).toInt(), 1);
        QCOMPARE(uthmani[i].value(QStringLiteral("hi")).toInt(), verses);
        QCOMPARE(latin[i].value(QStringLiteral("n")).toInt(), verses);
    }
}

void TestAppDatabase::knownVerses_data()
{
    // The Arabic is compared code point for code point (the text keeps its
    // source's order of combining marks: shadda before the vowel).
    QTest::addColumn<int>("sura");
    QTest::addColumn<int>("aya");
    QTest::addColumn<QString>("arabic");
    QTest::addColumn<QString>("latin");
    QTest::newRow("1:1") << 1 << 1
                         << QString::fromUtf16(u"\u0628\u0650\u0633\u0652\u0645\u0650 \u0671\u0644\u0644\u0651\u064E\u0647\u0650 "
                                               u"\u0671\u0644\u0631\u0651\u064E\u062D\u0652\u0645\u064E\u0670\u0646\u0650 "
                                               u"\u0671\u0644\u0631\u0651\u064E\u062D\u0650\u064A\u0645\u0650")
                         << QStringLiteral("Bismi Allahi alrrahmani alrraheemi");
    // Chapter 2 opens with the basmalah recited before it, which is not part
    // of its first verse.
    QTest::newRow("2:1") << 2 << 1 << QString::fromUtf16(u"\u0627\u0644\u0653\u0645\u0653") << QStringLiteral("Aliflammeem");
    QTest::newRow("112:1") << 112 << 1
                           << QString::fromUtf16(u"\u0642\u064F\u0644\u0652 \u0647\u064F\u0648\u064E "
                                                 u"\u0671\u0644\u0644\u0651\u064E\u0647\u064F \u0623\u064E\u062D\u064E\u062F\u064C")
                           << QStringLiteral("Qul huwa Allahu ahadun");
    // The last chapter, which with 1:1 covers both ends of the text.
    QTest::newRow("114:1") << 114 << 1
                           << QString::fromUtf16(u"\u0642\u064F\u0644\u0652 \u0623\u064E\u0639\u064F\u0648\u0630\u064F "
                                                 u"\u0628\u0650\u0631\u064E\u0628\u0651\u0650 \u0671\u0644\u0646\u0651\u064E\u0627\u0633\u0650")
                           << QStringLiteral("Qul aAAoothu birabbi alnnasi");
}

void TestAppDatabase::knownVerses()
{
    QFETCH(int, sura);
    QFETCH(int, aya);
    QFETCH(QString, arabic);
    QFETCH(QString, latin);
    AppDatabase *db = openDb();
    const QVariantList args{sura, aya};
    const auto a = db->query(QStringLiteral("SELECT text FROM quran_uthmani WHERE sura = ? AND aya = ?"), args);
    const auto t = db->query(QStringLiteral("SELECT text FROM quran_en_transliteration WHERE sura = ? AND aya = ?"), args);
    // A failing QCOMPARE leaves the test, so the indexing below is reached only with exactly one
    // row.
    QCOMPARE(a.size(), 1);
    QCOMPARE(t.size(), 1);
    QCOMPARE(a[0].value(QStringLiteral("text")).toString(), arabic);
    QCOMPARE(t[0].value(QStringLiteral("text")).toString(), latin);
}

void TestAppDatabase::chapterVersesComeInStoredOrder()
{
    AppDatabase *db = openDb();
    // The readers select a chapter without ordering (and with the number as
    // a quoted literal); the rows must come in verse order.
    for (const QString &table : {QStringLiteral("quran_uthmani"), QStringLiteral("quran_en_transliteration")}) {
        const auto rows = db->query(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE sura = '2'"));
        // Chapter 2 is used for its length: 286 rows leave room for a wrong order to show.
        QCOMPARE(rows.size(), 286);
        for (int i = 0; i < rows.size(); ++i)
            QCOMPARE(rows[i].value(QStringLiteral("aya")).toInt(), i + 1);
    }
    const auto name = db->query(QStringLiteral("SELECT name_transliteration FROM chapters WHERE sura = ?"), {112});
    QCOMPARE(name.size(), 1);
    // The marked letters show that non-ASCII text passes unchanged from the file to QString.
    QCOMPARE(name[0].value(QStringLiteral("name_transliteration")).toString(), QStringLiteral("Al-Ikhlāṣ"));
    // No chapter has the number 200; a query without matches gives an empty list and does not
    // throw.
    QVERIFY(db->query(QStringLiteral("SELECT name_transliteration FROM chapters WHERE sura = ?"), {200}).isEmpty());
}

void TestAppDatabase::kalimasHaveEveryColumn()
{
    AppDatabase *db = openDb();
    const auto rows = db->query(QStringLiteral("SELECT * FROM kalma"));
    QCOMPARE(rows.size(), 6);
    for (int i = 0; i < rows.size(); ++i) {
        QCOMPARE(rows[i].value(QStringLiteral("kalma_id")).toInt(), i + 1);
        // A missing column reads as an invalid value and so as an empty string, which fails here
        // just like blank text; the message names the column.
        for (const char *column : {"kalma_title", "kalma_name_ar", "kalma_name_en", "kalma_meaning_en"})
            QVERIFY2(!rows[i].value(QLatin1String(column)).toString().trimmed().isEmpty(), column);
    }
    QCOMPARE(rows[1].value(QStringLiteral("kalma_title")).toString(), QStringLiteral("Kalima e Shahadat"));
    QVERIFY(rows[0].value(QStringLiteral("kalma_name_ar")).toString().startsWith(QStringLiteral("لَا إِلٰهَ إِلَّا")));
}

void TestAppDatabase::zakatTableShipsEmptyWithItsColumns()
{
    AppDatabase *db = openDb();
    QCOMPARE(count(db, QStringLiteral("zakat")), 0);
    QStringList columns;
    // table_info gives one row per column in table order, so the comparison below checks the order
    // as well as the names.
    for (const auto &row : db->query(QStringLiteral("PRAGMA table_info(zakat)")))
        columns << row.value(QStringLiteral("name")).toString();
    const QStringList expected{
        "zakat_id", "zakat_amount", "total_assets", "cash_in_hands", "cash_in_bank_accounts",
        "cash_in_business_accounts", "gold_value", "silver_value", "precious_stones", "zakat_properties",
        "rent_income", "shares_mutual_funds", "other_investments", "loan_to_family_friends", "pension_income",
        "other_assets", "car_payment", "loan_payment", "home_payment", "credit_card_payment",
        "debt_to_family_others", "time_stamp"};
    QCOMPARE(columns, expected);
}

void TestAppDatabase::insertUpdateDeleteWithBoundValues()
{
    AppDatabase *db = openDb();
    const qint64 first = db->insert(QStringLiteral("zakat"), zakatRow(QStringLiteral("10.00")));
    const qint64 second = db->insert(QStringLiteral("zakat"), zakatRow(QStringLiteral("20.00")));
    QVERIFY(first > 0);
    QVERIFY(second > first);

    // The id given as text still matches the integer key.
    AppDatabase::Values change;
    // Text that would end the quoting and run a second statement if it were joined into the SQL.
    // Bound as a value it must come back unchanged, and kalma must keep its six rows.
    change.append({QStringLiteral("zakat_amount"), QStringLiteral("O'Brien\"; DROP TABLE kalma; --")});
    QCOMPARE(db->update(QStringLiteral("zakat"), change, QStringLiteral("zakat_id=?"), {QString::number(second)}), 1);
    // An id without a row changes nothing and returns 0; that is not an error.
    QCOMPARE(db->update(QStringLiteral("zakat"), change, QStringLiteral("zakat_id=?"), {QStringLiteral("999")}), 0);
    const auto rows = db->query(QStringLiteral("SELECT zakat_amount FROM zakat WHERE zakat_id = ?"), {second});
    QCOMPARE(rows[0].value(QStringLiteral("zakat_amount")).toString(), QStringLiteral("O'Brien\"; DROP TABLE kalma; --"));
    QCOMPARE(count(db, QStringLiteral("kalma")), 6);

    QCOMPARE(db->rawDelete(QStringLiteral("DELETE FROM zakat WHERE zakat_id=?"), {first}), 1);
    // The same delete again returns 0, because the row went with the first call.
    QCOMPARE(db->rawDelete(QStringLiteral("DELETE FROM zakat WHERE zakat_id=?"), {first}), 0);
    QCOMPARE(count(db, QStringLiteral("zakat")), 1);
    // NULL columns read back as invalid values.
    QVERIFY(!db->query(QStringLiteral("SELECT gold_value FROM zakat")).value(0).value(QStringLiteral("gold_value")).isValid());
}

void TestAppDatabase::insertAbortLeavesTableUnchanged()
{
    AppDatabase *db = openDb();
    const qint64 id = db->insert(QStringLiteral("zakat"), zakatRow(QStringLiteral("1.00")));
    AppDatabase::Values duplicate = zakatRow(QStringLiteral("2.00"));
    // Reuses the key of the existing row, which forces the conflict that Abort has to report.
    duplicate.prepend({QStringLiteral("zakat_id"), id});
    QVERIFY_THROWS_EXCEPTION(DatabaseError, db->insert(QStringLiteral("zakat"), duplicate, AppDatabase::Conflict::Abort));
    QCOMPARE(count(db, QStringLiteral("zakat")), 1);
    // The count alone is not enough: replacing the old row would also leave one row, but with the
    // amount "2.00".
    QCOMPARE(db->query(QStringLiteral("SELECT zakat_amount FROM zakat")).value(0).value(QStringLiteral("zakat_amount")).toString(),
             QStringLiteral("1.00"));
    // A failed statement is reported, not swallowed.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, db->query(QStringLiteral("SELECT * FROM no_such_table")));
}

void TestAppDatabase::identifiersMustBePlain_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    // Table and column names cannot be bound and become part of the SQL text, so insert() and
    // update() have to refuse names like these.
    QTest::newRow("table with statement") << QStringLiteral("zakat; DROP TABLE kalma") << QStringLiteral("zakat_amount");
    // The quote character would end a quoted column name early and turn the rest into SQL.
    QTest::newRow("quoted column") << QStringLiteral("zakat") << QStringLiteral("zakat_amount\" = 1 --");
    QTest::newRow("empty table") << QString() << QStringLiteral("zakat_amount");
}

void TestAppDatabase::identifiersMustBePlain()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    AppDatabase *db = openDb();
    AppDatabase::Values values;
    values.append({column, QStringLiteral("1")});
    // One bad name, table or column, is enough to be refused, and the value itself is harmless in
    // every row.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, db->insert(table, values));
    QVERIFY_THROWS_EXCEPTION(DatabaseError, db->update(table, values, QStringLiteral("zakat_id=?"), {1}));
    // A throw alone could also come from SQL that had partly run, so the tables are counted to
    // show that nothing happened.
    QCOMPARE(count(db, QStringLiteral("kalma")), 6);
    QCOMPARE(count(db, QStringLiteral("zakat")), 0);
}

void TestAppDatabase::translationFilesMatchVerseCounts()
{
    AppDatabase *db = openDb();
    const auto chapters = db->query(QStringLiteral("SELECT sura, aya_count FROM chapters"));
    QCOMPARE(chapters.size(), 114);
    for (const auto &chapter : chapters) {
        const int sura = chapter.value(QStringLiteral("sura")).toInt();
        const int verses = chapter.value(QStringLiteral("aya_count")).toInt();
        // The files are numbered like the chapters: sura 2 gives en_translation_2.json.
        const QString path = QStringLiteral(":/assets/quran/en_translation_%1.json").arg(sura);
        QFile file(path);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
        QVERIFY2(error.error == QJsonParseError::NoError && doc.isObject(), qPrintable(path));
        // Expected shape: an object "verse" whose keys are verse_1, verse_2 and so on, each with
        // its text.
        const QJsonValue verse = doc.object().value(QStringLiteral("verse"));
        QVERIFY2(verse.isObject(), qPrintable(path));
        const QJsonObject map = verse.toObject();
        // The right number of keys, with each of verse_1 to verse_n found below, leaves no room
        // for an extra or misnamed key.
        QCOMPARE(map.size(), verses);
        for (int v = 1; v <= verses; ++v) {
            // A missing key gives an undefined value, which is not a string and so fails the next
            // check.
            const QJsonValue text = map.value(QStringLiteral("verse_%1").arg(v));
            QVERIFY2(text.isString() && !text.toString().trimmed().isEmpty(),
                     qPrintable(QStringLiteral("%1 verse_%2").arg(path).arg(v)));
        }
    }
    QFile first(QStringLiteral(":/assets/quran/en_translation_1.json"));
    QVERIFY(first.open(QIODevice::ReadOnly));
    const QJsonObject verses = QJsonDocument::fromJson(first.readAll()).object().value(QStringLiteral("verse")).toObject();
    QCOMPARE(verses.value(QStringLiteral("verse_1")).toString(), QStringLiteral("In the name of Allah, most benevolent, ever-merciful."));
    // Together with the next line this fixes the range: files exist for 1 to 114 and for neither
    // neighbour.
    QVERIFY(!QFile::exists(QStringLiteral(":/assets/quran/en_translation_0.json")));
    QVERIFY(!QFile::exists(QStringLiteral(":/assets/quran/en_translation_115.json")));
}

// The class with Q_OBJECT is declared in a .cpp file, so its moc code has to be included after it,
// as below; without that the program does not link.
SUMAVEL_TEST_GUILESS_MAIN(TestAppDatabase)
#include "tst_app_database.moc"
