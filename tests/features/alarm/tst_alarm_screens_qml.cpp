// The alarm screens drawn in a window: what the user sees and taps on the
// list, the editor and the tone sheet, left to right and right to left.
#include "fakes/test_main.h"
#include "../london_fixture.h"
#include "app/app_root.h"
#include "core/l10n.h"
#include "core/navigation/app_routes.h"
#include "fakes/fake_audio_player.h"
#include "fakes/fake_platform.h"
#include "fakes/quick_support.h"
#include "features/alarm/alarm_record.h"
#include "features/alarm/alarm_store.h"
#include "core/prefs.h"
#include "base/typed_store_file.h"

#include <QFileInfo>

#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;

// Runs the root app in a real window and works it with mouse events. Items are found by name, and
// since pages slide and rows appear late, most checks after an action wait for their result.
class TestAlarmScreensQml : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void addEditAndToneSheet();
    void limitAlertAtTen();
    void fullStoreRefusesTheAlarmAndSaysSo();
    void swipeAndDelete();
    void rightToLeft();

private:
    QQuickItem *open(const QString &route, const QString &screen, const QVariant &args = {});
    // Finds only what is shown, so a null result is also how the tests tell that a page or a mark
    // has gone.
    QQuickItem *item(const QString &name) const { return findShown(m_view->rootObject(), name); }
    // A missing item gives a text with its name in it, so a failed comparison says what was not
    // found instead of crashing.
    QString text(const QString &name) const
    {
        QQuickItem *found = item(name);
        return found ? found->property("text").toString() : u"<missing %1>"_s.arg(name);
    }
    void tap(QQuickItem *target);
    static void storeAlarms(int count);

    // The view is declared last and so destroyed first, while the fakes that its pages use still
    // exist.
    std::unique_ptr<LondonFixture> f;
    std::unique_ptr<FakeLocalNotifications> m_notes;
    std::unique_ptr<FakeAudioPlayers> m_audio;
    std::unique_ptr<QQuickView> m_view;
};

void TestAlarmScreensQml::init()
{
    f = std::make_unique<LondonFixture>();
    m_notes = std::make_unique<FakeLocalNotifications>();
    m_audio = std::make_unique<FakeAudioPlayers>();
    f->channels.answer(u"sumavel/widgets"_s, u"updateLocation"_s, true);
    // With the intro marked as shown, the app starts on the dashboard, which open() waits for.
    Prefs::instance().setIntroShown();
    Prefs::instance().setBool(u"showThemePopup"_s, true); // no first-run theme sheet over the pages
    // AppRoot is shared by the tests in this process, so the mark left by an earlier one is taken
    // back.
    AppRoot::instance().setHomeShown(false);
    L10n::instance().init();
}

void TestAlarmScreensQml::cleanup()
{
    // The window goes first, because its pages may still use the fakes released below.
    releaseView(m_view);
    // rightToLeft() switches to Arabic, and the language outlives the test.
    L10n::instance().setLanguage(u"en"_s);
    m_audio.reset();
    m_notes.reset();
    f.reset();
}

QQuickItem *TestAlarmScreensQml::open(const QString &route, const QString &screen, const QVariant &args)
{
    // The window is made at the first call in a test. A second call opens its page in the same
    // running app.
    if (!m_view) {
        m_view = std::make_unique<QQuickView>();
        const QString error = showRootApp(*m_view);
        // A load error is only logged here. The wait below then finds no dashboard, and the null
        // result fails the caller's check.
        if (!error.isEmpty())
            qWarning() << error;
        if (!waitForShown(m_view->rootObject(), u"dashboardScreen"_s))
            return nullptr;
    }
    AppRoutes::instance().open(m_view->rootObject(), route, false, args);
    return waitForShown(m_view->rootObject(), screen);
}

void TestAlarmScreensQml::tap(QQuickItem *target)
{
    // A failed check in this helper leaves the helper only. The test is marked as failed, but its
    // next lines still run.
    QVERIFY(target);
    // An item can be shown while it is still sliding in. A click sent too early would miss it.
    QVERIFY2(waitForTappable(target), qPrintable(describeItem(target)));
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, centre.toPoint());
}

void TestAlarmScreensQml::storeAlarms(int count)
{
    QList<OrderedJsonObject> alarms;
    const QStringList titles{u"Fajr"_s, u"Dhuhr"_s, u"Asr"_s, u"Maghrib"_s, u"Isha"_s};
    for (int i = 0; i < count; ++i) {
        QStringList days(7, u"0"_s);
        // Each alarm gets two days: number 0 has days 0 and 3, number 5 has days 5 and (5 + 3) % 7
        // = 1.
        days[i % 7] = u"1"_s;
        days[(i + 3) % 7] = u"1"_s;
        // The hour is 5 + i, so ten alarms run from 05:07 to 14:07, and more than 19 would pass
        // the end of the day. The stamp grows with i to keep the identifiers apart.
        alarms << AlarmRecord::created({titles[i % 5], true, days, at(5, QTime(5 + i, 7)), u"Alarm1"_s}, 1772700000 + i);
    }
    AlarmStore::save(alarms);
}

