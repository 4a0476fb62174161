#include "fakes/test_main.h"
#include "fakes/fixture_server.h"
#include "fakes/test_support.h"
#include "base/watch_socket.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTcpServer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <memory>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {
// How long the host runs before its screenshot: what the page shows by then
// is checked. A sanitizer build runs a few times slower and gets longer.
QString after(int ms)
{
    return QString::number(ms * HOST_SLOWDOWN);
}

int modeOf(const QString &path)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return int(info.st_mode & 07777);
}

QStringList linesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).split('\n') : QStringList();
}

// The data folder's socket (the name the README gives).
QString socketName(const QString &dataDir)
{
    const QByteArray hash = QCryptographicHash::hash(QDir(dataDir).absolutePath().toUtf8(), QCryptographicHash::Sha1);
    return privateSocketPath("sumavel-host-" + QString::fromLatin1(hash.toHex().left(12)));
}

// Waits until a host answers on the data folder's socket; false when the
// process ended first.
bool waitForHost(const QString &dataDir, QProcess &host)
{
    const QString name = socketName(dataDir);
    return waitUntil([&] {
        if (host.state() == QProcess::NotRunning)
            return true;
        QLocalSocket probe;
        probe.connectToServer(name);
        return probe.waitForConnected(100);
    }, 60000) && host.state() != QProcess::NotRunning;
}

// Sends one request line to the host of the data folder, as a later launch
// does, and returns its answer (empty when none came).
QJsonObject ask(const QString &dataDir, const QByteArray &line)
{
    QLocalSocket socket;
    socket.connectToServer(socketName(dataDir));
    if (!socket.waitForConnected(30000))
        return {};
    socket.write(line + '\n');
    waitUntil([&] { return socket.canReadLine() || socket.state() != QLocalSocket::ConnectedState; }, 60000);
    return QJsonDocument::fromJson(socket.readLine()).object();
}

// Starts a host with its two channels merged, for Printed.
void startPrinting(QProcess &process, const QStringList &args)
{
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral(HOST_BINARY), args);
}

// What a process printed so far (started with its channels merged).
struct Printed
{
    QProcess &process;
    QString text;

    const QString &read()
    {
        text += QString::fromUtf8(process.readAll());
        return text;
    }
    // Waits until the text has been printed; false when the process ended first.
    bool waitFor(const QString &needle, int timeoutMs = 60000)
    {
        return waitUntil([&] { return read().contains(needle) || process.state() == QProcess::NotRunning; }, timeoutMs)
            && text.contains(needle);
    }
};

// Empty when a later launch ended having handed over; else what it printed.
QString handOverFailure(QProcess &launch)
{
    const QString out = QString::fromUtf8(launch.readAll());
    const bool handedOver = launch.state() == QProcess::NotRunning && launch.exitCode() == 0
        && out.contains("host: handed over to the host already running");
    return handedOver ? QString() : out + " (exit code " + QString::number(launch.exitCode()) + ")";
}

// Hands one more route (qibla) to the running host and returns what the
// host printed once it showed it: what was handed over before it has been
// served by then.
QString printedOnceALastLaunchIsShown(const QString &dataDir, QProcess &host)
{
    QProcess last;
    last.start(QStringLiteral(HOST_BINARY), {"--data-dir", dataDir, "--route", "qibla"});
    last.waitForFinished(90000 * HOST_SLOWDOWN);
    Printed printed{host};
    printed.waitFor("a later launch brought route 'qibla'");
    return printed.text;
}

quint32 testSeed()
{
    const quint32 seed = qEnvironmentVariableIsSet("SUMAVEL_SEED") ? quint32(qEnvironmentVariableIntValue("SUMAVEL_SEED"))
                                                                    : QRandomGenerator::global()->generate();
    qInfo("seed %u (SUMAVEL_SEED repeats it)", seed);
    return seed;
}

// The launch count the app keeps in its preferences.
int openCount(const QString &dataDir)
{
    QFile file(dataDir + "/Library/preferences.json");
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QJsonObject values = QJsonDocument::fromJson(file.readAll()).object().value("values").toObject();
    return values.value("App_Open_Count").toObject().value("int").toInt(-1);
}

// A child process started with a given umask (and the temporary folders of
// the test as its home for data, so the user's own are never touched).
void startWithUmask(QProcess &process, int mask, const QStringList &args, const QString &xdgRoot = {})
{
    process.setChildProcessModifier([mask] { ::umask(mode_t(mask)); });
    if (!xdgRoot.isEmpty()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_DATA_HOME", xdgRoot + "/data");
        env.insert("XDG_CACHE_HOME", xdgRoot + "/cache");
        env.insert("XDG_CONFIG_HOME", xdgRoot + "/config");
        process.setProcessEnvironment(env);
    }
    process.start(QStringLiteral(HOST_BINARY), args);
}
} // namespace

