// The state classes of the monthly and Ramadan timetables and the Ramadan
// countdown, without a window.
#include "fakes/test_main.h"
#include "core/l10n.h"
#include "core/location_service.h"
#include "core/navigation/app_orientation.h"
#include "core/remote_config_service.h"
#include "features/prayer/monthly_prayer_timings_screen.h"
#include "features/prayer/prayer_calc.h"
#include "features/prayer/ramadan_countdown_screen.h"
#include "features/prayer/ramadan_timings_screen.h"
#include "screens/dashboard/dashboard_state.h"
#include "fakes/fake_platform.h"
#include "fakes/log_capture.h"
#include "fakes/unwritable_dirs.h"
#include "london_fixture.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;

namespace {
// Runs the timetable and countdown states directly: a test writes preferences, sets the fake
// clock, calls start() and reads getters or model roles. The states take their dates and settings
// from process-wide stores, so these are written before start(), or afterwards with a bump() or a
// call to the update method that makes the state read them again. Methods with a leading
// underscore are called directly to test one step without waiting for a timer or a tap. Unless a
// test sets the clock, today is 5 March 2026 in London, and many expected rows and counts rest on
// that.
void setRamadan(const QString &start, const QString &end)
{
    Prefs::instance().setString(u"Ramadan_Start_Date"_s, start);
    Prefs::instance().setString(u"Ramadan_End_Date"_s, end);
}

// Looks the role up by its QML name, so the tests also hold the names the delegates bind to. A
// name the model lacks gives role 0, the display role, and not an error.
QString cell(QAbstractItemModel *model, int row, const QByteArray &role)
{
    return model->data(model->index(row, 0), model->roleNames().key(role)).toString();
}
} // namespace

// The state objects are locals of the tests, so they are destroyed before cleanup() drops the
// fixture whose clock and preferences they read.
class TestTimetablesState : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void monthlyOpensOnTodaysMonth();
    void monthlyChangesMonths();
    void monthlyKeepsTheDayWhereTheMonthHasIt();
    void monthlyTitleUsesTheCalendarYear();
    void monthlyUncomputableTimes_data();
    void monthlyUncomputableTimes();
    void monthlyTurnsPhonesOnly();
    void monthlyScrollsOncePerRequestBurst();
    void rowsFollowANewPosition();

    void ramadanRowsFollowTheDates();
    void ramadanRowsAcrossDaylightSaving();
    void ramadanEndNotAfterStartGivesNoRows();
    void ramadanTitles();
    void ramadanFollowsNewRemoteDates();
    void suhoorFormats_data();
    void suhoorFormats();
    void suhoorFromTheEngine();
    void suhoorWhereFajrCannotBeComputed_data();
    void suhoorWhereFajrCannotBeComputed();
    void ramadanTodayRow();
    void pdfRows();
    void shareTwiceWritesOneFile();
    void shareToTheDesktopOutbox();
    void shareWithoutDocumentsEndsQuietly();

    void countdownTicks();
    void countdownReachesTheStart();
    void countdownInsideShowsArtAtOnce_data();
    void countdownInsideShowsArtAtOnce();
    void countdownAfterTheEnd();
    void oneRamadanWithoutRemoteDates_data();
    void oneRamadanWithoutRemoteDates();

private:
    // Made anew for each test, so preferences and clock changes do not carry over.
    std::unique_ptr<LondonFixture> f;
};

void TestTimetablesState::init()
{
    f = std::make_unique<LondonFixture>();
    L10n::instance().init();
    L10n::instance().setLanguage(u"en"_s);
}

// The allowed orientation belongs to the process, so a monthly test that turned to landscape would
// otherwise affect the next one.
void TestTimetablesState::cleanup()
{
    f.reset();
    OrientationPolicy::reset();
}

