/*
 * Exercises Prefs, the typed key-value store, through its whole life: a setter changes the copy in
 * memory at once, a save follows at the next turn of the event loop or on flush, and init reads
 * the file back as a new launch would. Each save keeps the file it replaced as the last good
 * version, and entries carry a sum, so init can find damage and take values from there. Several
 * tests therefore write the files by hand and call init. Prefs::instance() is one object shared by
 * all tests; a TestDataDir gives each test that uses it an empty store.
 */
#include "fakes/test_main.h"
#include "core/prayer_settings.h"
#include "core/prefs.h"
#include "fakes/fake_host_channels.h"
#include "fakes/file_size_limit.h"
#include "fakes/log_capture.h"
#include "fakes/test_support.h"
#include "services/widget_bridge.h"
#include "base/typed_store_file.h"

#include <QFile>
#include <QDir>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QtTest>

// The slots go from ordinary reading and writing through failed and held saves to damaged files,
// size limits and the theme. Slots run in the order of their declaration, on the same Prefs
// object, so a test must not leave a hold or a connection behind.
class TestPrefs : public QObject
{
    Q_OBJECT

private slots:
    void valuesKeepTheirTypeAcrossRestart_data();
    void valuesKeepTheirTypeAcrossRestart();
    void absentDiffersFromFalse();
    void readOfAnotherTypeGivesNothing();
    void numbersReadAcrossIntegerAndReal_data();
    void numbersReadAcrossIntegerAndReal();
    void prayerSettingsStoredAsOtherNumberTypes();
    void failedSaveKeepsTheStoredFile();
    void failedSaveIsToldAndTriedAgain();
    void storeFileIsReadableByTheUserOnly();
    void writeIsVisibleAtOnceAndSavedOnNextTurn();
    void heldSavesWaitForTheRelease_data();
    void heldSavesWaitForTheRelease();
    void refusesValuesTheStoreCannotKeep();
    void corruptFileIsMovedAsideAndStoreStartsEmpty_data();
    void corruptFileIsMovedAsideAndStoreStartsEmpty();
    void damagedEntryIsDroppedOthersKept();
    void eachSaveKeepsTheVersionItReplaced();
    void damagedStoreIsReplacedByTheLastGoodVersion_data();
    void damagedStoreIsReplacedByTheLastGoodVersion();
    void bothVersionsDamagedStartsEmptyAndKeepsThemAside();
    void singleBitFlipsLoseNoList_data();
    void singleBitFlipsLoseNoList();
    void damagedValueWithoutGoodCopyIsLoggedAndKeptAside();
    void twoDamagedFilesKeepEveryIntactEntry();
    void missingStoreReadsTheLastGoodVersion();
    void valuesOverTheSizeLimitsAreRefused_data();
    void valuesOverTheSizeLimitsAreRefused();
    void valuesThatBelongTogetherAreStoredTogetherOrNotAtAll();
    void themeDefaults();
    void unknownThemeNameFallsBackToDefaultColour();
    void setThemeColorNameWritesTellsWidgetThenNotifies();
};

void TestPrefs::valuesKeepTheirTypeAcrossRestart_data()
{
    // The type has its own column because several rows hold values that plain JSON would not tell
    // apart, such as the real 5.0 and the integer 5.
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("type");
    QTest::newRow("int") << QVariant(7) << int(QMetaType::Int);
    QTest::newRow("negative int") << QVariant(-3) << int(QMetaType::Int);
    QTest::newRow("int zero") << QVariant(0) << int(QMetaType::Int);
    QTest::newRow("bool false") << QVariant(false) << int(QMetaType::Bool);
    QTest::newRow("bool true") << QVariant(true) << int(QMetaType::Bool);
    QTest::newRow("whole real") << QVariant(5.0) << int(QMetaType::Double);
    QTest::newRow("real") << QVariant(5.5) << int(QMetaType::Double);
    QTest::newRow("text") << QVariant(QStringLiteral("51.5,-0.12")) << int(QMetaType::QString);
    QTest::newRow("empty text") << QVariant(QString()) << int(QMetaType::QString);
    // A list of one must not come back as text, nor an empty list as empty text.
    QTest::newRow("list of one") << QVariant(QStringList{QStringLiteral("1:2")}) << int(QMetaType::QStringList);
    QTest::newRow("empty list") << QVariant(QStringList{}) << int(QMetaType::QStringList);
    // The comma belongs to the second element; a store that joined the list with commas would
    // return three elements.
    QTest::newRow("list") << QVariant(QStringList{QStringLiteral("a"), QStringLiteral("b,c")}) << int(QMetaType::QStringList);
}

void TestPrefs::valuesKeepTheirTypeAcrossRestart()
{
    QFETCH(QVariant, value);
    QFETCH(int, type);
    TestDataDir dir;
    QVERIFY(Prefs::instance().setValue(QStringLiteral("k"), value));
    dir.reopenPrefs();
    const QVariant back = Prefs::instance().value(QStringLiteral("k"));
    // The type is compared first: QVariant's == compares numbers of different types by value, so
    // 5.0 read back as the integer 5 would pass the next line.
    QCOMPARE(back.metaType().id(), type);
    QCOMPARE(back, value);
}

void TestPrefs::absentDiffersFromFalse()
{
    TestDataDir dir;
    Prefs &p = Prefs::instance();
    // The getters return an optional, so the caller can tell a key that was never written from one
    // that holds false.
    QVERIFY(!p.getBool(QStringLiteral("flag")).has_value());
    p.setBool(QStringLiteral("flag"), false);
    // The reference p is used after the reopening: the same object reads the file again.
    dir.reopenPrefs();
    QCOMPARE(p.getBool(QStringLiteral("flag")), std::optional<bool>(false));
    // A removal has to reach the file as well; otherwise the key would be back after the
    // reopening.
    p.remove(QStringLiteral("flag"));
    dir.reopenPrefs();
    QVERIFY(!p.contains(QStringLiteral("flag")));
}

void TestPrefs::readOfAnotherTypeGivesNothing()
{
    TestDataDir dir;
    Prefs &p = Prefs::instance();
    // Text is not parsed into a number, even when it reads as one. To a caller, a value of another
    // type looks like an absent key, so it gets its own default.
    p.setString(QStringLiteral("n"), QStringLiteral("3"));
    QVERIFY(!p.getInt(QStringLiteral("n")).has_value());
    p.setInt(QStringLiteral("n"), 3);
    QVERIFY(!p.getBool(QStringLiteral("n")).has_value());
    QVERIFY(!p.getString(QStringLiteral("n")).has_value());
    QCOMPARE(*p.getInt(QStringLiteral("n")), 3);
    // A bool is not taken for 0 or 1 by the number getters.
    p.setBool(QStringLiteral("n"), true);
    QVERIFY(!p.getInt(QStringLiteral("n")).has_value());
    QVERIFY(!p.getDouble(QStringLiteral("n")).has_value());
}