// The preference store is near its size limit: "Save" stores nothing,
// schedules nothing and says why; the page stays open.
void TestAlarmScreensQml::fullStoreRefusesTheAlarmAndSaysSo()
{
    Prefs &prefs = Prefs::instance();
    // Each value stays 200 below the limit for a single value, so a refusal comes from the size of
    // the whole store.
    const QString chunk(TypedStoreFile::kMaxValueBytes - 200, QLatin1Char('x'));
    int filled = 0;
    // setString() returning false ends the loop, so filled counts the chunks that were accepted.
    while (prefs.setString(u"filler%1"_s.arg(filled), chunk))
        ++filled;
    QVERIFY(filled >= 15);
    // The free room is measured from the file on disk, so pending changes must be written first.
    QVERIFY(prefs.flush());
    // Room left for less than one alarm.
    const qint64 left = TypedStoreFile::kMaxFileBytes - QFileInfo(prefs.path()).size();
    // With 5000 bytes left, a filler of 4850 leaves about 150, less what its own key takes. With
    // 300 or less left there is nothing to fill.
    if (left > 300)
        QVERIFY(prefs.setString(u"fillerLast"_s, QString(left - 150, QLatin1Char('x'))));
    QVERIFY(prefs.flush());

    QVERIFY(open(u"alarm"_s, u"alarmScreen"_s));
    tap(item(u"alarmAddButton"_s));
    QVERIFY(waitForShown(m_view->rootObject(), u"alarmAddScreen"_s));
    tap(item(u"alarmSaveButton"_s));
    QQuickItem *message = waitForShown(m_view->rootObject(), u"alertMessage"_s);
    QVERIFY(message);
    QCOMPARE(message->property("text").toString(),
             L10n::instance().tr(u"This change could not be saved because the app's storage is full."_s));
    // The editor must still be there under the alert, so the user's input is not lost.
    QVERIFY(item(u"alarmAddScreen"_s));
    QVERIFY(AlarmStore::load().isEmpty());
}

void TestAlarmScreensQml::addEditAndToneSheet()
{
    QVERIFY(open(u"alarm"_s, u"alarmScreen"_s));
    QVERIFY(item(u"alarmEmptyText"_s));
    QCOMPARE(text(u"alarmEmptyText"_s), u"No data"_s);

    tap(item(u"alarmAddButton"_s));
    QVERIFY(waitForShown(m_view->rootObject(), u"alarmAddScreen"_s));
    QCOMPARE(text(u"alarmTitleButton"_s), u"Fajr"_s);
    QCOMPARE(text(u"alarmTimeText"_s), u"3:08 PM"_s);
    QCOMPARE(text(u"alarmToneButton"_s), u"Alarm0"_s);

    // The tone sheet: a tap plays, "done" hands the tone back.
    tap(item(u"alarmToneButton"_s));
    QVERIFY(waitForShown(m_view->rootObject(), u"soundListScreen"_s));
    QTRY_VERIFY(item(u"soundCheck0"_s));
    // The sheet slides up before its rows take taps.
    QTRY_VERIFY(findItem(m_view->rootObject(), u"soundList"_s)->mapToScene(QPointF()).y() < m_view->height() / 2);
    tap(item(u"soundRow3"_s));
    QTRY_VERIFY(item(u"soundCheck3"_s));
    // The check moves from one row to the other: a single tone is chosen at a time.
    QVERIFY(!item(u"soundCheck0"_s));
    QCOMPARE(m_audio->calls().last(), u"play :/assets/sounds/alarm/Alarm3.mp3"_s);
    tap(item(u"soundListDone"_s));
    QTRY_VERIFY(!item(u"soundListScreen"_s));
    QTRY_COMPARE(text(u"alarmToneButton"_s), u"Alarm3"_s);

    // Monday off, then save: back on the list with the new card.
    tap(item(u"alarmDayButton1"_s));
    // Days count from Sunday as 0, so button 1 is Monday.
    tap(item(u"alarmSaveButton"_s));
    QTRY_VERIFY(!item(u"alarmAddScreen"_s));
    QTRY_VERIFY(item(u"alarmCell0"_s));
    QVERIFY(!item(u"alarmEmptyText"_s));
    // The card shows the stored text with its leading zero, where the editor showed "3:08 PM".
    QCOMPARE(findItem(item(u"alarmCell0"_s), u"alarmTime"_s)->property("text").toString(), u"03:08 PM"_s);
    // A day that is off has no colour, and one that is on has the theme's ink. Day 2 was left on
    // and serves as the contrast.
    QCOMPARE(findItem(item(u"alarmCell0"_s), u"alarmDay1"_s)->property("color").value<QColor>(), QColor(Qt::transparent));
    QCOMPARE(findItem(item(u"alarmCell0"_s), u"alarmDay2"_s)->property("color").value<QColor>(), Prefs::instance().themeInk());
    QCOMPARE(AlarmStore::load().first().value(u"Alarm_Sound"_s), QVariant(u"Alarm3"_s));

    // A tap on the card opens it again; the back button keeps it unchanged.
    tap(item(u"alarmCell0"_s));
    QVERIFY(waitForShown(m_view->rootObject(), u"alarmAddScreen"_s));
    QCOMPARE(text(u"alarmToneButton"_s), u"Alarm3"_s);
    // Searched for inside the editor page, so a back button on another page cannot be taken for
    // it.
    tap(findItem(item(u"alarmAddScreen"_s), u"backButton"_s));
    QTRY_VERIFY(!item(u"alarmAddScreen"_s));
    QCOMPARE(AlarmStore::load().size(), 1);
}