// Row n is day n + 1: 15 March is row 14, and row 4 used below is 5 March.
void TestTimetablesState::monthlyOpensOnTodaysMonth()
{
    f->clock.set(QDateTime(QDate(2026, 3, 15), QTime(12, 0), kLondon));
    MonthlyPrayerTimingsState state;
    state.start();
    QCOMPARE(state.title(), u"Mar 2026"_s);
    QCOMPARE(state.daysInMonth(), 31);
    QCOMPARE(state.rows()->rowCount(), 31);
    QCOMPARE(state.todayRow(), 14);
    QCOMPARE(cell(state.rows(), 0, "dayText"), u"01"_s);
    QCOMPARE(cell(state.rows(), 30, "dayText"), u"31"_s);
    QVERIFY(state.rows()->data(state.rows()->index(14), MonthlyTimesModel::IsTodayRole).toBool());
    QVERIFY(!state.rows()->data(state.rows()->index(13), MonthlyTimesModel::IsTodayRole).toBool());
    // Six times, Sunset left out, as the daily list gives them.
    const QStringList times = state.rows()->data(state.rows()->index(4), MonthlyTimesModel::TimesRole).toStringList();
    // The engine's list has seven entries; index 4 is skipped, so the table's last two times are
    // entries 5 and 6.
    const QStringList day = PrayerCalc::timesFormatted(at(5, QTime(0, 0)), 0);
    QCOMPARE(times, (QStringList{day[0], day[1], day[2], day[3], day[5], day[6]}));
    // A fixed value as well, since two lists that are wrong in the same way would compare equal.
    // value() gives an empty string if the list is too short.
    QCOMPARE(times.value(0), u"04:46"_s);
}

// Steps across both ends of a year: March back to January 2026, eleven steps on to December, and
// one more into January 2027. The day, 15, is kept throughout.
void TestTimetablesState::monthlyChangesMonths()
{
    f->clock.set(QDateTime(QDate(2026, 3, 15), QTime(12, 0), kLondon));
    MonthlyPrayerTimingsState state;
    state.start();
    state.changeMonth(-1);
    state.changeMonth(-1);
    QCOMPARE(state.title(), u"Jan 2026"_s);
    // No row is today's in another month, even though row 14 is again a 15th.
    QCOMPARE(state.todayRow(), -1);
    QVERIFY(!state.rows()->data(state.rows()->index(14), MonthlyTimesModel::IsTodayRole).toBool());
    for (int i = 0; i < 11; ++i)
        state.changeMonth(1);
    QCOMPARE(state.title(), u"Dec 2026"_s);
    state.changeMonth(1);
    QCOMPARE(state.title(), u"Jan 2027"_s);
    QCOMPARE(state.dateCurrentMonth().date(), QDate(2027, 1, 15));
}

// 31 January plus a month has to be 28 February. Letting the day overflow would land in March,
// skip February and give 31 rows.
void TestTimetablesState::monthlyKeepsTheDayWhereTheMonthHasIt()
{
    f->clock.set(QDateTime(QDate(2026, 1, 31), QTime(9, 0), kLondon));
    MonthlyPrayerTimingsState state;
    state.start();
    state.changeMonth(1);
    QCOMPARE(state.title(), u"Feb 2026"_s);
    QCOMPARE(state.rows()->rowCount(), 28);
    QCOMPARE(state.dateCurrentMonth().date(), QDate(2026, 2, 28));
    state.changeMonth(1);
    QCOMPARE(state.rows()->rowCount(), 31);
    state.changeMonth(-1);
    QCOMPARE(state.rows()->rowCount(), 28);

    // A second state is made because the month is taken from the clock in start(); moving the
    // clock does not move a table already open.
    f->clock.set(QDateTime(QDate(2028, 1, 31), QTime(9, 0), kLondon));
    MonthlyPrayerTimingsState leap;
    leap.start();
    leap.changeMonth(1);
    QCOMPARE(leap.daysInMonth(), 29);
}

// 30 December 2025 falls in ISO week 1 of 2026, so a title formatted with the week-based year
// would say 2026.
void TestTimetablesState::monthlyTitleUsesTheCalendarYear()
{
    f->clock.set(QDateTime(QDate(2025, 12, 30), QTime(9, 0), kLondon));
    MonthlyPrayerTimingsState state;
    state.start();
    QCOMPARE(state.title(), u"Dec 2025"_s);
    state.changeMonth(-1);
    QCOMPARE(state.title(), u"Nov 2025"_s);
    state.changeMonth(1);
    QCOMPARE(state.title(), u"Dec 2025"_s);
    QCOMPARE(state.dateCurrentMonth().date(), QDate(2025, 12, 30));
}

// The first three formats print dashes for a missing time, while the decimal one prints nan.
void TestTimetablesState::monthlyUncomputableTimes_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("missing");
    QTest::newRow("24-hour") << 0 << u"-----"_s;
    QTest::newRow("12-hour") << 1 << u"-----"_s;
    QTest::newRow("12-hour bare") << 2 << u"-----"_s;
    QTest::newRow("decimal") << 3 << u"nan"_s;
}

