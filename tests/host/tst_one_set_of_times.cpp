// A manual place: the app, the widget and the watch, each a process of its
// own on one data folder, show the same times, the place's: in another zone
// than the device's (Karachi chosen on a London device), and on a date past
// the place's next clock change (Nashville and Adelaide chosen in December,
// shown in July), also for a place stored by an earlier version without its
// zone.
#include "fakes/test_main.h"
#include "base/typed_store_file.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
QProcessEnvironment device(const QString &zone)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TZ"), zone);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
    return env;
}

QStringList lines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The first time shown after the name, as "HH:mm"; empty when none.
QString timeAfter(const QStringList &texts, const QString &name)
{
    static const QRegularExpression time(QStringLiteral("^\\d\\d:\\d\\d$"));
    const qsizetype at = texts.indexOf(name);
    for (qsizetype i = at + 1; at >= 0 && i < texts.size() && i <= at + 3; ++i)
        if (time.match(texts.at(i).trimmed()).hasMatch())
            return texts.at(i).trimmed();
    return {};
}

bool finish(QProcess &p, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (p.state() != QProcess::NotRunning && clock.elapsed() < ms)
        QTest::qWait(20);
    if (p.state() == QProcess::NotRunning)
        return true;
    p.kill();
    p.waitForFinished(5000);
    return false;
}
} // namespace

class TestOneSetOfTimes : public QObject
{
    Q_OBJECT
private slots:
    void manualPlaceInAnotherZone_data();
    void manualPlaceInAnotherZone();
};

void TestOneSetOfTimes::manualPlaceInAnotherZone_data()
{
    QTest::addColumn<QString>("deviceZone");
    QTest::addColumn<QString>("now");
    QTest::addColumn<QString>("position");
    QTest::addColumn<double>("hours");
    QTest::addColumn<QString>("zone");  // as stored with the place; "" for none stored
    QTest::addColumn<QString>("taken"); // the zone the widget is handed; "" for none
    QTest::addColumn<QString>("earliestFajr");
    QTest::addColumn<QString>("latestFajr");
    const QString december = u"2026-12-16T03:00"_s;
    // On 16 December Fajr is near 05:50 in Karachi, near 06:20 in London.
    QTest::newRow("Karachi, UTC+5") << u"Europe/London"_s << december << u"24.8608,67.0104"_s << 5.0 << QString()
                                    << u"Asia/Karachi"_s << u"05:30"_s << u"06:15"_s;
    QTest::newRow("Toronto, UTC-5") << u"Europe/London"_s << december << u"43.6532,-79.3832"_s << -5.0 << QString()
                                    << QString() << u"05:50"_s << u"06:35"_s;
    // Chosen in December (the offset then stored), shown on 15 July 2027.
    // The engine's Python reference (tests/reference/pray_time_reference.py
    // "one 2027 7 15 36.16589 -86.78444 -5 3 0 2") gives Fajr 03:56 in
    // Nashville on Central Daylight Time; "... -34.92866 138.59863 9.5 ..."
    // 05:52 in Adelaide on Central Standard Time.
    const QString july = u"2027-07-15T01:00"_s;
    QTest::newRow("Nashville in July") << u"America/Chicago"_s << july << u"36.16589,-86.78444"_s << -6.0
                                       << u"America/Chicago"_s << u"America/Chicago"_s << u"03:56"_s << u"03:56"_s;
    QTest::newRow("Adelaide in July") << u"Australia/Adelaide"_s << july << u"-34.92866,138.59863"_s << 10.5
                                      << u"Australia/Adelaide"_s << u"Australia/Adelaide"_s << u"05:52"_s << u"05:52"_s;
    // Stored by an earlier version: the town's zone is taken at start-up.
    QTest::newRow("Nashville of an earlier version") << u"America/Chicago"_s << july << u"36.16589,-86.78444"_s
                                                     << -6.0 << QString() << u"America/Chicago"_s << u"03:56"_s
                                                     << u"03:56"_s;
}

