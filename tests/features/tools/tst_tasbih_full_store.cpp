// The tasbih pages over a preference store at its size limit, drawn in a
// window and tapped as a user would: a count, a new title or a new counter
// that the store refuses is said so, and what the pages show is what a new
// launch reads back, with nothing stored before lost.
#include "fakes/test_main.h"
#include "../london_fixture.h"
#include "app/app_root.h"
#include "core/l10n.h"
#include "core/navigation/app_routes.h"
#include "core/prefs.h"
#include "fakes/quick_support.h"
#include "features/tools/tasbih/tasbih_counter_state.h"
#include "services/tasbih_manager.h"

#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <memory>
#include <qcoro/qcorotask.h>

using namespace Qt::StringLiterals;

class TestTasbihFullStore : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void refusedChangeIsSaidAndNothingIsLost_data();
    void refusedChangeIsSaidAndNothingIsLost();

private:
    // Alerts come over the pages, in the window's own layer.
    QQuickItem *item(const QString &name) const { return findShown(m_view->contentItem(), name); }
    QString text(const QString &name) const
    {
        QQuickItem *found = item(name);
        return found ? found->property("text").toString() : u"<missing %1>"_s.arg(name);
    }
    void tap(QQuickItem *target);
    void type(const QString &field, const QString &typed);
    // What the store holds for the counters: id, title and count of each.
    static QStringList stored();

    std::unique_ptr<LondonFixture> f;
    std::unique_ptr<QQuickView> m_view;
};

void TestTasbihFullStore::init()
{
    f = std::make_unique<LondonFixture>();
    f->channels.answer(u"sumavel/widgets"_s, u"updateLocation"_s, true);
    Prefs::instance().setIntroShown();
    Prefs::instance().setBool(u"showThemePopup"_s, true); // no first-run theme sheet over the pages
    AppRoot::instance().setHomeShown(false);
    L10n::instance().init();
    TasbihManager::shared().reload();
}

void TestTasbihFullStore::cleanup()
{
    releaseView(m_view);
    f.reset();
    TasbihManager::shared().reload();
}

void TestTasbihFullStore::tap(QQuickItem *target)
{
    QVERIFY(target);
    // A sheet waits below the window before it slides up.
    const QRectF window(QPointF(), QSizeF(m_view->size()));
    QVERIFY2(waitUntil([&] {
                 return window.contains(target->mapToScene(QPointF(target->width() / 2, target->height() / 2)));
             }),
             qPrintable(describeItem(target)));
    QVERIFY2(waitForTappable(target), qPrintable(describeItem(target)));
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, centre.toPoint());
}

void TestTasbihFullStore::type(const QString &field, const QString &typed)
{
    QQuickItem *input = waitForShown(m_view->contentItem(), field);
    QVERIFY(input);
    tap(input);
    QVERIFY(waitUntil([&] { return input->hasActiveFocus(); }));
    input->setProperty("cursorPosition", input->property("text").toString().size());
    for (const QChar c : typed)
        QTest::keyClick(m_view.get(), c.toLatin1());
}

QStringList TestTasbihFullStore::stored()
{
    TasbihManager::shared().reload();
    QStringList records;
    for (const TasbihModel &model : TasbihManager::shared().tasbihs())
        records << u"%1 %2 %3"_s.arg(model.id, model.title).arg(model.progress());
    return records;
}

void TestTasbihFullStore::refusedChangeIsSaidAndNothingIsLost_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("a tap on the beads") << u"count"_s;
    QTest::newRow("a longer title") << u"rename"_s;
    QTest::newRow("a new counter") << u"add"_s;
}

void TestTasbihFullStore::refusedChangeIsSaidAndNothingIsLost()
{
    QFETCH(QString, change);
    TasbihModel counter = TasbihModel::create(u"Subhan Allah"_s, 33, {}, 9, 1, u"Tasbih"_s, 0, u"05-Mar-2026"_s, 0.0);
    QVERIFY(QCoro::waitFor(TasbihManager::shared().addTasbih(counter)));
    QVERIFY(Prefs::instance().flush());
    const QStringList before = stored();
    QCOMPARE(before.size(), 1);

    m_view = std::make_unique<QQuickView>();
    QCOMPARE(showRootApp(*m_view), QString());
    QVERIFY(waitForShown(m_view->rootObject(), u"dashboardScreen"_s));
    fillPrefsToTheLimit();

    const bool onTheList = change == u"add"_s;
    AppRoutes::instance().open(m_view->rootObject(), onTheList ? AppRoute::tasbih : AppRoute::tasbihCount, false,
                               onTheList ? QVariant() : QVariant(0));
    QVERIFY(waitForShown(m_view->rootObject(), onTheList ? u"tasbihScreen"_s : u"tasbihCountScreen"_s));
    QVERIFY(waitForStill(m_view->rootObject()));
    if (change == u"count"_s) {
        QQuickItem *beads = item(u"tasbihCounter"_s);
        QVERIFY(beads);
        QTRY_COMPARE(text(u"tasbihCountValue"_s), u"09"_s);
        const auto *state = beads->property("state").value<TasbihCounterState *>();
        QVERIFY(state);
        const QPointF onString = state->string().rests[6] - QPointF(0, state->inset());
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, beads->mapToScene(onString).toPoint());
    } else {
        tap(item(change == u"add"_s ? u"tasbihAddButton"_s : u"tasbihEditButton"_s));
        QVERIFY(!QTest::currentTestFailed());
        QVERIFY(waitForShown(m_view->contentItem(), u"addTasbihScreen"_s));
        type(u"tasbihTitleField"_s, u"Ab"_s);
        QVERIFY(!QTest::currentTestFailed());
        tap(item(u"tasbihSaveButton"_s));
        QVERIFY(!QTest::currentTestFailed());
    }

    QQuickItem *message = waitForShown(m_view->contentItem(), u"toolsAlertMessage"_s);
    QVERIFY(message);
    QCOMPARE(message->property("text").toString(), Prefs::refusedChangeMessage());
    tap(item(u"toolsAlertButton_0"_s));
    QVERIFY(waitUntil([&] { return !item(u"toolsAlert"_s); }));

    // The page shows what is kept; the editor stays open with what was typed.
    if (change == u"count"_s)
        QCOMPARE(text(u"tasbihCountValue"_s), u"09"_s);
    else
        QVERIFY(item(u"addTasbihScreen"_s));
    if (change == u"rename"_s)
        QCOMPARE(text(u"tasbihCountTitle"_s), u"Subhan Allah"_s); // under the editor
    if (change == u"add"_s)
        QCOMPARE(TasbihManager::shared().tasbihs().size(), 1);

    // A new launch reads what the pages showed, and the counter as it was.
    releaseView(m_view);
    f->dir.reopenPrefs();
    QCOMPARE(stored(), before);
}

SUMAVEL_TEST_MAIN(TestTasbihFullStore)
#include "tst_tasbih_full_store.moc"