// Stores written elsewhere (another version, the legacy import) keep
// numbers as reals: a whole real reads as an integer, an integer as a real.
void TestPrefs::numbersReadAcrossIntegerAndReal_data()
{
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<std::optional<int>>("asInt");
    QTest::addColumn<std::optional<double>>("asReal");
    // The inner key names the stored type. A real is given as an integer only if nothing is lost
    // by it: 4.0 gives 4, but 4.5 gives no integer instead of a rounded one.
    QTest::newRow("whole real") << QByteArray(R"({"real": 4.0})") << std::optional<int>(4) << std::optional<double>(4.0);
    QTest::newRow("negative whole real") << QByteArray(R"({"real": -2.0})") << std::optional<int>(-2) << std::optional<double>(-2.0);
    QTest::newRow("integer") << QByteArray(R"({"int": 5})") << std::optional<int>(5) << std::optional<double>(5.0);
    QTest::newRow("fraction") << QByteArray(R"({"real": 4.5})") << std::optional<int>() << std::optional<double>(4.5);
    // 3000000000 is above 2147483647, the largest int, so the integer getter gives nothing while
    // the real getter still has the value.
    QTest::newRow("real beyond int") << QByteArray(R"({"real": 3000000000.0})") << std::optional<int>()
                                     << std::optional<double>(3e9);
    QTest::newRow("large integer") << QByteArray(R"({"int": 3000000000})") << std::optional<int>()
                                   << std::optional<double>(3e9);
    QTest::newRow("text") << QByteArray(R"({"text": "4"})") << std::optional<int>() << std::optional<double>();
}

void TestPrefs::numbersReadAcrossIntegerAndReal()
{
    QFETCH(QByteArray, entry);
    QFETCH(std::optional<int>, asInt);
    QFETCH(std::optional<double>, asReal);
    TestDataDir dir;
    const QString path = Prefs::instance().path();
    QFile file(path);
    // The file is written directly, past the store, to control the exact text. It has no sums for
    // its entries, and the store must accept it like that.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(R"({"format": "sumavel-store", "version": 1, "values": {"n": )" + entry + "}}");
    // Closing writes out what QFile has buffered; init would otherwise read an incomplete file.
    file.close();
    Prefs::instance().init(path); // a new launch reads what another version wrote
    QCOMPARE(Prefs::instance().getInt(QStringLiteral("n")), asInt);
    QCOMPARE(Prefs::instance().getDouble(QStringLiteral("n")), asReal);
    // The same rule in the shared store, which the companions read with.
    const QVariant stored = TypedStoreFile::load(path).values.value(QStringLiteral("n"));
    QCOMPARE(TypedStoreFile::toInt(stored), asInt);
    QCOMPARE(TypedStoreFile::toReal(stored), asReal);
}

void TestPrefs::prayerSettingsStoredAsOtherNumberTypes()
{
    TestDataDir dir;
    const QString path = Prefs::instance().path();
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The types are swapped on purpose: the method is an integer setting stored as a real, and the
    // zone a real setting stored as an integer.
    file.write(R"({"format": "sumavel-store", "version": 1, "values": {)"
               R"("Selected_Calculation_Method": {"real": 4.0}, "TimeZoneHourDifference": {"int": 5}}})");
    file.close();
    Prefs::instance().init(path);
    QCOMPARE(PrayerSettings::calculationMethod(), 4); // not the default 3
    QCOMPARE(PrayerSettings::timeZoneHourDiff(), 5.0); // not the default 0
}

void TestPrefs::failedSaveKeepsTheStoredFile()
{
    TestDataDir dir;
    Prefs &p = Prefs::instance();
    p.setString(QStringLiteral("kept"), QStringLiteral("good"));
    // A good file has to exist first, since the test is about what a failed save does to it.
    QVERIFY(p.flush());
    QFile file(p.path());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();

    LogCapture log;
    {
        // A full disk: no file may grow beyond the size of the good one.
        FileSizeLimit limit(before.size());
        // Without an active limit the saves below would succeed and the test would prove nothing.
        // The limit ends with this block, before the file is read and saved again.
        QVERIFY(limit.isActive());
        p.setString(QStringLiteral("big"), QString(20000, QLatin1Char('x')));
        QVERIFY(!p.flush());
        // Another value, so that there is a new change to save and a second failure; the log must
        // still hold one line for both.
        p.setString(QStringLiteral("big"), QString(20001, QLatin1Char('x')));
        QVERIFY(!p.flush());
    }
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Byte for byte the same: a save that fails may not touch the file it was going to replace.
    QCOMPARE(file.readAll(), before);
    file.close();
    // No temporary file is left behind, and the failure is logged once.
    QCOMPARE(QDir(QFileInfo(p.path()).absolutePath()).entryList(QDir::Files), QStringList{QStringLiteral("preferences.json")});
    QCOMPARE(log.lines().filter(QStringLiteral("Prefs: save failed")).size(), 1);
    // With room again the pending values are saved.
    QVERIFY(p.flush());
    // The later of the two values is the one saved; the 20000 characters of the first attempt are
    // gone.
    QCOMPARE(TypedStoreFile::load(p.path()).values.value(QStringLiteral("big")).toString().size(), 20001);
}

