// The desktop web view for real: each page is shown by a process of its own
// (sumavel-webpage, Qt WebView over QtWebEngine) and drawn in the app's item.
// Pages of a local server are shown, followed by a finger and gone back
// from; a killed or misbehaving page process is reported once and leaves
// the app running, says that the page stopped, and Try Again or a reload
// starts a new process that loads the page again; a page that goes ends its
// process; and the app's own process never maps the web engine.
#include "core/l10n.h"
#include "fakes/log_capture.h"
#include "fakes/test_main.h"
#include "platform/web_page_channel.h"
#include "platform/web_view.h"

#include <QDir>
#include <QFile>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QPointingDevice>
#include <QProcess>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <algorithm>
#include <cerrno>
#include <sys/resource.h>

#include <csignal>
#include <memory>

using namespace Qt::StringLiterals;
namespace Channel = WebPageChannel;

namespace {
// The first page: a green page with a red link in its top-left corner,
// dark red under the pointer.
constexpr auto kPage = R"(<html><style>a:hover { background:#601010 !important }</style>
<body style="margin:0; background:#2e8b57">
<a href="/next.html" style="position:absolute; left:0; top:0; width:200px; height:100px; background:#c02020">Next</a>
</body></html>)";
constexpr auto kNext = R"(<html><body style="margin:0; background:#1e40c0">Next</body></html>)";
// A form of one field across the page's top: green under the pointer,
// red while it has the focus.
constexpr auto kForm = R"(<html><style>input:hover { background:#2e8b57 } input:focus { background:#c02020 }</style>
<body style="margin:0; background:#1e40c0"><form action="/sent.html">
<input name="q" style="position:absolute; left:0; top:0; width:300px; height:60px">
</form></body></html>)";
const QColor kGreen(0x2e, 0x8b, 0x57);
const QColor kRed(0xc0, 0x20, 0x20);
const QColor kBlue(0x1e, 0x40, 0xc0);
const QColor kDarkRed(0x60, 0x10, 0x10);

// The processes of sumavel-webpage this test started.
QList<qint64> pageProcesses()
{
    QList<qint64> found;
    const QByteArray self = QByteArray::number(QCoreApplication::applicationPid());
    const QStringList entries = QDir(u"/proc"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        QFile stat(u"/proc/%1/stat"_s.arg(entry));
        if (!number || !stat.open(QIODevice::ReadOnly))
            continue;
        // pid (name) state parent ...
        const QByteArray text = stat.readAll();
        const qsizetype open = text.indexOf('(');
        const qsizetype close = text.lastIndexOf(')');
        const QList<QByteArray> rest = text.mid(close + 2).split(' ');
        if (text.mid(open + 1, close - open - 1) == "sumavel-webpage" && rest.value(1) == self)
            found.append(pid);
    }
    return found;
}

QStringList webViewsLines(const LogCapture &log)
{
    return log.lines().filter(QRegularExpression(u"^WebViews:"_s));
}

bool near(QColor a, QColor b)
{
    return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue()) < 12;
}

// Octal escapes for printf(1) of the bytes.
QByteArray printfEscaped(const QByteArray &bytes)
{
    QByteArray out;
    for (char byte : bytes)
        out += '\\' + QByteArray::number(quint8(byte), 8).rightJustified(3, '0');
    return out;
}
} // namespace

class TestWebEnginePage : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void showsAPageAndFollowsATappedLink();
    void typesIntoAFieldOfThePage();
    void aKilledPageProcessIsReportedOnce();
    void aKilledPageProcessStartsAnew_data();
    void aKilledPageProcessStartsAnew();
    void aPageThatGoesEndsItsProcess();
    void thePageProcessStandsBackForTheApp();
    void aPageProcessThatCannotStartIsReportedOnce();
    void malformedEventsStopThePage_data();
    void malformedEventsStopThePage();
    void malformedCommandsEndThePageProcess_data();
    void malformedCommandsEndThePageProcess();
    void theAppNeverMapsTheWebEngine();

private:
    // A window of 390 x 600 points showing AppWebView.
    std::unique_ptr<QQuickView> showView(const QString &qml = {});
    WebViewSurface *surfaceOf(QQuickView &view)
    {
        return view.rootObject()->findChild<WebViewSurface *>(u"webViewSurface"_s);
    }
    QColor shownAt(QQuickView &view, QPoint at) { return view.grabWindow().pixelColor(at); }
    bool hoverUntil(QQuickView &view, QPoint at, QColor colour);
    QUrl address(const QString &path) const { return QUrl(u"http://127.0.0.1:%1%2"_s.arg(m_port).arg(path)); }

    QHttpServer m_server;
    quint16 m_port = 0;
    QTemporaryDir m_dir;
    QString m_qml;
    // AppWebView with its Try Again panel.
    QString m_retryQml;
    int m_pageRequests = 0;
};

