#include "app_database.h"
#include "base/log_categories.h"

#include "base/atomic_file.h"
#include "platform/app_directories.h"
#include "prefs.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtEndian>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>

namespace {

const QString kConnection = QStringLiteral("sumavel_content");
const QString kUserConnection = QStringLiteral("sumavel_user");
const QString kSourceConnection = QStringLiteral("sumavel_user_source");
const QString kBuildConnection = QStringLiteral("sumavel_user_build");
AppDatabase *s_instance = nullptr;
AppDatabase *s_user = nullptr;
// Set by earlier versions: records were lost, their number not kept.
const QString kNoticeKey = QStringLiteral("UserData_Unreadable_Notice");
// The number of the user's records a repair lost and the user has not been
// told of yet; -1 when some were lost and their number is not known.
const QString kLostKey = QStringLiteral("UserData_Unrecovered_Records");

// The zakat table as it first shipped; the columns added later
// (AppDatabase::zakatLaterColumns) are added at every opening when missing.
const QString kZakatSchema = QStringLiteral(
    "CREATE TABLE IF NOT EXISTS zakat (zakat_id INTEGER PRIMARY KEY AUTOINCREMENT, zakat_amount TEXT, "
    "total_assets TEXT, cash_in_hands TEXT, cash_in_bank_accounts TEXT, cash_in_business_accounts TEXT, "
    "gold_value TEXT, silver_value TEXT, precious_stones TEXT, zakat_properties TEXT, rent_income TEXT, "
    "shares_mutual_funds TEXT, other_investments TEXT, loan_to_family_friends TEXT, pension_income TEXT, "
    "other_assets TEXT, car_payment TEXT, loan_payment TEXT, home_payment TEXT, credit_card_payment TEXT, "
    "debt_to_family_others TEXT, time_stamp TEXT)");

// SQLite's result codes for a damaged file and for a file that is not a
// database (primary codes; extended codes keep them in the low byte).
constexpr int kSqliteCorrupt = 11;
constexpr int kSqliteNotADb = 26;

[[noreturn]] void fail(const QString &what)
{
    throw DatabaseError((QStringLiteral("AppDatabase: ") + what).toStdString());
}

QString sqlErrorText(const QSqlError &error)
{
    return error.text().isEmpty() ? QStringLiteral("unknown error") : error.text();
}

bool isDamageError(const QSqlError &error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok) & 0xff;
    return ok && (code == kSqliteCorrupt || code == kSqliteNotADb);
}

bool hasRecoveryFiles(const QString &path)
{
    for (const char *suffix : {"-journal", "-wal"}) {
        const QFileInfo info(path + QLatin1String(suffix));
        if (info.exists() && info.size() > 0)
            return true;
    }
    return false;
}

// Checks the 100-byte SQLite header against the file's size. Empty when the
// file looks complete, else what is wrong. With a rollback journal or a
// write-ahead log beside it the size can legitimately differ until SQLite
// has recovered it, so only the header itself is checked then.
QString headerProblem(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {}; // reported by the open that follows
    const QByteArray header = file.read(100);
    if (header.size() < 100 || !header.startsWith(QByteArrayLiteral("SQLite format 3\0")))
        return QStringLiteral("not an SQLite database (%1 bytes)").arg(file.size());
    const auto *bytes = reinterpret_cast<const uchar *>(header.constData());
    qint64 pageSize = qFromBigEndian<quint16>(bytes + 16);
    if (pageSize == 1)
        pageSize = 65536;
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0)
        return QStringLiteral("invalid page size %1").arg(pageSize);
    if (hasRecoveryFiles(path))
        return {};
    const quint32 changeCounter = qFromBigEndian<quint32>(bytes + 24);
    const quint32 pageCount = qFromBigEndian<quint32>(bytes + 28);
    const quint32 validFor = qFromBigEndian<quint32>(bytes + 92);
    const qint64 size = file.size();
    if (pageCount > 0 && validFor == changeCounter && size < pageCount * pageSize)
        return QStringLiteral("truncated (%1 of %2 bytes)").arg(size).arg(pageCount * pageSize);
    if (size % pageSize != 0)
        return QStringLiteral("size %1 is not a whole number of pages").arg(size);
    return {};
}