// A full disk: the store says that its saves fail (once, however many
// fail), keeps the values in memory, and its own retry saves them once
// there is room, which ends the failure.
void TestPrefs::failedSaveIsToldAndTriedAgain()
{
    TestDataDir dir;
    Prefs &p = Prefs::instance();
    // Starts from a store with nothing pending and no failure, so the one change counted below
    // comes from the full disk.
    QVERIFY(p.flush());
    QVERIFY(!p.saveFailing());
    QSignalSpy changes(&p, &Prefs::saveFailingChanged);
    LogCapture log;
    // Sixteen bytes are fewer than the format header alone, so no save can fit. The pointer allows
    // the limit to be lifted in the middle of the test.
    auto full = std::make_unique<FileSizeLimit>(16);
    QVERIFY(full->isActive());
    const int failuresBefore = p.saveFailures.value();
    p.setString(QStringLiteral("first"), QStringLiteral("kept"));
    // No flush here: the failure has to come from the save that the event loop runs by itself.
    QVERIFY(waitUntil([&] { return p.saveFailing(); }));
    QVERIFY(p.hasUnsavedChanges());
    QVERIFY(!p.saveError().isEmpty());
    // A later change is tried at once and fails too: no new state, no new line.
    const int failures = p.saveFailures.value();
    // Taken again after the first failure, so that the wait below ends only with a further one,
    // caused by the second value.
    QVERIFY(failures > failuresBefore);
    p.setInt(QStringLiteral("second"), 2);
    QVERIFY(waitUntil([&] { return p.saveFailures.value() > failures; }));
    QCOMPARE(*p.getString(QStringLiteral("first")), QStringLiteral("kept"));
    // The signal tells a change of state and not each failure: there have been at least two failed
    // saves, and one signal.
    QCOMPARE(changes.size(), 1);
    QVERIFY(!TypedStoreFile::load(p.path()).values.contains(QStringLiteral("first")));

    full.reset(); // room again: the store's timer saves without another change
    // The retries are timed, so the wait must outlast kLastRetryMs; the added minute is slack for
    // a slow machine.
    QVERIFY(waitUntil([&] { return !p.saveFailing(); }, 60000 + Prefs::kLastRetryMs));
    // One signal for entering the failure and one for leaving it.
    QCOMPARE(changes.size(), 2);
    QVERIFY(!p.hasUnsavedChanges());
    const auto saved = TypedStoreFile::load(p.path()).values;
    QCOMPARE(saved.value(QStringLiteral("first")), QVariant(QStringLiteral("kept")));
    QCOMPARE(saved.value(QStringLiteral("second")), QVariant(2));
    QCOMPARE(log.lines().filter(QStringLiteral("Prefs: save failed")).size(), 1);
    QCOMPARE(log.lines().filter(QStringLiteral("Prefs: saved again")).size(), 1);
}

void TestPrefs::storeFileIsReadableByTheUserOnly()
{
    TestDataDir dir;
    Prefs &p = Prefs::instance();
    p.setString(QStringLiteral("place_api_key_ios"), QStringLiteral("secret"));
    QVERIFY(p.flush());
    // The mask holds the read and write bits of the group and of others; the file may have none of
    // them.
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther
        | QFileDevice::WriteOther;
    QCOMPARE(QFile::permissions(p.path()) & others, QFileDevice::Permissions());
    // Also a file that an earlier version left readable by everyone.
    QVERIFY(QFile::setPermissions(p.path(), QFile::permissions(p.path()) | QFileDevice::ReadOther));
    // A change is needed, or flush would have nothing to write. The save then has to drop the
    // permission added above.
    p.setInt(QStringLiteral("n"), 1);
    QVERIFY(p.flush());
    QCOMPARE(QFile::permissions(p.path()) & others, QFileDevice::Permissions());
}

void TestPrefs::writeIsVisibleAtOnceAndSavedOnNextTurn()
{
    TestDataDir dir;
    Prefs &p = Prefs::instance();
    p.setInt(QStringLiteral("a"), 1);
    p.setInt(QStringLiteral("b"), 2);
    // The event loop has not run since the setters, so this value can come only from memory.
    QCOMPARE(*p.getInt(QStringLiteral("b")), 2); // the in-memory copy at once
    const QString path = p.path();
    // Waits for both values: a file with just one of them would mean that the wait ended too
    // early.
    QVERIFY(waitUntil([&] { return TypedStoreFile::load(path).values.size() == 2; }));
    const auto onDisk = TypedStoreFile::load(path);
    QCOMPARE(onDisk.values.value(QStringLiteral("a")), QVariant(1));
}

// Held (start-up, until its first frame), writes stay in memory; the release
// saves them at the next turn, and an explicit flush saves them at once.
void TestPrefs::heldSavesWaitForTheRelease_data()
{
    QTest::addColumn<bool>("byFlush"); // else by the release
    QTest::newRow("released") << false;
    QTest::newRow("flushed while held") << true;
}

void TestPrefs::heldSavesWaitForTheRelease()
{
    QFETCH(bool, byFlush);
    TestDataDir dir;
    Prefs &p = Prefs::instance();
    const QString path = p.path();
    // The hold comes before the write, so that no save is already on its way.
    p.holdSaves();
    p.setInt(QStringLiteral("a"), 1);
    QCOMPARE(*p.getInt(QStringLiteral("a")), 1);
    // Runs the event loop long enough for an ordinary save to happen. That the key is still
    // missing from the file afterwards shows the hold at work.
    QTest::qWait(50);
    QVERIFY(!TypedStoreFile::load(path).values.contains(QStringLiteral("a")));
    if (byFlush) {
        // An explicit flush overrides the hold without ending it.
        QVERIFY(p.flush());
        QCOMPARE(TypedStoreFile::load(path).values.value(QStringLiteral("a")), QVariant(1));
        // The store is shared by the tests, so the hold is released here too; left on, it would
        // keep later tests from saving.
        p.releaseSaves();
        return;
    }
    p.releaseSaves();
    QVERIFY(waitUntil([&] { return TypedStoreFile::load(path).values.value(QStringLiteral("a")) == QVariant(1); }));
    // Released, a write is saved at the next turn again.
    p.setInt(QStringLiteral("b"), 2);
    QVERIFY(waitUntil([&] { return TypedStoreFile::load(path).values.size() == 2; }));
}

void TestPrefs::refusesValuesTheStoreCannotKeep()
{
    TestDataDir dir;
    Prefs &p = Prefs::instance();
    p.setInt(QStringLiteral("x"), 1);
    // The expected warning is announced before the call that prints it. If it does not come,
    // QtTest fails the test, so this is a check as well.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Prefs: refused value"));
    QVERIFY(!p.setValue(QStringLiteral("x"), QVariantMap{{QStringLiteral("a"), 1}}));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Prefs: refused value"));
    // NaN is a double by type, but JSON has no way to write it, so the type alone does not decide.
    QVERIFY(!p.setValue(QStringLiteral("x"), std::numeric_limits<double>::quiet_NaN()));
    // A refused value leaves the earlier one in place; the key is neither removed nor emptied.
    QCOMPARE(*p.getInt(QStringLiteral("x")), 1);
}

