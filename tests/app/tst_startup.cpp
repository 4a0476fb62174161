/*
 * Runs the application's launch code against test preferences and checks what it leaves behind:
 * stored values with their types, the launch count, the tasbih seed and the calls made to the host
 * channels. Each test starts with a TestDataDir, puts in the preferences it needs, then runs
 * either the synchronous launch step, the seeding step alone or the whole of startServices. The
 * results are read back through Prefs or from the calls recorded by the fakes. Listeners and a
 * granted position outlive a single test, so the later tests allow for what earlier ones left in
 * the process.
 */
#include "fakes/test_main.h"
#include "app/app_main.h"
#include "services/notification_service.h"
#include "build_settings.h"
#include "core/prayer_settings.h"
#include "core/prefs.h"
#include "fakes/fake_clock.h"
#include "fakes/fake_host_channels.h"
#include "fakes/fake_location_provider.h"
#include "fakes/test_support.h"
#include "features/tools/tools_startup.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

namespace {
// The two adjacent raw literals join into one JSON array with no line break between them. Tests
// compare this as text, not as parsed JSON, so spacing and field order count, as does the target
// being the string "33" while the count is the number 0.
const QString kSeed = QStringLiteral(
    R"([{"TasbihTitle":"Kalima e Shahadat","TashbihType":"kalimas","kkTashbihTypeIndex":1,"TasbihLastRecited":"Never","TasbihTarget":"33","TasbihCount":0},)"
    R"({"TasbihTitle":"Ar Rahman","TashbihType":"names_of_allah","kkTashbihTypeIndex":0,"TasbihLastRecited":"Never","TasbihTarget":"33","TasbihCount":0}])");

// The values a first launch leaves, with their types.
QVariantHash firstLaunchValues()
{
    // The C++ type of each literal is part of the expectation: 3 is stored as an int and
    // DistanceType as a string, so writing 0 in place of "0" would fail compareTyped.
    QVariantHash v{
        {QStringLiteral("ReStartRoot"), false},
        {QStringLiteral("isFirstLaunchVersion"), true},
        {QStringLiteral("isAutolocation"), true},
        {QStringLiteral("Launch_App_First_Time"), true},
        {QStringLiteral("Fajr"), true},
        {QStringLiteral("Dhuhr"), false},
        {QStringLiteral("Asr"), true},
        {QStringLiteral("Maghrib"), false},
        {QStringLiteral("Isha"), true},
        {QStringLiteral("Selected_Calculation_Method"), 3},
        {QStringLiteral("Selected_Juristic_Method"), 0},
        {QStringLiteral("Selected_Adjust_Method"), 2},
        {QStringLiteral("Selected_Time_Format_Method"), 0},
        {QStringLiteral("Selected_Prayer_Notification_On_or_Off"), true},
        {QStringLiteral("Selected_Daylight_Saving_Time"), 0},
        {QStringLiteral("DistanceType"), QStringLiteral("0")},
        {QStringLiteral("App_Open_Count"), 1},
        {QStringLiteral("Show_Update_Popup"), true},
        {QStringLiteral("ArrayTashbih"), kSeed},
    };
    // Tests the first character, so the key is expected only in builds configured with a non-empty
    // one. Otherwise its mere presence would fail the key comparison.
    if (*BuildSettings::placesApiKey)
        v.insert(QStringLiteral("place_api_key_ios"), QString::fromLatin1(BuildSettings::placesApiKey));
    return v;
}

QVariantHash snapshot()
{
    QVariantHash all;
    for (const QString &key : Prefs::instance().keys())
        all.insert(key, Prefs::instance().value(key));
    return all;
}

// Requires the same keys, types and values on both sides. A failed check returns from this helper
// only, so callers use it as their last step.
void compareTyped(const QVariantHash &actual, const QVariantHash &expected)
{
    // QHash gives its keys in no fixed order, so both lists are sorted before they are compared.
    QStringList a = actual.keys(), e = expected.keys();
    a.sort();
    e.sort();
    QCOMPARE(a, e);
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        const QVariant got = actual.value(it.key());
        // The type is checked apart from the value because QVariant equality converts between
        // numbers: an int 2 and a double 2.0 would compare equal.
        QVERIFY2(got.metaType() == it.value().metaType(), qPrintable(it.key() + QStringLiteral(" has type ") + got.typeName()));
        QVERIFY2(got == it.value(), qPrintable(it.key()));
    }
}
} // namespace

