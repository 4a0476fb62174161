/*
 * Sets the watch's clock, feeds settings to an ExtensionDelegate as JSON and reads back the prayer
 * texts, the next entry, the log and the stored "SettingDic" text. Messages go in either through
 * receive() directly or over a local socket, where a WatchSession talks to the FakeHost below.
 * InterfaceController is built on the same delegate and stepped by hand through didBecomeActive()
 * and timerMethod(), so no test waits for a real countdown. The clock is shared by the whole
 * process: a test sets it before the delegate computes anything, and cleanup() gives it up again.
 */
#include "fakes/test_main.h"
#include "wrist_fixture.h"

#include "fakes/log_capture.h"
#include "interface_controller.h"
#include "watch_session.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;

// The watch's delegate: the settings it accepts and keeps, the next entry
// and its countdown, the arc, and the exchange with the host.
class TestWristDelegate : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this after each test function and each data row, also after a failed one, so a
    // time set for one row does not decide the next.
    void cleanup() { companion::DeviceTime::release(); }
    void firstLaunchWithoutThePhone();
    void settingsAreKeptAcrossRestarts();
    void refusedSettingsChangeNothing_data();
    void refusedSettingsChangeNothing();
    void placeZoneGivesEachDayItsOffset_data();
    void placeZoneGivesEachDayItsOffset();
    void nextEntry_data();
    void nextEntry();
    void pushedFormatChangesTheShownTimes();
    void countdownDecidesAgainWhenItRunsOut();
    void timeFormat_data();
    void timeFormat();
    void arcFramesFollowTheHour_data();
    void arcFramesFollowTheHour();
    void sessionAsksPullsAndFollowsPushes();
    void sessionWithoutAnswerLogsAnEmptyLine_data();
    void sessionWithoutAnswerLogsAnEmptyLine();
};

void TestWristDelegate::firstLaunchWithoutThePhone()
{
    // A null session stands for a phone that was never there. Nothing calls receive() either, so
    // the delegate has no position and no times to work with, and the screen still has to survive
    // both of its entry points.
    WristFixture f;
    WristFixture::setNow("2026-03-05T13:00:00");
    f.delegate->applicationDidFinishLaunching(nullptr);
    QVERIFY(!f.delegate->hasSettings());
    QVERIFY(!f.delegate->prayerDate());
    QVERIFY(f.delegate->getPayerTime(QDate(2026, 3, 5)).isEmpty());

    InterfaceController screen(f.delegate.get());
    screen.didBecomeActive();
    screen.timerMethod();
    // Without settings the title falls back to the first entry's name while the time and the
    // countdown stay empty; a maintainer must not let the screen read prayerDate() unchecked here,
    // because it holds nothing.
    QCOMPARE(screen.prayerTitle(), QStringLiteral("Fajr"));
    QCOMPARE(screen.prayerTime(), QString());
    QCOMPARE(screen.caption(), QStringLiteral("Time Left"));
    QCOMPARE(screen.timeLeft(), QString());
    QVERIFY(screen.topGroupVisible());
}

void TestWristDelegate::settingsAreKeptAcrossRestarts()
{
    WristFixture f;
    WristFixture::setNow("2026-03-05T13:00:00");
    QSignalSpy view(f.delegate.get(), &ExtensionDelegate::UpdatePrayerView);
    QSignalSpy upNext(f.delegate.get(), &ExtensionDelegate::UpdatePrayerUpNext);
    QVERIFY(f.delegate->receive(WristFixture::london()));
    // One accepted message gives one view update but two up-next updates. Code listening to
    // UpdatePrayerUpNext therefore has to tolerate being told twice about the same settings.
    QCOMPARE(view.count(), 1);
    QCOMPARE(upNext.count(), 2); // compare_Prayer's, then the one after the settings
    // The store keeps the message byte for byte, not a rewritten form of it, so reordering keys or
    // reformatting numbers on the way to the store would fail here.
    QCOMPARE(f.store->text("SettingDic").value_or(QString()).toUtf8(), WristFixture::london());
    QCOMPARE(f.delegate->arrPrayerTime().size(), 6);

    // No message follows the relaunch: the settings can come only from the store. With the clock
    // still at 13:00, the restored delegate has to arrive at Asr, 15:09, by itself.
    f.relaunch();
    QVERIFY(f.delegate->hasSettings());
    QCOMPARE(f.delegate->nextTitle(), QStringLiteral("Asr"));
    QCOMPARE(f.delegate->nextTime(), QStringLiteral("15:09"));
}

