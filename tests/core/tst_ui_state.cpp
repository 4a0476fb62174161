/*
 * Exercises the state objects behind the UI controls, reading their properties and counting their
 * signals without loading any QML. The segmented control and the rotation are built through two
 * helpers that go through the same construction steps as a QML element. Reports that follow an
 * animation are awaited with waitUntil, so these tests need a running event loop. The sheet and
 * screen result tests bring in a QJSEngine, because those objects call JavaScript functions or can
 * be owned by the JavaScript collector. Each test builds its own state, but ScreenResults is one
 * shared instance, so its test tracks fresh page objects.
 */
#include "fakes/test_main.h"
#include "core/large_title_state.h"
#include "core/screen_result.h"
#include "core/segmented_control_state.h"
#include "core/sheet_state.h"
#include "core/smooth_rotation_state.h"
#include "fakes/test_support.h"

#include <QJSEngine>
#include <QSignalSpy>
#include <QtTest>
#include <numbers>

namespace {
// Radians per degree. The rotation state works in radians, so tests multiply by this to state
// their cases in degrees, and allow 1e-9 for rounding in computed targets.
constexpr double kDeg = std::numbers::pi / 180.0;

// A segmented state as QML would make it: n segments of width w, complete.
std::unique_ptr<FluidSegmentedState> segmented(int n, qreal w, int initial = 0)
{
    auto s = std::make_unique<FluidSegmentedState>();
    // The properties are set between classBegin and componentComplete, as a QML engine does it, so
    // the initial index counts as a starting value. After completion the same setter animates, as
    // ownerIndexChange shows.
    s->classBegin();
    s->setCount(n);
    s->setSegmentWidth(w);
    s->setInitialIndex(initial);
    s->componentComplete();
    return s;
}

// Builds a completed rotation whose target is the given angle in radians. The angle is set before
// componentComplete, so it is taken as it stands: 350 degrees stays 350 and is not turned to from
// zero.
std::unique_ptr<SmoothRotationState> rotation(double angle)
{
    auto s = std::make_unique<SmoothRotationState>();
    s->classBegin();
    s->setAngle(angle);
    s->componentComplete();
    return s;
}
} // namespace

// Slots ending in _data fill the table for the slot of the same name without the suffix; Qt Test
// runs that slot once per row. Renaming one of a pair breaks the link.
class TestUiState : public QObject
{
    Q_OBJECT

private slots:
    void tapIndex_data();
    void tapIndex();
    void tapReportsAfterTheMove();
    void tapOnSettledSegmentReportsNothing();
    void dragEndRoundsHalvesUp_data();
    void dragEndRoundsHalvesUp();
    void dragIsClampedAndNeverReports();
    void interruptedMoveReportsNothing();
    void ownerIndexChange();

    void shortestTurn_data();
    void shortestTurn();
    void rotationTakesTheShortWay();
    void rotationKeepsTargetUnreducedAcrossSteps();
    void rotationSkipsMovesUnderHalfADegree_data();
    void rotationSkipsMovesUnderHalfADegree();
    void inactiveRotationHoldsThenCatchesUp();

    void largeTitleHandsOverAt40();

    void sheetRunsTheActionAfterClosing();
    void sheetClosesOnce();

    void resultCompletesWhenPageGoes();
    void resultCallbacksAndIdempotence();
};

void TestUiState::tapIndex_data()
{
    QTest::addColumn<qreal>("x");
    QTest::addColumn<int>("index");
    QTest::newRow("first segment") << 0.0 << 0;
    QTest::newRow("just before the second boundary") << 199.0 << 1;
    // A boundary belongs to the segment on its right: with width 100, x = 199 gives 1 and x = 200
    // gives 2. Positions outside the control are held to the first or last segment, so 450 gives 2
    // and not 4.
    QTest::newRow("on the second boundary") << 200.0 << 2;
    QTest::newRow("right edge") << 300.0 << 2;
    QTest::newRow("beyond the right edge") << 450.0 << 2;
    QTest::newRow("left of the control") << -5.0 << 0;
}

