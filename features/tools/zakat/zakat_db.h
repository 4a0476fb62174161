#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>
#include <array>
#include <memory>
#include <qcoro/qcorotask.h>

// One row of the zakat table: what the list shows, typed, and every column's
// value as stored (NULL is an invalid QVariant), by position; the column
// names are shared by all the rows of one read.
struct ZakatRecord
{
    QVariant zakatId;
    QString totalAssets;
    QString zakatAmount;
    QString timeStamp;
    QVariantList values;
    std::shared_ptr<const QStringList> columns;
    // A value fails its check (AppDatabase::zakatValueProblem): the record
    // is shown as damaged, never with its amounts.
    bool damaged = false;

    // The stored value of a column by name; invalid for an unknown column.
    QVariant value(const QString &column) const;
    // Column name to value, as the edit form takes a record.
    QVariantMap toMap() const;
};

// The saved zakat calculations: rows of the table "zakat" in the user
// database (AppDatabase::userData), apart from the shipped content. No
// state of its own; every call awaits the one
// opened database and runs fixed SQL with bound values. Failures
// (DatabaseError) reach the caller.
class ZakatDb
{
public:
    // The 18 amount columns in table order (13 assets, then 5 liabilities).
    static const std::array<QString, 18> &amountColumns();

    // "SELECT * FROM zakat", rows in the order the database returns them.
    static QCoro::Task<QList<ZakatRecord>> selectZakats();
    // One new row (conflict rule ABORT); yields its id.
    static QCoro::Task<qint64> insert(QString customRowsJson, int nisabType, qint64 pricePerGram, QString timeStamp,
                                      QString totalText, QList<qint64> amounts, QString zakatText);
    // Writes the same values over the row with this id; an unknown id
    // changes nothing. Yields the number of rows changed.
    static QCoro::Task<int> update(QString customRowsJson, int nisabType, qint64 pricePerGram, QString timeStamp,
                                   QString totalText, QList<qint64> amounts, QString zakatText, qint64 zakatId);
    // "DELETE FROM zakat WHERE zakat_id=?"; yields the rows removed.
    static QCoro::Task<int> remove(qint64 zakatId);
    // Adds the columns introduced after the table first shipped (nisab
    // type, price per gram, payable, threshold, custom rows), each only when
    // missing; an up-to-date table runs no statement.
    static QCoro::Task<void> checkAndMigrateDatabase();

    // The column/value pairs insert and update write, in this order:
    // zakat_amount, total_assets, the 18 amounts as decimal texts,
    // time_stamp, nisab_type, price_per_gram, total_zakat_payable,
    // zakat_threshold ("0"), custom_rows_json. A missing amount is 0.
    static QList<QPair<QString, QVariant>> _row(const QString &customRowsJson, int nisabType, qint64 pricePerGram,
                                                const QString &timeStamp, const QString &totalText,
                                                const QList<qint64> &amounts, const QString &zakatText);
};
