// Hand-overs (a later launch's route, a notification tap, a quick action)
// shown on a real StackView: many of them in turn keep the stack at one
// page above the root; a page already open is gone back to, with the pages
// above it closed; a page that cannot be left is never closed for one.
#include "fakes/test_main.h"
#include "core/navigation/navigator.h"

#include <QFile>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

class TestNavigatorHandover : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void handOversInTurnDoNotPileUp_data();
    void handOversInTurnDoNotPileUp();
    void aPageAlreadyOpenIsGoneBackTo();
    void aPageThatCannotBeLeftStays();

private:
    QUrl page(const QString &name, const QString &extra = {});
    QQuickItem *stack() const { return Navigator::instance().rootStack(); }
    int depth() const { return stack()->property("depth").toInt(); }
    QQuickItem *top() const { return stack()->property("currentItem").value<QQuickItem *>(); }
    QString topName() const { return top() ? top()->objectName() : QString(); }
    QStringList names() const;

    QTemporaryDir m_dir;
    std::unique_ptr<QQuickView> m_view;
};

QUrl TestNavigatorHandover::page(const QString &name, const QString &extra)
{
    const QString path = m_dir.filePath(name + u".qml"_s);
    QFile file(path);
    if (!file.exists() && file.open(QIODevice::WriteOnly))
        file.write(u"import QtQuick\nItem { objectName: \"%1\"; property int shown: 0; %2 Repeater { model: 50; Item {} } }\n"_s
                       .arg(name, extra)
                       .toUtf8());
    return QUrl::fromLocalFile(path);
}

QStringList TestNavigatorHandover::names() const
{
    QStringList out;
    for (int index = 0; index < depth(); ++index) {
        QJSEngine *engine = qjsEngine(stack());
        const QJSValue self = engine->toScriptValue(static_cast<QObject *>(stack()));
        QObject *object = self.property(u"get"_s).callWithInstance(self, {index}).toQObject();
        out << (object ? object->objectName() : u"?"_s);
    }
    return out;
}

void TestNavigatorHandover::init()
{
    QFile root(m_dir.filePath(u"root.qml"_s));
    QVERIFY(root.open(QIODevice::WriteOnly));
    root.write("import QtQuick\nimport QtQuick.Controls\n"
               "StackView { width: 200; height: 300; initialItem: Item { objectName: \"home\" } }\n");
    root.close();
    m_view = std::make_unique<QQuickView>();
    m_view->setSource(QUrl::fromLocalFile(root.fileName()));
    QCOMPARE(m_view->status(), QQuickView::Ready);
    Navigator::instance().setRootStack(m_view->rootObject());
    QCOMPARE(depth(), 1);
}

void TestNavigatorHandover::cleanup()
{
    Navigator::instance().setRootStack(nullptr);
    m_view.reset();
}

void TestNavigatorHandover::handOversInTurnDoNotPileUp_data()
{
    QTest::addColumn<QStringList>("routes");
    QTest::newRow("two in turn") << QStringList{u"info"_s, u"settings"_s};
    QTest::newRow("three in turn") << QStringList{u"info"_s, u"settings"_s, u"qibla"_s};
    QTest::newRow("the same again") << QStringList{u"info"_s};
}

void TestNavigatorHandover::handOversInTurnDoNotPileUp()
{
    QFETCH(QStringList, routes);
    QList<QPointer<QQuickItem>> gone;
    for (int n = 0; n < 60; ++n) {
        const QString name = routes[n % routes.size()];
        QVERIFY(Navigator::instance().showHandedOver({{page(name), {{u"shown"_s, n}}}}));
        QCOMPARE(names(), (QStringList{u"home"_s, name}));
        QCOMPARE(top()->property("shown").toInt(), n); // shown anew, with what was asked
        gone << top();
    }
    // The pages given way to are released, not kept.
    gone.removeLast();
    QTRY_VERIFY(std::all_of(gone.begin(), gone.end(), [](const QPointer<QQuickItem> &item) { return item.isNull(); }));
}

void TestNavigatorHandover::aPageAlreadyOpenIsGoneBackTo()
{
    Navigator &navigator = Navigator::instance();
    // The user went on from a handed-over page; a hand-over of it comes
    // back to it, those above it closed.
    navigator.showHandedOver({{page(u"info"_s), {}}});
    navigator.pushPageOnRoot(page(u"detail"_s), {}, false);
    navigator.pushPageOnRoot(page(u"more"_s), {}, false);
    QCOMPARE(names(), (QStringList{u"home"_s, u"info"_s, u"detail"_s, u"more"_s}));
    navigator.showHandedOver({{page(u"detail"_s), {{u"shown"_s, 7}}}});
    QCOMPARE(names(), (QStringList{u"home"_s, u"info"_s, u"detail"_s}));
    QCOMPARE(top()->property("shown").toInt(), 7);
    // Another route replaces what the hand-overs opened, and what is above.
    navigator.showHandedOver({{page(u"settings"_s), {}}});
    QCOMPARE(names(), (QStringList{u"home"_s, u"settings"_s}));
    // A page with the one it goes over (a reader over its chapter list).
    navigator.showHandedOver({{page(u"chapters"_s), {}}, {page(u"reader"_s), {}}});
    QCOMPARE(names(), (QStringList{u"home"_s, u"chapters"_s, u"reader"_s}));
    navigator.showHandedOver({{page(u"chapters"_s), {}}, {page(u"reader"_s), {{u"shown"_s, 3}}}});
    QCOMPARE(names(), (QStringList{u"home"_s, u"chapters"_s, u"reader"_s}));
    QCOMPARE(top()->property("shown").toInt(), 3);
}

void TestNavigatorHandover::aPageThatCannotBeLeftStays()
{
    Navigator &navigator = Navigator::instance();
    navigator.showHandedOver({{page(u"info"_s), {}}});
    navigator.pushPageOnRoot(page(u"update"_s, u"property bool canLeave: false;"_s), {}, false);
    navigator.showHandedOver({{page(u"settings"_s), {}}});
    QCOMPARE(names(), (QStringList{u"home"_s, u"info"_s, u"update"_s, u"settings"_s}));
    // Above it, hand-overs take each other's place as before.
    navigator.showHandedOver({{page(u"info"_s), {}}});
    QCOMPARE(names(), (QStringList{u"home"_s, u"info"_s, u"update"_s, u"info"_s}));
}

SUMAVEL_TEST_MAIN(TestNavigatorHandover)
#include "tst_navigator_handover.moc"