void TestWristDelegate::refusedSettingsChangeNothing_data()
{
    QTest::addColumn<QByteArray>("message");
    // The \x01 escape ends at the g because g is no hexadecimal digit. A letter from a to f in
    // that place would be taken into the escape and change the bytes.
    QTest::newRow("garbage") << QByteArray("\x01garbage{");
    QTest::newRow("not an object") << QByteArray("[1,2]");
    // 95 lies beyond the pole at 90, while the longitude of 0 is in range. The rows below likewise
    // vary the kind of mistake: a missing field, a number sent as text, a value out of range, a
    // fraction where a whole choice is needed.
    QTest::newRow("latitude 95") << QByteArray(R"({"CalculationMethod":3,"Latitude":95,"Longitude":0})");
    QTest::newRow("no longitude") << QByteArray(R"({"CalculationMethod":3,"Latitude":10})");
    QTest::newRow("position as text") << QByteArray(R"({"Latitude":"51.5","Longitude":"0"})");
    QTest::newRow("method 8") << QByteArray(R"({"CalculationMethod":8,"Latitude":1,"Longitude":2})");
    QTest::newRow("juristic 1.5") << QByteArray(R"({"JuristicMethod":1.5,"Latitude":1,"Longitude":2})");
    QTest::newRow("format -1") << QByteArray(R"({"TimeFormatMethod":-1,"Latitude":1,"Longitude":2})");
    QTest::newRow("place zone 15 hours") << QByteArray(R"({"Latitude":1,"Longitude":2,"TimeZoneHourDifference":15})");
    QTest::newRow("place zone as text") << QByteArray(R"({"Latitude":1,"Longitude":2,"TimeZoneHourDifference":"5"})");
    QTest::newRow("zone name as number") << QByteArray(R"({"Latitude":1,"Longitude":2,"TimeZoneIdentifier":5})");
}

void TestWristDelegate::refusedSettingsChangeNothing()
{
    QFETCH(QByteArray, message);
    WristFixture f;
    WristFixture::setNow("2026-03-05T13:00:00");
    // Good settings go in first, so that there is something to lose. The log capture and the spy
    // are created only afterwards; otherwise the lines and signals of this accepted message would
    // be counted with those of the refused one.
    QVERIFY(f.delegate->receive(WristFixture::london()));
    const QStringList before = f.delegate->arrPrayerTime();
    LogCapture log;
    QSignalSpy view(f.delegate.get(), &ExtensionDelegate::UpdatePrayerView);
    QVERIFY(!f.delegate->receive(message));
    QCOMPARE(view.count(), 0);
    QCOMPARE(log.lines().size(), 1);
    QVERIFY(log.lines().first().startsWith("ExtensionDelegate: settings refused"));
    QCOMPARE(f.delegate->arrPrayerTime(), before);
    QCOMPARE(f.store->text("SettingDic").value_or(QString()).toUtf8(), WristFixture::london());
    // The relaunch checks the stored copy through its effect: had the refused message reached the
    // store, the times read back would differ or be missing.
    f.relaunch();
    QCOMPARE(f.delegate->arrPrayerTime(), before);
}