void makeWritable(const QString &path)
{
    const QFileDevice::Permissions perms = QFile::permissions(path);
    const QFileDevice::Permissions wanted = QFileDevice::ReadOwner | QFileDevice::WriteOwner
        | QFileDevice::ReadUser | QFileDevice::WriteUser;
    if ((perms & wanted) == wanted)
        return;
    if (!QFile::setPermissions(path, perms | wanted))
        qCWarning(lcData).noquote() << "AppDatabase: cannot make" << path << "writable";
}

// Writes the asset to a temporary file beside `path`, flushed to storage,
// and renames it into place only when complete.
void copyAsset(const QString &path)
{
    QFile asset(AppDatabase::assetPath());
    if (!asset.open(QIODevice::ReadOnly))
        fail(QStringLiteral("cannot read the asset %1: %2").arg(asset.fileName(), asset.errorString()));
    const QByteArray bytes = asset.readAll();
    if (bytes.isEmpty())
        fail(QStringLiteral("the asset %1 is empty").arg(asset.fileName()));
    QString error;
    if (!AtomicFile::write(path, bytes, &error))
        fail(error);
    // Files read from resources report themselves read-only; the copy holds
    // the user's records and must stay writable.
    makeWritable(path);
}

// Moves an unreadable copy, with any journal of it, out of the way so that
// a fresh copy never meets the old file's journal. Each copy moved aside
// keeps its own name with the time it was found, so a later damaged copy
// never replaces an earlier one; returns that name. With copyFile the file
// itself is copied rather than moved, so that its path never goes missing
// (its journals are moved all the same).
QString moveAside(const QString &path, bool copyFile = false)
{
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QStringList suffixes = {QString(), QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")};
    auto taken = [&](const QString &aside) {
        for (const QString &suffix : suffixes)
            if (QFile::exists(aside + suffix))
                return true;
        return false;
    };
    QString aside = path + QStringLiteral(".unreadable-") + stamp;
    for (int n = 2; taken(aside); ++n)
        aside = path + QStringLiteral(".unreadable-") + stamp + QLatin1Char('-') + QString::number(n);
    if (copyFile && !QFile::copy(path, aside))
        fail(QStringLiteral("cannot keep the unreadable copy %1 aside").arg(path));
    for (const QString &suffix : suffixes) {
        if (copyFile && suffix.isEmpty())
            continue;
        if (QFile::exists(path + suffix) && !QFile::rename(path + suffix, aside + suffix) && !QFile::remove(path + suffix))
            fail(QStringLiteral("cannot move the unreadable copy %1 aside").arg(path + suffix));
    }
    return aside;
}

void closeConnection(const QString &name = kConnection)
{
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (db.isValid())
            db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

enum class OpenResult { Opened, Damaged };

// Opens the file and checks its structure. Damaged: the file is truncated
// or not a database (`problem` says why). Other failures (driver missing,
// permissions, a locked file) throw, leaving the file as it is.
OpenResult openChecked(const QString &path, QSqlDatabase &db, QString &problem, const QString &connection = kConnection)
{
    problem = headerProblem(path);
    if (!problem.isEmpty())
        return OpenResult::Damaged;
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")))
        fail(QStringLiteral("the QSQLITE driver is not available"));
    closeConnection(connection);
    db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    db.setDatabaseName(path);
    if (!db.open()) {
        const QString text = sqlErrorText(db.lastError());
        db = QSqlDatabase();
        closeConnection(connection);
        fail(QStringLiteral("cannot open %1: %2").arg(path, text));
    }
    QString failure;
    bool damaged = false;
    {
        QSqlQuery check(db);
        if (!check.exec(QStringLiteral("PRAGMA quick_check(1)"))) {
            damaged = isDamageError(check.lastError());
            failure = sqlErrorText(check.lastError());
        } else if (!check.next() || check.value(0).toString() != QLatin1String("ok")) {
            damaged = true;
            failure = check.isValid() ? check.value(0).toString() : QStringLiteral("no check result");
        }
    }
    if (failure.isEmpty())
        return OpenResult::Opened;
    db = QSqlDatabase();
    closeConnection(connection);
    if (!damaged)
        fail(QStringLiteral("cannot read %1: %2").arg(path, failure));
    problem = failure.simplified(); // quick_check reports on several lines
    return OpenResult::Damaged;
}

QString quoted(const QString &identifier)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!plain.match(identifier).hasMatch())
        fail(QStringLiteral("invalid identifier \"%1\"").arg(identifier));
    return QLatin1Char('"') + identifier + QLatin1Char('"');
}

