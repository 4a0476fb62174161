#include "fakes/test_main.h"
#include "core/prefs.h"
#include "core/remote_config_service.h"
#include "fakes/fake_clock.h"
#include "fakes/log_capture.h"
#include "fakes/test_support.h"
#include "platform/remote_config_source.h"
#include "platform/cloud/cloud_backend.h"

#include <QFile>
#include <QtTest>
#include <climits>
#include <qcoro/qcorotask.h>

namespace {

// A remote configuration whose values and outcome the test sets.
class FakeRemoteConfig : public RemoteConfigSource
{
public:
    FakeRemoteConfig() { RemoteConfigSource::setInstance(this); }
    ~FakeRemoteConfig() override { RemoteConfigSource::setInstance(nullptr); }

    void setSettings(const Settings &s) override { settings = s; }
    QCoro::Task<FetchError> fetchAndActivate() override
    {
        ++fetches;
        co_return failure;
    }
    QString stringValue(const QString &key) const override { return values.value(key); }

    QHash<QString, QString> values;
    FetchError failure;
    Settings settings;
    int fetches = 0;
};

QString key(const char *name) { return QString::fromLatin1(name); }

void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(content), content.size());
}

// A stored text, or a marker when absent or of another type.
QString storedText(const QString &name)
{
    return Prefs::instance().getString(name).value_or(QStringLiteral("<absent>"));
}
int storedInt(const QString &name) { return Prefs::instance().getInt(name).value_or(-999999); }

// The desktop remote configuration, fresh for one test.
class ScopedDesktopRemote : public DesktopRemoteConfig
{
public:
    ScopedDesktopRemote() { RemoteConfigSource::setInstance(this); }
    ~ScopedDesktopRemote() override { RemoteConfigSource::setInstance(nullptr); }
};

QString remoteFile() { return AppDirectories::instance().root() + QStringLiteral("/remote_config.json"); }

// Opens the cloud backend in the test's data directory.
void startBackend()
{
    CloudBackend::instance().close();
    QVERIFY(QCoro::waitFor(RemoteConfigService::initFirebase()));
}

} // namespace

class TestRemoteConfig : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { CloudBackend::instance().close(); }

    void copiesEveryKeyWithItsType();
    void keyNotConfiguredOverwritesWithEmptyText();
    void valueOverTheSizeLimitIsNotCopiedIn();
    void homeScreenTypeOnFirstAndLaterStarts_data();
    void homeScreenTypeOnFirstAndLaterStarts();
    void integerValue_data();
    void integerValue();
    void everySuccessfulFetchRaisesRefreshRamadanDate();
    void fetchSettings();

    void desktopFileValuesAsText();
    void desktopFileMissingOrMalformedKeepsStoredValues_data();
    void desktopFileMissingOrMalformedKeepsStoredValues();
    void desktopFileReadAgainOnlyAfterMinimumInterval();
    void remoteKeysAreNeverLogged();
};

void TestRemoteConfig::copiesEveryKeyWithItsType()
{
    TestDataDir dir;
    startBackend();
    FakeRemoteConfig remote;
    for (const QString &name : RemoteConfigService::textKeys())
        remote.values.insert(name, name + QStringLiteral(" value"));
    remote.values.insert(key("token_limit_gemini"), QStringLiteral("2048"));
    remote.values.insert(key("HomeScreenType"), QStringLiteral("2"));
    remote.values.insert(QStringLiteral("not_a_known_key"), QStringLiteral("x"));

    QCoro::waitFor(RemoteConfigService::fetchConfiguration());

    const Prefs &prefs = Prefs::instance();
    QCOMPARE(RemoteConfigService::textKeys().size(), 23);
    for (const QString &name : RemoteConfigService::textKeys()) {
        QCOMPARE(prefs.value(name).metaType().id(), int(QMetaType::QString));
        QCOMPARE(storedText(name), name + QStringLiteral(" value"));
    }
    QCOMPARE(prefs.value(key("token_limit_gemini")).metaType().id(), int(QMetaType::Int));
    QCOMPARE(storedInt(key("token_limit_gemini")), 2048);
    QCOMPARE(storedText(key("HomeScreenType")), QStringLiteral("2"));
    QVERIFY(!prefs.contains(QStringLiteral("not_a_known_key")));
    // The copy reaches the file, so the next start without network keeps it.
    dir.reopenPrefs();
    QCOMPARE(storedText(key("Ramadan_Start_Date")), QStringLiteral("Ramadan_Start_Date value"));
}

