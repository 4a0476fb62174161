// The companions' stores keep what a damaged file no longer holds: each
// entry that the file does not hold intact is read from the last good copy
// kept beside it, with a log line, and never replaced by a default.
#include "fakes/log_capture.h"
#include "fakes/test_main.h"
#include "base/typed_store_file.h"
#include "glance_store.h"
#include "wrist_store.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestCompanionStores : public QObject
{
    Q_OBJECT
private slots:
    void damagedStoreReadsTheLastGoodCopy_data();
    void damagedStoreReadsTheLastGoodCopy();
};

namespace {
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}
} // namespace

void TestCompanionStores::damagedStoreReadsTheLastGoodCopy_data()
{
    QTest::addColumn<QString>("store");  // "wrist": the watch's own; "group": the host's app group as the widget reads it
    QTest::addColumn<QString>("damage"); // "bit": one flipped bit in a value; "json": the file no longer parses; "missing"
    for (const char *store : {"wrist", "group"})
        for (const char *damage : {"bit", "json", "missing"})
            QTest::addRow("%s, %s", store, damage) << QString::fromLatin1(store) << QString::fromLatin1(damage);
}

void TestCompanionStores::damagedStoreReadsTheLastGoodCopy()
{
    QFETCH(QString, store);
    QFETCH(QString, damage);
    QTemporaryDir dir;
    const bool wrist = store == QLatin1String("wrist");
    // The entry hit, its value, and one the file alone holds (the last save).
    const QString hit = wrist ? QStringLiteral("TasbihTarget") : QStringLiteral("Selected_Juristic_Method");
    const QVariant kept = wrist ? QVariant(QStringLiteral("99")) : QVariant(1); // Hanafi
    const QString fresh = wrist ? QStringLiteral("TasbihCount") : QStringLiteral("Selected_Time_Format_Method");
    const QVariant freshValue = wrist ? QVariant(QStringLiteral("13")) : QVariant(2);
    const QVariant olderValue = wrist ? QVariant(QStringLiteral("12")) : QVariant(0);
    const QString path = wrist ? WristStore::pathIn(dir.path()) : dir.filePath(QStringLiteral("AppGroup/preferences.json"));
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    if (wrist) {
        WristStore s(path);
        QVERIFY(s.setText(hit, kept.toString()) && s.setText(fresh, olderValue.toString()) && s.setText(fresh, freshValue.toString()));
    } else { // as the host saves it
        QVERIFY(TypedStoreFile::save(path, {{hit, kept}, {fresh, olderValue}}));
        QVERIFY(TypedStoreFile::save(path, {{hit, kept}, {fresh, freshValue}}));
    }
    QVERIFY(QFile::exists(TypedStoreFile::previousPath(path)));
    QByteArray bytes = readFile(path);
    const QByteArray entry = '"' + hit.toUtf8() + "\": {";
    if (damage == QLatin1String("bit")) {
        qsizetype at = bytes.indexOf(':', bytes.indexOf(entry) + entry.size()) + 2; // the value's first byte
        if (bytes.at(at) == '"')
            ++at;
        bytes[at] = char(bytes.at(at) ^ 0x01);
        QVERIFY(TypedStoreFile::parse(bytes).status == TypedStoreFile::Status::Ok);
    } else if (damage == QLatin1String("json")) {
        bytes.replace(entry, '"' + hit.toUtf8() + "\"; {");
        QVERIFY(TypedStoreFile::parse(bytes).status == TypedStoreFile::Status::Corrupt);
    }
    if (damage == QLatin1String("missing"))
        QVERIFY(QFile::remove(path));
    else
        QVERIFY(writeFile(path, bytes));

    LogCapture log;
    QVariant read, readFresh;
    if (wrist) {
        const WristStore s(path);
        read = s.text(hit).value_or(QString());
        readFresh = s.text(fresh).value_or(QString());
    } else {
        const GlanceStore::Values values = GlanceStore(path).read();
        read = values.value(hit);
        readFresh = values.value(fresh);
    }
    QCOMPARE(read, kept);
    // What the file still holds is its own; without the file, the copy's.
    QCOMPARE(readFresh, damage == QLatin1String("missing") ? olderValue : freshValue);
    const QString name = wrist ? QStringLiteral("WristStore: ") : QStringLiteral("GlanceStore: ");
    QCOMPARE(log.lines().filter(QRegularExpression(QStringLiteral("^") + name + QStringLiteral(".*restored from the last good copy: .*") + hit)).size(), 1);
    QCOMPARE(log.lines().filter(QRegularExpression(QStringLiteral("^") + name)).size(), 1);
    const QStringList aside = QDir(QFileInfo(path).path()).entryList({QStringLiteral("preferences.json.corrupt-*")});
    if (wrist) {
        // Repaired on disk; the damaged file kept aside.
        const TypedStoreFile::LoadResult now = TypedStoreFile::load(path);
        QCOMPARE(now.status, TypedStoreFile::Status::Ok);
        QCOMPARE(now.values.value(hit), kept);
        QCOMPARE(aside.size(), damage == QLatin1String("missing") ? 0 : 1);
        if (!aside.isEmpty())
            QCOMPARE(readFile(QFileInfo(path).path() + QLatin1Char('/') + aside.first()), bytes);
    } else {
        // The host's file is the host's: the widget writes nothing over it.
        QCOMPARE(readFile(path), damage == QLatin1String("missing") ? QByteArray() : bytes);
        QVERIFY(aside.isEmpty());
    }
}

SUMAVEL_TEST_GUILESS_MAIN(TestCompanionStores)
#include "tst_companion_stores.moc"
