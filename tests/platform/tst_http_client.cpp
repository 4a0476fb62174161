/*
 * Runs DesktopHttpClient against servers on the loopback address and checks what a call reports,
 * and what it leaves on disk, when it is refused, too large, cut short or abandoned. initTestCase
 * starts two servers for the whole class: an HTTP server with a small and a 3 MiB body, and a bare
 * TCP server that sends the same big body without a length. Tests reach them through url() and
 * rawUrl(), which hold good only after that start. The tests about cut or missing answers run a
 * TCP server of their own. QCoro::waitFor keeps the event loop turning, so these servers can
 * answer from the thread that is waiting.
 */
#include "fakes/test_main.h"
#include "fakes/file_size_limit.h"
#include "fakes/log_capture.h"
#include "fakes/test_support.h"
#include "platform/http_client.h"

#include <QDir>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <optional>

// The HTTP client's limits: a body larger than the call allows is refused
// and logged, a partial download leaves nothing behind, and a download that
// cannot be written keeps the file that was there.
class TestHttpClient : public QObject
{
    Q_OBJECT
private slots:
    // QtTest finds this by its name and runs it once before the tests; if a check in it fails, the
    // tests do not run.
    void initTestCase();
    void requestsAfterARefusedOneGoThrough_data();
    void requestsAfterARefusedOneGoThrough();
    void replyOverTheLimitIsRefused_data();
    void replyOverTheLimitIsRefused();
    void downloadOverTheLimitLeavesNothing_data();
    void downloadOverTheLimitLeavesNothing();
    void failedDownloadWriteKeepsTheOldFile();
    void answerCutShortIsAnError();
    void callsInFlightEndWithTheClient_data();
    void callsInFlightEndWithTheClient();

private:
    QString url(const QString &path) const { return m_base + path; }
    // The port is read on each call, so m_raw must be listening by then. The path is only for
    // show: m_raw gives the same answer whatever is asked.
    QString rawUrl() const { return QStringLiteral("http://127.0.0.1:%1/raw").arg(m_raw.serverPort()); }

    QHttpServer m_server;
    QTcpServer m_raw; // answers without a Content-Length, closing at the end
    // Scheme, address and port with no slash at the end, so a path given to url() has to begin
    // with one.
    QString m_base;
};

namespace {
// 3145728 bytes: three times the 1 MiB limit of the refusal tests, and itself the limit that this
// body exactly fills.
constexpr qint64 kBig = 3 * 1024 * 1024;
// Built on first use and then shared by both servers, so the two kinds of reply differ in their
// headers and not in their content.
const QByteArray &bigBody()
{
    static const QByteArray body(kBig, 'a');
    return body;
}

// Hidden files are listed too, so a temporary file whose name starts with a dot would also fail
// the checks for leftovers.
QStringList filesIn(const QString &dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden);
}
} // namespace

