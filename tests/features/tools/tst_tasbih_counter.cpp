// The bead counter: springs in closed form against a numerical solution,
// counting by taps and drags with their haptic ticks, the reset, and the
// beads' animation on a hand-driven frame clock.
#include "fakes/test_main.h"
#include "fakes/fake_haptics.h"
#include "fakes/manual_frame_clock.h"
#include "fakes/log_capture.h"
#include "fakes/test_support.h"

#include "features/tools/tasbih/bead_string.h"
#include "features/tools/tasbih/damped_spring.h"
#include "features/tools/tasbih/tasbih_counter.h"
#include "features/tools/tasbih/tasbih_counter_state.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickView>
#include <QSignalSpy>
#include <QtTest>
#include <qcoro/qcorotask.h>

using namespace Qt::StringLiterals;

// Drives the counter state directly through taps, pans and apply, and reads back its texts, its
// bead positions and its updated signal. Impacts land in a fake haptics object, and a manual clock
// moves the animation only when a test advances it or runs it out, so a check can look at the
// state mid-motion. The spring is tested apart from the counter, against its own equation. The
// last test instead loads the real QML item in a window and compares its pixels with the bead
// picture.
class TestTasbihCounter : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init before and cleanup after each test function, and again for each data row,
    // so no count, motion or recorded impact carries over.
    void init();
    void cleanup();

    void springMatchesItsEquation_data();
    void springMatchesItsEquation();
    void layoutPutsFourBeadsAtTheStartAndFiveAtTheEnd();

    void tapsCountAndWrapAtTheTarget();
    void targetBelowOneNeverWraps();
    void tapFarAboveTheStringDoesNothing();
    void shortDragChangesNothing();
    void dragTakesOneStepEachWay();
    void rightwardDragAtZeroSpringsBack();
    void resetAsksFirst_data();
    void resetAsksFirst();
    void applyGivesNoImpact();
    void jumpingBeadFadesInAfterItsStep();
    void desktopImpactsAreLogged();
    void beadsAreDrawnFromTheAsset();

private:
    std::unique_ptr<FakeHaptics> m_haptics;
    std::unique_ptr<ManualFrameClock> m_clock;
    // Declared after the clock because it holds a plain pointer to it: members are destroyed in
    // reverse order, so the counter goes first here too.
    std::unique_ptr<TasbihCounterState> m_counter;
};

void TestTasbihCounter::init()
{
    m_haptics = std::make_unique<FakeHaptics>();
    m_clock = std::make_unique<ManualFrameClock>();
    m_counter = std::make_unique<TasbihCounterState>();
    m_counter->setClock(m_clock.get());
    // These sizes fix the numbers used below: a card of 844 * 0.25 = 211, and a string laid out in
    // coordinates that include the top inset of 44.
    m_counter->setGeometry(390, QSizeF(390, 844), 44);
}

void TestTasbihCounter::cleanup()
{
    // The counter must go before the clock it points to.
    m_counter.reset();
    m_clock.reset();
    m_haptics.reset();
}

void TestTasbihCounter::springMatchesItsEquation_data()
{
    QTest::addColumn<double>("mass");
    QTest::addColumn<double>("stiffness");
    QTest::addColumn<double>("damping");
    QTest::addColumn<double>("velocity");
    QTest::addColumn<bool>("under");
    // A spring is under-damped when damping squared is below 4 * mass * stiffness. Here 784 is
    // below 864; in the next row 625 is above 600; in the last 400 equals 400.
    QTest::newRow("step, under-damped") << 1.2 << 180.0 << 28.0 << 0.1 << true;
    QTest::newRow("back to rest, over-damped") << 1.0 << 150.0 << 25.0 << 0.2 << false;
    QTest::newRow("critical") << 1.0 << 100.0 << 20.0 << 0.0 << false;
}