// Qt Test runs the private slots in the order declared here and feeds each one from the slot of
// the same name ending in _data, if there is one. Reordering them changes which process-wide state
// a test inherits.
class TestStartup : public QObject
{
    Q_OBJECT
private slots:
    void firstLaunchLeavesExactlyTheDefaults();
    void secondLaunchOnlyCountsTheLaunch();
    void storedFalseFirstTimeAppliesDefaultsAgain();
    void storedPlacesKeyStaysEvenWhenEmpty();
    void launchCount_data();
    void launchCount();
    void seedNeverOverwritesExistingTasbihs_data();
    void seedNeverOverwritesExistingTasbihs();
    void startupSurvivesRestartAndKeepsTypes();
    void bridgeFollowsSettingsInOrder();
    void watchGetsTheDevicePositionAtLaunch_data();
    void watchGetsTheDevicePositionAtLaunch();
};

void TestStartup::firstLaunchLeavesExactlyTheDefaults()
{
    TestDataDir dir;
    AppMain::_appDidFinishLaunching();
    compareTyped(snapshot(), firstLaunchValues());
}

void TestStartup::secondLaunchOnlyCountsTheLaunch()
{
    TestDataDir dir;
    AppMain::_appDidFinishLaunching();
    dir.reopenPrefs();
    // Set to true so that the expected false proves the second launch resets it. Apart from that,
    // only the count may differ from a first launch, going from 1 to 2.
    Prefs::instance().setBool(QStringLiteral("ReStartRoot"), true); // a language change set it
    AppMain::_appDidFinishLaunching();
    QVariantHash expected = firstLaunchValues();
    expected.insert(QStringLiteral("App_Open_Count"), 2);
    compareTyped(snapshot(), expected);
}

void TestStartup::storedFalseFirstTimeAppliesDefaultsAgain()
{
    TestDataDir dir;
    Prefs &p = Prefs::instance();
    // A stored false counts as defaults not yet applied, unlike a stored true. The values below
    // differ from the defaults, so a reset shows: method 5 returns to 3 and Dhuhr goes from true
    // to false, while the count still moves from 6 to 7.
    p.setBool(QStringLiteral("Launch_App_First_Time"), false);
    p.setBool(QStringLiteral("isFirstLaunchVersion"), true);
    p.setBool(QStringLiteral("isAutolocation"), false);
    p.setInt(QStringLiteral("Selected_Calculation_Method"), 5);
    p.setBool(QStringLiteral("Dhuhr"), true);
    p.setInt(QStringLiteral("App_Open_Count"), 6);
    AppMain::_appDidFinishLaunching();
    QCOMPARE(PrayerSettings::calculationMethod(), 3);
    QCOMPARE(*p.getBool(QStringLiteral("Dhuhr")), false);
    QCOMPARE(*p.getBool(QStringLiteral("Launch_App_First_Time")), true);
    QCOMPARE(*p.getBool(QStringLiteral("isAutolocation")), false); // guarded by isFirstLaunchVersion
    QCOMPARE(*p.getInt(QStringLiteral("App_Open_Count")), 7);
}

void TestStartup::launchCount_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("after");
    QTest::newRow("integer") << QVariant(41) << 42;
    QTest::newRow("whole real of an earlier version") << QVariant(41.0) << 42;
    // The count stops at the top of the int range: one below the maximum still rises by one, while
    // the maximum stays put instead of overflowing.
    QTest::newRow("one below the maximum") << QVariant(std::numeric_limits<int>::max() - 1)
                                           << std::numeric_limits<int>::max();
    QTest::newRow("at the maximum") << QVariant(std::numeric_limits<int>::max()) << std::numeric_limits<int>::max();
}

void TestStartup::launchCount()
{
    QFETCH(QVariant, stored);
    QFETCH(int, after);
    TestDataDir dir;
    QVERIFY(Prefs::instance().setValue(QStringLiteral("App_Open_Count"), stored));
    AppMain::_appDidFinishLaunching();
    // Comparing optionals makes a missing or unreadable count fail the test, where dereferencing
    // an empty one would be undefined.
    QCOMPARE(Prefs::instance().getInt(QStringLiteral("App_Open_Count")), std::optional<int>(after));
}