QSqlQuery run(const QSqlDatabase &db, const QString &sql, const QVariantList &args)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        fail(QStringLiteral("cannot prepare \"%1\": %2").arg(sql, sqlErrorText(q.lastError())));
    for (const QVariant &arg : args)
        q.addBindValue(arg);
    if (!q.exec())
        fail(QStringLiteral("\"%1\" failed: %2").arg(sql, sqlErrorText(q.lastError())));
    return q;
}

const char *conflictClause(AppDatabase::Conflict conflict)
{
    switch (conflict) {
    case AppDatabase::Conflict::Rollback: return "ROLLBACK";
    case AppDatabase::Conflict::Abort: return "ABORT";
    case AppDatabase::Conflict::Fail: return "FAIL";
    case AppDatabase::Conflict::Ignore: return "IGNORE";
    case AppDatabase::Conflict::Replace: return "REPLACE";
    }
    return "ABORT";
}


// Any name from a schema, quoted for SQL.
QString quotedAny(const QString &identifier)
{
    QString inner = identifier;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

// What a salvage could not read, one entry per table (or the whole file),
// and how many records of the user's were lost (-1: not known, the file is
// no database at all or a table could not be read).
struct Salvage
{
    qint64 rows = 0;
    qint64 lostRecords = 0;
    bool lostUnknown = false;
    QStringList lost;
};

// Copies one table's rows from source to target, in row id order. A scan
// runs while the table reads; where it stops on damage, the ids that follow
// are looked up one by one until a row reads again, and the scan goes on
// from there. The ids passed over that way are records lost to the damage
// (ids the user had deleted there cannot be told apart from them and are
// counted too); the gaps a clean scan steps over are deleted records. A
// zakat row whose values fail their checks (AppDatabase::zakatValueProblem)
// is damaged as well: it is not copied and counted as lost, so that no
// garbled amount is ever shown as a number. The damaged file itself is kept
// aside by the caller.
void copyRows(const QSqlDatabase &source, QSqlDatabase &target, const QString &table, Salvage &result)
{
    QStringList columns;
    {
        QSqlQuery info(source);
        if (info.exec(QStringLiteral("PRAGMA table_info(%1)").arg(quotedAny(table))))
            while (info.next())
                columns << info.value(1).toString();
    }
    if (columns.isEmpty()) {
        result.lost << QStringLiteral("table %1: its columns").arg(table);
        result.lostUnknown = true;
        return;
    }
    QStringList names, marks;
    for (const QString &column : columns) {
        names << quotedAny(column);
        marks << QStringLiteral("?");
    }
    const QString select = QStringLiteral("SELECT rowid, %1 FROM %2").arg(names.join(QLatin1Char(',')), quotedAny(table));
    QSqlQuery insert(target);
    if (!insert.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(quotedAny(table), names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))))) {
        result.lost << QStringLiteral("table %1: %2").arg(table, sqlErrorText(insert.lastError()));
        result.lostUnknown = true;
        return;
    }
    const bool checked = table == QLatin1String("zakat");
    qint64 failedInserts = 0;
    qint64 damagedValues = 0;
    QStringList damagedIds;
    QVariantList values;
    const auto copy = [&](const QSqlQuery &row) {
        values.clear();
        for (int i = 0; i < columns.size(); ++i)
            values << (row.isNull(i + 1) ? QVariant() : row.value(i + 1));
        if (checked) {
            if (const QString problem = AppDatabase::zakatValueProblem(columns, values); !problem.isEmpty()) {
                ++damagedValues;
                if (damagedIds.size() < 10)
                    damagedIds << row.value(0).toString() + QStringLiteral(" (") + problem + QLatin1Char(')');
                return;
            }
        }
        for (int i = 0; i < columns.size(); ++i)
            insert.bindValue(i, values[i]);
        if (insert.exec())
            ++result.rows;
        else
            ++failedInserts;
    };

    // The highest id the file tells, for the lookups past damage.
    std::optional<qint64> upper;
    bool upperKnown = false;
    const auto highest = [&]() -> std::optional<qint64> {
        if (upperKnown)
            return upper;
        upperKnown = true;
        QSqlQuery max(source);
        if (max.exec(QStringLiteral("SELECT max(rowid) FROM %1").arg(quotedAny(table))) && max.next()
            && !max.value(0).isNull())
            upper = max.value(0).toLongLong();
        QSqlQuery seq(source);
        if (seq.prepare(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?"))) {
            seq.addBindValue(table);
            if (seq.exec() && seq.next() && !seq.value(0).isNull())
                upper = std::max(upper.value_or(0), seq.value(0).toLongLong());
        }
        return upper;
    };

    // Bounded, so a damaged number never keeps the start waiting.
    constexpr qint64 kMaxLookups = 1000000;
    qint64 lookups = 0;
    qint64 unreadable = 0; // ids passed over at damage
    QString beyond;
    qint64 last = 0; // the last id read
    bool started = false;
    QSqlQuery one(source);
    one.setForwardOnly(true);
    const bool prepared = one.prepare(select + QStringLiteral(" WHERE rowid = ?"));
    for (;;) {
        bool complete = false;
        {
            QSqlQuery scan(source);
            scan.setForwardOnly(true);
            bool ran = false;
            if (!started) {
                ran = scan.exec(select + QStringLiteral(" ORDER BY rowid"));
            } else if (scan.prepare(select + QStringLiteral(" WHERE rowid > ? ORDER BY rowid"))) {
                scan.addBindValue(last);
                ran = scan.exec();
            }
            if (ran) {
                while (scan.next()) {
                    last = scan.value(0).toLongLong();
                    copy(scan);
                }
                complete = !scan.lastError().isValid();
            }
        }
        started = true;
        if (complete)
            break;
        // Damage past `last`: one id at a time until a row reads again.
        const std::optional<qint64> end = highest();
        if (!end) {
            beyond = QStringLiteral(", and any row past id %1").arg(last);
            result.lostUnknown = true;
            break;
        }
        bool found = false;
        qint64 id = last + 1;
        for (; prepared && id <= *end && lookups < kMaxLookups; ++id, ++lookups) {
            one.bindValue(0, id);
            if (one.exec() && one.next()) {
                found = true;
                break;
            }
            one.finish();
            ++unreadable;
        }
        if (found) {
            last = id;
            copy(one);
            one.finish();
            continue; // the scan goes on past the row found
        }
        if (!prepared || id <= *end) {
            beyond = QStringLiteral(", and any row past id %1").arg(id - 1);
            result.lostUnknown = true;
        }
        break;
    }
    const qint64 lost = unreadable + failedInserts + damagedValues;
    result.lostRecords += lost;
    if (lost > 0 || !beyond.isEmpty()) {
        QString text = QStringLiteral("table %1: %2 rows%3").arg(table).arg(lost).arg(beyond);
        if (damagedValues > 0)
            text += QStringLiteral(" (%1 of them with damaged values: %2)")
                        .arg(damagedValues)
                        .arg(damagedIds.join(QStringLiteral(", ")));
        result.lost << text;
    }
}

