// Cost of opening the content database: the first use after installation
// (copy of the asset, structure check, open) and a later start (check and
// open of the existing copy).
#include "core/app_database.h"
#include "platform/app_directories.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include "bench_main.h"

namespace {

AppDatabase *open()
{
    AppDatabase *db = nullptr;
    auto runner = [&]() -> QCoro::Task<void> { db = co_await AppDatabase::instance(); };
    auto task = runner(); // completes without suspending
    return db;
}

struct Dirs
{
    Dirs()
    {
        dirs.setRoot(tmp.path());
        AppDirectories::setInstance(&dirs);
    }
    ~Dirs() { AppDirectories::setInstance(nullptr); }
    QString dbPath() const { return QDir(dirs.documentsDir()).filePath(AppDatabase::fileName()); }
    QTemporaryDir tmp;
    DesktopAppDirectories dirs;
};

void BM_FirstOpenWithCopy(benchmark::State &state)
{
    Dirs dirs;
    for (auto _ : state) {
        AppDatabase::closeInstance();
        QFile::remove(dirs.dbPath());
        benchmark::DoNotOptimize(open());
    }
    AppDatabase::closeInstance();
}
BENCHMARK(BM_FirstOpenWithCopy)->Unit(benchmark::kMillisecond);

void BM_OpenExistingCopy(benchmark::State &state)
{
    Dirs dirs;
    open();
    for (auto _ : state) {
        AppDatabase::closeInstance();
        benchmark::DoNotOptimize(open());
    }
    AppDatabase::closeInstance();
}
BENCHMARK(BM_OpenExistingCopy)->Unit(benchmark::kMillisecond);

void BM_ReadChapter2(benchmark::State &state)
{
    Dirs dirs;
    AppDatabase *db = open();
    for (auto _ : state)
        benchmark::DoNotOptimize(db->query(QStringLiteral("SELECT * FROM quran_uthmani WHERE sura = '2'")));
    AppDatabase::closeInstance();
}
BENCHMARK(BM_ReadChapter2)->Unit(benchmark::kMillisecond);

} // namespace

SUMAVEL_BENCHMARK_MAIN()
