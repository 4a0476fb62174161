// The one-time import of an earlier version's settings: which values are
// copied, with what types, and what happens to bad entries and failures.
#include "fakes/test_main.h"
#include "fakes/fake_host_channels.h"
#include "fakes/log_capture.h"
#include "fakes/test_support.h"

#include "core/prefs.h"
#include "services/legacy_migration.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
QVariantMap entry(const QString &type, const QVariant &value) { return {{u"t"_s, type}, {u"v"_s, value}}; }
} // namespace

class TestLegacyMigration : public QObject
{
    Q_OBJECT
private slots:
    void conversion_data();
    void conversion();
    void groupReplacesStandard();
    void keptAndNeverImportedKeys();
    void badEntriesAreSkippedAndLogged();
    void emptyExportSetsTheFlag();
    void failedExportIsTriedAgain();

private:
    QStringList migrate(const QVariant &exported)
    {
        FakeHostChannels host;
        host.answer(u"sumavel/legacy_defaults"_s, u"read"_s, exported);
        LogCapture log;
        QCoro::waitFor(LegacyMigration::migrateIfNeeded());
        return log.lines();
    }
};

void TestLegacyMigration::conversion_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariantMap>("exported");
    QTest::addColumn<QVariant>("stored");
    QTest::newRow("bool") << "Fajr" << entry("bool", false) << QVariant(false);
    QTest::newRow("int truncated") << "Selected_Juristic_Method" << entry("int", 1.9) << QVariant(1);
    QTest::newRow("time zone int as real") << "TimeZoneHourDifference" << entry("int", 5) << QVariant(5.0);
    QTest::newRow("double") << "Selected_Calculation_Method" << entry("double", 3.0) << QVariant(3.0);
    QTest::newRow("strings") << "Days" << entry("strings", QStringList{"Mon", "Tue"}) << QVariant(QStringList{"Mon", "Tue"});
    QTest::newRow("json") << "Offer" << entry("json", R"({"a":1})") << QVariant(R"({"a":1})");
    QTest::newRow("date") << "RateAppAlert" << entry("date", "2025-03-01T10:00:00") << QVariant("2025-03-01T10:00:00");
    QTest::newRow("string") << "ManualLocationAddress" << entry("string", "Makkah, SA") << QVariant("Makkah, SA");
    QTest::newRow("manual place")
        << "Manual_Location" << entry("json", R"({"lat": 21.4225, "long": 39.8262})") << QVariant("21.4225,39.8262");
    QTest::newRow("manual place as texts")
        << "Manual_Location" << entry("json", R"({"lat": " -33.9", "long": "151.2"})") << QVariant("-33.9,151.2");
    QTest::newRow("manual place without long")
        << "Manual_Location" << entry("json", R"({"lat": 21.4225, "long": "east"})")
        << QVariant(R"({"lat": 21.4225, "long": "east"})");
    QTest::newRow("manual place not an object") << "Manual_Location" << entry("json", "[1,2]") << QVariant("[1,2]");
    QTest::newRow("unknown type") << "Something" << entry("colour", "red") << QVariant();
}

void TestLegacyMigration::conversion()
{
    QFETCH(QString, key);
    QFETCH(QVariantMap, exported);
    QFETCH(QVariant, stored);
    TestDataDir dir;
    const QStringList log = migrate(QVariantMap{{key, exported}});
    QCOMPARE(Prefs::instance().value(key), stored);
    QCOMPARE(Prefs::instance().value(key).typeId(), stored.typeId());
    QCOMPARE(log.last(), u"LegacyMigration: copied 1 native values"_s); // an unknown type counts too
    QCOMPARE(Prefs::instance().getBool(u"LegacyDefaultsMigrated"_s), std::optional(true));
}

void TestLegacyMigration::groupReplacesStandard()
{
    TestDataDir dir;
    migrate(QVariantMap{{u"group"_s, QVariantMap{{u"Fajr"_s, entry("bool", false)}}},
                        {u"standard"_s, QVariantMap{{u"Fajr"_s, entry("bool", true)}, {u"Isha"_s, entry("bool", true)}}}});
    QCOMPARE(Prefs::instance().getBool(u"Fajr"_s), std::optional(false));
    QCOMPARE(Prefs::instance().getBool(u"Isha"_s), std::optional(true));
    // A whole real under an integer key reads as that integer.
    Prefs::instance().setDouble(u"Selected_Calculation_Method"_s, 3.0);
    QCOMPARE(Prefs::instance().getInt(u"Selected_Calculation_Method"_s), std::optional(3));
}