// Midsummer at 80° north: the sun does not set, so sunrise and sunset
// (and the times that hang on them) cannot be computed.
void TestTimetablesState::monthlyUncomputableTimes()
{
    QFETCH(int, format);
    QFETCH(QString, missing);
    // Latitude and longitude, written before start() so the first rows are already computed for
    // this place.
    Prefs::instance().setString(u"UserLastLocation"_s, u"80,20"_s);
    PrayerSettings::setTimeFormatMethod(format);
    f->clock.set(QDateTime(QDate(2026, 6, 15), QTime(12, 0), kLondon));
    MonthlyPrayerTimingsState state;
    state.start();
    const QStringList times = state.rows()->data(state.rows()->index(14), MonthlyTimesModel::TimesRole).toStringList();
    QCOMPARE(times.size(), 6);
    QCOMPARE(times.at(1), missing); // sunrise
    // One missing time must not blank the whole row, so a computable one is checked beside it.
    QVERIFY(!times.at(2).contains(missing)); // Dhuhr is computable
}

// placed() takes false for a phone and true for a tablet. Only the phone turns to landscape and
// gets the lower rows and bar.
void TestTimetablesState::monthlyTurnsPhonesOnly()
{
    AppOrientation::allowPortraitOnly();
    {
        MonthlyPrayerTimingsState phone;
        phone.start();
        phone.placed(false);
        QCOMPARE(AppOrientation::allowed(), int(AppOrientation::LandscapeLeft));
        QCOMPARE(phone.rowHeight(), 65);
        QCOMPARE(phone.barHeight(), 32);
        // The second call says tablet, yet the row height stays 65: the first answer holds for the
        // life of the state.
        phone.placed(true); // acted on once
        QCOMPARE(phone.rowHeight(), 65);
    }
    // The inner block has ended, so it is the destruction of the state that gives portrait back.
    QCOMPARE(AppOrientation::allowed(), int(AppOrientation::PortraitUp));
    {
        MonthlyPrayerTimingsState pad;
        pad.start();
        pad.placed(true);
        QCOMPARE(AppOrientation::allowed(), int(AppOrientation::PortraitUp));
        QCOMPARE(pad.rowHeight(), 70);
        QCOMPARE(pad.barHeight(), 44);
    }
}

// Requests made before the signal goes out are merged into one, and it carries the row asked for.
// Once it has been sent, a new request must work again.
void TestTimetablesState::monthlyScrollsOncePerRequestBurst()
{
    MonthlyPrayerTimingsState state;
    state.start();
    QSignalSpy spy(&state, &MonthlyPrayerTimingsState::scrollToBottom);
    state.requestScrollToBottom(4);
    state.requestScrollToBottom(4);
    QCOMPARE(spy.count(), 0); // after the frame, not at once
    QTRY_COMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), 4);
    state.requestScrollToBottom(4);
    QTRY_COMPARE(spy.count(), 2);
}

// A fix that arrives while a table is shown redraws every row, so the
// table never mixes two positions.
void TestTimetablesState::rowsFollowANewPosition()
{
    setRamadan(u"18-2-2026"_s, u"20-3-2026"_s);
    MonthlyPrayerTimingsState monthly;
    monthly.start();
    RamadanTimingsState ramadan;
    ramadan.start();
    // The spies are attached after start(), so the first filling of the tables is not counted.
    QSignalSpy monthlyRows(monthly.rows(), &QAbstractItemModel::dataChanged);
    QSignalSpy ramadanRows(ramadan.days(), &QAbstractItemModel::dataChanged);
    const QString before = cell(ramadan.days(), 0, "suhoor");
    Prefs::instance().setString(u"UserLastLocation"_s, u"21.4225,39.8262"_s);
    // The position is stored first and announced second, so rows read in answer to the signal see
    // the new place. The counts are checked without waiting, as the models answer within the call.
    LocationService::locationChanged().bump();
    QCOMPARE(monthlyRows.count(), 1);
    // A single change covers rows 0 to 30, the 31 days of March, instead of one signal for each
    // row.
    QCOMPARE(monthlyRows.first().at(0).toModelIndex().row(), 0);
    QCOMPARE(monthlyRows.first().at(1).toModelIndex().row(), 30);
    QCOMPARE(ramadanRows.count(), 1);
    QVERIFY(cell(ramadan.days(), 0, "suhoor") != before);
    // Storing the prayer settings has to redraw both tables in the same way, as it can change the
    // times.
    PrayerSettings::storeSettingData();
    QCOMPARE(monthlyRows.count(), 2);
    QCOMPARE(ramadanRows.count(), 2);
}

