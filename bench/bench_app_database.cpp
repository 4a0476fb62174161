// Cost of opening the content database: the first use after installation
// (copy of the asset, structure check, open) and a later start (check and
// open of the existing copy). Also the user database: opening it (with its
// structure check), and the one-time move of 1000 zakat records out of an
// earlier version's content copy.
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

AppDatabase *openUser()
{
    AppDatabase *db = nullptr;
    auto runner = [&]() -> QCoro::Task<void> { db = co_await AppDatabase::userData(); };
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
    QString userPath() const { return QDir(dirs.documentsDir()).filePath(AppDatabase::userFileName()); }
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

void BM_OpenUserData(benchmark::State &state)
{
    Dirs dirs;
    AppDatabase *db = openUser();
    for (int i = 0; i < 1000; ++i)
        db->insert(QStringLiteral("zakat"), {{QStringLiteral("zakat_amount"), QString::number(i)}});
    for (auto _ : state) {
        AppDatabase::closeInstance();
        benchmark::DoNotOptimize(openUser());
    }
    AppDatabase::closeInstance();
}
BENCHMARK(BM_OpenUserData)->Unit(benchmark::kMillisecond);

void BM_MoveEarlierRecords(benchmark::State &state)
{
    Dirs dirs;
    AppDatabase *db = open(); // a fresh copy: no user database yet
    db->execute(QStringLiteral("BEGIN"));
    for (int i = 0; i < 1000; ++i)
        db->insert(QStringLiteral("zakat"), {{QStringLiteral("zakat_amount"), QString::number(i)}});
    db->execute(QStringLiteral("COMMIT"));
    AppDatabase::closeInstance();
    for (auto _ : state) {
        QFile::remove(dirs.userPath());
        benchmark::DoNotOptimize(openUser());
        AppDatabase::closeInstance();
    }
}
BENCHMARK(BM_MoveEarlierRecords)->Unit(benchmark::kMillisecond);

} // namespace

SUMAVEL_BENCHMARK_MAIN()