void TestStartup::storedPlacesKeyStaysEvenWhenEmpty()
{
    TestDataDir dir;
    Prefs::instance().setString(QStringLiteral("place_api_key_ios"), QString());
    AppMain::_appDidFinishLaunching();
    // The optional tells a stored empty string from an absent key, and it is the presence of the
    // key that must stop launch from replacing it.
    QCOMPARE(Prefs::instance().getString(QStringLiteral("place_api_key_ios")), std::optional<QString>(QString()));
}

void TestStartup::seedNeverOverwritesExistingTasbihs_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("existing");
    QTest::addColumn<bool>("seeded");
    // Either key holding entries blocks the seed, whereas a list that is present but empty, "[]",
    // is treated like none at all.
    QTest::newRow("legacy list kept") << "ArrayTashbih" << R"([{"TasbihTitle":"Mine","TasbihCount":250}])" << false;
    QTest::newRow("store kept") << "Tasbihs_Local_Encoded" << R"([{"title":"Mine","count":12}])" << false;
    QTest::newRow("empty legacy list seeded") << "ArrayTashbih" << "[]" << true;
}

void TestStartup::seedNeverOverwritesExistingTasbihs()
{
    QFETCH(QString, key);
    QFETCH(QString, existing);
    QFETCH(bool, seeded);
    TestDataDir dir;
    Prefs::instance().setString(key, existing);
    // Seeding is called on its own because a full start-up also creates the tasbih store, which
    // takes the legacy list away before it could be inspected.
    ToolsStartup::seedDefaultTasbihs();
    if (seeded) {
        QCOMPARE(*Prefs::instance().getString(QStringLiteral("ArrayTashbih")), kSeed);
    } else {
        QCOMPARE(*Prefs::instance().getString(key), existing);
        // When the entries sit in the newer store, keeping them is not enough: the legacy key must
        // not appear either, or there would be a second list beside the store.
        if (key != QLatin1String("ArrayTashbih"))
            QVERIFY(!Prefs::instance().contains(QStringLiteral("ArrayTashbih")));
    }
}

void TestStartup::startupSurvivesRestartAndKeepsTypes()
{
    TestDataDir dir;
    FakeClock clock;
    FakeHostChannels channels;
    // The wait runs the coroutine to its end, so the preferences are reopened only after the first
    // start-up has finished.
    QCoro::waitFor(AppMain::startServices());
    dir.reopenPrefs();
    QCoro::waitFor(AppMain::startServices());
    const QVariantHash all = snapshot();
    QVariantHash expected = firstLaunchValues();
    expected.insert(QStringLiteral("App_Open_Count"), 2);
    // The tasbih store, created at launch, took the seed in.
    expected.remove(QStringLiteral("ArrayTashbih"));
    QVERIFY(!all.contains(QStringLiteral("ArrayTashbih")));
    // The escaped quotes are part of the search, so the title must appear as a complete JSON
    // string and not as a piece of a longer one.
    QVERIFY(all.value(QStringLiteral("Tasbihs_Local_Encoded")).toString().contains(QStringLiteral("\"Ar Rahman\"")));
    // Only the expected keys are checked, without compareTyped, because the full start-up also
    // stores keys of its own, such as the language and the tasbih store.
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        QVERIFY2(all.value(it.key()).metaType() == it.value().metaType(), qPrintable(it.key()));
        QVERIFY2(all.value(it.key()) == it.value(), qPrintable(it.key()));
    }
    QCOMPARE(all.value(QStringLiteral("currentLanguageKey")).toString(), QStringLiteral("en"));
}

