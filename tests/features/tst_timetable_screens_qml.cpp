// The monthly and Ramadan timetables, the Ramadan countdown and the Hijri
// calendar drawn in a window: what the user sees and taps.
#include "fakes/test_main.h"
#include "app/app_root.h"
#include "core/l10n.h"
#include "core/navigation/app_orientation.h"
#include "core/navigation/app_routes.h"
#include "features/prayer/ramadan_timings_screen.h"
#include "fakes/fake_web_views.h"
#include "fakes/fake_platform.h"
#include "fakes/quick_support.h"
#include "london_fixture.h"

#include <QDir>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;

// Drives the real application in a QQuickView by object names: each test opens a screen by its
// route, reads properties off the drawn items and sends mouse clicks to them. Prefs, the prayer
// settings, the language and the fake clock are shared by the whole process, so init() sets them
// before a view exists and cleanup() takes everything down again. open() builds the window on its
// first call in a test, which leaves room to set the clock, dates and language beforehand. Results
// that arrive through the event loop are awaited with the QTRY macros, while plain QCOMPARE is for
// what must already hold.
class TestTimetableScreensQml : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void monthlyShowsTodaysMonth();
    void ramadanTimingsShareOnce();
    void countdownTicksOnScreen();
    void calendarTapsAndInfo();
    void arabicScreensOpen_data();
    void arabicScreensOpen();

private:
    QQuickItem *open(const QString &route, const QString &screen);
    // Finds shown items only, so a null result also serves as the check that something has left
    // the screen.
    QQuickItem *item(const QString &name) const { return findShown(m_view->rootObject(), name); }
    // A missing item gives a marker with its name instead of a null dereference, so a failed
    // comparison says which item was not there.
    QString text(const QString &name) const
    {
        QQuickItem *found = item(name);
        return found ? found->property("text").toString() : u"<missing %1>"_s.arg(name);
    }
    void tap(QQuickItem *target);

    std::unique_ptr<LondonFixture> f;
    // Null until the first open() of a test, which is how open() knows that it has to start the
    // app.
    std::unique_ptr<QQuickView> m_view;
    std::unique_ptr<FakeWebViews> m_web;
};

void TestTimetableScreensQml::init()
{
    f = std::make_unique<LondonFixture>();
    m_web = std::make_unique<FakeWebViews>();
    f->channels.answer(u"sumavel/widgets"_s, u"updateLocation"_s, true);
    // open() waits for the dashboard before it goes to a route, so the intro is marked as already
    // seen.
    Prefs::instance().setIntroShown();
    // These singletons outlive a test, so what an earlier one left in them is put back here.
    AppRoot::instance().setHomeShown(false);
    PrayerSettings::setHijriAdjustDay(0);
    L10n::instance().init();
}

// The order matters: the view goes first, then the web fakes its screens may use, then objects
// waiting in deleteLater() are destroyed while the fixture still exists. Only after that is the
// fixture itself dropped.
void TestTimetableScreensQml::cleanup()
{
    releaseView(m_view);
    m_web.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    L10n::instance().setLanguage(u"en"_s);
    f.reset();
    OrientationPolicy::reset();
}

// Returns the shown screen, or null if the dashboard or the screen never appears, so callers check
// the result before using it. A load error is only logged here, and the failed wait for the
// dashboard then ends the call.
QQuickItem *TestTimetableScreensQml::open(const QString &route, const QString &screen)
{
    if (!m_view) {
        m_view = std::make_unique<QQuickView>();
        const QString error = showRootApp(*m_view);
        if (!error.isEmpty())
            qWarning() << error;
        if (!waitForShown(m_view->rootObject(), u"dashboardScreen"_s))
            return nullptr;
    }
    AppRoutes::instance().open(m_view->rootObject(), route, false);
    return waitForShown(m_view->rootObject(), screen);
}

// Clicks the middle of the item, mapped to scene coordinates because the click is sent to the
// window. A null target fails the test, but QVERIFY returns only from this helper and the caller
// runs on.
void TestTimetableScreensQml::tap(QQuickItem *target)
{
    QVERIFY(target);
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, centre.toPoint());
}