void TestHttpClient::initTestCase()
{
    m_server.route(QStringLiteral("/small"), [] { return QHttpServerResponse("text/plain", QByteArray("hello")); });
    m_server.route(QStringLiteral("/big"), [] { return QHttpServerResponse("application/octet-stream", bigBody()); });
    // No port is given, so the system picks a free one and test programs running side by side do
    // not collide; 0 means that listening failed.
    const quint16 port = m_server.listen(QHostAddress::LocalHost);
    QVERIFY(port != 0);
    m_base = QStringLiteral("http://127.0.0.1:%1").arg(port);

    QVERIFY(m_raw.listen(QHostAddress::LocalHost));
    connect(&m_raw, &QTcpServer::newConnection, this, [this] {
        // One signal may stand for several waiting connections, so take them until none is left.
        while (QTcpSocket *socket = m_raw.nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                // The blank line ends the request's headers. The property keeps data that arrives
                // later on this socket from starting a second answer.
                if (!socket->readAll().contains("\r\n\r\n") || socket->property("answered").toBool())
                    return;
                socket->setProperty("answered", true);
                // Without a Content-Length the closing of the connection marks the end of the
                // body, so the client learns the size only by counting what arrives.
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n\r\n");
                socket->write(bigBody());
                // Closes only after the bytes still queued are sent; an abort here would cut the
                // big body short.
                socket->disconnectFromHost();
            });
            // The server would otherwise keep the finished socket as its child until the server
            // itself goes.
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

void TestHttpClient::requestsAfterARefusedOneGoThrough_data()
{
    // Each row runs the test with a new client, so send and download each get to be the first
    // request that goes out.
    QTest::addColumn<bool>("download");
    QTest::newRow("send") << false;
    QTest::newRow("download") << true;
}

// The client sets up its network access with the first request that goes
// out: one refused before it (an address the client never sends to)
// leaves the next one to do so.
void TestHttpClient::requestsAfterARefusedOneGoThrough()
{
    QFETCH(bool, download);
    QTemporaryDir dir;
    DesktopHttpClient http;
    LogCapture log;
    HttpRequest refused;
    refused.url = QUrl(QStringLiteral("file:///etc/hostname"));
    QCOMPARE(QCoro::waitFor(http.send(refused)).error, QStringLiteral("refused address scheme: file"));
    const QUrl small(url(QStringLiteral("/small")));
    if (download) {
        const QString target = dir.filePath(QStringLiteral("small.txt"));
        // download answers with an error text, and an empty one means success. The five bytes of
        // the body are well under the limit of 1024.
        QCOMPARE(QCoro::waitFor(http.download(small, target, 1024)), QString());
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("hello"));
    } else {
        HttpRequest request;
        request.url = small;
        const HttpResponse response = QCoro::waitFor(http.send(request));
        QVERIFY2(response.ok(), qPrintable(response.error));
        QCOMPARE(response.body, QByteArray("hello"));
    }
}

void TestHttpClient::replyOverTheLimitIsRefused_data()
{
    // With an announced length the excess shows in the headers; without one it shows only once
    // more than the limit has come in. Both rows must end in the same error.
    QTest::addColumn<bool>("raw");
    QTest::newRow("announced length") << false;
    QTest::newRow("no length announced") << true;
}

void TestHttpClient::replyOverTheLimitIsRefused()
{
    QFETCH(bool, raw);
    DesktopHttpClient http;
    HttpRequest request;
    request.url = QUrl(raw ? rawUrl() : url(QStringLiteral("/big")));
    // 1 MiB is 1048576 bytes, the number that the error text below must carry.
    request.maxBodyBytes = 1024 * 1024;
    LogCapture log;
    const HttpResponse refused = QCoro::waitFor(http.send(request));
    QVERIFY(!refused.ok());
    QVERIFY(refused.body.isEmpty());
    QCOMPARE(refused.error, QStringLiteral("body over 1048576 bytes"));
    // The filter matches part of a line, so this counts the refusals logged whatever address
    // follows: exactly one.
    QCOMPARE(log.lines().filter(QStringLiteral("HttpClient: reply from")).size(), 1);

    // The same reply within a larger limit arrives whole.
    request.maxBodyBytes = kBig;
    // The limit is inclusive: a body of 3145728 bytes passes a limit of 3145728.
    const HttpResponse taken = QCoro::waitFor(http.send(request));
    QVERIFY2(taken.ok(), qPrintable(taken.error));
    QCOMPARE(taken.body.size(), kBig);

    // A small reply under the default limit.
    request.url = QUrl(url(QStringLiteral("/small")));
    // The request object is used again, so the limit set above has to be put back by hand.
    request.maxBodyBytes = HttpRequest::kDefaultMaxBodyBytes;
    QCOMPARE(QCoro::waitFor(http.send(request)).body, QByteArray("hello"));
}

void TestHttpClient::downloadOverTheLimitLeavesNothing_data()
{
    QTest::addColumn<bool>("raw");
    QTest::newRow("announced length") << false;
    QTest::newRow("no length announced") << true;
}

void TestHttpClient::downloadOverTheLimitLeavesNothing()
{
    QFETCH(bool, raw);
    TestDataDir dir;
    DesktopHttpClient http;
    const QString target = dir.documentsDir() + QStringLiteral("/book.bin");
    const QUrl source(raw ? rawUrl() : url(QStringLiteral("/big")));
    LogCapture log;
    const QString error = QCoro::waitFor(http.download(source, target, 1024 * 1024));
    QCOMPARE(error, QStringLiteral("body over 1048576 bytes"));
    QCOMPARE(log.lines().filter(QStringLiteral("HttpClient: download of")).size(), 1);
    QCOMPARE(filesIn(dir.documentsDir()), QStringList()); // no partial or temporary file

    // Same target, now with a limit equal to the size of the body: the refused attempt must not
    // stand in the way of a later one.
    QCOMPARE(QCoro::waitFor(http.download(source, target, kBig)), QString());
    QCOMPARE(QFileInfo(target).size(), kBig);
    // Exactly one name, so a successful download has no temporary file left beside its target
    // either.
    QCOMPARE(filesIn(dir.documentsDir()), QStringList{QStringLiteral("book.bin")});
}

void TestHttpClient::failedDownloadWriteKeepsTheOldFile()
{
    TestDataDir dir;
    DesktopHttpClient http;
    const QString target = dir.documentsDir() + QStringLiteral("/book.bin");
    {
        // Leaving this block closes the file, which puts the old content on disk before the
        // download starts.
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("the good copy");
    }
    QString error;
    {
        // A full disk: 64 KiB fit, the body does not.
        FileSizeLimit limit(64 * 1024);
        // Without a working limit the 3 MiB would simply be written and the test would prove
        // nothing. The block ends the limit before the results are read back.
        QVERIFY(limit.isActive());
        error = QCoro::waitFor(http.download(QUrl(url(QStringLiteral("/big"))), target));
    }
    // Only the presence of an error is checked; its wording is left open.
    QVERIFY(!error.isEmpty());
    QFile kept(target);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("the good copy"));
    QCOMPARE(filesIn(dir.documentsDir()), QStringList{QStringLiteral("book.bin")});
}