// The end date is the first day after Ramadan and gets no row: with the end on 20 March, the last
// row, 29, is 19 March.
void TestTimetablesState::ramadanRowsFollowTheDates()
{
    setRamadan(u"18-2-2026"_s, u"20-3-2026"_s);
    RamadanTimingsState state;
    state.start();
    QCOMPARE(state.dayCount(), 30);
    RamadanDaysModel *days = state.days();
    QCOMPARE(days->rowCount(), 30);
    QCOMPARE(cell(days, 0, "day"), u"01"_s);
    QCOMPARE(cell(days, 0, "date"), u"18 Feb"_s);
    QCOMPARE(cell(days, 0, "weekday"), u"Wednesday"_s);
    QCOMPARE(cell(days, 29, "day"), u"30"_s);
    QCOMPARE(cell(days, 29, "date"), u"19 Mar"_s);
}

// Between the two local midnights lie 30 × 24 - 1 = 719 hours, which divided by 24 gives only 29
// whole days. The rows therefore have to be counted by calendar date and not by elapsed time.
void TestTimetablesState::ramadanRowsAcrossDaylightSaving()
{
    // New York moves its clocks on 8 March 2026, inside these dates.
    FakeClock newYork(QDateTime(QDate(2026, 3, 5), QTime(12, 0), QTimeZone("America/New_York")),
                      QTimeZone("America/New_York"));
    setRamadan(u"18-2-2026"_s, u"20-3-2026"_s);
    RamadanTimingsState state;
    state.start();
    QCOMPARE(state.dayCount(), 30);
    QStringList dates;
    for (int i = 0; i < 30; ++i)
        dates << cell(state.days(), i, "date");
    QCOMPARE(dates.last(), u"19 Mar"_s);
    // A set drops duplicates, so a size of 30 proves that no date appears twice.
    QCOMPARE(QSet<QString>(dates.begin(), dates.end()).size(), 30);
    // 18 February plus 18 days is the day of the clock change itself.
    QCOMPARE(cell(state.days(), 18, "date"), u"08 Mar"_s);
}

// An end on or before the start gives an empty table, never a negative count.
void TestTimetablesState::ramadanEndNotAfterStartGivesNoRows()
{
    setRamadan(u"18-2-2026"_s, u"18-2-2026"_s);
    RamadanTimingsState state;
    state.start();
    QCOMPARE(state.dayCount(), 0);
    setRamadan(u"18-2-2026"_s, u"1-2-2026"_s);
    // Writing the preferences does not reach a running state by itself, so the dates are read
    // again by hand.
    state._updateRamadanDates();
    QCOMPARE(state.days()->rowCount(), 0);
    // An unreadable remote date counts as none: the calendar's Ramadan 1447.
    setRamadan(u"garbage"_s, u"25-3-2026"_s);
    state._updateRamadanDates();
    QCOMPARE(state.startDate()->date(), QDate(2026, 2, 18));
    // The end given, 25 March, is readable and would make 35 rows from 18 February. Getting 30
    // shows that one bad date discards the pair and the end comes from the calendar too.
    QCOMPARE(state.dayCount(), 30);
    QCOMPARE(state.title(), u"Ramadan Timings 2026"_s);
}

// The screen title and the PDF title are separate texts, and the PDF one drops the year when there
// is no end date.
void TestTimetablesState::ramadanTitles()
{
    setRamadan(u"7-2-2027"_s, u"9-3-2027"_s);
    RamadanTimingsState state;
    state.start();
    QCOMPARE(state.title(), u"Ramadan Timings 2027"_s);
    QCOMPARE(ramadanPdfTitle(state.endDate()), u"Ramadan Timing 2027"_s);
    QCOMPARE(ramadanPdfTitle(std::nullopt), u"Ramadan Timing"_s);
    // Without a remote end the calendar's Ramadan, of 2026 on 5 March 2026.
    Prefs::instance().remove(u"Ramadan_End_Date"_s);
    state._updateRamadanDates();
    // The stored start is still in 2027, so half a pair is not used: the year comes from the
    // calendar's dates.
    QCOMPARE(state.title(), u"Ramadan Timings 2026"_s);
    L10n::instance().setLanguage(u"ar"_s);
    QCOMPARE(ramadanPdfTitle(RamadanDates::parse(u"9-3-2027"_s)), u"مواقيت رمضان 2027"_s);
    L10n::instance().setLanguage(u"en"_s);
}

