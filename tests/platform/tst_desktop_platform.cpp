/*
 * Exercises the desktop side of notifications, HTTP, links, sharing and the clock, with fakes in
 * place of time and xdg-open, and a local server in place of the web. Tests that write files make
 * their own TestDataDir, and the objects under test are locals, so no test builds on another's
 * results. Asynchronous calls are awaited with QCoro::waitFor(), which keeps the event loop
 * turning; the HTTP server lives in this same thread and could not answer if the wait blocked it.
 */
#include "fakes/test_main.h"
#include "fakes/fake_clock.h"
#include "fakes/fake_url_launcher.h"
#include "fakes/test_support.h"
#include "platform/clock.h"
#include "platform/external_links.h"
#include "platform/http_client.h"
#include "platform/local_notifications.h"

#include <QHttpServer>
#include <QHttpServerResponse>
#include <QTcpServer>
#include <QTimer>
#include <QtTest>

// The desktop implementations behind the platform interfaces.
class TestDesktopPlatform : public QObject
{
    Q_OBJECT
private slots:
    void notificationsPersistReplaceAndRefusePastTimes();
    void launchTapFindsThePendingRequest_data();
    void launchTapFindsThePendingRequest();
    void damagedNotificationEntryIsDropped();
    void httpRefusesNonWebAddresses_data();
    void httpRefusesNonWebAddresses();
    void httpReadsBodiesOfErrorsAndDownloadsAtomically();
    void linksGoToXdgOpen_data();
    void linksGoToXdgOpen();
    void launcherKeepsTheEventLoopRunning();
    void shareSheetWritesToTheOutbox();
    void desktopClockCanBeFixed();
};

namespace {
// The identifier has no field of its own and exists only inside the payload's JSON, so finding a
// request by identifier means reading the payload.
NotificationRequest request(int id, const QDateTime &when, const QString &identifier = {})
{
    NotificationRequest r;
    r.id = id;
    r.title = QStringLiteral("Asr");
    r.body = QStringLiteral("It is time for Asr");
    r.fireTime = when;
    r.sound = QStringLiteral("azan.wav");
    r.payload = QStringLiteral(R"({"identifier":"%1","category":null,"userInfo":{"screen_id":1}})").arg(identifier);
    return r;
}
} // namespace

void TestDesktopPlatform::notificationsPersistReplaceAndRefusePastTimes()
{
    TestDataDir dir;
    FakeClock clock(QDateTime(QDate(2026, 3, 5), QTime(15, 8, 30)));
    // Now is 15:08:30, so this is 15:09:00. Request 7 is then moved to 15:10:00, and request 8, at
    // 15:08:29, is refused as past.
    const QDateTime asr = clock.now().addSecs(30);
    {
        DesktopLocalNotifications n;
        QVERIFY(QCoro::waitFor(n.schedule(request(7, asr))));
        NotificationRequest moved = request(7, asr.addSecs(60));
        moved.weekly = true;
        QVERIFY(QCoro::waitFor(n.schedule(moved))); // same id replaces
        QString error;
        // A refusal is reported twice over, by the false result and by the error text, and it
        // leaves nothing in the pending list: only 7 and 9 are found below.
        QVERIFY(!QCoro::waitFor(n.schedule(request(8, clock.now().addSecs(-1)), &error)));
        QVERIFY(error.contains(QStringLiteral("future")));
        QVERIFY(QCoro::waitFor(n.schedule(request(9, asr.addDays(1)))));
    }
    // The first object is destroyed by now, so whatever this one knows was read from storage.
    DesktopLocalNotifications restarted; // a new launch reads the same file
    QList<NotificationRequest> pending = QCoro::waitFor(restarted.pendingRequests());
    QCOMPARE(pending.size(), 2);
    QCOMPARE(pending.first().id, 7);
    QCOMPARE(pending.first().fireTime, asr.addSecs(60));
    // Checked by name because the comparison above can't notice a lost zone: QDateTime compares
    // moments, and London equals UTC in March before the clocks change. A weekly request needs the
    // zone's rules to keep its time of day.
    QCOMPARE(pending.first().fireTime.timeZone().id(), QByteArray("Europe/London"));
    QVERIFY(pending.first().weekly);
    QCOMPARE(pending.first().sound, QStringLiteral("azan.wav"));
    QCoro::waitFor(restarted.cancel(7));
    QCOMPARE(QCoro::waitFor(restarted.pendingRequests()).size(), 1);
    QCoro::waitFor(restarted.cancelAll());
    QVERIFY(QCoro::waitFor(restarted.pendingRequests()).isEmpty());
}

