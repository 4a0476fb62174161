/*
 * Exercises the counter store TasbihManager and its TasbihModel values, from the arithmetic of
 * count and round up to the merge with a test cloud. A test of the list puts text into prefs,
 * calls reload() so that the shared store reads it, then runs startSync() or a write. It compares
 * what the store holds in memory with the text in prefs, the documents in the cloud, or both.
 * Store and prefs are process-wide objects, so init() and cleanup() reset the store around each
 * test and data row. Tests with an account sign in before startSync(), and asynchronous calls are
 * mostly run to their end with QCoro::waitFor.
 */
#include "fakes/test_main.h"
#include "core/prefs.h"
#include "fakes/fake_cloud.h"
#include "fakes/log_capture.h"
#include "fakes/test_support.h"
#include "platform/cloud/cloud_value.h"
#include "services/tasbih_manager.h"
#include "services/user_session.h"

#include <QJsonArray>
#include <climits>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>
#include <qcoro/qcorotask.h>

using namespace Qt::StringLiterals;

namespace {
Prefs &prefs() { return Prefs::instance(); }
TasbihManager &store() { return TasbihManager::shared(); }

// Reads the list from prefs, past the store, to show what a restart would find. A missing key,
// damaged text and a real empty list give the same empty array, so a size of 0 here does not tell
// them apart.
QJsonArray storedList()
{
    return QJsonDocument::fromJson(prefs().getString(QStringLiteral("Tasbihs_Local_Encoded")).value_or(QString()).toUtf8()).array();
}

// Takes the titles in the store's own order, so a comparison with a fixed list checks the order of
// the counters as well as which ones are there.
QStringList titles()
{
    QStringList list;
    for (const TasbihModel &model : store().tasbihs())
        list.append(model.title);
    return list;
}

// Two counters in the legacy format: the target is a text, the count a number, and there is
// neither an id nor a creation time. Tests that import it therefore also cover the conversion of
// the target and the filling in of createdAt.
QString seed()
{
    return QStringLiteral(R"([{"TasbihTitle":"Kalima e Shahadat","TashbihType":"kalimas","kkTashbihTypeIndex":1,)"
                          R"("TasbihLastRecited":"Never","TasbihTarget":"33","TasbihCount":0},)"
                          R"({"TasbihTitle":"Ar Rahman","TashbihType":"names_of_allah","kkTashbihTypeIndex":0,)"
                          R"("TasbihLastRecited":"Never","TasbihTarget":"33","TasbihCount":0}])");
}

// Turns a model into the plain field map that the cloud's set() takes. Tests use it to place a
// document as another device would have written it, without going through the store.
QVariantMap cloudFields(const TasbihModel &model) { return CloudValue::toFields(model.toDictionary()); }
} // namespace

// Qt Test runs init() and cleanup() around each private slot, and around each row of a slot with a
// _data() partner. A test can therefore rely on an empty store at its start, and the rows of one
// table do not see each other's counters.
class TestTasbihManager : public QObject
{
    Q_OBJECT

private slots:
    // The order matters: the data folder is in place before reload(), because the shared store
    // outlives a test and would otherwise still hold the list of the one before.
    void init()
    {
        m_dir = std::make_unique<TestDataDir>();
        store().reload();
    }
    // Takes down in reverse: the cloud goes first, then the store reloads without it while the
    // data folder still exists, and the folder goes last. Removing the folder before reload()
    // would have the store read its prefs with the test's folder already gone.
    void cleanup()
    {
        m_cloud.reset();
        store().reload();
        m_dir.reset();
    }

    void normalizeFoldsCountIntoRounds_data();
    void normalizeFoldsCountIntoRounds();
    void progressOfAnyFieldValues_data();
    void progressOfAnyFieldValues();
    void hugeStoredNumbersSaturate_data();
    void hugeStoredNumbersSaturate();
    void dictionaryHasTheTenFieldsInOrder();
    void fromDictionaryReadsLegacyAndCurrentKeys();
    void firstUseImportsTheSeed_data();
    void firstUseImportsTheSeed();
    void withoutSeedTheFirstSyncCreatesDefaults();
    void damagedElementsAreSkippedAndTheRawTextKept();
    void anEmptiedListStaysEmpty();
    void deleteOutsideTheListFails_data();
    void deleteOutsideTheListFails();
    void mergeKeepsTheFurtherCounter_data();
    void mergeKeepsTheFurtherCounter();
    void mergeMatchesEachCloudCounterOnce();
    void listenerFollowsTheCloud();
    void accountWritesCarryTheOwner();
    void failedCloudWritesKeepTheLocalChange();
    void anotherAccountGetsNoneOfTheCounters();
    void anUnverifiedAddressKeepsItsCountersHere();
    void eachDeviceWritesOnlyItsOwnTally_data();
    void eachDeviceWritesOnlyItsOwnTally();
    void deviceTallyStaysOneWhenTheStoreIsFull();

private:
    // Signing in has two halves: an account in the test cloud, and the app's own login flag. m_uid
    // is kept because the cloud's documents name their owner by it and the tests query by it. Call
    // it before startSync(), so that the sync runs for this account.
    void signIn()
    {
        m_cloud = std::make_unique<TestCloud>();
        QVERIFY(m_cloud->ok());
        m_uid = m_cloud->signUp(QStringLiteral("tasbih@example.com"));
        QVERIFY(!m_uid.isEmpty());
        UserSession::setCheckIsUserLogin(true);
    }