void TestWebEnginePage::initTestCase()
{
    m_server.route(u"/page.html"_s, [this] {
        ++m_pageRequests;
        return QHttpServerResponse("text/html", QByteArray(kPage));
    });
    m_server.route(u"/next.html"_s, [] { return QHttpServerResponse("text/html", QByteArray(kNext)); });
    m_server.route(u"/form.html"_s, [] { return QHttpServerResponse("text/html", QByteArray(kForm)); });
    m_server.route(u"/sent.html"_s, [] { return QHttpServerResponse("text/html", QByteArray(kNext)); });
    m_port = m_server.listen(QHostAddress::LocalHost);
    QVERIFY(m_port);
    m_qml = m_dir.filePath(u"page.qml"_s);
    QFile qml(m_qml);
    QVERIFY(qml.open(QIODevice::WriteOnly));
    qml.write("import QtQuick\nimport Sumavel\n"
              "Item { width: 390; height: 600\n AppWebView { anchors.fill: parent } }\n");
    qml.close();
    m_retryQml = m_dir.filePath(u"retry.qml"_s);
    QFile retry(m_retryQml);
    QVERIFY(retry.open(QIODevice::WriteOnly));
    retry.write("import QtQuick\nimport Sumavel\n"
                "Item { width: 390; height: 600\n AppWebView { anchors.fill: parent; retryOnFailure: true } }\n");
    QVERIFY(QFileInfo::exists(QCoreApplication::applicationDirPath() + u"/sumavel-webpage"_s));
}

std::unique_ptr<QQuickView> TestWebEnginePage::showView(const QString &qml)
{
    auto view = std::make_unique<QQuickView>();
    view->engine()->addImportPath(u"qrc:/qt/qml"_s);
    view->setSource(QUrl::fromLocalFile(qml.isEmpty() ? m_qml : qml));
    if (view->status() != QQuickView::Ready)
        return nullptr;
    view->show();
    if (!QTest::qWaitForWindowExposed(view.get()))
        return nullptr;
    return view;
}

// The mouse over the point until the page shows the colour there: a page
// just shown takes no input for a moment.
bool TestWebEnginePage::hoverUntil(QQuickView &view, QPoint at, QColor colour)
{
    for (int step = 0; step < 300; ++step) {
        QTest::mouseMove(&view, at + QPoint(step % 2, 0));
        QTest::qWait(50);
        if (near(shownAt(view, at), colour))
            return true;
    }
    return false;
}

void TestWebEnginePage::showsAPageAndFollowsATappedLink()
{
    const auto view = showView();
    QVERIFY(view);
    WebViewSurface *surface = surfaceOf(*view);
    QVERIFY(surface && surface->available());
    QSignalSpy started(surface, &WebViewSurface::pageStarted);
    QSignalSpy finished(surface, &WebViewSurface::pageFinished);
    QSignalSpy failed(surface, &WebViewSurface::resourceFailed);

    surface->setUrl(address(u"/page.html"_s));
    QTRY_VERIFY_WITH_TIMEOUT(finished.size() + failed.size() > 0, 30000);
    QCOMPARE(failed.size(), 0);
    QCOMPARE(finished.first().first().toUrl(), address(u"/page.html"_s));
    QVERIFY(!surface->canGoBack());
    // The page's own colours, drawn by its process, in the app's window.
    QTRY_VERIFY_WITH_TIMEOUT(near(shownAt(*view, {300, 400}), kGreen), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(near(shownAt(*view, {100, 50}), kRed), 10000);

    // The pointer over the link, then a finger on it, through the app's item.
    QVERIFY(hoverUntil(*view, {100, 50}, kDarkRed));
    started.clear();
    finished.clear();
    QPointingDevice *finger = QTest::createTouchDevice();
    QTest::touchEvent(view.get(), finger).press(0, {100, 50}, view.get());
    QTest::touchEvent(view.get(), finger).release(0, {100, 50}, view.get());
    QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), 30000);
    QCOMPARE(started.first().first().toUrl(), address(u"/next.html"_s));
    QCOMPARE(finished.first().first().toUrl(), address(u"/next.html"_s));
    QVERIFY(surface->canGoBack());
    QVERIFY(!surface->canGoForward());
    QTRY_VERIFY_WITH_TIMEOUT(near(shownAt(*view, {100, 50}), kBlue), 10000);

    finished.clear();
    surface->goBack();
    QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), 30000);
    QCOMPARE(finished.first().first().toUrl(), address(u"/page.html"_s));
    QVERIFY(!surface->canGoBack());
    QVERIFY(surface->canGoForward());
    QTRY_VERIFY_WITH_TIMEOUT(near(shownAt(*view, {100, 50}), kRed), 10000);
    QCOMPARE(failed.size(), 0);
}