void TestWristDelegate::placeZoneGivesEachDayItsOffset_data()
{
    QTest::addColumn<QByteArray>("zone");
    // The expected Fajr depends on the zone alone. A known zone name overrides the stored offset
    // and gives -5 on this date, hence 05:33; an unknown or absent name leaves -6 in force, hence
    // 04:33.
    QTest::addColumn<QString>("fajr15March"); // Fajr of 15 March 2027, after the US clock change
    // Nashville, offset -6 stored in winter. The engine's Python reference
    // ("one 2027 3 15 36.16589 -86.78444 -5 3 0 2") gives Fajr 05:33 on
    // Central Daylight Time; with the fixed winter offset it is an hour
    // early, as a watch of an earlier phone version shows it.
    QTest::newRow("with the zone") << QByteArray(R"(,"TimeZoneIdentifier":"America/Chicago")") << u"05:33"_s;
    QTest::newRow("unknown zone: the offset") << QByteArray(R"(,"TimeZoneIdentifier":"Nowhere/Atlantis")")
                                             << u"04:33"_s;
    QTest::newRow("offset only") << QByteArray() << u"04:33"_s;
}

void TestWristDelegate::placeZoneGivesEachDayItsOffset()
{
    QFETCH(QByteArray, zone);
    QFETCH(QString, fajr15March);
    WristFixture f;
    // A watch in London, showing a manual place of the phone.
    WristFixture::setNow("2027-03-12T13:00:00");
    // The zone fragment starts with its own comma, since it is put between the last field and the
    // closing brace. An empty fragment still leaves valid JSON.
    const QByteArray settings = R"({"JuristicMethod":0,"AdjustMethod":2,"CalculationMethod":3,"TimeFormatMethod":0,)"
                                R"("DaylightSavingTime":0,"Latitude":36.16589,"Longitude":-86.78444,)"
                                R"("DistanceType":"0","TimeZoneHourDifference":-6)"
        + zone + "}";
    QVERIFY(f.delegate->receive(settings));
    // value(0) yields an empty string for an empty list, so missing times show up as a failed
    // comparison instead of an out-of-range access. The days asked for, 13 and 15 March, lie on
    // either side of the change on 14 March 2027.
    QCOMPARE(f.delegate->times24(QDate(2027, 3, 15)).value(0), fajr15March);
    // Before the change both give the winter offset (reference with -6).
    QCOMPARE(f.delegate->times24(QDate(2027, 3, 13)).value(0), u"04:36"_s);
}

void TestWristDelegate::nextEntry_data()
{
    QTest::addColumn<QString>("now");
    // Row is the index of the next entry within today, and passed is the number of entries already
    // behind. They agree while today has an entry left, as in 3 and 3 at 13:00, and part after
    // Isha, when row is -1 and passed is 6.
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("due");
    QTest::addColumn<int>("passed");
    QTest::newRow("before Fajr") << "2026-03-05T03:00:00" << 0 << "Fajr" << "04:46" << "2026-03-05T04:46:00" << 0;
    QTest::newRow("after Fajr, Sunrise") << "2026-03-05T05:00:00" << 1 << "Sunrise" << "06:37"
                                         << "2026-03-05T06:37:00" << 1;
    QTest::newRow("afternoon, Asr") << "2026-03-05T13:00:00" << 3 << "Asr" << "15:09" << "2026-03-05T15:09:00" << 3;
    // An entry stays next for the whole second at which it is due and counts as passed one second
    // later; this row and the one below pin both sides of that limit. British clocks go forward on
    // 29 March 2026, so they also cover a day with a change of offset.
    QTest::newRow("at the minute, still next") << "2026-03-29T13:05:00" << 2 << "Dhuhr" << "13:05"
                                               << "2026-03-29T13:05:00" << 2;
    QTest::newRow("a second later, passed") << "2026-03-29T13:05:01" << 3 << "Asr" << "16:34"
                                            << "2026-03-29T16:34:00" << 3;
    // After Isha: tomorrow's Fajr, on tomorrow's date; no row of today set off.
    QTest::newRow("after Isha") << "2026-03-05T19:33:00" << -1 << "Fajr" << "04:44" << "2026-03-06T04:44:00" << 6;
}

