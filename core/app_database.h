#pragma once

#include <QList>
#include <QPair>
#include <QSqlDatabase>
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
// transliteration, chapters, kalimas) that also keeps the user's zakat
// records. It lives as "nuravel.sqlite3" in the documents directory,
// copied from the asset the first time it is needed; one handle is opened
// per process and kept for its life.
//
// The copy is written to a temporary name and renamed into place only when
// complete, and is writable by the user. A copy that is truncated or not a
// database (an interrupted copy of an earlier version, a damaged disk) is
// moved aside as "nuravel.sqlite3.unreadable-<UTC time>" (each damaged copy
// under its own name) and copied again from the asset, instead of failing
// on every start. A readable copy is never
// replaced, so the zakat records survive updates of the asset.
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

    // The opened database; copies the asset first when there is no copy.
    // The work is done without suspending, so callers that ask at the same
    // time share one opening and the file is copied only once. A failure
    // throws DatabaseError and caches nothing: the next call tries again.
    static QCoro::Task<AppDatabase *> instance();
    // Closes the process's handle; the next instance() opens the file again
    // (used at exit and by tests that simulate a new start).
    static void closeInstance();

    QString path() const { return m_path; }
    QSqlDatabase connection() const { return m_db; }

    // Rows of a query, each a map from column name to value (NULL is an
    // invalid QVariant).
    QList<Row> query(const QString &sql, const QVariantList &args = {}) const;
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