// Checks the closed form at the start, then against an independent integration of the same
// equation from the same starting velocity, with the target at 1.
void TestTasbihCounter::springMatchesItsEquation()
{
    QFETCH(double, mass);
    QFETCH(double, stiffness);
    QFETCH(double, damping);
    QFETCH(double, velocity);
    QFETCH(bool, under);
    const DampedSpring spring(mass, stiffness, damping, velocity);
    QCOMPARE(spring.underDamped(), under);
    QVERIFY(std::abs(spring.position(0)) < 1e-12);
    QVERIFY(std::abs(spring.velocity(0) - velocity) < 1e-9);
    // m x'' = -k (x - 1) - c x', integrated with small RK4 steps.
    double x = 0, v = velocity, maxX = 0;
    // 10000 steps of 1e-4 cover one second. The under-damped row peaks at about 0.84 s, so a much
    // shorter run would miss its overshoot.
    const double dt = 1e-4;
    auto accel = [&](double px, double pv) { return (-stiffness * (px - 1) - damping * pv) / mass; };
    for (int i = 1; i <= 10000; ++i) {
        const double k1x = v, k1v = accel(x, v);
        const double k2x = v + dt / 2 * k1v, k2v = accel(x + dt / 2 * k1x, v + dt / 2 * k1v);
        const double k3x = v + dt / 2 * k2v, k3v = accel(x + dt / 2 * k2x, v + dt / 2 * k2v);
        const double k4x = v + dt * k3v, k4v = accel(x + dt * k3x, v + dt * k3v);
        x += dt / 6 * (k1x + 2 * k2x + 2 * k3x + k4x);
        v += dt / 6 * (k1v + 2 * k2v + 2 * k3v + k4v);
        maxX = std::max(maxX, x);
        // Compares every 0.05 s, 20 times in all, while the integration itself keeps its fine
        // step.
        if (i % 500 == 0) {
            QVERIFY2(std::abs(spring.position(i * dt) - x) < 1e-6, qPrintable(QString::number(i * dt)));
            QVERIFY(std::abs(spring.velocity(i * dt) - v) < 1e-5);
        }
    }
    // The overshoot is tiny, about 5e-5 past 1, because 28 is close to the critical damping of
    // about 29.4. The other two rows are still below 1 when the run ends.
    QCOMPARE(maxX > 1.0, under); // only the under-damped spring overshoots
    QVERIFY(spring.isDone(2.0));
    QVERIFY(!spring.isDone(0.02));
}

void TestTasbihCounter::layoutPutsFourBeadsAtTheStartAndFiveAtTheEnd()
{
    const BeadString &s = m_counter->string();
    QCOMPARE(m_counter->cardHeight(), 844 * 0.25);
    // The top is 44 + 40 + 211 + 40 = 335, where 211 is the card's height; the height is 337.6.
    QCOMPARE(s.touch, QRectF(0, 44 + 40 + 211 + 40, 390, 0.4 * 844));
    QCOMPARE(s.slotT[0], 0.001);
    QCOMPARE(s.slotT[8], 1.0);
    for (int i = 1; i < BeadString::kBeads; ++i)
        QVERIFY(s.slotT[i] > s.slotT[i - 1]);
    // Neighbours at each end stand about one spacing apart along the string.
    const double spacing = 390 / 8.0 + 10;
    const double gap = std::hypot(s.rests[2].x() - s.rests[1].x(), s.rests[2].y() - s.rests[1].y());
    // The spacing is 58.75, but the gap is a straight line between two points of a curve, so the
    // two agree only roughly.
    QVERIFY(std::abs(gap - spacing) < 1.5);
    QCOMPARE(m_counter->beads().size(), 9);
    // Going from a parameter to its point and back must return the same parameter.
    QCOMPARE(s.nearestT(s.pointAt(0.37)), 0.37);
}

void TestTasbihCounter::tapsCountAndWrapAtTheTarget()
{
    QSignalSpy updated(m_counter.get(), &TasbihCounterState::updated);
    // Rests include the top inset of 44 and tapAt takes points without it, hence the subtraction.
    // The point is a copy, so it stays put while the beads move.
    const QPointF onString = m_counter->string().rests[6] - QPointF(0, 44);
    for (int i = 0; i < 32; ++i)
        m_counter->tapAt(onString);
    QCOMPARE(m_counter->count(), 32);
    QVERIFY(!m_haptics->impacts.contains(u"heavy"_s));
    // Drops the impacts of the first 32 taps, so that the next comparison sees only those of the
    // tap that reaches the target.
    m_haptics->impacts.clear();
    m_counter->tapAt(onString);
    QCOMPARE(m_counter->countText(), u"33"_s);
    QCOMPARE(m_haptics->impacts, (QStringList{u"heavy"_s, u"light"_s}));
    // The count stays at 33 until this tap, which starts the next round at 1 and not at 0.
    m_counter->tapAt(onString);
    QCOMPARE(m_counter->countText(), u"01"_s);
    QCOMPARE(m_counter->roundText(), u"Round: 02"_s);
    QCOMPARE(m_counter->targetText(), u"Target: 33"_s);
    QCOMPARE(updated.size(), 34);
    QCOMPARE(updated.last(), (QVariantList{1, 2}));
}

