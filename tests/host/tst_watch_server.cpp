#include "fakes/test_main.h"
#include "host_services.h"
#include "instance_guard.h"
#include "watch_server.h"

#include "base/watch_socket.h"

#include "fakes/log_capture.h"
#include "fakes/test_support.h"
#include "platform/desktop/desktop_host_channels.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QtTest>
#include <sys/prctl.h>
#include <linux/securebits.h>
#include <cerrno>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

// The host's end of the phone-watch exchange: answers before and after the
// first settings, pushes to every connected watch; the host's sockets live
// in a folder of this user's only and serve this user's processes only.
class TestWatchServer : public QObject
{
    Q_OBJECT
private slots:
    void answersAndPushes();
    void socketNameFollowsTheDataFolder();
    void watchThatNeverReadsIsDropped();
    void runningHostKeepsItsSocket();
    void staleSocketIsReplaced();
    void socketFolderIsPrivate_data();
    void socketFolderIsPrivate();
    void processOfAnotherUserIsRefused_data();
    void processOfAnotherUserIsRefused();
};

namespace {
struct Watch
{
    QLocalSocket socket;
    QList<QByteArray> lines;

    explicit Watch(const QString &name)
    {
        QObject::connect(&socket, &QLocalSocket::readyRead, &socket, [this] {
            while (socket.canReadLine())
                lines << socket.readLine().trimmed();
        });
        socket.connectToServer(name);
    }
    void ask(const QByteArray &line)
    {
        socket.write(line + '\n');
        socket.flush();
    }
};
} // namespace

void TestWatchServer::answersAndPushes()
{
    TestDataDir dir;
    DesktopHostChannels channels;
    HostServices services(dir.root());
    services.install(&channels);
    WatchServer server(&services);
    const QString name = WatchServer::socketName(dir.root());
    QVERIFY(server.listen(name));

    Watch first(name);
    Watch second(name);
    QTRY_COMPARE(server.connectedWatches(), 2);
    first.ask(R"({"action":"getData"})");
    first.ask(R"({"action":"other"})");
    QTRY_COMPARE(first.lines.size(), 2);
    QCOMPARE(first.lines[0], QByteArray(R"({"error":"no settings yet"})"));
    QCOMPARE(first.lines[1], QByteArray(R"({"error":"unknown action"})"));

    const QVariantMap watch{{"JuristicMethod", 0}, {"AdjustMethod", 1},       {"CalculationMethod", 3},
                            {"TimeFormatMethod", 0}, {"DaylightSavingTime", 0}, {"Latitude", 51.5},
                            {"Longitude", -0.12},   {"DistanceType", "0"}};
    QVERIFY(QCoro::waitFor(channels.invokeMethod("sumavel/widgets", "sendDataToWatch", watch)).ok());
    const QByteArray expected = R"({"JuristicMethod":0,"AdjustMethod":1,"CalculationMethod":3,"TimeFormatMethod":0,)"
                                R"("DaylightSavingTime":0,"Latitude":51.5,"Longitude":-0.12,"DistanceType":"0"})";
    QTRY_COMPARE(first.lines.size(), 3);
    QTRY_COMPARE(second.lines.size(), 1);
    QCOMPARE(first.lines[2], expected);
    QCOMPARE(second.lines[0], expected);
    second.ask(R"({"action":"getData"})");
    QTRY_COMPARE(second.lines.size(), 2);
    QCOMPARE(second.lines[1], expected);

    // A request line that never ends closes that connection only.
    first.ask(QByteArray(70 * 1024, 'x'));
    QTRY_COMPARE(server.connectedWatches(), 1);
}

void TestWatchServer::socketNameFollowsTheDataFolder()
{
    QCOMPARE(WatchServer::socketName("/tmp/a"), WatchServer::socketName("/tmp/b/../a"));
    QVERIFY(WatchServer::socketName("/tmp/a") != WatchServer::socketName("/tmp/b"));
    const QFileInfo socket(WatchServer::socketName("/tmp/a"));
    QVERIFY(socket.fileName().startsWith("sumavel-watch-"));
    QCOMPARE(socket.path(), qEnvironmentVariable("XDG_RUNTIME_DIR"));
}