void TestHttpClient::answerCutShortIsAnError()
{
    // A success answer that ends before its announced length: an error and
    // no body (the part that came is not the file); an error status keeps
    // its body and has no error.
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    // The server's handler holds this by reference, so assigning a new text before a request
    // changes what the same server answers.
    QByteArray answer;
    connect(&server, &QTcpServer::newConnection, this, [&] {
        while (QTcpSocket *socket = server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, socket, [socket, &answer] {
                socket->readAll();
                socket->write(answer);
                socket->disconnectFromHost();
            });
        }
    });
    DesktopHttpClient http;
    HttpRequest request;
    request.url = QUrl(QStringLiteral("http://127.0.0.1:%1/book").arg(server.serverPort()));
    // Announces 1000 bytes but sends 23 and closes, so the client can tell from the length that
    // the rest is missing.
    answer = "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n%PDF-1.4 only the start";
    const HttpResponse cut = QCoro::waitFor(http.send(request));
    // The status line did arrive, so 200 stands beside the error. A caller that looked at the
    // status alone would take the fragment for the whole file; ok() must say no.
    QCOMPARE(cut.status, 200);
    QVERIFY(!cut.error.isEmpty());
    QVERIFY(cut.body.isEmpty());
    QVERIFY(!cut.ok());
    // The four bytes of "gone" match the announced length: the transfer is complete, and the
    // failure shows in the status alone.
    answer = "HTTP/1.1 404 Not Found\r\nContent-Length: 4\r\n\r\ngone";
    const HttpResponse missing = QCoro::waitFor(http.send(request));
    QCOMPARE(missing.status, 404);
    QVERIFY(missing.error.isEmpty());
    QCOMPARE(missing.body, QByteArray("gone"));
}

void TestHttpClient::callsInFlightEndWithTheClient_data()
{
    QTest::addColumn<bool>("download");
    QTest::newRow("send") << false;
    QTest::newRow("download") << true;
}

// A client deleted while a call waits for an answer that never comes: the
// call ends at once as failed (its coroutine and its callers' do not wait
// for ever), and a download leaves no file.
void TestHttpClient::callsInFlightEndWithTheClient()
{
    QFETCH(bool, download);
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    // Set once the server has read something from the client, which proves that the call is really
    // under way.
    bool asked = false;
    connect(&silent, &QTcpServer::newConnection, this, [&] {
        while (QTcpSocket *socket = silent.nextPendingConnection())
            connect(socket, &QTcpSocket::readyRead, socket, [socket, &asked] {
                socket->readAll();
                asked = true;
            });
    });
    const QUrl address(QStringLiteral("http://127.0.0.1:%1/slow").arg(silent.serverPort()));
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("file.bin"));
    auto http = std::make_unique<DesktopHttpClient>();
    // Three states: no value while the call runs, an empty string for success, a text for failure.
    std::optional<QString> error;
    // The lambda captures nothing, because the lambda object is gone after this statement while
    // the coroutine is still suspended. Its parameters live in the coroutine's own frame, and the
    // address and target are copies.
    [](DesktopHttpClient *http, QUrl address, QString target, bool download,
       std::optional<QString> *error) -> QCoro::Task<void> {
        // When either co_await returns, the client may already be destroyed, so nothing after it
        // uses http; only the caller's error is written.
        if (download) {
            *error = co_await http->download(address, target);
        } else {
            HttpRequest request;
            request.url = address;
            request.timeoutMs = 600000; // only the client's end stops it
            const HttpResponse response = co_await http->send(request);
            *error = response.ok() ? QString() : response.error;
        }
    }(http.get(), address, target, download, &error);
    // Deleting the client before the request has reached the server would test a call that never
    // started.
    QVERIFY(waitUntil([&] { return asked; }));
    QVERIFY(!error);
    http.reset();
    QVERIFY(waitUntil([&] { return error.has_value(); }));
    QVERIFY2(!error->isEmpty(), "a call cut off by the client's end reported success");
    QVERIFY(!QFile::exists(target));
}

SUMAVEL_TEST_MAIN(TestHttpClient)
#include "tst_http_client.moc"