void TestUiState::tapIndex()
{
    QFETCH(qreal, x);
    QFETCH(int, index);
    QCOMPARE(FluidSegmentedState::indexAt(x, 100, 3), index);
}

void TestUiState::tapReportsAfterTheMove()
{
    auto s = segmented(3, 100);
    QSignalSpy changed(s.get(), &FluidSegmentedState::changed);
    // With segments 100 wide, 199 lies in segment 1, so a move from 0 to 1 starts here.
    s->tapAt(199);
    QVERIFY(s->animating());
    QCOMPARE(changed.count(), 0); // not before the move has run
    // The report is sent from the event loop when the move ends, so the test has to wait before it
    // reads the settled index and the final position.
    QVERIFY(waitUntil([&] { return changed.count() == 1; }));
    QCOMPARE(changed.at(0).at(0).toInt(), 1);
    QCOMPARE(s->settled(), 1);
    QCOMPARE(s->position(), 1.0);
}

void TestUiState::tapOnSettledSegmentReportsNothing()
{
    auto s = segmented(3, 100, 2);
    QCOMPARE(s->position(), 2.0);
    QSignalSpy changed(s.get(), &FluidSegmentedState::changed);
    // 250 falls in segment 2, which is already settled. Waiting for the animation to be idle first
    // makes sure that a late report would be counted.
    s->tapAt(250);
    QVERIFY(waitUntil([&] { return !s->animating(); }));
    QCOMPARE(changed.count(), 0);
}

void TestUiState::dragEndRoundsHalvesUp_data()
{
    QTest::addColumn<qreal>("dx");
    QTest::addColumn<int>("settled");
    QTest::addColumn<int>("reports");
    // The drag is divided by the segment width: 150 / 100 = 1.5, which rounds up to 2. The last
    // column is the number of changed signals, which is 0 when the drag ends on the segment it
    // started from.
    QTest::newRow("1.5 settles on 2") << 150.0 << 2 << 1;
    QTest::newRow("0.49 stays on 0, silently") << 49.0 << 0 << 0;
    QTest::newRow("0.5 settles on 1") << 50.0 << 1 << 1;
}

void TestUiState::dragEndRoundsHalvesUp()
{
    QFETCH(qreal, dx);
    QFETCH(int, settled);
    QFETCH(int, reports);
    auto s = segmented(3, 100);
    QSignalSpy changed(s.get(), &FluidSegmentedState::changed);
    // Two halves instead of one step show that successive drags add up: for dx = 150 the position
    // goes 0.75, then 1.5.
    s->dragBy(dx / 2);
    s->dragBy(dx / 2);
    QCOMPARE(s->position(), dx / 100);
    QVERIFY(!s->animating()); // the selector follows the finger
    // Only the end of the drag picks a segment. Until then the position may lie between two
    // segments and nothing is reported.
    s->dragEnd();
    QVERIFY(waitUntil([&] { return !s->animating(); }));
    QCOMPARE(s->settled(), settled);
    QCOMPARE(changed.count(), reports);
}

void TestUiState::dragIsClampedAndNeverReports()
{
    auto s = segmented(3, 100);
    QSignalSpy changed(s.get(), &FluidSegmentedState::changed);
    s->dragBy(-80);
    QCOMPARE(s->position(), 0.0);
    // The position stays within 0 and count - 1, so with three segments a drag of 900 stops at 2,
    // not at 9.
    s->dragBy(900);
    QCOMPARE(s->position(), 2.0);
    // Gives a report that is wrongly scheduled by a drag time to arrive. There is no dragEnd here,
    // so none may come.
    QTest::qWait(400);
    QCOMPARE(changed.count(), 0);
}