// With a target of 0 the count runs past the usual 33, stays in round 1 and never gives the heavy
// impact.
void TestTasbihCounter::targetBelowOneNeverWraps()
{
    m_counter->apply(0, 1, 0, u"t"_s);
    const QPointF onString = m_counter->string().rests[6] - QPointF(0, 44);
    for (int i = 0; i < 40; ++i)
        m_counter->tapAt(onString);
    QCOMPARE(m_counter->count(), 40);
    QCOMPARE(m_counter->round(), 1);
    QVERIFY(!m_haptics->impacts.contains(u"heavy"_s));
}

void TestTasbihCounter::tapFarAboveTheStringDoesNothing()
{
    const QRectF touch = m_counter->string().touch;
    const double x = 200;
    const double curve = touch.top() + BeadString::curveY(x, touch.width(), touch.height());
    // The reach above the curve ends between 49 and 51 points: this tap at 51 is ignored and the
    // later one at 49 counts.
    m_counter->tapAt(QPointF(x, curve - 51 - 44));
    m_counter->tapAt(QPointF(195, 100)); // on the card
    QCOMPARE(m_counter->count(), 0);
    m_counter->tapAt(QPointF(x, curve - 49 - 44));
    // The limit holds only upwards. This point is at 800 in string coordinates, below the touch
    // area's bottom of 672.6, and it still counts.
    m_counter->tapAt(QPointF(x, 800 - 44));
    QCOMPARE(m_counter->count(), 2);
}

void TestTasbihCounter::shortDragChangesNothing()
{
    QSignalSpy updated(m_counter.get(), &TasbihCounterState::updated);
    m_counter->panStart();
    for (int i = 0; i < 6; ++i)
        m_counter->panUpdate(-5); // 30 points in all
    // The beads follow the finger during the drag, even when it ends up too short to count.
    QVERIFY(m_counter->beadPoint(0) != m_counter->string().rests[0]);
    m_counter->panEnd();
    QVERIFY(m_counter->moving());
    m_clock->runOut();
    QCOMPARE(m_counter->count(), 0);
    QCOMPARE(updated.size(), 0);
    QVERIFY(m_haptics->impacts.isEmpty());
    for (int i = 0; i < 9; ++i) {
        const QPointF d = m_counter->beadPoint(i) - m_counter->string().rests[i];
        // The spring only comes close to its end value, so a small distance from rest is allowed.
        QVERIFY2(std::hypot(d.x(), d.y()) < 1.5, qPrintable(QString::number(i)));
    }
}

void TestTasbihCounter::dragTakesOneStepEachWay()
{
    QSignalSpy updated(m_counter.get(), &TasbihCounterState::updated);
    m_counter->panStart();
    for (int i = 0; i < 20; ++i)
        m_counter->panUpdate(-10); // 200 points leftwards: one step
    m_counter->panEnd();
    QCOMPARE(m_counter->count(), 1);
    QCOMPARE(m_haptics->impacts, QStringList{u"light"_s});
    QCOMPARE(updated.size(), 1);
    m_clock->runOut();

    // Starts from the first count of round 3, so a step back has to cross into round 2 and land on
    // its target, 33, which brings the heavy impact as well.
    m_counter->apply(1, 3, 33, u"t"_s);
    m_haptics->impacts.clear();
    m_counter->panStart();
    for (int i = 0; i < 10; ++i)
        m_counter->panUpdate(10);
    m_counter->panEnd();
    QCOMPARE(m_counter->countText(), u"33"_s);
    QCOMPARE(m_counter->roundText(), u"Round: 02"_s);
    QCOMPARE(m_haptics->impacts, (QStringList{u"heavy"_s, u"light"_s}));
    QCOMPARE(updated.last(), (QVariantList{33, 2}));
}

// At count 0 in round 1 there is nothing to step back to: the beads move with the drag, then
// return without a signal or an impact.
void TestTasbihCounter::rightwardDragAtZeroSpringsBack()
{
    QSignalSpy updated(m_counter.get(), &TasbihCounterState::updated);
    m_counter->panStart();
    for (int i = 0; i < 10; ++i)
        m_counter->panUpdate(10);
    QVERIFY(m_counter->moving());
    m_counter->panEnd();
    m_clock->runOut();
    QCOMPARE(m_counter->count(), 0);
    QCOMPARE(updated.size(), 0);
    QVERIFY(m_haptics->impacts.isEmpty());
}

void TestTasbihCounter::resetAsksFirst_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("cancel") << 0;
    QTest::newRow("reset") << 1;
}

