/*
 * Starts the built executable as a separate process and judges it by what it leaves behind: exit
 * code, output streams, image, text dump and stores. The two snapshot tests first write the app's
 * group into a temporary data folder and hand that folder over on the command line; the other two
 * pass flags only. The glance() helper fixes the time zone and the display platform, so the
 * expected times do not depend on the machine.
 */
#include "fakes/test_main.h"
#include "glance_fixture.h"

#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

// The glance executable as a user starts it: offscreen snapshot, text dump
// and console lines, on a data folder the host has written.
class TestGlanceRun : public QObject
{
    Q_OBJECT
private slots:
    void snapshotWithPosition();
    void withoutPositionNothingShows();
    void unknownFlagIsAnError();
    void helpAndVersion();

private:
    struct Run
    {
        int code = -1;
        QString out;
        QString err;
    };
    // Runs the program to its end and returns the exit code with both streams. The inherited
    // environment is kept apart from two values: TZ makes the local times London's, and the
    // offscreen platform needs no display.
    static Run glance(const QStringList &args)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TZ", "Europe/London");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        p.setProcessEnvironment(env);
        p.start(GLANCE_BINARY, args);
        // A run that hangs is ended after 60 seconds instead of holding up the test program.
        if (!p.waitForFinished(60000))
            p.kill();
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
    }
    // Leaves out keys such as the time format, the juristic method and Dhuhr's sound, so these
    // runs also depend on the defaults: the times come out in 24-hour form.
    static QVariantHash hostGroup()
    {
        return {{"Selected_Calculation_Method", qint64(3)}, {"Selected_Adjust_Method", qint64(2)},
                {"Selected_Prayer_Notification_On_or_Off", true}, {"Fajr", true}, {"Asr", true}, {"Isha", true},
                {"isAutolocation", true}};
    }
};

void TestGlanceRun::snapshotWithPosition()
{
    GlanceFixture data;
    QVERIFY(data.writeGroup(hostGroup()));
    const QString png = data.dir.filePath("g.png");
    const QString txt = data.dir.filePath("g.txt");
    // The time has no offset and is taken in the zone set through TZ.
    const Run run = glance({"--data-dir", data.dir.path(), "--now", "2026-03-05T13:00", "--position", "51.5,-0.12",
                            "--screenshot", png, "--dump-texts", txt});
    // On failure the program's own error output is shown, which usually names the cause.
    QVERIFY2(run.code == 0, qPrintable(run.err));
    const QImage image(png);
    // An image that is missing or cannot be read is 0 by 0, so this also shows that the file was
    // written.
    QCOMPARE(image.size(), QSize(360, 180));
    QFile texts(txt);
    QVERIFY(texts.open(QIODevice::ReadOnly));
    // Titles and times alternate, one text to a line, in the order of the rows.
    QCOMPARE(QString::fromUtf8(texts.readAll()),
             QStringLiteral("Fajr\n04:46\nDhuhr\n12:12\nAsr\n15:09\nMaghrib\n17:48\nIsha\n19:32\n"));
    QVERIFY(run.err.contains("Lable <Text: lblTimeAsr; text = '15:09'>"));
    QVERIFY(run.err.contains("authorizedAlways:= user allow app to get location data when app is active or in background"));
    QVERIFY(run.err.contains("authorizedWhenInUse:= user allow app to get location data only when app is active"));
    // The fix is kept in the widget's own store.
    QCOMPARE(data.ownValues().value("UserLastLocation"), QVariant(R"({"lat":51.5,"lng":-0.12})"));
    // QML's compiled files stay in the data folder, not the user's cache folder.
    QVERIFY(!QDir(data.dir.filePath("Caches/qmlcache")).isEmpty());
    QVERIFY(!QFileInfo::exists(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + "/Sumavel/glance"));
}

// The same run without --position. That is no error: the exit code is 0 and the image and dump are
// still requested.
void TestGlanceRun::withoutPositionNothingShows()
{
    GlanceFixture data;
    QVERIFY(data.writeGroup(hostGroup()));
    const QString png = data.dir.filePath("g.png");
    const QString txt = data.dir.filePath("g.txt");
    const Run run = glance({"--data-dir", data.dir.path(), "--now", "2026-03-05T13:00", "--screenshot", png,
                            "--dump-texts", txt});
    QVERIFY2(run.code == 0, qPrintable(run.err));
    QFile texts(txt);
    QVERIFY(texts.open(QIODevice::ReadOnly));
    // Only the titles are left, since the empty time labels add no lines to the dump.
    QCOMPARE(QString::fromUtf8(texts.readAll()), QStringLiteral("Fajr\nDhuhr\nAsr\nMaghrib\nIsha\n"));
    QVERIFY(run.err.contains("user tap 'disallow' on the permission dialog, cant get location data"));
    // The labels' log lines come with their times, so none may appear here.
    QVERIFY(!run.err.contains("Lable"));
}

void TestGlanceRun::unknownFlagIsAnError()
{
    // The flag is refused with exit code 2, and the usage goes to the error stream, whereas --help
    // prints it to standard output.
    const Run run = glance({"--route", "dashboard"});
    QCOMPARE(run.code, 2);
    QVERIFY(run.err.contains("glance: unknown option '--route'"));
    QVERIFY(run.err.contains("usage: glance"));
}

// --help names every flag with its meaning; --version gives the build's
// version; neither needs a display or a data folder.
void TestGlanceRun::helpAndVersion()
{
    const Run help = glance({"--help"});
    QCOMPARE(help.code, 0);
    QVERIFY(help.out.startsWith("usage: glance"));
    // A flag has to begin a line after two spaces and be followed by spaces and a capital letter,
    // the start of its description. A flag merely mentioned in a sentence does not count.
    for (const char *flag : {"--data-dir DIR", "--now ISO-8601", "--locale CODE", "--screenshot FILE", "--after MS",
                             "--dump-texts FILE", "--position LAT,LON", "--touch", "-h, --help", "--version"})
        QVERIFY2(QRegularExpression("\n  " + QRegularExpression::escape(flag) + " +[A-Z]").match(help.out).hasMatch(),
                 qPrintable(flag + ("\n" + help.out)));
    const Run version = glance({"--version"});
    QCOMPARE(version.code, 0);
    // SUMAVEL_VERSION is a string literal joined to its neighbours at compile time, so the
    // expected text follows the build.
    QCOMPARE(version.out, QStringLiteral("glance (Sumavel) " SUMAVEL_VERSION "\n"));
}

SUMAVEL_TEST_GUILESS_MAIN(TestGlanceRun)
#include "tst_glance_run.moc"