// Reads the tables of source (only those in `only`, when given) into the
// open target: schema, rows, indexes and AUTOINCREMENT counters. Throws
// only when the source cannot be opened at all (not when it is damaged).
void salvageInto(const QString &sourcePath, QSqlDatabase &target, const QStringList &only, Salvage &result)
{
    {
        QFile file(sourcePath);
        if (!file.open(QIODevice::ReadOnly))
            fail(QStringLiteral("cannot read %1: %2").arg(sourcePath, file.errorString()));
        if (!file.read(16).startsWith(QByteArrayLiteral("SQLite format 3"))) {
            result.lost << QStringLiteral("the whole file (not an SQLite database)");
            result.lostUnknown = true;
            return;
        }
    }
    closeConnection(kSourceConnection);
    {
        QSqlDatabase source = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kSourceConnection);
        source.setDatabaseName(sourcePath);
        if (!source.open()) {
            const QString text = sqlErrorText(source.lastError());
            source = QSqlDatabase();
            closeConnection(kSourceConnection);
            fail(QStringLiteral("cannot open %1: %2").arg(sourcePath, text));
        }
        struct Entry
        {
            QString type, name, table, sql;
        };
        QList<Entry> schema;
        {
            QSqlQuery master(source);
            master.setForwardOnly(true);
            if (master.exec(QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master"))) {
                while (master.next())
                    schema.append({master.value(0).toString(), master.value(1).toString(), master.value(2).toString(),
                                   master.value(3).toString()});
            }
            if (!master.isActive() || master.lastError().isValid()) {
                result.lost << QStringLiteral("the list of tables: ") + sqlErrorText(master.lastError());
                result.lostUnknown = true;
            }
        }
        QStringList copied;
        for (const Entry &entry : schema) {
            if (entry.type != QLatin1String("table") || entry.name.startsWith(QLatin1String("sqlite_"))
                || (!only.isEmpty() && !only.contains(entry.name)))
                continue;
            QSqlQuery create(target);
            if (!create.exec(entry.sql)) {
                result.lost << QStringLiteral("table %1: %2").arg(entry.name, sqlErrorText(create.lastError()));
                result.lostUnknown = true;
                continue;
            }
            copyRows(source, target, entry.name, result);
            copied << entry.name;
        }
        for (const Entry &entry : schema) {
            if (entry.type == QLatin1String("index") && !entry.sql.isEmpty() && copied.contains(entry.table)) {
                QSqlQuery index(target);
                index.exec(entry.sql); // a missing index only costs speed
            }
        }
        // The AUTOINCREMENT counters, so that no id is ever given twice.
        QSqlQuery sequences(source);
        if (!copied.isEmpty() && sequences.exec(QStringLiteral("SELECT name, seq FROM sqlite_sequence"))) {
            while (sequences.next()) {
                const QString name = sequences.value(0).toString();
                if (!copied.contains(name))
                    continue;
                QSqlQuery set(target);
                set.prepare(QStringLiteral("UPDATE sqlite_sequence SET seq = max(seq, ?) WHERE name = ?"));
                set.addBindValue(sequences.value(1));
                set.addBindValue(name);
                if (set.exec() && set.numRowsAffected() == 0) {
                    set.prepare(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)"));
                    set.addBindValue(name);
                    set.addBindValue(sequences.value(1));
                    set.exec();
                }
            }
        }
    }
    closeConnection(kSourceConnection);
}

