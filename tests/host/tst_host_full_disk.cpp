// The host on a full disk, as real processes: it opens with what is stored,
// shows the day's times and the notice that changes are not saved, a later
// launch is handed over to it, and an end with changes it could not save
// (SIGTERM included) is said on the standard error with a failing exit code.
//
// The full disk is a file size limit set in each host process. For the
// screenshot the data folder's preference store is made larger than the
// limit (a filler value), so no save of it fits, while the small files the
// run writes besides (the screenshot and its texts) still do; the running
// host gets a limit of one byte, under which no file can grow at all.
#include "fakes/test_main.h"
#include "fakes/test_support.h"
#include "base/watch_socket.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {
constexpr rlim_t kLimit = 512 * 1024;   // the largest file the screenshot's host may write
constexpr int kFiller = 700 * 1024;      // the store is larger than that

// A data folder that a first launch has passed (intro seen, the theme
// sheet seen) whose store no longer fits the disk.
QString preparedDataFolder(const QTemporaryDir &dir)
{
    const QString data = dir.filePath("data");
    QDir().mkpath(data + "/Library");
    QFile prefs(data + "/Library/preferences.json");
    if (!prefs.open(QIODevice::WriteOnly))
        return {};
    prefs.write(R"({"format": "sumavel-store", "version": 1, "values": {"IntroScreenShow": {"bool": true},)"
                R"( "isFirstLaunchVersion": {"bool": true}, "showThemePopup": {"bool": true}, "filler": {"text": ")"
                + QByteArray(kFiller, 'x') + R"("}}})");
    return data;
}

QByteArray storeOf(const QString &data)
{
    QFile file(data + "/Library/preferences.json");
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A host process on the full disk: the limit and the ignored SIGXFSZ (a
// write past the limit fails instead of ending the process) are inherited.
void startOnFullDisk(QProcess &process, const QStringList &args, rlim_t bytes = kLimit)
{
    process.setChildProcessModifier([bytes] {
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    });
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TZ", "Europe/London");
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(HOST_BINARY), args);
}

QString socketName(const QString &dataDir)
{
    const QByteArray hash = QCryptographicHash::hash(QDir(dataDir).absolutePath().toUtf8(), QCryptographicHash::Sha1);
    return privateSocketPath("sumavel-host-" + QString::fromLatin1(hash.toHex().left(12)));
}

const QStringList kPlace{"--position", "51.5,-0.12", "--locale", "en_GB", "--now", "2026-03-05T15:08:30"};
} // namespace

class TestHostFullDisk : public QObject
{
    Q_OBJECT
private slots:
    void opensWithTheDaysTimesAndTheNotice();
    void laterLaunchIsHandedOverAndTheEndSaysWhatIsLost();
};

void TestHostFullDisk::opensWithTheDaysTimesAndTheNotice()
{
    QTemporaryDir dir;
    const QString data = preparedDataFolder(dir);
    QVERIFY(!data.isEmpty());
    const QByteArray before = storeOf(data);
    QProcess host;
    startOnFullDisk(host, QStringList{"--data-dir", data, "--screenshot", dir.filePath("shot.png"), "--after",
                                      QString::number(5000 * HOST_SLOWDOWN), "--dump-texts", dir.filePath("texts.txt")}
                              + kPlace);
    QVERIFY(host.waitForFinished(90000 * HOST_SLOWDOWN));
    const QString err = QString::fromUtf8(host.readAllStandardError());
    // It opened, and said that the launch's changes are lost.
    QVERIFY2(QFile::exists(dir.filePath("shot.png")), qPrintable(err));
    QVERIFY2(err.contains("host: changes could not be saved and are lost"), qPrintable(err));
    QCOMPARE(host.exitCode(), 4);
    const QStringList texts = QString::fromUtf8([&] {
        QFile file(dir.filePath("texts.txt"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }()).split('\n');
    // The day's times: the five prayers, each with a time.
    for (const char *prayer : {"Fajr", "Dhuhr", "Asr", "Maghrib", "Isha"})
        QVERIFY2(texts.contains(QString::fromLatin1(prayer)), qPrintable(prayer + (" not in " + texts.join(" | "))));
    QVERIFY2(texts.filter(QRegularExpression(R"(^\d{1,2}:\d{2}( ?[AP]M)?$)")).size() >= 5, qPrintable(texts.join(" | ")));
    QVERIFY2(texts.contains("Your changes could not be saved because the storage is full. They stay in the app while it"
                            " is open and are saved as soon as there is room."),
             qPrintable(texts.join(" | ")));
    // The stored file is as it was.
    QCOMPARE(storeOf(data), before);
}

void TestHostFullDisk::laterLaunchIsHandedOverAndTheEndSaysWhatIsLost()
{
    QTemporaryDir dir;
    const QString data = preparedDataFolder(dir);
    QVERIFY(!data.isEmpty());
    QProcess host;
    host.setProcessChannelMode(QProcess::MergedChannels);
    const QByteArray before = storeOf(data);
    startOnFullDisk(host, QStringList{"--data-dir", data} + kPlace, 1);
    QString out;
    const auto printed = [&](const QString &needle) {
        return waitUntil([&] {
            out += QString::fromUtf8(host.readAll());
            return out.contains(needle) || host.state() == QProcess::NotRunning;
        }, 90000 * HOST_SLOWDOWN) && out.contains(needle);
    };
    // It starts, saying that it cannot save, and its first save fails (the
    // launch count it writes).
    QVERIFY2(printed("Prefs: save failed"), qPrintable(out));
    QVERIFY2(out.contains("starting with what is stored, changes are not saved until there is room"), qPrintable(out));
    QVERIFY(waitUntil([&] {
        QLocalSocket probe;
        probe.connectToServer(socketName(data));
        return probe.waitForConnected(100);
    }, 60000));

    QProcess later;
    later.setProcessChannelMode(QProcess::MergedChannels);
    startOnFullDisk(later, {"--data-dir", data, "--route", "qibla"}, 1);
    QVERIFY(later.waitForFinished(90000 * HOST_SLOWDOWN));
    const QString laterOut = QString::fromUtf8(later.readAll());
    QCOMPARE(later.exitCode(), 0);
    QVERIFY2(laterOut.contains("host: handed over to the host already running"), qPrintable(laterOut));
    QVERIFY2(printed("a later launch brought route 'qibla'"), qPrintable(out));

    QCOMPARE(::kill(pid_t(host.processId()), SIGTERM), 0);
    QVERIFY(host.waitForFinished(30000 * HOST_SLOWDOWN));
    out += QString::fromUtf8(host.readAll());
    QCOMPARE(host.exitStatus(), QProcess::NormalExit);
    QVERIFY2(out.contains("host: ended by SIGTERM"), qPrintable(out));
    QVERIFY2(out.contains("host: changes could not be saved and are lost"), qPrintable(out));
    QCOMPARE(host.exitCode(), 4);
    // The failure was logged once, however many saves failed, and the
    // stored file is as it was.
    QCOMPARE(out.count("Prefs: save failed"), 1);
    QCOMPARE(storeOf(data), before);
}

SUMAVEL_TEST_MAIN(TestHostFullDisk)
#include "tst_host_full_disk.moc"
