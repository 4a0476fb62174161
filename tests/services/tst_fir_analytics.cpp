#include "fakes/test_main.h"
#include "services/fir_analytics.h"

#include "fakes/fake_clock.h"
#include "fakes/log_capture.h"
#include "fakes/test_support.h"
#include "fakes/unwritable_dirs.h"
#include "platform/analytics_sink.h"

#include <QFile>
#include <QtTest>

namespace {
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QString analyticsFile() { return AppDirectories::instance().root() + QStringLiteral("/analytics.jsonl"); }

} // namespace

class TestFirAnalytics : public QObject
{
    Q_OBJECT

private slots:
    void name_data();
    void name();
    void eventsAreAppendedAsJsonLines();
    void failureIsLoggedOnly();
};

void TestFirAnalytics::name_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("sent");
    QTest::newRow("already safe") << "calculation_method_change" << "calculation_method_change";
    QTest::newRow("spaces inside, case kept") << "Calculation Method Name" << "Calculation_Method_Name";
    QTest::newRow("spaces around") << "  Zakat Delete Click \t" << "Zakat_Delete_Click";
    QTest::newRow("punctuation runs, trailing cut") << "login-page visit!!" << "login_page_visit";
    QTest::newRow("digit first") << "123" << "e_123";
    QTest::newRow("underscore first") << "_tab" << "e__tab";
    QTest::newRow("empty") << "" << "e_";
    QTest::newRow("only punctuation") << " !?* " << "e_";
    QTest::newRow("trailing underscores") << "share__" << "share";
    QTest::newRow("non-ASCII letters") << QString::fromUtf8("dua_détail page") << "dua_d_tail_page";
    QTest::newRow("Arabic first") << QString::fromUtf8("دعاء_page") << "e___page";
    QTest::newRow("emoji") << QString::fromUtf8("tasbih 📿 count") << "tasbih_count";
    QTest::newRow("50 letters") << QString(50, QLatin1Char('a')) << QString(40, QLatin1Char('a'));
    QTest::newRow("prefix counts toward 40") << QStringLiteral("9") + QString(45, QLatin1Char('b'))
                                             << QStringLiteral("e_9") + QString(37, QLatin1Char('b'));
}

void TestFirAnalytics::name()
{
    QFETCH(QString, given);
    QFETCH(QString, sent);
    QCOMPARE(FirAnalytics::_name(given), sent);
}

void TestFirAnalytics::eventsAreAppendedAsJsonLines()
{
    TestDataDir dir;
    FakeClock clock(QDateTime(QDate(2026, 3, 5), QTime(12, 0, 1, 250), QTimeZone("Asia/Karachi")));
    {
        QFile earlier(analyticsFile());
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("{\"earlier\":true}\n");
    }

    FirAnalytics::logEvent(QStringLiteral("monthly prayer page_visit"));
    clock.advance(2);
    QVariantMap parameters;
    parameters.insert(QStringLiteral("Method Name"), QStringLiteral("Karachi \"UIS\""));
    parameters.insert(QStringLiteral("value"), 3);
    parameters.insert(QStringLiteral("on"), true);
    parameters.insert(QStringLiteral("ratio"), 0.5);
    parameters.insert(QStringLiteral("a b"), 1);
    parameters.insert(QStringLiteral("a-b"), 2); // sorts after "a b": its value wins
    FirAnalytics::logEvent(QStringLiteral("calculation_method_change"), parameters);
    FirAnalytics::logEvent(QStringLiteral("empty_parameters"), QVariantMap());

    const QByteArray expected =
        "{\"earlier\":true}\n"
        "{\"time\":\"2026-03-05T07:00:01.250Z\",\"name\":\"monthly_prayer_page_visit\",\"parameters\":null}\n"
        "{\"time\":\"2026-03-05T07:00:03.250Z\",\"name\":\"calculation_method_change\",\"parameters\":"
        "{\"Method_Name\":\"Karachi \\\"UIS\\\"\",\"a_b\":2,\"on\":true,\"ratio\":0.5,\"value\":3}}\n"
        "{\"time\":\"2026-03-05T07:00:03.250Z\",\"name\":\"empty_parameters\",\"parameters\":null}\n";
    QCOMPARE(readFile(analyticsFile()), expected);
}

void TestFirAnalytics::failureIsLoggedOnly()
{
    TestDataDir dir;
    UnwritableDirs unwritable(dir.root() + QStringLiteral("/file"));

    LogCapture log;
    FirAnalytics::logEvent(QStringLiteral("login page visit"), {{QStringLiteral("k"), 1}});
    QCOMPARE(log.lines().size(), 1);
    QVERIFY2(log.lines().first().startsWith(QStringLiteral("Analytics login page visit: ")),
             qPrintable(log.lines().first()));
    QVERIFY(log.lines().first().size() > QStringLiteral("Analytics login page visit: ").size());
}

SUMAVEL_TEST_GUILESS_MAIN(TestFirAnalytics)
#include "tst_fir_analytics.moc"