void TestTasbihCounter::resetAsksFirst()
{
    QFETCH(int, answer);
    m_counter->apply(12, 4, 33, u"t"_s);
    // The answer lives in the lambda object, not in the coroutine's frame, so the lambda must
    // outlive the task it returns.
    m_counter->setConfirm([answer]() -> QCoro::Task<int> { co_return answer; });
    QSignalSpy updated(m_counter.get(), &TasbihCounterState::updated);
    // The arrow matters: this is the counter's own reset, which returns a task, while a dot would
    // destroy the counter. waitFor runs the event loop until the task ends, so the results can be
    // checked at once.
    QCoro::waitFor(m_counter->reset());
    if (answer == 1) {
        QCOMPARE(m_counter->countText(), u"00"_s);
        QCOMPARE(m_counter->roundText(), u"Round: 01"_s);
        QCOMPARE(updated.size(), 1);
        QCOMPARE(updated[0], (QVariantList{0, 1}));
        QCOMPARE(m_haptics->impacts, QStringList{u"medium"_s});
        // The clock has not been advanced, so a confirmed reset puts the beads at rest directly,
        // without an animation.
        QCOMPARE(m_counter->beadPoint(3), m_counter->string().rests[3]);
    } else {
        QCOMPARE(m_counter->count(), 12);
        QCOMPARE(m_counter->round(), 4);
        QCOMPARE(updated.size(), 0);
        QVERIFY(m_haptics->impacts.isEmpty());
    }
}

// Reaching 33 of 33 by a tap gives a heavy impact; setting the same values through apply must stay
// silent.
void TestTasbihCounter::applyGivesNoImpact()
{
    m_counter->apply(33, 2, 33, u"Ar Rahman"_s);
    QCOMPARE(m_counter->title(), u"Ar Rahman"_s);
    QCOMPARE(m_counter->countText(), u"33"_s);
    QVERIFY(m_haptics->impacts.isEmpty());
}

void TestTasbihCounter::jumpingBeadFadesInAfterItsStep()
{
    const QPointF onString = m_counter->string().rests[6] - QPointF(0, 44);
    m_counter->tapAt(onString);
    const int jumping = m_counter->jumpingBead();
    QCOMPARE(jumping, 0); // the first bead went to the end
    QCOMPARE(m_counter->beads().last().id, 0);
    QCOMPARE(m_counter->beadOpacity(8), 0.0);
    // The jumper already stands at its final place while invisible, so it never seems to fly
    // across the string.
    QCOMPARE(m_counter->beadPoint(8), m_counter->string().rests[8]);
    // A second tap before the first motion ends: the first ending does nothing.
    m_clock->advance(32);
    m_counter->tapAt(onString);
    QCOMPARE(m_counter->generation(), 2);
    // The second tap moved the list on by one, so the bead hidden at index 8 is now at 7.
    QCOMPARE(m_counter->beadOpacity(7), 1.0); // the earlier jumper shows again
    m_clock->runOut();
    QVERIFY(!m_counter->moving());
    QVERIFY(!m_counter->fading());
    QCOMPARE(m_counter->jumpingBead(), -1);
    for (int i = 0; i < 9; ++i) {
        QCOMPARE(m_counter->beadOpacity(i), 1.0);
        const QPointF d = m_counter->beadPoint(i) - m_counter->string().rests[i];
        QVERIFY(std::hypot(d.x(), d.y()) < 1.5);
    }
    // With both motion and fade over, the counter must stop asking for frames.
    QVERIFY(!m_clock->running());
}

void TestTasbihCounter::desktopImpactsAreLogged()
{
    // Destroying the fake brings back the default facility; cleanup then resets an already empty
    // pointer, which does nothing.
    m_haptics.reset(); // the desktop facility again
    LogCapture log;
    Haptics::heavyImpact();
    Haptics::lightImpact();
    QCOMPARE(log.lines(), (QStringList{u"Haptics: heavy"_s, u"Haptics: light"_s}));
}

namespace {
// The mean colour of the pixels of image within radius of centre, and the
// spread of their lightness (brightest minus darkest).
struct DiscStats
{
    double r = 0, g = 0, b = 0;
    int spread = 0;
};

DiscStats discStats(const QImage &image, QPointF centre, double radius)
{
    DiscStats stats;
    int n = 0, darkest = 255, brightest = 0;
    for (int y = int(centre.y() - radius); y <= int(centre.y() + radius); ++y) {
        for (int x = int(centre.x() - radius); x <= int(centre.x() + radius); ++x) {
            // Measures from the pixel's centre, hence the 0.5, and skips whatever lies outside the
            // disc or the image.
            if (std::hypot(x + 0.5 - centre.x(), y + 0.5 - centre.y()) > radius || !image.rect().contains(x, y))
                continue;
            const QColor c = image.pixelColor(x, y);
            stats.r += c.red();
            stats.g += c.green();
            stats.b += c.blue();
            darkest = std::min(darkest, c.lightness());
            brightest = std::max(brightest, c.lightness());
            ++n;
        }
    }
    // With no pixel counted the means stay 0 and the spread becomes -255, which fails the callers'
    // spread checks.
    if (n > 0) {
        stats.r /= n;
        stats.g /= n;
        stats.b /= n;
    }
    stats.spread = brightest - darkest;
    return stats;
}
} // namespace