// The host as a user runs it: a screenshot of the running app, the texts on
// screen, and a usage line for a flag it does not know.
class TestHostRun : public QObject
{
    Q_OBJECT
private slots:
    void screenshotOfRunningApp();
    void unknownFlagIsAnErrorWithUsage_data();
    void unknownFlagIsAnErrorWithUsage();
    void refusedLinkSaysWhyInWords_data();
    void refusedLinkSaysWhyInWords();
    void finderAgainstTheFixtureServer();
    void malformedRouteArgsIsAUsageError();
    void loggingRulesChooseOurLines_data();
    void loggingRulesChooseOurLines();
    void logLinesStayPlain();
    void settingsPageShowsTheAddressAndLeavesItsLog();
    void dashboardNamesThePlace();
    void unusableDataFolderIsOneClearError_data();
    void unusableDataFolderIsOneClearError();
    void helpListsEveryFlagOfTheReadme();
    void versionIsTheBuilds();
    void laterLaunchesAreShownByTheRunningHost();
    void simultaneousLaunchesLeaveOneHost();
    void aRequestIsServedOncePerId();
    void stoppedHostServesEachLaunchOnce();
    void screenshotOnABusyFolderIsRefused();
    void killedHostLeavesNoLock();
    void terminationEndsCleanly();
    void dataFolderIsTheUsersOnly_data();
    void dataFolderIsTheUsersOnly();
    void cloudStoreRefusesWhatIsNoDatabase_data();
    void cloudStoreRefusesWhatIsNoDatabase();
};

void TestHostRun::screenshotOfRunningApp()
{
    QTemporaryDir dir;
    QProcess host;
    // A run with a data folder of its own writes nothing into the user's
    // cache folder (QML's compiled cache included).
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CACHE_HOME", dir.filePath("user-cache"));
    host.setProcessEnvironment(env);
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
    QVERIFY2(!QFileInfo::exists(dir.filePath("user-cache")),
             qPrintable(QDir(dir.filePath("user-cache")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(' ')));
}

void TestHostRun::unknownFlagIsAnErrorWithUsage_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("said");
    QTest::newRow("flag") << QStringList{"--frobnicate"} << u"unknown option '--frobnicate'"_s;
    // An unknown route names the routes there are.
    QTest::newRow("route") << QStringList{"--route", "nosuch"}
                           << u"unknown route 'nosuch'; the routes are: prayerTimings, monthlyPrayerTimings,"_s;
    QTest::newRow("route, last") << QStringList{"--route", "nosuch"} << u", profile, editProfile\n"_s;
    // So does an unknown quick action.
    QTest::newRow("quick action") << QStringList{"--shortcut", "qibla"}
                                  << u"unknown quick action 'qibla'; the quick actions are: Prayer_Timings_3DTouch, "
                                     "Ramadan_Timings_3DTouch, Qibla_Compass_3DTouch, Daily_Duas_3DTouch\n"_s;
}

void TestHostRun::unknownFlagIsAnErrorWithUsage()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, said);
    QProcess host;
    host.start(QStringLiteral(HOST_BINARY), arguments);
    QVERIFY(host.waitForFinished(30000));
    QCOMPARE(host.exitCode(), 2);
    const QString err = QString::fromUtf8(host.readAllStandardError());
    QVERIFY2(err.contains(said), qPrintable(err));
    QVERIFY(err.contains(QStringLiteral("usage: host")));
}

void TestHostRun::refusedLinkSaysWhyInWords_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("reason");
    QTest::newRow("unknown verification link") << "sumavel-auth://action?mode=verifyEmail&oobCode=abc123" << ""
                                               << "this link is unknown or was already used";
    QTest::newRow("short new password") << "sumavel-auth://action?mode=resetPassword&oobCode=abc123" << "abc\n"
                                        << "the new password is too short; it needs at least 6 characters";
}

