/*
 * Feeds argument lists to HostOptions::parse and checks what comes back: an optional that holds
 * the options when the whole list is accepted, or is empty with the reason in the error string. No
 * host is started and the tests share no state, so they can run in any order. The accepted cases
 * compare the parsed fields, while the refused ones look for a telling piece of the message. The
 * apply-link test goes one step further and hands the parsed link to EmbeddedCloudAuth, and the
 * last test ties the usage, help and version texts to the flags and the build settings.
 */
#include "fakes/test_main.h"
#include "host_options.h"

#include "build_settings.h"
#include "platform/cloud/embedded_cloud_auth.h"

#include <QUrlQuery>
#include <QtTest>

// A slot whose name ends in _data fills the table for the slot without that ending, which then
// runs once per row. Its QFETCH names and types must match the addColumn calls.
class TestHostOptions : public QObject
{
    Q_OBJECT
private slots:
    void accepted();
    void routeArgs_data();
    void routeArgs();
    void refused_data();
    void refused();
    void settingsForOneRun();
    void helpVersionAndGivenFlags();
    void applyLinkWithoutSurroundingBlanks_data();
    void applyLinkWithoutSurroundingBlanks();
};

// One long list covers many flags at once and mixes both spellings, "--flag value" and
// "--flag=value".
void TestHostOptions::accepted()
{
    QString error;
    const auto o = HostOptions::parse({"--data-dir", "/tmp/x", "--screenshot=shot.png", "--route", "qibla", "--after",
                                       "1200", "--position", "51.5,-0.12", "--heading", "-90", "--locale", "ar",
                                       "--now", "2026-03-05T15:08:30", "--shortcut", "qibla", "--tap-notification",
                                       "PRAYERTIMES_LASTREMINDER", "--dump-texts", "t.txt", "--cloud-store", "/tmp/shared.sqlite",
                                       "--window-size", "1024x1366"},
                                      &error);
    // Checked before any field is read, because going through an empty optional is undefined
    // behaviour; the message shows which argument was refused.
    QVERIFY2(o.has_value(), qPrintable(error));
    QCOMPARE(o->dataDir, QStringLiteral("/tmp/x"));
    QCOMPARE(o->screenshot, QStringLiteral("shot.png"));
    QCOMPARE(o->route, QStringLiteral("qibla"));
    QCOMPARE(o->afterMs, 1200);
    QCOMPARE(*o->latitude, 51.5);
    QCOMPARE(*o->longitude, -0.12);
    // "-90" is taken as the flag's value despite its leading dash, and is then brought into the 0
    // to 360 range: -90 + 360 = 270.
    QCOMPARE(*o->heading, 270.0);
    QCOMPARE(o->locale, QStringLiteral("ar"));
    QCOMPARE(o->now->time(), QTime(15, 8, 30));
    QCOMPARE(o->now->date(), QDate(2026, 3, 5));
    QCOMPARE(o->shortcut, QStringLiteral("qibla"));
    QCOMPARE(o->tapNotification, QStringLiteral("PRAYERTIMES_LASTREMINDER"));
    QCOMPARE(o->dumpTexts, QStringLiteral("t.txt"));
    QCOMPARE(o->cloudStore, QStringLiteral("/tmp/shared.sqlite"));
    QCOMPARE(o->windowSize, QSize(1024, 1366));
    // An empty list is valid too and leaves the default window size.
    QCOMPARE(HostOptions::parse({}, &error)->windowSize, QSize(390, 844));
    // The widget's link, as the desktop session passes it on.
    const auto link = HostOptions::parse({"openvelquormini://"}, &error);
    QVERIFY2(link.has_value(), qPrintable(error));
    QCOMPARE(link->openedLink, QStringLiteral("openvelquormini://"));
}

void TestHostOptions::routeArgs_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QVariant>("expected");
    // JSON has a single number type, so 12 is expected as the double 12.0. A bare number or text
    // is accepted as well as an object or a list.
    QTest::newRow("number") << "12" << QVariant(12.0);
    QTest::newRow("text") << "\"London\"" << QVariant(QStringLiteral("London"));
    QTest::newRow("object") << R"({"title": "Privacy", "url": "https://example.org/p?a=1&b=2"})"
                            << QVariant(QVariantMap{{"title", "Privacy"}, {"url", "https://example.org/p?a=1&b=2"}});
    QTest::newRow("list") << "[1, 2]" << QVariant(QVariantList{1.0, 2.0});
}

