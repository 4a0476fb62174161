// The tools' shared kit: type images, tinted theme colours, the one overlay
// at a time, the alert that answers with the button pressed, the network
// probe and the swipe-to-delete row.
#include "fakes/test_main.h"
#include "fakes/quick_support.h"
#include "fakes/test_support.h"

#include "core/network_guard.h"
#include "core/prefs.h"
#include "core/screen_result.h"
#include "features/tools/swipe_to_delete_state.h"
#include "features/tools/tools_alert.h"
#include "features/tools/tools_hud.h"
#include "features/tools/tools_kit.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickView>
#include <QtTest>
#include <qcoro/qcorotask.h>

using namespace Qt::StringLiterals;

// Tests the tools' shared parts in two ways: functions and SwipeToDeleteState by direct calls, and
// the hud, the alert and the swipe row by mouse events in a shown window. init() writes a small
// QML page that counts its taps and deletes, so a test can tell whether a touch reached the page
// or was held by something above it. The hud and the network check belong to the process, not to
// the window, so cleanup() clears both before it releases the view.
class TestToolsKit : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void typeImageIsClamped_data();
    void typeImageIsClamped();
    void colorsFollowTheTheme();
    void probeIsTheNetworkGuards();

    void infoGoesByItselfUnlessReplaced();
    void progressBoxTakesOnlyItsOwnTouches();
    void alertAnswersWithTheButtonPressed();
    void presentAlertHasOneOkButton();

    void actionWidthFollowsTheLabel_data();
    void actionWidthFollowsTheLabel();
    void releaseOpensOrCloses_data();
    void releaseOpensOrCloses();
    void deleteWaitsThenCloses();
    void rowUncoversTheRedButton();

private:
    QQuickItem *screen() const { return m_view->rootObject(); }
    // Counts the clicks that got through to the page's own MouseArea; a click taken by an overlay
    // or by the row does not raise it.
    int taps() const { return screen()->property("taps").toInt(); }

    std::unique_ptr<TestDataDir> m_data;
    // One folder serves the whole run; init() writes Screen.qml into it again for each test.
    QTemporaryDir m_dir;
    std::unique_ptr<QQuickView> m_view;
};

