/*
 * Runs operations of the REST auth and files objects against a fake HTTP client and deletes the
 * object while its first request hangs. Each data row pairs a factory with a coroutine that
 * reduces the operation's result to text. The test puts any session file in place, installs the
 * fake, starts the operation, waits for the request, deletes the object and only then lets the
 * answer through. It then compares the text, the number of requests, the session file and the
 * download folder with what an abandoned operation should leave.
 */
#include "fakes/test_main.h"
#include "base/signal_wait.h"
#include "base/atomic_file.h"
#include "fakes/test_support.h"
#include "platform/cloud/embedded_cloud_auth.h"
#include "platform/cloud/rest_cloud_auth.h"
#include "platform/cloud/rest_cloud_files.h"
#include "platform/http_client.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <qcoro/qcorotask.h>

using namespace Qt::StringLiterals;

namespace {
// The hosted service's answers, the first request held until the test lets
// it go; later requests are answered at once. A request that reaches it
// after its sender was deleted is code that ran on for a gone object.
class HeldHttp : public QObject, public HttpClient
{
    Q_OBJECT
public:
    HeldHttp() { HttpClient::setInstance(this); }
    ~HeldHttp() override { HttpClient::setInstance(nullptr); }

    // The path is recorded before the wait, so the test can see that a request is out while its
    // answer is still held. The size check after the append picks out the first request only; a
    // second one makes the size 2 and goes straight to its answer, so a stray follow-up is counted
    // instead of hanging.
    QCoro::Task<HttpResponse> send(HttpRequest request) override
    {
        const QString path = request.url.path();
        paths.append(path);
        if (paths.size() == 1) {
            SignalWait<> released(this, &HeldHttp::released, std::chrono::milliseconds(-1));
            co_await released;
        }
        co_return answer(path);
    }
    void release() { emit released(); }

    QStringList paths;

signals:
    void released();

private:
    static HttpResponse json(const QJsonObject &body) { return {200, QJsonDocument(body).toJson(), {}}; }
    static HttpResponse answer(const QString &path)
    {
        if (path.endsWith(u"/token"_s))
            return json({{u"id_token"_s, u"id-2"_s}, {u"refresh_token"_s, u"refresh-2"_s}, {u"expires_in"_s, u"3600"_s}});
        // Must come before the broader test below: a path ending in accounts:lookup also contains
        // "accounts:" and would otherwise get the sign-in answer.
        if (path.endsWith(u"accounts:lookup"_s))
            return json({{u"users"_s, QJsonArray{QJsonObject{{u"email"_s, u"a@example.org"_s}}}}});
        if (path.contains(u"accounts:"_s))
            return json({{u"idToken"_s, u"id-1"_s},
                         {u"localId"_s, u"uid-1"_s},
                         {u"refreshToken"_s, u"refresh-1"_s},
                         {u"expiresIn"_s, u"3600"_s}});
        if (path.contains(u"/o/"_s))
            return {200, QJsonDocument(QJsonObject{{u"downloadTokens"_s, u"token-1"_s}}).toJson(), {}};
        return {404, {}, {}};
    }
};

RestCloudConfig config()
{
    RestCloudConfig c;
    c.project = u"demo-sumavel"_s;
    c.apiKey = u"fake-api-key"_s;
    c.bucket = u"demo-sumavel.appspot.com"_s;
    c.authUrl = QUrl(u"http://127.0.0.1:9/identitytoolkit.googleapis.com/v1"_s);
    c.firestoreUrl = QUrl(u"http://127.0.0.1:9/v1"_s);
    c.storageUrl = QUrl(u"http://127.0.0.1:9/v0"_s);
    return c;
}

// A file that cannot be opened reads as empty, so a missing session file equals the empty
// savedSession of the rows that start signed out.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// An operation of a cloud object, started, awaited to its end whatever
// happens to the object, and its outcome as text.
using Operation = std::function<QCoro::Task<QString>(QObject *cloud, QString folder)>;

// The two members must match: operation casts the QObject back to the concrete class that make
// created, and the cast is not checked. The caller of make owns the object.
struct Case
{
    // Makes the object whose operation is cut short.
    std::function<QObject *()> make;
    Operation operation;
};
} // namespace
// Lets QtTest carry a Case in a data column; it has to stand at global scope, outside the unnamed
// namespace.
Q_DECLARE_METATYPE(Case)

// A cloud object deleted while its request is out: when the answer comes,
// the operation ends with "cancelled" and nothing of it runs on: no further
// request, no saved session, no written file. (Without the guards the rest
// of the operation runs on freed memory; the sanitizer build reports it.)
class TestGoneMidFlight : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void deletedDuringTheRequest_data();
    void deletedDuringTheRequest();

private:
    std::unique_ptr<TestDataDir> m_dir;
};

// QtTest calls init and cleanup around each data row, so every row gets its own TestDataDir.
void TestGoneMidFlight::init()
{
    m_dir = std::make_unique<TestDataDir>();
}

void TestGoneMidFlight::cleanup()
{
    m_dir.reset();
}

