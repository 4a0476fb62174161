/*
 * Reads and writes the zakat table through the user database, which each public coroutine awaits
 * before it runs its SQL. Reads turn every row into a ZakatRecord with its stored values and a
 * damage mark. Insert and update both take their column and value pairs from _row, so the two
 * write the same set of columns. Errors are not caught here; they pass to whoever awaits the call.
 */
#include "zakat_db.h"

#include "core/app_database.h"
#include "base/log_categories.h"

#include <QLoggingCategory>

#include <QSet>

const std::array<QString, 18> &ZakatDb::amountColumns()
{
    // The order is a contract: _row pairs the column at position i with the amount at position i,
    // so moving a name here would store amounts under the wrong columns.
    static const std::array<QString, 18> columns = {
        QStringLiteral("cash_in_hands"),          QStringLiteral("cash_in_bank_accounts"),
        QStringLiteral("cash_in_business_accounts"), QStringLiteral("gold_value"),
        QStringLiteral("silver_value"),           QStringLiteral("precious_stones"),
        QStringLiteral("zakat_properties"),       QStringLiteral("rent_income"),
        QStringLiteral("shares_mutual_funds"),    QStringLiteral("other_investments"),
        QStringLiteral("loan_to_family_friends"), QStringLiteral("pension_income"),
        QStringLiteral("other_assets"),           QStringLiteral("car_payment"),
        QStringLiteral("loan_payment"),           QStringLiteral("home_payment"),
        QStringLiteral("credit_card_payment"),    QStringLiteral("debt_to_family_others"),
    };
    return columns;
}

QList<QPair<QString, QVariant>> ZakatDb::_row(const QString &customRowsJson, int nisabType, qint64 pricePerGram,
                                              const QString &timeStamp, const QString &totalText,
                                              const QList<qint64> &amounts, const QString &zakatText)
{
    QList<QPair<QString, QVariant>> row;
    // 2 leading texts, 18 amounts and 6 closing values make 26.
    row.reserve(26);
    row.append({QStringLiteral("zakat_amount"), zakatText});
    row.append({QStringLiteral("total_assets"), totalText});
    const auto &columns = amountColumns();
    // A short list is filled up with zeros and surplus amounts are ignored: {500, 20} stores "500"
    // in cash_in_hands, "20" in cash_in_bank_accounts and "0" in the other 16.
    for (size_t i = 0; i < columns.size(); ++i)
        row.append({columns[i], QString::number(qsizetype(i) < amounts.size() ? amounts[qsizetype(i)] : 0)});
    row.append({QStringLiteral("time_stamp"), timeStamp});
    row.append({QStringLiteral("nisab_type"), nisabType});
    row.append({QStringLiteral("price_per_gram"), pricePerGram});
    // The same text as zakat_amount above, so the two columns agree in every row written here.
    row.append({QStringLiteral("total_zakat_payable"), zakatText});
    row.append({QStringLiteral("zakat_threshold"), QStringLiteral("0")});
    row.append({QStringLiteral("custom_rows_json"), customRowsJson});
    return row;
}

QVariant ZakatRecord::value(const QString &column) const
{
    // A default-constructed record has no column list; it answers like an unknown column. A stored
    // NULL also comes back invalid, so callers cannot tell the two apart.
    const qsizetype at = columns ? columns->indexOf(column) : -1;
    return at < 0 || at >= values.size() ? QVariant() : values[at];
}

QVariantMap ZakatRecord::toMap() const
{
    QVariantMap map;
    // Without a column list the map stays empty, which ZakatCalculatorState::open takes to mean
    // that there is no record.
    for (qsizetype i = 0; columns && i < columns->size() && i < values.size(); ++i)
        map.insert(columns->at(i), values[i]);
    return map;
}

