/*
 * Checks the command line parser and the snapshot helper that the companions share. A parser is
 * built with flags of its own beside the shared ones and then given good, empty and wrong argument
 * lists. A failed parse gives no options and leaves one message in the error string. The last test
 * runs a real window and event loop to see when the picture is taken.
 */
#include "fakes/test_main.h"
#include "harness_options.h"

#include "base/quick/snapshot.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtTest>

// The companions' shared command line.
class TestCompanionHarness : public QObject
{
    Q_OBJECT
private slots:
    void sharedAndOwnFlags();
    void errors_data();
    void errors();
    void usageNamesEveryFlag();
    void screenshotWaitsForTheAnswer();

private:
    // Builds a new parser on each call, so no test sees another's state. --position stands for
    // flags with a checked value, --touch for those without a value.
    static HarnessParser glanceParser()
    {
        HarnessParser parser("glance");
        parser.addValueFlag("--position", "LAT,LON", harness::checkPosition);
        parser.addSwitch("--touch");
        return parser;
    }
};

void TestCompanionHarness::sharedAndOwnFlags()
{
    QString error;
    // --now is joined to its value with an equals sign while the other values follow as separate
    // words, so one call covers both spellings.
    const auto o = glanceParser().parse({"--data-dir", "/tmp/d", "--now=2026-03-05T13:00", "--locale", "ar",
                                         "--screenshot", "g.png", "--after", "250", "--dump-texts", "g.txt",
                                         "--position", "51.5,-0.12", "--touch"},
                                        &error);
    QVERIFY2(o, qPrintable(error));
    QCOMPARE(o->dataDir, QStringLiteral("/tmp/d"));
    // The text names no offset, so it is read as local time, like this QDateTime.
    QCOMPARE(o->now, std::optional(QDateTime(QDate(2026, 3, 5), QTime(13, 0))));
    QCOMPARE(o->locale, QStringLiteral("ar"));
    QCOMPARE(o->screenshot, QStringLiteral("g.png"));
    QCOMPARE(o->afterMs, 250);
    QCOMPARE(o->dumpTexts, QStringLiteral("g.txt"));
    QCOMPARE(o->value("--position"), QStringLiteral("51.5,-0.12"));
    QVERIFY(o->has("--touch"));
    // value() gives the text as typed; parsePosition() turns it into numbers.
    QCOMPARE(harness::parsePosition(o->value("--position")), std::optional(std::make_pair(51.5, -0.12)));

    const auto bare = glanceParser().parse({}, &error);
    QVERIFY(bare);
    // An absent folder stays empty here; the default is not filled in by the parser but comes from
    // defaultDataDir().
    QVERIFY(bare->dataDir.isEmpty());
    QVERIFY(!bare->now);
    QVERIFY(!bare->has("--touch") && !bare->has("--position"));
    QVERIFY(harness::defaultDataDir().endsWith("/Sumavel"));
}

void TestCompanionHarness::errors_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("error");
    QTest::newRow("unknown flag") << QStringList{"--heading", "90"} << "unknown option '--heading'";
    QTest::newRow("stray word") << QStringList{"glance.png"} << "unknown option 'glance.png'";
    QTest::newRow("missing value") << QStringList{"--data-dir"} << "option '--data-dir' needs a value";
    QTest::newRow("bad time") << QStringList{"--now", "5 March"} << "--now needs an ISO-8601 date and time, got '5 March'";
    // The -5 is taken as the value of --after, not as another flag, so the message is about the
    // number.
    QTest::newRow("bad wait") << QStringList{"--after", "-5"} << "--after needs milliseconds, got '-5'";
    QTest::newRow("position in a German locale")
        << QStringList{"--position", "51,5;-0,12"} << "--position needs LAT,LON in degrees, got '51,5;-0,12'";
    // Well formed, but latitude ends at 90: a value out of range gets the same message as one that
    // cannot be read.
    QTest::newRow("latitude 95") << QStringList{"--position=95,0"} << "--position needs LAT,LON in degrees, got '95,0'";
    QTest::newRow("switch with a value") << QStringList{"--touch=yes"} << "option '--touch' takes no value";
    QTest::newRow("texts without screenshot") << QStringList{"--dump-texts", "t.txt"} << "--dump-texts goes with --screenshot";
    QTest::newRow("joined unknown flag") << QStringList{"--page=2"} << "unknown option '--page=2'";
    // Joined but empty differs from missing: --data-dir alone, above, expects another message.
    QTest::newRow("empty folder") << QStringList{"--data-dir="} << "--data-dir needs a folder";
    QTest::newRow("version with a value") << QStringList{"--version=1"} << "option '--version' takes no value";
}

void TestCompanionHarness::errors()
{
    QFETCH(QStringList, args);
    QFETCH(QString, error);
    QString got;
    QVERIFY(!glanceParser().parse(args, &got));
    QCOMPARE(got, error);
}

void TestCompanionHarness::usageNamesEveryFlag()
{
    const QString usage = glanceParser().usage();
    QVERIFY(usage.startsWith("usage: glance"));
    for (const char *flag : {"--data-dir DIR", "--now ISO-8601", "--locale CODE", "--screenshot FILE", "--after MS",
                             "--dump-texts FILE", "--position LAT,LON", "[--touch]", "--help", "--version"})
        QVERIFY2(usage.contains(QLatin1String(flag)), flag);
}

// A companion that asked for an answer (the watch asking the running host)
// is grabbed once the answer is in, not at the end of --after alone.
void TestCompanionHarness::screenshotWaitsForTheAnswer()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QQuickWindow window;
    window.resize(40, 40);
    window.show();
    const QString shot = dir.filePath(QStringLiteral("s.png"));
    bool answered = false;
    bool answeredAtTheShot = false;
    // The wait passed below is 0 ms, so this answer, due after 300 ms, is what holds the snapshot
    // back.
    QTimer::singleShot(300, &window, [&] { answered = true; });
    // Asked whether the picture may be taken, and keeps what it last replied. It captures locals
    // by reference, so they must outlive the loop below.
    harness::takeSnapshot(&window, window.contentItem(), QStringLiteral("test"), shot, {}, 0, [&] {
        answeredAtTheShot = answered;
        return answered;
    });
    QEventLoop loop; // ends when the snapshot quits the application
    // Ends the loop after 60 s if the snapshot has not, so that the checks below still run.
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    QVERIFY(answeredAtTheShot);
    QVERIFY(QFile::exists(shot));
}

SUMAVEL_TEST_MAIN(TestCompanionHarness)
#include "tst_companion_harness.moc"
