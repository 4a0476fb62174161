#include "fakes/test_main.h"
#include "fakes/fixture_server.h"
#include "fakes/test_support.h"

#include <QImage>
#include <QTcpServer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <unistd.h>

namespace {
// How long the host runs before its screenshot: what the page shows by then
// is checked. A sanitizer build runs a few times slower and gets longer.
QString after(int ms)
{
    return QString::number(ms * HOST_SLOWDOWN);
}
} // namespace

// The host as a user runs it: a screenshot of the running app, the texts on
// screen, and a usage line for a flag it does not know.
class TestHostRun : public QObject
{
    Q_OBJECT
private slots:
    void screenshotOfRunningApp();
    void unknownFlagIsAnErrorWithUsage();
    void finderAgainstTheFixtureServer();
    void malformedRouteArgsIsAUsageError();
    void settingsPageShowsTheAddressAndLeavesItsLog();
    void unusableDataFolderIsOneClearError_data();
    void unusableDataFolderIsOneClearError();
};

void TestHostRun::screenshotOfRunningApp()
{
    QTemporaryDir dir;
    QProcess host;
    host.start(QStringLiteral(HOST_BINARY),
               {"--data-dir", dir.filePath("data"), "--screenshot", dir.filePath("shot.png"), "--after", after(3500),
                "--dump-texts", dir.filePath("texts.txt"), "--now", "2026-03-05T15:08:30"});
    QVERIFY(host.waitForFinished(60000));
    QVERIFY2(host.exitCode() == 0, host.readAllStandardError().constData());
    const QImage shot(dir.filePath("shot.png"));
    QCOMPARE(shot.size(), QSize(390, 844));
    // Not a blank window: after the splash, the first intro page.
    QSet<QRgb> colours;
    for (int y = 0; y < shot.height(); y += 4)
        for (int x = 0; x < shot.width(); x += 4)
            colours.insert(shot.pixel(x, y));
    QVERIFY(colours.size() > 20);
    QFile texts(dir.filePath("texts.txt"));
    QVERIFY(texts.open(QIODevice::ReadOnly));
    QVERIFY(QString::fromUtf8(texts.readAll()).split('\n').contains(QStringLiteral("Prayer Timing")));
    // The first launch wrote its preferences.
    QVERIFY(QFile::exists(dir.filePath("data/Library/preferences.json")));
}

void TestHostRun::unknownFlagIsAnErrorWithUsage()
{
    QProcess host;
    host.start(QStringLiteral(HOST_BINARY), {"--frobnicate"});
    QVERIFY(host.waitForFinished(30000));
    QCOMPARE(host.exitCode(), 2);
    const QString err = QString::fromUtf8(host.readAllStandardError());
    QVERIFY(err.contains(QStringLiteral("unknown option '--frobnicate'")));
    QVERIFY(err.contains(QStringLiteral("usage: host")));
}