void TestAlarmScreensQml::limitAlertAtTen()
{
    // Stored before the page is opened, as the list reads its alarms when it starts.
    storeAlarms(10);
    QVERIFY(open(u"alarm"_s, u"alarmScreen"_s));
    tap(item(u"alarmAddButton"_s));
    QVERIFY(waitForShown(m_view->rootObject(), u"simpleAlert"_s));
    QTRY_COMPARE(text(u"alertMessage"_s), u"You riched to maximum limit of alarm, Please remove any previous one."_s);
    QCOMPARE(text(u"alertTitle"_s), u"Velquor"_s);
    QVERIFY(!item(u"alarmAddScreen"_s));
    tap(item(u"alertButton"_s));
    QTRY_VERIFY(!item(u"simpleAlert"_s));
}

void TestAlarmScreensQml::swipeAndDelete()
{
    storeAlarms(1);
    QVERIFY(open(u"alarm"_s, u"alarmScreen"_s));
    QQuickItem *cell = nullptr;
    // The assignment is inside the check so that it is repeated until the card exists.
    QTRY_VERIFY((cell = item(u"alarmCell0"_s)) != nullptr);
    const qreal restX = cell->x();
    // A drag toward the left uncovers the delete button.
    const QPoint from = cell->mapToScene(QPointF(cell->width() - 30, cell->height() / 2)).toPoint();
    QTest::mousePress(m_view.get(), Qt::LeftButton, {}, from);
    // Ten moves of 12 pixels, 16 ms apart, make a drag of 120. A single jump would not look like a
    // finger moving.
    for (int step = 1; step <= 10; ++step)
        QTest::mouseMove(m_view.get(), from - QPoint(step * 12, 0), 16);
    QTest::mouseRelease(m_view.get(), Qt::LeftButton, {}, from - QPoint(120, 0), 16);
    QTRY_VERIFY(item(u"alarmDelete0"_s));
    // The delete button uncovers at least 74 pixels, so a card that has opened fully lies more
    // than 70 to the left of its rest position.
    QTRY_VERIFY(cell->x() < restX - 70);
    tap(item(u"alarmDelete0"_s));
    QTRY_VERIFY(item(u"alarmEmptyText"_s));
    QCOMPARE(AlarmStore::load().size(), 0);
}

void TestAlarmScreensQml::rightToLeft()
{
    // Set before the window is made, so the pages are laid out from right to left from the start.
    L10n::instance().setLanguage(u"ar"_s);
    storeAlarms(2);
    QVERIFY(open(u"alarm"_s, u"alarmScreen"_s));
    QQuickItem *add = item(u"alarmAddButton"_s);
    QVERIFY(add);
    // The add button at the bottom left.
    QVERIFY(add->mapToScene(QPointF(0, 0)).x() < 40);
    QQuickItem *title = nullptr;
    QTRY_VERIFY((title = findItem(item(u"alarmCell0"_s), u"alarmTitle"_s)) != nullptr);
    // Opened by route with row 0 as its argument, without a tap on the card.
    QVERIFY(open(u"alarmAdd"_s, u"alarmAddScreen"_s, 0));
    // The stored title shows through the language table.
    QCOMPARE(text(u"alarmTitleButton"_s), L10n::instance().tr(u"Fajr"_s));
    // The time box sits at the left edge.
    QVERIFY(item(u"alarmTimeBox"_s)->mapToScene(QPointF(0, 0)).x() < 100);
}

SUMAVEL_TEST_MAIN(TestAlarmScreensQml)
#include "tst_alarm_screens_qml.moc"