void TestPrefs::corruptFileIsMovedAsideAndStoreStartsEmpty_data()
{
    QTest::addColumn<QByteArray>("content");
    // These rows fail at different steps: the first two are not JSON, the third is JSON but not an
    // object, and the last is well formed with a version the store does not know.
    QTest::newRow("truncated") << QByteArray("{\"format\":\"sumavel-store\",\"version\":1,\"values\":{\"a\":{\"int\":");
    // The length is given because the text starts with a zero byte; without it the array would end
    // there and be empty.
    QTest::newRow("not json") << QByteArray("\x00\x01garbage", 9);
    QTest::newRow("other json") << QByteArray("[1,2,3]");
    QTest::newRow("newer version") << QByteArray("{\"format\":\"sumavel-store\",\"version\":9,\"values\":{}}");
}

void TestPrefs::corruptFileIsMovedAsideAndStoreStartsEmpty()
{
    QFETCH(QByteArray, content);
    TestDataDir dir;
    const QString path = Prefs::instance().path();
    // Settles pending saves first, so that none of them overwrites the damaged text written below.
    Prefs::instance().flush();
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Prefs: unreadable store .* kept as .*corrupt-"));
    Prefs::instance().init(path);
    // Nothing has been saved over an earlier file here, so there is no last good version to read
    // from and the store starts empty.
    QVERIFY(Prefs::instance().keys().isEmpty());
    const QStringList aside = QDir(QFileInfo(path).path()).entryList({QStringLiteral("preferences.json.corrupt-*")});
    // Exactly one copy: the file is moved aside once and neither deleted nor overwritten.
    QCOMPARE(aside.size(), 1);
    QFile kept(QFileInfo(path).path() + QLatin1Char('/') + aside.first());
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), content); // the damaged file is kept for inspection
}

void TestPrefs::damagedEntryIsDroppedOthersKept()
{
    // One entry is good. The others fail for separate reasons: text under int, an unknown type
    // name, and 1.5, which is no integer. The file as a whole still counts as Ok, and the three
    // keys are reported as skipped.
    const auto loaded = TypedStoreFile::parse(
        R"({"format":"sumavel-store","version":1,"values":{"good":{"int":4},"bad":{"int":"x"},"odd":{"colour":1},"frac":{"int":1.5}}})");
    QCOMPARE(loaded.status, TypedStoreFile::Status::Ok);
    QCOMPARE(loaded.values.value(QStringLiteral("good")), QVariant(4));
    QCOMPARE(loaded.values.size(), 1);
    QCOMPARE(loaded.skippedKeys.size(), 3);
}

namespace {
// Gives an empty array when the file cannot be opened, so a missing file and an empty one look
// alike to the caller.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Overwrites the file in place, past the store, and reports a short write as a failure. This is
// how the tests below plant damage.
bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// What a user has: alarms, favourites and tasbih counters (under the keys
// their stores use), saved, then
// one more save on top (so that there is a previous version).
void storeUserValues(Prefs &p)
{
    p.setString(QStringLiteral("MyAlarms"), QStringLiteral("[{\"time\":\"05:10\",\"on\":true}]"));
    p.setStringList(QStringLiteral("QuranFavorites_Local_Keys"), {QStringLiteral("2:255"), QStringLiteral("36:1")});
    p.setString(QStringLiteral("Tasbihs_Local_Encoded"), QStringLiteral("[{\"title\":\"SubhanAllah\",\"currentCount\":33,\"round\":7}]"));
    QVERIFY(p.flush());
    // The second save makes the two files differ: the store holds four entries, its last good
    // version the three above without this counter.
    p.setInt(QStringLiteral("App_Open_Count"), 2);
    QVERIFY(p.flush());
}

// Leaves App_Open_Count out, because a store restored from its last good version may not have it.
// A failed QCOMPARE returns from this helper only, so the calling test goes on but is still marked
// as failed.
void checkUserValues(const Prefs &p)
{
    QCOMPARE(p.getString(QStringLiteral("MyAlarms")), std::optional<QString>(QStringLiteral("[{\"time\":\"05:10\",\"on\":true}]")));
    QCOMPARE(p.getStringList(QStringLiteral("QuranFavorites_Local_Keys")),
             std::optional<QStringList>({QStringLiteral("2:255"), QStringLiteral("36:1")}));
    QCOMPARE(p.getString(QStringLiteral("Tasbihs_Local_Encoded")),
             std::optional<QString>(QStringLiteral("[{\"title\":\"SubhanAllah\",\"currentCount\":33,\"round\":7}]")));
}
} // namespace

void TestPrefs::eachSaveKeepsTheVersionItReplaced()
{
    TestDataDir dir;
    Prefs &p = Prefs::instance();
    const QString previous = Prefs::previousPath(p.path());
    p.setInt(QStringLiteral("n"), 1);
    QVERIFY(p.flush());
    QVERIFY(!QFile::exists(previous)); // nothing was replaced yet
    // The bytes are kept and not just the value: the last good version must be the replaced file
    // itself, unchanged.
    const QByteArray first = readAll(p.path());
    p.setInt(QStringLiteral("n"), 2);
    QVERIFY(p.flush());
    QCOMPARE(readAll(previous), first);
    QCOMPARE(TypedStoreFile::load(previous).values.value(QStringLiteral("n")), QVariant(1));
    const QByteArray second = readAll(p.path());
    // A third save shows that one step back is kept: the version with n = 1 gives way to the one
    // with n = 2.
    p.setInt(QStringLiteral("n"), 3);
    QVERIFY(p.flush());
    QCOMPARE(readAll(previous), second);
    // Kept as privately as the store itself.
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther
        | QFileDevice::WriteOther;
    QCOMPARE(QFile::permissions(previous) & others, QFileDevice::Permissions());
}

void TestPrefs::damagedStoreIsReplacedByTheLastGoodVersion_data()
{
    QTest::addColumn<QString>("damage");
    QTest::newRow("one flipped byte") << QStringLiteral("flip");
    QTest::newRow("cut short") << QStringLiteral("truncate");
    // This case stays valid JSON. A pad entry with as many characters as a whole file may have
    // bytes puts it over the limit, so it is refused for its size and pad must not be loaded.
    QTest::newRow("over the file size limit") << QStringLiteral("oversize");
}

