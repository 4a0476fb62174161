/*
 * Checks the day list and the tasbih counter through their controllers, without a window, by
 * comparing the texts, row styles and counts they report. A day-list test pins the clock with
 * WristFixture::setNow, hands the delegate a settings message or leaves it without one, then
 * activates the controller and steps it a day at a time. Each fixture has a temporary folder of
 * its own, and a tasbih count passes from one controller to another only through the store kept
 * there. The pinned clock outlives the fixture, so it is released after every test function.
 */
#include "fakes/test_main.h"
#include "wrist_fixture.h"

#include "hijri_date.h"
#include "prayer_times_controller.h"
#include "tasbih_controller.h"

#include "base/typed_store_file.h"

#include <QtTest>

// The day list and the tasbih counter.
class TestWristScreens : public QObject
{
    Q_OBJECT
private slots:
    // Expected texts such as "Mar 05, 2026" are English, so the locale must not come from the
    // machine.
    void init() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void cleanup() { companion::DeviceTime::release(); }
    void hijriDates_data();
    void hijriDates();
    void dayListShowsTodayWithTheNextEntry();
    void dayListStepsByCalendarDays();
    void dayListWithoutSettingsShowsNamesOnly();
    void tasbihCounts_data();
    void tasbihCounts();
    void tasbihResetSurvivesARelaunch();
};

void TestWristScreens::hijriDates_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("text");
    QTest::newRow("mid-Ramadan 1447") << QDate(2026, 3, 5) << "16 Ramadan 1447";
    // The astronomical calendar, not the civil one (which says 29 Shaaban).
    QTest::newRow("end of Shaaban 1445") << QDate(2024, 3, 10) << "30 Shaaban 1445";
    // The day after the row above: 30 Shaaban followed by 1 Ramadan pins both the length of the
    // month and the step into the next.
    QTest::newRow("first of Ramadan") << QDate(2024, 3, 11) << "1 Ramadan 1445";
}

void TestWristScreens::hijriDates()
{
    QFETCH(QDate, date);
    QFETCH(QString, text);
    QCOMPARE(HijriDate::of(date, QTimeZone("Europe/London")).text(), text);
}

namespace {
// Gathers one style per row in row order, so a single comparison with allOf() also fails when the
// number of rows is not six.
QList<PrayerCellModel::Style> styles(PrayerTimesController &list)
{
    QList<PrayerCellModel::Style> out;
    for (int i = 0; i < list.rows()->rowCount(); ++i)
        out << list.rows()->style(i);
    return out;
}
// next counts rows from 0, and -1 sets none apart: allOf(Today, 3) is three times Today, then
// Next, then twice Today.
QList<PrayerCellModel::Style> allOf(PrayerCellModel::Style style, int next = -1)
{
    QList<PrayerCellModel::Style> out(6, style);
    if (next >= 0)
        out[next] = PrayerCellModel::Style::Next;
    return out;
}
} // namespace

void TestWristScreens::dayListShowsTodayWithTheNextEntry()
{
    WristFixture f;
    WristFixture::setNow("2026-03-05T13:00:00");
    QVERIFY(f.delegate->receive(WristFixture::london()));
    PrayerTimesController list(f.delegate.get());
    // The settings have already arrived, yet the indicator keeps its height until the page becomes
    // active.
    QCOMPARE(list.indicator()->height(), 30);
    list.didBecomeActive();
    QCOMPARE(list.indicator()->height(), 0);
    QCOMPARE(list.dateDisplay(), QStringLiteral("Mar 05, 2026\n16 Ramadan 1447"));
    QCOMPARE(list.rows()->rowCount(), 6);
    QCOMPARE(list.rows()->title(3), QStringLiteral("Asr"));
    QCOMPARE(list.rows()->time(3), QStringLiteral("15:09"));
    // At 13:00 the next entry is Asr at 15:09, which is row 3 when Fajr is row 0.
    QCOMPARE(styles(list), allOf(PrayerCellModel::Style::Today, 3));

    list.btnBackClicked();
    QVERIFY(!list.isPresentDate());
    QCOMPARE(styles(list), allOf(PrayerCellModel::Style::Plain));
    list.btnNextClicked();
    QVERIFY(list.isPresentDate());
    QCOMPARE(styles(list), allOf(PrayerCellModel::Style::Today, 3));

    // New settings refresh the list.
    QVERIFY(f.delegate->receive(WristFixture::london(1)));
    // No call on the list comes between, so receive() alone must bring the 12-hour form of the
    // same 15:09.
    QCOMPARE(list.rows()->time(3), QStringLiteral("03:09 PM"));

    // After Isha no row of today is set off.
    WristFixture::setNow("2026-03-05T21:00:00");
    // The delegate compares with the new time before the list is refreshed, so the list does not
    // show a next entry left from 13:00.
    f.delegate->compare_Prayer();
    list.updateController();
    QCOMPARE(styles(list), allOf(PrayerCellModel::Style::Today));
}