void TestOneSetOfTimes::manualPlaceInAnotherZone()
{
    QFETCH(QString, deviceZone);
    QFETCH(QString, now);
    QFETCH(QString, position);
    QFETCH(double, hours);
    QFETCH(QString, zone);
    QFETCH(QString, taken);
    QFETCH(QString, earliestFajr);
    QFETCH(QString, latestFajr);
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("data"));
    QVERIFY(QDir().mkpath(data + QStringLiteral("/Library")));
    // The place as the place search leaves it, and a first launch done.
    QVariantHash prefs{
        {QStringLiteral("IntroScreenShow"), true},
        {QStringLiteral("isFirstLaunchVersion"), true},
        {QStringLiteral("showThemePopup"), true},
        {QStringLiteral("isAutolocation"), false},
        {QStringLiteral("Manual_Location"), position},
        {QStringLiteral("TimeZoneHourDifference"), hours},
        {QStringLiteral("ManualLocationAddress"), QStringLiteral("The place")},
        {QStringLiteral("Selected_Calculation_Method"), qint64(3)},
        {QStringLiteral("Selected_Time_Format_Method"), qint64(0)},
    };
    if (!zone.isEmpty())
        prefs.insert(QStringLiteral("ManualLocationTimeZone"), zone);
    QString error;
    QVERIFY2(TypedStoreFile::save(data + QStringLiteral("/Library/preferences.json"), prefs, &error),
             qPrintable(error));

    // The app: its prayer-times page, shown long enough for the companions.
    QProcess host;
    host.setProcessEnvironment(device(deviceZone));
    host.start(QStringLiteral(HOST_BINARY),
               {"--data-dir", data, "--now", now, "--route", "prayerTimings", "--screenshot",
                dir.filePath(QStringLiteral("h.png")), "--dump-texts", dir.filePath(QStringLiteral("h.txt")),
                "--after", "9000"});
    QVERIFY(host.waitForStarted(10000));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(data + QStringLiteral("/AppGroup/watch_settings.json")), 30000);
    // The widget's group has the place's offset and, where the place has a
    // zone (also one taken at start-up from its town), its zone.
    const QString group = data + QStringLiteral("/AppGroup/preferences.json");
    QTRY_VERIFY_WITH_TIMEOUT(TypedStoreFile::load(group).values.contains(QStringLiteral("TimeZoneHourDifference")),
                             30000);
    if (!taken.isEmpty())
        QTRY_COMPARE_WITH_TIMEOUT(TypedStoreFile::load(group).values.value(QStringLiteral("ManualLocationTimeZone")),
                                  QVariant(taken), 30000);

    // The widget, on its own.
    QProcess glance;
    glance.setProcessEnvironment(device(deviceZone));
    glance.start(QStringLiteral(GLANCE_BINARY), {"--data-dir", data, "--now", now, "--screenshot",
                                                 dir.filePath(QStringLiteral("g.png")), "--dump-texts",
                                                 dir.filePath(QStringLiteral("g.txt"))});
    QVERIFY(finish(glance, 60000));
    QVERIFY2(glance.exitCode() == 0, glance.readAllStandardError().constData());

    // The watch, asking the running host for its settings; its day list.
    QProcess wrist;
    wrist.setProcessEnvironment(device(deviceZone));
    wrist.start(QStringLiteral(WRIST_BINARY), {"--data-dir", data, "--now", now, "--page", "1", "--screenshot",
                                               dir.filePath(QStringLiteral("w.png")), "--dump-texts",
                                               dir.filePath(QStringLiteral("w.txt")), "--after", "1500"});
    QVERIFY(finish(wrist, 60000));
    QVERIFY2(wrist.exitCode() == 0, wrist.readAllStandardError().constData());

    QVERIFY(finish(host, 90000));
    QVERIFY2(host.exitCode() == 0, host.readAllStandardError().constData());

    const QString app = timeAfter(lines(dir.filePath(QStringLiteral("h.txt"))), QStringLiteral("Fajr"));
    const QString widget = timeAfter(lines(dir.filePath(QStringLiteral("g.txt"))), QStringLiteral("Fajr"));
    const QString watch = timeAfter(lines(dir.filePath(QStringLiteral("w.txt"))), QStringLiteral("Fajr"));
    QVERIFY2(!app.isEmpty(), qPrintable(lines(dir.filePath(QStringLiteral("h.txt"))).join(u'|')));
    QVERIFY2(app >= earliestFajr && app <= latestFajr, qPrintable(app));
    QCOMPARE(widget, app);
    QCOMPARE(watch, app);
}

SUMAVEL_TEST_MAIN(TestOneSetOfTimes)
#include "tst_one_set_of_times.moc"