    std::unique_ptr<TestDataDir> m_dir;
    std::unique_ptr<TestCloud> m_cloud;
    QString m_uid;
};

// The expected values follow from total = (round - 1) * target + count, split again so that a full
// round stays full. With target 33, a count of 34 in round 1 is a total of 34: round 2, count 1.
// Count 0 in round 2 is a total of 33, which is count 33 in round 1, not 0 in round 2. A total of
// 0 or less gives count 0, round 1.
void TestTasbihManager::normalizeFoldsCountIntoRounds_data()
{
    QTest::addColumn<int>("target");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("round");
    QTest::addColumn<int>("wantCount");
    QTest::addColumn<int>("wantRound");
    QTest::newRow("into round 2") << 33 << 34 << 1 << 1 << 2;
    QTest::newRow("back to round 1") << 33 << 0 << 2 << 33 << 1;
    QTest::newRow("a full round stays") << 33 << 33 << 1 << 33 << 1;
    QTest::newRow("untouched start") << 33 << 0 << 1 << 0 << 1;
    QTest::newRow("nothing counted, target 1") << 1 << 0 << 1 << 0 << 1;
    QTest::newRow("negative total") << 33 << -5 << 1 << 0 << 1;
    // A round below 1 is raised to 1 before the total is formed. Taken as it is, round 0 with
    // count 5 would total 5 - 33 = -28 and lose the five beads.
    QTest::newRow("round below 1") << 33 << 5 << 0 << 5 << 1;
    // A target below 1 counts as 1 in the arithmetic, which avoids a division by zero: a total of
    // 3 is then three rounds of one bead, so count 1 in round 3.
    QTest::newRow("target below 1") << 0 << 3 << 1 << 1 << 3;
    QTest::newRow("largest count, target 1") << 1 << INT_MAX << 1 << 1 << INT_MAX;
    QTest::newRow("largest count and round, target 1") << 1 << INT_MAX << INT_MAX << 1 << INT_MAX;
    // Here the total needs more rounds than an int can hold. The round stops at INT_MAX and the
    // count at a full target, the furthest state that can be expressed, instead of wrapping to a
    // negative round.
    QTest::newRow("largest count and round") << 33 << INT_MAX << INT_MAX << 33 << INT_MAX;
    QTest::newRow("largest target and round") << INT_MAX << INT_MAX << INT_MAX << INT_MAX << INT_MAX;
    QTest::newRow("lowest count") << 33 << INT_MIN << 1 << 0 << 1;
    QTest::newRow("lowest round") << 33 << 5 << INT_MIN << 5 << 1;
    // The round is raised to 1, so the total is 2147483647. One less is 2147483646 = 65075262 * 33
    // with nothing left over, hence count 1 in round 65075263.
    QTest::newRow("lowest round, largest count") << 33 << INT_MAX << INT_MIN << 1 << 65075263;
}

void TestTasbihManager::normalizeFoldsCountIntoRounds()
{
    QFETCH(int, target);
    QFETCH(int, count);
    QFETCH(int, round);
    TasbihModel model;
    model.target = target;
    model.currentCount = count;
    model.round = round;
    model.normalize();
    QTEST(model.currentCount, "wantCount");
    QTEST(model.round, "wantRound");
    // normalize() leaves the target alone, even in the row where it is 0 and the arithmetic worked
    // with 1.
    QCOMPARE(model.target, target);
}

// progress() does not normalize: it applies (round - 1) * target + count to the fields as they
// stand, so 33, 7, 2 gives 33 + 7 = 40. The extreme rows need 64-bit arithmetic from the first
// step; round - 1 alone would overflow an int at INT_MIN. The lowest values of all three fields
// give 2 to the power of 62, which still fits a qint64.
void TestTasbihManager::progressOfAnyFieldValues_data()
{
    QTest::addColumn<int>("target");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("round");
    QTest::addColumn<qint64>("progress");
    QTest::newRow("ordinary") << 33 << 7 << 2 << qint64(40);
    QTest::newRow("largest") << INT_MAX << INT_MAX << INT_MAX << qint64(INT_MAX - 1) * INT_MAX + INT_MAX;
    QTest::newRow("lowest round") << INT_MAX << 0 << INT_MIN << (qint64(INT_MIN) - 1) * INT_MAX;
    QTest::newRow("lowest of all") << INT_MIN << INT_MIN << INT_MIN << (qint64(INT_MIN) - 1) * INT_MIN + INT_MIN;
}

void TestTasbihManager::progressOfAnyFieldValues()
{
    QFETCH(int, target);
    QFETCH(int, count);
    QFETCH(int, round);
    TasbihModel model;
    model.target = target;
    model.currentCount = count;
    model.round = round;
    QTEST(model.progress(), "progress");
}

