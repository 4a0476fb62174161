// Preference store: opening a store of typical size, one write with its
// atomic save, and a typed read.
#include "core/prefs.h"
#include "base/typed_store_file.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include "bench_main.h"

namespace {
// Builds 303 entries: 150 integers, 150 flags, two long strings and one list of 200 equal keys, so
// both many small values and a few large ones are stored.
QVariantHash typicalStore()
{
    QVariantHash values;
    for (int i = 0; i < 150; ++i) {
        values.insert(QStringLiteral("int_%1").arg(i), i);
        values.insert(QStringLiteral("flag_%1").arg(i), i % 2 == 0);
    }
    values.insert(QStringLiteral("Tasbihs_Local_Encoded"), QString(4000, QLatin1Char('t')));
    values.insert(QStringLiteral("MyAlarms"), QString(3000, QLatin1Char('a')));
    values.insert(QStringLiteral("QuranFavorites_Local_Keys"), QStringList(200, QStringLiteral("2:255")));
    return values;
}

// The file is written once before the timing starts; each pass then points the shared store at it
// again and counts its keys, and that count is part of the figure.
void BM_OpenStore(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("preferences.json"));
    TypedStoreFile::save(path, typicalStore());
    for (auto _ : state) {
        Prefs::instance().init(path);
        benchmark::DoNotOptimize(Prefs::instance().keys().size());
    }
}
BENCHMARK(BM_OpenStore);

void BM_WriteAndSave(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("preferences.json"));
    TypedStoreFile::save(path, typicalStore());
    Prefs::instance().init(path);
    // The count grows with each pass, so no write repeats the value stored before it.
    int i = 0;
    for (auto _ : state) {
        Prefs::instance().setInt(QStringLiteral("App_Open_Count"), ++i);
        // The flush stays inside the timed loop so that the save is part of each pass.
        Prefs::instance().flush();
    }
}
BENCHMARK(BM_WriteAndSave);

void BM_TypedRead(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("preferences.json"));
    TypedStoreFile::save(path, typicalStore());
    Prefs::instance().init(path);
    // One of the keys int_0 to int_149 from typicalStore(), so the read finds a stored value, 77.
    const QString key = QStringLiteral("int_77");
    for (auto _ : state)
        benchmark::DoNotOptimize(Prefs::instance().getInt(key));
}
BENCHMARK(BM_TypedRead);
} // namespace

SUMAVEL_BENCHMARK_MAIN()