// --setting points the places search at a local server: the fixture's
// first names in order, each with its distance. A refused search is logged
// without the request's address.
void TestHostRun::finderAgainstTheFixtureServer()
{
    FixtureServer server(FixtureServer::defaultRoot());
    QVERIFY(server.listen());
    QTemporaryDir dir;
    auto run = [&](const QString &base, QString *log) {
        QProcess host;
        host.start(QStringLiteral(HOST_BINARY),
                   {"--data-dir", dir.filePath("data"), "--screenshot", dir.filePath("shot.png"), "--after", after(2500),
                    "--dump-texts", dir.filePath("texts.txt"), "--position", "21.42667,39.82611", "--heading", "90",
                    "--route", "mosquesFinder", "--setting", "SUMAVEL_PLACES_BASE_URL=" + base});
        // The server answers from this process's event loop.
        QVERIFY(waitUntil([&] { return host.state() == QProcess::NotRunning; }, 60000));
        *log = QString::fromUtf8(host.readAllStandardError() + host.readAllStandardOutput());
        QVERIFY2(host.exitCode() == 0, qPrintable(*log));
    };
    QString log;
    run(server.baseUrl(), &log);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(!server.requests().isEmpty());
    QVERIFY(server.requests().first().startsWith(QStringLiteral("/maps/api/place/search/json?location=21.426670,39.826110")));
    QFile texts(dir.filePath("texts.txt"));
    QVERIFY(texts.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(texts.readAll()).split('\n');
    const qsizetype first = lines.indexOf(QStringLiteral("Masjid al-Haram North Gate"));
    const qsizetype second = lines.indexOf(QStringLiteral("Masjid Bilal"));
    QVERIFY2(first >= 0 && second > first, qPrintable(lines.join('|')));
    QVERIFY(lines.mid(first, second - first).filter(QRegularExpression(QStringLiteral("^\\d+\\.\\d\\d km$"))).size() == 1);

    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    const QString closed = QStringLiteral("http://127.0.0.1:%1").arg(probe.serverPort());
    probe.close();
    run(closed, &log);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(log.contains(QStringLiteral("PlacesStore: the search request failed")), qPrintable(log));
    QVERIFY2(!log.contains(QStringLiteral("key=")), qPrintable(log));
}

void TestHostRun::malformedRouteArgsIsAUsageError()
{
    QProcess host;
    host.start(QStringLiteral(HOST_BINARY), {"--route", "webView", "--route-args", "{\"title\": }"});
    QVERIFY(host.waitForFinished(30000));
    QCOMPARE(host.exitCode(), 2);
    const QString err = QString::fromUtf8(host.readAllStandardError());
    QVERIFY2(err.contains(QStringLiteral("--route-args")), qPrintable(err));
    QVERIFY(err.contains(QStringLiteral("usage: host")));
}

// The settings page of a first launch in London: the address from the
// gazetteer on the page, and its log written when the page closed with the
// process.
void TestHostRun::settingsPageShowsTheAddressAndLeavesItsLog()
{
    QTemporaryDir dir;
    QProcess host;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TZ"), QStringLiteral("Europe/London"));
    host.setProcessEnvironment(env);
    host.start(QStringLiteral(HOST_BINARY),
               {"--data-dir", dir.filePath("data"), "--screenshot", dir.filePath("shot.png"), "--after", after(2000),
                "--dump-texts", dir.filePath("texts.txt"), "--route", "settings", "--position", "51.5,-0.12",
                "--locale", "en_GB"});
    QVERIFY(host.waitForFinished(60000));
    QVERIFY2(host.exitCode() == 0, host.readAllStandardError().constData());
    QFile texts(dir.filePath("texts.txt"));
    QVERIFY(texts.open(QIODevice::ReadOnly));
    QVERIFY(QString::fromUtf8(texts.readAll()).split('\n').contains(QStringLiteral("London, United Kingdom")));
    QFile log(dir.filePath("data/Documents/log.txt"));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    QVERIFY2(text.startsWith(QStringLiteral("App Language = English\nHijri Adjustment = 0\n"
                                            "preferred Address = London, United Kingdom\n")),
             qPrintable(text));
    QVERIFY2(text.endsWith(QStringLiteral("Prayer Notification is on\nDevice TimeZone = Europe/London \n"
                                          " Device region = GB-United Kingdom\n Device calendar = gregorian (en_GB)")),
             qPrintable(text));
}

void TestHostRun::unusableDataFolderIsOneClearError_data()
{
    QTest::addColumn<QString>("blocked"); // what is made unusable, below the temporary folder
    QTest::addColumn<QString>("dataDir");
    QTest::newRow("the data folder is a file") << "data" << "data";
    QTest::newRow("a file where a folder goes") << "data/Library" << "data";
    QTest::newRow("a folder without write access") << "data" << "data";
}

void TestHostRun::unusableDataFolderIsOneClearError()
{
    QFETCH(QString, blocked);
    QFETCH(QString, dataDir);
    QTemporaryDir dir;
    const bool readOnly = QString::fromLatin1(QTest::currentDataTag()).contains("write access");
    if (readOnly) {
        if (geteuid() == 0)
            QSKIP("root writes into read-only folders");
        QVERIFY(QDir().mkpath(dir.filePath(blocked)));
        QVERIFY(QFile::setPermissions(dir.filePath(blocked), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    } else {
        QVERIFY(QDir().mkpath(QFileInfo(dir.filePath(blocked)).absolutePath()));
        QFile file(dir.filePath(blocked));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QProcess host;
    host.start(QStringLiteral(HOST_BINARY), {"--data-dir", dir.filePath(dataDir), "--screenshot",
                                             dir.filePath("shot.png"), "--after", "100"});
    QVERIFY(host.waitForFinished(60000));
    if (readOnly)
        QFile::setPermissions(dir.filePath(blocked), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QCOMPARE(host.exitCode(), 1);
    QStringList lines = QString::fromUtf8(host.readAllStandardError()).split('\n', Qt::SkipEmptyParts);
    lines.removeIf([](const QString &line) { return line.startsWith(QStringLiteral("QStandardPaths: XDG_RUNTIME_DIR")); });
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().startsWith(QStringLiteral("host: the data folder ")), qPrintable(lines.first()));
    QVERIFY2(lines.first().contains(QStringLiteral("cannot be used")), qPrintable(lines.first()));
    QVERIFY(!QFile::exists(dir.filePath("shot.png")));
}

SUMAVEL_TEST_GUILESS_MAIN(TestHostRun)
#include "tst_host_run.moc"