void TestPrefs::damagedStoreIsReplacedByTheLastGoodVersion()
{
    QFETCH(QString, damage);
    TestDataDir dir;
    Prefs &p = Prefs::instance();
    storeUserValues(p);
    const QString path = p.path();
    QByteArray bytes = readAll(path);
    // The first colon follows the first key of the file, so this one bit (0x3a to 0x3b) breaks the
    // JSON of the whole file and not just one entry.
    if (damage == QLatin1String("flip"))
        bytes[bytes.indexOf(':')] = char(bytes.at(bytes.indexOf(':')) ^ 0x01); // ':' becomes ';'
    else if (damage == QLatin1String("truncate"))
        bytes.truncate(bytes.size() / 2);
    else // a valid store, but larger than any store may be
        bytes.replace("\"values\": {", "\"values\": {\"pad\": {\"text\": \"" + QByteArray(TypedStoreFile::kMaxFileBytes, 'x') + "\"},");
    QVERIFY(writeAll(path, bytes));

    // One line has to tell both what became of the damaged file and where the values came from.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("^Prefs: unreadable store .* kept as .*corrupt-.* restored from the last good version"));
    // Calling init on the same path stands for the next launch: it drops the values in memory and
    // reads the files.
    p.init(path);
    checkUserValues(p);
    QVERIFY(!p.contains(QStringLiteral("pad")));
    QCOMPARE(QDir(QFileInfo(path).path()).entryList({QStringLiteral("preferences.json.corrupt-*")}).size(), 1);
    // The store file is written again from it, and reads on the next start.
    QVERIFY(waitUntil([&] { return TypedStoreFile::load(path).status == TypedStoreFile::Status::Ok; }));
    // A second start, now from the rewritten file, shows that the repair lasts and is not limited
    // to the memory of the first start.
    p.init(path);
    checkUserValues(p);
}

void TestPrefs::bothVersionsDamagedStartsEmptyAndKeepsThemAside()
{
    TestDataDir dir;
    Prefs &p = Prefs::instance();
    storeUserValues(p);
    const QString path = p.path();
    // Neither text holds a complete entry, so nothing can be picked out of either file and the
    // store has to begin empty.
    QVERIFY(writeAll(path, "{\"format\": \"sumavel-store\", \"values\": {"));
    QVERIFY(writeAll(Prefs::previousPath(path), "garbage"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Prefs: unreadable store .* kept as .*corrupt-.* the last good "
                                                          "version .*damaged itself.* kept as .*corrupt-.* starting with defaults"));
    p.init(path);
    QVERIFY(p.keys().isEmpty());
    const QDir folder(QFileInfo(path).path());
    // Each file is moved aside under its own name; the .1 in the second pattern is the name of the
    // last good version.
    QCOMPARE(folder.entryList({QStringLiteral("preferences.json.corrupt-*")}).size(), 1);
    QCOMPARE(folder.entryList({QStringLiteral("preferences.json.1.corrupt-*")}).size(), 1);
}

void TestPrefs::singleBitFlipsLoseNoList_data()
{
    QTest::addColumn<QString>("list"); // the key whose entry and sum are hit; empty: anywhere in the file
    QTest::newRow("alarms") << QStringLiteral("MyAlarms");
    QTest::newRow("tasbih counters") << QStringLiteral("Tasbihs_Local_Encoded");
    QTest::newRow("favourites") << QStringLiteral("QuranFavorites_Local_Keys");
    QTest::newRow("anywhere") << QString();
}

// A seeded sweep of single-bit flips of the store file (in one list's entry
// and its sum, or anywhere): every start after one has all three lists as
// the user left them, and the save that follows leaves the last good
// version good.
void TestPrefs::singleBitFlipsLoseNoList()
{
    QFETCH(QString, list);
    TestDataDir dir;
    Prefs &p = Prefs::instance();
    storeUserValues(p);
    const QString path = p.path();
    const QString previous = Prefs::previousPath(path);
    const QByteArray good = readAll(path);
    // Kept in memory because each round of the loop saves and so replaces the last good version;
    // it has to be put back before the next flip.
    const QByteArray goodPrevious = readAll(previous);
    QVERIFY(!goodPrevious.isEmpty());
    QList<qsizetype> positions;
    qsizetype start = 0;
    // Collects the byte offsets that may be hit: those on lines that name the key in quotes, or on
    // all lines when no key is given. The start moves by the line's length plus one for the
    // newline, which split removes; newlines themselves are not among the positions.
    for (const QByteArray &line : good.split('\n')) {
        if (list.isEmpty() || line.contains('"' + list.toUtf8() + '"'))
            for (qsizetype i = 0; i < line.size(); ++i)
                positions << start + i;
        start += line.size() + 1;
    }
    // Guards against an empty or tiny selection, for instance if the key were not found, with
    // which the sweep would say little.
    QVERIFY(positions.size() > 20);

    // The lines of each start are checked, not shown: 300 starts say much.
    static QStringList *lines = nullptr;
    QStringList logged;
    // A message handler is a plain function pointer, so its lambda can capture nothing; it reaches
    // the local list through this static pointer.
    lines = &logged;
    const QtMessageHandler previousHandler = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &m) {
        if (lines)
            lines->append(m);
    });
    // A failed check returns from the middle of the loop. This puts the old handler back and
    // clears the pointer before the local list is gone.
    auto restoreHandler = qScopeGuard([&] {
        qInstallMessageHandler(previousHandler);
        lines = nullptr;
    });

    // The key goes into the seed, so that the rows draw different flips.
    QRandomGenerator random(4700u + quint32(qHash(list)));
    constexpr int kFlips = 300;
    int parsed = 0;
    int repaired = 0;
    QDir folder(QFileInfo(path).path());
    for (int i = 0; i < kFlips; ++i) {
        const qsizetype at = positions.at(random.bounded(int(positions.size())));
        const int bit = random.bounded(8);
        // Each round starts from the good bytes, so exactly one bit is wrong; flips do not add up.
        QByteArray bytes = good;
        bytes[at] = char(bytes.at(at) ^ (1 << bit));
        // Removes what the previous round moved aside, so that the damaged copies do not pile up
        // over 300 rounds.
        for (const QString &aside : folder.entryList({QStringLiteral("preferences.json*.corrupt-*")}))
            QVERIFY(folder.remove(aside));
        QVERIFY(writeAll(path, bytes));
        QVERIFY(writeAll(previous, goodPrevious));
        // Counts flips that JSON alone does not notice, such as one letter turned into another;
        // there the sums have to reveal the damage.
        if (QJsonDocument::fromJson(bytes).isObject())
            ++parsed;
        logged.clear();
        p.init(path);
        const QString flip = QStringLiteral("bit %1 of byte %2 ('%3')").arg(bit).arg(at).arg(QLatin1Char(good.at(at)));
        // Compares with the values parsed from the undamaged bytes, so it does not matter whether
        // init read them from the store file or from the last good version.
        const auto same = [&](const char *key) {
            return p.value(QLatin1String(key)) == TypedStoreFile::parse(good).values.value(QLatin1String(key));
        };
        QVERIFY2(same("MyAlarms") && same("QuranFavorites_Local_Keys") && same("Tasbihs_Local_Encoded"),
                 qPrintable(flip + QStringLiteral(" lost a list; logged: ") + logged.join(QStringLiteral(" | "))));
        // A start that logged anything is counted as one that found and repaired damage; a flip
        // that changes no meaning may pass in silence.
        if (!logged.isEmpty())
            ++repaired;
        // The damaged content is never kept as the last good version.
        p.setInt(QStringLiteral("App_Open_Count"), 3);
        // The counter was changed so that this save has something to write. It is the step that
        // could push a damaged file into the place of the last good version.
        QVERIFY(p.flush());
        const TypedStoreFile::LoadResult kept = TypedStoreFile::load(previous);
        // Ok alone is not enough, because a file with dropped entries is Ok too; no key may be
        // skipped or missing either.
        QVERIFY2(kept.status == TypedStoreFile::Status::Ok && kept.skippedKeys.isEmpty() && kept.missingKeys.isEmpty()
                     && kept.values.value(QStringLiteral("MyAlarms")) == p.value(QStringLiteral("MyAlarms")),
                 qPrintable(flip + QStringLiteral(": the last good version was overwritten")));
    }
    // The handler is put back by hand here and the guard dismissed, so that the summary below is
    // printed and not caught in the list.
    restoreHandler.dismiss();
    qInstallMessageHandler(previousHandler);
    lines = nullptr;
    qInfo().noquote() << QStringLiteral("%1 flips, %2 left the file parsing, %3 starts repaired the store, no list lost")
                             .arg(kFlips)
                             .arg(parsed)
                             .arg(repaired);
    // With no flip left that still parses, the sweep would not have tested the sums.
    QVERIFY(parsed > 0);
}