void TestWristScreens::dayListStepsByCalendarDays()
{
    WristFixture f;
    // Half past midnight on the day before London's clocks go forward: this near to midnight, a
    // step that is an hour off can land on the wrong date.
    WristFixture::setNow("2026-03-28T00:30:00");
    QVERIFY(f.delegate->receive(WristFixture::london()));
    PrayerTimesController list(f.delegate.get());
    list.didBecomeActive();
    QCOMPARE(list.rows()->time(2), QStringLiteral("12:06"));
    // The 29th is a day of 23 hours: it gets its own zone offset.
    list.btnNextClicked();
    QCOMPARE(list.displayDate(), QDate(2026, 3, 29));
    QVERIFY(list.dateDisplay().startsWith("Mar 29, 2026\n"));
    // The offset adds an hour and the sun takes back a minute: 12:06 on the 28th becomes 13:05 on
    // the 29th.
    QCOMPARE(list.rows()->time(2), QStringLiteral("13:05"));
    list.btnNextClicked();
    QCOMPARE(list.displayDate(), QDate(2026, 3, 30));
    // Just after local midnight, still the 28th in London.
    list.btnBackClicked();
    list.btnBackClicked();
    QVERIFY(list.isPresentDate());
}

void TestWristScreens::dayListWithoutSettingsShowsNamesOnly()
{
    WristFixture f;
    WristFixture::setNow("2026-03-05T13:00:00");
    f.delegate->applicationDidFinishLaunching(nullptr);
    PrayerTimesController list(f.delegate.get());
    list.didBecomeActive();
    QCOMPARE(list.rows()->rowCount(), 6);
    QCOMPARE(list.rows()->title(0), QStringLiteral("Fajr"));
    for (int i = 0; i < 6; ++i)
        QCOMPARE(list.rows()->time(i), QString());
    // The date shown is today, but without times the rows stay Plain rather than Today.
    QCOMPARE(styles(list), allOf(PrayerCellModel::Style::Plain));
}

void TestWristScreens::tasbihCounts_data()
{
    QTest::addColumn<QVariantHash>("stored");
    QTest::addColumn<int>("taps");
    QTest::addColumn<QString>("shown");
    QTest::newRow("first use, 33 taps") << QVariantHash() << 33 << "33";
    // The count starts over once it has reached the target of 33, so the next tap shows 1 and
    // neither 34 nor 0.
    QTest::newRow("first use, the 34th tap") << QVariantHash() << 34 << "1";
    QTest::newRow("33 stored, one tap") << QVariantHash{{"TasbihCount", "33"}, {"TasbihTarget", "33"}} << 1 << "1";
    QTest::newRow("count without target") << QVariantHash{{"TasbihCount", "5"}} << 2 << "1";
    // Exponent notation is not taken as 100: counting starts at 0 and three taps give 3.
    QTest::newRow("unreadable count reads 0") << QVariantHash{{"TasbihCount", "1e2"}, {"TasbihTarget", "33"}} << 3
                                              << "3";
}

void TestWristScreens::tasbihCounts()
{
    QFETCH(QVariantHash, stored);
    QFETCH(int, taps);
    QFETCH(QString, shown);
    WristFixture f;
    if (!stored.isEmpty()) {
        // The file is written first and then read by the new store that relaunch() makes.
        QVERIFY(TypedStoreFile::save(f.store->path(), stored));
        f.relaunch();
    }
    // Built after relaunch(), which replaces the store; a pointer taken earlier would dangle.
    TasbihController tasbih(f.store.get());
    tasbih.didBecomeActive();
    for (int i = 0; i < taps; ++i)
        tasbih.handleTapGesture();
    QCOMPARE(tasbih.lblCount(), shown);
    // Reads the file with no event loop run since the last tap, so a tap has to be saved at once.
    QCOMPARE(TypedStoreFile::load(f.store->path()).values.value("TasbihCount").toString(), shown);
}

void TestWristScreens::tasbihResetSurvivesARelaunch()
{
    WristFixture f;
    {
        // The inner scope ends this controller before relaunch() destroys the store it points to.
        TasbihController tasbih(f.store.get());
        QCOMPARE(f.store->text("TasbihTarget"), std::optional<QString>("33"));
        for (int i = 0; i < 7; ++i)
            tasbih.handleTapGesture();
        tasbih.btnResetClicked();
        QCOMPARE(tasbih.lblCount(), QStringLiteral("0"));
    }
    f.relaunch();
    TasbihController again(f.store.get());
    again.didBecomeActive();
    QCOMPARE(again.lblCount(), QStringLiteral("0"));
    QCOMPARE(again.lblTarget(), QStringLiteral("33"));
}

SUMAVEL_TEST_GUILESS_MAIN(TestWristScreens)
#include "tst_wrist_screens.moc"
