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
    void repairEndedAtEveryStepLosesNothing_data();
    void repairEndedAtEveryStepLosesNothing();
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

namespace {
// The user's store before and after its last save.
const QVariantHash kBefore{
    {QStringLiteral("MyAlarms"), QStringLiteral("[{\"time\":\"05:10\",\"on\":true}]")},
    {QStringLiteral("QuranFavorites_Local_Keys"), QStringList{QStringLiteral("2:255"), QStringLiteral("36:1")}},
    {QStringLiteral("Tasbihs_Local_Encoded"), QStringLiteral("[{\"title\":\"SubhanAllah\",\"currentCount\":33}]")}};

QVariantHash after()
{
    QVariantHash values = kBefore;
    values.insert(QStringLiteral("App_Open_Count"), 2);
    return values;
}

QByteArray damaged(QByteArray bytes, const QString &damage)
{
    if (damage == QLatin1String("entry")) // still JSON; the value no longer matches its sum
        return bytes.replace("SubhanAllah", "SubhanAllai");
    if (damage == QLatin1String("json")) // a ':' flipped to ';'
        return bytes.replace("\"MyAlarms\": {", "\"MyAlarms\"; {");
    if (damage == QLatin1String("cut")) // cut after its first entry
        return bytes.left(bytes.indexOf("\"MyAlarms\": {") + 10);
    return bytes;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

void TestPrefsCrash::repairEndedAtEveryStepLosesNothing_data()
{
    QTest::addColumn<QString>("storeDamage");    // empty: the store file is missing
    QTest::addColumn<QString>("previousDamage"); // of the last good version; empty: none
    QTest::newRow("damaged entry") << QStringLiteral("entry") << QString();
    QTest::newRow("JSON broken") << QStringLiteral("json") << QString();
    QTest::newRow("cut short") << QStringLiteral("cut") << QString();
    QTest::newRow("store missing") << QString() << QString();
    QTest::newRow("both damaged") << QStringLiteral("json") << QStringLiteral("entry");
}

// A start that repairs the store is ended (as by a kill or a power cut)
// before each file step it takes, one run per step, until it runs through:
// after each, a fresh start reads every value the user had, and the last
// good version is as it was.
void TestPrefsCrash::repairEndedAtEveryStepLosesNothing()
{
    QFETCH(QString, storeDamage);
    QFETCH(QString, previousDamage);
    const QByteArray store = damaged(TypedStoreFile::serialize(after()), storeDamage);
    const QByteArray previous = damaged(TypedStoreFile::serialize(kBefore), previousDamage);
    const auto run = [](const QString &path, int exitAt, int *code) {
        QProcess writer;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("SUMAVEL_EXIT_AT_FILE_STEP"));
        if (exitAt > 0)
            env.insert(QStringLiteral("SUMAVEL_EXIT_AT_FILE_STEP"), QString::number(exitAt));
        writer.setProcessEnvironment(env);
        writer.setProcessChannelMode(QProcess::SeparateChannels);
        writer.start(QStringLiteral(PREFS_WRITER), {path, QStringLiteral("open")});
        *code = writer.waitForFinished(30000) && writer.exitStatus() == QProcess::NormalExit ? writer.exitCode() : -1;
        return writer.readAllStandardOutput();
    };
    // Without the store file, the last good version is what the user has.
    const QVariantHash expected = storeDamage.isEmpty() ? kBefore : after();
    bool ranThrough = false;
    int step = 1;
    for (; step <= 40 && !ranThrough; ++step) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("preferences.json"));
        if (!storeDamage.isEmpty())
            QVERIFY(writeFile(path, store));
        QVERIFY(writeFile(path + QStringLiteral(".1"), previous));
        int code = 0;
        run(path, step, &code);
        QVERIFY2(code == 0 || code == 86, qPrintable(QStringLiteral("exit code %1").arg(code)));
        ranThrough = code == 0;

        const QByteArray shown = run(path, 0, &code);
        QCOMPARE(code, 0);
        const QString at = QStringLiteral("ended before step %1").arg(step);
        QVERIFY2(TypedStoreFile::parse(shown).values == expected, qPrintable(at + QStringLiteral(": the next start read ") + QString::fromUtf8(shown)));
        QVERIFY2(readFile(path + QStringLiteral(".1")) == previous, qPrintable(at + QStringLiteral(": the last good version changed")));
        // That start left a whole store.
        const TypedStoreFile::LoadResult now = TypedStoreFile::load(path);
        QVERIFY2(now.status == TypedStoreFile::Status::Ok && now.skippedKeys.isEmpty() && now.values == expected, qPrintable(at));
    }
    QVERIFY(ranThrough);
    // The repair has file steps to end it at: a run was ended by the seam.
    QVERIFY2(step - 2 > 0, "no run of the repair was ended before a file step");
    qInfo().noquote() << QStringLiteral("the repair ended before each of its %1 file steps, and ran through").arg(step - 2);
}

SUMAVEL_TEST_GUILESS_MAIN(TestPrefsCrash)
#include "tst_prefs_crash.moc"