void TestWebEnginePage::typesIntoAFieldOfThePage()
{
    const auto view = showView();
    QVERIFY(view);
    WebViewSurface *surface = surfaceOf(*view);
    QSignalSpy started(surface, &WebViewSurface::pageStarted);
    QSignalSpy finished(surface, &WebViewSurface::pageFinished);
    surface->setUrl(address(u"/form.html"_s));
    QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(near(shownAt(*view, {300, 400}), kBlue), 10000);

    // The pointer over the field, a click in it, the keys of a word and
    // Return send the form.
    QVERIFY(hoverUntil(*view, {100, 30}, kGreen));
    started.clear();
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, {100, 30});
    QTRY_VERIFY_WITH_TIMEOUT(near(shownAt(*view, {280, 50}), kRed), 10000);
    for (char key : QByteArray("salam"))
        QTest::keyClick(view.get(), key);
    QTest::keyClick(view.get(), Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(!started.isEmpty(), 30000);
    QCOMPARE(started.first().first().toUrl(), address(u"/sent.html?q=salam"_s));
}

void TestWebEnginePage::aKilledPageProcessIsReportedOnce()
{
    LogCapture log;
    const auto view = showView();
    QVERIFY(view);
    WebViewSurface *surface = surfaceOf(*view);
    QSignalSpy finished(surface, &WebViewSurface::pageFinished);
    QSignalSpy failed(surface, &WebViewSurface::resourceFailed);
    surface->setUrl(address(u"/page.html"_s));
    QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(near(shownAt(*view, {300, 400}), kGreen), 10000);
    const QList<qint64> processes = pageProcesses();
    QCOMPARE(processes.size(), 1);

    QCOMPARE(::kill(pid_t(processes.first()), SIGKILL), 0);
    QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, 10000);
    QCOMPARE(failed.first().first().toUrl(), address(u"/page.html"_s));
    QTRY_VERIFY(pageProcesses().isEmpty());
    QVERIFY(surface->failed());
    QVERIFY(surface->stopped());
    // The app runs on: the view shows nothing, input goes nowhere.
    QTRY_VERIFY(!near(shownAt(*view, {300, 400}), kGreen));
    surface->goBack();
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, {100, 50});
    QTest::qWait(300);
    QCOMPARE(failed.size(), 1);
    QCOMPARE(webViewsLines(log), QStringList{u"WebViews: the page process was ended by signal 9"_s});
    QVERIFY(pageProcesses().isEmpty());
}

void TestWebEnginePage::aKilledPageProcessStartsAnew_data()
{
    QTest::addColumn<bool>("tapTryAgain"); // else the page's reload
    QTest::newRow("Try Again") << true;
    QTest::newRow("reload") << false;
}

// The page's process killed under a shown page: the page says it stopped
// (not the connection), and Try Again or a reload starts a new process that
// asks the server for the page again and shows it.
void TestWebEnginePage::aKilledPageProcessStartsAnew()
{
    QFETCH(bool, tapTryAgain);
    LogCapture log;
    const auto view = showView(m_retryQml);
    QVERIFY(view);
    WebViewSurface *surface = surfaceOf(*view);
    QSignalSpy finished(surface, &WebViewSurface::pageFinished);
    QSignalSpy failed(surface, &WebViewSurface::resourceFailed);
    surface->setUrl(address(u"/page.html"_s));
    QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(near(shownAt(*view, {300, 400}), kGreen), 10000);
    const QList<qint64> before = pageProcesses();
    QCOMPARE(before.size(), 1);

    QCOMPARE(::kill(pid_t(before.first()), SIGKILL), 0);
    QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, 10000);
    QTRY_VERIFY(pageProcesses().isEmpty());
    auto *panel = view->rootObject()->findChild<QQuickItem *>(u"webRetry"_s);
    auto *message = view->rootObject()->findChild<QQuickItem *>(u"retryMessage"_s);
    auto *button = view->rootObject()->findChild<QQuickItem *>(u"retryButton"_s);
    QVERIFY(panel && message && button);
    QTRY_VERIFY(panel->isVisible());
    QCOMPARE(message->property("text").toString(),
             L10n::instance().tr(u"The page stopped working. Try again to start it anew."_s));

    const int requests = m_pageRequests;
    finished.clear();
    if (tapTryAgain) {
        const QPointF centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2));
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, centre.toPoint());
    } else {
        surface->reload();
    }
    QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), 30000);
    QCOMPARE(finished.first().first().toUrl(), address(u"/page.html"_s));
    QVERIFY(m_pageRequests > requests);
    const QList<qint64> after = pageProcesses();
    QCOMPARE(after.size(), 1);
    QVERIFY(after.first() != before.first());
    QVERIFY(!surface->failed());
    QVERIFY(!surface->stopped());
    QTRY_VERIFY(!panel->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(near(shownAt(*view, {300, 400}), kGreen), 10000);
    QCOMPARE(failed.size(), 1);
    QCOMPARE(webViewsLines(log).filter(u"ended"_s), QStringList{u"WebViews: the page process was ended by signal 9"_s});
}