void removeWithJournals(const QString &path)
{
    for (const char *suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
}

// Builds a user database in a temporary file beside `path` from the tables
// of `sourcePath` (all of them, or only those in `only`), with the tables
// the application needs, and returns the temporary file's path.
QString buildUserDatabase(const QString &path, const QString &sourcePath, const QStringList &only, Salvage &result)
{
    const QString temp = path + QStringLiteral(".new");
    removeWithJournals(temp); // left by an interrupted build: done again
    if (!AtomicFile::makePrivate(temp))
        fail(QStringLiteral("cannot create %1").arg(temp));
    closeConnection(kBuildConnection);
    {
        QSqlDatabase target = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kBuildConnection);
        target.setDatabaseName(temp);
        if (!target.open()) {
            const QString text = sqlErrorText(target.lastError());
            target = QSqlDatabase();
            closeConnection(kBuildConnection);
            fail(QStringLiteral("cannot open %1: %2").arg(temp, text));
        }
        try {
            run(target, QStringLiteral("BEGIN"), {});
            if (!sourcePath.isEmpty())
                salvageInto(sourcePath, target, only, result);
            run(target, kZakatSchema, {});
            run(target, QStringLiteral("COMMIT"), {});
        } catch (...) {
            target.close();
            target = QSqlDatabase();
            closeConnection(kBuildConnection);
            removeWithJournals(temp);
            throw;
        }
        target.close();
    }
    closeConnection(kBuildConnection);
    return temp;
}

// Puts a finished build in place of `path` in one step (an existing file is
// replaced atomically, so the path never goes missing).
void commitBuild(const QString &temp, const QString &path)
{
    if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(path).constData()) != 0)
        fail(QStringLiteral("cannot move %1 into place: %2").arg(temp, QString::fromLocal8Bit(std::strerror(errno))));
}

// Keeps for the user how many records were lost, added to any count not
// yet told (a number not known makes the whole count unknown).
void noteUnreadable(const QString &what, const Salvage &result)
{
    qCWarning(lcData).noquote() << "AppDatabase: user data could not all be read from" << what + ":"
                         << result.lost.join(QStringLiteral("; ")) << "-" << result.rows << "rows kept,"
                         << (result.lostUnknown ? QStringLiteral("records lost: unknown")
                                                : QStringLiteral("records lost: %1").arg(result.lostRecords));
    Prefs &prefs = Prefs::instance();
    const int before = prefs.getInt(kLostKey).value_or(0);
    const bool unknown = result.lostUnknown || before < 0 || prefs.getBool(kNoticeKey).value_or(false);
    prefs.remove(kNoticeKey);
    const qint64 total = qint64(before) + result.lostRecords;
    prefs.setInt(kLostKey, unknown ? -1 : int(std::min<qint64>(total, std::numeric_limits<int>::max())));
    prefs.flush();
}

