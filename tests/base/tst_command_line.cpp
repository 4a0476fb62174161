/*
 * Checks the argument helpers with tables: QtTest runs each _data function first and then calls
 * the function of the same name once per row. Splitting comes first, since its result is handed to
 * takeValue together with the argument list and an index. The other helpers stand alone: one
 * searches a raw argv, and two turn text into a position or a time and return an empty optional
 * for bad input.
 */
#include "fakes/test_main.h"
#include "base/command_line.h"

#include <QTest>

// The command-line pieces the host and the companions share.
class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    // Only an argument that starts with "--" and has a name before the '=' is cut. Anything else
    // comes back whole as the flag, with an empty value and joined false.
    void split_data()
    {
        QTest::addColumn<QString>("arg");
        QTest::addColumn<QString>("flag");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("joined");
        QTest::newRow("flag alone") << "--route" << "--route" << "" << false;
        QTest::newRow("joined value") << "--route=settings" << "--route" << "settings" << true;
        // The value is empty here as for a flag alone; only joined tells the two apart.
        QTest::newRow("empty joined value") << "--locale=" << "--locale" << "" << true;
        QTest::newRow("split at the first '='") << "--setting=A=B" << "--setting" << "A=B" << true;
        QTest::newRow("JSON holding '='") << R"(--route-args={"a":"b=c"})" << "--route-args" << R"({"a":"b=c"})"
                                          << true;
        QTest::newRow("plain value keeps its '='") << "Name=Value" << "Name=Value" << "" << false;
        QTest::newRow("short flag") << "-h=x" << "-h=x" << "" << false;
        QTest::newRow("no name before '='") << "--=x" << "--=x" << "" << false;
        QTest::newRow("link") << "openvelquormini://x?a=b" << "openvelquormini://x?a=b" << "" << false;
    }
    void split()
    {
        QFETCH(QString, arg);
        QFETCH(QString, flag);
        QFETCH(QString, value);
        QFETCH(bool, joined);
        const cmdline::Arg a = cmdline::split(arg);
        QCOMPARE(a.flag, flag);
        QCOMPARE(a.value, value);
        QCOMPARE(a.joined, joined);
    }

    // The value comes joined or from the next argument; a flag at the end
    // has none, and a joined value never eats the next argument.
    void takeValue_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("value"); // "<none>" when there is none
        QTest::addColumn<int>("next");      // where the caller goes on
        // The index ends on the value that was taken, so a loop that then adds one goes on at
        // "--x", index 2.
        QTest::newRow("next argument") << QStringList{"--now", "2026-03-05T15:08:30", "--x"} << "2026-03-05T15:08:30"
                                       << 1;
        QTest::newRow("joined") << QStringList{"--now=T", "--x"} << "T" << 0;
        QTest::newRow("joined empty") << QStringList{"--now=", "--x"} << "" << 0;
        QTest::newRow("last flag") << QStringList{"--now"} << "<none>" << 0;
        // The next argument is taken whatever it looks like, so "--help" becomes the locale and is
        // not seen as a flag.
        QTest::newRow("a flag as the value") << QStringList{"--locale", "--help"} << "--help" << 1;
    }
    void takeValue()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, value);
        QFETCH(int, next);
        qsizetype i = 0;
        const std::optional<QString> got = cmdline::takeValue(args, &i, cmdline::split(args.at(0)));
        // A missing value gets a visible text, so it cannot pass for the empty value of "--now=".
        QCOMPARE(got.value_or(QStringLiteral("<none>")), value);
        QCOMPARE(i, qsizetype(next));
    }

    // The name must match from the start of the argument and be followed by its end or by '='.
    // Index 0 is skipped.
    void argvHas_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("has");
        QTest::newRow("alone") << QStringList{"host", "--screenshot", "a.png"} << true;
        QTest::newRow("joined") << QStringList{"host", "--screenshot=a.png"} << true;
        QTest::newRow("longer name") << QStringList{"host", "--screenshots"} << false;
        QTest::newRow("program name not looked at") << QStringList{"--screenshot"} << false;
        QTest::newRow("as a value") << QStringList{"host", "--route", "x--screenshot"} << false;
    }
    void argvHas()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, has);
        QList<QByteArray> bytes;
        // Holds bare pointers into the byte arrays above, so those must stay alive and unchanged
        // until argvHas returns. They are collected in a second loop, once the list is complete.
        QList<char *> argv;
        for (const QString &a : args)
            bytes.append(a.toUtf8());
        for (QByteArray &b : bytes)
            argv.append(b.data());
        QCOMPARE(cmdline::argvHas(int(argv.size()), argv.data(), "--screenshot"), has);
    }

    // Latitude comes first, within -90 to 90, then longitude, within -180 to 180. Both limits
    // belong to the range, and blanks around a number are ignored.
    void parsePosition_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("lat");
        QTest::addColumn<double>("lon");
        QTest::newRow("London") << "51.5074,-0.1278" << true << 51.5074 << -0.1278;
        QTest::newRow("blanks") << " 21.4225 , 39.8262 " << true << 21.4225 << 39.8262;
        QTest::newRow("poles and date line") << "-90,180" << true << -90.0 << 180.0;
        QTest::newRow("latitude out of range") << "90.5,0" << false << 0.0 << 0.0;
        QTest::newRow("longitude out of range") << "0,-180.01" << false << 0.0 << 0.0;
        // Two commas here, so the text does not split into one latitude and one longitude.
        QTest::newRow("decimal comma") << "51,5;0,1" << false << 0.0 << 0.0;
        QTest::newRow("three parts") << "1,2,3" << false << 0.0 << 0.0;
        QTest::newRow("not a number") << "nan,0" << false << 0.0 << 0.0;
        QTest::newRow("infinite") << "0,inf" << false << 0.0 << 0.0;
        QTest::newRow("empty") << "" << false << 0.0 << 0.0;
    }
    void parsePosition()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        const auto p = cmdline::parsePosition(text);
        QCOMPARE(p.has_value(), ok);
        // Rejected rows hold 0.0 only to fill the columns. A failed comparison above has already
        // left the function, so p has a value here.
        if (ok) {
            QFETCH(double, lat);
            QFETCH(double, lon);
            QCOMPARE(p->first, lat);
            QCOMPARE(p->second, lon);
        }
    }

    // An invalid QDateTime marks the rows whose text must be refused. The valid ones are in local
    // time.
    void parseDateTime_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("when");
        QTest::newRow("seconds") << "2026-03-05T15:08:30" << QDateTime(QDate(2026, 3, 5), QTime(15, 8, 30));
        QTest::newRow("milliseconds") << "2026-03-05T15:08:30.250"
                                      << QDateTime(QDate(2026, 3, 5), QTime(15, 8, 30, 250));
        QTest::newRow("not a date") << "yesterday" << QDateTime();
        // February 30 is refused, not carried over into March.
        QTest::newRow("impossible day") << "2026-02-30T10:00:00" << QDateTime();
    }
    void parseDateTime()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, when);
        // No result becomes an invalid QDateTime, which equals the invalid one in the row.
        QCOMPARE(cmdline::parseDateTime(text).value_or(QDateTime()), when);
    }
};

SUMAVEL_TEST_GUILESS_MAIN(TestCommandLine)
#include "tst_command_line.moc"
