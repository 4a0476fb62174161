// A change the store cannot save (a full disk) in a window: the page keeps
// showing the change, one notice over it says that changes are not stored,
// and the notice goes once a later save succeeds (its Try Again button, or
// the store's own retry a moment later).
#include "fakes/test_main.h"
#include "../features/london_fixture.h"
#include "app/app_root.h"
#include "base/typed_store_file.h"
#include "core/l10n.h"
#include "core/navigation/app_routes.h"
#include "core/prefs.h"
#include "fakes/fake_audio_player.h"
#include "fakes/fake_platform.h"
#include "fakes/file_size_limit.h"
#include "fakes/log_capture.h"
#include "fakes/quick_support.h"
#include "features/alarm/alarm_store.h"
#include "screens/screen_pages.h"

#include <QAbstractItemModel>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;

class TestSaveFailedNotice : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void failedSaveIsShownUntilARetrySucceeds_data();
    void failedSaveIsShownUntilARetrySucceeds();

private:
    QQuickItem *find(const QString &name) const { return findShown(m_view->rootObject(), name); }
    QQuickItem *waitFor(const QString &name) const { return waitForShown(m_view->rootObject(), name); }
    void tap(QQuickItem *target);
    // Each change as the user makes it; returns what the page shows of it.
    QString changeACalculationMethod();
    QString addAnAlarm();

    std::unique_ptr<LondonFixture> f;
    std::unique_ptr<FakeLocalNotifications> m_notes;
    std::unique_ptr<FakeAudioPlayers> m_audio;
    std::unique_ptr<QQuickView> m_view;
};

void TestSaveFailedNotice::init()
{
    f = std::make_unique<LondonFixture>();
    m_notes = std::make_unique<FakeLocalNotifications>();
    m_audio = std::make_unique<FakeAudioPlayers>();
    f->channels.answer(u"sumavel/widgets"_s, u"updateLocation"_s, true);
    Prefs::instance().setIntroShown();
    AppRoot::instance().setHomeShown(false);
    L10n::instance().init();
    m_view = std::make_unique<QQuickView>();
    const QString error = showRootApp(*m_view);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(waitFor(u"dashboardScreen"_s));
    QVERIFY(Prefs::instance().flush());
}

void TestSaveFailedNotice::cleanup()
{
    releaseView(m_view);
    m_audio.reset();
    m_notes.reset();
    f.reset();
}

void TestSaveFailedNotice::tap(QQuickItem *target)
{
    QVERIFY(target);
    QVERIFY2(waitForTappable(target), qPrintable(describeItem(target)));
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, centre.toPoint());
}

QString TestSaveFailedNotice::changeACalculationMethod()
{
    AppRoutes::instance().replaceRoot(ScreenPages::homeShell());
    tap(waitFor(u"tabButton3"_s));
    QQuickItem *card = waitFor(u"settingsRow_3_1_card"_s);
    if (!card)
        return u"<no settings row>"_s;
    tap(card);
    QQuickItem *sheet = waitFor(u"actionSheet"_s);
    if (!sheet || !waitUntil([&] { return sheet->property("progress").toReal() >= 1.0; }))
        return u"<no sheet>"_s;
    tap(find(u"sheetAction4"_s));
    waitUntil([&] { return !find(u"actionSheet"_s); });
    QQuickItem *value = waitFor(u"settingsRow_3_1_value"_s);
    return value ? value->property("text").toString() : u"<no value>"_s;
}

QString TestSaveFailedNotice::addAnAlarm()
{
    AppRoutes::instance().open(m_view->rootObject(), u"alarm"_s, false, {});
    if (!waitFor(u"alarmScreen"_s))
        return u"<no alarm page>"_s;
    tap(find(u"alarmAddButton"_s));
    if (!waitFor(u"alarmAddScreen"_s))
        return u"<no alarm editor>"_s;
    tap(find(u"alarmSaveButton"_s));
    // Back on the list, which shows the new alarm.
    waitUntil([&] { return !find(u"alarmAddScreen"_s) && find(u"alarmCell0"_s); });
    return find(u"alarmCell0"_s) ? u"one alarm listed"_s : u"<no alarm listed>"_s;
}

void TestSaveFailedNotice::failedSaveIsShownUntilARetrySucceeds_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("key");     // the stored key the change writes
    QTest::addColumn<QString>("shown");   // what the page shows of the change (a text key for the setting)
    QTest::addColumn<bool>("byButton");   // the retry: Try Again, else the store's timer
    QTest::newRow("settings row, Try Again") << "setting" << "Selected_Calculation_Method"
                                             << "umm_al_qura_makkah" << true;
    QTest::newRow("new alarm, retried by the store") << "alarm" << AlarmStore::kKey << "one alarm listed" << false;
}

void TestSaveFailedNotice::failedSaveIsShownUntilARetrySucceeds()
{
    QFETCH(QString, change);
    QFETCH(QString, key);
    QFETCH(QString, shown);
    QFETCH(bool, byButton);
    if (change == u"setting"_s)
        shown = L10n::instance().tr(shown);
    const QString path = Prefs::instance().path();
    const QVariant before = TypedStoreFile::load(path).values.value(key);
    QVERIFY(!find(u"saveFailedNotice"_s));

    LogCapture log;
    auto full = std::make_unique<FileSizeLimit>(64); // no store file fits
    QVERIFY(full->isActive());
    const QString result = change == u"setting"_s ? changeACalculationMethod() : addAnAlarm();
    QCOMPARE(result, shown);
    QQuickItem *notice = waitFor(u"saveFailedNotice"_s);
    QVERIFY(notice);
    QCOMPARE(waitFor(u"saveFailedNoticeText"_s)->property("text").toString(),
             L10n::instance().tr(u"changes_not_saved_notice"_s));
    // The change is in memory only: the file holds what it held.
    QVERIFY(Prefs::instance().value(key) != before);
    QCOMPARE(TypedStoreFile::load(path).values.value(key), before);
    // Still failing: Try Again changes nothing, the page still shows the change.
    if (byButton) {
        tap(waitFor(u"saveFailedRetryButton"_s));
        QVERIFY(find(u"saveFailedNotice"_s));
    }

    full.reset(); // room again
    if (byButton)
        tap(waitFor(u"saveFailedRetryButton"_s));
    QVERIFY(waitUntil([&] { return !find(u"saveFailedNotice"_s); }, 60000));
    QCOMPARE(TypedStoreFile::load(path).values.value(key), Prefs::instance().value(key));
    QCOMPARE(change == u"setting"_s ? find(u"settingsRow_3_1_value"_s)->property("text").toString()
                                    : QString(find(u"alarmCell0"_s) ? "one alarm listed" : "<none>"),
             shown);
    // Each change of the state is logged once.
    QCOMPARE(log.lines().filter(u"Prefs: save failed"_s).size(), 1);
    QCOMPARE(log.lines().filter(u"Prefs: saved again"_s).size(), 1);
}

SUMAVEL_TEST_MAIN(TestSaveFailedNotice)
#include "tst_save_failed_notice.moc"