void TestDesktopPlatform::launchTapFindsThePendingRequest_data()
{
    QTest::addColumn<QString>("tap");
    QTest::addColumn<bool>("found");
    // The same tap text may be a request's number or the identifier in its payload; both rows
    // reach request 41.
    QTest::newRow("by id") << "41" << true;
    QTest::newRow("by identifier") << "PRAYERTIMES_05-03-2026_15:09" << true;
    QTest::newRow("unknown") << "PRAYERTIMES_LASTREMINDER" << false;
}

void TestDesktopPlatform::launchTapFindsThePendingRequest()
{
    QFETCH(QString, tap);
    QFETCH(bool, found);
    TestDataDir dir;
    FakeClock clock;
    DesktopLocalNotifications n;
    QVERIFY(QCoro::waitFor(n.schedule(request(41, clock.now().addSecs(60), QStringLiteral("PRAYERTIMES_05-03-2026_15:09")))));
    // The tap is only noted here and looked up by launchPayload(), so the request has to be
    // scheduled before that call.
    n.setLaunchTap(tap);
    if (!found)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("no pending notification"));
    // No value means that nothing pending matched; the warning expected above is then the only
    // other trace.
    const auto payload = n.launchPayload();
    QCOMPARE(payload.has_value(), found);
    if (found)
        QVERIFY(payload->contains(QStringLiteral("screen_id")));
    // The same tap handed over by a later launch while the app runs.
    QSignalSpy tapped(&n, &LocalNotifications::tapped);
    if (!found)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("no pending notification"));
    // Takes the other route, where the payload arrives by the tapped signal instead of a return
    // value. The second lookup succeeds because reading the launch payload left the request
    // pending. Each ignoreMessage() covers one message, hence the repeat above.
    QCOMPARE(n.tapPending(tap), found);
    QCOMPARE(tapped.size(), found ? 1 : 0);
    if (found)
        QCOMPARE(tapped.first().first().toString(), *payload);
}

void TestDesktopPlatform::damagedNotificationEntryIsDropped()
{
    // Entry 4 has an unreadable time and the last one has no id. Each is dropped alone, so a
    // damaged entry does not cost the user the intact ones.
    const QByteArray json = R"([{"id":3,"fireTime":"2026-03-05T15:09:00Z","title":"ok"},{"id":4,"fireTime":"never"},{"title":"no id"}])";
    const auto requests = DesktopLocalNotifications::fromJson(json);
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.first().id, 3);
    QString error;
    // Text that isn't JSON at all yields no requests and sets the error, so a caller can tell it
    // from an empty list.
    QVERIFY(DesktopLocalNotifications::fromJson("{oops", &error).isEmpty());
    QVERIFY(!error.isEmpty());
}

void TestDesktopPlatform::httpRefusesNonWebAddresses_data()
{
    QTest::addColumn<QString>("url");
    QTest::newRow("file") << "file:///etc/passwd";
    QTest::newRow("qrc") << "qrc:/assets/l10n/en.json";
    QTest::newRow("data") << "data:text/plain,hi";
    // The scheme is right here but the host is missing, so checking the scheme alone would let
    // this row through.
    QTest::newRow("no host") << "http:///path";
}