// A damaged value the last good version does not hold (it was written in
// the last save) is dropped with a log line, and the damaged file is kept.
void TestPrefs::damagedValueWithoutGoodCopyIsLoggedAndKeptAside()
{
    TestDataDir dir;
    Prefs &p = Prefs::instance();
    storeUserValues(p);
    p.setStringList(QStringLiteral("Fresh_List"), {QStringLiteral("a"), QStringLiteral("b")});
    // The third save: the new list is in the store file, while the last good version is the file
    // from before it.
    QVERIFY(p.flush());
    const QString path = p.path();
    QByteArray bytes = readAll(path);
    const qsizetype at = bytes.indexOf("\"Fresh_List\"");
    QVERIFY(at > 0);
    // Skips the opening quote and changes the case of the first letter, at the first place where
    // the key occurs.
    bytes[at + 1] = 'f'; // the key no longer matches its sum
    QVERIFY(writeAll(path, bytes));
    LogCapture log;
    p.init(path);
    // Neither spelling may appear: the renamed entry must not come in as a new key.
    QVERIFY(!p.contains(QStringLiteral("Fresh_List")) && !p.contains(QStringLiteral("fresh_List")));
    checkUserValues(p);
    // Two lines for one change: the key now has one spelling at its entry and another at its sum,
    // so each is reported without its partner.
    QCOMPARE(log.lines().filter(QRegularExpression(
                 QStringLiteral("^Prefs: damaged value (Fresh_List|fresh_List) dropped, the last good version .* holds none"))).size(), 2);
    QCOMPARE(log.lines().filter(QRegularExpression(QStringLiteral("^Prefs: damaged store .* kept as .*corrupt-"))).size(), 1);
    const QStringList aside = QDir(QFileInfo(path).path()).entryList({QStringLiteral("preferences.json.corrupt-*")});
    QCOMPARE(aside.size(), 1);
    // The copy holds the damaged bytes exactly, so what was dropped can still be looked up in it.
    QCOMPARE(readAll(QFileInfo(path).path() + QLatin1Char('/') + aside.first()), bytes);
}