// The state starts with no remote dates, then has to pick up a pair that arrives while it is open.
// A start one day later leaves 29 rows.
void TestTimetablesState::ramadanFollowsNewRemoteDates()
{
    RamadanTimingsState state;
    state.start();
    QCOMPARE(state.startDate()->date(), QDate(2026, 2, 18)); // the calendar's
    setRamadan(u"19-2-2026"_s, u"20-3-2026"_s);
    RemoteConfigService::refreshRamadanDate().bump();
    QCOMPARE(state.startDate()->date(), QDate(2026, 2, 19));
    QCOMPARE(state.dayCount(), 29);
}

void TestTimetablesState::suhoorFormats_data()
{
    QTest::addColumn<int>("minutes");
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("expected");
    // Fajr 05:07 less an imsak of 10 minutes.
    QTest::newRow("24-hour") << 297 << 0 << u"04:57"_s;
    // 297 minutes after midnight is 4 × 60 + 57. Format 1 adds AM or PM, format 2 leaves it out,
    // and an unknown format falls back to the 24-hour form.
    QTest::newRow("12-hour") << 297 << 1 << u"04:57 AM"_s;
    QTest::newRow("12-hour bare") << 297 << 2 << u"04:57"_s;
    QTest::newRow("other format") << 297 << 7 << u"04:57"_s;
    // Fajr 00:05 less 15 minutes wraps to the evening before.
    QTest::newRow("wrap") << -10 << 0 << u"23:50"_s;
    // On the 12-hour clock, hour 0 and hour 12 are both written as 12: 15 minutes is 12:15 AM and
    // 725 minutes is 12:05 PM.
    QTest::newRow("midnight hour 12h") << 15 << 1 << u"12:15 AM"_s;
    QTest::newRow("noon hour 12h") << 725 << 1 << u"12:05 PM"_s;
    // 1125 minutes is 18:45; without a suffix it reads like a morning time.
    QTest::newRow("evening") << 1125 << 2 << u"06:45"_s;
}

void TestTimetablesState::suhoorFormats()
{
    QFETCH(int, minutes);
    QFETCH(int, format);
    QFETCH(QString, expected);
    QCOMPARE(RamadanTimingsState::_formatHHmm(minutes, format), expected);
    // The decimal form is minutes divided by 60, with two digits before and after the point: 297 /
    // 60 = 4.95. A negative value wraps first, so -10 becomes 1430 and 1430 / 60 gives 23.83.
    QCOMPARE(RamadanTimingsState::_percTime(297), u"04.95"_s);
    QCOMPARE(RamadanTimingsState::_percTime(303), u"05.05"_s);
    QCOMPARE(RamadanTimingsState::_percTime(-10), u"23.83"_s);
    QCOMPARE(RamadanTimingsState::_percTime(1125), u"18.75"_s);
}

// Suhoor is the engine's Fajr less the imsak offset; iftar is Maghrib.
void TestTimetablesState::suhoorFromTheEngine()
{
    PrayerSettings::setImsakTimeDiff(10);
    const QDateTime day = at(5, QTime(0, 0));
    // Read once before the loop: these times stay in 24-hour form whatever format is set, which
    // makes them a fixed base for every format.
    const QStringList times = PrayerCalc::times24(day);
    // The result is an optional and is dereferenced unchecked, which needs a place and day where
    // Fajr and Maghrib exist, as here.
    const int fajr = *hhmmMinutes(times.at(0));
    const int maghrib = *hhmmMinutes(times.at(5));
    // _suhoorIftar() takes the format from the settings and not as an argument, so each pass
    // stores it first.
    for (int format = 0; format <= 3; ++format) {
        PrayerSettings::setTimeFormatMethod(format);
        const auto [suhoor, iftar] = RamadanTimingsState::_suhoorIftar(day);
        if (format == 3) {
            QCOMPARE(suhoor, RamadanTimingsState::_percTime(fajr - 10));
            QCOMPARE(iftar, RamadanTimingsState::_percTime(maghrib));
        } else {
            QCOMPARE(suhoor, RamadanTimingsState::_formatHHmm(fajr - 10, format));
            QCOMPARE(iftar, RamadanTimingsState::_formatHHmm(maghrib, format));
        }
    }
    PrayerSettings::setTimeFormatMethod(0);
    // Anchors the computed comparisons to a known value: Fajr at 04:46 less 10 minutes.
    QCOMPARE(RamadanTimingsState::_suhoorIftar(day).first, u"04:36"_s);
}

