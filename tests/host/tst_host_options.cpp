#include "host_options.h"

#include <QtTest>

class TestHostOptions : public QObject
{
    Q_OBJECT
private slots:
    void accepted();
    void refused_data();
    void refused();
};

void TestHostOptions::accepted()
{
    QString error;
    const auto o = HostOptions::parse({"--data-dir", "/tmp/x", "--screenshot=shot.png", "--route", "qibla", "--after",
                                       "1200", "--position", "51.5,-0.12", "--heading", "-90", "--locale", "ar",
                                       "--now", "2026-03-05T15:08:30", "--shortcut", "qibla", "--tap-notification",
                                       "PRAYERTIMES_LASTREMINDER", "--dump-texts", "t.txt"},
                                      &error);
    QVERIFY2(o.has_value(), qPrintable(error));
    QCOMPARE(o->dataDir, QStringLiteral("/tmp/x"));
    QCOMPARE(o->screenshot, QStringLiteral("shot.png"));
    QCOMPARE(o->route, QStringLiteral("qibla"));
    QCOMPARE(o->afterMs, 1200);
    QCOMPARE(*o->latitude, 51.5);
    QCOMPARE(*o->longitude, -0.12);
    QCOMPARE(*o->heading, 270.0);
    QCOMPARE(o->locale, QStringLiteral("ar"));
    QCOMPARE(o->now->time(), QTime(15, 8, 30));
    QCOMPARE(o->now->date(), QDate(2026, 3, 5));
    QCOMPARE(o->shortcut, QStringLiteral("qibla"));
    QCOMPARE(o->tapNotification, QStringLiteral("PRAYERTIMES_LASTREMINDER"));
    QCOMPARE(o->dumpTexts, QStringLiteral("t.txt"));
    // The widget's link, as the desktop session passes it on.
    const auto link = HostOptions::parse({"openvelquormini://"}, &error);
    QVERIFY2(link.has_value(), qPrintable(error));
    QCOMPARE(link->openedLink, QStringLiteral("openvelquormini://"));
}

void TestHostOptions::refused_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown flag") << QStringList{"--fullscreen"} << "unknown option '--fullscreen'";
    QTest::newRow("positional") << QStringList{"extra"} << "unknown option 'extra'";
    QTest::newRow("another scheme's link") << QStringList{"https://example.org"} << "unknown option";
    QTest::newRow("missing value") << QStringList{"--data-dir"} << "needs a value";
    QTest::newRow("position one number") << QStringList{"--position", "51.5"} << "--position";
    QTest::newRow("position out of range") << QStringList{"--position", "95,10"} << "--position";
    QTest::newRow("position with comma decimals") << QStringList{"--position", "51,5,0"} << "--position";
    QTest::newRow("position nan") << QStringList{"--position", "nan,1"} << "--position";
    QTest::newRow("bad time") << QStringList{"--now", "tomorrow"} << "--now";
    QTest::newRow("bad after") << QStringList{"--after", "-5"} << "--after";
    QTest::newRow("dump without screenshot") << QStringList{"--dump-texts", "x"} << "--screenshot";
}

void TestHostOptions::refused()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    QString error;
    QVERIFY(!HostOptions::parse(args, &error).has_value());
    QVERIFY2(error.contains(message), qPrintable(error));
}

QTEST_GUILESS_MAIN(TestHostOptions)
#include "tst_host_options.moc"
