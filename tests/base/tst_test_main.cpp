// The shared test main itself: every program runs in a home folder of its
// own, and one whose every test skipped exits with the skip code.

#include "fakes/test_home.h"
#include "fakes/test_main.h"

#include <QDir>
#include <QStandardPaths>
#include <QtTest>

class TestTestMain : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void homeIsATemporaryFolder_data();
    void homeIsATemporaryFolder();
};

void TestTestMain::init()
{
    // SUMAVEL_SKIP_ALL=1: the program's every row is skipped, here in init().
    if (qEnvironmentVariableIsSet("SUMAVEL_SKIP_ALL"))
        QSKIP("every row skipped on purpose");
}

void TestTestMain::homeIsATemporaryFolder_data()
{
    QTest::addColumn<int>("location");
    QTest::newRow("data") << int(QStandardPaths::GenericDataLocation);
    QTest::newRow("settings") << int(QStandardPaths::GenericConfigLocation);
    QTest::newRow("cache") << int(QStandardPaths::GenericCacheLocation);
    QTest::newRow("home") << int(QStandardPaths::HomeLocation);
}

void TestTestMain::homeIsATemporaryFolder()
{
    QFETCH(int, location);
    const QString home = TestHome::root();
    QVERIFY(!home.isEmpty());
    QVERIFY2(home.startsWith(QDir::tempPath() + QStringLiteral("/sumavel-test-home-")), qPrintable(home));
    QVERIFY(QFileInfo(home).isDir());
    QCOMPARE(QDir::homePath(), home);
    const QString path = QStandardPaths::writableLocation(QStandardPaths::StandardLocation(location));
    QVERIFY2(path == home || path.startsWith(home + QLatin1Char('/')), qPrintable(path));
}

SUMAVEL_TEST_GUILESS_MAIN(TestTestMain)
#include "tst_test_main.moc"