void TestWristDelegate::nextEntry()
{
    QFETCH(QString, now);
    QFETCH(int, row);
    QFETCH(QString, title);
    QFETCH(QString, time);
    QFETCH(QString, due);
    QFETCH(int, passed);
    WristFixture f;
    WristFixture::setNow(now);
    QVERIFY(f.delegate->receive(WristFixture::london()));
    QCOMPARE(f.delegate->nextRow(), row);
    QCOMPARE(f.delegate->nextTitle(), title);
    QCOMPARE(f.delegate->nextTime(), time);
    QCOMPARE(f.delegate->arrPrayerComplete().size(), passed);
    // Must come before the dereference below, which needs a date to be present.
    QVERIFY(f.delegate->prayerDate());
    const QDateTime dueAt = QDateTime::fromString(due, Qt::ISODate);
    // The first 19 characters are yyyy-MM-ddTHH:mm:ss. Cutting there drops any offset suffix, so
    // the wall-clock times are compared even if the two values carry different time zones.
    QCOMPARE(f.delegate->prayerDate()->toString(Qt::ISODate).left(19), dueAt.toString(Qt::ISODate).left(19));
}

void TestWristDelegate::pushedFormatChangesTheShownTimes()
{
    WristFixture f;
    WristFixture::setNow("2026-03-05T13:00:00");
    QVERIFY(f.delegate->receive(WristFixture::london(0)));
    QCOMPARE(f.delegate->arrPrayerTime().at(3), QStringLiteral("15:09"));
    QVERIFY(f.delegate->receive(WristFixture::london(1)));
    QCOMPARE(f.delegate->arrPrayerTime().at(3), QStringLiteral("03:09 PM"));
    QCOMPARE(f.delegate->nextTime(), QStringLiteral("03:09 PM"));
    // Dhuhr, the last passed entry at 13:00, is kept as five characters such as HH:mm, whereas a
    // text like "03:09 PM" has eight. Deciding from the shown texts would break as soon as the
    // phone picks another format.
    QCOMPARE(f.delegate->arrPrayerComplete().at(2).size(), 5); // still decided from 24-hour texts
    QVERIFY(f.delegate->receive(WristFixture::london(3)));
    // 15:09 is 15 + 9/60 = 15.15 hours. Only the prefix is compared, because the seconds hidden
    // behind the minute can move the second decimal.
    QVERIFY(f.delegate->arrPrayerTime().at(3).startsWith("15.1")); // hours with two decimals
    QCOMPARE(f.delegate->nextRow(), 3);
}

void TestWristDelegate::countdownDecidesAgainWhenItRunsOut()
{
    WristFixture f;
    WristFixture::setNow("2026-03-05T19:33:00");
    QVERIFY(f.delegate->receive(WristFixture::london()));
    InterfaceController screen(f.delegate.get());
    screen.didBecomeActive();
    screen.timerMethod();
    QCOMPARE(screen.prayerTitle(), QStringLiteral("Fajr"));
    QCOMPARE(screen.prayerTime(), QStringLiteral("04:44"));
    // From 19:33 to midnight is 4:27, and 4:44 more lead to Fajr, together 9:11. Using today's
    // date for Fajr would give a negative span instead.
    QCOMPARE(screen.timeLeft(), QStringLiteral("9:11:00"));

    WristFixture::setNow("2026-03-06T04:44:00");
    // At the due second the countdown shows zero and the entry does not change yet. One second
    // later timerMethod() alone has to make the delegate choose again, without a new message or
    // activation; otherwise the remaining time would turn negative.
    screen.timerMethod();
    QCOMPARE(screen.timeLeft(), QStringLiteral("00:00:00"));
    WristFixture::setNow("2026-03-06T04:44:01");
    screen.timerMethod();
    QCOMPARE(screen.prayerTitle(), QStringLiteral("Sunrise"));
    QVERIFY(!screen.timeLeft().contains('-'));
    QCOMPARE(f.delegate->nextRow(), 1);
}

