// The Hijri month view's controller and the Hijri calendar screen's state:
// the grid, today and the selection, the holiday dots and list, and the
// encyclopedia pages.
#include "fakes/test_main.h"
#include "core/hijri_calendar.h"
#include "features/prayer/hp_calendar_view.h"
#include "features/prayer/islamic_calendar_screen.h"
#include "london_fixture.h"

#include <QSignalSpy>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;

namespace {
// Writes the shared setting, not a controller, so the tests call it before they build the state
// whose dates they check.
void setAdjustment(int days)
{
    PrayerSettings::setHijriAdjustDay(days);
}

// Indices count from the first cell of the grid, leading blanks included, and come out in
// ascending order, so expected lists must be written in that order too.
QList<int> highlighted(HPCalendarController &c)
{
    QList<int> out;
    for (int i = 0; i < c.cells()->cells().size(); ++i)
        if (c.cells()->cells().at(i).highlighted)
            out << i;
    return out;
}

// days() holds only the days of the month while the grid starts with blanks, hence the shift. With
// 3 blanks, 5 March 2026 is at index 15 of Ramadan and so in cell 18. A date outside the month
// shown gives -1, which highlighted() can't return, so a comparison between the two then fails.
int cellOf(HPCalendarController &c, const QDate &gregorian)
{
    for (int i = 0; i < c.days().size(); ++i)
        if (c.days().at(i).date() == gregorian)
            return c.leadingBlanks() + i;
    return -1;
}
} // namespace

class TestHijriCalendarScreen : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void opensOnTodaysMonth();
    void nextAndPrevious();
    void rowsOfAMonth_data();
    void rowsOfAMonth();
    void adjustmentMovesToday();
    void blankTapChangesNothing();
    void holidayDots();
    void yearBack();
    void holidayList_data();
    void holidayList();
    void listFollowsTheYearShown();
    void infoPages();

private:
    // Held by pointer so that each test, and each data row, gets a newly built fixture; a clock
    // moved through f->clock goes away with it.
    std::unique_ptr<LondonFixture> f;
};

void TestHijriCalendarScreen::init()
{
    f = std::make_unique<LondonFixture>();
    // The expected dates are tabular ones, so each test starts from no adjustment and sets another
    // only where it needs it.
    setAdjustment(0);
}

void TestHijriCalendarScreen::cleanup()
{
    // Qt Test runs this after a failed test too. By then the test's own states and controllers
    // have left scope, so they are destroyed before the fixture.
    f.reset();
}

// 5 March 2026 is 16 Ramadan 1447 in the tabular calendar.
void TestHijriCalendarScreen::opensOnTodaysMonth()
{
    IslamicCalendarState state;
    HPCalendarController &c = *state.controller();
    // Attached before start(), since the signal under test is emitted while the screen opens.
    QSignalSpy changed(&c, &HPCalendarController::changed);
    state.start();
    QVERIFY(changed.count() >= 1);
    QCOMPARE(c.monthOffset(), 0);
    QCOMPARE(c.days().size(), 30);
    QCOMPARE(HijriDate::fromGregorian(c.days().first()), (HijriDate{1447, 9, 1}));
    QCOMPARE(c.days().first().date(), QDate(2026, 2, 18));
    QCOMPARE(c.leadingBlanks(), 3); // a Wednesday
    // 3 blanks and 30 days make 33 cells, rounded up to five full weeks, or 35 cells.
    QCOMPARE(c.rowCount(), 5);
    QCOMPARE(c.cells()->rowCount(), 35);
    QCOMPARE(highlighted(c), QList<int>{cellOf(c, QDate(2026, 3, 5))});
    QCOMPARE(c.cells()->cells().at(cellOf(c, QDate(2026, 3, 5))).dayText, u"16"_s);
    // Today is highlighted for being today, not through a selection: no cell is selected, yet the
    // labels and selectedDate() already give today.
    QCOMPARE(c.selectedCell(), -1);
    QCOMPARE(c.hijriLabel(), u"Thursday, Ramadan 16, 1447 AH"_s);
    QCOMPARE(c.gregorianLabel(), u"05-Mar-2026"_s);
    QCOMPARE(state.selectedDate()->date(), QDate(2026, 3, 5));
}

