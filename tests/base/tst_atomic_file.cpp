#include "fakes/test_main.h"
#include "base/atomic_file.h"
#include "fakes/file_size_limit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

// The one writer behind every stored file: a failed write never replaces
// good data, and private files are readable by their owner only.
class TestAtomicFile : public QObject
{
    Q_OBJECT
private slots:
    void writesTheWholeFile();
    void shortWriteKeepsTheOldFile_data();
    void shortWriteKeepsTheOldFile();
    void streamedWriteStopsAtTheFirstFailure();
    void privateFilesAreTheOwnersOnly();
    void makePrivateCreatesAndLeavesWhatExists();
};

namespace {
constexpr QFileDevice::Permissions kOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup
    | QFileDevice::ReadOther | QFileDevice::WriteOther;

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}
} // namespace

void TestAtomicFile::writesTheWholeFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sub/folder/file.json"));
    QString error;
    QVERIFY(AtomicFile::write(path, "first", &error));
    QVERIFY(error.isEmpty());
    QVERIFY(AtomicFile::write(path, "second"));
    QCOMPARE(readAll(path), QByteArray("second"));
    QCOMPARE(QDir(dir.filePath(QStringLiteral("sub/folder"))).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("file.json")});
}

// A full disk, as a file-size limit: short writes below and above the
// 16 KiB that QSaveFile would otherwise buffer and lose.
void TestAtomicFile::shortWriteKeepsTheOldFile_data()
{
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("size");
    QTest::newRow("small write, nothing fits") << 0 << 600;
    QTest::newRow("small write, part fits") << 100 << 600;
    QTest::newRow("below the buffer size") << 4096 << 15000;
    QTest::newRow("above the buffer size") << 20000 << 200000;
}

void TestAtomicFile::shortWriteKeepsTheOldFile()
{
    QFETCH(int, limit);
    QFETCH(int, size);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("preferences.json"));
    QVERIFY(AtomicFile::write(path, "good"));
    bool written = true;
    QString error;
    {
        FileSizeLimit full{rlim_t(limit)};
        QVERIFY(full.isActive());
        written = AtomicFile::write(path, QByteArray(size, 'x'), &error, AtomicFile::Access::Private);
    }
    QVERIFY(!written);
    QVERIFY2(error.contains(path), qPrintable(error));
    QCOMPARE(readAll(path), QByteArray("good"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("preferences.json")});
}

void TestAtomicFile::streamedWriteStopsAtTheFirstFailure()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("download.bin"));
    QVERIFY(AtomicFile::write(path, "old"));
    FileSizeLimit full(1000);
    QVERIFY(full.isActive());
    AtomicFile file(path);
    QVERIFY(file.open());
    QVERIFY(file.write(QByteArray(600, 'a')));
    QVERIFY(!file.write(QByteArray(600, 'b')));
    QVERIFY(!file.errorString().isEmpty());
    // Nothing more is taken, and nothing is committed.
    QVERIFY(!file.write(QByteArray(10, 'c')));
    QVERIFY(!file.commit());
    QCOMPARE(readAll(path), QByteArray("old"));
}

void TestAtomicFile::privateFilesAreTheOwnersOnly()
{
    QTemporaryDir dir;
    const QString secret = dir.filePath(QStringLiteral("secret.json"));
    QVERIFY(AtomicFile::write(secret, "token", nullptr, AtomicFile::Access::Private));
    QCOMPARE(QFile::permissions(secret) & kOthers, QFileDevice::Permissions());
    QVERIFY(QFile::permissions(secret) & QFileDevice::WriteOwner);
    // A file an earlier version left open to all is restricted by the next write.
    QVERIFY(QFile::setPermissions(secret, QFile::permissions(secret) | QFileDevice::ReadOther));
    QVERIFY(AtomicFile::write(secret, "token2", nullptr, AtomicFile::Access::Private));
    QCOMPARE(QFile::permissions(secret) & kOthers, QFileDevice::Permissions());
}

void TestAtomicFile::makePrivateCreatesAndLeavesWhatExists()
{
    QTemporaryDir dir;
    const QString fresh = dir.filePath(QStringLiteral("cloud.sqlite"));
    QVERIFY(AtomicFile::makePrivate(fresh));
    QVERIFY(QFile::exists(fresh));
    QCOMPARE(QFileInfo(fresh).size(), 0);
    QCOMPARE(QFile::permissions(fresh) & kOthers, QFileDevice::Permissions());

    const QString existing = dir.filePath(QStringLiteral("old.sqlite"));
    QVERIFY(AtomicFile::write(existing, "data"));
    // A path that is there already may not be the app's: neither its
    // content nor its mode changes.
    const QFileDevice::Permissions open = QFile::permissions(existing) | QFileDevice::ReadOther | QFileDevice::ReadGroup;
    QVERIFY(QFile::setPermissions(existing, open));
    QVERIFY(AtomicFile::makePrivate(existing));
    QCOMPARE(readAll(existing), QByteArray("data"));
    QCOMPARE(QFile::permissions(existing), open);
    QVERIFY(AtomicFile::makePrivate(dir.path())); // a folder stays a folder, as it was
    QVERIFY(QFileInfo(dir.path()).isDir());
    // The app's own file, left open by an earlier version, is restricted;
    // a folder never is.
    QVERIFY(AtomicFile::makePrivate(existing, AtomicFile::Existing::Restrict));
    QCOMPARE(readAll(existing), QByteArray("data"));
    QCOMPARE(QFile::permissions(existing) & kOthers, QFileDevice::Permissions());
    const QFileDevice::Permissions folder = QFile::permissions(dir.path());
    QVERIFY(!AtomicFile::makePrivate(dir.path(), AtomicFile::Existing::Restrict));
    QCOMPARE(QFile::permissions(dir.path()), folder);
}

SUMAVEL_TEST_GUILESS_MAIN(TestAtomicFile)
#include "tst_atomic_file.moc"