void TestWristDelegate::timeFormat_data()
{
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0.0 << "00:00:00";
    QTest::newRow("5") << 5.0 << "00:00:05";
    // Fractions are cut off, not rounded, so 59.9 does not become a minute early.
    QTest::newRow("59.9") << 59.9 << "00:00:59";
    QTest::newRow("60") << 60.0 << "00:01:00";
    QTest::newRow("125") << 125.0 << "00:02:05";
    QTest::newRow("3599") << 3599.0 << "00:59:59";
    // The layout changes at one hour: below it the hours are a fixed 00, from 3600 on they are
    // written without a leading zero. Thus 3599 gives 00:59:59 and 3600 gives 1:00:00.
    QTest::newRow("3600") << 3600.0 << "1:00:00";
    QTest::newRow("36300") << 36300.0 << "10:05:00";
    QTest::newRow("43200") << 43200.0 << "12:00:00";
}

void TestWristDelegate::timeFormat()
{
    QFETCH(double, seconds);
    QFETCH(QString, text);
    QCOMPARE(InterfaceController::timeFormat(seconds), text);
}

void TestWristDelegate::arcFramesFollowTheHour_data()
{
    QTest::addColumn<QString>("now");
    QTest::addColumn<int>("frames");
    // The counts fit the whole hour as a share of 24 in percent, rounded down, plus one: hour 0
    // gives 1, hour 12 gives 50 + 1 = 51, hour 23 gives 95 + 1 = 96. Minutes do not count; with
    // them 23:59 would reach 100.
    QTest::newRow("00:30") << "2026-03-05T00:30:00" << 1;
    QTest::newRow("12:10") << "2026-03-05T12:10:00" << 51;
    QTest::newRow("23:59") << "2026-03-05T23:59:00" << 96;
}

void TestWristDelegate::arcFramesFollowTheHour()
{
    QFETCH(QString, now);
    QFETCH(int, frames);
    WristFixture f;
    WristFixture::setNow(now);
    InterfaceController screen(f.delegate.get());
    QCOMPARE(screen.indicator()->imageName(), QStringLiteral("Activity"));
    // The indicator has its height from construction on and loses it during didBecomeActive(), so
    // this check has to stand before that call. No settings are given, hence the arc depends on
    // the clock alone.
    QCOMPARE(screen.indicator()->height(), 30);
    screen.didBecomeActive();
    QCOMPARE(screen.mainGroup()->imageName(), QStringLiteral("singleArc"));
    QCOMPARE(screen.mainGroup()->frames(), frames);
    QVERIFY(!screen.mainGroup()->repeats());
    QCOMPARE(screen.indicator()->height(), 0);
}

namespace {
// A host stand-in: takes connections and keeps the last one.
struct FakeHost
{
    QLocalServer server;
    QLocalSocket *watch = nullptr;
    QList<QByteArray> received;

    bool listen(const QString &name)
    {
        // On Unix a crashed run can leave its socket file behind, and listen() would then fail
        // because the name is taken.
        QLocalServer::removeServer(name);
        QObject::connect(&server, &QLocalServer::newConnection, &server, [this] {
            watch = server.nextPendingConnection();
            QObject::connect(watch, &QLocalSocket::readyRead, &server, [this] {
                // A line may arrive in pieces or several lines at once. The loop takes complete
                // lines only and leaves a partial one buffered until the next readyRead.
                while (watch->canReadLine())
                    received << watch->readLine().trimmed();
            });
        });
        return server.listen(name);
    }
    // Needs a connection, since watch is null before one arrives; the tests first wait until a
    // request was received. The newline ends the message, so a line must not contain one itself.
    void send(const QByteArray &line)
    {
        watch->write(line + '\n');
        watch->flush();
    }
};

QString socketName()
{
    // The process id keeps test programs running side by side apart, while host and session within
    // one run get the same name.
    return QStringLiteral("tst-wrist-%1").arg(QCoreApplication::applicationPid());
}
} // namespace