void TestStartup::bridgeFollowsSettingsInOrder()
{
    TestDataDir dir;
    FakeClock clock;
    FakeHostChannels channels;
    channels.answer(QStringLiteral("sumavel/widgets"), QStringLiteral("syncSettings"), QVariant());
    // A fix of an earlier run: the watch is sent real settings.
    Prefs::instance().setString(QStringLiteral("UserLastLocation"), QStringLiteral("51.5,-0.12"));
    QCoro::waitFor(AppMain::startServices());
    QVERIFY(channels.methodsCalled(QStringLiteral("sumavel/widgets")).contains(QStringLiteral("syncSettings")));
    // Start-up's own notification jobs finish first.
    QCoro::waitFor(NotificationService::_enqueue([]() -> QCoro::Task<void> { co_return; }));
    // The positions checked below count from this point, so calls made during start-up must be
    // gone and no start-up job may still be queued to add more.
    channels.calls.clear();
    PrayerSettings::setTimeFormatMethod(1);
    PrayerSettings::storeSettingData();
    // The bridge's listeners call at once; the notification job (registered
    // first, but only queued) hands over its nine days and asks for a widget
    // update afterwards.
    QVERIFY(waitUntil([&] { return channels.methodsCalled(QStringLiteral("sumavel/widgets")).contains(QStringLiteral("updateWidgetData")); }));
    // (Earlier tests of this process ran start-up too, so the bridge's
    // listeners may be there more than once: look at the first and the
    // last calls.)
    const QStringList methods = channels.methodsCalled(QStringLiteral("sumavel/widgets"));
    // Three bridge calls plus two from the job make five. This also guards the fixed indices used
    // below.
    QVERIFY(methods.size() >= 5);
    const QStringList bridge{QStringLiteral("sendDataToWatch"), QStringLiteral("syncSettings"),
                             QStringLiteral("savePrayerTimes")};
    const QStringList job{QStringLiteral("savePrayerTimes"), QStringLiteral("updateWidgetData")};
    QCOMPARE(methods.mid(0, 3), bridge);
    // With the bridge's listeners registered twice there would be eight calls: the first three are
    // still one bridge round and the last two, at 6 and 7, are still the job.
    QCOMPARE(methods.mid(methods.size() - 2), job);
    QCOMPARE(channels.calls[1].arguments.toMap().value(QStringLiteral("timeFormatMethod")).toInt(), 1);
    // Both sides call savePrayerTimes, and the number of dates tells them apart: four from the
    // bridge, nine from the notification job. Positions in methods are used to index
    // channels.calls, so the two lists must line up, with no call on another channel in between.
    QCOMPARE(channels.calls[2].arguments.toMap().value(QStringLiteral("dates")).toList().size(), 4);
    QCOMPARE(channels.calls[methods.size() - 2].arguments.toMap().value(QStringLiteral("dates")).toList().size(), 9);
}

void TestStartup::watchGetsTheDevicePositionAtLaunch_data()
{
    // Rows in this order: once granted, the fix stays for the process.
    QTest::addColumn<int>("permission");
    QTest::addColumn<int>("fixes");
    QTest::newRow("not decided yet: nothing asked, nothing sent") << int(LocationPermission::Denied) << 0;
    QTest::newRow("granted earlier: the fix goes to the watch") << int(LocationPermission::WhileInUse) << 1;
}

void TestStartup::watchGetsTheDevicePositionAtLaunch()
{
    QFETCH(int, permission);
    QFETCH(int, fixes);
    TestDataDir dir;
    FakeClock clock;
    FakeHostChannels channels;
    FakeLocationProvider location;
    location.permission = LocationPermission(permission);
    location.lastKnown = GeoPosition{51.5, -0.12};
    QCoro::waitFor(AppMain::startServices());

    // Holds for both rows: launch may use a permission already given but must never prompt for
    // one.
    QCOMPARE(location.permissionRequests, 0);
    QCOMPARE(location.lastKnownCalls, fixes);
    QList<QVariantMap> sent;
    for (const auto &call : channels.calls) {
        if (call.method == QLatin1String("sendDataToWatch"))
            sent << call.arguments.toMap();
    }
    // Without a position the Kaaba stand-in is never handed over as the
    // user's place. (Earlier tests of this process ran start-up too, so the
    // fix may reach the bridge more than once.)
    QCOMPARE(sent.isEmpty(), fixes == 0);
    for (const QVariantMap &settings : sent) {
        // A missing entry would read as 0 and fail here, so these checks also prove that the keys
        // are present.
        QCOMPARE(settings.value(QStringLiteral("Latitude")).toDouble(), 51.5);
        QCOMPARE(settings.value(QStringLiteral("Longitude")).toDouble(), -0.12);
        QCOMPARE(settings.value(QStringLiteral("CalculationMethod")).toInt(), 3);
    }
}

// The test class is defined in a source file, so its moc output has to be included here, after the
// full definition.
SUMAVEL_TEST_MAIN(TestStartup)
#include "tst_startup.moc"
