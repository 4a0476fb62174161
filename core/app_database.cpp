#include "app_database.h"

#include "base/atomic_file.h"
#include "platform/app_directories.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtEndian>

namespace {

const QString kConnection = QStringLiteral("sumavel_content");
AppDatabase *s_instance = nullptr;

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
        qWarning().noquote() << "AppDatabase: cannot make" << path << "writable";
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
// never replaces an earlier one; returns that name.
QString moveAside(const QString &path)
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
    for (const QString &suffix : suffixes) {
        if (QFile::exists(path + suffix) && !QFile::rename(path + suffix, aside + suffix) && !QFile::remove(path + suffix))
            fail(QStringLiteral("cannot move the unreadable copy %1 aside").arg(path + suffix));
    }
    return aside;
}

void closeConnection()
{
    {
        QSqlDatabase db = QSqlDatabase::database(kConnection, false);
        if (db.isValid())
            db.close();
    }
    QSqlDatabase::removeDatabase(kConnection);
}

enum class OpenResult { Opened, Damaged };

// Opens the file and checks its structure. Damaged: the file is truncated
// or not a database (`problem` says why). Other failures (driver missing,
// permissions, a locked file) throw, leaving the file as it is.
OpenResult openChecked(const QString &path, QSqlDatabase &db, QString &problem)
{
    problem = headerProblem(path);
    if (!problem.isEmpty())
        return OpenResult::Damaged;
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")))
        fail(QStringLiteral("the QSQLITE driver is not available"));
    closeConnection();
    db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kConnection);
    db.setDatabaseName(path);
    if (!db.open()) {
        const QString text = sqlErrorText(db.lastError());
        db = QSqlDatabase();
        closeConnection();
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
    closeConnection();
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

} // namespace

QCoro::Task<AppDatabase *> AppDatabase::instance()
{
    if (s_instance)
        co_return s_instance;

    const QString path = QDir(AppDirectories::instance().documentsDir()).filePath(fileName());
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
        qWarning().noquote() << "AppDatabase: unreadable copy" << path << "(" + problem + ")"
                             << "moved aside to" << aside + QStringLiteral(", copying the asset again");
        copyAsset(path);
        if (openChecked(path, db, problem) == OpenResult::Damaged)
            fail(QStringLiteral("the asset copy %1 is unreadable: %2").arg(path, problem));
    }
    s_instance = new AppDatabase(path, db);
    co_return s_instance;
}

void AppDatabase::closeInstance()
{
    delete s_instance;
    s_instance = nullptr;
    closeConnection();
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