void TestRemoteConfig::keyNotConfiguredOverwritesWithEmptyText()
{
    TestDataDir dir;
    startBackend();
    Prefs::instance().setString(key("Ramadan_Start_Date"), QStringLiteral("18-2-2026"));
    Prefs::instance().setInt(key("token_limit_gemini"), 500);
    FakeRemoteConfig remote;
    remote.values.insert(key("Ramadan_End_Date"), QStringLiteral("19-3-2026"));

    QCoro::waitFor(RemoteConfigService::fetchConfiguration());

    QCOMPARE(storedText(key("Ramadan_Start_Date")), QString());
    QCOMPARE(storedText(key("Ramadan_End_Date")), QStringLiteral("19-3-2026"));
    QCOMPARE(storedInt(key("token_limit_gemini")), 0);
}

void TestRemoteConfig::valueOverTheSizeLimitIsNotCopiedIn()
{
    TestDataDir dir;
    startBackend();
    Prefs::instance().setString(key("Ramadan_Start_Date"), QStringLiteral("18-2-2026"));
    FakeRemoteConfig remote;
    remote.values.insert(key("Ramadan_Start_Date"), QString(2 << 20, QLatin1Char('r')));
    remote.values.insert(key("Ramadan_End_Date"), QStringLiteral("19-3-2026"));
    LogCapture log;
    QCoro::waitFor(RemoteConfigService::fetchConfiguration());
    QCOMPARE(log.lines().filter(QRegularExpression("^Prefs: value for Ramadan_Start_Date refused")).size(), 1);
    QCOMPARE(storedText(key("Ramadan_Start_Date")), QStringLiteral("18-2-2026"));
    QCOMPARE(storedText(key("Ramadan_End_Date")), QStringLiteral("19-3-2026"));
    dir.reopenPrefs();
    QCOMPARE(storedText(key("Ramadan_Start_Date")), QStringLiteral("18-2-2026"));
}

void TestRemoteConfig::homeScreenTypeOnFirstAndLaterStarts_data()
{
    QTest::addColumn<bool>("backendReady");
    QTest::addColumn<bool>("fetchFails");
    QTest::addColumn<QVariant>("stored");  // invalid: absent
    QTest::addColumn<QVariant>("remote");  // invalid: not configured
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("raised");

    const QVariant absent;
    QTest::newRow("first start, fetch fails") << true << true << absent << QVariant("0") << "1" << 0;
    QTest::newRow("first start, no backend") << false << false << absent << QVariant("0") << "1" << 0;
    QTest::newRow("first start, fetched, not configured") << true << false << absent << absent << "" << 1;
    QTest::newRow("first start, fetched") << true << false << absent << QVariant("0") << "0" << 1;
    QTest::newRow("stored, fetched value ignored") << true << false << QVariant("1") << QVariant("0") << "1" << 1;
    QTest::newRow("stored, fetch fails") << true << true << QVariant("0") << absent << "0" << 0;
    QTest::newRow("stored empty, no backend") << false << false << QVariant("") << absent << "" << 0;
}

void TestRemoteConfig::homeScreenTypeOnFirstAndLaterStarts()
{
    QFETCH(bool, backendReady);
    QFETCH(bool, fetchFails);
    QFETCH(QVariant, stored);
    QFETCH(QVariant, remote);
    QFETCH(QString, expected);
    QFETCH(int, raised);

    TestDataDir dir;
    if (backendReady)
        startBackend();
    if (stored.isValid())
        Prefs::instance().setString(key("HomeScreenType"), stored.toString());
    Prefs::instance().setString(key("popup_title"), QStringLiteral("kept"));
    FakeRemoteConfig config;
    if (remote.isValid())
        config.values.insert(key("HomeScreenType"), remote.toString());
    if (fetchFails)
        config.failure = QStringLiteral("no network");
    const int before = RemoteConfigService::refreshRamadanDate().value();

    if (fetchFails)
        QTest::ignoreMessage(QtWarningMsg, "Config not fetched: no network");
    QCoro::waitFor(RemoteConfigService::fetchConfiguration());

    QCOMPARE(storedText(key("HomeScreenType")), expected);
    QCOMPARE(RemoteConfigService::refreshRamadanDate().value() - before, raised);
    // Without a fetched copy nothing else is touched.
    QCOMPARE(storedText(key("popup_title")), raised ? QString() : QStringLiteral("kept"));
    QCOMPARE(config.fetches, backendReady ? 1 : 0);
}

void TestRemoteConfig::integerValue_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");
    QTest::newRow("digits") << "2048" << 2048;
    QTest::newRow("space then digits then letters") << " 42abc" << 42;
    QTest::newRow("negative") << "-7" << -7;
    QTest::newRow("plus sign") << "+15" << 15;
    QTest::newRow("tab and newline before") << "\t\n8" << 8;
    QTest::newRow("real number") << "4.9" << 4;
    QTest::newRow("letters") << "abc" << 0;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("sign alone") << "-" << 0;
    QTest::newRow("letters before digits") << "x12" << 0;
    QTest::newRow("Arabic-Indic digits") << QString::fromUtf8("\u0664\u0662") << 0;
    QTest::newRow("beyond int") << "99999999999999999999" << INT_MAX;
    QTest::newRow("below int") << "-3000000000" << INT_MIN;
}

