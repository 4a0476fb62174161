// The tasbih list appearing on a machine with no network: with the embedded
// store (a file here) it syncs and lists the account's counters without
// "No Internet Connection"; with a hosted backend it shows the notice and
// does not sync.
#include "fakes/test_main.h"
#include "fakes/fake_cloud.h"
#include "fakes/log_capture.h"
#include "fakes/quick_support.h"
#include "fakes/test_support.h"

#include "core/network_guard.h"
#include "features/tools/tasbih/tasbih_screen_state.h"
#include "features/tools/tools_hud.h"
#include "platform/cloud/rest_cloud_auth.h"
#include "platform/cloud/rest_cloud_documents.h"
#include "platform/cloud/rest_cloud_files.h"
#include "services/tasbih_manager.h"
#include "services/user_session.h"

#include <QFile>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QQuickItem>
#include <QQuickView>
#include <QtTest>
#include <qcoro/qcorotask.h>

using namespace Qt::StringLiterals;

// Runs the list page's start twice while the network probe answers false: over a TestCloud that
// already holds one counter, and over the REST classes. The counter can travel only from the cloud
// document through the page's sync into TasbihManager, and the captured log and the hud text tell
// which way the page went. The hud, the login flag, the network check and the cloud are shared by
// the whole process, so they are put back at the end.
class TestTasbihOffline : public QObject
{
    Q_OBJECT

private slots:
    void appearingOfflineSyncsOnlyALocalStore_data();
    void appearingOfflineSyncsOnlyALocalStore();
};

void TestTasbihOffline::appearingOfflineSyncsOnlyALocalStore_data()
{
    QTest::addColumn<bool>("embedded");
    QTest::newRow("embedded store") << true;
    QTest::newRow("hosted backend") << false;
}

void TestTasbihOffline::appearingOfflineSyncsOnlyALocalStore()
{
    QFETCH(bool, embedded);
    TestDataDir data;
    // The manager is shared by both rows, so it reads its list again once this row's data
    // directory is in place.
    TasbihManager::shared().reload();
    std::unique_ptr<TestCloud> cloud;
    if (embedded) {
        cloud = std::make_unique<TestCloud>();
        const QString uid = cloud->signUp(u"offline@example.com"_s);
        // Written straight to the cloud and not through TasbihManager, so the title can reach the
        // list only by a sync. The document carries the uid of the account just signed up, and an
        // empty string back means the write went through.
        QCOMPARE(QCoro::waitFor(cloud->documents()->set(
                     u"tasbih_data/from-another-device"_s,
                     {{u"id"_s, u"from-another-device"_s}, {u"userID"_s, uid}, {u"title"_s, u"Subhan Allah"_s},
                      {u"target"_s, 33}, {u"currentCount"_s, 5}, {u"round"_s, 1}, {u"createdAt"_s, 1.0}})),
                 QString());
    } else {
        RestCloudConfig config;
        config.project = u"demo-sumavel"_s;
        config.apiKey = u"fake-api-key"_s;
        config.bucket = u"demo-sumavel.appspot.com"_s;
        config.authUrl = QUrl(u"http://127.0.0.1:9/identitytoolkit.googleapis.com/v1"_s);
        config.firestoreUrl = QUrl(u"http://127.0.0.1:9/v1"_s);
        config.storageUrl = QUrl(u"http://127.0.0.1:9/v0"_s);
        // The documents and files objects both take this auth object, so it has to be made first.
        auto *auth = new RestCloudAuth(config);
        Cloud::install(auth, new RestCloudDocuments(config, auth), new RestCloudFiles(config, auth));
    }
    // Set for both rows, so the hosted row is turned away for lack of a network and not for lack
    // of a sign-in.
    UserSession::setCheckIsUserLogin(true);
    NetworkGuard::setCheck([]() -> QCoro::Task<bool> { co_return false; });

    QQuickView view;
    view.engine()->addImportPath(u"qrc:/qt/qml"_s);
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(390, 844);
    QTemporaryDir folder;
    QFile screen(folder.filePath(u"Screen.qml"_s));
    QVERIFY(screen.open(QIODevice::WriteOnly));
    screen.write("import QtQuick\nItem {}\n");
    screen.close();
    view.setSource(QUrl::fromLocalFile(screen.fileName()));
    QVERIFY(view.status() == QQuickView::Ready);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    // Made before start(), so that lines logged while the page starts are caught too.
    LogCapture log;
    TasbihScreenState state;
    state.setProperty("screen", QVariant::fromValue(view.rootObject()));
    state.start();
    QString shown;
    // Either outcome ends the wait, so a wrong one is reported by the checks below and not as a
    // timeout.
    QVERIFY(waitUntil([&] {
        if (QQuickItem *text = findItem(view.contentItem(), u"toolsHudText"_s))
            shown = text->property("text").toString();
        return !log.lines().filter(u"Initial sync complete"_s).isEmpty() || shown == u"No Internet Connection"_s;
    }));
    // Leaves time for a late notice or a second sync; the text is then read again, because shown
    // may be out of date.
    QTest::qWait(50);
    if (QQuickItem *text = findItem(view.contentItem(), u"toolsHudText"_s))
        shown = text->property("text").toString();
    if (embedded) {
        QVERIFY2(shown != u"No Internet Connection"_s, qPrintable(shown));
        QCOMPARE(log.lines().filter(u"Initial sync complete"_s).size(), 1);
        QStringList titles;
        for (const TasbihModel &model : TasbihManager::shared().tasbihs())
            titles << model.title;
        QVERIFY2(titles.contains(u"Subhan Allah"_s), qPrintable(titles.join(u", "_s)));
    } else {
        QCOMPARE(shown, u"No Internet Connection"_s);
        // The first message of a sync is looked for, so one that began and failed would count as
        // well.
        QVERIFY(log.lines().filter(u"Initializing sync"_s).isEmpty());
    }
    ToolsHud::dismiss();
    UserSession::setCheckIsUserLogin(false);
    NetworkGuard::setCheck({});
    // In the hosted row this pointer is null and the reset does nothing; the backend installed by
    // hand is left to shutdown().
    cloud.reset();
    Cloud::shutdown();
}

SUMAVEL_TEST_MAIN(TestTasbihOffline)
#include "tst_tasbih_offline.moc"