// Counts and rounds read from storage may be texts or 64-bit numbers beyond the range of int. They
// have to be clamped to that range before normalize() sees them. Merely cutting them to 32 bits
// would turn 1 << 33 and 1 << 40 into 0 and lose the count.
void TestTasbihManager::hugeStoredNumbersSaturate_data()
{
    QTest::addColumn<QVariant>("count");
    QTest::addColumn<QVariant>("round");
    QTest::addColumn<int>("wantCount");
    QTest::addColumn<int>("wantRound");
    QTest::newRow("largest 64-bit texts") << QVariant(u"9223372036854775807"_s) << QVariant(u"9223372036854775807"_s) << 33 << INT_MAX;
    QTest::newRow("lowest 64-bit texts") << QVariant(u"-9223372036854775808"_s) << QVariant(u"-9223372036854775808"_s) << 0 << 1;
    QTest::newRow("64-bit numbers") << QVariant(qint64(1) << 40) << QVariant(qint64(1) << 40) << 33 << INT_MAX;
    // The count is clamped to INT_MAX and then folded by the target of 33, which gives the same 1
    // and 65075263 as the row with the largest count in the normalize table.
    QTest::newRow("count beyond int, first round") << QVariant(qint64(1) << 33) << QVariant(1) << 1 << 65075263;
}

void TestTasbihManager::hugeStoredNumbersSaturate()
{
    QFETCH(QVariant, count);
    QFETCH(QVariant, round);
    const auto model = TasbihModel::fromDictionary(
        {{u"title"_s, u"T"_s}, {u"target"_s, 33}, {u"currentCount"_s, count}, {u"round"_s, round}});
    QVERIFY(model);
    QTEST(model->currentCount, "wantCount");
    QTEST(model->round, "wantRound");
    // A huge input must not come out as a negative total; a progress of 0 is accepted only
    // together with a count of 0.
    QVERIFY(model->progress() > 0 || model->currentCount == 0);
}

// Compares the written bytes, so the order of the keys counts as much as their values. create()
// normalizes too: it is given count 40 in round 1 with target 33, and the text shows count 7 in
// round 2.
void TestTasbihManager::dictionaryHasTheTenFieldsInOrder()
{
    const TasbihModel model = TasbihModel::create(QStringLiteral("Ar Rahman"), 33, QStringLiteral("U1"), 40, 1,
                                                  QStringLiteral("names_of_allah"), 2, QStringLiteral("Today"), 1.5,
                                                  QStringLiteral("ID-1"));
    QCOMPARE(OrderedJson::write(QVariant::fromValue(model.toDictionary())),
             QByteArray(R"({"id":"ID-1","userID":"U1","title":"Ar Rahman","target":33,"currentCount":7,"round":2,)"
                        R"("type":"names_of_allah","typeIndex":2,"lastRecited":"Today","createdAt":1.5})"));
    // A new id has the form of a random UUID in upper case: the third group starts with the
    // version digit 4, the fourth with 8, 9, A or B. The ends of the pattern are anchored, so
    // braces around the id would fail it.
    const QString id = TasbihModel::newIdentifier();
    QVERIFY(QRegularExpression(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}$"))
                .match(id)
                .hasMatch());
}

// A title is the one thing a dictionary must have, and it must be a text: without it, or with the
// number 5, the result is empty. Other fields may be missing or unreadable and get a fallback.
void TestTasbihManager::fromDictionaryReadsLegacyAndCurrentKeys()
{
    QVERIFY(!TasbihModel::fromDictionary({{QStringLiteral("target"), 33}}));
    QVERIFY(!TasbihModel::fromDictionary({{QStringLiteral("title"), 5}}));
    // Holds old and current keys at once, and the old ones win: title Old over New, target 33 over
    // 10. The legacy count of 40 then folds into round 2, count 7.
    const auto legacy = TasbihModel::fromDictionary({{QStringLiteral("TasbihTitle"), QStringLiteral("Old")},
                                                     {QStringLiteral("title"), QStringLiteral("New")},
                                                     {QStringLiteral("TasbihTarget"), QStringLiteral("33")},
                                                     {QStringLiteral("TasbihCount"), 40},
                                                     {QStringLiteral("target"), 10},
                                                     {QStringLiteral("createdAt"), QStringLiteral("yesterday")}});
    QVERIFY(legacy);
    QCOMPARE(legacy->title, QStringLiteral("Old"));
    QCOMPARE(legacy->target, 33);
    QCOMPARE(legacy->round, 2);
    QCOMPARE(legacy->currentCount, 7);
    // A creation time that is not a number is replaced by the present time. The 5 seconds leave
    // room for the clock moving on between the two readings.
    QVERIFY(qAbs(legacy->createdAt - TasbihModel::nowSeconds()) < 5);
    // Cloud numbers: a real is truncated, an integer stays.
    const auto cloud = TasbihModel::fromDictionary({{QStringLiteral("title"), QStringLiteral("T")},
                                                    {QStringLiteral("target"), 33.9},
                                                    {QStringLiteral("currentCount"), QVariant::fromValue<qint64>(3)},
                                                    {QStringLiteral("createdAt"), QVariant::fromValue<qint64>(7)}});
    QCOMPARE(cloud->target, 33);
    QCOMPARE(cloud->currentCount, 3);
    QCOMPARE(cloud->createdAt, 7.0);
}

// The seed can lie in prefs in two shapes, one JSON text of the whole array or a string list with
// one JSON text per counter. Both have to give the same counters.
void TestTasbihManager::firstUseImportsTheSeed_data()
{
    QTest::addColumn<bool>("asTextList");
    QTest::newRow("JSON text") << false;
    QTest::newRow("list of texts") << true;
}

