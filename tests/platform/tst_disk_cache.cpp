// The caches: where they live, pruning to a cap oldest first, and the caches
// of earlier versions under the data folder's tmp/ cleared at start-up.
#include "platform/app_directories.h"
#include "platform/disk_cache.h"

#include "fakes/test_main.h"
#include "fakes/test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
// Leaves a file of exactly `size` bytes whose modification time lies `ageSeconds` in the past,
// creating its folders on the way.
void writeFile(const QString &path, qint64 size, int ageSeconds)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(size, 'x'));
    file.close();
    // Closing first flushes the bytes, so no late write can renew the time set below; setFileTime
    // needs the file open, hence the second open.
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds), QFileDevice::FileModificationTime));
}

// Paths relative to the folder, subfolders included. Sorting makes the result independent of
// directory order, so expected lists must be sorted too: "c" before "sub/b".
QStringList filesIn(const QString &path)
{
    QStringList names;
    QDirIterator it(path, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        names << QDir(path).relativeFilePath(it.next());
    names.sort();
    return names;
}
} // namespace

class TestDiskCache : public QObject
{
    Q_OBJECT
private slots:
    void pruneRemovesOldestFirst_data();
    void pruneRemovesOldestFirst();
    void cachesLiveApartFromTheData();
    void startUpClearsTheOldCaches();
};

void TestDiskCache::pruneRemovesOldestFirst_data()
{
    QTest::addColumn<qint64>("cap");
    QTest::addColumn<QStringList>("kept");
    // Files: a (400 B, 30 s old), sub/b (300 B, 20 s), c (200 B, 10 s): 900 B.
    QTest::newRow("under the cap") << qint64(900) << QStringList{u"a"_s, u"c"_s, u"sub/b"_s};
    // 900 B is one byte over, so a goes whole and 500 B stay.
    QTest::newRow("one over") << qint64(899) << QStringList{u"c"_s, u"sub/b"_s};
    // Without a 500 B are left, still over 250; without sub/b 200 B, which fits.
    QTest::newRow("newest only") << qint64(250) << QStringList{u"c"_s};
    QTest::newRow("nothing fits") << qint64(0) << QStringList{};
}

void TestDiskCache::pruneRemovesOldestFirst()
{
    QFETCH(qint64, cap);
    QFETCH(QStringList, kept);
    QTemporaryDir dir;
    writeFile(dir.filePath(u"a"_s), 400, 30);
    writeFile(dir.filePath(u"sub/b"_s), 300, 20);
    writeFile(dir.filePath(u"c"_s), 200, 10);
    DiskCache::prune(dir.path(), cap);
    QCOMPARE(filesIn(dir.path()), kept);
}

void TestDiskCache::cachesLiveApartFromTheData()
{
    QTemporaryDir home;
    qputenv("XDG_CACHE_HOME", home.filePath(u"cache"_s).toUtf8());
    DesktopAppDirectories dirs;
    QCOMPARE(dirs.cacheDir(), home.filePath(u"cache/Sumavel"_s));
    // A folder given to the app (a review or a test run) keeps its caches.
    dirs.setRoot(home.filePath(u"data"_s));
    // The variable is still set here, so this also shows that the given root wins over it.
    QCOMPARE(dirs.cacheDir(), home.filePath(u"data/Caches"_s));
    // The environment outlives this test, while the folder it names goes with `home`.
    qunsetenv("XDG_CACHE_HOME");
}

void TestDiskCache::startUpClearsTheOldCaches()
{
    TestDataDir data;
    const QString tmp = data.temporaryDir();
    writeFile(tmp + u"/tiles/standard/3/4/5.png"_s, 10, 5);
    writeFile(tmp + u"/image_cache/data8/x.d"_s, 10, 5);
    writeFile(tmp + u"/cloud_files/users/u/photo.jpg"_s, 10, 5);
    writeFile(tmp + u"/quran_decoded_S001A001.wav"_s, 10, 5);
    writeFile(tmp + u"/picked-1.jpg"_s, 10, 5); // a picture being edited: not a cache
    const QString tiles = DiskCache::folder(DiskCache::Kind::Tiles);
    // Checked before anything is written or pruned there: the tiles must lie within this test's
    // own folders.
    QVERIFY(tiles.startsWith(data.cacheDir()));
    // This file alone fills the cap, so the 10 bytes of new.png push the total over and the older
    // one has to go.
    writeFile(tiles + u"/old.png"_s, DiskCache::capBytes(DiskCache::Kind::Tiles), 60);
    writeFile(tiles + u"/new.png"_s, 10, 1);
    DiskCache::pruneAll();
    // All five files have the same size and age, so only their paths can decide which one stays.
    QCOMPARE(filesIn(tmp), QStringList{u"picked-1.jpg"_s});
    QCOMPARE(filesIn(tiles), QStringList{u"new.png"_s});
}

SUMAVEL_TEST_GUILESS_MAIN(TestDiskCache)
#include "tst_disk_cache.moc"