void TestHijriCalendarScreen::nextAndPrevious()
{
    IslamicCalendarState state;
    HPCalendarController &c = *state.controller();
    state.start();
    c.next();
    QCOMPARE(HijriDate::fromGregorian(c.days().first()), (HijriDate{1447, 10, 1}));
    // Moving to another month selects its first day, and today isn't in this grid, so that cell is
    // the only one highlighted.
    QCOMPARE(c.selectedCell(), c.leadingBlanks());
    QCOMPARE(highlighted(c), QList<int>{c.leadingBlanks()});
    QCOMPARE(c.hijriLabel(), IslamicCivil::fullStyle(c.days().first()));
    QCOMPARE(c.gregorianLabel(), u"20-Mar-2026"_s);
    c.previous();
    // Back in the opening month the selection is dropped rather than moved to 1 Ramadan, and the
    // labels return to today.
    QCOMPARE(c.selectedCell(), -1);
    QCOMPARE(highlighted(c), QList<int>{cellOf(c, QDate(2026, 3, 5))});
    QCOMPARE(c.gregorianLabel(), u"05-Mar-2026"_s);
}

void TestHijriCalendarScreen::rowsOfAMonth_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<int>("blanks");
    QTest::addColumn<int>("days");
    QTest::addColumn<int>("rows");
    // Ramadan 1446: 30 days from Saturday 1 March 2025.
    QTest::newRow("Saturday, 30 days") << QDate(2025, 3, 10) << 6 << 30 << 6;
    // 3 + 30 = 33 cells fit in five rows of seven, while the 6 + 30 = 36 of the row above need a
    // sixth.
    QTest::newRow("Wednesday, 30 days") << QDate(2026, 3, 5) << 3 << 30 << 5;
}

void TestHijriCalendarScreen::rowsOfAMonth()
{
    QFETCH(QDate, today);
    QFETCH(int, blanks);
    QFETCH(int, days);
    QFETCH(int, rows);
    // Moved before the controller is built, so that index 0 means the month of this row's date.
    f->clock.set(QDateTime(today, QTime(12, 0), kLondon));
    HPCalendarController c;
    c.setCalendarIndex(0);
    QCOMPARE(c.leadingBlanks(), blanks);
    QCOMPARE(c.days().size(), days);
    QCOMPARE(c.rowCount(), rows);
    // Leading blanks must equal a default cell, with no text, dot or highlight left in them.
    for (int i = 0; i < blanks; ++i)
        QCOMPARE(c.cells()->cells().at(i), CalendarCell());
    QCOMPARE(c.cells()->cells().at(blanks).dayText, u"1"_s);
}

// With −1 the highlighted cell is yesterday's tabular date; the Gregorian
// label below still reads today.
void TestHijriCalendarScreen::adjustmentMovesToday()
{
    setAdjustment(-1);
    IslamicCalendarState state;
    HPCalendarController &c = *state.controller();
    state.start();
    QCOMPARE(highlighted(c), QList<int>{cellOf(c, QDate(2026, 3, 4))});
    QCOMPARE(c.hijriLabel(), u"Wednesday, Ramadan 15, 1447 AH"_s);
    QCOMPARE(c.gregorianLabel(), u"05-Mar-2026"_s);

    // On the first of a Hijri month the adjusted day lies in the month before.
    f->clock.set(QDateTime(QDate(2026, 2, 18), QTime(12, 0), kLondon));
    IslamicCalendarState first;
    first.start();
    // 18 February 2026 is 1 Ramadan, so one day less falls in month 8. Offset 0 stays the
    // unadjusted month, and the screen opens at -1 with nothing selected, unlike a step made with
    // previous() or next().
    QCOMPARE(first.controller()->monthOffset(), -1);
    QCOMPARE(first.controller()->openingOffset(), -1);
    QCOMPARE(HijriDate::fromGregorian(first.controller()->days().first()).month, 8);
    QCOMPARE(first.controller()->selectedCell(), -1);
    QCOMPARE(highlighted(*first.controller()), QList<int>{cellOf(*first.controller(), QDate(2026, 2, 17))});
}