void TestTasbihManager::firstUseImportsTheSeed()
{
    QFETCH(bool, asTextList);
    if (asTextList) {
        QStringList entries;
        for (const QJsonValue &v : QJsonDocument::fromJson(seed().toUtf8()).array())
            entries.append(QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact)));
        prefs().setStringList(QStringLiteral("ArrayTashbih"), entries);
    } else {
        prefs().setString(QStringLiteral("ArrayTashbih"), seed());
    }
    // The import happens in reload(), without a sync. It also removes the seed and sets the
    // initialized flag, so a later reload() finds nothing to import a second time.
    store().reload();
    QCOMPARE(titles(), (QStringList{QStringLiteral("Kalima e Shahadat"), QStringLiteral("Ar Rahman")}));
    QVERIFY(!prefs().contains(QStringLiteral("ArrayTashbih")));
    QCOMPARE(prefs().getBool(QStringLiteral("isTasbihInitialized")), std::optional<bool>(true));
    const QJsonArray stored = storedList();
    QCOMPARE(stored.size(), 2);
    // The seed has no creation times, so each counter gets its position, 0 and then 1, which
    // records the order of the seed.
    QCOMPARE(stored.at(0)[QStringLiteral("createdAt")].toDouble(), 0.0);
    QCOMPARE(stored.at(1)[QStringLiteral("createdAt")].toDouble(), 1.0);
    QCOMPARE(stored.at(1)[QStringLiteral("target")].toInt(), 33);
    QCOMPARE(stored.at(1)[QStringLiteral("type")].toString(), QStringLiteral("names_of_allah"));

    // A legacy count beyond the target folds into rounds.
    prefs().remove(QStringLiteral("Tasbihs_Local_Encoded"));
    // The import starts although the initialized flag is already true, because the stored list is
    // gone and a seed is there. This seed has no title: the import names the counter Tasbih, where
    // fromDictionary() alone would turn it down.
    prefs().setString(QStringLiteral("ArrayTashbih"), QStringLiteral(R"([{"TasbihTarget": "33", "TasbihCount": 40}])"));
    store().reload();
    QCOMPARE(store().tasbihs().size(), 1);
    QCOMPARE(store().tasbihs().first().title, QStringLiteral("Tasbih"));
    QCOMPARE(store().tasbihs().first().round, 2);
    QCOMPARE(store().tasbihs().first().currentCount, 7);
}

// Nobody is signed in here. reload() leaves the list empty when there is neither a stored list nor
// a seed; the default pair comes only with startSync(), and it has no owner.
void TestTasbihManager::withoutSeedTheFirstSyncCreatesDefaults()
{
    QVERIFY(store().tasbihs().isEmpty());
    QCoro::waitFor(store().startSync());
    QCOMPARE(titles(), (QStringList{QStringLiteral("Kalima e Shahadat"), QStringLiteral("Ar Rahman")}));
    QCOMPARE(store().tasbihs().at(0).createdAt, 0.0);
    QCOMPARE(store().tasbihs().at(1).createdAt, 1.0);
    QCOMPARE(store().tasbihs().at(1).target, 33);
    QCOMPARE(store().tasbihs().at(1).userID, QString());
}

// Reading the stored list is stricter than fromDictionary(): an element without lastRecited counts
// as damaged, though the legacy dictionary above does without it. Only that element is lost, the
// good ones on both sides of it stay.
void TestTasbihManager::damagedElementsAreSkippedAndTheRawTextKept()
{
    const QJsonObject good1 = QJsonObject::fromVariantMap(
        CloudValue::toFields(TasbihModel::create(QStringLiteral("One"), 33, {}, 0, 1, QStringLiteral("Tasbih"), 0,
                                                 QStringLiteral("Never"), 0.0).toDictionary()));
    QJsonObject good2 = good1;
    good2[QStringLiteral("title")] = QStringLiteral("Two");
    good2[QStringLiteral("createdAt")] = 1.0;
    QJsonObject bad = good1;
    bad.remove(QStringLiteral("lastRecited"));
    const QString raw = QString::fromUtf8(QJsonDocument(QJsonArray{good1, bad, good2}).toJson(QJsonDocument::Compact));
    prefs().setString(QStringLiteral("Tasbihs_Local_Encoded"), raw);
    LogCapture log;
    store().reload();
    QCOMPARE(titles(), (QStringList{QStringLiteral("One"), QStringLiteral("Two")}));
    // The backup holds the text as it was before the damaged element was dropped. It matters
    // because the store writes the shortened list back at once, as the stored size of 2 shows.
    QCOMPARE(prefs().getString(QStringLiteral("Tasbihs_Local_Encoded_Backup")), std::optional<QString>(raw));
    QVERIFY(log.lines().filter(QStringLiteral("TasbihManager:")).size() == 1);
    QCOMPARE(storedList().size(), 2);

    // The backup is kept once: later damage does not replace it.
    prefs().setString(QStringLiteral("Tasbihs_Local_Encoded"), QStringLiteral("not json"));
    store().reload();
    QCOMPARE(prefs().getString(QStringLiteral("Tasbihs_Local_Encoded_Backup")), std::optional<QString>(raw));
}

// An empty list left by the user is not the same as a first use. The sync runs twice, once on the
// list emptied in memory and once on the list read back by reload(), and in neither case may the
// default pair or the seed return.
void TestTasbihManager::anEmptiedListStaysEmpty()
{
    prefs().setString(QStringLiteral("ArrayTashbih"), seed());
    store().reload();
    // The higher index goes first: after deleting 0, the other counter would move to 0 and index 1
    // would lie outside the list.
    QVERIFY(QCoro::waitFor(store().deleteTasbih(1)));
    QVERIFY(QCoro::waitFor(store().deleteTasbih(0)));
    QCoro::waitFor(store().startSync());
    store().reload();
    QCoro::waitFor(store().startSync());
    QVERIFY(store().tasbihs().isEmpty());
    QCOMPARE(storedList().size(), 0);
}

