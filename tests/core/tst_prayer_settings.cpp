/*
 * Checks how stored preferences become a configured PrayTime engine and, from it, the seven clock
 * times of a day. A test opens a TestDataDir for an empty store and, where today or the device's
 * zone matters, a FakeClock; it then stores settings and compares the engine, the zone in hours
 * and the times. The zone is the device's offset on the computed date, or the stored one when
 * location is manual, plus the daylight-saving choice. The store, the default locale and the
 * notifier are shared by the process, so the tests restore them or measure from a starting value.
 */
#include "fakes/test_main.h"
#include "core/prayer_settings.h"
#include "core/prefs.h"
#include "fakes/fake_clock.h"
#include "fakes/test_support.h"

#include <QLocale>
#include <QtTest>

// Expected texts come from tests/reference/pray_time_reference.py.
namespace {
const double londonLat = 51.5074;
const double londonLng = -0.1278;
const double delhiLat = 28.6139;
const double delhiLng = 77.209;
const QDate delhiDay(2026, 10, 2);

// Delhi, 2 October 2026, MWL, Shafii, angle-based.
const QStringList delhiMwlZone55{"04:56", "06:15", "12:11", "15:34", "18:06", "18:06", "19:20"};
// Computed with 6.5 hours instead of 5.5, so each entry is one hour later than in the list above:
// 04:56 becomes 05:56.
const QStringList delhiMwlZone65{"05:56", "07:15", "13:11", "16:34", "19:06", "19:06", "20:20"};
// The same day with Jafari, Shafii, middle of the night.
const QStringList delhiJafariMidNightZone55{"05:05", "06:15", "12:11", "15:34", "18:06", "18:21", "19:06"};
// London, MWL, Shafii, angle-based.
const QStringList londonJuly15Zone1{"02:40", "05:01", "13:07", "17:25", "21:12", "21:12", "23:25"};
// The zone 1 list moved back by one hour, 02:40 to 01:40; it is also what summer time with a
// choice of one hour back must give.
const QStringList londonJuly15Zone0{"01:40", "04:01", "12:07", "16:25", "20:12", "20:12", "22:25"};
const QStringList londonJan15Zone0{"05:59", "08:00", "12:10", "14:01", "16:21", "16:21", "18:15"};

// Keeps the default locale of the process as it was.
struct LocaleGuard
{
    // A default-constructed QLocale is a copy of the current default, so the guard has to be
    // created before the test calls setDefault.
    QLocale saved;
    // Being a destructor, this also runs when a failed QCOMPARE returns from the test early.
    ~LocaleGuard() { QLocale::setDefault(saved); }
};
} // namespace

class TestPrayerSettings : public QObject
{
    Q_OBJECT

private slots:
    void defaultsWithNothingStored();
    void storedIndicesConfigureTheEngine();
    void outOfRangeIndicesFallBack_data();
    void outOfRangeIndicesFallBack();
    void daylightSavingChoiceMovesTimes_data();
    void daylightSavingChoiceMovesTimes();
    void manualZoneIgnoresTheDeviceZone();
    void automaticZoneIsTheOffsetOnTheComputedDate();
    void floatTimesFollowTheSameSettings();
    void storeSettingDataRunsListenersOnceEachInOrder();
    void southAsiaRegion_data();
    void southAsiaRegion();
    void hijriAdjustmentFollowsRegionUntilChosen();
    void hijriDateCarriesOverMonthEnds();
};

void TestPrayerSettings::defaultsWithNothingStored()
{
    TestDataDir dir;
    // Today is in January while the times are computed for October. Kolkata has the same offset of
    // 5.5 hours on both days, so the result does not depend on which of them is used.
    FakeClock clock(QDateTime(QDate(2026, 1, 15), QTime(9, 0), QTimeZone("Asia/Kolkata")), QTimeZone("Asia/Kolkata"));
    // The stored settings are plain indices. The engine below shows what they select: 3 is mwl, 0
    // is shafii and 2 is angleBased.
    QCOMPARE(PrayerSettings::calculationMethod(), 3);
    QCOMPARE(PrayerSettings::juristicMethod(), 0);
    QCOMPARE(PrayerSettings::adjustMethod(), 2);
    QCOMPARE(PrayerSettings::timeFormatMethod(), 0);
    QCOMPARE(PrayerSettings::daylightSavingTime(), 0);
    QCOMPARE(PrayerSettings::dayLightTime(), 0.0);
    QCOMPARE(PrayerSettings::distanceType(), QStringLiteral("0"));
    QVERIFY(PrayerSettings::isPrayerNotificationOn());
    QVERIFY(PrayerSettings::isAutoLocation());
    const PrayTime engine = PrayerSettings::newPrayTime();
    QCOMPARE(engine.calculationMethod(), CalculationMethod::mwl);
    QCOMPARE(engine.juristicMethod(), JuristicMethod::shafii);
    QCOMPARE(engine.adjustMethod(), AdjustMethodHigherLatitude::angleBased);
    QCOMPARE(PrayerSettings::_zone(engine), 5.5);
    QCOMPARE(PrayerSettings::timesFor(delhiDay, delhiLat, delhiLng), delhiMwlZone55);
}