// A link that cannot be applied is refused with a sentence a person
// understands, not the backend's code.
void TestHostRun::refusedLinkSaysWhyInWords()
{
    QFETCH(QString, link);
    QFETCH(QString, password);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QProcess host;
    host.start(QStringLiteral(HOST_BINARY), {"--data-dir", dir.filePath("data"), "--apply-link", link});
    host.write(password.toUtf8());
    host.closeWriteChannel();
    QVERIFY(host.waitForFinished(60000));
    QCOMPARE(host.exitCode(), 1);
    const QString err = QString::fromUtf8(host.readAllStandardError());
    QVERIFY2(err.contains("host: the link was not applied: " + reason), qPrintable(err));
    static const QRegularExpression code(QStringLiteral("[a-z]+-[a-z]+-code|weak-password"));
    QVERIFY2(!code.match(err).hasMatch(), qPrintable(err));
}

namespace {
// A host that searches places against a closed port (which logs a line of
// the places area), with the given message pattern and logging rules (empty:
// none); its output, or an empty text when it did not end well. When the
// output is to hold `awaited`, the host runs until that line is out (however
// slow the machine) and is then ended as a user would, with SIGTERM; else
// it runs for its screenshot's time.
QString logOfFailedSearch(const QString &pattern, const QString &rules, const QString &awaited)
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost))
        return {};
    const QString closed = QStringLiteral("http://127.0.0.1:%1").arg(probe.serverPort());
    probe.close();
    QTemporaryDir dir;
    QProcess host;
    host.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(u"QT_MESSAGE_PATTERN"_s);
    env.remove(u"QT_LOGGING_RULES"_s);
    if (!pattern.isEmpty())
        env.insert(u"QT_MESSAGE_PATTERN"_s, pattern);
    if (!rules.isEmpty())
        env.insert(u"QT_LOGGING_RULES"_s, rules);
    host.setProcessEnvironment(env);
    QStringList args = {"--data-dir", dir.filePath("data"), "--position", "21.42667,39.82611", "--route",
                        "mosquesFinder", "--setting", "SUMAVEL_PLACES_BASE_URL=" + closed};
    if (awaited.isEmpty())
        args << "--screenshot" << dir.filePath("shot.png") << "--after" << after(2500);
    host.start(QStringLiteral(HOST_BINARY), args);
    QByteArray out;
    if (!awaited.isEmpty()) {
        const bool seen = waitUntil([&] {
            out += host.readAll();
            return out.contains(awaited.toUtf8()) || host.state() == QProcess::NotRunning;
        }, 120000);
        if (!seen || host.state() == QProcess::NotRunning) {
            qWarning().noquote() << "the host did not log" << awaited << "\n" << QString::fromUtf8(out + host.readAll());
            return {};
        }
        host.terminate();
    }
    if (!host.waitForFinished(120000))
        return {};
    const QString log = QString::fromUtf8(out + host.readAll());
    if (host.exitStatus() != QProcess::NormalExit || host.exitCode() != 0) {
        qWarning().noquote() << "host ended with" << host.exitCode() << "\n" << log;
        return {};
    }
    return log;
}
} // namespace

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

    log = logOfFailedSearch({}, {}, u"PlacesStore: the search request failed"_s);
    QVERIFY(!log.isEmpty());
    QVERIFY2(!log.contains(QStringLiteral("key=")), qPrintable(log));
}

void TestHostRun::loggingRulesChooseOurLines_data()
{
    QTest::addColumn<QString>("rules");
    QTest::addColumn<QStringList>("shown"); // our categories whose lines may show
    QTest::newRow("no rules") << QString() << QStringList{u"*"_s};
    QTest::newRow("ours silenced") << u"sumavel.*=false"_s << QStringList{};
    QTest::newRow("one area raised") << u"sumavel.*=false;sumavel.places.warning=true"_s << QStringList{u"sumavel.places"_s};
}

// Without a message pattern of the user's, a line reads as it always has:
// the component's name first, no category in front.
void TestHostRun::logLinesStayPlain()
{
    const QString log = logOfFailedSearch({}, {}, u"PlacesStore: the search request failed"_s);
    QVERIFY(!log.isEmpty());
    static const QRegularExpression plain(u"^PlacesStore: the search request failed"_s, QRegularExpression::MultilineOption);
    QVERIFY2(plain.match(log).hasMatch(), qPrintable(log));
    QVERIFY2(!log.contains(u"sumavel."_s), qPrintable(log));
}