void TestTasbihManager::deleteOutsideTheListFails_data()
{
    QTest::addColumn<int>("index");
    QTest::newRow("-1") << -1;
    QTest::newRow("length") << 2;
}

// With two counters, 2 is the first index past the end. A refused delete also leaves dataUpdated
// as it was, so whoever watches that value is not told of a change.
void TestTasbihManager::deleteOutsideTheListFails()
{
    QFETCH(int, index);
    prefs().setString(QStringLiteral("ArrayTashbih"), seed());
    store().reload();
    const int before = store().dataUpdated.value();
    QVERIFY(!QCoro::waitFor(store().deleteTasbih(index)));
    QCOMPARE(store().tasbihs().size(), 2);
    QCOMPARE(store().dataUpdated.value(), before);
}

// Both copies have target 33 and the cloud stands at 20. Local round 2, count 5 is 33 + 5 = 38 and
// wins; round 1, count 20 is a tie, which goes to the cloud; round 1, count 3 is behind. Comparing
// counts without rounds would let 20 beat 5 in the first row.
void TestTasbihManager::mergeKeepsTheFurtherCounter_data()
{
    QTest::addColumn<int>("localRound");
    QTest::addColumn<int>("localCount");
    QTest::addColumn<bool>("localWins");
    QTest::newRow("local at 38 against 20") << 2 << 5 << true;
    QTest::newRow("equal progress") << 1 << 20 << false;
    QTest::newRow("local behind") << 1 << 3 << false;
}

void TestTasbihManager::mergeKeepsTheFurtherCounter()
{
    QFETCH(int, localRound);
    QFETCH(int, localCount);
    QFETCH(bool, localWins);
    signIn();
    const TasbihModel cloudCopy = TasbihModel::create(QStringLiteral("Ar Rahman"), 33, m_uid, 20, 1,
                                                      QStringLiteral("Tasbih"), 0, QStringLiteral("Never"), 5.0,
                                                      QStringLiteral("CLOUD-ID"));
    QCOMPARE(QCoro::waitFor(m_cloud->documents()->set(QStringLiteral("tasbih_data/CLOUD-ID"), cloudFields(cloudCopy))), QString());
    // The account's list was set up when its counter was first written.
    QCOMPARE(QCoro::waitFor(m_cloud->documents()->set(QStringLiteral("users/") + m_uid,
                                                      {{QLatin1String(TasbihManager::kListSetUpField), true}})),
             QString());
    // Same title but another id and no owner, like a counter made before signing in. The two
    // copies can pair only by title.
    const TasbihModel local = TasbihModel::create(QStringLiteral("Ar Rahman"), 33, QString(), localCount, localRound,
                                                  QStringLiteral("Tasbih"), 0, QStringLiteral("Never"), 1.0,
                                                  QStringLiteral("LOCAL-ID"));
    prefs().setString(QStringLiteral("Tasbihs_Local_Encoded"),
                      QString::fromUtf8(OrderedJson::write(QVariantList{QVariant::fromValue(local.toDictionary())})));
    store().reload();
    // Taken after the test's own writes to the cloud, so that the difference later on covers the
    // sync alone.
    const int commitsBefore = m_cloud->documents()->commits;

    QCoro::waitFor(store().startSync());

    // One counter, in the cloud's document, whichever copy won.
    QCOMPARE(store().tasbihs().size(), 1);
    QCOMPARE(store().tasbihs().first().id, QStringLiteral("CLOUD-ID"));
    QCOMPARE(store().tasbihs().first().progress(), localWins ? 38 : 20);
    QVERIFY(!QCoro::waitFor(m_cloud->documents()->get(QStringLiteral("tasbih_data/LOCAL-ID"))).document.exists);
    // Asks by owner, not by id, so a copy of the local counter uploaded under whatever id would
    // show up as a second document.
    const CloudQueryResult all = QCoro::waitFor(
        m_cloud->documents()->query(CloudQuery{QStringLiteral("tasbih_data"), {{QStringLiteral("userID"), m_uid}}}));
    QCOMPARE(all.snapshot.documents.size(), 1);
    const QVariantMap cloudDoc = all.snapshot.documents.first().data;
    // Only a local win costs a write. On a tie or when the local copy is behind, the cloud already
    // holds the result, and a sync that wrote anyway would fail here.
    QCOMPARE(m_cloud->documents()->commits - commitsBefore, localWins ? 1 : 0);
    QCOMPARE(cloudDoc.value(QStringLiteral("id")).toString(), QStringLiteral("CLOUD-ID"));
    QCOMPARE(cloudDoc.value(QStringLiteral("userID")).toString(), m_uid);
    QCOMPARE(cloudDoc.value(QStringLiteral("round")).toInt(), localWins ? 2 : 1);
    QCOMPARE(cloudDoc.value(QStringLiteral("currentCount")).toInt(), localWins ? 5 : 20);
    // The round has to be stored in the cloud as an integer, not as a real; toInt() above would
    // accept both.
    QVERIFY(CloudValue::isInteger(cloudDoc.value(QStringLiteral("round"))));
}