void TestLegacyMigration::keptAndNeverImportedKeys()
{
    TestDataDir dir;
    Prefs::instance().setBool(u"Dhuhr"_s, true);
    const QStringList log = migrate(QVariantMap{{u"Dhuhr"_s, entry("bool", false)},
                                                {u"UserLastLocation"_s, entry("string", "1,2")},
                                                {u"savedOfferImage"_s, entry("string", "x")},
                                                {u"group"_s, entry("bool", true)}}); // not the two-store shape
    QCOMPARE(Prefs::instance().getBool(u"Dhuhr"_s), std::optional(true));
    QVERIFY(!Prefs::instance().contains(u"UserLastLocation"_s));
    QVERIFY(!Prefs::instance().contains(u"savedOfferImage"_s));
    QCOMPARE(Prefs::instance().getBool(u"group"_s), std::optional(true));
    QCOMPARE(log.last(), u"LegacyMigration: copied 1 native values"_s);
}

void TestLegacyMigration::badEntriesAreSkippedAndLogged()
{
    TestDataDir dir;
    const QStringList log = migrate(QVariantMap{
        {u"Manual_Location"_s, entry("json", "{not json")},
        {u"Fajr"_s, entry("bool", "yes")},
        {u"Count"_s, entry("int", "five")},
        {u"Plain"_s, QVariant(u"not an entry"_s)},
        {u"NoType"_s, QVariantMap{{u"v"_s, 1}}},
        {u"Isha"_s, entry("bool", true)}});
    QVERIFY(!Prefs::instance().contains(u"Manual_Location"_s));
    QVERIFY(!Prefs::instance().contains(u"Fajr"_s));
    QVERIFY(!Prefs::instance().contains(u"Plain"_s));
    QCOMPARE(Prefs::instance().getBool(u"Isha"_s), std::optional(true));
    QCOMPARE(log.size(), 6);
    QVERIFY(log.contains(u"LegacyMigration: Fajr (bool): not a bool"_s));
    QVERIFY(log.contains(u"LegacyMigration: Count (int): not a number"_s));
    QVERIFY(std::any_of(log.cbegin(), log.cend(), [](const QString &l) {
        return l.startsWith(u"LegacyMigration: Manual_Location (json): not JSON"_s);
    }));
    QCOMPARE(log.last(), u"LegacyMigration: copied 1 native values"_s);
}

void TestLegacyMigration::emptyExportSetsTheFlag()
{
    TestDataDir dir;
    QCOMPARE(migrate(QVariant()), QStringList{u"LegacyMigration: copied 0 native values"_s});
    QCOMPARE(Prefs::instance().getBool(u"LegacyDefaultsMigrated"_s), std::optional(true));
    // Done once: a later export is not read.
    FakeHostChannels host;
    QCoro::waitFor(LegacyMigration::migrateIfNeeded());
    QVERIFY(host.calls.isEmpty());
}

void TestLegacyMigration::failedExportIsTriedAgain()
{
    TestDataDir dir;
    {
        FakeHostChannels host;
        host.fail(u"sumavel/legacy_defaults"_s, u"read"_s, u"broken"_s);
        LogCapture log;
        QCoro::waitFor(LegacyMigration::migrateIfNeeded());
        QCOMPARE(log.lines(), QStringList{u"LegacyMigration: broken"_s});
        QVERIFY(!Prefs::instance().contains(u"LegacyDefaultsMigrated"_s));
    }
    migrate(QVariantMap{{u"Fajr"_s, entry("bool", false)}});
    QCOMPARE(Prefs::instance().getBool(u"Fajr"_s), std::optional(false));
}

SUMAVEL_TEST_GUILESS_MAIN(TestLegacyMigration)
#include "tst_legacy_migration.moc"