// A seeded sweep of one flipped bit in the store file and one in its last
// good version together, anywhere in each: every entry that either file
// still holds intact (its value and its sum untouched) is read, the file's
// own when it holds it, even when neither file parses any more.
void TestPrefs::twoDamagedFilesKeepEveryIntactEntry()
{
    TestDataDir dir;
    Prefs &p = Prefs::instance();
    storeUserValues(p);
    const QString path = p.path();
    const QString previous = Prefs::previousPath(path);
    const QByteArray good = readAll(path);
    const QByteArray goodPrevious = readAll(previous);
    const QVariantHash values = TypedStoreFile::parse(good).values;
    const QVariantHash previousValues = TypedStoreFile::parse(goodPrevious).values;
    // App_Open_Count is the entry that only the newer file holds; with both counts fixed, the
    // fallback below is known to cover the three lists.
    QVERIFY(values.size() == 4 && previousValues.size() == 3);
    // Whether a file holds the key's entry with the byte at `at` changed:
    // its sum and its value, each from the opening quote of its key on.
    const auto intact = [](const QByteArray &bytes, const QString &key, qsizetype at) {
        // The quotes keep a key from matching inside a longer one. The character after the colon
        // tells the two places apart: a quote starts the sum, a brace the entry.
        const QByteArray quoted = '"' + key.toUtf8() + '"';
        const qsizetype sum = bytes.indexOf(quoted + ": \"");
        const qsizetype entry = bytes.indexOf(quoted + ": {");
        // A key that the file does not hold counts as not intact, so App_Open_Count is never
        // expected from the last good version.
        if (sum < 0 || entry < 0)
            return false;
        // The entry ends with the first brace that stands on its own line behind eight spaces;
        // that text is 10 bytes long, so entryEnd is the offset just after it.
        const qsizetype entryEnd = bytes.indexOf("\n        }", entry) + 10;
        // Both ranges include their start and exclude their end. For "MyAlarms", 10 bytes with its
        // quotes, the sum covers 10 + 20 = 30 bytes from its start.
        return !(at >= sum && at < sum + quoted.size() + 20) && !(at >= entry && at < entryEnd);
    };

    // The same arrangement as in the sweep above: a static pointer for the handler, and a guard
    // for early returns.
    static QStringList *lines = nullptr;
    QStringList logged;
    lines = &logged;
    const QtMessageHandler previousHandler = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &m) {
        if (lines)
            lines->append(m);
    });
    auto restoreHandler = qScopeGuard([&] {
        qInstallMessageHandler(previousHandler);
        lines = nullptr;
    });

    QRandomGenerator random(20240611u);
    constexpr int kTrials = 300;
    int checked = 0, fromPrevious = 0, bothBroken = 0, lostInBoth = 0;
    const QDir folder(QFileInfo(path).path());
    for (int i = 0; i < kTrials; ++i) {
        // The two files differ in length, so each position is drawn within its own file; the two
        // flips are independent of each other.
        const qsizetype at = random.bounded(int(good.size()));
        const qsizetype atPrevious = random.bounded(int(goodPrevious.size()));
        QByteArray bytes = good;
        bytes[at] = char(bytes.at(at) ^ (1 << random.bounded(8)));
        QByteArray previousBytes = goodPrevious;
        previousBytes[atPrevious] = char(previousBytes.at(atPrevious) ^ (1 << random.bounded(8)));
        for (const QString &aside : folder.entryList({QStringLiteral("preferences.json*.corrupt-*")}))
            QVERIFY(QFile::remove(folder.filePath(aside)));
        QVERIFY(writeAll(path, bytes));
        QVERIFY(writeAll(previous, previousBytes));
        // The hardest case, counted so that the end of the test can require it: with neither text
        // parsing, entries have to be picked out one by one.
        if (!QJsonDocument::fromJson(bytes).isObject() && !QJsonDocument::fromJson(previousBytes).isObject())
            ++bothBroken;
        logged.clear();
        p.init(path);
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            QVariant expected;
            // The expectation follows the store's order of preference: its own entry if untouched,
            // otherwise the one in the last good version. An entry hit in both files is counted,
            // and either outcome is accepted for it.
            if (intact(good, it.key(), at)) {
                expected = it.value();
            } else if (intact(goodPrevious, it.key(), atPrevious)) {
                expected = previousValues.value(it.key());
                ++fromPrevious;
            } else {
                ++lostInBoth;
                continue;
            }
            ++checked;
            // The message names the trial and both offsets, which is what it takes to repeat a
            // failing case.
            QVERIFY2(p.value(it.key()) == expected,
                     qPrintable(QStringLiteral("trial %1 (bytes %2 and %3): %4 lost; logged: %5")
                                    .arg(i).arg(at).arg(atPrevious).arg(it.key(), logged.join(QStringLiteral(" | ")))));
        }
    }
    restoreHandler.dismiss();
    qInstallMessageHandler(previousHandler);
    lines = nullptr;
    qInfo().noquote() << QStringLiteral("%1 trials (%2 with neither file parsing): %3 intact entries read, %4 of them from the "
                                        "last good version; %5 hit in both files")
                             .arg(kTrials).arg(bothBroken).arg(checked).arg(fromPrevious).arg(lostInBoth);
    // Requires that the sweep met both cases it is there for: two files that do not parse, and
    // values that had to come from the last good version.
    QVERIFY(bothBroken > 0 && fromPrevious > 0);
}

// A start that finds the store file gone and its last good version there
// reads that version, says so, and writes the store file again from it.
void TestPrefs::missingStoreReadsTheLastGoodVersion()
{
    TestDataDir dir;
    Prefs &p = Prefs::instance();
    storeUserValues(p);
    const QString path = p.path();
    // Read before the start, to show afterwards that restoring neither moved nor changed this
    // file.
    const QByteArray kept = readAll(Prefs::previousPath(path));
    QVERIFY(QFile::remove(path));
    LogCapture log;
    p.init(path);
    checkUserValues(p);
    QCOMPARE(log.lines().filter(QRegularExpression(QStringLiteral("^Prefs: no store file .* restored from the last good version"))).size(), 1);
    // No wait comes before this: the store file is already there when init returns. It equals the
    // older version, so the later App_Open_Count is not in it.
    QCOMPARE(TypedStoreFile::load(path).values, TypedStoreFile::parse(kept).values);
    QCOMPARE(readAll(Prefs::previousPath(path)), kept);
}

void TestPrefs::valuesOverTheSizeLimitsAreRefused_data()
{
    const qint64 limit = TypedStoreFile::kMaxValueBytes;
    QTest::addColumn<QVariantList>("values"); // written in turn to keys v0, v1 ...; the last one is refused
    // As many characters as the limit has bytes; the quotes and the type name around them push the
    // entry over it.
    QTest::newRow("text over the value limit") << QVariantList{QString(limit, QLatin1Char('a'))};
    // This letter takes two bytes in UTF-8, so half as many characters reach the limit: bytes are
    // counted, not characters.
    QTest::newRow("text of wide characters") << QVariantList{QString(limit / 2, QChar(0x0628))};
    QTest::newRow("escaped characters") << QVariantList{QString(limit / 4, QChar(0x01))};
    // Each element costs its three characters, two quotes and a comma, again six bytes and so one
    // and a half times the limit in all.
    QTest::newRow("list over the value limit") << QVariantList{QVariant(QStringList(limit / 4, QStringLiteral("2:2")))};
    QVariantList fill;
    // Each text stays 1024 bytes below the value limit, so none is refused by itself. The division
    // rounds down and the one added makes the sum pass the file limit with the last text.
    for (qint64 i = 0; i < TypedStoreFile::kMaxFileBytes / (limit - 1024) + 1; ++i)
        fill << QString(limit - 1024, QLatin1Char('f'));
    QTest::newRow("store over the file limit") << fill;
}