void TestTasbihManager::mergeMatchesEachCloudCounterOnce()
{
    signIn();
    const TasbihModel cloudCopy = TasbihModel::create(QStringLiteral("Subhan Allah"), 33, m_uid, 1, 1,
                                                      QStringLiteral("Tasbih"), 0, QStringLiteral("Never"), 0.0,
                                                      QStringLiteral("C1"));
    QCOMPARE(QCoro::waitFor(m_cloud->documents()->set(QStringLiteral("tasbih_data/C1"), cloudFields(cloudCopy))), QString());
    // Two local counters of the same title: only the one with the cloud's id
    // pairs with it; the other is a counter of its own and is uploaded.
    const TasbihModel sameId = TasbihModel::create(QStringLiteral("Subhan Allah"), 33, {}, 1, 1, QStringLiteral("Tasbih"),
                                                   0, QStringLiteral("Never"), 0.0, QStringLiteral("C1"));
    // The twin has the further count, 9 against 1, and stands before the counter with the matching
    // id in the stored list. Pairing by title in list order would give it C1 and leave the true C1
    // without a partner, so ids have to be matched before titles.
    const TasbihModel twin = TasbihModel::create(QStringLiteral("Subhan Allah"), 33, {}, 9, 1, QStringLiteral("Tasbih"),
                                                 0, QStringLiteral("Never"), 2.0, QStringLiteral("L2"));
    prefs().setString(QStringLiteral("Tasbihs_Local_Encoded"),
                      QString::fromUtf8(OrderedJson::write(QVariantList{QVariant::fromValue(twin.toDictionary()),
                                                                        QVariant::fromValue(sameId.toDictionary())})));
    store().reload();
    QCoro::waitFor(store().startSync());
    QCOMPARE(store().tasbihs().size(), 2);
    // The ids are sorted because the order of the list is not part of this check.
    QStringList ids{store().tasbihs().at(0).id, store().tasbihs().at(1).id};
    ids.sort();
    QCOMPARE(ids, (QStringList{QStringLiteral("C1"), QStringLiteral("L2")}));
    QVERIFY(QCoro::waitFor(m_cloud->documents()->get(QStringLiteral("tasbih_data/L2"))).document.exists);
}

// startSync() also begins to listen to the account's documents. The write below goes straight to
// the cloud, so the counter can reach the store only through that listener. It comes in later,
// hence the wait; it then has to raise dataUpdated and be in prefs too.
void TestTasbihManager::listenerFollowsTheCloud()
{
    signIn();
    QCoro::waitFor(store().startSync());
    const int before = store().dataUpdated.value();
    const TasbihModel elsewhere = TasbihModel::create(QStringLiteral("Alhamdulillah"), 99, m_uid, 4, 1,
                                                      QStringLiteral("Tasbih"), 0, QStringLiteral("Never"), 3.0,
                                                      QStringLiteral("OTHER-DEVICE"));
    QCOMPARE(QCoro::waitFor(m_cloud->documents()->set(QStringLiteral("tasbih_data/OTHER-DEVICE"), cloudFields(elsewhere))),
             QString());
    QVERIFY(waitUntil([] { return titles().contains(QStringLiteral("Alhamdulillah")); }));
    QVERIFY(store().dataUpdated.value() > before);
    QVERIFY(storedList().size() >= 1);

    // Signing out stops following.
    QCoro::waitFor(m_cloud->auth()->signOut());
    QCOMPARE(QCoro::waitFor(m_cloud->documents()->set(QStringLiteral("tasbih_data/LATE"), {})), QStringLiteral("permission-denied"));
}

void TestTasbihManager::accountWritesCarryTheOwner()
{
    signIn();
    QCoro::waitFor(store().startSync());
    // The model is made without an owner. The store fills in the signed-in user when it writes,
    // otherwise the query by userID would not find the document.
    TasbihModel model = TasbihModel::create(QStringLiteral("Allahu Akbar"), 34, QString());
    QVERIFY(QCoro::waitFor(store().addTasbih(model)));
    CloudDocumentResult doc = QCoro::waitFor(m_cloud->documents()->get(QStringLiteral("tasbih_data/") + model.id));
    QVERIFY(doc.document.exists);
    QCOMPARE(doc.document.data.value(QStringLiteral("userID")).toString(), m_uid);

    model.userID = m_uid;
    // One bead past the target of 34: updateTasbih() has to normalize it to round 2, count 1
    // before it saves and uploads. The call is not awaited here, so the test asks the cloud again
    // until the new round has arrived.
    model.currentCount = 35;
    store().updateTasbih(model);
    QVERIFY(waitUntil([&] {
        return QCoro::waitFor(m_cloud->documents()->get(QStringLiteral("tasbih_data/") + model.id))
                   .document.data.value(QStringLiteral("round")).toInt() == 2;
    }, 2000));
    QCOMPARE(store().tasbihs().last().currentCount, 1);

    // The counter added last stands at the end of the list, so its index is taken from the size
    // and does not depend on what the first sync put there.
    const qsizetype index = store().tasbihs().size() - 1;
    QVERIFY(QCoro::waitFor(store().deleteTasbih(int(index))));
    QVERIFY(!QCoro::waitFor(m_cloud->documents()->get(QStringLiteral("tasbih_data/") + model.id)).document.exists);
}