void TestRemoteConfig::integerValue()
{
    QFETCH(QString, text);
    QFETCH(int, expected);
    QCOMPARE(RemoteConfigService::_integerValue(text), expected);
}

void TestRemoteConfig::everySuccessfulFetchRaisesRefreshRamadanDate()
{
    TestDataDir dir;
    startBackend();
    FakeRemoteConfig remote;
    remote.values.insert(key("Ramadan_Start_Date"), QStringLiteral("18-2-2026"));
    QList<QString> seen; // what listeners find in the store when told
    QObject receiver;
    QObject::connect(&RemoteConfigService::refreshRamadanDate(), &CounterNotifier::changed, &receiver,
                     [&seen] { seen.append(*Prefs::instance().getString(QStringLiteral("Ramadan_Start_Date"))); });
    const int before = RemoteConfigService::refreshRamadanDate().value();

    QCoro::waitFor(RemoteConfigService::fetchConfiguration());
    QCoro::waitFor(RemoteConfigService::fetchConfiguration()); // nothing changed
    remote.failure = QStringLiteral("timed out");
    QTest::ignoreMessage(QtWarningMsg, "Config not fetched: timed out");
    QCoro::waitFor(RemoteConfigService::fetchConfiguration());

    QCOMPARE(RemoteConfigService::refreshRamadanDate().value(), before + 2);
    QCOMPARE(seen, QList<QString>({QStringLiteral("18-2-2026"), QStringLiteral("18-2-2026")}));
}

void TestRemoteConfig::fetchSettings()
{
    TestDataDir dir;
    startBackend();
    FakeRemoteConfig remote;
    QCoro::waitFor(RemoteConfigService::fetchConfiguration());
    QCOMPARE(remote.settings.fetchTimeout, std::chrono::seconds(60));
    QCOMPARE(remote.settings.minimumFetchInterval, std::chrono::seconds(100));
}

void TestRemoteConfig::desktopFileValuesAsText()
{
    ScopedDesktopRemote remote;
    TestDataDir dir;
    FakeClock clock;
    startBackend();
    writeFile(remoteFile(), R"({
        "Ramadan_Start_Date": "18-2-2026",
        "token_limit_gemini": 2048,
        "popup_frequency": 1.5,
        "ios_dorvexa_enabled": true,
        "DisableQuranAI": null,
        "assistance_guide_gemini": {"b": [1, "x"], "a": 2},
        "HomeScreenType": "1",
        "unknown": "ignored"
    })");
    Prefs::instance().setString(key("DisableQuranAI"), QStringLiteral("true"));

    QCoro::waitFor(RemoteConfigService::fetchConfiguration());

    const Prefs &prefs = Prefs::instance();
    QCOMPARE(storedText(key("Ramadan_Start_Date")), QStringLiteral("18-2-2026"));
    QCOMPARE(storedInt(key("token_limit_gemini")), 2048);
    QCOMPARE(storedText(key("popup_frequency")), QStringLiteral("1.5"));
    QCOMPARE(storedText(key("ios_dorvexa_enabled")), QStringLiteral("true"));
    QCOMPARE(storedText(key("DisableQuranAI")), QString()); // null: not configured
    QCOMPARE(storedText(key("assistance_guide_gemini")), QStringLiteral(R"({"a":2,"b":[1,"x"]})"));
    QCOMPARE(storedText(key("HomeScreenType")), QStringLiteral("1"));
    QVERIFY(!prefs.contains(QStringLiteral("unknown")));
}

void TestRemoteConfig::desktopFileMissingOrMalformedKeepsStoredValues_data()
{
    QTest::addColumn<QByteArray>("content"); // null: no file
    QTest::addColumn<QString>("logLine");
    QTest::newRow("missing") << QByteArray() << "Config not fetched: remote_config.json not found";
    QTest::newRow("empty") << QByteArray("") << "Config not fetched: remote_config.json is not valid JSON";
    QTest::newRow("cut short") << QByteArray(R"({"Ramadan_Start_Date": "1-3-20)")
                               << "Config not fetched: remote_config.json is not valid JSON";
    QTest::newRow("array") << QByteArray(R"(["Ramadan_Start_Date"])")
                           << "Config not fetched: remote_config.json is not a JSON object";
    QTest::newRow("text") << QByteArray(R"("18-2-2026")") << "Config not fetched: remote_config.json is not ";
    // A file 200 MB long (sparse on disk): refused by its size, never read.
    QTest::newRow("200 MB") << QByteArray("oversize")
                            << "Config not fetched: remote_config.json is 209715200 bytes, over the limit of 1048576";
}

