#include "fakes/test_main.h"
#include "app/app_main.h"
#include "app/app_root.h"
#include "core/l10n.h"
#include "core/prefs.h"
#include "fakes/fake_clock.h"
#include "fakes/fake_host_channels.h"
#include "fakes/test_support.h"
#include "fakes/quick_support.h"
#include "services/notification_service.h"

#include <QPointer>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QtTest>

// The root application shown in a window: splash first, a rebuild on a
// language or theme change that lands on the home shell, mirrored layout
// for right-to-left languages.
class TestRoot : public QObject
{
    Q_OBJECT
private slots:
    void rebuildsOnLanguageAndThemeAndMirrorsRightToLeft();
    void orientationsFollowTheSplitView_data();
    void orientationsFollowTheSplitView();
};

void TestRoot::orientationsFollowTheSplitView_data()
{
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<int>("allowed");
    const int portrait = AppOrientation::PortraitUp;
    const int all = AppOrientation::PortraitUp | AppOrientation::LandscapeLeft | AppOrientation::LandscapeRight;
    QTest::newRow("phone") << QSizeF(390, 844) << portrait;
    QTest::newRow("split view") << QSizeF(700, 1000) << all;
    QTest::newRow("split view, landscape") << QSizeF(1000, 640) << all;
    QTest::newRow("full tablet") << QSizeF(1024, 1366) << portrait;
}

void TestRoot::orientationsFollowTheSplitView()
{
    QFETCH(QSizeF, size);
    QFETCH(int, allowed);
    OrientationPolicy::reset();
    OrientationPolicy::screenSizeChanged(QSizeF(390, 844));
    OrientationPolicy::screenSizeChanged(size);
    QCOMPARE(AppOrientation::allowed(), allowed);
}

namespace {
// The whole screen tree below the root; replaced on every rebuild.
QQuickItem *page(QQuickView &view)
{
    return findItem(view.rootObject(), QStringLiteral("rootTree"));
}
// The page the root navigator shows at its bottom.
QString pageName(QQuickView &view)
{
    QQuickItem *stack = findItem(page(view), QStringLiteral("rootNavigator"));
    if (!stack)
        return {};
    auto *item = stack->property("currentItem").value<QQuickItem *>();
    return item ? item->objectName() : QString();
}
} // namespace

void TestRoot::rebuildsOnLanguageAndThemeAndMirrorsRightToLeft()
{
    TestDataDir dir;
    FakeClock clock;
    FakeHostChannels channels;
    QQuickView view;
    view.resize(390, 844);
    // The notification jobs start-up queues (the first schedule, the verse
    // of the day) wait for the first frame: the splash does not need them.
    QSignalSpy jobsDone(&NotificationQueueSignals::instance(), &NotificationQueueSignals::jobDone);
    QCoro::waitFor(AppMain::main(&view));
    QVERIFY(view.rootObject());
    QCOMPARE(view.rootObject()->objectName(), QStringLiteral("sumavelApp"));
    QVERIFY(view.errors().isEmpty());
    // The splash is first; it stays two seconds, which a busy machine can
    // spend before the first frame, so it is looked for before that.
    QCOMPARE(pageName(view), QStringLiteral("splashScreen"));
    QTest::qWait(100);
    QCOMPARE(jobsDone.size(), 0);
    view.show();
    QTRY_VERIFY_WITH_TIMEOUT(jobsDone.size() >= 2, 30000);

    // The home shell marks itself shown; only a rebuild lands there.
    QPointer<QQuickItem> before = page(view);
    AppRoot::instance().setHomeShown(true);
    QCOMPARE(page(view), before.data());

    L10n::instance().setLanguage(QStringLiteral("ar"));
    QTRY_VERIFY(before.isNull()); // the whole tree was replaced
    QCOMPARE(pageName(view), QStringLiteral("homeShell"));
    QVERIFY(AppRoot::instance().isRTL());
    QCOMPARE(AppRoot::instance().rootKey(), QStringLiteral("ar-ThemeColor14"));
    QVERIFY(view.rootObject()->property("mirrored").toBool());

    before = page(view);
    Prefs::instance().setThemeColorName(QStringLiteral("ThemeColor3"));
    QTRY_VERIFY(before.isNull());
    QCOMPARE(AppRoot::instance().rootKey(), QStringLiteral("ar-ThemeColor3"));

    L10n::instance().setLanguage(QStringLiteral("en"));
    QTRY_VERIFY(!view.rootObject()->property("mirrored").toBool());
}

SUMAVEL_TEST_MAIN(TestRoot)
#include "tst_root.moc"