// A false result from addTasbih() or deleteTasbih() means that the cloud was not written, not that
// nothing happened: the local list has changed and hasPendingWrites() stays true until the change
// gets through.
void TestTasbihManager::failedCloudWritesKeepTheLocalChange()
{
    signIn();
    QCoro::waitFor(store().startSync());
    m_cloud->documents()->failWrites = QStringLiteral("unavailable");
    const TasbihModel model = TasbihModel::create(QStringLiteral("Astaghfirullah"), 100, QString());
    QVERIFY(!QCoro::waitFor(store().addTasbih(model)));
    QVERIFY(titles().contains(QStringLiteral("Astaghfirullah")));
    QVERIFY(store().hasPendingWrites());
    // The upload is kept and written at the next opportunity.
    m_cloud->documents()->failWrites.clear();
    // writeNow() sends what is waiting without the caller naming the counter again, and the
    // pending state ends only once the write has succeeded.
    QVERIFY(QCoro::waitFor(store().writeNow()));
    QVERIFY(!store().hasPendingWrites());
    QVERIFY(QCoro::waitFor(m_cloud->documents()->get(QStringLiteral("tasbih_data/") + model.id)).document.exists);

    m_cloud->documents()->failWrites = QStringLiteral("unavailable");
    QVERIFY(!QCoro::waitFor(store().deleteTasbih(int(store().tasbihs().size() - 1))));
    QVERIFY(!titles().contains(QStringLiteral("Astaghfirullah")));
    QVERIFY(store().hasPendingWrites());
    // A sync neither brings it back nor forgets the delete.
    m_cloud->documents()->failWrites.clear();
    // At this point the document is still in the cloud. A sync that merely merged the cloud into
    // the list would bring the counter back, so the waiting delete has to be honoured and carried
    // out as well.
    QCoro::waitFor(store().startSync());
    QVERIFY(!titles().contains(QStringLiteral("Astaghfirullah")));
    QVERIFY(!QCoro::waitFor(m_cloud->documents()->get(QStringLiteral("tasbih_data/") + model.id)).document.exists);

    // A failed fetch is logged and the local list stays.
    m_cloud->documents()->failWrites.clear();
    m_cloud->documents()->failQueries = QStringLiteral("unavailable");
    // The capture begins just before the sync, so the earlier failed writes are not in it. One
    // startSync() has to report two failures, that of the fetch and that of the listener.
    LogCapture log;
    QCoro::waitFor(store().startSync());
    QVERIFY(!log.lines().filter(QStringLiteral("TasbihManager: sync fetch error unavailable")).isEmpty());
    QVERIFY(!log.lines().filter(QStringLiteral("TasbihManager: Firestore listener error: unavailable")).isEmpty());
}

// The cloud keeps no counters for an address not verified yet: a session
// of such an account keeps what the user adds on the device, tells it is
// not written, and writes it once the address is verified.
void TestTasbihManager::anUnverifiedAddressKeepsItsCountersHere()
{
    m_cloud = std::make_unique<TestCloud>();
    QVERIFY(m_cloud->ok());
    m_uid = m_cloud->signUp(QStringLiteral("unverified@example.com"), QStringLiteral("secret-pass-1"), TestCloud::Unverified);
    QVERIFY(!m_uid.isEmpty());
    UserSession::setCheckIsUserLogin(true);
    LogCapture log;
    QCoro::waitFor(store().startSync());
    // The refusal already shows in the fetch, so the counter below is added after a sync that got
    // nothing from the cloud.
    QVERIFY(!log.lines().filter(QStringLiteral("TasbihManager: sync fetch error permission-denied")).isEmpty());
    const TasbihModel model = TasbihModel::create(QStringLiteral("Astaghfirullah"), 100, QString());
    QVERIFY(!QCoro::waitFor(store().addTasbih(model)));
    QVERIFY(titles().contains(QStringLiteral("Astaghfirullah")));
    QVERIFY(store().hasPendingWrites());

    // Only the account's state changes; there is no new sign-in and no further startSync(). The
    // waiting upload alone has to be enough for writeNow() to succeed.
    TestCloud::verifyAddress(m_uid);
    QVERIFY(QCoro::waitFor(store().writeNow()));
    QVERIFY(!store().hasPendingWrites());
    QVERIFY(titles().contains(QStringLiteral("Astaghfirullah")));
    QVERIFY(QCoro::waitFor(m_cloud->documents()->get(QStringLiteral("tasbih_data/") + model.id)).document.exists);
}