void TestDesktopPlatform::httpRefusesNonWebAddresses()
{
    QFETCH(QString, url);
    DesktopHttpClient http;
    HttpRequest r;
    r.url = QUrl(url);
    const HttpResponse response = QCoro::waitFor(http.send(r));
    QVERIFY(!response.ok());
    // Status 0 means that no server answered, which sets a refusal apart from an HTTP error such
    // as the 404 in the next test.
    QCOMPARE(response.status, 0);
    QVERIFY(response.error.startsWith(QStringLiteral("refused")));
}

void TestDesktopPlatform::httpReadsBodiesOfErrorsAndDownloadsAtomically()
{
    TestDataDir dir;
    QHttpServer server;
    server.route(QStringLiteral("/ok"), [] { return QHttpServerResponse("application/json", R"({"ok":true})"); });
    server.route(QStringLiteral("/missing"), [] {
        return QHttpServerResponse("application/json", R"({"error":"nope"})", QHttpServerResponder::StatusCode::NotFound);
    });
    // No port is given, so the system picks a free one and parallel runs don't collide. A result
    // of 0 means that listening failed.
    const quint16 port = server.listen(QHostAddress::LocalHost);
    QVERIFY(port != 0);
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(port);

    DesktopHttpClient http;
    HttpRequest r;
    r.url = QUrl(base + QStringLiteral("/ok"));
    HttpResponse response = QCoro::waitFor(http.send(r));
    QVERIFY(response.ok());
    QCOMPARE(response.body, QByteArray(R"({"ok":true})"));

    r.url = QUrl(base + QStringLiteral("/missing"));
    response = QCoro::waitFor(http.send(r));
    // An error status makes ok() false but keeps the status and the body, so callers can still
    // read the server's explanation.
    QVERIFY(!response.ok());
    QCOMPARE(response.status, 404);
    QCOMPARE(response.body, QByteArray(R"({"error":"nope"})"));

    const QString target = dir.documentsDir() + QStringLiteral("/file.json");
    // download() returns an error text, and an empty one means success.
    QCOMPARE(QCoro::waitFor(http.download(QUrl(base + QStringLiteral("/ok")), target)), QString());
    QFile file(target);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray(R"({"ok":true})"));
    const QString failed = dir.documentsDir() + QStringLiteral("/missing.json");
    // The 404 has a body, but it must not be saved as if it were the wanted file.
    QVERIFY(!QCoro::waitFor(http.download(QUrl(base + QStringLiteral("/missing")), failed)).isEmpty());
    QVERIFY(!QFile::exists(failed)); // a failed download leaves nothing behind
    // Compares the whole folder, so a partial or temporary file left under another name would also
    // fail.
    QCOMPARE(QDir(dir.documentsDir()).entryList(QDir::Files), QStringList{QStringLiteral("file.json")});
}

// Whether a link was taken is xdg-open's answer, not the fact that it started.
void TestDesktopPlatform::linksGoToXdgOpen_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<int>("exitCode"); // -1: no xdg-open on the PATH
    QTest::addColumn<int>("pauseMs");
    QTest::addColumn<bool>("launched");
    QTest::addColumn<bool>("taken");
    // Holds %20 and %0A so that the comparison with the launcher's record shows the escapes
    // arriving undecoded.
    const QString mail = QStringLiteral("mailto:support@example.org?subject=Feedback%20-%20Sumavel&body=Too%20slow%0A");
    QTest::newRow("browser takes it") << "https://example.org/p?a=1&b=%20" << 0 << 0 << true << true;
    QTest::newRow("mail program takes it") << mail << 0 << 0 << true << true;
    QTest::newRow("no mail program") << mail << 3 << 0 << true << false;
    QTest::newRow("application failed") << "https://example.org/" << 4 << 0 << true << false;
    QTest::newRow("no xdg-open") << mail << -1 << 0 << false << false;
    // The exit code would be 0, yet the link counts as not taken: the scheme is turned down before
    // xdg-open is started.
    QTest::newRow("scheme without an application here") << "fb://profile/1" << 0 << 0 << false << false;
    // xdg-open that runs the mail program itself comes back when it closes.
    QTest::newRow("still running after the wait") << mail << 0 << 1500 << true << true;
}

