/*
 * Checks MosqueLists in three ways: its static helpers for the address and the distance text,
 * answers handed directly to fetchedData(), and whole requests to a small HTTP server on the local
 * machine. The position and the distance unit come from the settings given to the fixture's
 * delegate, so a list sends nothing until these exist. In the request tests didBecomeActive()
 * starts the work and requestFinished marks its end, by which time the rows and the indicator are
 * expected in their final state.
 */
#include "fakes/test_main.h"
#include "wrist_fixture.h"

#include "fakes/log_capture.h"
#include "mosque_lists.h"

#include <QGeoCoordinate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

// The watch's mosque list: the request, the distances, the order and what
// an answer or a failure does to the list.
class TestWristMosques : public QObject
{
    Q_OBJECT
private slots:
    // Runs after every data row too, so no row inherits a clock from the one before.
    void cleanup() { companion::DeviceTime::release(); }
    void queryIsInItsOrder();
    void distanceTexts_data();
    void distanceTexts();
    void placesAreSortedByTheirDistance();
    void answers_data();
    void answers();
    void waitsForAPositionUntilDeactivated();
};

namespace {
// Answers every request on 127.0.0.1 with one status and body.
class OneAnswerServer : public QTcpServer
{
public:
    int status = 200;
    QByteArray body;
    QStringList requests;

    OneAnswerServer()
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    const QByteArray head = s->readAll();
                    // Only the request line is kept, which holds the path and the query with the
                    // key; the headers are of no interest to the tests.
                    requests << QString::fromLatin1(head.left(head.indexOf("\r\n")));
                    s->write("HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Type: application/json\r\n"
                             "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n"
                             + body);
                    // Closes only after the pending bytes are written, so even the body of more
                    // than 1 MiB is not cut off by this call.
                    s->disconnectFromHost();
                });
            }
        });
        // Without a port argument the system picks a free one, which is why base() has to ask for
        // it.
        listen(QHostAddress::LocalHost);
    }
    QUrl base() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(serverPort())); }
};

// A place at this distance due north of the watch.
QJsonObject place(const QString &name, double metres)
{
    // Azimuth 0 means north. The distances come out as given only if the watch's settings name the
    // same point, 51.5 and -0.12.
    const QGeoCoordinate at = QGeoCoordinate(51.5, -0.12).atDistanceAndAzimuth(metres, 0);
    return QJsonObject{{"name", name},
                       {"geometry", QJsonObject{{"location", QJsonObject{{"lat", at.latitude()},
                                                                         {"lng", at.longitude()}}}}}};
}

QByteArray answerOf(const QJsonArray &results, bool nextPage = false)
{
    QJsonObject o{{"results", results}, {"status", "OK"}};
    if (nextPage)
        o.insert("next_page_token", "T");
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

QStringList names(MosqueLists &list)
{
    QStringList out;
    for (const auto &row : list.rows()->rowList())
        out << row.name;
    return out;
}
} // namespace

void TestWristMosques::queryIsInItsOrder()
{
    const QUrl url = MosqueLists::searchUrl(QUrl("https://places.example"), 51.5, -0.12, "mosque", "k-1_2");
    // Compares the complete text, so the order of the parameters and the six decimals of the
    // position are both fixed.
    QCOMPARE(url.toString(QUrl::FullyEncoded),
             QStringLiteral("https://places.example/maps/api/place/search/json?location=51.500000,-0.120000"
                            "&rankby=distance&sensor=true&types=mosque&key=k-1_2"));
    // A key with delimiters stays one value.
    const QUrl odd = MosqueLists::searchUrl(QUrl("http://127.0.0.1:1/"), 1, 2, "mosque", "a&b=c");
    // Were the & left bare, the value would end after "a" and the rest would become a parameter of
    // its own.
    QCOMPARE(QUrlQuery(odd).queryItemValue("key", QUrl::FullyDecoded), QStringLiteral("a&b=c"));
    // This base ends in a slash and the one above does not; both have to give the same path,
    // without a double slash.
    QCOMPARE(odd.path(), QStringLiteral("/maps/api/place/search/json"));
}

void TestWristMosques::distanceTexts_data()
{
    QTest::addColumn<double>("metres");
    QTest::addColumn<bool>("miles");
    QTest::addColumn<QString>("text");
    // 1234.5 / 1000 = 1.2345 gives 1.23 km, and 1234.5 / 1609.344 = 0.767 gives 0.77 mile. The
    // unit stays "mile" whatever the number.
    QTest::newRow("1234.5 m") << 1234.5 << false << "1.23 km";
    QTest::newRow("1234.5 m in miles") << 1234.5 << true << "0.77 mile";
    QTest::newRow("here") << 0.0 << false << "0.00 km";
}

void TestWristMosques::distanceTexts()
{
    QFETCH(double, metres);
    QFETCH(bool, miles);
    QFETCH(QString, text);
    QCOMPARE(MosqueLists::distanceText(metres, miles), text);
}