// A missing suhoor is shown differently from a missing time in the monthly table: empty in the
// clock formats and dashes in the decimal one.
void TestTimetablesState::suhoorWhereFajrCannotBeComputed_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("suhoor");
    QTest::newRow("24-hour") << 0 << QString();
    QTest::newRow("12-hour") << 1 << QString();
    QTest::newRow("decimal") << 3 << u"-----"_s;
}

void TestTimetablesState::suhoorWhereFajrCannotBeComputed()
{
    QFETCH(int, format);
    QFETCH(QString, suhoor);
    Prefs::instance().setString(u"UserLastLocation"_s, u"80,20"_s);
    PrayerSettings::setTimeFormatMethod(format);
    const QDateTime day(QDate(2026, 6, 15), QTime(0, 0), kLondon);
    // Confirms that Fajr really is missing on this day; otherwise the check below would not test
    // the missing case.
    QCOMPARE(PrayerCalc::times24(day).at(0), u"-----"_s);
    QCOMPARE(RamadanTimingsState::_suhoorIftar(day).first, suhoor);
}

void TestTimetablesState::ramadanTodayRow()
{
    setRamadan(u"18-2-2026"_s, u"20-3-2026"_s);
    RamadanTimingsState state;
    state.start();
    auto today = [&](int row) { return state.days()->data(state.days()->index(row), RamadanDaysModel::IsTodayRole).toBool(); };
    // 18 February plus 15 days is 5 March.
    QVERIFY(today(15)); // 5 March
    QVERIFY(!today(14));
    // The state is not restarted, so the flag has to be worked out from the clock each time the
    // row is read.
    f->clock.set(QDateTime(QDate(2026, 4, 1), QTime(12, 0), kLondon));
    for (int i = 0; i < 30; ++i)
        QVERIFY(!today(i));
}

// The PDF has its own texts for the day and date, with an unpadded day number and a short weekday.
// The times must be those of the same date on screen.
void TestTimetablesState::pdfRows()
{
    setRamadan(u"18-2-2026"_s, u"20-3-2026"_s);
    PrayerSettings::setImsakTimeDiff(10);
    RamadanTimingsState state;
    state.start();
    const QList<QStringList> rows = state.pdfRows();
    QCOMPARE(rows.size(), 30);
    const auto [suhoor, iftar] = RamadanTimingsState::_suhoorIftar(state.days()->dateForRow(0));
    QCOMPARE(rows.first(), (QStringList{u"Day 1"_s, u"18 Feb, Wed"_s, suhoor, iftar}));
    QCOMPARE(rows.last().mid(0, 2), (QStringList{u"Day 30"_s, u"19 Mar, Thu"_s}));
}

// The second call comes while the first export is still running and must be ignored, not queued.
void TestTimetablesState::shareTwiceWritesOneFile()
{
    FakeExternalLinks sheet;
    setRamadan(u"18-2-2026"_s, u"20-3-2026"_s);
    RamadanTimingsState state;
    state.start();
    QSignalSpy sharing(&state, &RamadanTimingsState::sharingChanged);
    auto first = state._sharePdf(390, QRectF(0, 0, 390, 844));
    // The flag is already set when the first call returns, which is what lets the second one see
    // that an export is under way.
    QVERIFY(state.sharing());
    auto second = state._sharePdf(390, std::nullopt);
    QTRY_VERIFY(!state.sharing());
    // Once on and once off; a second export would have added two more changes.
    QCOMPARE(sharing.count(), 2);
    QCOMPARE(sheet.shared.size(), 1);
    QCOMPARE(sheet.shared.first().files, QStringList{f->dir.documentsDir() + u"/RamadanTimings.pdf"_s});
    // The second call passed no anchor, so this also shows that the sheet was opened by the first.
    QCOMPARE(sheet.shared.first().anchor, std::optional<QRectF>(QRectF(0, 0, 390, 844)));
    QFile file(sheet.shared.first().files.first());
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The page count in a PDF's page tree: all 30 rows have to fit on one page.
    QVERIFY(file.readAll().contains("/Count 1 >>"));
}

