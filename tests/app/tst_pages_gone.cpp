// Every route of the exploring tests' table, opened above the home shell and
// left as a user at the keyboard would (Return answers a dialog on top, Back
// leaves the rest): once back on the home shell, the page and every object it
// made (counted through guarded pointers) are gone. A page that cannot be
// left, one pushed as an instance its stack does not own, or an object of the
// page handed to a longer-lived owner stays, and fails its row with what
// stayed.
#include "fakes/test_main.h"
#include "fakes/explore_routes.h"
#include "fakes/explore_world.h"
#include "fakes/quick_support.h"

#include "core/l10n.h"
#include "core/navigation/navigator.h"
#include "core/page_memory.h"
#include "platform/audio_player.h"

#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickView>
#include <QtTest>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The page and the objects it made: its QObject children and its items.
QList<QPointer<QObject>> madeBy(QQuickItem *page)
{
    QSet<QObject *> seen;
    QList<QPointer<QObject>> out;
    const auto add = [&](QObject *object) {
        if (object && !seen.contains(object)) {
            seen.insert(object);
            out.append(object);
        }
    };
    QList<QQuickItem *> items{page};
    while (!items.isEmpty()) {
        QQuickItem *item = items.takeLast();
        add(item);
        for (QObject *child : item->findChildren<QObject *>())
            add(child);
        items += item->childItems();
    }
    return out;
}

QStringList alive(const QList<QPointer<QObject>> &objects)
{
    QStringList out;
    for (const QPointer<QObject> &object : objects) {
        if (object)
            out << QString::fromLatin1(object->metaObject()->className()) + u" \""_s + object->objectName() + u'"';
    }
    return out;
}

QQuickItem *rootTop()
{
    QQuickItem *stack = Navigator::instance().rootStack();
    return stack ? stack->property("currentItem").value<QQuickItem *>() : nullptr;
}

} // namespace

class TestPagesGone : public QObject
{
    Q_OBJECT

private slots:
    void leftPageIsGone_data();
    void leftPageIsGone();
    void aPageItsStackDoesNotOwnStays();
    void pageOpenedAgainAfterReleaseLooksTheSame_data();
    void pageOpenedAgainAfterReleaseLooksTheSame();
    void cleanup();

private:
    bool open(const ExploreRoute *route);
    // Leaves every page above the home shell; false when one cannot be left.
    bool leave();

    std::unique_ptr<ExploreWorld> m_world;
    std::unique_ptr<QQuickView> m_view;
};

bool TestPagesGone::open(const ExploreRoute *route)
{
    m_world = std::make_unique<ExploreWorld>();
    if (!m_world->ready())
        return false;
    DesktopAudioPlayer::setOutputsForTesting(QList<QByteArray>{});
    m_view = std::make_unique<QQuickView>();
    const QString error = openRoute(*m_view, route);
    if (!error.isEmpty()) {
        qWarning("pages gone: %s", qPrintable(error));
        return false;
    }
    return waitForStill(m_view->contentItem());
}

bool TestPagesGone::leave()
{
    Navigator &navigator = Navigator::instance();
    for (int attempt = 0; attempt < 8; ++attempt) {
        if (!navigator.confirm() && !navigator.goBack())
            return true;
        QTest::qWait(50);
        waitForStill(m_view->contentItem());
        // Dialogs fade out after the answer.
        QTest::qWait(350);
    }
    return !navigator.confirm() && !navigator.goBack();
}

void TestPagesGone::leftPageIsGone_data()
{
    QTest::addColumn<int>("index");
    const QList<ExploreRoute> &routes = exploreRoutes();
    for (int i = 0; i < routes.size(); ++i)
        QTest::addRow("%s", qPrintable(appRouteName(routes[i].route))) << i;
}

