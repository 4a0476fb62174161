#include "fakes/test_main.h"
#include "host_services.h"
#include "watch_server.h"

#include "fakes/log_capture.h"
#include "fakes/test_support.h"
#include "platform/desktop/desktop_host_channels.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QtTest>
#include <sys/socket.h>
#include <sys/un.h>
#include <fcntl.h>
#include <unistd.h>

// The host's end of the phone-watch exchange: answers before and after the
// first settings, pushes to every connected watch, user-only socket name.
class TestWatchServer : public QObject
{
    Q_OBJECT
private slots:
    void answersAndPushes();
    void socketNameFollowsTheDataFolder();
    void watchThatNeverReadsIsDropped();
    void runningHostKeepsItsSocket();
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
    QVERIFY(WatchServer::socketName("/tmp/a").startsWith("sumavel-watch-"));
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
    const QByteArray path = QFile::encodeName(QDir::tempPath() + '/' + name);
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

SUMAVEL_TEST_MAIN(TestWatchServer)
#include "tst_watch_server.moc"