// No fake share sheet is installed here, so the file goes to the outbox folder. Each share makes a
// folder of its own there, and a single one proves that the repeated call was ignored.
void TestTimetablesState::shareToTheDesktopOutbox()
{
    setRamadan(u"18-2-2026"_s, u"20-3-2026"_s);
    RamadanTimingsState state;
    state.start();
    auto first = state._sharePdf(390, std::nullopt);
    auto second = state._sharePdf(390, std::nullopt);
    QTRY_VERIFY(!state.sharing());
    const QStringList outbox = QDir(f->dir.root() + u"/outbox"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QCOMPARE(outbox.size(), 1);
    QVERIFY(outbox.first().startsWith(u"share-"_s));
    QVERIFY(QFile::exists(f->dir.root() + u"/outbox/"_s + outbox.first() + u"/RamadanTimings.pdf"_s));
}

// When the file cannot be written, sharing has to return to false, or later taps would be ignored
// for good. Nothing is shared and no failure line is logged.
void TestTimetablesState::shareWithoutDocumentsEndsQuietly()
{
    FakeExternalLinks sheet;
    RamadanTimingsState state;
    state.start();
    QTemporaryDir tmp;
    UnwritableDirs dirs(tmp.path() + u"/blocker"_s);
    LogCapture log;
    auto task = state._sharePdf(390, std::nullopt);
    QTRY_VERIFY(!state.sharing());
    QCOMPARE(sheet.shared.size(), 0);
    // Other log lines are allowed; only the message for a failed share is ruled out.
    for (const QString &line : log.lines())
        QVERIFY2(!line.startsWith(u"Ramadan PDF share failed"_s), qPrintable(line));
}

void TestTimetablesState::countdownTicks()
{
    setRamadan(u"1-3-2026"_s, u"30-3-2026"_s);
    f->clock.set(QDateTime(QDate(2026, 2, 27), QTime(22, 30, 15), kLondon));
    RamadanCountdownState state;
    state.start();
    QVERIFY(!state.showingArt());
    QVERIFY(state.counting());
    // Before the first tick the days have three digits and the seconds show zero, so these are
    // starting values and not a count.
    QCOMPARE(state.days(), u"000"_s);
    QCOMPARE(state.seconds(), u"00"_s);
    // Runs one tick at once instead of waiting a second for the timer.
    state._updateTimer();
    QCOMPARE((QStringList{state.days(), state.hours(), state.minutes(), state.seconds()}),
             (QStringList{u"01"_s, u"01"_s, u"29"_s, u"45"_s}));
    QVERIFY(state.counting());
    // The timer ticks once a second on its own.
    f->clock.advance(1);
    QTRY_COMPARE_WITH_TIMEOUT(state.seconds(), u"44"_s, 30000);
}

// Only whole seconds count. At 23:59:59.5 half a second is left, which is cut to zero, so the
// countdown ends and the art appears just before midnight.
void TestTimetablesState::countdownReachesTheStart()
{
    setRamadan(u"1-3-2026"_s, u"30-3-2026"_s);
    f->clock.set(QDateTime(QDate(2026, 2, 28), QTime(23, 59, 58), kLondon));
    RamadanCountdownState state;
    state.start();
    state._updateTimer();
    QCOMPARE(state.seconds(), u"02"_s);
    QVERIFY(state.counting());
    f->clock.set(QDateTime(QDate(2026, 2, 28), QTime(23, 59, 59, 500), kLondon));
    state._updateTimer();
    QCOMPARE((QStringList{state.days(), state.hours(), state.minutes(), state.seconds()}),
             (QStringList{u"00"_s, u"00"_s, u"00"_s, u"00"_s}));
    QVERIFY(!state.counting());
    QVERIFY(state.showingArt());
}

// The clock is at 5 March, so the second row checks that the start day already belongs to Ramadan.
// Empty strings mean that no dates are stored at all.
void TestTimetablesState::countdownInsideShowsArtAtOnce_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::newRow("inside") << u"18-2-2026"_s << u"20-3-2026"_s;
    QTest::newRow("first day") << u"5-3-2026"_s << u"20-3-2026"_s;
    QTest::newRow("no dates: the calendar's Ramadan") << QString() << QString();
}

void TestTimetablesState::countdownInsideShowsArtAtOnce()
{
    QFETCH(QString, start);
    QFETCH(QString, end);
    if (!start.isEmpty())
        setRamadan(start, end);
    RamadanCountdownState state;
    state.start();
    // Checked straight after start(), without a tick, so the countdown does not flash up first.
    QVERIFY(state.showingArt());
    QVERIFY(!state.counting());
}

