/*
 * Tests the watch's window in two ways. In process, the controllers and WristPages stand on a
 * WristFixture and reach WristView.qml as its "pages" property; page changes go in through
 * WristPages, taps through simulated clicks, and the results are read from the QML items. The
 * built executable is run as a child process at a fixed time and judged by its exit code, its
 * output and the texts it dumps. There the test plays the host as well: a local server, on the
 * socket name derived from the data folder, answers getData with London's settings.
 */
#include "fakes/test_main.h"
#include "wrist_fixture.h"

#include "frame_group.h"
#include "interface_controller.h"
#include "mosque_lists.h"
#include "prayer_times_controller.h"
#include "tasbih_controller.h"
#include "wrist_pages.h"

#include "base/watch_socket.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QStandardPaths>
#include <QQuickItem>
#include <QQuickView>
#include <QtTest>

// The watch's window: pages, what they show and their taps; and the wrist
// executable as a user starts it, beside a host stand-in.
class TestWristView : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { companion::DeviceTime::release(); }
    void pagesShowAndCount();
    void indicatorPlaysOnlyOnTheShownPage_data();
    void indicatorPlaysOnlyOnTheShownPage();
    void executableFollowsTheHost();
    void badFlagsAreErrors_data();
    void badFlagsAreErrors();
    void helpAndVersion();
};

namespace {
// Looks the item up by its objectName. A missing one yields a text that names it, so the failed
// comparison tells which item was not found.
QString textOf(QQuickItem *root, const char *name)
{
    QQuickItem *item = root->findChild<QQuickItem *>(name);
    return item ? item->property("text").toString() : QStringLiteral("<missing %1>").arg(name);
}

// Clicks the centre of the item in scene coordinates, because the item sits inside pages that
// move. The item must exist and must have stopped moving.
void click(QQuickView &view, QQuickItem *item)
{
    const QPointF at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(&view, Qt::LeftButton, {}, at.toPoint());
}
} // namespace

void TestWristView::pagesShowAndCount()
{
    WristFixture f;
    WristFixture::setNow("2026-03-05T13:00:00");
    QVERIFY(f.delegate->receive(WristFixture::london()));
    // The order of declaration matters: locals are destroyed in reverse, so the view goes first,
    // then the pages, the controllers they point to, and last the fixture that owns the store and
    // delegate.
    InterfaceController nextPrayer(f.delegate.get());
    PrayerTimesController dayList(f.delegate.get());
    MosqueLists mosques(f.delegate.get(), f.store.get(), QUrl("http://127.0.0.1:1"), QString());
    TasbihController tasbih(f.store.get());
    WristPages pages(&nextPrayer, &dayList, &mosques, &tasbih);

    QQuickView view;
    // Set before setSource(), which creates the root object: bindings that read "pages" then find
    // it from the start. The cast makes the variant hold a plain QObject pointer.
    view.setInitialProperties({{"pages", QVariant::fromValue(static_cast<QObject *>(&pages))}});
    view.setSource(QUrl("qrc:/wrist/WristView.qml"));
    QCOMPARE(view.status(), QQuickView::Ready);
    view.resize(198, 242);
    view.show();
    pages.setShown(true);
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QQuickItem *root = view.rootObject();
    QCOMPARE(pages.activePage(), 0);
    QCOMPARE(textOf(root, "lblPrayerTitle"), QStringLiteral("Asr"));
    QCOMPARE(textOf(root, "lblPrayerTime"), QStringLiteral("15:09"));
    QCOMPARE(textOf(root, "lblTime"), QStringLiteral("Time Left"));
    // Called by hand instead of waiting for a timer. The clock stands still at 13:00, so the time
    // left until 15:09 is exactly 2:09:00.
    nextPrayer.timerMethod();
    QCOMPARE(textOf(root, "lblTimeLeft"), QStringLiteral("2:09:00"));

    // The tasbih page becomes active when it is the current one; a tap on
    // the screen counts, the reset button sets 0.
    pages.setCurrentPage(3);
    QCOMPARE(pages.activePage(), 3);
    QTRY_COMPARE(textOf(root, "lblTarget"), QStringLiteral("33"));
    QQuickItem *tapArea = root->findChild<QQuickItem *>("tapArea");
    QVERIFY(tapArea);
    // During the slide the centre that click() works out could lie outside the window or on
    // another page.
    QTRY_VERIFY(tapArea->mapToScene(QPointF(0, 0)).x() == 0); // the swipe has settled
    click(view, tapArea);
    click(view, tapArea);
    QCOMPARE(textOf(root, "lblCount"), QStringLiteral("2"));
    click(view, root->findChild<QQuickItem *>("btnReset"));
    QCOMPARE(textOf(root, "lblCount"), QStringLiteral("0"));

    // Hidden: no page is active.
    pages.setShown(false);
    QCOMPARE(pages.activePage(), -1);
}

