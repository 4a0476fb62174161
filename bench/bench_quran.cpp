// The Quran tab's reads: the longest chapter with its translation file, the
// chapter search on one keystroke, and the favourite verses spread over many
// chapters.
#include "core/app_database.h"
#include "core/prefs.h"
#include "features/quran/quran_data.h"
#include "features/quran/quran_screen_state.h"
#include "platform/app_directories.h"
#include "services/quran_favorites_manager.h"

#include <QTemporaryDir>
#include <qcoro/qcorotask.h>
#include "bench_main.h"

namespace {

// Gives one benchmark a data folder of its own. The root is set before the instance is installed,
// and both come before the preferences and the database are opened, since those are to land in the
// temporary folder.
struct Dirs
{
    Dirs()
    {
        dirs.setRoot(tmp.path());
        AppDirectories::setInstance(&dirs);
        Prefs::instance().init(dirs.supportDir() + QStringLiteral("/preferences.json"));
        QCoro::waitFor(AppDatabase::instance()); // the copy of the asset is not what is measured
    }
    // Runs before the members are destroyed, so the database closes while its folder still exists
    // and the global pointer is cleared before the object it points to goes.
    ~Dirs()
    {
        AppDatabase::closeInstance();
        AppDirectories::setInstance(nullptr);
    }
    // Declared before dirs, and so destroyed after it.
    QTemporaryDir tmp;
    DesktopAppDirectories dirs;
};

void BM_Sura2(benchmark::State &state)
{
    Dirs dirs;
    for (auto _ : state) {
        const QList<QuranVerse> verses = QCoro::waitFor(QuranData::sura(2));
        // A read that gives the wrong number of verses marks the run as failed, so its time is not
        // taken for a valid figure.
        if (verses.size() != 286)
            state.SkipWithError("chapter 2 is not 286 verses");
        benchmark::DoNotOptimize(verses);
    }
}
BENCHMARK(BM_Sura2)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_SearchKeystroke(benchmark::State &state)
{
    Dirs dirs;
    // Loaded once outside the loop, so that only the filter is timed.
    const QList<QuranChapter> chapters = QCoro::waitFor(QuranData::chapters());
    const QStringList queries = {QStringLiteral("a"), QStringLiteral("al-"), QStringLiteral("TĀ"),
                                 QStringLiteral("ikhl")};
    // Cycles through the four queries, so the figure is an average over them.
    qsizetype i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(QuranScreenState::filter(chapters, queries[i++ % queries.size()]));
}
BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_Favorites300Over60Chapters(benchmark::State &state)
{
    Dirs dirs;
    QStringList keys;
    // Gives 300 different keys, five verses in each of 60 chapters, with neighbours in different
    // chapters: k = 0 is 1-1, 59 is 60-1, 60 is 1-2 and 299 is 60-5.
    for (int k = 0; k < 300; ++k)
        keys << QStringLiteral("%1-%2").arg(k % 60 + 1).arg(k / 60 + 1);
    Prefs::instance().setStringList(QStringLiteral("QuranFavorites_Local_Keys"), keys);
    QuranFavoritesManager::shared().reload();
    for (auto _ : state) {
        const QList<QuranVerse> verses = QCoro::waitFor(QuranData::favorites());
        if (verses.size() != 300)
            state.SkipWithError("not 300 favourites");
        benchmark::DoNotOptimize(verses);
    }
}
BENCHMARK(BM_Favorites300Over60Chapters)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

SUMAVEL_BENCHMARK_MAIN()