// The rows count from 0, so 15 March is monthlyRow14 and row 13 is an ordinary day to compare
// with.
void TestTimetableScreensQml::monthlyShowsTodaysMonth()
{
    f->clock.set(QDateTime(QDate(2026, 3, 15), QTime(12, 0), kLondon));
    QQuickItem *screen = open(u"monthlyPrayerTimings"_s, u"monthlyPrayerTimingsScreen"_s);
    QVERIFY(screen);
    QCOMPARE(AppOrientation::allowed(), int(AppOrientation::LandscapeLeft));
    QCOMPARE(text(u"monthTitle"_s), u"Mar 2026"_s);
    QQuickItem *list = item(u"monthlyList"_s);
    QCOMPARE(list->property("count").toInt(), 31);

    // Today's row is filled with the theme colour and ends at the list's bottom.
    QQuickItem *today = nullptr;
    // The assignment sits inside the retried expression, so the lookup is repeated until the row
    // is drawn.
    QTRY_VERIFY((today = item(u"monthlyRow14"_s)) != nullptr);
    const QColor theme = Prefs::instance().themeInk();
    QCOMPARE(findItem(today, u"monthlyCard"_s)->property("color").value<QColor>(), theme);
    QCOMPARE(findItem(item(u"monthlyRow13"_s), u"monthlyCard"_s)->property("color").value<QColor>().alpha(), 13);
    // The row's lower edge, in the list's own coordinates, has to meet the list's height. The
    // scroll comes after opening, hence the wait.
    QTRY_COMPARE_WITH_TIMEOUT(qRound(today->mapToItem(list, QPointF(0, today->height())).y()), qRound(list->height()), 30000);

    tap(item(u"previousMonth"_s));
    tap(item(u"previousMonth"_s));
    QTRY_COMPARE(text(u"monthTitle"_s), u"Jan 2026"_s);
    tap(item(u"nextMonth"_s));
    QTRY_COMPARE(text(u"monthTitle"_s), u"Feb 2026"_s);
    QTRY_COMPARE(list->property("count").toInt(), 28);

    // Leaving the screen must also give the portrait lock back.
    tap(item(u"backButton"_s));
    QTRY_VERIFY(!item(u"monthlyPrayerTimingsScreen"_s));
    QTRY_COMPARE(AppOrientation::allowed(), int(AppOrientation::PortraitUp));
}

void TestTimetableScreensQml::ramadanTimingsShareOnce()
{
    Prefs::instance().setString(u"Ramadan_Start_Date"_s, u"18-2-2026"_s);
    Prefs::instance().setString(u"Ramadan_End_Date"_s, u"20-3-2026"_s);
    FakeExternalLinks sheet;
    QQuickItem *screen = open(u"ramadanTimings"_s, u"ramadanTimingsScreen"_s);
    QVERIFY(screen);
    QCOMPARE(screen->property("title").toString(), u"Ramadan Timings 2026"_s);
    QQuickItem *list = item(u"ramadanList"_s);
    // The end date itself has no row: 18 to 28 February is 11 days and 1 to 19 March is 19,
    // together 30.
    QCOMPARE(list->property("count").toInt(), 30);
    QQuickItem *first = item(u"ramadanRow0"_s);
    QVERIFY(first);
    QCOMPARE(findItem(first, u"ramadanDate"_s)->property("text").toString(), u"18 Feb"_s);
    QCOMPARE(first->property("color").value<QColor>().alpha(), 13);

    // Two taps in quick succession, as a finger makes them: the event loop
    // turns between them (the first export may end before the second tap is
    // handled), and still one export is shared.
    QQuickItem *button = item(u"sharePdfButton"_s);
    QVERIFY(button);
    tap(button);
    // The file is made in steps with the screen drawing between them, under
    // an indicator that says how far it is.
    QVERIFY(item(u"pdfExportOverlay"_s));
    QVERIFY(text(u"pdfExportProgress"_s).endsWith(u'%'));
    tap(button);
    QTRY_COMPARE(sheet.shared.size(), 1);
    QTRY_VERIFY(!item(u"pdfExportOverlay"_s));
    // Time for a second share to turn up if the second tap had started one; the count checked
    // before this wait could not show that.
    QTest::qWait(200);
    QCOMPARE(sheet.shared.size(), 1);
    QCOMPARE(sheet.shared.first().files, QStringList{f->dir.documentsDir() + u"/RamadanTimings.pdf"_s});
    QVERIFY(sheet.shared.first().anchor.has_value());
    QCOMPARE(sheet.shared.first().anchor->width(), 390.0);
    // A tap well after the export shares again.
    QTest::qWait(int(RamadanTimingsState::kRepeatTapGuard.count()));
    tap(button);
    QTRY_COMPARE(sheet.shared.size(), 2);
}

void TestTimetableScreensQml::countdownTicksOnScreen()
{
    Prefs::instance().setString(u"Ramadan_Start_Date"_s, u"1-3-2026"_s);
    Prefs::instance().setString(u"Ramadan_End_Date"_s, u"30-3-2026"_s);
    // From 27 February 22:30:15 to midnight at the start of 1 March is 1 day, 1 hour, 29 minutes
    // and 45 seconds. The fake clock stands still, so the value stays the same however many ticks
    // pass.
    f->clock.set(QDateTime(QDate(2026, 2, 27), QTime(22, 30, 15), kLondon));
    QVERIFY(open(u"ramadanCountdown"_s, u"ramadanCountdownScreen"_s));
    QVERIFY(item(u"countdownCircles"_s));
    QVERIFY(!item(u"ramadanArt"_s));
    // The circles hold a starting value until the first tick, so the days are awaited; the other
    // three are set by the same tick.
    QTRY_COMPARE_WITH_TIMEOUT(text(u"countdownValue0"_s), u"01"_s, 30000);
    QCOMPARE((QStringList{text(u"countdownValue1"_s), text(u"countdownValue2"_s), text(u"countdownValue3"_s)}),
             (QStringList{u"01"_s, u"29"_s, u"45"_s}));
}