void TestPrayerSettings::storedIndicesConfigureTheEngine()
{
    TestDataDir dir;
    PrayerSettings::setCalculationMethod(6);
    PrayerSettings::setJuristicMethod(1);
    PrayerSettings::setAdjustMethod(1);
    const PrayTime engine = PrayerSettings::newPrayTime();
    QCOMPARE(engine.calculationMethod(), CalculationMethod::tehran);
    QCOMPARE(engine.juristicMethod(), JuristicMethod::hanafi);
    QCOMPARE(engine.adjustMethod(), AdjustMethodHigherLatitude::oneSeventh);
    // The engine is asked for again because the settings are applied while it is built; 7 is the
    // highest method index that is accepted.
    PrayerSettings::setCalculationMethod(7);
    QCOMPARE(PrayerSettings::newPrayTime().calculationMethod(), CalculationMethod::custom);
}

void TestPrayerSettings::outOfRangeIndicesFallBack_data()
{
    QTest::addColumn<int>("method");
    QTest::addColumn<int>("juristic");
    QTest::addColumn<int>("rule");
    // The settings that are in range are 0 in these rows, which selects the very values a bad
    // index falls back to. One expected engine therefore serves every row.
    QTest::newRow("method 8") << 8 << 0 << 0;
    QTest::newRow("method -1") << -1 << 0 << 0;
    QTest::newRow("juristic 2") << 0 << 2 << 0;
    QTest::newRow("juristic -1") << 0 << -1 << 0;
    QTest::newRow("rule 3") << 0 << 0 << 3;
    QTest::newRow("all out of range") << 100 << 7 << -5;
}

void TestPrayerSettings::outOfRangeIndicesFallBack()
{
    QFETCH(int, method);
    QFETCH(int, juristic);
    QFETCH(int, rule);
    TestDataDir dir;
    FakeClock clock(QDateTime(QDate(2026, 10, 2), QTime(9, 0), QTimeZone("Asia/Kolkata")), QTimeZone("Asia/Kolkata"));
    PrayerSettings::setCalculationMethod(method);
    PrayerSettings::setJuristicMethod(juristic);
    PrayerSettings::setAdjustMethod(rule);
    const PrayTime engine = PrayerSettings::newPrayTime();
    // The fallback is what index 0 selects, not the default for an empty store, which would be mwl
    // and angleBased.
    QCOMPARE(engine.calculationMethod(), CalculationMethod::jafari);
    QCOMPARE(engine.juristicMethod(), JuristicMethod::shafii);
    QCOMPARE(engine.adjustMethod(), AdjustMethodHigherLatitude::midNight);
    QCOMPARE(PrayerSettings::timesFor(delhiDay, delhiLat, delhiLng), delhiJafariMidNightZone55);
    // The stored value itself is left as it is.
    QCOMPARE(PrayerSettings::calculationMethod(), method);
}

void TestPrayerSettings::daylightSavingChoiceMovesTimes_data()
{
    QTest::addColumn<int>("choice");
    QTest::addColumn<double>("hours");
    QTest::addColumn<QStringList>("expected");
    // The choice is an index and not a number of hours: 0 adds nothing, 1 takes one hour off, and
    // the other values tried here, even -3, add one hour.
    QTest::newRow("0 none") << 0 << 0.0 << delhiMwlZone55;
    QTest::newRow("1 one hour back") << 1 << -1.0
                                     << QStringList{"03:56", "05:15", "11:11", "14:34", "17:06", "17:06", "18:20"};
    QTest::newRow("2 one hour forward") << 2 << 1.0 << delhiMwlZone65;
    QTest::newRow("5 also forward") << 5 << 1.0 << delhiMwlZone65;
    QTest::newRow("-3 also forward") << -3 << 1.0 << delhiMwlZone65;
}

void TestPrayerSettings::daylightSavingChoiceMovesTimes()
{
    QFETCH(int, choice);
    QFETCH(double, hours);
    QFETCH(QStringList, expected);
    TestDataDir dir;
    FakeClock clock(QDateTime(QDate(2026, 10, 2), QTime(9, 0), QTimeZone("Asia/Kolkata")), QTimeZone("Asia/Kolkata"));
    PrayerSettings::setDaylightSavingTime(choice);
    QCOMPARE(PrayerSettings::dayLightTime(), hours);
    // With choice 1 this is 5.5 - 1.0 = 4.5, and the first time moves from 04:56 to 03:56.
    QCOMPARE(PrayerSettings::_zone(PrayerSettings::newPrayTime(), delhiDay), 5.5 + hours);
    QCOMPARE(PrayerSettings::timesFor(delhiDay, delhiLat, delhiLng), expected);
}