// With stored dates that are over, the count is not moved on to the next year. The first tick
// finds a negative number of days, stops the timer and switches to the art.
void TestTimetablesState::countdownAfterTheEnd()
{
    setRamadan(u"1-2-2026"_s, u"3-3-2026"_s);
    RamadanCountdownState state;
    state.start();
    QVERIFY(!state.showingArt());
    state._updateTimer();
    QVERIFY(state.days().startsWith(u'-'));
    QVERIFY(state.showingArt());
    QVERIFY(!state.counting());
}

// Without remote dates the dashboard, the countdown screen and the
// timetable count the same Ramadan: the civil calendar's, with the user's
// Hijri adjustment.
void TestTimetablesState::oneRamadanWithoutRemoteDates_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<int>("adjustment");
    QTest::addColumn<bool>("inRamadan");
    QTest::addColumn<QString>("days");       // days left, when before
    QTest::addColumn<QDate>("first");        // the timetable's first row
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("todayRow");       // -1: today has no row
    // From noon on 16 December to midnight on 8 February is 53 and a half days, shown as 53. An
    // adjustment of -1 moves the start a day later and gives 54.
    QTest::newRow("before, 16 Dec 2026") << QDate(2026, 12, 16) << 0 << false << u"53"_s << QDate(2027, 2, 8) << 30
                                         << -1;
    QTest::newRow("before, adjusted a day back") << QDate(2026, 12, 16) << -1 << false << u"54"_s
                                                 << QDate(2027, 2, 9) << 30 << -1;
    QTest::newRow("inside, 5 Mar 2026") << QDate(2026, 3, 5) << 0 << true << QString() << QDate(2026, 2, 18) << 30
                                        << 15;
    // A positive adjustment makes today a later Hijri day, so Ramadan starts a day earlier, on 17
    // February, and today moves from row 15 to row 16.
    QTest::newRow("inside, adjusted a day on") << QDate(2026, 3, 5) << 1 << true << QString() << QDate(2026, 2, 17)
                                               << 30 << 16;
    // Ramadan's last day was 19 March, so all three have to turn to the next one: 323 and a half
    // days from noon on 21 March.
    QTest::newRow("just after Eid") << QDate(2026, 3, 21) << 0 << false << u"323"_s << QDate(2027, 2, 8) << 30
                                    << -1;
}

// All three states run side by side on one clock and one adjustment, both set before the first
// start(), so any difference comes from how they find the dates.
void TestTimetablesState::oneRamadanWithoutRemoteDates()
{
    QFETCH(QDate, today);
    QFETCH(int, adjustment);
    QFETCH(bool, inRamadan);
    QFETCH(QString, days);
    QFETCH(QDate, first);
    QFETCH(int, rows);
    QFETCH(int, todayRow);
    FakeAppLifecycle lifecycle;
    f->clock.set(QDateTime(today, QTime(12, 0), kLondon));
    PrayerSettings::setHijriAdjustDay(adjustment);

    DashboardState dashboard;
    dashboard.start();
    RamadanCountdownState countdown;
    countdown.start();
    RamadanTimingsState timetable;
    timetable.start();

    QCOMPARE(dashboard.inRamadan(), inRamadan);
    QCOMPARE(countdown.showingArt(), inRamadan); // the greeting only in Ramadan
    QCOMPARE(countdown.counting(), !inRamadan);
    if (!inRamadan) {
        // The countdown has no figures before its first tick, whereas the dashboard's are ready
        // after start().
        countdown._updateTimer();
        QCOMPARE(dashboard.ramadanCounts().at(0), days);
        QCOMPARE(countdown.days(), days);
        QVERIFY(!countdown.showingArt());
    } else {
        // The dashboard's Hijri day is the timetable's row of today.
        QCOMPARE(dashboard.hijriText(), QString::number(todayRow + 1) + u" Ramadan"_s);
    }
    QCOMPARE(timetable.startDate().value().date(), first);
    QCOMPARE(timetable.dayCount(), rows);
    QCOMPARE(timetable.days()->rowCount(), rows);
    QCOMPARE(timetable.title(), u"Ramadan Timings "_s + QString::number(first.year()));
    // Checks each row and not just the marked one, so a second row flagged as today also fails;
    // with -1 none may be flagged.
    for (int i = 0; i < rows; ++i)
        QCOMPARE(timetable.days()->data(timetable.days()->index(i), RamadanDaysModel::IsTodayRole).toBool(),
                 i == todayRow);
    // The PDF is written from the same rows.
    QCOMPARE(timetable.pdfRows().size(), rows);
}

SUMAVEL_TEST_MAIN(TestTimetablesState)
#include "tst_timetables_state.moc"