void TestWristDelegate::sessionAsksPullsAndFollowsPushes()
{
    WristFixture f;
    WristFixture::setNow("2026-03-05T13:00:00");
    LogCapture log;
    WatchSession session(socketName());
    // 50 ms between attempts lets the 120 ms wait below cover failed attempts before the host
    // exists.
    session.setRetryInterval(50);
    f.delegate->applicationDidFinishLaunching(&session);
    QVERIFY(log.lines().contains("SESSION AVAIBLE"));

    // The host comes later: the watch keeps trying and asks once connected.
    QTest::qWait(120);
    FakeHost host;
    QVERIFY(host.listen(socketName()));
    // Compares the whole list, so a second getData from the repeated attempts would fail as well.
    QTRY_COMPARE(host.received, QList<QByteArray>{R"({"action":"getData"})"});
    QVERIFY(log.lines().contains("\niPhone WCSession activation did complete\n"));
    host.send(WristFixture::london());
    QTRY_VERIFY(f.delegate->hasSettings());
    QCOMPARE(f.delegate->nextTitle(), QStringLiteral("Asr"));

    // Pushes: a new dictionary is followed; garbage, a latitude of 95 and a
    // line over 64 KiB are refused and the next good line still comes through.
    host.send(R"({"CalculationMethod":3,"Latitude":95,"Longitude":0})");
    host.send("not json");
    host.send(QByteArray(70 * 1024, 'x'));
    host.send(WristFixture::london(1));
    // Lines on one socket arrive in order. Once the last push shows its effect, the three bad ones
    // before it have been dealt with, and the counts below are final.
    QTRY_COMPARE(f.delegate->nextTime(), QStringLiteral("03:09 PM"));
    QCOMPARE(f.store->text("SettingDic").value_or(QString()).toUtf8(), WristFixture::london(1));
    // The two refusals are the latitude and the text that is no JSON. The line of 70 KiB is
    // reported separately, under its own message, and does not add to them.
    QCOMPARE(log.lines().filter("settings refused").size(), 2);
    QCOMPARE(log.lines().filter("longer than 64 KiB").size(), 1);
}

void TestWristDelegate::sessionWithoutAnswerLogsAnEmptyLine_data()
{
    QTest::addColumn<QByteArray>("answer"); // empty: never answers
    QTest::newRow("no settings yet") << QByteArray(R"({"error":"no settings yet"})");
    QTest::newRow("time-out") << QByteArray();
}

void TestWristDelegate::sessionWithoutAnswerLogsAnEmptyLine()
{
    QFETCH(QByteArray, answer);
    WristFixture f;
    FakeHost host;
    // The host listens before the session starts, so the request goes out without depending on the
    // retry interval.
    QVERIFY(host.listen(socketName()));
    LogCapture log;
    WatchSession session(socketName());
    // Shortens the wait for a reply to 200 ms; the silent row has to run into this limit before
    // the empty line appears.
    session.setReplyLimit(200);
    f.delegate->applicationDidFinishLaunching(&session);
    QTRY_COMPARE(host.received.size(), 1);
    if (!answer.isEmpty())
        host.send(answer);
    QTRY_VERIFY(log.lines().contains(QString()));
    QVERIFY(!f.delegate->hasSettings());
    QVERIFY(!f.store->contains("SettingDic"));
    // Longer than the reply limit, so a request repeated after a time-out would have arrived by
    // now.
    QTest::qWait(300);
    QCOMPARE(host.received.size(), 1); // no retry on the same connection
}

SUMAVEL_TEST_GUILESS_MAIN(TestWristDelegate)
#include "tst_wrist_delegate.moc"