// Moves the user's tables out of an earlier version's content copy, once.
void migrateUserTables(const QString &userPath, const QString &contentPath)
{
    Salvage result;
    const QString temp = buildUserDatabase(userPath, contentPath, AppDatabase::userTables(), result);
    commitBuild(temp, userPath);
    if (!result.lost.isEmpty()) {
        // A copy that is no database at all held no records to lose (an
        // interrupted copy of the asset).
        if (result.lost.size() == 1 && result.lost.first().startsWith(QLatin1String("the whole file")))
            qCInfo(lcData).noquote() << "AppDatabase: no user records in" << contentPath << "(not an SQLite database)";
        else
            noteUnreadable(contentPath, result);
    }
    qCInfo(lcData).noquote() << "AppDatabase: user records moved to" << userPath << "(" << result.rows << "rows )";
}

// The zakat columns the file lacks (all of them when it has no table).
QStringList missingZakatColumns(const QSqlDatabase &db)
{
    QSet<QString> columns;
    QSqlQuery info = run(db, QStringLiteral("PRAGMA table_info(zakat)"), {});
    while (info.next())
        columns.insert(info.value(QStringLiteral("name")).toString());
    QStringList missing;
    if (columns.isEmpty())
        missing << QStringLiteral("zakat");
    for (const auto &later : AppDatabase::zakatLaterColumns())
        if (!columns.contains(later.first))
            missing << later.first;
    return missing;
}

// Brings the user database to the current schema. An up-to-date file is
// only read; otherwise the work runs under the write lock and looks again
// there, so that two processes opening an old file at once add each column
// once. The rows stay as they are; new columns take their defaults.
void upgradeUserSchema(const QSqlDatabase &db)
{
    if (missingZakatColumns(db).isEmpty())
        return;
    run(db, QStringLiteral("BEGIN IMMEDIATE"), {});
    try {
        run(db, kZakatSchema, {});
        const QStringList missing = missingZakatColumns(db);
        for (const auto &[column, statement] : AppDatabase::zakatLaterColumns())
            if (missing.contains(column))
                run(db, statement, {});
        run(db, QStringLiteral("COMMIT"), {});
        qCInfo(lcData).noquote() << "AppDatabase: user database brought to the current schema, added:"
                                 << missing.join(QStringLiteral(", "));
    } catch (...) {
        QSqlQuery rollback(db);
        rollback.exec(QStringLiteral("ROLLBACK"));
        throw;
    }
}

QString userPathFor(const QString &contentPath)
{
    return QFileInfo(contentPath).absolutePath() + QLatin1Char('/') + AppDatabase::userFileName();
}

} // namespace

QCoro::Task<AppDatabase *> AppDatabase::instance()
{
    if (s_instance)
        co_return s_instance;

    const QString path = QDir(AppDirectories::instance().documentsDir()).filePath(fileName());
    const QString userPath = userPathFor(path);
    // The user's records leave an earlier version's copy before anything
    // may replace it.
    const bool migratedNow = !QFile::exists(userPath) && QFileInfo(path).isFile();
    if (migratedNow)
        migrateUserTables(userPath, path);
    const bool copiedNow = !QFile::exists(path);
    if (copiedNow)
        copyAsset(path);
    else
        makeWritable(path);

    QSqlDatabase db;
    QString problem;
    if (openChecked(path, db, problem) == OpenResult::Damaged) {
        if (copiedNow)
            fail(QStringLiteral("the asset copy %1 is unreadable: %2").arg(path, problem));
        const QString aside = moveAside(path);
        qCWarning(lcData).noquote() << "AppDatabase: unreadable copy" << path << "(" + problem + ")"
                             << "moved aside to" << aside + QStringLiteral(", copying the asset again");
        copyAsset(path);
        if (openChecked(path, db, problem) == OpenResult::Damaged)
            fail(QStringLiteral("the asset copy %1 is unreadable: %2").arg(path, problem));
    }
    s_instance = new AppDatabase(path, db);
    if (QFile::exists(userPath)) {
        // The records now live in the user database: the content copy keeps
        // none of its own (also after an interrupted move).
        try {
            for (const QString &table : userTables()) {
                const bool present = !s_instance
                                          ->query(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"),
                                                  {table})
                                          .isEmpty();
                if (present && !s_instance->query(QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(quoted(table))).isEmpty())
                    s_instance->execute(QStringLiteral("DELETE FROM %1").arg(quoted(table)));
            }
        } catch (const DatabaseError &error) {
            qCWarning(lcData).noquote() << error.what();
        }
    }
    co_return s_instance;
}