void TestUiState::interruptedMoveReportsNothing()
{
    auto s = segmented(3, 100);
    QSignalSpy changed(s.get(), &FluidSegmentedState::changed);
    s->tapAt(150); // towards 1
    QVERIFY(s->animating());
    s->dragBy(10); // a drag takes over
    s->tapAt(250); // then a tap to 2
    QVERIFY(waitUntil([&] { return !s->animating(); }));
    // The move towards 1 was cut short, so its report is dropped and only the tap that ran to its
    // end counts.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toInt(), 2);

    s->tapAt(50); // towards 0, replaced by a move to 2 (the settled one)
    QVERIFY(s->animating());
    s->tapAt(250);
    QVERIFY(waitUntil([&] { return !s->animating(); }));
    // The count is still 1: the move to 0 never finished, and the one that replaced it ended on
    // the index already reported.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(s->settled(), 2);
}

void TestUiState::ownerIndexChange()
{
    auto s = segmented(3, 100);
    QSignalSpy changed(s.get(), &FluidSegmentedState::changed);
    s->setInitialIndex(2); // accepted: settles and animates, without a report
    QCOMPARE(s->settled(), 2);
    QVERIFY(s->animating());
    s->setInitialIndex(1); // ignored while the animation runs
    QCOMPARE(s->settled(), 2);
    QVERIFY(waitUntil([&] { return !s->animating(); }));
    QCOMPARE(s->position(), 2.0);
    QCOMPARE(changed.count(), 0);
}

void TestUiState::shortestTurn_data()
{
    QTest::addColumn<double>("d");
    QTest::addColumn<double>("expected");
    QTest::newRow("zero") << 0.0 << 0.0;
    QTest::newRow("small forward") << 0.5 << 0.5;
    // A full turn is added or taken away until the result is in range: -340 + 360 = 20, and 190 -
    // 360 = -170.
    QTest::newRow("340 deg back is 20 forward") << -340 * kDeg << 20 * kDeg;
    QTest::newRow("190 deg is 170 back") << 190 * kDeg << -170 * kDeg;
    // The range includes -pi and excludes pi, so a half turn has one answer whichever sign it
    // comes with.
    QTest::newRow("half turn maps to -pi") << std::numbers::pi << -std::numbers::pi;
    QTest::newRow("minus half turn stays") << -std::numbers::pi << -std::numbers::pi;
    QTest::newRow("several turns") << 4 * std::numbers::pi + 0.25 << 0.25;
    QTest::newRow("several turns back") << -6 * std::numbers::pi - 0.25 << -0.25;
}

void TestUiState::shortestTurn()
{
    QFETCH(double, d);
    QFETCH(double, expected);
    const double r = SmoothRotationState::shortest(d);
    QVERIFY(r >= -std::numbers::pi && r < std::numbers::pi);
    QVERIFY2(std::abs(r - expected) < 1e-9, qPrintable(QString::number(r)));
}

void TestUiState::rotationTakesTheShortWay()
{
    auto s = rotation(350 * kDeg);
    QCOMPARE(s->target(), 350 * kDeg);
    QSignalSpy target(s.get(), &SmoothRotationState::targetChanged);
    // The plain difference is 10 - 350 = -340 degrees, which shortens to +20. The target therefore
    // becomes 370 and passes the full turn instead of running back through 180.
    s->setAngle(10 * kDeg);
    QVERIFY(std::abs(s->target() - 370 * kDeg) < 1e-9); // 20 forward
    s->setAngle(10 * kDeg); // equal: untouched
    QCOMPARE(target.count(), 1);
}

void TestUiState::rotationKeepsTargetUnreducedAcrossSteps()
{
    auto s = rotation(10 * kDeg);
    s->setAngle(200 * kDeg);
    // From 10 to 200 is 190 degrees, shortened to -170, so the target is 10 - 170 = -160.
    QVERIFY(std::abs(s->target() - (-160 * kDeg)) < 1e-9);
    s->setAngle(30 * kDeg);
    // The next step starts at the kept -160: 30 + 160 = 190 shortens to -170, giving -330.
    // Reducing the target to one turn in between would make the animation jump.
    QVERIFY(std::abs(s->target() - (-330 * kDeg)) < 1e-9);
}