void TestDesktopPlatform::linksGoToXdgOpen()
{
    QFETCH(QString, link);
    QFETCH(int, exitCode);
    QFETCH(int, pauseMs);
    QFETCH(bool, launched);
    QFETCH(bool, taken);
    // A negative code becomes nullopt, which sets up the fake with no xdg-open to be found; other
    // codes are what the launcher exits with.
    FakeUrlLauncher launcher(exitCode < 0 ? std::nullopt : std::optional<int>(exitCode), pauseMs);
    DesktopExternalLinks links(std::chrono::milliseconds(300));
    const QUrl url = QUrl::fromEncoded(link.toLatin1());
    QCOMPARE(QCoro::waitFor(links.openUrl(url)), taken);
    // Checks what the launcher received, apart from the result: a failed launch still lists the
    // link, a refused one lists nothing.
    QCOMPARE(launcher.links(), launched ? QStringList{QString::fromLatin1(url.toEncoded())} : QStringList());
    // A launcher that outlived the wait is left to end by itself.
    QVERIFY(waitUntil([&] { return launcher.ended() == launched; }));
}

void TestDesktopPlatform::launcherKeepsTheEventLoopRunning()
{
    // The launcher runs until the event loop lets it go: a wait that blocked
    // the loop would reach its limit with the launcher still running.
    FakeUrlLauncher launcher(3, FakeUrlLauncher::kUntilReleased);
    DesktopExternalLinks links;
    // Fires only once the event loop runs, which first happens inside waitFor() below.
    QTimer::singleShot(0, [&launcher] { launcher.release(); });
    auto opening = links.openUrl(QUrl(QStringLiteral("mailto:support@example.org")));
    // openUrl() has handed back an unfinished task, so it waits by suspending and not by blocking.
    QVERIFY(!opening.isReady());
    // False shows that the exit code was received: had the wait run out first, the running
    // launcher would have counted as success.
    QVERIFY(!QCoro::waitFor(std::move(opening))); // exit code 3: nothing opened it
    QVERIFY(launcher.ended());
}

void TestDesktopPlatform::shareSheetWritesToTheOutbox()
{
    TestDataDir dir;
    FakeClock clock;
    const QString pdf = dir.documentsDir() + QStringLiteral("/RamadanTimings.pdf");
    {
        // The inner scope closes the file, so its content is on disk before it is shared.
        QFile f(pdf);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4");
    }
    DesktopShareSheet sheet;
    QVERIFY(sheet.share(QStringLiteral("Ramadan timetable"), {pdf}, QStringLiteral("Sumavel")));
    // The share's folder name is not fixed, so it is found by listing the outbox, which must hold
    // exactly one.
    const QStringList shares = QDir(dir.root() + QStringLiteral("/outbox")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QCOMPARE(shares.size(), 1);
    const QString folder = dir.root() + QStringLiteral("/outbox/") + shares.first();
    QVERIFY(QFile::exists(folder + QStringLiteral("/RamadanTimings.pdf")));
    QFile note(folder + QStringLiteral("/share.txt"));
    QVERIFY(note.open(QIODevice::ReadOnly));
    // The third argument comes first in the note, then a blank line, then the text.
    QCOMPARE(note.readAll(), QByteArray("Sumavel\n\nRamadan timetable"));
}

void TestDesktopPlatform::desktopClockCanBeFixed()
{
    DesktopClock clock;
    const QDateTime fixed(QDate(2026, 3, 5), QTime(15, 8, 30));
    clock.setFixed(fixed);
    QCOMPARE(clock.now(), fixed);
    // Lets real time pass, so a clock that merely started at the fixed time and ran on would fail
    // the second comparison.
    QTest::qWait(20);
    QCOMPARE(clock.now(), fixed);
}

SUMAVEL_TEST_GUILESS_MAIN(TestDesktopPlatform)
#include "tst_desktop_platform.moc"