void TestToolsKit::init()
{
    m_data = std::make_unique<TestDataDir>();
    m_view = std::make_unique<QQuickView>();
    // Must come before setSource(), or the page's import of Sumavel would not be found in the
    // resources.
    m_view->engine()->addImportPath(u"qrc:/qt/qml"_s);
    m_view->setResizeMode(QQuickView::SizeRootObjectToView);
    m_view->resize(390, 844);
    QFile file(m_dir.filePath(u"Screen.qml"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The MouseArea is declared first and so lies under the row. The row covers y 100 to 210,
    // which the click points and the drag in the tests below depend on. Its deleteAction has a
    // body in braces and so returns nothing.
    file.write("import QtQuick\nimport Sumavel\nItem {\n    property int taps: 0\n"
               "    property int deletes: 0\n"
               "    MouseArea { anchors.fill: parent; onClicked: parent.taps++ }\n"
               "    SwipeToDelete { objectName: \"row\"; y: 100; width: parent.width; height: 110; label: \"delete\"\n"
               "        deleteAction: () => { parent.deletes++ } }\n}\n");
    file.close();
    m_view->setSource(QUrl::fromLocalFile(file.fileName()));
    QVERIFY2(m_view->status() == QQuickView::Ready, qPrintable(m_view->errors().value(0).toString()));
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
}

void TestToolsKit::cleanup()
{
    ToolsHud::dismiss();
    NetworkGuard::setCheck({});
    releaseView(m_view);
    m_data.reset();
}

// Indexes outside 0 to 4 are brought to the nearest end. The uneven capitals and the curly
// apostrophe are part of the names and must match exactly.
void TestToolsKit::typeImageIsClamped_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("image");
    QTest::newRow("below") << -1 << u"Allah\u2019s Name"_s;
    QTest::newRow("names") << 0 << u"Allah\u2019s Name"_s;
    QTest::newRow("kalimas") << 1 << u"kalimas"_s;
    QTest::newRow("verse") << 2 << u"quran"_s;
    QTest::newRow("durood") << 3 << u"Durood"_s;
    QTest::newRow("general") << 4 << u"General"_s;
    QTest::newRow("above") << 9 << u"General"_s;
}

void TestToolsKit::typeImageIsClamped()
{
    QFETCH(int, index);
    QTEST(tasbihTypeImage(index), "image");
}

void TestToolsKit::colorsFollowTheTheme()
{
    Prefs::instance().setThemeColorName(u"ThemeColor3"_s);
    QColor theme = Prefs::instance().themeColor();
    // Colour and alpha are checked apart, since the tint keeps the theme's red, green and blue and
    // changes its opacity. QColor stores alpha in steps, so 0.05 does not come back exact and
    // needs the small tolerance.
    QCOMPARE(ToolsColors::lightTheme().rgb(), theme.rgb());
    QVERIFY(std::abs(ToolsColors::lightTheme().alphaF() - 0.05) < 0.001);
    QVERIFY(std::abs(ToolsColors::borderTheme().alphaF() - 0.15) < 0.001);
    // Made after the first theme was set, so it counts the second change alone.
    QSignalSpy changed(&ToolsColors::instance(), &ToolsColors::changed);
    Prefs::instance().setThemeColorName(u"ThemeColor7"_s);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(ToolsColors::borderTheme().rgb(), Prefs::instance().themeColor().rgb());
}

void TestToolsKit::probeIsTheNetworkGuards()
{
    for (const bool online : {true, false}) {
        int probes = 0;
        // The captures live in the lambda object and not in the coroutine, so the guard must hold
        // on to the lambda while a probe runs.
        NetworkGuard::setCheck([&probes, online]() -> QCoro::Task<bool> {
            ++probes;
            co_return online;
        });
        QCOMPARE(QCoro::waitFor(isConnectedToNetwork()), online);
        // One probe for each call: an answer is neither asked for twice nor taken from the pass
        // before.
        QCOMPARE(probes, 1);
    }
}

void TestToolsKit::infoGoesByItselfUnlessReplaced()
{
    ToolsHud::showInfo(screen(), u"No Internet Connection"_s);
    QVERIFY(findItem(m_view->contentItem(), u"toolsHudInfoIcon"_s));
    QVERIFY(ToolsHud::timerActive());
    QVERIFY(waitUntil([] { return !ToolsHud::isShowing(); }));

    ToolsHud::showInfo(screen(), u"first"_s);
    // Takes the place of the info box while that box's timer is still due. A timer left running
    // could take the progress box down during the wait that follows.
    ToolsHud::show(screen(), u"Syncing..."_s);
    QTest::qWait(1800);
    QVERIFY(ToolsHud::isShowing());
    QCOMPARE(findItem(m_view->contentItem(), u"toolsHudText"_s)->property("text").toString(), u"Syncing..."_s);
    QVERIFY(findItem(m_view->contentItem(), u"toolsHudSpinner"_s));
    QList<QQuickItem *> boxes;
    collect(m_view->contentItem(), u"toolsHudBox"_s, &boxes);
    // The second box replaced the first and was not laid over it.
    QCOMPARE(boxes.size(), 1);
    ToolsHud::dismiss();
    QVERIFY(!ToolsHud::isShowing());
}

void TestToolsKit::progressBoxTakesOnlyItsOwnTouches()
{
    ToolsHud::show(screen(), u"Syncing..."_s);
    // The middle of the 390 by 844 window, where the box is. The next click, at (30, 700), misses
    // both the box and the row and so must reach the page.
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, QPoint(195, 422)); // on the box
    QCOMPARE(taps(), 0);
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, QPoint(30, 700));
    QCOMPARE(taps(), 1);
    ToolsHud::showInfo(screen(), u"info"_s);
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, QPoint(195, 422));
    // The same point again, but an info box lets the touch through, so the page counts it.
    QCOMPARE(taps(), 2);
}

