#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// The host as a user runs it: a screenshot of the running app, the texts on
// screen, and a usage line for a flag it does not know.
class TestHostRun : public QObject
{
    Q_OBJECT
private slots:
    void screenshotOfRunningApp();
    void unknownFlagIsAnErrorWithUsage();
};

void TestHostRun::screenshotOfRunningApp()
{
    QTemporaryDir dir;
    QProcess host;
    host.start(QStringLiteral(HOST_BINARY),
               {"--data-dir", dir.filePath("data"), "--screenshot", dir.filePath("shot.png"), "--after", "300",
                "--dump-texts", dir.filePath("texts.txt"), "--now", "2026-03-05T15:08:30"});
    QVERIFY(host.waitForFinished(60000));
    QVERIFY2(host.exitCode() == 0, host.readAllStandardError().constData());
    const QImage shot(dir.filePath("shot.png"));
    QCOMPARE(shot.size(), QSize(390, 844));
    // Not a blank window: the splash shows the logo in the theme colour.
    QSet<QRgb> colours;
    for (int y = 0; y < shot.height(); y += 4)
        for (int x = 0; x < shot.width(); x += 4)
            colours.insert(shot.pixel(x, y));
    QVERIFY(colours.size() > 20);
    // The splash is a picture without texts: the dump is written, empty.
    QFile texts(dir.filePath("texts.txt"));
    QVERIFY(texts.open(QIODevice::ReadOnly));
    QVERIFY(QString::fromUtf8(texts.readAll()).trimmed().isEmpty());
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

QTEST_GUILESS_MAIN(TestHostRun)
#include "tst_host_run.moc"