void TestPrayerSettings::manualZoneIgnoresTheDeviceZone()
{
    TestDataDir dir;
    // New York is four hours behind UTC on this day, so a zone taken from the device by mistake
    // could not pass for 5.5.
    FakeClock clock(QDateTime(QDate(2026, 7, 1), QTime(9, 0), QTimeZone("America/New_York")),
                    QTimeZone("America/New_York"));
    PrayerSettings::setIsAutoLocation(false);
    PrayerSettings::setTimeZoneHourDiff(5.5);
    QCOMPARE(PrayerSettings::_zone(PrayerSettings::newPrayTime()), 5.5);
    QCOMPARE(PrayerSettings::timesFor(delhiDay, delhiLat, delhiLng), delhiMwlZone55);
    // The daylight-saving choice is added to a manual zone too: 5.5 + 1.0 = 6.5.
    PrayerSettings::setDaylightSavingTime(2);
    QCOMPARE(PrayerSettings::_zone(PrayerSettings::newPrayTime(), delhiDay), 6.5);
    QCOMPARE(PrayerSettings::timesFor(delhiDay, delhiLat, delhiLng), delhiMwlZone65);
    // Manual location without a stored zone computes in UTC.
    Prefs::instance().remove(QStringLiteral("TimeZoneHourDifference"));
    // The choice is set back first; with 2 still stored, the missing zone would give 0.0 + 1.0
    // instead of 0.0.
    PrayerSettings::setDaylightSavingTime(0);
    QCOMPARE(PrayerSettings::_zone(PrayerSettings::newPrayTime()), 0.0);
}

void TestPrayerSettings::automaticZoneIsTheOffsetOnTheComputedDate()
{
    // Today is in winter (GMT); a date in summer is computed with BST, the
    // offset the device's clock will show on that day.
    TestDataDir dir;
    FakeClock clock(QDateTime(QDate(2026, 1, 15), QTime(10, 0), QTimeZone("Europe/London")),
                    QTimeZone("Europe/London"));
    const PrayTime engine = PrayerSettings::newPrayTime();
    // Without a date the zone is that of the clock's today, here in January.
    QCOMPARE(PrayerSettings::_zone(engine), 0.0);
    QCOMPARE(PrayerSettings::_zone(engine, QDate(2026, 7, 15)), 1.0);
    QCOMPARE(PrayerSettings::timesFor(QDate(2026, 1, 15), londonLat, londonLng), londonJan15Zone0);
    QCOMPARE(PrayerSettings::timesFor(QDate(2026, 7, 15), londonLat, londonLng), londonJuly15Zone1);
    // The overload with a time of day uses the date alone: 23:00 does not move the computation to
    // the next day.
    QCOMPARE(PrayerSettings::timesFor(QDateTime(QDate(2026, 7, 15), QTime(23, 0)), londonLat, londonLng),
             londonJuly15Zone1);
    // The user's daylight-saving choice still moves the times by one more hour.
    PrayerSettings::setDaylightSavingTime(1);
    // Summer time gives 1.0 and choice 1 takes 1.0 off, so the July times come out as in zone 0.
    QCOMPARE(PrayerSettings::timesFor(QDate(2026, 7, 15), londonLat, londonLng), londonJuly15Zone0);
}

void TestPrayerSettings::floatTimesFollowTheSameSettings()
{
    TestDataDir dir;
    FakeClock clock(QDateTime(QDate(2026, 10, 2), QTime(9, 0), QTimeZone("Asia/Kolkata")), QTimeZone("Asia/Kolkata"));
    PrayerSettings::setDaylightSavingTime(2);
    const QList<double> hours = PrayerSettings::floatTimesFor(delhiDay, delhiLat, delhiLng);
    QCOMPARE(hours.size(), 7);
    QStringList texts;
    for (double h : hours) {
        // Rounds to the nearest minute, then wraps at 1440 so that an hour value of 24.0 would
        // read 00:00. For instance, 5.9333 * 60 is about 356 minutes, which prints as 05:56.
        const int minutes = int(std::lround(h * 60)) % (24 * 60);
        texts << QString::asprintf("%02d:%02d", minutes / 60, minutes % 60);
    }
    QCOMPARE(texts, delhiMwlZone65);
    QCOMPARE(PrayerSettings::floatTimesFor(QDateTime(delhiDay, QTime(1, 0)), delhiLat, delhiLng), hours);
}