void TestWristMosques::placesAreSortedByTheirDistance()
{
    WristFixture f;
    QVERIFY(f.delegate->receive(WristFixture::london(0, "1")));
    MosqueLists list(f.delegate.get(), f.store.get(), QUrl("http://127.0.0.1:1"), QString());
    QJsonObject nowhere{{"name", "No geometry"}};
    // The distances are chosen to catch sorting as text, which would put 2000 before 900. A result
    // without a position is kept and goes to the end instead of being dropped.
    list.fetchedData(answerOf({place("Far", 2000), place("Middle", 900), place("Near", 150), nowhere}, true));
    QCOMPARE(names(list), (QStringList{"Near", "Middle", "Far", "No geometry"}));
    QVERIFY(list.isNextPageAvailable());
    const QVariantMap first = list.arrPlaces().first().toMap();
    QCOMPARE(first.value("name").toString(), QStringLiteral("Near"));
    QVERIFY(first.contains("geometry")); // the result as received, plus its distance
    // The part after the decimal point: the stored distance is a text with six decimals, finer
    // than the two shown in the row.
    QCOMPARE(first.value("distance").toString().section('.', 1).size(), 6);
    // 900 / 1609.344 = 0.559, shown in miles because the settings were made with "1" as the
    // distance type.
    QCOMPARE(list.rows()->rowList().at(1).distance, QStringLiteral("0.56 mile"));
}

void TestWristMosques::answers_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("reachable");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("places") << 200 << answerOf({place("B", 300), place("A", 100)}) << true
                            << QStringList{"A", "B"};
    QTest::newRow("refused key") << 200 << QByteArray(R"({"status":"REQUEST_DENIED","error_message":"x"})") << true
                                 << QStringList();
    QTest::newRow("server error") << 500 << QByteArray(R"({"error":"boom"})") << true << QStringList();
    QTest::newRow("not JSON") << 200 << QByteArray("<html>maintenance</html>") << true << QStringList();
    // An answer that arrives without usable places empties the list, even with status 500. A
    // failed download or an oversized answer leaves the old rows standing. The blanks in the last
    // row are no JSON either, so keeping the rows there shows that the size decides before the
    // content does.
    QTest::newRow("download fails") << 0 << QByteArray() << false << QStringList{"Kept"};
    QTest::newRow("answer over 1 MiB") << 200 << QByteArray(MosqueLists::kAnswerLimit + 10, ' ') << true
                                       << QStringList{"Kept"};
}

void TestWristMosques::answers()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, reachable);
    QFETCH(QStringList, shown);
    WristFixture f;
    QVERIFY(f.delegate->receive(WristFixture::london()));
    // The stored key has to win over the "built-in" one passed to the constructor; the request
    // line checked below shows which was used.
    QVERIFY(f.store->setText("place_api_key_ios", "secret-key"));
    OneAnswerServer server;
    server.status = status;
    server.body = body;
    QUrl base = server.base();
    if (!reachable) {
        // The port is taken while the server still listens, since serverPort() returns 0 after
        // close().
        base.setPort(server.serverPort());
        server.close(); // nothing listens there any more
    }
    MosqueLists list(f.delegate.get(), f.store.get(), base, "built-in");
    // Seeds one row, so that a cleared list and an untouched one can be told apart.
    list.fetchedData(answerOf({place("Kept", 10)}));
    LogCapture log;
    // The spy exists before the request starts, so the signal cannot be missed.
    QSignalSpy done(&list, &MosqueLists::requestFinished);
    list.didBecomeActive();
    QCOMPARE(list.indicator()->height(), 30);
    QVERIFY(done.wait(10000));
    QCOMPARE(names(list), shown);
    QCOMPARE(list.indicator()->height(), 0);
    if (reachable)
        QVERIFY(server.requests.value(0).contains("key=secret-key"));
    // Network error texts tend to carry the full address, and with it the key, so the rule is
    // checked for every outcome, failures included.
    for (const QString &line : log.lines()) {
        QVERIFY2(!line.contains("secret-key") && !line.contains("127.0.0.1"), qPrintable(line));
    }
}

void TestWristMosques::waitsForAPositionUntilDeactivated()
{
    WristFixture f;
    OneAnswerServer server;
    server.body = answerOf({place("A", 100)});
    // Declared after the fixture and the server, the list is destroyed before the delegate and the
    // store whose pointers it was given.
    MosqueLists list(f.delegate.get(), f.store.get(), server.base(), "k");
    list.didBecomeActive();
    list.didBecomeActive(); // a second activation starts no second chain
    QVERIFY(list.isWaitingForPosition());
    QCOMPARE(list.indicator()->height(), 0); // not busy before a request goes out
    QVERIFY(f.delegate->receive(WristFixture::london()));
    // Creating the spy after receive() is early enough: the reply needs the event loop, which does
    // not run until wait().
    QSignalSpy done(&list, &MosqueLists::requestFinished);
    QVERIFY(done.wait(30000));
    // Two waiting chains would each have sent a request once the position was there.
    QCOMPARE(server.requests.size(), 1);
    QCOMPARE(names(list), QStringList{"A"});

    // A fresh fixture, because the first one has a position by now and its list would no longer
    // wait. Leaving the screen must end the waiting, or a hidden list would keep checking.
    WristFixture g;
    MosqueLists idle(g.delegate.get(), g.store.get(), server.base(), "k");
    idle.didBecomeActive();
    idle.didDeactivate();
    QVERIFY(!idle.isWaitingForPosition());
}

// The class with Q_OBJECT is declared in a source file, so its moc output has to be included after
// it; without that its meta-object would be undefined at link time.
SUMAVEL_TEST_GUILESS_MAIN(TestWristMosques)
#include "tst_wrist_mosques.moc"