// The host's own lines go through its categories: QT_LOGGING_RULES silences
// them all, or all but one area. A search against a closed port logs a line
// of the places area; every line is printed with its category.
void TestHostRun::loggingRulesChooseOurLines()
{
    QFETCH(QString, rules);
    QFETCH(QStringList, shown);
    const bool placesShown = shown.contains(u"*"_s) || shown.contains(u"sumavel.places"_s);
    const QString line = u"[sumavel.places] PlacesStore: the search request failed"_s;
    const QString log = logOfFailedSearch(u"[%{category}] %{message}"_s, rules, placesShown ? line : QString());
    QVERIFY(!log.isEmpty());
    static const QRegularExpression ours(uR"(^\[(sumavel\.[a-z]+)\] )"_s, QRegularExpression::MultilineOption);
    int count = 0;
    for (auto it = ours.globalMatch(log); it.hasNext();) {
        const QString category = it.next().captured(1);
        ++count;
        QVERIFY2(shown.contains(u"*"_s) || shown.contains(category), qPrintable(category + u" shown in:\n"_s + log));
    }
    QCOMPARE(log.contains(line), placesShown);
    if (!placesShown)
        QCOMPARE(count, 0);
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
    // The address comes from the gazetteer in the background: the same time
    // as the dashboard's place name below is given for it.
    host.start(QStringLiteral(HOST_BINARY),
               {"--data-dir", dir.filePath("data"), "--screenshot", dir.filePath("shot.png"), "--after", after(5000),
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

// A returning user in London: the dashboard names the town, which the
// offline gazetteer found once a place was first asked for.
void TestHostRun::dashboardNamesThePlace()
{
    QTemporaryDir dir;
    QVERIFY(QDir().mkpath(dir.filePath("data/Library")));
    QFile prefs(dir.filePath("data/Library/preferences.json"));
    QVERIFY(prefs.open(QIODevice::WriteOnly));
    prefs.write(R"({"format": "sumavel-store", "version": 1, "values": {"IntroScreenShow": {"bool": true},)"
                R"( "isFirstLaunchVersion": {"bool": true}, "showThemePopup": {"bool": true}}})");
    prefs.close();
    QProcess host;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TZ"), QStringLiteral("Europe/London"));
    host.setProcessEnvironment(env);
    host.start(QStringLiteral(HOST_BINARY),
               {"--data-dir", dir.filePath("data"), "--screenshot", dir.filePath("shot.png"), "--after", after(5000),
                "--dump-texts", dir.filePath("texts.txt"), "--position", "51.5,-0.12", "--locale", "en_GB"});
    QVERIFY(host.waitForFinished(60000));
    QVERIFY2(host.exitCode() == 0, host.readAllStandardError().constData());
    const QStringList texts = linesOf(dir.filePath("texts.txt"));
    QVERIFY2(texts.contains(QStringLiteral("London,United Kingdom")), qPrintable(texts.join(" | ")));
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

// --help names every flag of the README's table of host flags.
void TestHostRun::helpListsEveryFlagOfTheReadme()
{
    QFile readme(sourceDir() + "/README.md");
    QVERIFY(readme.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(readme.readAll());
    const qsizetype start = text.indexOf("## Host flags");
    QVERIFY(start >= 0);
    const QString table = text.mid(start, text.indexOf("\n\n", text.indexOf("|---|", start)) - start);
    QStringList flags;
    const QRegularExpression row(R"(^\| (?:`-[a-z]`, )?`(--[a-z-]+))", QRegularExpression::MultilineOption);
    for (auto it = row.globalMatch(table); it.hasNext();)
        flags << it.next().captured(1);
    QVERIFY2(flags.size() >= 19, qPrintable(flags.join(' ')));
    QProcess host;
    host.start(QStringLiteral(HOST_BINARY), {"--help"});
    QVERIFY(host.waitForFinished(30000));
    QCOMPARE(host.exitCode(), 0);
    const QString help = QString::fromUtf8(host.readAllStandardOutput());
    QVERIFY(help.startsWith("usage: host"));
    for (const QString &flag : std::as_const(flags))
        QVERIFY2(QRegularExpression("\n  (-h, )?" + QRegularExpression::escape(flag) + "[ \n]").match(help).hasMatch(),
                 qPrintable(flag + " is not in\n" + help));
}

void TestHostRun::versionIsTheBuilds()
{
    QProcess host;
    host.start(QStringLiteral(HOST_BINARY), {"--version"});
    QVERIFY(host.waitForFinished(30000));
    QCOMPARE(host.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(host.readAllStandardOutput()), QStringLiteral("host (Sumavel) " SUMAVEL_VERSION "\n"));
}

// Later launches on a running data folder hand their route to the host
// that runs and end at once; that host shows the last one, and it alone
// writes the preferences (one launch counted). Seeded: the launches'
// routes and pauses vary from run to run and the seed is printed.
void TestHostRun::laterLaunchesAreShownByTheRunningHost()
{
    QRandomGenerator random(testSeed());
    // Routes and a text only their screen shows.
    const QList<QPair<QString, QString>> routes = {
        {"kalimas", "Kalima Tayyibah"},
        {"namesOfAllah", QString::fromUtf8("Ar-Ra\u1e25m\u0101n")},
        {"zakat", "Zakat Calculator"},
        {"tasbih", "Last Recited: Never"}};
    QTemporaryDir dir;
    const QString data = dir.filePath("data");
    QProcess first;
    first.start(QStringLiteral(HOST_BINARY), {"--data-dir", data, "--screenshot", dir.filePath("shot.png"), "--after",
                                              after(9000), "--dump-texts", dir.filePath("texts.txt")});
    QVERIFY2(waitForHost(data, first), first.readAllStandardError().constData());
    const int launches = 1 + int(random.bounded(3));
    QString shown;
    for (int i = 0; i < launches; ++i) {
        QTest::qWait(int(random.bounded(600)));
        const auto &[route, text] = routes.at(int(random.bounded(routes.size())));
        QProcess later;
        later.start(QStringLiteral(HOST_BINARY), {"--data-dir", data, "--route", route, "--now", "2026-03-05T15:08:30"});
        QVERIFY(later.waitForFinished(30000));
        const QString out = QString::fromUtf8(later.readAllStandardOutput());
        QVERIFY2(later.exitCode() == 0, qPrintable(out + later.readAllStandardError()));
        QVERIFY2(out.contains("host: handed over to the host already running on " + QDir(data).absolutePath()), qPrintable(out));
        QVERIFY2(out.contains("not applied: --now"), qPrintable(out));
        shown = text;
    }
    QVERIFY(first.waitForFinished(60000 * HOST_SLOWDOWN));
    const QString log = QString::fromUtf8(first.readAllStandardOutput() + first.readAllStandardError());
    QVERIFY2(first.exitCode() == 0, qPrintable(log));
    QCOMPARE(log.count("host: a later launch brought route"), launches);
    QVERIFY2(linesOf(dir.filePath("texts.txt")).contains(shown), qPrintable(shown + " | " + log));
    QCOMPARE(openCount(data), 1);
}

// Launches started together on a new folder, at random moments: one runs,
// the others hand over to it and end, whichever wins the lock, and the one
// that runs shows each of them once. Seeded.
void TestHostRun::simultaneousLaunchesLeaveOneHost()
{
    QRandomGenerator random(testSeed());
    const QStringList routes = {"zakat", "tasbih", "kalimas", "namesOfAllah"};
    QTemporaryDir dir;
    const QString data = dir.filePath("data");
    const int count = 2 + int(random.bounded(4));
    std::vector<std::unique_ptr<QProcess>> launches;
    for (int i = 0; i < count; ++i) {
        QTest::qWait(int(random.bounded(300)));
        auto &launch = launches.emplace_back(std::make_unique<QProcess>());
        startPrinting(*launch, {"--data-dir", data, "--route", routes.at(i % routes.size())});
    }
    const auto running = [&] {
        return std::count_if(launches.cbegin(), launches.cend(),
                             [](const auto &p) { return p->state() != QProcess::NotRunning; });
    };
    QVERIFY(waitUntil([&] { return running() <= 1; }, 90000 * HOST_SLOWDOWN));
    QCOMPARE(running(), 1);
    QProcess *host = nullptr;
    for (const auto &launch : launches) {
        if (launch->state() != QProcess::NotRunning) {
            host = launch.get();
            continue;
        }
        const QString failure = handOverFailure(*launch);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
    const QString printed = printedOnceALastLaunchIsShown(data, *host);
    QVERIFY2(printed.contains("a later launch brought route 'qibla'"), qPrintable(printed));
    QCOMPARE(printed.count("host: a later launch brought route"), count);
    QVERIFY(waitUntil([&] { return openCount(data) == 1; }, 60000));
    host->terminate();
    QVERIFY(host->waitForFinished(30000));
    QCOMPARE(openCount(data), 1);
}

// The hand-over on the wire: a request sent again with its id (by a launch
// that missed the answer) is acknowledged and not shown again; one without
// an id (an earlier version's launch) is shown; an id that is no text is
// refused with a log line.
void TestHostRun::aRequestIsServedOncePerId()
{
    QTemporaryDir dir;
    const QString data = dir.filePath("data");
    QProcess host;
    startPrinting(host, {"--data-dir", data});
    QVERIFY(waitForHost(data, host));
    const QJsonObject acknowledged{{"ok", true}, {"id", "launch-1"}};
    QCOMPARE(ask(data, R"({"id":"launch-1","route":"zakat"})"), acknowledged);
    QCOMPARE(ask(data, R"({"id":"launch-1","route":"zakat"})"), acknowledged);
    QCOMPARE(ask(data, R"({"id":7,"route":"qibla"})"),
             QJsonObject({{"error", "the request id is not a text of 1 to 64 characters"}}));
    QCOMPARE(ask(data, R"({"route":"tasbih"})"), QJsonObject({{"ok", true}}));
    Printed printed{host};
    QVERIFY2(printed.waitFor("a later launch brought route 'tasbih'"), qPrintable(printed.text));
    QCOMPARE(printed.text.count("host: a later launch brought route"), 2);
    QCOMPARE(printed.text.count("route 'zakat'"), 1);
    QVERIFY2(printed.text.contains("InstanceGuard: a request whose id is not a text of 1 to 64 characters, refused"),
             qPrintable(printed.text));
    host.terminate();
    QVERIFY(host.waitForFinished(30000));
}

// A host that stops for a while (a busy machine, a debugger) serves each
// later launch once when it goes on: the launches wait for its answer, and
// what they send again is not shown again. Seeded.
void TestHostRun::stoppedHostServesEachLaunchOnce()
{
    QRandomGenerator random(testSeed());
    const QStringList routes = {"zakat", "tasbih", "kalimas", "namesOfAllah"};
    QTemporaryDir dir;
    const QString data = dir.filePath("data");
    QProcess host;
    startPrinting(host, {"--data-dir", data});
    QVERIFY(waitForHost(data, host));
    const auto pid = pid_t(host.processId());
    QVERIFY(::kill(pid, SIGSTOP) == 0);
    QHash<QString, int> asked;
    std::vector<std::unique_ptr<QProcess>> launches;
    const int count = 2 + int(random.bounded(3));
    for (int i = 0; i < count; ++i) {
        QTest::qWait(int(random.bounded(400)));
        const QString route = routes.at(int(random.bounded(routes.size())));
        ++asked[route];
        auto &launch = launches.emplace_back(std::make_unique<QProcess>());
        startPrinting(*launch, {"--data-dir", data, "--route", route});
    }
    // The host stays stopped for a few seconds, longer than a launch once
    // waited before it sent its request again.
    QTest::qWait(3000 + int(random.bounded(3000)));
    QVERIFY(::kill(pid, SIGCONT) == 0);
    for (const auto &launch : launches) {
        QVERIFY(launch->waitForFinished(90000 * HOST_SLOWDOWN));
        const QString failure = handOverFailure(*launch);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
    const QString printed = printedOnceALastLaunchIsShown(data, host);
    QVERIFY2(printed.contains("a later launch brought route 'qibla'"), qPrintable(printed));
    for (auto it = asked.cbegin(); it != asked.cend(); ++it)
        QVERIFY2(printed.count("brought route '" + it.key() + "'") == it.value(), qPrintable(printed));
    QCOMPARE(printed.count("host: a later launch brought route"), count + 1);
    host.terminate();
    QVERIFY(host.waitForFinished(30000));
}

// A screenshot needs a folder of its own: on a busy one it is refused and
// the running host goes on.
void TestHostRun::screenshotOnABusyFolderIsRefused()
{
    QTemporaryDir dir;
    const QString data = dir.filePath("data");
    QProcess first;
    first.start(QStringLiteral(HOST_BINARY), {"--data-dir", data});
    QVERIFY(waitForHost(data, first));
    QProcess second;
    second.start(QStringLiteral(HOST_BINARY), {"--data-dir", data, "--screenshot", dir.filePath("shot.png")});
    QVERIFY(second.waitForFinished(30000));
    QCOMPARE(second.exitCode(), 1);
    QVERIFY(QString::fromUtf8(second.readAllStandardError())
                .contains("another host is running on the data folder " + QDir(data).absolutePath()));
    QVERIFY(!QFile::exists(dir.filePath("shot.png")));
    QCOMPARE(first.state(), QProcess::Running);
    first.terminate();
    QVERIFY(first.waitForFinished(30000));
}

// kill -9 leaves no lock: the next launch runs as the folder's host, and
// the watch's socket is its.
// SIGTERM (a session's log-out, a service manager) is a normal quit: what
// quitting saves is written, exit code 0, and the sockets the host listened
// on go with it (none is left in the temporary or runtime folder).
void TestHostRun::terminationEndsCleanly()
{
    QTemporaryDir dir;
    const QString data = dir.filePath("data");
    const QStringList folders{dir.filePath("tmp"), dir.filePath("run")};
    for (const QString &folder : folders) {
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TMPDIR", folders[0]);
    env.insert("XDG_RUNTIME_DIR", folders[1]);
    QProcess host;
    host.setProcessEnvironment(env);
    host.setProcessChannelMode(QProcess::MergedChannels);
    host.start(QStringLiteral(HOST_BINARY), {"--data-dir", data});
    QVERIFY(waitUntil([&] { return host.state() == QProcess::NotRunning || openCount(data) == 1; }, 60000));
    QCOMPARE(host.state(), QProcess::Running);
    QCOMPARE(::kill(pid_t(host.processId()), SIGTERM), 0);
    QVERIFY(host.waitForFinished(30000));
    const QString out = QString::fromUtf8(host.readAll());
    QCOMPARE(host.exitStatus(), QProcess::NormalExit);
    QCOMPARE(host.exitCode(), 0);
    QVERIFY2(out.contains("host: ended by SIGTERM"), qPrintable(out));
    QCOMPARE(openCount(data), 1);
    for (const QString &folder : folders) {
        QDirIterator it(folder, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            struct stat info {};
            QVERIFY(::lstat(QFile::encodeName(path).constData(), &info) == 0);
            QVERIFY2(!S_ISSOCK(info.st_mode), qPrintable(path + " was left behind"));
        }
    }
}

void TestHostRun::killedHostLeavesNoLock()
{
    QTemporaryDir dir;
    const QString data = dir.filePath("data");
    QProcess first;
    first.start(QStringLiteral(HOST_BINARY), {"--data-dir", data});
    QVERIFY(waitForHost(data, first));
    QVERIFY(waitUntil([&] { return openCount(data) == 1; }, 60000));
    first.kill();
    QVERIFY(first.waitForFinished(30000));
    QProcess next;
    next.start(QStringLiteral(HOST_BINARY), {"--data-dir", data, "--screenshot", dir.filePath("shot.png"), "--after",
                                             after(500), "--route", "tasbih", "--dump-texts", dir.filePath("texts.txt")});
    QVERIFY(next.waitForFinished(60000));
    QVERIFY2(next.exitCode() == 0, next.readAllStandardError().constData());
    QVERIFY(linesOf(dir.filePath("texts.txt")).contains("Last Recited: Never"));
    QCOMPARE(openCount(data), 2);
}

// After sessions over a few routes nothing the app made in the data folder
// is open to others, whatever the umask. The default folder of an earlier
// version is brought to the same modes; a named folder that was there
// keeps its mode and what was in it, with a warning.
void TestHostRun::dataFolderIsTheUsersOnly_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("mask");
    QTest::newRow("new folder, umask 000") << "new" << 0;
    QTest::newRow("new folder, umask 022") << "new" << 022;
    QTest::newRow("default folder of an earlier version") << "earlier default" << 022;
    QTest::newRow("named folder of an earlier version") << "earlier named" << 022;
    QTest::newRow("named folder that is not the app's") << "foreign" << 022;
}

void TestHostRun::dataFolderIsTheUsersOnly()
{
    QFETCH(QString, kind);
    QFETCH(int, mask);
    QTemporaryDir dir;
    const bool byDefault = kind == "earlier default";
    const QString data = byDefault ? dir.filePath("xdg/data/Sumavel") : dir.filePath("data");
    QStringList before;
    auto put = [&](const QString &path, int mode) {
        if (path.endsWith('/')) {
            QVERIFY(QDir().mkpath(data + path));
        } else {
            QFile f(data + path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(path.endsWith(".json") ? R"({"format": "sumavel-store", "values": {}})" : "x");
        }
        const QString clean = QDir::cleanPath(data + path);
        QVERIFY(::chmod(QFile::encodeName(clean).constData(), mode_t(mode)) == 0);
        before << clean;
    };
    if (kind.startsWith("earlier")) {
        // What an earlier version left: folders 0755, files 0644.
        for (const char *folder : {"/", "/Library/", "/Documents/", "/Documents/Quran/", "/Documents/Quran/S1/"})
            put(folder, 0755);
        for (const char *file : {"/Library/preferences.json", "/analytics.jsonl", "/Documents/Quran/S1/S001A001.wav"})
            put(file, 0644);
    } else if (kind == "foreign") {
        put("/", 0755);
        put("/notes.txt", 0644);
    }
    for (const QString route : {"", "settings", "zakat"}) {
        QProcess host;
        QStringList args = {"--screenshot", dir.filePath("shot.png"), "--after", after(1500), "--position", "51.5,-0.12"};
        if (!byDefault)
            args << "--data-dir" << data;
        if (!route.isEmpty())
            args << "--route" << route;
        startWithUmask(host, mask, args, dir.filePath("xdg"));
        QVERIFY(host.waitForFinished(60000));
        const QString err = QString::fromUtf8(host.readAllStandardError());
        const QString out = QString::fromUtf8(host.readAllStandardOutput());
        QVERIFY2(host.exitCode() == 0, qPrintable(err));
        QCOMPARE(err.contains("host: others have rights on the data folder " + data + " (055); the app leaves a folder"
                              " it did not make as it is"),
                 kind == "earlier named" || kind == "foreign");
        // The default folder is brought to its modes once, at the first start.
        QCOMPARE(out.contains("host: the data folder " + data + " was open to others: 8 folders and files made the"
                              " user's only"),
                 byDefault && route.isEmpty());
    }
    QProcess find;
    find.start("find", {data, "-perm", "/077"});
    QVERIFY(find.waitForFinished(30000));
    const QStringList open = QString::fromUtf8(find.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    if (byDefault)
        before.clear(); // all of it made the user's only
    // The preference store is written anew (a new file renamed into place),
    // as the user's only.
    before.removeAll(data + "/Library/preferences.json");
    for (const QString &path : open)
        QVERIFY2(before.contains(path), qPrintable(path + " is open to others"));
    for (const QString &path : std::as_const(before))
        QVERIFY2(open.contains(path), qPrintable(path + " was not the app's to change"));
    QCOMPARE(modeOf(data + "/Library"), kind == "earlier named" ? 0755 : 0700);
    QVERIFY(QFile::exists(data + "/Library/preferences.json"));
}

// --cloud-store opens a new file or an SQLite database, nothing else: the
// host ends with a clear error before it creates or changes anything, and
// the path keeps its mode and content.
void TestHostRun::cloudStoreRefusesWhatIsNoDatabase_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("a text file") << "text" << "is not an SQLite database";
    QTest::newRow("a folder") << "folder" << "is a folder, not a database file";
    QTest::newRow("/dev/null") << "device" << "is not a regular file";
    QTest::newRow("a link to nothing") << "dangling" << "is a link to nothing";
    QTest::newRow("a file that cannot be read") << "unreadable" << "cannot be read";
}

void TestHostRun::cloudStoreRefusesWhatIsNoDatabase()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    QTemporaryDir dir;
    QString path = dir.filePath("store");
    if (kind == "text" || kind == "unreadable") {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("notes of the user\n");
        file.close();
        QVERIFY(::chmod(QFile::encodeName(path).constData(), kind == "text" ? 0644 : 0) == 0);
        if (kind == "unreadable" && geteuid() == 0)
            QSKIP("root reads every file");
    } else if (kind == "folder") {
        QVERIFY(QDir().mkpath(path));
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0755) == 0);
    } else if (kind == "device") {
        path = "/dev/null"; // only looked at: its mode is compared, never set
    } else if (kind == "dangling") {
        QVERIFY(QFile::link(dir.filePath("missing.sqlite"), path));
    }
    const int mode = modeOf(path);
    QProcess host;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CACHE_HOME", dir.filePath("user-cache"));
    host.setProcessEnvironment(env);
    host.start(QStringLiteral(HOST_BINARY), {"--data-dir", dir.filePath("data"), "--cloud-store", path,
                                             "--screenshot", dir.filePath("shot.png"), "--after", "100"});
    QVERIFY(host.waitForFinished(60000));
    const QString err = QString::fromUtf8(host.readAllStandardError());
    QCOMPARE(host.exitCode(), 2);
    QVERIFY2(err.contains("host: --cloud-store " + path + " " + message), qPrintable(err));
    QVERIFY2(err.contains("nothing was changed"), qPrintable(err));
    QCOMPARE(modeOf(path), mode);
    if (kind == "text") {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("notes of the user\n"));
    }
    QVERIFY(!QFile::exists(dir.filePath("missing.sqlite")));
    QVERIFY(!QFile::exists(dir.filePath("data")));
    QVERIFY(!QFile::exists(dir.filePath("shot.png")));
    // Nor in the user's cache folder (QML's compiled files).
    QVERIFY(!QFile::exists(dir.filePath("user-cache")));
}

SUMAVEL_TEST_GUILESS_MAIN(TestHostRun)
#include "tst_host_run.moc"