// The day list's group animates in every row, but only on page 1 may its indicator play; the other
// three rows check that it is held back.
void TestWristView::indicatorPlaysOnlyOnTheShownPage_data()
{
    QTest::addColumn<int>("page");
    QTest::newRow("next prayer") << 0;
    QTest::newRow("day list") << 1;
    QTest::newRow("mosques") << 2;
    QTest::newRow("tasbih") << 3;
}

// Never connected: the day list waits for its settings with its indicator,
// which plays only while that page is the one on the screen.
void TestWristView::indicatorPlaysOnlyOnTheShownPage()
{
    QFETCH(int, page);
    WristFixture f;
    WristFixture::setNow("2026-03-05T13:00:00");
    InterfaceController nextPrayer(f.delegate.get());
    PrayerTimesController dayList(f.delegate.get());
    MosqueLists mosques(f.delegate.get(), f.store.get(), QUrl("http://127.0.0.1:1"), QString());
    TasbihController tasbih(f.store.get());
    WristPages pages(&nextPrayer, &dayList, &mosques, &tasbih);
    // The premise of the test: the group animates from construction on, before any page is shown.
    QVERIFY(dayList.indicator()->animating());

    QQuickView view;
    view.setInitialProperties({{"pages", QVariant::fromValue(static_cast<QObject *>(&pages))}});
    view.setSource(QUrl("qrc:/wrist/WristView.qml"));
    QCOMPARE(view.status(), QQuickView::Ready);
    view.resize(198, 242);
    view.show();
    pages.setShown(true);
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    pages.setCurrentPage(page);
    QQuickItem *swipe = view.rootObject()->findChild<QQuickItem *>("pages");
    QVERIFY(swipe);
    // The view follows setCurrentPage() with a delay, so the current item is read only after the
    // index has arrived.
    QTRY_COMPARE(swipe->property("currentIndex").toInt(), page);
    const auto *current = swipe->property("currentItem").value<QQuickItem *>();
    QVERIFY(current);

    int heldBack = 0; // animating groups of the pages off screen
    bool dayIndicatorSeen = false;
    for (QQuickItem *item : view.rootObject()->findChildren<QQuickItem *>()) {
        // Indicators are recognised by having both properties, whatever their type or name; other
        // items are passed over.
        if (!item->property("playing").isValid() || !item->property("group").isValid())
            continue;
        bool onCurrent = false;
        // Climbs the visual parents: an item belongs to the current page when that page is the
        // item itself or one of its ancestors.
        for (const QQuickItem *p = item; p; p = p->parentItem())
            onCurrent = onCurrent || p == current;
        auto *group = item->property("group").value<FrameGroup *>();
        QVERIFY(group);
        // With page 3 shown, the day list's group animates but onCurrent is false, so playing must
        // be false and heldBack grows by one. With page 1 shown, the same item must play and is
        // not counted.
        const bool expected = onCurrent && group->animating();
        QVERIFY2(item->property("playing").toBool() == expected, qPrintable(item->objectName()));
        heldBack += !onCurrent && group->animating() ? 1 : 0;
        dayIndicatorSeen = dayIndicatorSeen || group == dayList.indicator();
    }
    // Without this check, a renamed property would leave the loop with nothing to test, and the
    // test would still pass.
    QVERIFY(dayIndicatorSeen);
    if (page != 1)
        QVERIFY(heldBack >= 1); // the day list's, waiting for settings
}

namespace {
struct Run
{
    // Stays -1 when the program could not be started, so such a run is not mistaken for exit code
    // 0.
    int code = -1;
    QString err;
    QStringList texts;
};

// Runs the executable on the given data folder and returns its exit code, its error output and the
// dumped texts without empty lines. What a run stores in the folder is there for the next run on
// it.
Run wrist(const QString &dataDir, const QStringList &extra)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The time given with --now names no zone; the expected prayer times are London's.
    env.insert("TZ", "Europe/London");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    const QString txt = dataDir + "/w.txt";
    // Several runs share one folder, and a run that dumps nothing must not be credited with the
    // texts of the run before.
    QFile::remove(txt);
    p.start(WRIST_BINARY, QStringList{"--data-dir", dataDir, "--now", "2026-03-05T13:00", "--screenshot",
                                      dataDir + "/w.png", "--dump-texts", txt, "--after", "1500"}
                              + extra);
    // The host stand-in answers while the watch runs.
    if (!p.waitForStarted(10000))
        return {};
    QElapsedTimer clock;
    clock.start();
    // qWait() keeps this thread's event loop going, which the local server needs to accept the
    // watch and answer it. A blocking wait for the process would leave the watch without settings.
    // After 60 seconds the process is killed.
    while (p.state() != QProcess::NotRunning && clock.elapsed() < 60000)
        QTest::qWait(20);
    if (p.state() != QProcess::NotRunning)
        p.kill();
    QFile f(txt);
    QStringList texts;
    if (f.open(QIODevice::ReadOnly))
        texts = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardError()), texts};
}
} // namespace