void TestHijriCalendarScreen::blankTapChangesNothing()
{
    IslamicCalendarState state;
    HPCalendarController &c = *state.controller();
    state.start();
    // Created after start(), so only signals caused by the taps are counted.
    QSignalSpy changed(&c, &HPCalendarController::changed);
    const QList<CalendarCell> before = c.cells()->cells();
    const QString label = c.hijriLabel();
    // Days fill cells 3 to 32 here: 0 is a leading blank, 34 a trailing one, and 99 lies beyond
    // the 35 cells.
    c.didSelect(0);
    c.didSelect(34);
    c.didSelect(99);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(c.cells()->cells(), before);
    QCOMPARE(c.hijriLabel(), label);
    QCOMPARE(c.selectedCell(), -1);

    // A day: selected and highlighted with today, labels of that day, and
    // the list follows.
    const int cell = cellOf(c, QDate(2026, 3, 10));
    c.didSelect(cell);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(c.selectedCell(), cell);
    QCOMPARE(highlighted(c), (QList<int>{cellOf(c, QDate(2026, 3, 5)), cell}));
    QCOMPARE(c.hijriLabel(), u"Tuesday, Ramadan 21, 1447 AH"_s);
    QCOMPARE(c.gregorianLabel(), u"10-Mar-2026"_s);
    QCOMPARE(state.selectedDate()->date(), QDate(2026, 3, 10));
}

void TestHijriCalendarScreen::holidayDots()
{
    HPCalendarController c;
    QStringList dotted;
    // Ramadan is month 9 at offset 0, so -8 gives month 1 and 3 gives month 12.
    for (int offset = -8; offset <= 3; ++offset) { // Muharram … Dhuʻl-Hijjah 1447
        c.setMonthOffset(offset);
        c.setCalendarIndex(offset);
        for (int i = 0; i < c.cells()->cells().size(); ++i) {
            const CalendarCell &cell = c.cells()->cells().at(i);
            // The reverse of cellOf(): taking off the blanks turns a cell index into an index in
            // days().
            if (cell.holiday)
                dotted << cell.dayText + u' ' + IslamicCivil::monthName(HijriDate::fromGregorian(c.days().at(i - c.leadingBlanks())).month);
        }
    }
    // Order counts as well as content: the keys must run through the year as the loop does, and a
    // missing or an extra dot fails.
    QCOMPARE(dotted, HPCalendarController::holidayKeys());
}

void TestHijriCalendarScreen::yearBack()
{
    HPCalendarController c;
    c.setMonthOffset(-12);
    c.setCalendarIndex(-12);
    QCOMPARE(HijriDate::fromGregorian(c.days().first()), (HijriDate{1446, 9, 1}));
    QCOMPARE(c.days().first().date(), QDate(2025, 3, 1));
    // Twelve months back is Ramadan 1446; nine more take month 9 to 0, which has to wrap to month
    // 12 of the year before.
    c.setMonthOffset(-21);
    c.setCalendarIndex(-21); // Ramadan 1447 less 21 months: Dhuʻl-Hijjah 1445
    QCOMPARE(HijriDate::fromGregorian(c.days().first()), (HijriDate{1445, 12, 1}));
}

void TestHijriCalendarScreen::holidayList_data()
{
    QTest::addColumn<int>("adjustment");
    QTest::addColumn<QStringList>("dates");
    const QStringList tabular{u"27 Jun 2025"_s, u"16 Jan 2026"_s, u"03 Feb 2026"_s, u"18 Feb 2026"_s,
                              u"20 Mar 2026"_s, u"26 May 2026"_s, u"27 May 2026"_s};
    QTest::newRow("0") << 0 << tabular;
    // Dates move against the sign: at -1 the Hijri day runs one behind, so 1 Ramadan is reached a
    // day later, on 19 February instead of 18.
    QTest::newRow("-1") << -1
                        << QStringList{u"28 Jun 2025"_s, u"17 Jan 2026"_s, u"04 Feb 2026"_s, u"19 Feb 2026"_s,
                                       u"21 Mar 2026"_s, u"27 May 2026"_s, u"28 May 2026"_s};
    QTest::newRow("+1") << 1
                        << QStringList{u"26 Jun 2025"_s, u"15 Jan 2026"_s, u"02 Feb 2026"_s, u"17 Feb 2026"_s,
                                       u"19 Mar 2026"_s, u"25 May 2026"_s, u"26 May 2026"_s};
}