void TestWebEnginePage::aPageThatGoesEndsItsProcess()
{
    LogCapture log;
    auto view = showView();
    QVERIFY(view);
    WebViewSurface *surface = surfaceOf(*view);
    QSignalSpy finished(surface, &WebViewSurface::pageFinished);
    surface->setUrl(address(u"/page.html"_s));
    QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), 30000);
    QCOMPARE(pageProcesses().size(), 1);

    view.reset();
    QTRY_VERIFY_WITH_TIMEOUT(pageProcesses().isEmpty(), 10000);
    QCOMPARE(webViewsLines(log), QStringList());
}

// The page's process yields the processor to the app when both want it:
// the web engine's start does not hold up the app's frames.
void TestWebEnginePage::thePageProcessStandsBackForTheApp()
{
    const auto view = showView();
    QVERIFY(view);
    WebViewSurface *surface = surfaceOf(*view);
    QSignalSpy finished(surface, &WebViewSurface::pageFinished);
    surface->setUrl(address(u"/page.html"_s));
    QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), 30000);
    const QList<qint64> processes = pageProcesses();
    QCOMPARE(processes.size(), 1);
    errno = 0;
    const int own = ::getpriority(PRIO_PROCESS, 0);
    QCOMPARE(errno, 0);
    QFile stat(u"/proc/%1/stat"_s.arg(processes.first()));
    QVERIFY(stat.open(QIODevice::ReadOnly));
    // pid (name) state ... priority nice: the nice value is field 19.
    const QByteArray text = stat.readAll();
    const QList<QByteArray> rest = text.mid(text.lastIndexOf(')') + 2).split(' ');
    QCOMPARE(rest.value(16).toInt(), std::max(10, own));
}

void TestWebEnginePage::aPageProcessThatCannotStartIsReportedOnce()
{
    qputenv("SUMAVEL_WEBPAGE_PROGRAM", QFile::encodeName(m_dir.filePath(u"no-such-program"_s)));
    LogCapture log;
    const auto view = showView();
    QVERIFY(view);
    WebViewSurface *surface = surfaceOf(*view);
    QSignalSpy failed(surface, &WebViewSurface::resourceFailed);
    QTRY_COMPARE(failed.size(), 1);
    QVERIFY(surface->stopped());
    // Each load tries a new process: each failure is told once.
    surface->setUrl(address(u"/page.html"_s));
    QTRY_COMPARE(failed.size(), 2);
    qunsetenv("SUMAVEL_WEBPAGE_PROGRAM");
    QTest::qWait(200);
    QCOMPARE(failed.size(), 2);
    const QStringList lines = webViewsLines(log).filter(u"cannot"_s);
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines.first().startsWith(u"WebViews: cannot start the page process"_s), qPrintable(lines.first()));
}

void TestWebEnginePage::malformedEventsStopThePage_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("error");
    const auto header = [](quint32 length, quint8 kind) {
        QByteArray out(5, Qt::Uninitialized);
        qToLittleEndian(length, out.data());
        out[4] = char(kind);
        return out;
    };
    QTest::newRow("a command's kind") << header(1, Channel::Resize) << "unknown kind 1";
    QTest::newRow("a length of 4 GB") << header(0xffffffffu, Channel::Frame) << "4294967294 bytes";
    QTest::newRow("a frame larger than the page") << header(1 + 8 + 4000 * 4000 * 4, Channel::Frame) << "64000008 bytes";
    QByteArray shortFrame = header(1 + 8 + 3, Channel::Frame) + QByteArray(8, '\0') + "abc";
    qToLittleEndian(quint32(1), shortFrame.data() + 5);
    qToLittleEndian(quint32(1), shortFrame.data() + 9);
    QTest::newRow("a frame short of its pixels") << shortFrame << "1 x 1 pixels in 11 bytes";
    // Bodies whose fields do not read as their kind's.
    QTest::newRow("an address longer than its body") << header(1 + 4 + 2, Channel::Finished) + QByteArray("\x64\0\0\0ab", 6)
                                                    << "kind 33 that does not read";
    QTest::newRow("a failure without its error") << Channel::message(Channel::Failed, u"http://127.0.0.1/"_s)
                                                << "kind 34 that does not read";
    QTest::newRow("history with a byte after it") << header(1 + 3, Channel::History) + QByteArray("\1\0\0", 3)
                                                 << "kind 35 that does not read";
}