void TestUiState::rotationSkipsMovesUnderHalfADegree_data()
{
    QTest::addColumn<QList<double>>("steps"); // degrees, from 100
    QTest::addColumn<double>("expected");
    QTest::addColumn<int>("turns");
    QTest::newRow("0.4 deg: still") << QList<double>{100.4} << 100.0 << 0;
    QTest::newRow("0.5 deg: turns") << QList<double>{100.5} << 100.5 << 1;
    QTest::newRow("back 0.4 deg: still") << QList<double>{99.6} << 100.0 << 0;
    // Each angle is compared with the current target, not with the previous angle. 100.3 and
    // 100.45 are within half a degree of 100, while 100.6 is not, so slow drift still gets through
    // with one turn.
    QTest::newRow("small moves add up") << QList<double>{100.3, 100.45, 100.6} << 100.6 << 1;
    QTest::newRow("jitter round a still heading") << QList<double>{100.2, 99.8, 100.3, 99.9} << 100.0 << 0;
}

void TestUiState::rotationSkipsMovesUnderHalfADegree()
{
    QFETCH(QList<double>, steps);
    QFETCH(double, expected);
    QFETCH(int, turns);
    auto s = rotation(100 * kDeg);
    QSignalSpy target(s.get(), &SmoothRotationState::targetChanged);
    for (double d : steps)
        s->setAngle(d * kDeg);
    QVERIFY2(std::abs(s->target() - expected * kDeg) < 1e-9, qPrintable(QString::number(s->target() / kDeg)));
    QCOMPARE(target.count(), turns);
}

void TestUiState::inactiveRotationHoldsThenCatchesUp()
{
    auto s = rotation(10 * kDeg);
    QSignalSpy target(s.get(), &SmoothRotationState::targetChanged);
    s->setActive(false);
    // Ends at 200 after nineteen steps. Following each of them would lead forward to 200, while
    // one turn from 10 to 200 goes back to -160, so the final target shows which way was taken.
    for (int d = 20; d <= 200; d += 10)
        s->setAngle(d * kDeg);
    QCOMPARE(target.count(), 0);
    QVERIFY(std::abs(s->target() - 10 * kDeg) < 1e-9);
    s->setActive(true); // one turn to the latest angle, the short way
    QCOMPARE(target.count(), 1);
    QVERIFY(std::abs(s->target() - (-160 * kDeg)) < 1e-9);
}

void TestUiState::largeTitleHandsOverAt40()
{
    LargeTitleState state;
    QSignalSpy collapsed(&state, &LargeTitleState::collapsedChanged);
    state.setOffset(39.9);
    QVERIFY(!state.collapsed());
    // The threshold itself counts as collapsed: 39.9 does not, 40 does.
    state.setOffset(40);
    QVERIFY(state.collapsed());
    state.setOffset(300);
    QCOMPARE(collapsed.count(), 1); // notifies only when the flag changes
    state.setOffset(-20); // overscroll at the top
    QVERIFY(!state.collapsed());
    QCOMPARE(collapsed.count(), 2);
}

void TestUiState::sheetRunsTheActionAfterClosing()
{
    QJSEngine engine;
    SheetState sheet;
    // The sheet lives on the stack. Without C++ ownership the JavaScript collector could try to
    // delete it through its wrapper.
    QJSEngine::setObjectOwnership(&sheet, QJSEngine::CppOwnership);
    engine.globalObject().setProperty(QStringLiteral("sheet"), engine.newQObject(&sheet));
    QSignalSpy closed(&sheet, &SheetState::closeRequested);
    // The script's last expression is the function, so evaluate returns it as a callable value. It
    // records what sheet.closing was at the time of its call.
    const QJSValue action = engine.evaluate(QStringLiteral("var seen = []; (function() { seen.push(sheet.closing) })"));
    sheet.choose(action);
    QCOMPARE(closed.count(), 1);
    // "true" proves the order: the sheet was already closing when the action ran.
    QCOMPARE(engine.evaluate(QStringLiteral("seen.join(',')")).toString(), QStringLiteral("true"));
    sheet.choose(action); // closing already: nothing runs
    QCOMPARE(engine.evaluate(QStringLiteral("seen.length")).toInt(), 1);
    QCOMPARE(closed.count(), 1);
}

