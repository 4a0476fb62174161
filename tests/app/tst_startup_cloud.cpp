/*
 * Runs the app's start-up against fakes, once with a remote configuration to copy and once with an
 * unwritable folder, and checks what ends up in the preferences. Each test builds its data folder
 * and fakes first, reads the Ramadan refresh counter, runs AppMain::startServices to its end and
 * then compares. The backend and the preferences are singletons, so both tests work on the same
 * objects.
 */
#include "fakes/test_main.h"
#include "app/app_main.h"
#include "core/prefs.h"
#include "core/remote_config_service.h"
#include "fakes/fake_clock.h"
#include "fakes/fake_host_channels.h"
#include "fakes/log_capture.h"
#include "fakes/test_support.h"
#include "fakes/unwritable_dirs.h"
#include "platform/cloud/cloud_backend.h"

#include <QFile>
#include <QtTest>
#include <qcoro/qcorotask.h>

// Start-up opens the cloud backend and copies the remote configuration.
class TestStartupCloud : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this after each test function, failed ones included, so an open backend is not
    // carried into the next test.
    void cleanup() { CloudBackend::instance().close(); }

    void startUpOpensBackendAndCopiesRemoteValues();
    void startUpGoesOnWithoutBackend();
};

void TestStartupCloud::startUpOpensBackendAndCopiesRemoteValues()
{
    TestDataDir dir;
    FakeClock clock;
    FakeHostChannels host;
    {
        QFile file(dir.root() + QStringLiteral("/remote_config.json"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(R"({"Ramadan_Start_Date": "18-2-2026", "token_limit_gemini": "1200"})");
    }
    // The counter is compared with this reading and not with zero, so the check holds whatever it
    // was before.
    const int before = RemoteConfigService::refreshRamadanDate().value();

    QCoro::waitFor(AppMain::startServices());

    QVERIFY(RemoteConfigService::isBackendReady());
    QCOMPARE(CloudBackend::instance().path(), dir.supportDir() + QStringLiteral("/cloud.sqlite"));
    // The values may arrive after startServices has returned. The preference checks below rely on
    // this wait.
    QVERIFY(waitUntil([&] { return RemoteConfigService::refreshRamadanDate().value() == before + 1; }));
    QCOMPARE(Prefs::instance().getString(QStringLiteral("Ramadan_Start_Date")), std::optional<QString>(QStringLiteral("18-2-2026")));
    QCOMPARE(Prefs::instance().getInt(QStringLiteral("token_limit_gemini")), std::optional<int>(1200));
    // The JSON has no such key, yet an empty string is stored; without a backend the value is "1".
    QCOMPARE(Prefs::instance().getString(QStringLiteral("HomeScreenType")), std::optional<QString>(QString()));
}

void TestStartupCloud::startUpGoesOnWithoutBackend()
{
    TestDataDir dir;
    FakeClock clock;
    FakeHostChannels host;
    const int before = RemoteConfigService::refreshRamadanDate().value();
    // Must exist before start-up runs, or the failure message would not be captured.
    LogCapture log;
    {
        UnwritableDirs unwritable(dir.root() + QStringLiteral("/blocker"));
        QCoro::waitFor(AppMain::startServices());
    }

    QVERIFY(!RemoteConfigService::isBackendReady());
    QCOMPARE(log.lines().filter(QStringLiteral("Firebase init failed: ")).size(), 1);
    QVERIFY(log.lines().filter(QStringLiteral("Config")).isEmpty()); // no fetch without the backend
    QCOMPARE(Prefs::instance().getString(QStringLiteral("HomeScreenType")), std::optional<QString>(QStringLiteral("1")));
    QCOMPARE(RemoteConfigService::refreshRamadanDate().value(), before);
    // The rest of start-up ran: the launch was counted.
    QCOMPARE(Prefs::instance().getInt(QStringLiteral("App_Open_Count")), std::optional<int>(1));
}

SUMAVEL_TEST_MAIN(TestStartupCloud)
#include "tst_startup_cloud.moc"