// A page process that sends a good message, then a malformed one (a
// script in its place): the app reads the first, then stops the page.
void TestWebEnginePage::malformedEventsStopThePage()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);
    QFile script(m_dir.filePath(u"page.sh"_s));
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nprintf \"$SUMAVEL_TEST_PAGE_BYTES\"\nexec cat >/dev/null\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray good = Channel::message(Channel::Started, u"http://127.0.0.1/first"_s);
    qputenv("SUMAVEL_TEST_PAGE_BYTES", printfEscaped(good + bytes));
    qputenv("SUMAVEL_WEBPAGE_PROGRAM", QFile::encodeName(script.fileName()));
    LogCapture log;
    const auto view = showView();
    qunsetenv("SUMAVEL_WEBPAGE_PROGRAM");
    QVERIFY(view);
    WebViewSurface *surface = surfaceOf(*view);
    QSignalSpy started(surface, &WebViewSurface::pageStarted);
    QSignalSpy failed(surface, &WebViewSurface::resourceFailed);

    QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, 10000);
    QCOMPARE(started.size(), 1);
    QCOMPARE(started.first().first().toUrl(), QUrl(u"http://127.0.0.1/first"_s));
    const QStringList lines = webViewsLines(log);
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().startsWith(u"WebViews: the page process sent a malformed message"_s), qPrintable(lines.first()));
    QVERIFY2(lines.first().contains(error), qPrintable(lines.first()));
    QTest::qWait(200);
    QCOMPARE(webViewsLines(log).size(), 1);
}

void TestWebEnginePage::malformedCommandsEndThePageProcess_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const auto header = [](quint32 length, quint8 kind) {
        QByteArray out(5, Qt::Uninitialized);
        qToLittleEndian(length, out.data());
        out[4] = char(kind);
        return out;
    };
    QTest::newRow("no length") << header(0, Channel::Load);
    QTest::newRow("an event's kind") << header(1, Channel::Started);
    QTest::newRow("a length of 2 GB") << header(0x7fffffffu, Channel::Load);
    QTest::newRow("a short size") << header(1 + 8, Channel::Resize) + QByteArray(8, '\0');
    QTest::newRow("a mouse action out of range")
        << Channel::message(Channel::Mouse, quint8(9), 1.0, 1.0, quint32(1), quint32(1), quint32(0));
}

// The page process itself, given a malformed command: it says so once on
// its standard error and ends (its stream is dropped).
void TestWebEnginePage::malformedCommandsEndThePageProcess()
{
    QFETCH(QByteArray, bytes);
    QProcess page;
    page.start(QCoreApplication::applicationDirPath() + u"/sumavel-webpage"_s);
    QVERIFY(page.waitForStarted());
    page.write(Channel::message(Channel::Resize, 100.0, 100.0, 1.0) + bytes);
    QVERIFY(page.waitForFinished(30000));
    QCOMPARE(page.exitStatus(), QProcess::NormalExit);
    const QString errors = QString::fromUtf8(page.readAllStandardError());
    QCOMPARE(errors.count(u"sumavel-webpage: a malformed command"_s), 1);
    // Nothing but whole messages came out on its standard output.
    QList<Channel::Message> messages;
    Channel::Reader reader(Channel::Reader::ReadsEvents);
    reader.setFrameLimit(100, 100);
    const QByteArray out = page.readAllStandardOutput();
    QVERIFY(reader.feed(out.constData(), out.size(), messages));
}

void TestWebEnginePage::theAppNeverMapsTheWebEngine()
{
    QFile maps(u"/proc/self/maps"_s);
    QVERIFY(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    QVERIFY(!mapped.contains("libQt6WebEngineCore"));
    QVERIFY(!mapped.contains("WebView"));
    QVERIFY(!mapped.contains("WebEngine"));
}

SUMAVEL_TEST_MAIN(TestWebEnginePage)
#include "tst_web_engine_page.moc"