void TestPrayerSettings::storeSettingDataRunsListenersOnceEachInOrder()
{
    TestDataDir dir;
    QStringList calls;
    // Context objects for the connections. Declared after the list, they are destroyed before it,
    // which ends the connections while the captured list still exists.
    QObject first, second, third;
    CounterNotifier &notifier = PrayerSettings::settingsStored();
    // Qt runs directly connected slots in the order in which they were connected, so the three
    // texts record that order.
    connect(&notifier, &CounterNotifier::changed, &first, [&] { calls << QStringLiteral("scheduler"); });
    connect(&notifier, &CounterNotifier::changed, &second, [&] { calls << QStringLiteral("widget"); });
    connect(&notifier, &CounterNotifier::changed, &third, [&] { calls << QStringLiteral("dashboard"); });
    // The notifier outlives this test, so its counter may already be above zero; the checks are
    // relative to it.
    const int start = notifier.value();
    // The returned number is the counter before this call raises it: start, then start + 1, which
    // leaves start + 2 at the end.
    QCOMPARE(PrayerSettings::storeSettingData(), start);
    QCOMPARE(calls, (QStringList{"scheduler", "widget", "dashboard"}));
    QCOMPARE(PrayerSettings::storeSettingData(), start + 1);
    QCOMPARE(calls, (QStringList{"scheduler", "widget", "dashboard", "scheduler", "widget", "dashboard"}));
    QCOMPARE(notifier.value(), start + 2);
}

void TestPrayerSettings::southAsiaRegion_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("southAsia");
    // The region decides and not the language: Urdu counts with IN as well as with PK, while Tamil
    // counts with LK but not with SG.
    QTest::newRow("India") << "en_IN" << true;
    QTest::newRow("Pakistan") << "ur_PK" << true;
    QTest::newRow("Sri Lanka") << "ta_LK" << true;
    QTest::newRow("Hindi in India") << "hi_IN" << true;
    QTest::newRow("United States") << "en_US" << false;
    // For a language without a region QLocale picks a likely one, which for English is not in
    // South Asia.
    QTest::newRow("English without region") << "en" << false;
    QTest::newRow("Urdu in India") << "ur_IN" << true;
    QTest::newRow("Tamil in Singapore") << "ta_SG" << false;
    QTest::newRow("no locale at all") << "C" << false;
}

void TestPrayerSettings::southAsiaRegion()
{
    QFETCH(QString, locale);
    QFETCH(bool, southAsia);
    LocaleGuard guard;
    QLocale::setDefault(QLocale(locale));
    QCOMPARE(PrayerSettings::_isSouthAsia(), southAsia);
}

void TestPrayerSettings::hijriAdjustmentFollowsRegionUntilChosen()
{
    TestDataDir dir;
    LocaleGuard guard;
    QLocale::setDefault(QLocale(QStringLiteral("en_IN")));
    QCOMPARE(PrayerSettings::hijriAdjustDay(), -1);
    // A stored 0 is a choice of its own. It must win over the -1 of the region, so a missing key
    // and a zero may not be treated alike.
    PrayerSettings::setHijriAdjustDay(0);
    QCOMPARE(PrayerSettings::hijriAdjustDay(), 0);
    PrayerSettings::setHijriAdjustDay(2);
    QCOMPARE(PrayerSettings::hijriAdjustDay(), 2);
    // Once a value is stored, a change of region no longer matters; removing the key below brings
    // the region's own default back, 0 for en_GB.
    QLocale::setDefault(QLocale(QStringLiteral("en_GB")));
    QCOMPARE(PrayerSettings::hijriAdjustDay(), 2);
    Prefs::instance().remove(QStringLiteral("changeHijri"));
    QCOMPARE(PrayerSettings::hijriAdjustDay(), 0);
}

void TestPrayerSettings::hijriDateCarriesOverMonthEnds()
{
    TestDataDir dir;
    LocaleGuard guard;
    QLocale::setDefault(QLocale(QStringLiteral("en_GB")));
    FakeClock clock(QDateTime(QDate(2026, 3, 1), QTime(7, 30), QTimeZone("Europe/London")), QTimeZone("Europe/London"));
    PrayerSettings::setHijriAdjustDay(-1);
    // The date is the clock's today plus the adjustment, still as a Gregorian date: 1 March 2026
    // less one day is 28 February. The time of day stays.
    QCOMPARE(PrayerSettings::hijriDate().date(), QDate(2026, 2, 28));
    QCOMPARE(PrayerSettings::hijriDate().time(), QTime(7, 30));
    clock.set(QDateTime(QDate(2026, 12, 31), QTime(22, 0), QTimeZone("Europe/London")));
    PrayerSettings::setHijriAdjustDay(2);
    // 31 December plus two days crosses both the month and the year.
    QCOMPARE(PrayerSettings::hijriDate().date(), QDate(2027, 1, 2));
}

SUMAVEL_TEST_GUILESS_MAIN(TestPrayerSettings)
#include "tst_prayer_settings.moc"