namespace {
QList<ZakatRecord> readZakats(const AppDatabase &db)
{
    QList<ZakatRecord> records;
    std::shared_ptr<const QStringList> names;
    // Positions are looked up by name because SELECT * follows the table's own column order. A
    // column that is not found stays at -1 and leaves its typed field at the default.
    int id = -1, total = -1, amount = -1, stamp = -1;
    db.visit(
        QStringLiteral("SELECT * FROM zakat"), {},
        [&](const QStringList &columns) {
            // One list serves all the records of this read, and each record keeps it alive after
            // the read is over. The row callback depends on it being set first.
            names = std::make_shared<const QStringList>(columns);
            id = int(columns.indexOf(QLatin1String("zakat_id")));
            total = int(columns.indexOf(QLatin1String("total_assets")));
            amount = int(columns.indexOf(QLatin1String("zakat_amount")));
            stamp = int(columns.indexOf(QLatin1String("time_stamp")));
        },
        [&](const QSqlQuery &row) {
            ZakatRecord record;
            record.columns = names;
            const int count = int(names->size());
            record.values.reserve(count);
            // A database driver may return NULL as a typed null value; storing a plain invalid
            // QVariant gives NULL a single form.
            for (int i = 0; i < count; ++i)
                record.values.append(row.isNull(i) ? QVariant() : row.value(i));
            if (id >= 0)
                record.zakatId = record.values[id];
            if (total >= 0)
                record.totalAssets = record.values[total].toString();
            if (amount >= 0)
                record.zakatAmount = record.values[amount].toString();
            if (stamp >= 0)
                record.timeStamp = record.values[stamp].toString();
            // Checked after the typed fields are filled, so that a damaged record can have its
            // amounts cleared again. Its id stays, since deleting needs it, and values keeps what
            // was stored.
            if (const QString problem = AppDatabase::zakatValueProblem(*names, record.values); !problem.isEmpty()) {
                qCWarning(lcTools).noquote() << "ZakatDb: record" << record.zakatId.toString() << "is damaged ("
                                                    + problem + QStringLiteral("), shown as such");
                record.damaged = true;
                record.totalAssets.clear();
                record.zakatAmount.clear();
            }
            records.append(std::move(record));
        });
    return records;
}
} // namespace

QCoro::Task<QList<ZakatRecord>> ZakatDb::selectZakats()
{
    AppDatabase *db = co_await AppDatabase::userData();
    co_return readZakats(*db);
}

// The parameters are taken by value because the coroutine uses them after its first wait, when
// references to the caller's temporaries could already dangle.
QCoro::Task<qint64> ZakatDb::insert(QString customRowsJson, int nisabType, qint64 pricePerGram, QString timeStamp,
                                    QString totalText, QList<qint64> amounts, QString zakatText)
{
    AppDatabase *db = co_await AppDatabase::userData();
    co_return db->insert(QStringLiteral("zakat"),
                         _row(customRowsJson, nisabType, pricePerGram, timeStamp, totalText, amounts, zakatText),
                         AppDatabase::Conflict::Abort);
}

QCoro::Task<int> ZakatDb::update(QString customRowsJson, int nisabType, qint64 pricePerGram, QString timeStamp,
                                 QString totalText, QList<qint64> amounts, QString zakatText, qint64 zakatId)
{
    AppDatabase *db = co_await AppDatabase::userData();
    co_return db->update(QStringLiteral("zakat"),
                         _row(customRowsJson, nisabType, pricePerGram, timeStamp, totalText, amounts, zakatText),
                         QStringLiteral("zakat_id=?"), {QString::number(zakatId)});
}

QCoro::Task<int> ZakatDb::remove(qint64 zakatId)
{
    AppDatabase *db = co_await AppDatabase::userData();
    // An id that matches no row is not an error, so the delete flow treats a record that is
    // already gone as deleted.
    co_return db->rawDelete(QStringLiteral("DELETE FROM zakat WHERE zakat_id=?"), {zakatId});
}

QCoro::Task<void> ZakatDb::checkAndMigrateDatabase()
{
    AppDatabase *db = co_await AppDatabase::userData();
    QSet<QString> columns;
    for (const auto &row : db->query(QStringLiteral("PRAGMA table_info(zakat)")))
        columns.insert(row.value(QStringLiteral("name")).toString());
    // The set is read once: each missing column is added by its own
    // statement, in order. The user database adds them when it opens, so
    // this finds none missing unless the table was altered meanwhile.
    for (const auto &[column, statement] : AppDatabase::zakatLaterColumns()) {
        // SQLite rejects adding a column that exists, so the check is what lets this run at each
        // appearance. After a failure partway, the next run adds only what is still missing.
        if (!columns.contains(column))
            db->execute(statement);
    }
}
