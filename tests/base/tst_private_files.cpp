#include "fakes/test_main.h"
#include "base/atomic_file.h"
#include "base/private_files.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

// The modes of what the app creates: folders 0700 and files 0600 whatever
// the umask; a tree of an earlier version brought to them without
// following links; a path that is there already left as it is.
class TestPrivateFiles : public QObject
{
    Q_OBJECT
private slots:
    void newFilesAndFoldersWhateverTheUmask_data();
    void newFilesAndFoldersWhateverTheUmask();
    void restrictTreeTakesTheRightsOfOthers();
};

namespace {
int modeOf(const QString &path)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return int(info.st_mode & 07777);
}

bool setMode(const QString &path, int mode)
{
    return ::chmod(QFile::encodeName(path).constData(), mode_t(mode)) == 0;
}

// Sets the umask for one test row and puts the previous one back.
struct UmaskForRow
{
    mode_t previous;
    explicit UmaskForRow(int mask) : previous(::umask(mode_t(mask))) {}
    ~UmaskForRow() { ::umask(previous); }
};
} // namespace

void TestPrivateFiles::newFilesAndFoldersWhateverTheUmask_data()
{
    QTest::addColumn<int>("mask");
    QTest::newRow("umask 000") << 0;
    QTest::newRow("umask 022") << 022;
    QTest::newRow("umask 002") << 002;
    QTest::newRow("umask 077") << 077;
}

void TestPrivateFiles::newFilesAndFoldersWhateverTheUmask()
{
    QFETCH(int, mask);
    QTemporaryDir dir;
    UmaskForRow umask(mask);
    const QString deep = dir.filePath("a/b/c");
    QVERIFY(PrivateFiles::makeFolder(deep));
    for (const QString &folder : {dir.filePath("a"), dir.filePath("a/b"), deep})
        QCOMPARE(modeOf(folder), 0700);

    const QString shared = dir.filePath("d/e/shared.json");
    QVERIFY(AtomicFile::write(shared, "{}"));
    QCOMPARE(modeOf(shared), 0600);
    QCOMPARE(modeOf(dir.filePath("d")), 0700);
    QCOMPARE(modeOf(dir.filePath("d/e")), 0700);
    QVERIFY(AtomicFile::write(dir.filePath("d/private.json"), "{}", nullptr, AtomicFile::Access::Private));
    QCOMPARE(modeOf(dir.filePath("d/private.json")), 0600);
    QVERIFY(AtomicFile::makePrivate(dir.filePath("d/store.sqlite")));
    QCOMPARE(modeOf(dir.filePath("d/store.sqlite")), 0600);

    // A folder that is there keeps its mode; so does a shared file rewritten.
    QVERIFY(setMode(dir.filePath("a"), 0755));
    QVERIFY(PrivateFiles::makeFolder(dir.filePath("a/b/c/d")));
    QCOMPARE(modeOf(dir.filePath("a")), 0755);
    QCOMPARE(modeOf(dir.filePath("a/b/c/d")), 0700);
    QVERIFY(setMode(shared, 0644));
    QVERIFY(AtomicFile::write(shared, "{\"a\":1}"));
    QCOMPARE(modeOf(shared), 0644);
}

void TestPrivateFiles::restrictTreeTakesTheRightsOfOthers()
{
    QTemporaryDir dir;
    const QString root = dir.filePath("Sumavel");
    const QString outside = dir.filePath("outside.txt");
    QVERIFY(QDir().mkpath(root + "/Library/sub"));
    QVERIFY(AtomicFile::write(root + "/Library/preferences.json", "{}"));
    QVERIFY(AtomicFile::write(root + "/Library/sub/old.bin", "x"));
    QVERIFY(AtomicFile::write(root + "/mine.txt", "x"));
    QVERIFY(AtomicFile::write(outside, "x"));
    QVERIFY(QFile::link(outside, root + "/link.txt"));
    QVERIFY(QFile::link(dir.path(), root + "/linked-folder"));
    for (const QString &folder : {root, root + "/Library", root + "/Library/sub"})
        QVERIFY(setMode(folder, 0755));
    QVERIFY(setMode(root + "/Library/preferences.json", 0644));
    QVERIFY(setMode(root + "/Library/sub/old.bin", 0666));
    QVERIFY(setMode(root + "/mine.txt", 0400)); // the owner's own bits stay
    QVERIFY(setMode(outside, 0644));
    QVERIFY(setMode(dir.path(), 0755));

    QStringList failed;
    QCOMPARE(PrivateFiles::restrictTree(root, &failed), 5);
    QVERIFY2(failed.isEmpty(), qPrintable(failed.join(", ")));
    QCOMPARE(modeOf(root), 0700);
    QCOMPARE(modeOf(root + "/Library"), 0700);
    QCOMPARE(modeOf(root + "/Library/sub"), 0700);
    QCOMPARE(modeOf(root + "/Library/preferences.json"), 0600);
    QCOMPARE(modeOf(root + "/Library/sub/old.bin"), 0600);
    QCOMPARE(modeOf(root + "/mine.txt"), 0400);
    // Links are not followed: what they point at is not the app's.
    QCOMPARE(modeOf(outside), 0644);
    QCOMPARE(modeOf(dir.path()), 0755);
    QCOMPARE(PrivateFiles::rightsOfOthers(root), 0);
    QCOMPARE(PrivateFiles::rightsOfOthers(dir.path()), 055);
    // Done once, there is nothing left to change.
    QCOMPARE(PrivateFiles::restrictTree(root), 0);
    QVERIFY(setMode(dir.path(), 0700));
}

SUMAVEL_TEST_GUILESS_MAIN(TestPrivateFiles)
#include "tst_private_files.moc"