void TestHijriCalendarScreen::holidayList()
{
    QFETCH(int, adjustment);
    QFETCH(QStringList, dates);
    setAdjustment(adjustment);
    IslamicCalendarState state;
    state.start();
    HolidaysModel *list = state.holidays();
    QCOMPARE(list->rowCount(), 7);
    QStringList shown;
    for (int k = 0; k < 7; ++k)
        shown << list->gregorianText(k);
    QCOMPARE(shown, dates);
    // The same for each adjustment, which moves the Gregorian dates only.
    QCOMPARE(list->hijriText(3), u"1 Ramadan 1447"_s);
    QCOMPARE(list->data(list->index(5), HolidaysModel::TitleRole).toString(), u"Waqf Al Arafa - Hajj"_s);
    QCOMPARE(list->data(list->index(2), HolidaysModel::HijriTextRole).toString(), u"15 Sha\u02BBban 1447"_s);

    // Before a model is given a year, the Hijri text ends after the month and its space, and the
    // Gregorian text is empty.
    HolidaysModel empty;
    QCOMPARE(empty.hijriText(0), u"1 Muharram "_s);
    QCOMPARE(empty.gregorianText(0), QString());
}

void TestHijriCalendarScreen::listFollowsTheYearShown()
{
    IslamicCalendarState state;
    HPCalendarController &c = *state.controller();
    state.start();
    QSignalSpy rows(state.holidays(), &QAbstractItemModel::dataChanged);
    // Four steps from month 9 pass 10, 11 and 12 and end in month 1, where the list must change
    // year.
    for (int i = 0; i < 4; ++i) // past Dhuʻl-Hijjah into Muharram 1448
        c.next();
    QCOMPARE(state.holidays()->hijriText(0), u"1 Muharram 1448"_s);
    QVERIFY(rows.count() >= 4);
    c.previous();
    QCOMPARE(state.holidays()->hijriText(0), u"1 Muharram 1447"_s);
    c.next();
    // Tapping 3 Muharram must keep the list in 1448; the last entry is checked this time, so the
    // new year has to reach the whole list.
    c.didSelect(c.leadingBlanks() + 2);
    QCOMPARE(state.holidays()->hijriText(6), u"10 Dhu\u02BBl-Hijjah 1448"_s);
}

void TestHijriCalendarScreen::infoPages()
{
    const QVariantMap first = IslamicCalendarState::infoArgs(0);
    QCOMPARE(first.value(u"title"_s).toString(), u"Islamic New Year"_s);
    const QString url = first.value(u"url"_s).toString();
    QVERIFY(url.startsWith(u"https://"_s));
    // The title goes into the address as it is, spaces included.
    QVERIFY(url.endsWith(u"/wiki/Islamic New Year"_s));
    QCOMPARE(IslamicCalendarState::infoArgs(6).value(u"title"_s).toString(), u"Eid-Ul-Adha"_s);
    QVERIFY(IslamicCalendarState::infoArgs(6).value(u"url"_s).toString().endsWith(u"/wiki/Eid-Ul-Adha"_s));
    // Valid indices are 0 to 6, one for each row of the holiday list; one step outside at either
    // end gives an empty map.
    QVERIFY(IslamicCalendarState::infoArgs(7).isEmpty());
    QVERIFY(IslamicCalendarState::infoArgs(-1).isEmpty());
}

SUMAVEL_TEST_MAIN(TestHijriCalendarScreen)
#include "tst_hijri_calendar_screen.moc"
