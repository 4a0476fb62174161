// Two "devices" (two processes with their own data directories) on one
// embedded cloud file and one account: what one adds reaches the other.

#include "fakes/qml_warnings.h"
#include "fakes/fake_cloud.h"
#include "fakes/test_support.h"
#include "services/quran_favorites_manager.h"
#include "services/tasbih_manager.h"
#include "services/user_session.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QtTest>
#include <qcoro/qcorotask.h>

namespace {
const QString kEmail = QStringLiteral("two.devices@example.com");
const QString kPassword = QStringLiteral("secret-pass-1");

// Looks only at this process's store and starts no sync, so a title found here has already
// arrived.
bool hasTitle(const QString &title)
{
    for (const TasbihModel &model : TasbihManager::shared().tasbihs()) {
        if (model.title == title)
            return true;
    }
    return false;
}

// The second device: signs in to the account, adds a counter and marks a verse.
int runSecondDevice(const QString &file)
{
    // This process has its own data folder and its own shared managers; only the cloud file is
    // common to both devices.
    TestDataDir dir;
    TestCloud cloud(file);
    // Each failing step has its own exit code, which the parent compares with 0: 2 for the cloud
    // or sign-in, 3 for the counter, 4 for the verse.
    if (!cloud.ok() || !QCoro::waitFor(cloud.auth()->signInWithEmail(kEmail, kPassword)).ok())
        return 2;
    UserSession::setCheckIsUserLogin(true);
    QCoro::waitFor(TasbihManager::shared().startSync());
    if (!QCoro::waitFor(TasbihManager::shared().addTasbih(TasbihModel::create(QStringLiteral("From B"), 33, {}))))
        return 3;
    QuranFavoritesManager::shared().toggleFavorite(QStringLiteral("2"), 255);
    const QString favourite = QStringLiteral("quran_favorites/")
                              + QuranFavoritesManager::documentId(cloud.auth()->currentUser()->uid, QStringLiteral("2-255"));
    // toggleFavorite() is not awaited, so the cloud is polled until the document exists. Leaving
    // earlier could end the process before the verse is written.
    if (!waitUntil([&] { return QCoro::waitFor(cloud.documents()->get(favourite)).document.exists; }))
        return 4;
    return 0;
}
} // namespace

class TestCloudTwoDevices : public QObject
{
    Q_OBJECT

private slots:
    void whatOneDeviceAddsReachesTheOther();
};

void TestCloudTwoDevices::whatOneDeviceAddsReachesTheOther()
{
    QTemporaryDir shared;
    const QString file = shared.path() + QStringLiteral("/cloud.sqlite");
    TestDataDir dir;
    TestCloud cloud(file);
    QVERIFY(cloud.ok());
    // The account must exist before the second process starts, because that one only signs in.
    QVERIFY(!cloud.signUp(kEmail, kPassword).isEmpty());
    UserSession::setCheckIsUserLogin(true);
    TasbihManager::shared().reload();
    QuranFavoritesManager::shared().reload();
    QCoro::waitFor(TasbihManager::shared().startSync());
    // Makes sure the title is not here beforehand, so its later appearance can only come from the
    // other device.
    QVERIFY(!hasTitle(QStringLiteral("From B")));

    QProcess device;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The variable turns the same executable into the second device: main() sees it and runs
    // runSecondDevice() instead of the tests.
    env.insert(QStringLiteral("SUMAVEL_SECOND_DEVICE"), file);
    device.setProcessEnvironment(env);
    device.setProcessChannelMode(QProcess::ForwardedChannels);
    device.start(QCoreApplication::applicationFilePath(), {});
    // The counter shows here within 2 s of the other device writing it.
    QVERIFY(waitUntil([&] { return device.state() == QProcess::NotRunning; }, 60000));
    QCOMPARE(device.exitCode(), 0);
    QElapsedTimer sinceWrite;
    sinceWrite.start();
    // No sync is called here. The counter has to arrive by itself while waitUntil() waits, unlike
    // the verse below.
    QVERIFY(waitUntil([] { return hasTitle(QStringLiteral("From B")); }));
    qInfo() << "counter arrived" << sinceWrite.elapsed() << "ms after the other device finished";

    // The verse marked there is marked here after this device's next sync.
    QVERIFY(!QuranFavoritesManager::shared().isFavorite(QStringLiteral("2"), 255));
    QCoro::waitFor(QuranFavoritesManager::shared().sync());
    QVERIFY(QuranFavoritesManager::shared().isFavorite(QStringLiteral("2"), 255));
    TasbihManager::shared().reload();
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString file = qEnvironmentVariable("SUMAVEL_SECOND_DEVICE");
    // Checked before any test object is made, so the child neither runs the tests nor starts a
    // further process.
    if (!file.isEmpty())
        return runSecondDevice(file);
    TestCloudTwoDevices test;
    return QmlWarnings::exec(&test, argc, argv);
}

#include "tst_cloud_two_devices.moc"