void TestTasbihManager::anotherAccountGetsNoneOfTheCounters()
{
    signIn();
    const QString first = m_uid;
    QCoro::waitFor(store().startSync());
    QVERIFY(QCoro::waitFor(store().addTasbih(TasbihModel::create(QStringLiteral("From A"), 33, {}))));
    // The change of account takes both steps, the cloud's sign-out and the reset of the app's
    // session, in the same order further down.
    QCoro::waitFor(m_cloud->auth()->signOut());
    UserSession::resetSession();
    // Signed out, the account's counters are kept away under it.
    QVERIFY(titles().isEmpty());

    const QString second = m_cloud->signUp(QStringLiteral("second.tasbih@example.com"));
    UserSession::setCheckIsUserLogin(true);
    QCoro::waitFor(store().startSync());
    QVERIFY(!titles().contains(QStringLiteral("From A")));
    // Asks the cloud for an account's titles directly. The store's list alone would not show a
    // counter that was hidden on the device but uploaded under the wrong owner.
    const auto titlesOf = [&](const QString &uid) {
        QStringList out;
        const CloudQueryResult all = QCoro::waitFor(
            m_cloud->documents()->query(CloudQuery{QStringLiteral("tasbih_data"), {{QStringLiteral("userID"), uid}}}));
        for (const CloudDocumentSnapshot &doc : all.snapshot.documents)
            out << doc.data.value(QStringLiteral("title")).toString();
        return out;
    };
    QVERIFY(!titlesOf(second).contains(QStringLiteral("From A")));
    QVERIFY(QCoro::waitFor(store().addTasbih(TasbihModel::create(QStringLiteral("From B"), 33, {}))));
    // An exact comparison: the second account's cloud holds neither the first one's counter nor a
    // default pair, although its list was empty at the first sync.
    QCOMPARE(titlesOf(second), QStringList{QStringLiteral("From B")});
    QCoro::waitFor(m_cloud->auth()->signOut());
    UserSession::resetSession();

    // The first account finds its own counters again, and only those.
    m_cloud->signUp(QStringLiteral("tasbih@example.com"));
    // The address is the one signIn() used, so this is the first account again. Its list must come
    // back without From B, both on the device and in the cloud.
    UserSession::setCheckIsUserLogin(true);
    QCoro::waitFor(store().startSync());
    QCOMPARE(titles(), QStringList{QStringLiteral("From A")});
    QCOMPARE(titlesOf(first), QStringList{QStringLiteral("From A")});
}

// Both rows stand at 15 beads before this device counts. In the first, count and round in the
// document say 0 and the total is the sum of the tallies, 5 + 7 + 3. In the second there are no
// tallies and the total is the plain count of 15.
void TestTasbihManager::eachDeviceWritesOnlyItsOwnTally_data()
{
    QTest::addColumn<bool>("withBase");
    QTest::newRow("tallies of two other devices") << true;
    QTest::newRow("written by a version without tallies") << false;
}

// A full store cannot keep this installation's new tally id: the run goes
// on with one id, so its beads are counted once, not once per write.
void TestTasbihManager::deviceTallyStaysOneWhenTheStoreIsFull()
{
    fillPrefsToTheLimit();
    // Two empty names would also be equal, so the prefix is checked before the second call is
    // compared with the first.
    const QString first = TasbihManager::tallyField();
    QVERIFY(first.startsWith(QLatin1String(TasbihManager::kTallyPrefix)));
    QCOMPARE(TasbihManager::tallyField(), first);
}

void TestTasbihManager::eachDeviceWritesOnlyItsOwnTally()
{
    QFETCH(bool, withBase);
    signIn();
    QCoro::waitFor(store().startSync());
    TasbihModel elsewhere = TasbihModel::create(QStringLiteral("Tally"), 33, m_uid, withBase ? 0 : 15, 1,
                                                QStringLiteral("Tasbih"), 0, QStringLiteral("Never"), 4.0,
                                                QStringLiteral("TALLY"));
    QVariantMap fields = cloudFields(elsewhere);
    if (withBase) {
        fields.insert(QStringLiteral("beadsBase"), QVariant::fromValue<qint64>(5));
        fields.insert(QStringLiteral("beads_other1"), QVariant::fromValue<qint64>(7));
        fields.insert(QStringLiteral("beads_other2"), QVariant::fromValue<qint64>(3));
    }
    QCOMPARE(QCoro::waitFor(m_cloud->documents()->set(QStringLiteral("tasbih_data/TALLY"), fields)), QString());
    // Gives -1 while the counter has not arrived, which differs from a counter that is there with
    // nothing counted.
    const auto counted = [] {
        for (const TasbihModel &model : store().tasbihs())
            if (model.id == QLatin1String("TALLY"))
                return model.progress();
        return qint64(-1);
    };
    QVERIFY(waitUntil([&] { return counted() == 15; }));

    TasbihModel model = store().tasbihs().last();
    // Makes sure that the last counter is the one meant, before its count is changed and written.
    QCOMPARE(model.id, QStringLiteral("TALLY"));
    model.currentCount += 2;
    QVERIFY(QCoro::waitFor(store().updateTasbih(model)));
    QCOMPARE(counted(), 17);
    const QVariantMap doc = QCoro::waitFor(m_cloud->documents()->get(QStringLiteral("tasbih_data/TALLY"))).document.data;
    // The caller hands over the new total of 17, but the device's own field gets just the 2 beads
    // added here. Writing 17 there would count the other 15 twice.
    QCOMPARE(doc.value(TasbihManager::tallyField()).toLongLong(), 2);
    // Without tallies, the old count of 15 moves into the base with the first write, so that 15 +
    // 2 still gives 17. An existing base of 5 and the tally of the other device stay as they were;
    // in the row without tallies the missing field reads as 0.
    QCOMPARE(doc.value(QStringLiteral("beadsBase")).toLongLong(), withBase ? 5 : 15);
    QCOMPARE(doc.value(QStringLiteral("beads_other1")).toLongLong(), withBase ? 7 : 0);
    // Readers of count and round alone see the sum.
    QCOMPARE(doc.value(QStringLiteral("currentCount")).toLongLong(), 17);
    // 17 is below the target of 33, so the sum stays in round 1.
    QCOMPARE(doc.value(QStringLiteral("round")).toLongLong(), 1);
}

// The .moc include after this line is needed because the Q_OBJECT class is declared in this source
// file and not in a header.
SUMAVEL_TEST_GUILESS_MAIN(TestTasbihManager)
#include "tst_tasbih_manager.moc"