void TestHostOptions::routeArgs()
{
    QFETCH(QString, json);
    QFETCH(QVariant, expected);
    QString error;
    const auto o = HostOptions::parse({"--route", "webView", "--route-args", json}, &error);
    QVERIFY2(o.has_value(), qPrintable(error));
    QCOMPARE(o->routeArgs, expected);
    // Without the flag the route gets no argument at all.
    QVERIFY(!HostOptions::parse({"--route", "webView"}, &error)->routeArgs.isValid());
}

// Each row is one list that must be refused, with a fragment of the message it must give. Where
// the fragment is just a flag's name, the rest of the wording may change freely.
void TestHostOptions::refused_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown flag") << QStringList{"--fullscreen"} << "unknown option '--fullscreen'";
    QTest::newRow("positional") << QStringList{"extra"} << "unknown option 'extra'";
    QTest::newRow("another scheme's link") << QStringList{"https://example.org"} << "unknown option";
    QTest::newRow("missing value") << QStringList{"--data-dir"} << "needs a value";
    QTest::newRow("position one number") << QStringList{"--position", "51.5"} << "--position";
    // Latitude ends at 90, so 95 is refused although it is a well-formed number.
    QTest::newRow("position out of range") << QStringList{"--position", "95,10"} << "--position";
    QTest::newRow("position with comma decimals") << QStringList{"--position", "51,5,0"} << "--position";
    // Qt's text-to-double conversion accepts "nan", so a successful conversion alone does not make
    // a valid position.
    QTest::newRow("position nan") << QStringList{"--position", "nan,1"} << "--position";
    QTest::newRow("bad time") << QStringList{"--now", "tomorrow"} << "--now";
    QTest::newRow("bad after") << QStringList{"--after", "-5"} << "--after";
    QTest::newRow("dump without screenshot") << QStringList{"--dump-texts", "x"} << "--screenshot";
    // The "=" is what is missing here: a name followed by "=" and nothing else is accepted, as
    // settingsForOneRun() shows.
    QTest::newRow("setting without value") << QStringList{"--setting", "SUMAVEL_PLACES_BASE_URL"} << "NAME=VALUE";
    QTest::newRow("setting unknown") << QStringList{"--setting", "SUMAVEL_NOPE=1"} << "unknown setting 'SUMAVEL_NOPE'";
    QTest::newRow("setting a key") << QStringList{"--setting=SUMAVEL_PLACES_API_KEY=K"} << "is a key";
    QTest::newRow("route args malformed") << QStringList{"--route", "quran", "--route-args", "{title: 1}"} << "--route-args";
    QTest::newRow("route args two values") << QStringList{"--route", "quran", "--route-args", "1, 2"} << "--route-args";
    // An empty value is not the same as leaving the flag out: the first is an error, the second
    // gives the route no argument.
    QTest::newRow("route args empty") << QStringList{"--route", "quran", "--route-args", ""} << "--route-args";
    QTest::newRow("window size one number") << QStringList{"--window-size", "1024"} << "--window-size";
    QTest::newRow("window size too small") << QStringList{"--window-size", "20x30"} << "--window-size";
    QTest::newRow("window size letters") << QStringList{"--window-size", "wide x tall"} << "--window-size";
    QTest::newRow("route args without route") << QStringList{"--route-args", "3"} << "--route";
    QTest::newRow("apply link blank") << QStringList{"--apply-link", " \r\n"} << "--apply-link needs a link";
    QTest::newRow("single-dash word") << QStringList{"-data-dir", "/tmp/x"} << "unknown option '-data-dir'";
    QTest::newRow("switch given a value") << QStringList{"--version=2"} << "option '--version' takes no value";
    QTest::newRow("joined unknown flag") << QStringList{"--fullscreen=1"} << "unknown option '--fullscreen=1'";
    // Only one link can be opened per launch, and the message names the second one, not the first.
    QTest::newRow("two links") << QStringList{"openvelquormini://", "openvelquormini://a"} << "unknown option 'openvelquormini://a'";
}

void TestHostOptions::refused()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    QString error;
    QVERIFY(!HostOptions::parse(args, &error).has_value());
    QVERIFY2(error.contains(message), qPrintable(error));
}

// Address settings are kept in order, with the value after the first "=".
void TestHostOptions::settingsForOneRun()
{
    QString error;
    // In the second setting the first "=" ends the flag, the next ends the name, and the one in
    // "?a=b" stays in the value. The third setting has an empty value, which must be kept as an
    // entry and not dropped.
    const auto o = HostOptions::parse({"--setting", "SUMAVEL_PLACES_BASE_URL=http://127.0.0.1:8765",
                                       "--setting=SUMAVEL_TILES_STANDARD=http://t/{z}/{x}/{y}.png?a=b",
                                       "--setting", "SUMAVEL_REACHABILITY_HOST="},
                                      &error);
    QVERIFY2(o.has_value(), qPrintable(error));
    const QList<QPair<QString, QString>> expected = {
        {"SUMAVEL_PLACES_BASE_URL", "http://127.0.0.1:8765"},
        {"SUMAVEL_TILES_STANDARD", "http://t/{z}/{x}/{y}.png?a=b"},
        {"SUMAVEL_REACHABILITY_HOST", ""},
    };
    QCOMPARE(o->settings, expected);
}