void TestTimetableScreensQml::calendarTapsAndInfo()
{
    QVERIFY(open(u"islamicCalendar"_s, u"islamicCalendarScreen"_s));
    QTRY_COMPARE(text(u"calendarHijriLabel"_s), u"Thursday, Ramadan 16, 1447 AH"_s);
    QCOMPARE(text(u"calendarGregorianLabel"_s), u"05-Mar-2026"_s);
    // A cell's index is the blanks plus the day less one: 3 + 16 - 1 = 18, and 21 Ramadan is cell
    // 23.
    QQuickItem *todayCell = item(u"calendarCell18"_s); // 3 blanks + day 16
    QVERIFY(todayCell);
    QCOMPARE(todayCell->property("highlighted").toBool(), true);

    tap(item(u"calendarCell0"_s)); // a blank
    // The label already has the expected text, so a QTRY check would pass before the tap had any
    // effect; a fixed wait gives a wrong change time to show.
    QTest::qWait(50);
    QCOMPARE(text(u"calendarHijriLabel"_s), u"Thursday, Ramadan 16, 1447 AH"_s);

    tap(item(u"calendarCell23"_s)); // 21 Ramadan
    QTRY_COMPARE(text(u"calendarGregorianLabel"_s), u"10-Mar-2026"_s);
    QCOMPARE(text(u"calendarHijriLabel"_s), u"Tuesday, Ramadan 21, 1447 AH"_s);

    tap(item(u"calendarNext"_s));
    // Ramadan began on 18 February and has 30 days, so the next month opens on its first day, 20
    // March.
    QTRY_COMPARE(text(u"calendarGregorianLabel"_s), u"20-Mar-2026"_s);

    QQuickItem *row = item(u"holidayRow0"_s);
    QVERIFY(row);
    QCOMPARE(findItem(row, u"holidayHijri"_s)->property("text").toString(), u"1 Muharram 1447"_s);
    QCOMPARE(findItem(row, u"holidayGregorian"_s)->property("text").toString(), u"27 Jun 2025"_s);
    tap(findItem(row, u"holidayInfo"_s));
    QQuickItem *web = waitForShown(m_view->rootObject(), u"webViewScreen"_s);
    QVERIFY(web);
    // The holiday's article, its name encoded.
    QVERIFY(waitUntil([&] { return !m_web->pages.isEmpty() && m_web->pages.last() && !m_web->pages.last()->loaded.isEmpty(); }));
    // Without FullyEncoded, QUrl would print the %20 as a space and the encoding could not be
    // checked.
    QVERIFY2(m_web->pages.last()->loaded.last().toString(QUrl::FullyEncoded).endsWith(u"/wiki/Islamic%20New%20Year"_s),
             qPrintable(m_web->pages.last()->loaded.last().toString(QUrl::FullyEncoded)));
}

// For the Ramadan and countdown rows the test is only that the screen opens; the other two have
// checks of their own.
void TestTimetableScreensQml::arabicScreensOpen_data()
{
    QTest::addColumn<QString>("route");
    QTest::addColumn<QString>("screen");
    QTest::newRow("monthly") << u"monthlyPrayerTimings"_s << u"monthlyPrayerTimingsScreen"_s;
    QTest::newRow("ramadan") << u"ramadanTimings"_s << u"ramadanTimingsScreen"_s;
    QTest::newRow("countdown") << u"ramadanCountdown"_s << u"ramadanCountdownScreen"_s;
    QTest::newRow("calendar") << u"islamicCalendar"_s << u"islamicCalendarScreen"_s;
}

// In Arabic the screens open with their texts translated; the calendar
// grid stays left to right and the holiday texts are right-aligned.
void TestTimetableScreensQml::arabicScreensOpen()
{
    QFETCH(QString, route);
    QFETCH(QString, screen);
    // Set before open() so that the app is built in Arabic from the start; cleanup() returns to
    // English.
    L10n::instance().setLanguage(u"ar"_s);
    QQuickItem *page = open(route, screen);
    QVERIFY(page);
    if (route == u"islamicCalendar"_s) {
        QQuickItem *title = item(u"holidayTitle"_s);
        QVERIFY(title);
        // As drawn: the reading side, after mirroring.
        QCOMPARE(title->property("effectiveHorizontalAlignment").toInt(), int(Qt::AlignRight));
        QQuickItem *previous = item(u"calendarPrevious"_s);
        // Within 100 pixels of the left edge, where a mirrored row would not have put the button
        // for the previous month.
        QVERIFY(previous->mapToScene(QPointF(0, 0)).x() < 100);
    } else if (route == u"monthlyPrayerTimings"_s) {
        // Compares with the translation table, so the test holds the key used and not the wording.
        QCOMPARE(text(u"monthlyTitle"_s), L10n::instance().tr(u"monthly_prayer"_s));
    }
}

SUMAVEL_TEST_MAIN(TestTimetableScreensQml)
#include "tst_timetable_screens_qml.moc"