// A client that asks without end and reads nothing: the host keeps at most
// the limit of replies for it, then drops it; a watch that reads is served
// on as before.
void TestWatchServer::watchThatNeverReadsIsDropped()
{
    TestDataDir dir;
    DesktopHostChannels channels;
    HostServices services(dir.root());
    services.install(&channels);
    WatchServer server(&services);
    const QString name = WatchServer::socketName(dir.root());
    QVERIFY(server.listen(name));
    // Long replies (a long text in a setting) make the pile grow fast.
    QVERIFY(QCoro::waitFor(channels.invokeMethod("sumavel/widgets", "sendDataToWatch",
                                                  QVariantMap{{"Latitude", 51.5}, {"Longitude", -0.12},
                                                              {"DistanceType", QString(60 * 1024, 'p')}}))
                .ok());
    Watch reader(name);
    QTRY_COMPARE(server.connectedWatches(), 1);

    // Below Qt: a plain socket whose received bytes stay in the kernel.
    const QByteArray path = QFile::encodeName(name);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    QVERIFY(fd >= 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), std::min<size_t>(path.size(), sizeof address.sun_path - 1));
    QVERIFY(::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0);
    ::fcntl(fd, F_SETFL, O_NONBLOCK);
    QTRY_COMPARE(server.connectedWatches(), 2);

    LogCapture log;
    const QByteArray ask = "{\"action\":\"getData\"}\n";
    // 64 requests of 60 KiB replies are nearly 4 MiB: well past the limit.
    for (int i = 0; i < 64 && server.connectedWatches() == 2; ++i) {
        QCOMPARE(::write(fd, ask.constData(), size_t(ask.size())), ssize_t(ask.size()));
        QTest::qWait(5);
    }
    QTRY_COMPARE(server.connectedWatches(), 1);
    QVERIFY(log.lines().contains("WatchServer: a watch left more than 1 MiB of replies unread, connection closed"));
    // The host closed its end: after what was already sent, the socket ends.
    char buffer[65536];
    ssize_t got = 0;
    qint64 total = 0;
    QVERIFY(waitUntil([&] {
        got = ::read(fd, buffer, sizeof buffer);
        if (got > 0)
            total += got;
        return got == 0;
    }, 10000));
    QVERIFY2(total <= 4 * WatchServer::kOutputLimit, QByteArray::number(total));
    ::close(fd);

    reader.ask(R"({"action":"getData"})");
    QTRY_COMPARE(reader.lines.size(), 1);
    QVERIFY(reader.lines.first().contains(R"("Latitude":51.5)"));
}

// A second host on the same data folder does not take the watch socket
// from the one that answers on it.
void TestWatchServer::runningHostKeepsItsSocket()
{
    TestDataDir dir;
    DesktopHostChannels channels;
    HostServices services(dir.root());
    services.install(&channels);
    WatchServer first(&services);
    const QString name = WatchServer::socketName(dir.root());
    QVERIFY(first.listen(name));
    WatchServer second(&services);
    LogCapture log;
    QVERIFY(!second.listen(name));
    QVERIFY(!log.lines().filter("WatchServer: another host answers the watch").isEmpty());
    Watch watch(name);
    QTRY_COMPARE(first.connectedWatches(), 1);
    QCOMPARE(second.connectedWatches(), 0);
}

namespace {
// A socket file at `path` that nobody listens on: what a killed host leaves.
bool leaveStaleSocket(const QString &path)
{
    const QByteArray bytes = QFile::encodeName(path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, bytes.constData(), std::min<size_t>(bytes.size(), sizeof address.sun_path - 1));
    const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    if (fd >= 0)
        ::close(fd);
    return bound && QFileInfo(path).exists();
}

// Sets an environment variable for the rest of a test (unset when value is
// null) and restores it at its end.
struct ScopedEnv
{
    QByteArray name;
    QByteArray old;
    bool had;
    ScopedEnv(const char *variable, const QByteArray &value) : name(variable), old(qgetenv(variable)), had(qEnvironmentVariableIsSet(variable))
    {
        if (value.isNull())
            qunsetenv(variable);
        else
            qputenv(variable, value);
    }
    ~ScopedEnv()
    {
        if (had)
            qputenv(name.constData(), old);
        else
            qunsetenv(name.constData());
    }
};
} // namespace

