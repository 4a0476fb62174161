// The desktop web view for real: Qt WebView over QtWebEngine loads a page
// from a local server and reports its start and finish.
#include "fakes/qml_warnings.h"
#include "platform/web_view.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QtTest>
#include <QtWebView/QtWebView>
#include <unistd.h>

using namespace Qt::StringLiterals;

class TestWebEnginePage : public QObject
{
    Q_OBJECT
private slots:
    void loadsALocalPage();
};

void TestWebEnginePage::loadsALocalPage()
{
    QHttpServer server;
    int requests = 0;
    server.route(u"/page.html"_s, [&requests] {
        ++requests;
        return QHttpServerResponse("text/html", QByteArray("<html><body><h1>Sumavel</h1></body></html>"));
    });
    const quint16 port = server.listen(QHostAddress::LocalHost);
    QVERIFY(port);

    QTemporaryDir dir;
    QFile qml(dir.filePath(u"page.qml"_s));
    QVERIFY(qml.open(QIODevice::WriteOnly));
    qml.write("import QtQuick\nimport Sumavel\n"
              "Item { width: 390; height: 600\n WebViewSurface { objectName: \"surface\"; anchors.fill: parent } }\n");
    qml.close();
    QQuickView view;
    view.engine()->addImportPath(u"qrc:/qt/qml"_s);
    view.setSource(QUrl::fromLocalFile(qml.fileName()));
    QVERIFY2(view.status() == QQuickView::Ready, qPrintable(view.errors().value(0).toString()));
    view.show();
    auto *surface = view.rootObject()->findChild<WebViewSurface *>(u"surface"_s);
    QVERIFY(surface);
    if (!surface->available())
        QSKIP("no web view on this platform");

    QSignalSpy started(surface, &WebViewSurface::pageStarted);
    QSignalSpy finished(surface, &WebViewSurface::pageFinished);
    QSignalSpy failed(surface, &WebViewSurface::resourceFailed);
    const QUrl url(u"http://127.0.0.1:%1/page.html"_s.arg(port));
    surface->setUrl(url);
    QTRY_VERIFY_WITH_TIMEOUT(finished.size() + failed.size() > 0, 30000);
    QCOMPARE(failed.size(), 0);
    QCOMPARE(finished.first().first().toUrl(), url);
    QVERIFY(started.size() >= 1);
    QCOMPARE(requests, 1);
    QVERIFY(!surface->canGoBack());
}

int main(int argc, char *argv[])
{
    // As the host does: set up before the application object; the engine's
    // sandbox cannot run as root.
    if (::geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QtWebView::initialize();
    QGuiApplication app(argc, argv);
    TestWebEnginePage test;
    return QmlWarnings::exec(&test, argc, argv);
}

#include "tst_web_engine_page.moc"