void TestWristView::executableFollowsTheHost()
{
    QTemporaryDir dir;
    Run alone = wrist(dir.path(), {});
    QVERIFY2(alone.code == 0, qPrintable(alone.err));
    // With no host and an empty store there are no times to show, only the name and the caption.
    QCOMPARE(alone.texts, (QStringList{"Fajr", "Time Left"}));
    QCOMPARE(QImage(dir.path() + "/w.png").size(), QSize(198, 242));
    // QML's compiled files stay in the data folder, not the user's cache folder.
    QVERIFY(!QDir(dir.filePath("Caches/qmlcache")).isEmpty());
    QVERIFY(!QFileInfo::exists(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + "/Sumavel/wrist"));

    QLocalServer host;
    // On Unix a socket file left under this name would make listen() fail.
    QLocalServer::removeServer(watchSocketName(dir.path()));
    QVERIFY(host.listen(watchSocketName(dir.path())));
    connect(&host, &QLocalServer::newConnection, &host, [&host] {
        QLocalSocket *s = host.nextPendingConnection();
        connect(s, &QLocalSocket::readyRead, s, [s] {
            // Messages are lines: nothing is read until a newline has come in, and the answer ends
            // with one too.
            if (s->canReadLine() && s->readLine().contains("getData"))
                s->write(WristFixture::london() + '\n');
        });
    });
    Run joined = wrist(dir.path(), {});
    QVERIFY2(joined.code == 0, qPrintable(joined.err));
    QCOMPARE(joined.texts, (QStringList{"Asr", "15:09", "Time Left", "2:09:00"}));
    QVERIFY(joined.err.contains("iPhone WCSession activation did complete"));
    QVERIFY(joined.err.contains("Get Data"));
    const WristStore store(WristStore::pathIn(dir.path()));
    // The settings must be stored byte for byte as the host sent them.
    QCOMPARE(store.text("SettingDic").value_or(QString()).toUtf8(), WristFixture::london());

    Run dayList = wrist(dir.path(), {"--page", "1"});
    QCOMPARE(dayList.texts.mid(0, 4), (QStringList{"‹", "Mar 05, 2026", "16 Ramadan 1447", "›"}));
    // Four texts of heading come first, then a title and a time for each row, so row 3 starts at 4
    // + 3 * 2 = 10.
    QCOMPARE(dayList.texts.mid(10, 2), (QStringList{"Asr", "15:09"}));
}

void TestWristView::badFlagsAreErrors_data()
{
    QTest::addColumn<QStringList>("args");
    // Pages are numbered 0 to 3, so 4 is the first number out of range.
    QTest::newRow("page 4") << QStringList{"--page", "4"};
    // This row and the next have the NAME=VALUE form the flag asks for, so the refusal has to come
    // from the name or the value.
    QTest::newRow("a key") << QStringList{"--setting", "SUMAVEL_PLACES_API_KEY=x"};
    QTest::newRow("a file address") << QStringList{"--setting", "SUMAVEL_PLACES_BASE_URL=file:///etc"};
    QTest::newRow("unknown flag") << QStringList{"--position", "1,2"};
}

void TestWristView::badFlagsAreErrors()
{
    QFETCH(QStringList, args);
    QProcess p;
    p.start(WRIST_BINARY, args);
    QVERIFY(p.waitForFinished(30000));
    // A bad flag ends with 2 and puts the usage on standard error; --help prints it on standard
    // output and ends with 0.
    QCOMPARE(p.exitCode(), 2);
    QVERIFY(p.readAllStandardError().contains("usage: wrist"));
}

void TestWristView::helpAndVersion()
{
    QProcess help;
    help.start(WRIST_BINARY, {"--help"});
    QVERIFY(help.waitForFinished(30000));
    QCOMPARE(help.exitCode(), 0);
    const QString out = QString::fromUtf8(help.readAllStandardOutput());
    QVERIFY(out.startsWith("usage: wrist"));
    // Each flag must open a line, indented by two spaces, and be followed by spaces and a
    // description with a capital letter. The escape keeps characters of the flag from acting as
    // pattern syntax.
    for (const char *flag : {"--data-dir DIR", "--page N", "--setting NAME=VALUE", "-h, --help", "--version"})
        QVERIFY2(QRegularExpression("\n  " + QRegularExpression::escape(flag) + " +[A-Z]").match(out).hasMatch(),
                 qPrintable(flag + ("\n" + out)));
    QProcess version;
    version.start(WRIST_BINARY, {"--version"});
    QVERIFY(version.waitForFinished(30000));
    QCOMPARE(version.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(version.readAllStandardOutput()), QStringLiteral("wrist (Sumavel) " SUMAVEL_VERSION "\n"));
}

SUMAVEL_TEST_MAIN(TestWristView)
#include "tst_wrist_view.moc"