// A link copied out of a mail file keeps what surrounds it on the line (the
// .eml lines end in "\r\n"); the host follows the link itself.
void TestHostOptions::applyLinkWithoutSurroundingBlanks_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::newRow("as written") << "" << "";
    QTest::newRow("carriage return") << "" << "\r";
    QTest::newRow("line end of the mail") << "" << "\r\n";
    QTest::newRow("blanks around") << " \t" << " ";
}

void TestHostOptions::applyLinkWithoutSurroundingBlanks()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    const QString link = QStringLiteral("sumavel-auth://action?mode=verifyEmail&oobCode=q4Z-9_xY");
    QString error;
    const QString padded = before + link + after;
    // Both spellings of the flag must trim alike, since the value reaches the parser on its own in
    // one and joined to the flag in the other.
    for (const QStringList &args : {QStringList{"--apply-link", padded}, QStringList{"--apply-link=" + padded}}) {
        const auto o = HostOptions::parse(args, &error);
        QVERIFY2(o.has_value(), qPrintable(error));
        QCOMPARE(o->applyLink, link);
        // What the host then reads as the link: the code is whole.
        const QUrl url(o->applyLink, QUrl::StrictMode);
        QCOMPARE(EmbeddedCloudAuth::actionLinkMode(url), QStringLiteral("verifyEmail"));
        // The code is the link's last parameter, so an untrimmed line end would stick to it,
        // giving "q4Z-9_xY\r", which is not the code that was mailed.
        QCOMPARE(QUrlQuery(url).queryItemValue("oobCode"), QStringLiteral("q4Z-9_xY"));
    }
}

// --help and --version (alone or among other flags), and the flags given
// by their long names, once each in order, as a later launch names the
// ones the running host keeps.
void TestHostOptions::helpVersionAndGivenFlags()
{
    QString error;
    QVERIFY(HostOptions::parse({"-h"}, &error)->help);
    QVERIFY(HostOptions::parse({"--route", "qibla", "--help"}, &error)->help);
    const auto version = HostOptions::parse({"--version"}, &error);
    QVERIFY(version->version && !version->help);
    // "--" ends the flags, and the link after it is still read as the link to open.
    const auto o = HostOptions::parse({"--now", "2026-03-05T15:08:30", "--route=qibla", "--setting",
                                       "SUMAVEL_PLACES_BASE_URL=a", "--setting", "SUMAVEL_PLACES_BASE_URL=b", "--", "openvelquormini://"},
                                      &error);
    QVERIFY2(o, qPrintable(error));
    // The names stand without dashes or values, so "--route=qibla" gives "route". A repeated flag
    // is listed each time: "setting" appears twice, and both values are kept although they set the
    // same name.
    QCOMPARE(o->given, QStringList({"now", "route", "setting", "setting"}));
    QCOMPARE(o->openedLink, QStringLiteral("openvelquormini://"));
    QCOMPARE(o->settings.size(), 2);
    // The usage line and the help name every flag; the help says what each does.
    const QString help = HostOptions::helpText();
    QVERIFY(help.startsWith(HostOptions::usage()));
    // This list is written by hand, so a new flag is checked here only once it is added.
    for (const char *flag : {"--data-dir DIR", "--window-size WxH", "--route-args JSON", "--idp-account EMAIL",
                             "--cloud-store FILE", "--version"}) {
        QVERIFY2(HostOptions::usage().contains(QLatin1String(flag)), flag);
        // Looks for a help line of two spaces, the flag, at least one space and a description that
        // begins with a capital letter. The flag is escaped so that its characters are matched
        // literally.
        QVERIFY2(QRegularExpression("\n  " + QRegularExpression::escape(flag) + " +[A-Z]").match(help).hasMatch(), flag);
    }
    // The number is taken from the build settings, so a new app version needs no change here.
    QCOMPARE(HostOptions::versionText(), QStringLiteral("host (Sumavel) ") + QString::fromUtf8(BuildSettings::appVersion));
}

SUMAVEL_TEST_GUILESS_MAIN(TestHostOptions)
#include "tst_host_options.moc"