void TestUiState::sheetClosesOnce()
{
    QJSEngine engine;
    SheetState sheet;
    QSignalSpy closed(&sheet, &SheetState::closeRequested);
    sheet.close();
    sheet.close();
    QCOMPARE(closed.count(), 1);

    SheetState failing;
    // The expected warning has to be announced before choose() logs it. The test also fails if the
    // warning never comes.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^SheetState: action failed: Error: boom")));
    failing.choose(engine.evaluate(QStringLiteral("(function() { throw new Error('boom') })")));
    QVERIFY(failing.closing()); // a failing action still leaves the sheet closed

    SheetState plain;
    plain.choose(QJSValue()); // no action: only closes
    QVERIFY(plain.closing());
}

void TestUiState::resultCompletesWhenPageGoes()
{
    auto *page = new QObject;
    ScreenResult *result = ScreenResults::instance().track(page);
    QVERIFY(result);
    QPointer<ScreenResult> guard(result);
    QSignalSpy completed(result, &ScreenResult::completed);
    // Setting a value only stores it. Completion waits for the page to be destroyed, so a later
    // value could still replace it.
    ScreenResults::instance().setValue(page, QStringLiteral("picked"));
    QVERIFY(!result->done());
    delete page;
    QCOMPARE(completed.count(), 1);
    QVERIFY(result->done());
    QCOMPARE(result->value().toString(), QStringLiteral("picked"));
    QVERIFY(guard); // still there for whoever listens in this turn
    // QTRY_VERIFY runs the event loop between its checks, which lets the deferred deletion happen.
    QTRY_VERIFY(!guard); // only C++ held it: gone once the loop turns

    auto *plain = new QObject;
    ScreenResult *empty = ScreenResults::instance().track(plain);
    delete plain;
    QVERIFY(empty->done());
    QVERIFY(!empty->value().isValid()); // closed without a value
    QCOMPARE(ScreenResults::instance().track(nullptr), nullptr);

    // One that QML has seen is left to the JavaScript collector.
    QJSEngine engine;
    auto *shown = new QObject;
    QPointer<ScreenResult> seen = ScreenResults::instance().track(shown);
    // Wrapping the result for QML hands it to JavaScript, which may still hold it after the page
    // has gone.
    engine.globalObject().setProperty(QStringLiteral("result"), engine.newQObject(seen));
    delete shown;
    // Runs pending deferred deletions at once. Had the result been scheduled for deletion like the
    // first one, the next check would find a null pointer.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(seen);
    QCOMPARE(QJSEngine::objectOwnership(seen), QJSEngine::JavaScriptOwnership);
    // A QObject with a parent is not freed by the JavaScript collector, so the result must have
    // none.
    QVERIFY(!seen->parent());
}

void TestUiState::resultCallbacksAndIdempotence()
{
    QJSEngine engine;
    ScreenResult result;
    QJSEngine::setObjectOwnership(&result, QJSEngine::CppOwnership);
    engine.globalObject().setProperty(QStringLiteral("result"), engine.newQObject(&result));
    // Registered before completion, so this callback is kept until complete(7) calls it. The one
    // added later runs straight away with the same value, which gives a:7,b:7.
    engine.evaluate(QStringLiteral("var got = []; result.then(v => got.push('a:' + v));"));
    result.complete(7);
    result.complete(8); // later completions change nothing
    engine.evaluate(QStringLiteral("result.then(v => got.push('b:' + v));")); // after: at once
    QCOMPARE(engine.evaluate(QStringLiteral("got.join(',')")).toString(), QStringLiteral("a:7,b:7"));
    QCOMPARE(result.value().toInt(), 7);
}

SUMAVEL_TEST_MAIN(TestUiState)
#include "tst_ui_state.moc"