void TestToolsKit::alertAnswersWithTheButtonPressed()
{
    std::optional<int> answer;
    const QStringList buttons{u"cancel"_s, u"reset"_s};
    const QString message = u"Are you sure you want to reset Tasbih?"_s;
    // Kept in a named variable because the coroutine uses the lambda's captures after it resumes;
    // a lambda called as a temporary would be gone by then.
    auto ask = [&]() -> QCoro::Task<void> { answer = co_await showToolsAlert(screen(), buttons, QString(), 1, message); };
    ask();
    QQuickItem *second = waitForShown(m_view->contentItem(), u"toolsAlertButton_1"_s);
    QVERIFY(second);
    // The title was passed empty, so no title is shown above the message.
    QVERIFY(!findShown(m_view->contentItem(), u"toolsAlertTitle"_s));
    QVERIFY(findShown(m_view->contentItem(), u"toolsAlertMessage"_s));
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, QPoint(20, 20)); // outside: the alert stays
    QVERIFY(!answer);
    // The click outside did not answer the alert, and it did not fall through to the page either.
    QCOMPARE(taps(), 0);
    const QPointF centre = second->mapToScene(QPointF(second->width() / 2, second->height() / 2));
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, centre.toPoint());
    QVERIFY(waitUntil([&] { return answer.has_value(); }));
    // The answer is the button's position in the list, so "reset" gives 1.
    QCOMPARE(*answer, 1);
    QVERIFY(waitUntil([&] { return !findItem(m_view->contentItem(), u"toolsAlert"_s); }));
}

void TestToolsKit::presentAlertHasOneOkButton()
{
    bool closed = false;
    const QString message = u"invalid target value"_s;
    auto show = [&]() -> QCoro::Task<void> {
        // The wait ends when the single button, number 0, is pressed, and only then is closed set.
        co_await presentAlert(screen(), QString(), message);
        closed = true;
    };
    show();
    QQuickItem *ok = waitForShown(m_view->contentItem(), u"toolsAlertButton_0"_s);
    QVERIFY(ok);
    QVERIFY(!findItem(m_view->contentItem(), u"toolsAlertButton_1"_s));
    const QPointF centre = ok->mapToScene(QPointF(ok->width() / 2, ok->height() / 2));
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, centre.toPoint());
    QVERIFY(waitUntil([&] { return closed; }));
    // No window: no alert, answered at once.
    QCOMPARE(QCoro::waitFor(showToolsAlert(nullptr, QStringList{u"Ok"_s}, u"t"_s)), -1);
}

void TestToolsKit::actionWidthFollowsTheLabel_data()
{
    QTest::addColumn<double>("label");
    QTest::addColumn<double>("width");
    // The width stays between 74 and 200. A label of 60 gives 90, which is 30 more; a label of 10
    // is held up at 74 and one of 300 is held down at 200. Until a label width is known the width
    // is 80.
    QTest::newRow("before layout") << -1.0 << 80.0;
    QTest::newRow("short") << 10.0 << 74.0;
    QTest::newRow("usual") << 60.0 << 90.0;
    QTest::newRow("long") << 300.0 << 200.0;
}

void TestToolsKit::actionWidthFollowsTheLabel()
{
    SwipeToDeleteState state;
    QFETCH(double, label);
    // The negative value stands for a label not yet measured, so the setter is left out.
    if (label >= 0)
        state.setLabelWidth(label);
    QTEST(state.actionWidth(), "width");
}

// The fraction is the distance over the width of 80: 4 gives 0.05, 32 gives 0.4, 72 gives 0.9. A
// quick release goes by its direction whatever the fraction, so a flick opens at 0.05 and a flick
// back closes at 0.9. With no speed, the row opens past half. Right-to-left layouts turn both
// signs round.
void TestToolsKit::releaseOpensOrCloses_data()
{
    QTest::addColumn<bool>("rtl");
    QTest::addColumn<double>("dx");
    QTest::addColumn<double>("velocity");
    QTest::addColumn<double>("fraction");
    QTest::addColumn<bool>("opens");
    // Action width 80: dx -8 is a tenth open in left-to-right layouts.
    QTest::newRow("flick barely moved") << false << -4.0 << -500.0 << 0.05 << true;
    QTest::newRow("slow under half") << false << -32.0 << 0.0 << 0.4 << false;
    QTest::newRow("slow over half") << false << -48.0 << 0.0 << 0.6 << true;
    QTest::newRow("flick back") << false << -72.0 << 400.0 << 0.9 << false;
    QTest::newRow("wrong way clamps") << false << 50.0 << 0.0 << 0.0 << false;
    QTest::newRow("rtl flick") << true << 4.0 << 500.0 << 0.05 << true;
    QTest::newRow("rtl leftwards closes") << true << 72.0 << -400.0 << 0.9 << false;
}