QCoro::Task<AppDatabase *> AppDatabase::userData()
{
    if (s_user)
        co_return s_user;
    const QString contentPath = QDir(AppDirectories::instance().documentsDir()).filePath(fileName());
    const QString path = userPathFor(contentPath);
    if (!QFile::exists(path)) {
        if (QFileInfo(contentPath).isFile()) {
            migrateUserTables(path, contentPath);
        } else {
            Salvage nothing;
            commitBuild(buildUserDatabase(path, QString(), {}, nothing), path);
        }
    }
    AtomicFile::makePrivate(path);
    QSqlDatabase db;
    QString problem;
    if (openChecked(path, db, problem, kUserConnection) == OpenResult::Damaged) {
        Salvage result;
        const QString temp = buildUserDatabase(path, path, {}, result);
        // The damaged file, with its journal, is kept; the salvage takes its
        // place in one step.
        const QString kept = moveAside(path, true);
        commitBuild(temp, path);
        qCWarning(lcData).noquote() << "AppDatabase: unreadable user database" << path << "(" + problem + ")"
                             << "moved aside to" << kept + QStringLiteral(", its readable rows kept (") + QString::number(result.rows)
                                    + QStringLiteral("), records lost: ")
                                    + (result.lostUnknown ? QStringLiteral("unknown") : QString::number(result.lostRecords));
        if (!result.lost.isEmpty())
            noteUnreadable(path, result);
        if (openChecked(path, db, problem, kUserConnection) == OpenResult::Damaged)
            fail(QStringLiteral("the repaired user database %1 is unreadable: %2").arg(path, problem));
    }
    try {
        upgradeUserSchema(db);
    } catch (...) {
        db = QSqlDatabase();
        closeConnection(kUserConnection);
        throw;
    }
    s_user = new AppDatabase(path, db);
    co_return s_user;
}

const QList<QPair<QString, QString>> &AppDatabase::zakatLaterColumns()
{
    static const QList<QPair<QString, QString>> columns = {
        {QStringLiteral("nisab_type"), QStringLiteral("ALTER TABLE zakat ADD COLUMN nisab_type INTEGER DEFAULT 0")},
        {QStringLiteral("price_per_gram"), QStringLiteral("ALTER TABLE zakat ADD COLUMN price_per_gram INTEGER DEFAULT 0")},
        {QStringLiteral("total_zakat_payable"),
         QStringLiteral("ALTER TABLE zakat ADD COLUMN total_zakat_payable TEXT DEFAULT '0'")},
        {QStringLiteral("zakat_threshold"), QStringLiteral("ALTER TABLE zakat ADD COLUMN zakat_threshold TEXT DEFAULT '0'")},
        {QStringLiteral("custom_rows_json"), QStringLiteral("ALTER TABLE zakat ADD COLUMN custom_rows_json TEXT DEFAULT ''")},
    };
    return columns;
}

qint64 AppDatabase::takeUnrecoveredRecords()
{
    Prefs &prefs = Prefs::instance();
    const bool notice = prefs.getBool(kNoticeKey).value_or(false);
    const std::optional<int> lost = prefs.getInt(kLostKey);
    if (!notice && !lost)
        return 0;
    prefs.remove(kNoticeKey);
    prefs.remove(kLostKey);
    prefs.flush();
    if (notice || *lost < 0)
        return -1;
    return *lost;
}

