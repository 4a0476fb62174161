#include "fakes/test_main.h"
#include "base/typed_store_file.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

// Kills a process in the middle of saving preferences, again and again:
// the store on disk must always be complete and consistent. Also: a write
// made just before the process ends is saved.
class TestPrefsCrash : public QObject
{
    Q_OBJECT
private slots:
    void killedWriterLeavesCompleteStore();
    void writeJustBeforeTheEndIsSaved_data();
    void writeJustBeforeTheEndIsSaved();
};

void TestPrefsCrash::writeJustBeforeTheEndIsSaved_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("key");
    QTest::newRow("quit in the same turn") << QStringLiteral("quit") << QStringLiteral("written_before_quit");
    QTest::newRow("leaving main") << QStringLiteral("return") << QStringLiteral("written_before_return");
}

void TestPrefsCrash::writeJustBeforeTheEndIsSaved()
{
    QFETCH(QString, mode);
    QFETCH(QString, key);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("preferences.json"));
    QProcess writer;
    writer.start(QStringLiteral(PREFS_WRITER), {path, mode});
    QVERIFY(writer.waitForFinished(20000));
    QCOMPARE(writer.exitStatus(), QProcess::NormalExit);
    QCOMPARE(writer.exitCode(), 0);
    QCOMPARE(TypedStoreFile::load(path).values.value(key), QVariant(1));
}

void TestPrefsCrash::killedWriterLeavesCompleteStore()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("preferences.json"));
    // Values saved before the writer ever runs must survive every kill.
    QVariantHash initial{{QStringLiteral("keep_int"), 42},
                         {QStringLiteral("keep_bool"), false},
                         {QStringLiteral("keep_real"), 2.5},
                         {QStringLiteral("keep_list"), QStringList{QStringLiteral("one")}}};
    QVERIFY(TypedStoreFile::save(path, initial));

    int lastCounter = 0;
    for (int round = 0; round < 12; ++round) {
        QProcess writer;
        writer.start(QStringLiteral(PREFS_WRITER), {path});
        QVERIFY(writer.waitForStarted());
        QVERIFY(writer.waitForReadyRead(10000));
        QTest::qWait(int(QRandomGenerator::global()->bounded(5, 60)));
        writer.kill(); // SIGKILL: no chance to tidy up
        QVERIFY(writer.waitForFinished());

        const auto loaded = TypedStoreFile::load(path);
        QCOMPARE(loaded.status, TypedStoreFile::Status::Ok);
        // Every entry matches its check sum, and none lost its entry.
        QVERIFY(loaded.skippedKeys.isEmpty() && loaded.missingKeys.isEmpty());
        for (auto it = initial.cbegin(); it != initial.cend(); ++it)
            QCOMPARE(loaded.values.value(it.key()), it.value());
        const int counter = loaded.values.value(QStringLiteral("counter")).toInt();
        QVERIFY(counter >= lastCounter);
        // The three values of one save belong together.
        QCOMPARE(loaded.values.value(QStringLiteral("padding")).toString().mid(200000), QString::number(counter));
        QCOMPARE(loaded.values.value(QStringLiteral("list")).toStringList(),
                 (QStringList{QString::number(counter), QString::number(counter * 2)}));
        lastCounter = counter;
        // The last good version kept beside it is whole too, and older.
        const QString previous = path + QStringLiteral(".1");
        if (QFile::exists(previous)) {
            const auto kept = TypedStoreFile::load(previous);
            QCOMPARE(kept.status, TypedStoreFile::Status::Ok);
            QVERIFY(kept.skippedKeys.isEmpty() && kept.missingKeys.isEmpty());
            for (auto it = initial.cbegin(); it != initial.cend(); ++it)
                QCOMPARE(kept.values.value(it.key()), it.value());
            const int keptCounter = kept.values.value(QStringLiteral("counter")).toInt();
            QVERIFY(keptCounter < counter || counter == 0);
            QCOMPARE(kept.values.value(QStringLiteral("padding")).toString().mid(200000),
                     keptCounter == 0 ? QString() : QString::number(keptCounter));
        }
    }
    QVERIFY(lastCounter > 0);
    QVERIFY(QFile::exists(path + QStringLiteral(".1")));
}

SUMAVEL_TEST_GUILESS_MAIN(TestPrefsCrash)
#include "tst_prefs_crash.moc"