void TestPagesGone::leftPageIsGone()
{
    QFETCH(int, index);
    QVERIFY(open(&exploreRoutes().at(index)));
    // Above the tabs, or in the first tab (the routes that keep the tab bar).
    QQuickItem *page = rootTop();
    if (page && page->objectName() == u"homeShell"_s)
        page = currentPageOf(m_view->contentItem(), u"tabNavigator0"_s);
    QVERIFY(page);
    const QPointer<QQuickItem> stack = Navigator::instance().nearestStack(page);
    QVERIFY(stack);
    QVERIFY2(stack->property("depth").toInt() > 1, "the route opened a page");
    // The page had its moment on screen (timers, first loads, pictures).
    QTest::qWait(300);
    const QList<QPointer<QObject>> made = madeBy(page);
    QVERIFY(leave());
    QVERIFY2(stack->property("depth").toInt() == 1, "back on the home shell");
    QTRY_VERIFY2_WITH_TIMEOUT(alive(made).isEmpty(), qPrintable(alive(made).mid(0, 8).join(u", "_s)), 30000);
}

// The check itself: an item pushed as an instance is popped but not
// destroyed by its stack, and is reported.
void TestPagesGone::aPageItsStackDoesNotOwnStays()
{
    QVERIFY(open(nullptr));
    QQmlComponent component(qmlEngine(Navigator::instance().rootStack()));
    component.setData("import QtQuick\nItem { objectName: \"ownedByTheTest\"; Item {} }", QUrl());
    std::unique_ptr<QQuickItem> instance(qobject_cast<QQuickItem *>(component.create()));
    QVERIFY(instance);
    QQmlEngine::setObjectOwnership(instance.get(), QQmlEngine::CppOwnership);
    QJSEngine *engine = qjsEngine(Navigator::instance().rootStack());
    QVERIFY(Navigator::instance().pushOnRoot(engine->toScriptValue(instance.get())));
    waitForStill(m_view->contentItem());
    QCOMPARE(rootTop(), instance.get());
    const QList<QPointer<QObject>> made = madeBy(instance.get());
    QVERIFY(leave());
    QCOMPARE(Navigator::instance().rootStack()->property("depth").toInt(), 1);
    // The page's own objects go; the two the test owns stay.
    QVERIFY(waitUntil([&] { return alive(made).size() <= 2; }));
    QCOMPARE(alive(made).size(), 2);
    QVERIFY(alive(made).first().contains(u"ownedByTheTest"_s));
}

// What a release drops (pictures, compiled types, font engines with their
// glyphs) is made anew for a page opened again: it looks as on its first
// visit, and the home shell left on screen meanwhile looks as before.
void TestPagesGone::pageOpenedAgainAfterReleaseLooksTheSame_data()
{
    QTest::addColumn<QString>("route");
    // Text in many sizes (fitted names, the Quran font) and in fallback families.
    QTest::newRow("namesOfAllah") << u"namesOfAllah"_s;
    QTest::newRow("islamicCalendar") << u"islamicCalendar"_s;
    QTest::newRow("settings") << u"settings"_s;
}

void TestPagesGone::pageOpenedAgainAfterReleaseLooksTheSame()
{
    QFETCH(QString, route);
    const auto entry = std::find_if(exploreRoutes().cbegin(), exploreRoutes().cend(),
                                    [&](const ExploreRoute &e) { return appRouteName(e.route) == route; });
    QVERIFY(entry != exploreRoutes().cend());
    QVERIFY(open(nullptr));
    const QImage shellBefore = m_view->grabWindow();
    QVERIFY(openRoute(m_view->contentItem(), entry->route, entry->args));
    QVERIFY(waitForStill(m_view->contentItem()));
    const QImage first = m_view->grabWindow();
    QVERIFY(first != shellBefore);
    QVERIFY(leave());
    QTest::qWait(300);
    QVERIFY(waitForStill(m_view->contentItem()));
    PageMemory::instance().release();
    m_view->contentItem()->update();
    QVERIFY(waitForStill(m_view->contentItem()));
    QCOMPARE(m_view->grabWindow(), shellBefore);
    QVERIFY(openRoute(m_view->contentItem(), entry->route, entry->args));
    QVERIFY(waitForStill(m_view->contentItem()));
    QCOMPARE(m_view->grabWindow(), first);
}

void TestPagesGone::cleanup()
{
    releaseView(m_view);
    DesktopAudioPlayer::setOutputsForTesting(std::nullopt);
    m_world.reset();
    L10n::instance().setLanguage(u"en"_s);
}

SUMAVEL_TEST_MAIN(TestPagesGone)
#include "tst_pages_gone.moc"