void TestRemoteConfig::desktopFileMissingOrMalformedKeepsStoredValues()
{
    ScopedDesktopRemote remote;
    QFETCH(QByteArray, content);
    QFETCH(QString, logLine);
    TestDataDir dir;
    FakeClock clock;
    startBackend();
    if (content == "oversize") {
        writeFile(remoteFile(), R"({"Ramadan_Start_Date": "18-2-2026"})");
        QFile file(remoteFile());
        QVERIFY(file.resize(200 << 20));
    } else if (!content.isNull()) {
        writeFile(remoteFile(), content);
    }
    Prefs::instance().setString(key("Ramadan_Start_Date"), QStringLiteral("1-3-2025"));
    Prefs::instance().setInt(key("token_limit_gemini"), 700);
    Prefs::instance().setString(key("HomeScreenType"), QStringLiteral("0"));
    const int before = RemoteConfigService::refreshRamadanDate().value();

    LogCapture log;
    QCoro::waitFor(RemoteConfigService::fetchConfiguration());

    QCOMPARE(log.lines().size(), 1);
    QVERIFY2(log.lines().first().startsWith(logLine), qPrintable(log.lines().first()));
    QCOMPARE(storedText(key("Ramadan_Start_Date")), QStringLiteral("1-3-2025"));
    QCOMPARE(storedInt(key("token_limit_gemini")), 700);
    QCOMPARE(storedText(key("HomeScreenType")), QStringLiteral("0"));
    QVERIFY(!Prefs::instance().contains(key("popup_title")));
    QCOMPARE(RemoteConfigService::refreshRamadanDate().value(), before);
}

void TestRemoteConfig::desktopFileReadAgainOnlyAfterMinimumInterval()
{
    TestDataDir dir;
    FakeClock clock;
    startBackend();
    ScopedDesktopRemote remote;
    const int before = RemoteConfigService::refreshRamadanDate().value();

    writeFile(remoteFile(), R"({"Ramadan_Start_Date": "18-2-2026"})");
    QCoro::waitFor(RemoteConfigService::fetchConfiguration());
    writeFile(remoteFile(), R"({"Ramadan_Start_Date": "7-2-2027"})");
    clock.advance(99);
    QCoro::waitFor(RemoteConfigService::fetchConfiguration());
    QCOMPARE(storedText(key("Ramadan_Start_Date")), QStringLiteral("18-2-2026"));
    clock.advance(1);
    QCoro::waitFor(RemoteConfigService::fetchConfiguration());
    QCOMPARE(storedText(key("Ramadan_Start_Date")), QStringLiteral("7-2-2027"));
    QCOMPARE(RemoteConfigService::refreshRamadanDate().value(), before + 3);

    // A later broken file keeps the values active before it.
    writeFile(remoteFile(), "{");
    clock.advance(200);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Config not fetched: ")));
    QCoro::waitFor(RemoteConfigService::fetchConfiguration());
    QCOMPARE(remote.stringValue(key("Ramadan_Start_Date")), QStringLiteral("7-2-2027"));
}

void TestRemoteConfig::remoteKeysAreNeverLogged()
{
    ScopedDesktopRemote remote;
    TestDataDir dir;
    FakeClock clock;
    startBackend();
    const QString secret = QStringLiteral("AIzaTestOnlyNotARealKey0000000000000000");
    writeFile(remoteFile(), QStringLiteral(R"({"place_api_key_ios": "%1", "HomeScreenType": "0"})").arg(secret).toUtf8());

    LogCapture log;
    QCoro::waitFor(RemoteConfigService::fetchConfiguration());
    writeFile(remoteFile(), QStringLiteral(R"({"place_api_key_ios": "%1)").arg(secret).toUtf8());
    clock.advance(1000);
    QCoro::waitFor(RemoteConfigService::fetchConfiguration());

    QCOMPARE(storedText(key("place_api_key_ios")), secret);
    QCOMPARE(log.lines(), QStringList({QStringLiteral("************* Config fetched! ***************"),
                                       QStringLiteral("HomeScreenType :== 0"),
                                       log.lines().value(2)}));
    QVERIFY(log.lines().value(2).startsWith(QStringLiteral("Config not fetched: remote_config.json is not valid JSON")));
    for (const QString &line : log.lines())
        QVERIFY2(!line.contains(secret), qPrintable(line));
}

SUMAVEL_TEST_GUILESS_MAIN(TestRemoteConfig)
#include "tst_remote_config.moc"
