// The zakat tool's costs: one recalculation of the form with all 18
// amounts and 60 custom items, and listing 1,000 saved records (the
// database read and every row's date text).
#include "core/app_database.h"
#include "features/tools/zakat/add_zakat_state.h"
#include "features/tools/zakat/zakat_calculator_state.h"
#include "features/tools/zakat/zakat_db.h"
#include "platform/app_directories.h"

#include <QTemporaryDir>
#include <qcoro/qcorotask.h>
#include "bench_main.h"

namespace {

// The form is filled once; each timed pass then changes a single amount and reads the payable text
// that follows from it.
void BM_ZakatRecalculation(benchmark::State &state)
{
    AddZakatState form;
    // Tags 102 to 119 inclusive are the 18 amounts, with values from 102000 to 119000.
    for (int tag = 102; tag <= 119; ++tag)
        form.edited(QStringLiteral("d%1").arg(tag), QString::number(tag * 1000));
    // The remainder spreads the items evenly: ten for each index from 0 to 5.
    for (int i = 0; i < 60; ++i)
        form.addCustomItem(i % 6, QStringLiteral("item %1").arg(i), QString::number(i * 10));
    // Grows with every pass, so the form never gets the same amount twice in a row.
    qint64 amount = 1;
    for (auto _ : state) {
        form._assignValueToVariable(102, amount++);
        benchmark::DoNotOptimize(form.payableText());
    }
}
BENCHMARK(BM_ZakatRecalculation)->Unit(benchmark::kMicrosecond);

void BM_ZakatListThousand(benchmark::State &state)
{
    QTemporaryDir tmp;
    DesktopAppDirectories dirs;
    dirs.setRoot(tmp.path());
    // Set before the first database call, so that the records belong to the temporary folder.
    AppDirectories::setInstance(&dirs);
    QCoro::waitFor(ZakatDb::checkAndMigrateDatabase());
    AppDatabase *db = QCoro::waitFor(AppDatabase::instance());
    // One transaction holds all the inserts, which spares a commit for each of them during the
    // preparation.
    db->execute(QStringLiteral("BEGIN"));
    // The day stays between 1 and 28, which is valid in any month.
    for (int i = 0; i < 1000; ++i)
        QCoro::waitFor(ZakatDb::insert(QStringLiteral("[[],[],[],[],[],[]]"), 0, 60, QStringLiteral("12/%1/2025").arg(i % 28 + 1),
                                       QString::number(i * 100), {i, i, i}, QStringLiteral("2.50")));
    db->execute(QStringLiteral("COMMIT"));
    for (auto _ : state) {
        const QList<ZakatRecord> records = QCoro::waitFor(ZakatDb::selectZakats());
        // Summing the lengths makes use of every row's text.
        qsizetype length = 0;
        for (const ZakatRecord &record : records)
            length += ZakatRecordsModel::dateText(record).size();
        benchmark::DoNotOptimize(length);
    }
    // The database is closed before its directories object and the folder go away.
    AppDatabase::closeInstance();
    AppDirectories::setInstance(nullptr);
}
BENCHMARK(BM_ZakatListThousand)->Unit(benchmark::kMillisecond);

} // namespace

SUMAVEL_BENCHMARK_MAIN()