void TestTasbihCounter::beadsAreDrawnFromTheAsset()
{
    // The bead picture of the catalogue, as App's resources hold it: a
    // shaded ball with a highlight, not a flat disc.
    const QImage asset(u":/assets/img/icon_black_ball.png"_s);
    QVERIFY(!asset.isNull());
    const QImage opaqueAsset = asset.convertToFormat(QImage::Format_ARGB32);
    // A radius of 0.4 of the width stays inside the ball's edge. The drawn beads are measured with
    // the same share of their diameter, so both discs cover the same part of the ball.
    const DiscStats wanted = discStats(opaqueAsset, QPointF(asset.width() / 2.0, asset.height() / 2.0), asset.width() * 0.4);
    QVERIFY2(wanted.spread > 60, qPrintable(QString::number(wanted.spread)));

    LogCapture log;
    QQuickView view;
    view.engine()->addImportPath(u"qrc:/qt/qml"_s);
    view.setColor(Qt::white);
    view.resize(390, 844);
    QQmlComponent component(view.engine());
    component.setData("import Sumavel\nTasbihCounter { width: 390; height: 844 }", QUrl(u"qrc:/qt/qml/Sumavel/probe.qml"_s));
    std::unique_ptr<QObject> object(component.create());
    auto *counter = qobject_cast<TasbihCounter *>(object.get());
    QVERIFY2(counter, qPrintable(component.errorString()));
    // Sets only the visual parent, which makes the item show in the window; the unique_ptr still
    // owns it and is destroyed before the view.
    counter->setParentItem(view.contentItem());
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QImage shot;
    const TasbihCounterState &state = *counter->state();
    // Waits for a frame with the beads on it.
    QVERIFY(waitUntil([&] {
        shot = view.grabWindow();
        const int middle = BeadString::kBeads / 2;
        return state.beads().size() == BeadString::kBeads
               && shot.pixelColor(counter->mapToScene(state.beadPoint(middle)).toPoint()) != QColor(Qt::white);
    }));
    const double d = state.string().diameter;
    QVERIFY(d > 10);
    int compared = 0;
    for (int i = 0; i < state.beads().size(); ++i) {
        // A bead that is partly transparent would mix with the white behind it and spoil the mean.
        if (state.beadOpacity(i) < 1.0)
            continue;
        const QPointF at = counter->mapToScene(state.beadPoint(i));
        if (!QRectF(shot.rect()).contains(QRectF(at.x() - d * 0.4, at.y() - d * 0.4, d * 0.8, d * 0.8)))
            continue; // the string runs on past the window's edges
        const DiscStats drawn = discStats(shot, at, d * 0.4);
        const QString where = u"bead %1 at %2,%3: mean %4 %5 %6, spread %7; the picture's mean %8 %9 %10, spread %11"_s
                                  .arg(i).arg(at.x()).arg(at.y())
                                  .arg(drawn.r).arg(drawn.g).arg(drawn.b).arg(drawn.spread)
                                  .arg(wanted.r).arg(wanted.g).arg(wanted.b).arg(wanted.spread);
        QVERIFY2(std::abs(drawn.r - wanted.r) < 8 && std::abs(drawn.g - wanted.g) < 8 && std::abs(drawn.b - wanted.b) < 8,
                 qPrintable(where));
        // A flat disc of the right mean colour would pass the check above; its spread of about 0
        // fails here, where more than 30 is needed at the least.
        QVERIFY2(drawn.spread > wanted.spread / 2, qPrintable(where));
        ++compared;
    }
    // Beads can be skipped above, so without this minimum the loop could pass having compared
    // none.
    QVERIFY(compared >= 4); // the beads at rest within the window
    QVERIFY2(log.lines().filter(u"TasbihCounter:"_s).isEmpty(), qPrintable(log.lines().join(u'\n')));
}

SUMAVEL_TEST_MAIN(TestTasbihCounter)
#include "tst_tasbih_counter.moc"
