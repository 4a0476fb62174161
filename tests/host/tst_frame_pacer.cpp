// The host window's frame pacing: a redraw asked for after a quiet spell
// (a countdown's new second) is drawn at once, with no pause that would cost
// a second wake-up; redraws asked for in a row wait until one refresh
// interval has passed since the last frame. The pacer's clock and its
// hold's timer run on a clock the test moves by hand.
#include "fakes/test_main.h"
#include "frame_pacer.h"

#include "fakes/manual_timers.h"

#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
constexpr int kInterval = 17;

// A small window whose frames are counted.
struct Paced
{
    ManualTimers timers;
    QTemporaryDir dir;
    QQuickView view;
    FramePacer *pacer = nullptr;
    int frames = 0;
    int shade = 0;

    bool show()
    {
        QFile file(dir.filePath(u"Page.qml"_s));
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write("import QtQuick\nRectangle { width: 100; height: 100; color: \"red\" }\n");
        file.close();
        pacer = new FramePacer(&view, kInterval, [this] { return timers.nowMs(); });
        QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [this] { ++frames; });
        view.setSource(QUrl::fromLocalFile(file.fileName()));
        view.show();
        return view.rootObject() != nullptr;
    }

    // Something on the page changes: the window asks for a frame.
    void change() { view.rootObject()->setProperty("color", QColor::fromHsv((shade += 40) % 360, 200, 200)); }
};
} // namespace

class TestFramePacer : public QObject
{
    Q_OBJECT

private slots:
    void intervalFollowsTheScreen();
    void aLoneRedrawIsDrawnAtOnce();
    void redrawsInARowWaitForTheInterval_data();
    void redrawsInARowWaitForTheInterval();
};

void TestFramePacer::intervalFollowsTheScreen()
{
    QCOMPARE(FramePacer::refreshIntervalMs(nullptr), 17);
    const QScreen *screen = QGuiApplication::primaryScreen();
    QVERIFY(screen);
    QCOMPARE(FramePacer::refreshIntervalMs(screen), int(std::ceil(1000.0 / screen->refreshRate())));
}

void TestFramePacer::aLoneRedrawIsDrawnAtOnce()
{
    Paced p;
    QVERIFY(p.show());
    QTRY_VERIFY(p.frames >= 1);
    // The first redraw, one a second after it, one just an interval after
    // the last: each drawn without a pause.
    for (const int quiet : {0, 1000, kInterval}) {
        p.timers.advance(quiet);
        const int before = p.frames;
        p.change();
        QTRY_COMPARE(p.frames, before + 1);
        QVERIFY(!p.pacer->holding());
        QVERIFY(p.timers.active().isEmpty());
    }
}

void TestFramePacer::redrawsInARowWaitForTheInterval_data()
{
    QTest::addColumn<int>("after");
    QTest::addColumn<int>("held");
    QTest::newRow("at once") << 0 << kInterval;
    QTest::newRow("5 ms after the last frame") << 5 << kInterval - 5;
    QTest::newRow("1 ms short of the interval") << kInterval - 1 << 1;
}

void TestFramePacer::redrawsInARowWaitForTheInterval()
{
    QFETCH(int, after);
    QFETCH(int, held);
    Paced p;
    QVERIFY(p.show());
    QTRY_VERIFY(p.frames >= 1);
    p.timers.advance(1000);
    p.change();
    QTRY_COMPARE(p.frames, 2);

    p.timers.advance(after);
    p.change();
    QTRY_VERIFY(p.pacer->holding());
    QCOMPARE(p.frames, 2);
    QCOMPARE(p.timers.active().size(), 1);
    QCOMPARE(p.timers.active().first()->pauseMs(), held);
    // A change while the redraw waits is drawn with it.
    p.change();
    p.timers.advance(held - 1);
    QVERIFY(p.pacer->holding());
    QCOMPARE(p.frames, 2);
    p.timers.advance(1);
    QTRY_COMPARE(p.frames, 3);
    QVERIFY(!p.pacer->holding());
}

SUMAVEL_TEST_MAIN(TestFramePacer)
#include "tst_frame_pacer.moc"