QString AppDatabase::zakatValueProblem(const QStringList &columns, const QVariantList &values)
{
    // The amounts are written as plain decimal texts in the C locale
    // ("1250", "31.25", "-40"); an absent one is empty or NULL.
    static const QRegularExpression decimal(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
    static const QSet<QString> amounts = [] {
        QSet<QString> set{QStringLiteral("zakat_amount"), QStringLiteral("total_assets"),
                          QStringLiteral("total_zakat_payable"), QStringLiteral("zakat_threshold")};
        for (const char *name : {"cash_in_hands", "cash_in_bank_accounts", "cash_in_business_accounts", "gold_value",
                                 "silver_value", "precious_stones", "zakat_properties", "rent_income",
                                 "shares_mutual_funds", "other_investments", "loan_to_family_friends",
                                 "pension_income", "other_assets", "car_payment", "loan_payment", "home_payment",
                                 "credit_card_payment", "debt_to_family_others"})
            set.insert(QLatin1String(name));
        return set;
    }();
    static const QSet<QString> integers = {QStringLiteral("zakat_id"), QStringLiteral("nisab_type"),
                                           QStringLiteral("price_per_gram")};
    for (qsizetype i = 0; i < columns.size() && i < values.size(); ++i) {
        const QString &column = columns[i];
        const QVariant &value = values[i];
        if (!value.isValid() || value.isNull())
            continue;
        if (amounts.contains(column)) {
            // A blob where a text belongs is damage too.
            const QString text = value.toString();
            if (value.typeId() == QMetaType::QByteArray || (!text.isEmpty() && !decimal.match(text).hasMatch()))
                return QStringLiteral("%1 is not a number").arg(column);
        } else if (integers.contains(column)) {
            bool ok = false;
            const qint64 number = value.toLongLong(&ok);
            const bool whole = value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int
                               || value.typeId() == QMetaType::ULongLong || value.typeId() == QMetaType::UInt
                               || (value.typeId() == QMetaType::QString && ok);
            if (!whole || (column == QLatin1String("zakat_id") && number <= 0))
                return QStringLiteral("%1 is not a whole number").arg(column);
        }
    }
    return {};
}

void AppDatabase::closeInstance()
{
    delete s_instance;
    s_instance = nullptr;
    closeConnection();
    delete s_user;
    s_user = nullptr;
    closeConnection(kUserConnection);
}

AppDatabase::~AppDatabase()
{
    m_db.close();
    m_db = QSqlDatabase();
}

QList<AppDatabase::Row> AppDatabase::query(const QString &sql, const QVariantList &args) const
{
    QSqlQuery q = run(m_db, sql, args);
    QList<Row> rows;
    while (q.next()) {
        const QSqlRecord record = q.record();
        Row row;
        for (int i = 0; i < record.count(); ++i)
            row.insert(record.fieldName(i), record.isNull(i) ? QVariant() : record.value(i));
        rows.append(row);
    }
    return rows;
}

void AppDatabase::visit(const QString &sql, const QVariantList &args,
                        const std::function<void(const QStringList &)> &columns,
                        const std::function<void(const QSqlQuery &)> &row) const
{
    QSqlQuery q = run(m_db, sql, args);
    const QSqlRecord record = q.record();
    QStringList names;
    names.reserve(record.count());
    for (int i = 0; i < record.count(); ++i)
        names << record.fieldName(i);
    columns(names);
    while (q.next())
        row(q);
}

void AppDatabase::execute(const QString &sql, const QVariantList &args)
{
    run(m_db, sql, args);
}

qint64 AppDatabase::insert(const QString &table, const Values &values, Conflict conflict)
{
    QString sql = QStringLiteral("INSERT OR %1 INTO %2").arg(QLatin1String(conflictClause(conflict)), quoted(table));
    QVariantList args;
    if (values.isEmpty()) {
        sql += QStringLiteral(" DEFAULT VALUES");
    } else {
        QStringList columns, marks;
        for (const auto &[column, value] : values) {
            columns << quoted(column);
            marks << QStringLiteral("?");
            args << value;
        }
        sql += QStringLiteral(" (%1) VALUES (%2)").arg(columns.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    }
    return run(m_db, sql, args).lastInsertId().toLongLong();
}

int AppDatabase::update(const QString &table, const Values &values, const QString &where, const QVariantList &whereArgs)
{
    if (values.isEmpty())
        fail(QStringLiteral("update of %1 without values").arg(table));
    QStringList sets;
    QVariantList args;
    for (const auto &[column, value] : values) {
        sets << quoted(column) + QStringLiteral("=?");
        args << value;
    }
    QString sql = QStringLiteral("UPDATE %1 SET %2").arg(quoted(table), sets.join(QLatin1Char(',')));
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    return run(m_db, sql, args + whereArgs).numRowsAffected();
}

int AppDatabase::rawDelete(const QString &sql, const QVariantList &args)
{
    return run(m_db, sql, args).numRowsAffected();
}