// A socket file left by a killed host does not keep the next host from
// serving the watch.
void TestWatchServer::staleSocketIsReplaced()
{
    TestDataDir dir;
    DesktopHostChannels channels;
    HostServices services(dir.root());
    services.install(&channels);
    const QString name = WatchServer::socketName(dir.root());
    QVERIFY(leaveStaleSocket(name));
    WatchServer server(&services);
    QVERIFY(server.listen(name));
    Watch watch(name);
    QTRY_COMPARE(server.connectedWatches(), 1);
    watch.ask(R"({"action":"getData"})");
    QTRY_COMPARE(watch.lines.size(), 1);
    QCOMPARE(watch.lines.first(), QByteArray(R"({"error":"no settings yet"})"));
}

void TestWatchServer::socketFolderIsPrivate_data()
{
    QTest::addColumn<QString>("runtime");   // XDG_RUNTIME_DIR: "private", "open", "unset"
    QTest::addColumn<QString>("fallback");  // what is at <temp>/sumavel-<uid> before: "none", "loose", "link", "others"
    QTest::addColumn<QString>("expected"); // where the sockets go: "runtime", "fallback", "nowhere"
    QTest::newRow("runtime folder") << "private" << "none" << "runtime";
    QTest::newRow("no runtime folder") << "unset" << "none" << "fallback";
    QTest::newRow("runtime folder open to others") << "open" << "none" << "fallback";
    QTest::newRow("own fallback made with loose rights") << "unset" << "loose" << "fallback";
    QTest::newRow("fallback is a link elsewhere") << "unset" << "link" << "nowhere";
    QTest::newRow("fallback made first by another user") << "unset" << "others" << "nowhere";
}

// The folder of the host's sockets is a directory of this user's that
// only they can enter; where another user could have put something first
// (a link, their own folder), no socket is made at all, so none of theirs
// is ever taken for the host's.
void TestWatchServer::socketFolderIsPrivate()
{
    QFETCH(QString, runtime);
    QFETCH(QString, fallback);
    QFETCH(QString, expected);
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    const QString runtimeDir = temp.path() + "/runtime";
    QVERIFY(QDir().mkpath(runtimeDir));
    QVERIFY(::chmod(QFile::encodeName(runtimeDir), runtime == "open" ? 0777 : 0700) == 0);
    ScopedEnv xdg("XDG_RUNTIME_DIR", runtime == "unset" ? QByteArray() : QFile::encodeName(runtimeDir));
    ScopedEnv tmp("TMPDIR", QFile::encodeName(temp.path()));
    const QString fallbackDir = QDir::tempPath() + "/sumavel-" + QString::number(::geteuid());
    QCOMPARE(QFileInfo(fallbackDir).path(), temp.path());
    if (fallback == "loose") {
        QVERIFY(QDir().mkpath(fallbackDir));
        QVERIFY(::chmod(QFile::encodeName(fallbackDir), 0777) == 0);
    } else if (fallback == "link") {
        QVERIFY(QDir().mkpath(temp.path() + "/elsewhere"));
        QVERIFY(QFile::link(temp.path() + "/elsewhere", fallbackDir));
    } else if (fallback == "others") {
        if (::geteuid() != 0)
            QSKIP("making a folder of another user needs root");
        QVERIFY(QDir().mkpath(fallbackDir));
        QVERIFY(::chown(QFile::encodeName(fallbackDir), 65534, 65534) == 0);
    }

    TestDataDir dir;
    DesktopHostChannels channels;
    HostServices services(dir.root());
    services.install(&channels);
    WatchServer server(&services);
    InstanceGuard guard(dir.root());
    LogCapture log;
    const QString watchName = WatchServer::socketName(dir.root());
    QString error;
    const QString hostName = InstanceGuard::socketName(dir.root(), &error);
    if (expected == "nowhere") {
        QVERIFY(watchName.isEmpty() && hostName.isEmpty());
        QVERIFY2(error.startsWith(fallbackDir + ": "), qPrintable(error));
        QVERIFY(!log.lines().filter("WatchServer: no private folder for the watch socket: " + fallbackDir).isEmpty());
        QVERIFY(!server.listen(watchName));
        QVERIFY(!guard.listen(&error));
        QCOMPARE(QDir(temp.path() + "/elsewhere").entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
                 QStringList());
        return;
    }
    const QString folder = expected == "runtime" ? runtimeDir : fallbackDir;
    QCOMPARE(QFileInfo(watchName).path(), folder);
    QCOMPARE(QFileInfo(hostName).path(), folder);
    QCOMPARE(QFileInfo(folder).permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                                                 | QFile::WriteOther | QFile::ExeOther),
             QFileDevice::Permissions());
    QVERIFY(server.listen(watchName));
    QVERIFY(guard.listen(&error));
    Watch watch(watchName);
    QTRY_COMPARE(server.connectedWatches(), 1);
}

