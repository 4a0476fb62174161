#include "fakes/test_main.h"
#include "host_services.h"
#include "watch_server.h"

#include "fakes/test_support.h"
#include "platform/desktop/desktop_host_channels.h"

#include <QLocalSocket>
#include <QtTest>

// The host's end of the phone-watch exchange: answers before and after the
// first settings, pushes to every connected watch, user-only socket name.
class TestWatchServer : public QObject
{
    Q_OBJECT
private slots:
    void answersAndPushes();
    void socketNameFollowsTheDataFolder();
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

SUMAVEL_TEST_MAIN(TestWatchServer)
#include "tst_watch_server.moc"