void TestGoneMidFlight::deletedDuringTheRequest_data()
{
    QTest::addColumn<Case>("which");
    QTest::addColumn<QByteArray>("savedSession"); // the session file before
    QTest::addColumn<QString>("outcome");

    const auto auth = [] { return static_cast<QObject *>(new RestCloudAuth(config())); };
    const auto files = [] { return static_cast<QObject *>(new RestCloudFiles(config(), nullptr)); };
    // Holds refresh-0, while the fake's token answer carries refresh-2, so a session saved after
    // the deletion would differ from these bytes.
    const QByteArray signedIn = QJsonDocument(QJsonObject{{u"uid"_s, u"uid-0"_s},
                                                          {u"anonymous"_s, false},
                                                          {u"email"_s, u"a@example.org"_s},
                                                          {u"refreshToken"_s, u"refresh-0"_s}})
                                    .toJson(QJsonDocument::Compact);

    QTest::newRow("auth: sign-in") << Case{auth, [](QObject *cloud, QString) -> QCoro::Task<QString> {
        const CloudAuthResult result =
            co_await static_cast<RestCloudAuth *>(cloud)->signInWithEmail(u"a@example.org"_s, u"secret-1"_s);
        co_return result.ok() ? u"signed in"_s : result.error;
    }} << QByteArray() << u"cancelled"_s;
    // idToken() gives only a string, with no error text, so a cancelled refresh shows as an empty
    // one.
    QTest::newRow("auth: token refresh") << Case{auth, [](QObject *cloud, QString) -> QCoro::Task<QString> {
        co_return co_await static_cast<RestCloudAuth *>(cloud)->idToken();
    }} << signedIn << QString(); // no token
    QTest::newRow("auth: reload") << Case{auth, [](QObject *cloud, QString) -> QCoro::Task<QString> {
        const QString error = co_await static_cast<RestCloudAuth *>(cloud)->reload();
        co_return error.isEmpty() ? u"reloaded"_s : error;
    }} << signedIn << u"cancelled"_s;
    QTest::newRow("files: download address") << Case{files, [](QObject *cloud, QString) -> QCoro::Task<QString> {
        const CloudUrlResult result = co_await static_cast<RestCloudFiles *>(cloud)->downloadUrl(u"photos/a.jpg"_s);
        co_return result.ok() ? result.url.toString() : result.error;
    }} << QByteArray() << u"cancelled"_s;
    QTest::newRow("files: download") << Case{files, [](QObject *cloud, QString folder) -> QCoro::Task<QString> {
        const QString error = co_await static_cast<RestCloudFiles *>(cloud)->download(u"photos/a.jpg"_s, folder + u"/a.jpg"_s);
        co_return error.isEmpty() ? u"downloaded"_s : error;
    }} << QByteArray() << u"cancelled"_s;
}

void TestGoneMidFlight::deletedDuringTheRequest()
{
    QFETCH(Case, which);
    QFETCH(QByteArray, savedSession);
    QFETCH(QString, outcome);
    const QString session = EmbeddedCloudAuth::sessionFilePath();
    // Written before the object is made, so the session is already on disk whenever the object
    // reads it.
    if (!savedSession.isEmpty()) {
        QVERIFY(QDir().mkpath(QFileInfo(session).absolutePath()));
        QVERIFY(AtomicFile::write(session, savedSession));
    }
    QTemporaryDir folder;
    QVERIFY(folder.isValid());

    // Has to exist before the operation starts, because its constructor installs it as the
    // HttpClient instance.
    HeldHttp http;
    QPointer<QObject> cloud = which.make();
    bool ended = false;
    // A starting value that no row expects, so the empty outcome of the token refresh row cannot
    // be mistaken for a result that was not assigned.
    QString answered = u"nothing"_s;
    // Captures nothing and takes everything as parameters: those are copied into the coroutine
    // frame, whereas captures would die with the temporary lambda at the end of this statement.
    // The coroutine runs on after its discarded Task is gone, and writes through the pointers to
    // the locals above.
    [](Operation operation, QObject *object, QString path, bool *ended, QString *answered) -> QCoro::Task<void> {
        *answered = co_await operation(object, path);
        *ended = true;
    }(which.operation, cloud, folder.path(), &ended, &answered);
    // Once the path is recorded the operation is suspended inside send(), which is the moment the
    // deletion must hit.
    QTRY_COMPARE_WITH_TIMEOUT(http.paths.size(), 1, 10000);

    // The order matters: releasing first could let the operation finish on a living object, and
    // the row would no longer test a deletion.
    delete cloud;
    http.release();
    QTRY_VERIFY_WITH_TIMEOUT(ended, 10000);

    QCOMPARE(answered, outcome);
    // Still the held request alone; an operation that went on to a second one would make this 2.
    QCOMPARE(http.paths.size(), 1);
    QCOMPARE(readFile(session), savedSession);
    // Only the download row names this file as its target; in the other rows the check holds
    // trivially.
    QVERIFY(!QFile::exists(folder.filePath(u"a.jpg"_s)));
}

SUMAVEL_TEST_GUILESS_MAIN(TestGoneMidFlight)
#include "tst_gone_mid_flight.moc"