void TestWatchServer::processOfAnotherUserIsRefused_data()
{
    QTest::addColumn<QString>("socket");
    QTest::newRow("watch socket") << "watch";
    QTest::newRow("instance socket") << "instance";
}

// A process of another user that gets to the socket (here one that keeps
// root's right to open any file while it runs as "nobody") is closed on
// without an answer; the host goes on serving this user's.
void TestWatchServer::processOfAnotherUserIsRefused()
{
    QFETCH(QString, socket);
    if (::geteuid() != 0)
        QSKIP("running a process as another user needs root");
    TestDataDir dir;
    DesktopHostChannels channels;
    HostServices services(dir.root());
    services.install(&channels);
    WatchServer server(&services);
    InstanceGuard guard(dir.root());
    QString name;
    if (socket == "watch") {
        name = WatchServer::socketName(dir.root());
        QVERIFY(server.listen(name));
    } else {
        QCOMPARE(guard.tryLock(), InstanceGuard::Lock::Taken);
        QVERIFY(guard.listen());
        name = InstanceGuard::socketName(dir.root());
    }
    QSignalSpy requests(&guard, &InstanceGuard::requested);
    const QByteArray path = QFile::encodeName(name);
    const QByteArray request = socket == "watch" ? "{\"action\":\"getData\"}\n" : "{\"route\":\"/qibla\"}\n";
    LogCapture log;

    // The child: as "nobody" (keeping root's capabilities), connects, asks
    // and reads to the end. Exit 0: closed on without an answer; 1: answered;
    // 3: this system does not let it change its user.
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        if (::prctl(PR_SET_SECUREBITS, SECBIT_NO_SETUID_FIXUP) != 0 || ::syscall(SYS_setresuid, 65534, 65534, 65534) != 0)
            ::_exit(3);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.constData(), std::min<size_t>(path.size(), sizeof address.sun_path - 1));
        if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
            ::_exit(2);
        // The host may close on it before the request is out: that is a
        // refusal too, not a fault of the child.
        if (::send(fd, request.constData(), size_t(request.size()), MSG_NOSIGNAL) != ssize_t(request.size()))
            ::_exit(errno == EPIPE || errno == ECONNRESET ? 0 : 2);
        char buffer[256];
        ssize_t total = 0;
        for (;;) {
            pollfd wait{fd, POLLIN, 0};
            if (::poll(&wait, 1, 30000) <= 0)
                ::_exit(2);
            const ssize_t got = ::read(fd, buffer, sizeof buffer);
            if (got <= 0)
                break;
            total += got;
        }
        ::_exit(total == 0 ? 0 : 1);
    }
    int status = 0;
    QVERIFY(waitUntil([&] { return ::waitpid(child, &status, WNOHANG) == child; }));
    QVERIFY(WIFEXITED(status));
    if (WEXITSTATUS(status) == 3)
        QSKIP("this system does not let a process change its user");
    QCOMPARE(WEXITSTATUS(status), 0);
    const QString logged = socket == "watch" ? "WatchServer: a connection from another user, closed"
                                             : "InstanceGuard: a connection from another user, closed";
    QVERIFY(log.lines().contains(logged));
    QCOMPARE(requests.size(), 0);
    QCOMPARE(server.connectedWatches(), 0);

    // This user's process is served as before.
    if (socket == "watch") {
        Watch watch(name);
        QTRY_COMPARE(server.connectedWatches(), 1);
    } else {
        QLocalSocket launch;
        launch.connectToServer(name);
        launch.write(request);
        QVERIFY(waitUntil([&] { return requests.size() == 1 && launch.canReadLine(); }));
        QCOMPARE(launch.readLine(), QByteArray("{\"ok\":true}\n"));
    }
}

SUMAVEL_TEST_MAIN(TestWatchServer)
#include "tst_watch_server.moc"