void TestToolsKit::releaseOpensOrCloses()
{
    QFETCH(bool, rtl);
    QFETCH(double, dx);
    QFETCH(double, velocity);
    QFETCH(double, fraction);
    QFETCH(bool, opens);
    SwipeToDeleteState state;
    // Set before the drag, because it decides which direction counts as opening.
    state.setProperty("rightToLeft", rtl);
    state.begin();
    state.moveBy(dx);
    QCOMPARE(state.fraction(), fraction);
    // Asked before release(), which starts the row moving towards the same answer; the end
    // position is therefore waited for.
    QCOMPARE(state.opensOnRelease(velocity), opens);
    state.release(velocity);
    QVERIFY(waitUntil([&] { return state.fraction() == (opens ? 1.0 : 0.0); }));
}

void TestToolsKit::deleteWaitsThenCloses()
{
    QQmlEngine engine;
    auto *state = new SwipeToDeleteState;
    // The state has no parent and is left to the engine to delete. holder keeps a reference to it,
    // so it is not collected during the test.
    engine.setObjectOwnership(state, QQmlEngine::JavaScriptOwnership);
    QJSValue holder = engine.newQObject(state);
    state->moveBy(-80);
    QCOMPARE(state->fraction(), 1.0);
    ScreenResult pending;
    engine.globalObject().setProperty(u"pending"_s, engine.newQObject(&pending));
    // pending lives on the stack, so the engine must be kept from deleting it.
    engine.setObjectOwnership(&pending, QQmlEngine::CppOwnership);
    engine.globalObject().setProperty(u"calls"_s, 0);
    // Returning a result that is not complete yet makes the delete last until complete() is called
    // below. Meanwhile the row stays fully open and the second call must not raise calls.
    QJSValue action = engine.evaluate(u"(function() { calls++; return pending; })"_s);
    state->runDelete(action);
    state->runDelete(action); // a second tap while deleting does nothing
    QCOMPARE(engine.globalObject().property(u"calls"_s).toInt(), 1);
    QCOMPARE(state->fraction(), 1.0);
    pending.complete(true);
    // Completing the result closes the row at once, with no animation to wait for.
    QCOMPARE(state->fraction(), 0.0);
    QVERIFY(!state->deleting());
}

void TestToolsKit::rowUncoversTheRedButton()
{
    QQuickItem *row = findItem(screen(), u"row"_s);
    QVERIFY(row);
    auto *state = row->property("swipeState").value<SwipeToDeleteState *>();
    QVERIFY(state);
    QVERIFY(state->actionWidth() >= 74);
    // While the row is closed the button must not count as shown; the drag is what uncovers it.
    QVERIFY(!findShown(row, u"swipeDeleteButton"_s));
    // A leftward drag across the row.
    QPoint at(300, 155);
    QTest::mousePress(m_view.get(), Qt::LeftButton, {}, at);
    // Twelve steps of 15 move the pointer from x 300 to 120, a drag of 180 made within the row's
    // height. The pauses give the moves a speed, as a finger would.
    for (int i = 0; i < 12; ++i) {
        at.rx() -= 15;
        QTest::mouseMove(m_view.get(), at, 16);
    }
    QTest::mouseRelease(m_view.get(), Qt::LeftButton, {}, at, 16);
    QVERIFY(waitUntil([&] { return state->fraction() == 1.0; }));
    QQuickItem *button = findShown(row, u"swipeDeleteButton"_s);
    QVERIFY(button);
    QCOMPARE(button->width(), state->actionWidth());
    // The button lies against the row's right edge, the side a leftward drag uncovers.
    QCOMPARE(button->x(), row->width() - state->actionWidth());
    const QPointF centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2));
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, centre.toPoint());
    QCOMPARE(screen()->property("deletes").toInt(), 1);
    // The page's delete action returns nothing to wait for, so the row is closed as soon as the
    // click has been handled.
    QCOMPARE(state->fraction(), 0.0);
}

SUMAVEL_TEST_MAIN(TestToolsKit)
#include "tst_tools_kit.moc"