void TestPrefs::valuesOverTheSizeLimitsAreRefused()
{
    QFETCH(QVariantList, values);
    TestDataDir dir;
    Prefs &p = Prefs::instance();
    const QString last = QStringLiteral("v%1").arg(values.size() - 1);
    // The key to be refused gets a small value first, so that the test can tell a kept value from
    // a missing one.
    p.setString(last, QStringLiteral("previous"));
    for (int i = 0; i < values.size() - 1; ++i)
        QVERIFY(p.setValue(QStringLiteral("v%1").arg(i), values.at(i)));
    LogCapture log;
    QVERIFY(!p.setValue(last, values.last()));
    // Exactly one line, naming the key; the texts that were accepted add none.
    QCOMPARE(log.lines().filter(QRegularExpression("^Prefs: value for " + last + " refused.*previous value is kept")).size(), 1);
    QCOMPARE(p.getString(last), std::optional<QString>(QStringLiteral("previous")));
    // After the refusal the store can still be saved, and the file stays within the limit that
    // init applies when it reads.
    QVERIFY(p.flush());
    QVERIFY(QFileInfo(p.path()).size() <= TypedStoreFile::kMaxFileBytes);
    dir.reopenPrefs();
    QCOMPARE(p.getString(last), std::optional<QString>(QStringLiteral("previous")));
    // All keys are there, the refused one with its earlier text.
    QCOMPARE(p.keys().size(), values.size());
}

// A list and what is kept about it are stored together: when one of them
// is refused (too large, or the two together over the store's limit) the
// other is not stored either.
void TestPrefs::valuesThatBelongTogetherAreStoredTogetherOrNotAtAll()
{
    TestDataDir dir;
    Prefs &p = Prefs::instance();
    const QString a = QStringLiteral("a");
    const QString b = QStringLiteral("b");
    const auto text = [](qint64 length) { return QString(length, QLatin1Char('x')); };
    p.setString(a, QStringLiteral("old a"));
    p.setString(b, QStringLiteral("old b"));
    const auto unchanged = [&] {
        return p.getString(a) == QStringLiteral("old a") && p.getString(b) == QStringLiteral("old b");
    };

    LogCapture log;
    // Only b is too large. The new a would fit by itself, so finding it unchanged shows that the
    // two are handled as one.
    QVERIFY(!p.setValues({{a, QStringLiteral("new a")}, {b, text(TypedStoreFile::kMaxValueBytes)}}));
    QVERIFY(unchanged());

    // Room for one of two values, not for both.
    fillPrefsToTheLimit();
    const QString filler = QStringLiteral("fillerLast");
    const qint64 room = 200;
    // Shortening one filler by 200 characters frees 200 bytes, as each x takes one byte.
    QVERIFY(p.setString(filler, text(p.getString(filler)->size() - room)));
    qint64 length = 0;
    // Finds the longest text whose growth over the old value stays below the room. With one byte
    // per x, "old a" has 5 and the result is 204, a growth of 199: one such value fits in 200
    // bytes, while two need 398.
    while (TypedStoreFile::entrySize(a, text(length + 1)) - TypedStoreFile::entrySize(a, QStringLiteral("old a")) < room)
        ++length;
    QVERIFY(!p.setValues({{a, text(length)}, {b, text(length)}}));
    QVERIFY(unchanged());
    QCOMPARE(log.lines().filter(QRegularExpression("^Prefs: values for a, b refused.*previous values are kept")).size(), 1);
    // The same length for a alone is accepted, so the refusal above was for the pair and not for
    // either value.
    QVERIFY(p.setValues({{a, text(length)}}));

    dir.reopenPrefs();
    QCOMPARE(p.getString(a), std::optional<QString>(text(length)));
    QCOMPARE(p.getString(b), std::optional<QString>(QStringLiteral("old b")));
}

void TestPrefs::themeDefaults()
{
    TestDataDir dir;
    Prefs &p = Prefs::instance();
    QCOMPARE(p.themeColorName(), QStringLiteral("ThemeColor14"));
    // The number is ordered alpha, red, green, blue: ff is opaque, followed by 00 7f ff.
    QCOMPARE(p.themeColor().rgba(), 0xFF007FFFu);
    QVERIFY(p.isDefaultTheme());
    const QColor light = p.lightThemeColor();
    QCOMPARE(light.red(), 0x00);
    QCOMPARE(light.green(), 0x7F);
    QCOMPARE(light.blue(), 0xFF);
    // The light colour is the same colour made almost transparent: 13 of 255 is about 5 percent.
    QCOMPARE(light.alpha(), 13);
}

void TestPrefs::unknownThemeNameFallsBackToDefaultColour()
{
    TestDataDir dir;
    Prefs &p = Prefs::instance();
    // Theme names are matched with their case, so this spelling names no known colour.
    p.setString(QStringLiteral("Primary_Theme_Color"), QStringLiteral("themecolor3"));
    QCOMPARE(p.themeColorName(), QStringLiteral("themecolor3"));
    QCOMPARE(p.themeColor().rgba(), 0xFF007FFFu);
    // The default theme is recognised by its name: the colour shown is the default one here, and
    // the answer is still no.
    QVERIFY(!p.isDefaultTheme());
}

void TestPrefs::setThemeColorNameWritesTellsWidgetThenNotifies()
{
    TestDataDir dir;
    FakeHostChannels channels;
    channels.answer(QStringLiteral("sumavel/widgets"), QStringLiteral("setThemeColor"), QVariant());
    Prefs &p = Prefs::instance();
    // Set up before the test's own connection, so that the widget's call is already recorded when
    // the slot below runs.
    WidgetBridge::followThemeColor();
    const int before = p.themeChanged.value();
    QStringList seen;
    // Records the state at the moment of the notification: the stored name, the colour and the
    // number of channel calls so far. A check after the setter returns could not show this order.
    auto c = connect(&p.themeChanged, &CounterNotifier::changed, this, [&] {
        seen << p.getString(QStringLiteral("ThemeColor")).value_or(QString())
             << QString::number(p.themeColor().rgba(), 16) << QString::number(channels.calls.size());
    });
    p.setThemeColorName(QStringLiteral("ThemeColor1"));
    // The slot captures local variables by reference while the notifier lives on in the shared
    // store, so the connection must end before this test does.
    disconnect(c);
    QCOMPARE(p.themeChanged.value(), before + 1);
    // The stored name and the new colour are in place and one channel call has been made before
    // listeners hear of the change.
    QCOMPARE(seen, (QStringList{QStringLiteral("ThemeColor1"), QStringLiteral("ff69b31e"), QStringLiteral("1")}));
    const QVariantMap args = channels.calls.first().arguments.toMap();
    QCOMPARE(args.value(QStringLiteral("name")).toString(), QStringLiteral("ThemeColor1"));
    // As an unsigned number the colour is 4285117214, above the largest int, so it is read and
    // compared as a 64-bit value.
    QCOMPARE(args.value(QStringLiteral("colorValue")).toLongLong(), qint64(0xFF69B31E));
}

SUMAVEL_TEST_GUILESS_MAIN(TestPrefs)
#include "tst_prefs.moc"
