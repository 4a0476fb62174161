#pragma once

#include <functional>
#include <QSqlQuery>

#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QStringList>
#include <QString>
#include <QVariant>
#include <qcoro/qcorotask.h>
#include <stdexcept>

// A failed database step: opening, copying the asset, or a statement.
// Its text starts with "AppDatabase: ".
class DatabaseError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The content database shipped with the application (Quran text,
// transliteration, chapters, kalimas). It lives as "nuravel.sqlite3" in the
// documents directory, copied from the asset the first time it is needed;
// one handle is opened per process and kept for its life.
//
// The user's own records (the zakat table) live apart, in the user
// database "user_data.sqlite3" beside it (userData()), so that replacing a
// damaged content copy never touches them. Earlier versions kept them in
// the content copy: the first opening of either database builds the user
// database from the tables the content copy holds (row by row past damaged
// pages) in a temporary file that is renamed into place when complete, so
// an interrupted move is simply done again and a finished one never runs
// twice. The copies left in the content file are then emptied.
//
// A damaged user database is not replaced by an empty one: each table is
// read into a fresh file (row by row where whole reads fail), the damaged
// file is kept aside as "user_data.sqlite3.unreadable-<UTC time>", and when
// anything could not be read the user is told how many records were lost
// (takeUnrecoveredRecords). A zakat row whose values fail their checks
// (zakatValueProblem) counts as lost: it stays only in the file kept aside.
//
// The copy is written to a temporary name and renamed into place only when
// complete, and is writable by the user. A copy that is truncated or not a
// database (an interrupted copy of an earlier version, a damaged disk) is
// moved aside as "nuravel.sqlite3.unreadable-<UTC time>" (each damaged copy
// under its own name) and copied again from the asset, instead of failing
// on every start. A readable copy is never
// replaced.
//
// Every statement is prepared and takes its values as bound arguments;
// table and column names given to insert and update must be plain
// identifiers. Failures throw DatabaseError and reach the caller.
class AppDatabase
{
public:
    enum class Conflict { Rollback, Abort, Fail, Ignore, Replace };
    using Row = QVariantMap;
    // Column/value pairs in the order they are written.
    using Values = QList<QPair<QString, QVariant>>;

    static QString fileName() { return QStringLiteral("nuravel.sqlite3"); }
    static QString assetPath() { return QStringLiteral(":/assets/data/nuravel.sqlite3"); }
    static QString userFileName() { return QStringLiteral("user_data.sqlite3"); }
    // The tables of the content copy that hold the user's records.
    static QStringList userTables() { return {QStringLiteral("zakat")}; }
    // The columns the zakat table gained after it first shipped, in order,
    // each with the statement that adds it. userData() adds the missing
    // ones before anyone reads or writes, whichever screen or process opens
    // the file first.
    static const QList<QPair<QString, QString>> &zakatLaterColumns();

    // The opened database; copies the asset first when there is no copy.
    // The work is done without suspending, so callers that ask at the same
    // time share one opening and the file is copied only once. A failure
    // throws DatabaseError and caches nothing: the next call tries again.
    static QCoro::Task<AppDatabase *> instance();
    // The opened user database, built or repaired first when needed and
    // brought to the current schema. The same rules: no suspension,
    // failures throw DatabaseError, nothing is cached on failure.
    static QCoro::Task<AppDatabase *> userData();
    // Closes the process's handles; the next instance() or userData() opens
    // the file again (used at exit and by tests that simulate a new start).
    static void closeInstance();
    // The number of the user's records a repair of user data could not
    // recover (unreadable rows, and rows whose values fail their checks),
    // once: 0 when there is nothing to tell, -1 when records were lost but
    // their number is not known (the whole file was unreadable). The count
    // is kept in the preferences until asked for, so a later start still
    // tells the user, and repairs add up until then.
    static qint64 takeUnrecoveredRecords();
    // Why the values of a zakat row (column names and values in the same
    // order) cannot be the ones the app wrote: an amount that is not a plain
    // decimal text, an id or count that is not a whole number. Empty when
    // they pass. A row that fails is treated as damaged: never shown as
    // numbers, and not carried over by a repair.
    static QString zakatValueProblem(const QStringList &columns, const QVariantList &values);

    QString path() const { return m_path; }
    QSqlDatabase connection() const { return m_db; }

    // Rows of a query, each a map from column name to value (NULL is an
    // invalid QVariant).
    QList<Row> query(const QString &sql, const QVariantList &args = {}) const;
    // The same rows handed one by one to `row`, positioned on the query, for
    // readers that build their own records (no map per row); `columns` comes
    // first, once, with the column names in order.
    void visit(const QString &sql, const QVariantList &args, const std::function<void(const QStringList &)> &columns,
               const std::function<void(const QSqlQuery &)> &row) const;
    // Runs a statement that yields no rows (ALTER TABLE, PRAGMA ...).
    void execute(const QString &sql, const QVariantList &args = {});
    // Inserts one row; returns its rowid.
    qint64 insert(const QString &table, const Values &values, Conflict conflict = Conflict::Abort);
    // Updates the rows matching `where` (with its own '?' placeholders);
    // returns the number of rows changed.
    int update(const QString &table, const Values &values, const QString &where, const QVariantList &whereArgs = {});
    // Runs a DELETE statement; returns the number of rows removed.
    int rawDelete(const QString &sql, const QVariantList &args = {});

private:
    AppDatabase(const QString &path, const QSqlDatabase &db) : m_path(path), m_db(db) {}
    ~AppDatabase();
    AppDatabase(const AppDatabase &) = delete;
    AppDatabase &operator=(const AppDatabase &) = delete;

    QString m_path;
    QSqlDatabase m_db;
};
