// The desktop clipboard holds the exact text given, and the fake records
// every copy.
#include "fakes/test_main.h"
#include "fakes/fake_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QtTest>

using namespace Qt::StringLiterals;

// Checks that text put on the clipboard comes back unchanged, both through the app's Clipboard and
// through Qt's own, and that a FakeClipboard takes over only for its lifetime.
class TestClipboard : public QObject
{
    Q_OBJECT
private slots:
    void desktopKeepsTheTextUnchanged_data();
    void desktopKeepsTheTextUnchanged();
    void fakeReplacesTheDesktopWhileItLives();
};

void TestClipboard::desktopKeepsTheTextUnchanged_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("address") << u"https://en.wikipedia.org/wiki/Islamic%20New%20Year"_s;
    QTest::newRow("arabic and spaces") << u"  رأس السنة الهجرية \n"_s;
    // Copying nothing must replace the earlier text, not keep it.
    QTest::newRow("empty") << QString();
}

void TestClipboard::desktopKeepsTheTextUnchanged()
{
    QFETCH(QString, text);
    // A known text goes in first, so a setText() that did nothing would be noticed in each row.
    Clipboard::instance().setText(u"before"_s);
    Clipboard::instance().setText(text);
    QCOMPARE(Clipboard::instance().text(), text);
    QCOMPARE(QGuiApplication::clipboard()->text(), text);
}

void TestClipboard::fakeReplacesTheDesktopWhileItLives()
{
    QGuiApplication::clipboard()->setText(u"system"_s);
    {
        FakeClipboard fake;
        Clipboard::instance().setText(u"a"_s);
        Clipboard::instance().setText(u"b"_s);
        QCOMPARE(fake.copied, (QStringList{u"a"_s, u"b"_s}));
        // Neither copy may reach the system clipboard while the fake is installed.
        QCOMPARE(QGuiApplication::clipboard()->text(), u"system"_s);
    }
    // The fake's destructor has put the desktop clipboard back, with its old text.
    QCOMPARE(Clipboard::instance().text(), u"system"_s);
}

SUMAVEL_TEST_MAIN(TestClipboard)
#include "tst_clipboard.moc"
