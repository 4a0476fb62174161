// The process-wide progress box: one at a time over the window, touches
// pass through, an error box goes after 2.5 s unless a newer box replaced
// it, and dismiss is harmless when nothing shows.
#include "fakes/test_main.h"
#include "fakes/quick_support.h"
#include "fakes/test_support.h"

#include "core/progress_hud.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickView>
#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestProgressHud : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void showPutsOneSpinnerOverTheWindow();
    void touchesReachTheScreenBelow();
    void errorBoxGoesAfterItsTime();
    void newerBoxOutlivesTheErrorTimer();
    void dismissWithNothingShownDoesNothing();
    void noWindowNoBox();

private:
    QQuickItem *screen() const { return m_view->rootObject(); }
    QList<QQuickItem *> boxes() const;

    QTemporaryDir m_dir;
    std::unique_ptr<QQuickView> m_view;
};

void TestProgressHud::init()
{
    m_view = std::make_unique<QQuickView>();
    m_view->engine()->addImportPath(u"qrc:/qt/qml"_s);
    m_view->setResizeMode(QQuickView::SizeRootObjectToView);
    m_view->resize(390, 844);
    QFile file(m_dir.filePath(u"Screen.qml"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("import QtQuick\nItem {\n    property int taps: 0\n"
               "    MouseArea { anchors.fill: parent; onClicked: parent.taps++ }\n}\n");
    file.close();
    m_view->setSource(QUrl::fromLocalFile(file.fileName()));
    QVERIFY2(m_view->status() == QQuickView::Ready, qPrintable(m_view->errors().value(0).toString()));
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
}

void TestProgressHud::cleanup()
{
    ProgressHud::dismiss();
    releaseView(m_view);
}

QList<QQuickItem *> TestProgressHud::boxes() const
{
    QList<QQuickItem *> found;
    collect(m_view->contentItem(), u"hudBox"_s, &found);
    return found;
}

void TestProgressHud::showPutsOneSpinnerOverTheWindow()
{
    ProgressHud::show(screen());
    ProgressHud::show(screen()); // replaces, never stacks
    QCOMPARE(boxes().size(), 1);
    QVERIFY(findItem(m_view->contentItem(), u"hudSpinner"_s));
    QVERIFY(!findItem(m_view->contentItem(), u"hudErrorIcon"_s));
    QVERIFY(!findShown(m_view->contentItem(), u"hudText"_s));
    QQuickItem *box = boxes().first();
    QCOMPARE(box->width(), 100.0);
    QCOMPARE(box->height(), 100.0);
    const QPointF centre = box->mapToScene({50, 50});
    QCOMPARE(centre, QPointF(195, 422));
    QCOMPARE(box->property("color").value<QColor>().rgba(), qRgba(0xF0, 0xF0, 0xF0, 242)); // 95 %
    QVERIFY(!ProgressHud::errorTimerActive());
}

void TestProgressHud::touchesReachTheScreenBelow()
{
    ProgressHud::show(screen());
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, QPoint(195, 422)); // on the box itself
    QCOMPARE(screen()->property("taps").toInt(), 1);
}

void TestProgressHud::errorBoxGoesAfterItsTime()
{
    ProgressHud::showError(screen());
    QVERIFY(findItem(m_view->contentItem(), u"hudErrorIcon"_s));
    QQuickItem *text = findShown(m_view->contentItem(), u"hudText"_s);
    QVERIFY(text);
    QCOMPARE(text->property("text").toString(), u"Something went wrong"_s);
    QVERIFY(ProgressHud::errorTimerActive());
    QVERIFY(ProgressHud::isShowing());
    QVERIFY(waitUntil([] { return !ProgressHud::isShowing(); }));
    QVERIFY(boxes().isEmpty());
}

void TestProgressHud::newerBoxOutlivesTheErrorTimer()
{
    ProgressHud::showError(screen());
    QTest::qWait(500);
    ProgressHud::show(screen());
    QTest::qWait(int(ProgressHud::kErrorDuration.count()) + 300); // past the first box's time
    QCOMPARE(boxes().size(), 1);
    QVERIFY(findItem(m_view->contentItem(), u"hudSpinner"_s));
}

void TestProgressHud::dismissWithNothingShownDoesNothing()
{
    QSignalSpy changed(&ProgressHud::instance(), &ProgressHud::showingChanged);
    ProgressHud::dismiss();
    ProgressHud::dismiss();
    QCOMPARE(changed.size(), 0);
    ProgressHud::show(screen());
    ProgressHud::dismiss();
    QVERIFY(boxes().isEmpty());
    QVERIFY(!ProgressHud::isShowing());
}

void TestProgressHud::noWindowNoBox()
{
    QQmlComponent component(m_view->engine());
    component.setData("import QtQuick\nItem {}", {});
    std::unique_ptr<QObject> loose(component.create());
    ProgressHud::show(qobject_cast<QQuickItem *>(loose.get()));
    ProgressHud::showError(nullptr);
    QVERIFY(!ProgressHud::isShowing());
    QVERIFY(!ProgressHud::errorTimerActive());
}

SUMAVEL_TEST_MAIN(TestProgressHud)
#include "tst_progress_hud.moc"
