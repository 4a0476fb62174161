#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <unistd.h>

// The host as a user runs it: a screenshot of the running app, the texts on
// screen, and a usage line for a flag it does not know.
class TestHostRun : public QObject
{
    Q_OBJECT
private slots:
    void screenshotOfRunningApp();
    void unknownFlagIsAnErrorWithUsage();
    void unusableDataFolderIsOneClearError_data();
    void unusableDataFolderIsOneClearError();
};

void TestHostRun::screenshotOfRunningApp()
{
    QTemporaryDir dir;
    QProcess host;
    host.start(QStringLiteral(HOST_BINARY),
               {"--data-dir", dir.filePath("data"), "--screenshot", dir.filePath("shot.png"), "--after", "3500",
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

QTEST_GUILESS_MAIN(TestHostRun)
#include "tst_host_run.moc"
