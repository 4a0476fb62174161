/*
 * Builds one QML text item per data row inside a QQuickView and compares the whole list that
 * visibleTexts() finds under the view's content item with the one line expected. The rows pair a
 * text with what a reader sees of it: markup that is rendered loses its tags, while plain and
 * typed text keeps its signs.
 */
#include "fakes/test_main.h"

#include "base/quick/text_dump.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QtTest>
#include <memory>

using namespace Qt::StringLiterals;

// The dump of visible texts (--dump-texts) holds what the screen shows.
class TestTextDump : public QObject
{
    Q_OBJECT
private slots:
    void markupIsShownAsItsLetters_data();
    void markupIsShownAsItsLetters();
};

void TestTextDump::markupIsShownAsItsLetters_data()
{
    QTest::addColumn<QString>("item");  // one text item, in QML
    QTest::addColumn<QString>("shown"); // its line of the dump
    // No textFormat is set, so Text itself has to detect the markup; the other Text rows name
    // their format.
    QTest::newRow("detected markup") << uR"(Text { text: "<span style=\"font-weight:500\">Log in!</span> to save" })"_s
                                     << u"Log in! to save"_s;
    QTest::newRow("styled text") << uR"(Text { text: "<b>Log in</b> to save"; textFormat: Text.StyledText })"_s
                                 << u"Log in to save"_s;
    QTest::newRow("rich text") << uR"(Text { text: "Zakat &amp; Sadaqah"; textFormat: Text.RichText })"_s
                               << u"Zakat & Sadaqah"_s;
    QTest::newRow("plain text keeps its signs") << uR"(Text { text: "<b> is bold"; textFormat: Text.PlainText })"_s
                                                << u"<b> is bold"_s;
    QTest::newRow("typed text") << uR"(TextInput { text: "<i>typed</i>" })"_s << u"<i>typed</i>"_s;
}

void TestTextDump::markupIsShownAsItsLetters()
{
    QFETCH(QString, item);
    QFETCH(QString, shown);
    QQuickView view;
    view.resize(390, 200);
    QQmlComponent component(view.engine());
    component.setData(u"import QtQuick\nItem { width: 390; height: 200\n%1 }"_s.arg(item).toUtf8(), QUrl());
    // Setting the parent item below places root in the scene but does not hand over ownership, so
    // this pointer frees it, before the component and the view declared above.
    std::unique_ptr<QQuickItem> root(qobject_cast<QQuickItem *>(component.create()));
    QVERIFY2(root, qPrintable(component.errorString()));
    root->setParentItem(view.contentItem());
    QCOMPARE(visibleTexts(view.contentItem()), QStringList{shown});
}

SUMAVEL_TEST_MAIN(TestTextDump)
#include "tst_text_dump.moc"
