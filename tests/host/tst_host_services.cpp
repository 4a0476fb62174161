/*
 * Exercises a HostServices object through the same channel calls an application would make, then
 * compares the replies and the files left on disk with exact expected content. The usual path is:
 * a test sends arguments through call(), DesktopHostChannels routes them to the installed
 * services, and the test reads back the app-group files, the outbox or the reply value. The data
 * directory, the channels and the services are rebuilt around every test row, so the files a test
 * finds under the root come from its own steps. Some tests replace or destroy the services midway
 * to check what is loaded at construction or written at the end. Preferences, the default locale
 * and the plugin module folder are process-wide, unlike those three objects.
 */
#include "fakes/test_main.h"
#include "host_services.h"

#include "core/prefs.h"
#include "fakes/file_size_limit.h"
#include "fakes/log_capture.h"
#include "fakes/test_support.h"
#include "platform/desktop/desktop_host_channels.h"
#include "platform/plugin_module.h"
#include "base/typed_store_file.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QSignalSpy>
#include <QRegularExpression>
#include <QtTest>

// The desktop host's answers on every channel App calls.
class TestHostServices : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs init before and cleanup after every test function, and once per row for
    // functions that have a _data slot. cleanup also runs when a check has failed.
    void init();
    void cleanup();
    void widgetDataGoesToTheAppGroup();
    // Qt Test finds the rows for a test by name: the slot with the _data suffix fills the table
    // for the slot without it, so the two must be renamed together.
    void manualPlaceGoesToTheAppGroup_data();
    void manualPlaceGoesToTheAppGroup();
    void emptyCityKeepsTheLastCity();
    void heldWritesKeepTheLastContent_data();
    void heldWritesKeepTheLastContent();
    void shortcutIsTakenOnce();
    void legacyExport_data();
    void legacyExport();
    void deviceInfoFollowsTheLocale();
    void mailIsWrittenToTheOutbox();
    void mailHeadersCannotBeInjected_data();
    void mailHeadersCannotBeInjected();
    void appGroupFilesArePrivateAndKeptWhenAWriteFails();
    void damagedAppGroupKeepsWhatIsIntact();
    void pdfPagesAreCountedAndRendered();
    void withoutPdfModulePdfCallsFail();
    void compassStreamsTheGivenHeading();
    void unknownMethodFails();

private:
    // Runs the event loop until the asynchronous reply is there, so tests can be written as
    // straight-line code. A failure comes back as a reply whose ok() is false, so callers must
    // check it.
    ChannelReply call(const QString &channel, const QString &method, const QVariant &args = {})
    {
        return QCoro::waitFor(m_channels->invokeMethod(channel, method, args));
    }
    // Returns an empty array when the file cannot be opened, so a missing file and an empty one
    // look alike here; tests that care use QFile::exists.
    QByteArray readFile(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Declared in order of dependence: members are destroyed in reverse, so the services go first
    // and the directory last, the same order cleanup uses.
    std::unique_ptr<TestDataDir> m_dir;
    std::unique_ptr<DesktopHostChannels> m_channels;
    std::unique_ptr<HostServices> m_services;
};

// The services need the root directory when constructed and a live channels object when installed,
// which fixes this order.
void TestHostServices::init()
{
    m_dir = std::make_unique<TestDataDir>();
    m_channels = std::make_unique<DesktopHostChannels>();
    m_services = std::make_unique<HostServices>(m_dir->root());
    m_services->install(m_channels.get());
}

// The services go first because they were installed on the channels through a raw pointer and can
// still write held files when they end. Removing the directory or the channels earlier would pull
// these from under them.
void TestHostServices::cleanup()
{
    m_services.reset();
    m_channels.reset();
    m_dir.reset();
}

void TestHostServices::widgetDataGoesToTheAppGroup()
{
    // Set before updateWidgetData is called, because the test expects that call to copy these
    // preferences into the app-group store.
    Prefs::instance().setInt(QStringLiteral("Selected_Calculation_Method"), 5);
    Prefs::instance().setBool(QStringLiteral("Dhuhr"), false);
    // A QVariantMap iterates in sorted key order and would begin with AdjustMethod, while the
    // expected text begins with JuristicMethod. The order therefore has to come from the host and
    // not from this argument. DistanceType is a string and must keep its quotes in the JSON.
    const QVariantMap watch{{"JuristicMethod", 1}, {"AdjustMethod", 2}, {"CalculationMethod", 5},
                            {"TimeFormatMethod", 0}, {"DaylightSavingTime", 0}, {"Latitude", 51.5},
                            {"Longitude", -0.12}, {"DistanceType", "0"}};
    QVERIFY(call("sumavel/widgets", "sendDataToWatch", watch).ok());
    // The watch gets its dictionary with the keys in App's order.
    const QByteArray expected = R"({"JuristicMethod":1,"AdjustMethod":2,"CalculationMethod":5,"TimeFormatMethod":0,)"
                                R"("DaylightSavingTime":0,"Latitude":51.5,"Longitude":-0.12,"DistanceType":"0"})";
    QCOMPARE(m_services->watchSettingsJson(), expected);
    QCOMPARE(readFile(m_services->appGroupDir() + "/watch_settings.json"), expected);

    // 0xFF00A36C is 4278231916, above the largest 32-bit signed int (2147483647), so it is passed
    // as qint64 and read back with toLongLong.
    QVERIFY(call("sumavel/widgets", "setThemeColor", QVariantMap{{"name", "ThemeColor3"}, {"colorValue", qint64(0xFF00A36C)}}).ok());
    QVERIFY(call("sumavel/widgets", "updateWidgetData", QVariantMap{{"force", true}}).ok());
    // Loaded from disk, not asked of the services, so the checks below cover what was really
    // saved.
    const auto group = TypedStoreFile::load(m_services->appGroupStorePath());
    QCOMPARE(group.status, TypedStoreFile::Status::Ok);
    QCOMPARE(group.values.value("ThemeColorName").toString(), QStringLiteral("ThemeColor3"));
    QCOMPARE(group.values.value("ThemeColorValue").toLongLong(), qint64(0xFF00A36C));
    // Three widget calls were made, one of them updateWidgetData, and the count stands at 1.
    QCOMPARE(group.values.value("WidgetReloadCount").toInt(), 1);
    // The prayer settings glance reads are mirrored with their types.
    QCOMPARE(group.values.value("Selected_Calculation_Method"), QVariant(5));
    QCOMPARE(group.values.value("Dhuhr"), QVariant(false));
}

void TestHostServices::manualPlaceGoesToTheAppGroup_data()
{
    QTest::addColumn<QVariant>("isAutolocation"); // invalid: absent
    QTest::addColumn<QString>("manual");          // empty: absent
    QTest::addColumn<QVariant>("expected");       // invalid: no entry
    // The text is latitude, then longitude: "48.85,2.35" becomes lat 48.85 and long 2.35. An entry
    // is expected only with automatic location explicitly off and a readable, in-range place.
    QTest::newRow("manual place") << QVariant(false) << "48.85,2.35" << QVariant(R"({"lat":48.85,"long":2.35})");
    QTest::newRow("automatic") << QVariant(true) << "48.85,2.35" << QVariant();
    // With the preference unset the host must act as if automatic location were on, so the manual
    // place is not passed on.
    QTest::newRow("automatic by default") << QVariant() << "48.85,2.35" << QVariant();
    QTest::newRow("no manual place") << QVariant(false) << "" << QVariant();
    // Decimal commas and a semicolon do not form two numbers parted by one comma, so no entry is
    // written rather than a misread place.
    QTest::newRow("unreadable") << QVariant(false) << "48,85;2,35" << QVariant();
    // A latitude cannot exceed 90 degrees, so 95 is rejected although it parses as a number.
    QTest::newRow("out of range") << QVariant(false) << "95,2.35" << QVariant();
}

void TestHostServices::manualPlaceGoesToTheAppGroup()
{
    QFETCH(QVariant, isAutolocation);
    QFETCH(QString, manual);
    QFETCH(QVariant, expected);
    // A stale entry from an earlier run is replaced or removed.
    QVERIFY(TypedStoreFile::save(m_services->appGroupStorePath(), {{"Manual_Location", R"({"lat":1,"long":2})"}}));
    // The store was just changed on disk behind the running services, so a new instance is needed
    // to load it. The assignment builds the new object before destroying the old one, and install
    // then puts the new one on the channels.
    m_services = std::make_unique<HostServices>(m_dir->root());
    m_services->install(m_channels.get());
    // An invalid variant leaves the preference untouched instead of writing a default, since the
    // "automatic by default" row is about the unset case.
    if (isAutolocation.isValid())
        Prefs::instance().setBool(QStringLiteral("isAutolocation"), isAutolocation.toBool());
    if (!manual.isEmpty())
        Prefs::instance().setString(QStringLiteral("Manual_Location"), manual);
    QVERIFY(call("sumavel/widgets", "updateWidgetData", QVariantMap{}).ok());
    const auto group = TypedStoreFile::load(m_services->appGroupStorePath());
    // value() gives an invalid QVariant for a missing key, which equals the QVariant() in the rows
    // that expect no entry. This is how removal of the stale entry is checked.
    QCOMPARE(group.values.value("Manual_Location"), expected);
}

void TestHostServices::damagedAppGroupKeepsWhatIsIntact()
{
    // Two saves leave the second as the store and the first as its last
    // good copy; then the store's JSON breaks.
    const QString path = m_services->appGroupStorePath();
    QVERIFY(TypedStoreFile::save(path, {{"WatchSettings", R"({"Latitude":1,"Longitude":2})"}, {"ThemeColorName", "ThemeColor3"}}));
    // WatchSettings is the same in both saves and only the theme name differs, so the check on the
    // settings holds whichever copy they are recovered from.
    QVERIFY(TypedStoreFile::save(path, {{"WatchSettings", R"({"Latitude":1,"Longitude":2})"}, {"ThemeColorName", "ThemeColor5"}}));
    QByteArray bytes = readFile(path);
    // Dropping the last third cuts off the closing braces, so the file can no longer be parsed as
    // a whole.
    bytes.chop(bytes.size() / 3);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();
    // Must be registered before the services are built, as loading happens in the constructor. Qt
    // Test also fails the test if the expected message does not appear.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^HostServices: damaged app-group store kept as"));
    // Not installed on the channels, because the checks below call the object directly.
    m_services = std::make_unique<HostServices>(m_dir->root());
    QVERIFY(m_services->hasWatchSettings());
    QCOMPARE(m_services->watchSettingsJson(), QByteArray(R"({"Latitude":1,"Longitude":2})"));
    // The damaged file is still there until a good one replaces it.
    QVERIFY(QFile::exists(path));
}

void TestHostServices::emptyCityKeepsTheLastCity()
{
    const QVariantMap withCity{{"dates", QStringList{"2026-03-05"}},
                               {"times", QVariantList{QStringList{"05:01", "06:30", "12:14", "15:09", "17:48", "19:32"}}},
                               {"city", "Lahore,Pakistan"}};
    QVERIFY(call("sumavel/widgets", "savePrayerTimes", withCity).ok());
    QVariantMap noCity = withCity;
    noCity["city"] = QString();
    QVERIFY(call("sumavel/widgets", "savePrayerTimes", noCity).ok());
    // The expected key order is dates, times, city, whereas the argument map would iterate as
    // city, dates, times.
    QCOMPARE(readFile(m_services->appGroupDir() + "/prayer_times.json"),
             QByteArray(R"({"dates":["2026-03-05"],"times":[["05:01","06:30","12:14","15:09","17:48","19:32"]],"city":"Lahore,Pakistan"})"));
}

// Held (during start-up), the app-group files are not written at each call;
// released, or when the services end, each gets the last content it was given.
void TestHostServices::heldWritesKeepTheLastContent_data()
{
    QTest::addColumn<bool>("byRelease"); // else by the services ending
    QTest::newRow("released") << true;
    QTest::newRow("services end") << false;
}

void TestHostServices::heldWritesKeepTheLastContent()
{
    QFETCH(bool, byRelease);
    // Taken now because m_services is null later in the "services end" row.
    const QString timesPath = m_services->appGroupDir() + "/prayer_times.json";
    m_services->holdWrites();
    QVariantMap times{{"dates", QStringList{"2026-03-05"}}, {"times", QVariantList{QStringList{"05:01"}}}, {"city", "Lahore"}};
    QVERIFY(call("sumavel/widgets", "savePrayerTimes", times).ok());
    // A second call for the same file while writes are held: only Leeds may reach the disk, not
    // Lahore.
    times["city"] = "Leeds";
    QVERIFY(call("sumavel/widgets", "savePrayerTimes", times).ok());
    QVERIFY(call("sumavel/widgets", "setThemeColor", QVariantMap{{"name", "ThemeColor3"}, {"colorValue", 1}}).ok());
    QVERIFY(!QFile::exists(timesPath));
    QVERIFY(!QFile::exists(m_services->appGroupStorePath()));
    // What App reads back from the host is there at once.
    QCOMPARE(m_services->appGroupValues().value("ThemeColorName").toString(), QStringLiteral("ThemeColor3"));
    if (byRelease)
        m_services->releaseWrites();
    else
        m_services.reset();
    // The file must hold the second call's content, whichever way the hold ended.
    QCOMPARE(readFile(timesPath), QByteArray(R"({"dates":["2026-03-05"],"times":[["05:01"]],"city":"Leeds"})"));
    // The path is built from the root because m_services may already be gone, so
    // appGroupStorePath() cannot be called here.
    const auto group = TypedStoreFile::load(m_dir->root() + "/AppGroup/preferences.json");
    QCOMPARE(group.status, TypedStoreFile::Status::Ok);
    QCOMPARE(group.values.value("ThemeColorName").toString(), QStringLiteral("ThemeColor3"));
    // savePrayerTimes feeds two files: the city goes into prayer_times.json and also into the
    // store as WidgetCity.
    QCOMPARE(group.values.value("WidgetCity").toString(), QStringLiteral("Leeds"));
    // In the other row the services no longer exist, so there is nothing left to answer another
    // call.
    if (!byRelease)
        return;
    // Released, every call writes again.
    times["city"] = "York";
    QVERIFY(call("sumavel/widgets", "savePrayerTimes", times).ok());
    QVERIFY(readFile(timesPath).contains("York"));
}

// Taking the shortcut also clears it. A second take succeeds with a null value, so "nothing
// pending" is a normal answer and not an error.
void TestHostServices::shortcutIsTakenOnce()
{
    m_services->setPendingShortcut(QStringLiteral("qibla"));
    QCOMPARE(call("sumavel/shortcuts", "takePending").value.toString(), QStringLiteral("qibla"));
    const ChannelReply second = call("sumavel/shortcuts", "takePending");
    QVERIFY(second.ok());
    QVERIFY(second.value.isNull());
}

void TestHostServices::legacyExport_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("entries");
    // An empty byte array means that no file is created. A missing export is a success with an
    // empty map, unlike a malformed one, which fails.
    QTest::newRow("absent") << QByteArray() << true << 0;
    // Entries are counted at the top level: "group" and "standard" make 2, however many values
    // each holds.
    QTest::newRow("present") << QByteArray(R"({"group":{"Fajr":true},"standard":{"DistanceType":"1"}})") << true << 2;
    QTest::newRow("malformed") << QByteArray(R"({"group":)") << false << 0;
}

void TestHostServices::legacyExport()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, ok);
    QFETCH(int, entries);
    if (!file.isEmpty()) {
        // The QFile is local to this block, so it is flushed and closed before the host reads the
        // file.
        QFile f(m_dir->root() + "/legacy_defaults.json");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(file);
    }
    const ChannelReply reply = call("sumavel/legacy_defaults", "read");
    QCOMPARE(reply.ok(), ok);
    QCOMPARE(reply.value.toMap().size(), entries);
}

void TestHostServices::deviceInfoFollowsTheLocale()
{
    const QLocale saved;
    QLocale::setDefault(QLocale(QStringLiteral("ur_PK")));
    const QVariantMap region = call("sumavel/device_info", "region").value.toMap();
    const QVariantMap calendar = call("sumavel/device_info", "calendar").value.toMap();
    // Restored before the comparisons, because a failing QCOMPARE returns at once and would leave
    // ur_PK as the default for the tests that follow.
    QLocale::setDefault(saved);
    QCOMPARE(region.value("code").toString(), QStringLiteral("PK"));
    // The region name is expected in English although the locale's language is Urdu.
    QCOMPARE(region.value("name").toString(), QStringLiteral("Pakistan"));
    QCOMPARE(calendar.value("calendar").toString(), QStringLiteral("gregorian"));
    QCOMPARE(calendar.value("locale").toString(), QStringLiteral("ur_PK"));
}

void TestHostServices::mailIsWrittenToTheOutbox()
{
    const QString log = m_dir->documentsDir() + "/log.txt";
    {
        // The inner scope closes the file, so its bytes are on disk when the mail is composed.
        QFile f(log);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("Calculation method: MWL\n");
    }
    const ChannelReply reply = call("sumavel/mail", "compose",
                                    QVariantMap{{"to", "support@example.org"}, {"subject", "Feedback – Sumavel"},
                                                {"body", "Salam"}, {"attachmentPath", log},
                                                {"attachmentName", "log.txt"}, {"mimeType", "text/plain"}});
    QVERIFY(reply.ok());
    QCOMPARE(reply.value.toBool(), true);
    const QStringList mails = QDir(m_dir->root() + "/outbox").entryList({"*.eml"});
    QCOMPARE(mails.size(), 1);
    const QByteArray eml = readFile(m_dir->root() + "/outbox/" + mails.first());
    QVERIFY(eml.contains("To: support@example.org\r\n"));
    // The subject has an en dash, which is not ASCII, so it must be sent as a Base64 encoded word
    // in UTF-8.
    QVERIFY(eml.contains("Subject: =?UTF-8?B?" + QString("Feedback – Sumavel").toUtf8().toBase64() + "?="));
    QVERIFY(eml.contains("filename=\"log.txt\""));
    // The 24 bytes encode to 32 characters, short enough to stay in one piece on a mail line, so a
    // plain search finds them.
    QVERIFY(eml.contains(QByteArray("Calculation method: MWL\n").toBase64()));
    QVERIFY(call("sumavel/mail", "deviceModel").value.toString().startsWith("Desktop"));
}

void TestHostServices::mailHeadersCannotBeInjected_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("refused");
    // A bad recipient refuses the whole mail, while bad text in the other fields still produces a
    // mail, just without an extra header line.
    QTest::newRow("recipient with a line break") << "to" << "support@example.org\r\nBcc: victim@example.org" << true;
    QTest::newRow("recipient with a bare LF") << "to" << "support@example.org\nBcc: victim@example.org" << true;
    // There is no line break here: a comma alone, which would add a second recipient, is enough
    // for refusal.
    QTest::newRow("two recipients") << "to" << "support@example.org, victim@example.org" << true;
    QTest::newRow("subject with CR LF") << "subject" << "Hi\r\nBcc: victim@example.org" << false;
    QTest::newRow("subject with a bare CR") << "subject" << "Hi\rBcc: victim@example.org" << false;
    QTest::newRow("attachment name") << "attachmentName" << "log.txt\"\r\nBcc: victim@example.org" << false;
    QTest::newRow("mime type") << "mimeType" << "text/plain\r\nBcc: victim@example.org" << false;
}

void TestHostServices::mailHeadersCannotBeInjected()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(bool, refused);
    const QString log = m_dir->documentsDir() + "/log.txt";
    {
        QFile f(log);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("log\n");
    }
    QVariantMap args{{"to", "support@example.org"}, {"subject", "Feedback"}, {"body", "Salam"},
                     {"attachmentPath", log}, {"attachmentName", "log.txt"}, {"mimeType", "text/plain"}};
    // Replaces one good argument with the row's value, so the outcome can be put down to that
    // field alone.
    args[field] = value;
    // Registered only for refused rows, since an expected message that never arrives fails the
    // test.
    if (refused)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^HostServices: mail refused"));
    const ChannelReply reply = call("sumavel/mail", "compose", args);
    const QStringList mails = QDir(m_dir->root() + "/outbox").entryList({"*.eml"});
    if (refused) {
        QVERIFY(!reply.ok());
        // Refusal must happen before anything is written, so the outbox holds no partial mail.
        QVERIFY(mails.isEmpty());
        return;
    }
    QVERIFY(reply.ok());
    QCOMPARE(mails.size(), 1);
    const QByteArray eml = readFile(m_dir->root() + "/outbox/" + mails.first());
    // Every line ends in CR LF, and no line is a header the caller made up.
    QVERIFY(!eml.contains("\r\r"));
    // Splitting at LF leaves a CR at the end of each proper line and an empty last piece. For
    // example "To: a\r\nBcc: b\r\n" gives "To: a\r", "Bcc: b\r" and "", and the second piece fails
    // the header check. The same letters in the middle of a line are allowed.
    for (const QByteArray &line : eml.split('\n')) {
        QVERIFY2(line.isEmpty() || line.endsWith('\r'), line.constData());
        QVERIFY2(!line.startsWith("Bcc:"), line.constData());
    }
}

void TestHostServices::appGroupFilesArePrivateAndKeptWhenAWriteFails()
{
    const QVariantMap times{{"dates", QStringList{"2026-03-05"}},
                            {"times", QVariantList{QStringList{"05:01", "06:30", "12:14", "15:09", "17:48", "19:32"}}},
                            {"city", "London,United Kingdom"}};
    QVERIFY(call("sumavel/widgets", "savePrayerTimes", times).ok());
    const QString timesPath = m_services->appGroupDir() + "/prayer_times.json";
    // Masking with these bits leaves the owner's rights out of the comparison; the result must be
    // empty for both files.
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup
        | QFileDevice::ReadOther | QFileDevice::WriteOther;
    for (const QString &path : {timesPath, m_services->appGroupStorePath()})
        QCOMPARE(QFile::permissions(path) & others, QFileDevice::Permissions());

    // Both files are remembered whole, so that even a truncated or partly written file shows up as
    // a difference.
    const QByteArray good = readFile(timesPath);
    const QByteArray goodStore = readFile(m_services->appGroupStorePath());
    QVariantMap longer = times;
    // The city goes into both files, so 50,000 characters push each of them well past the limit
    // set below.
    longer["city"] = QString(50000, QLatin1Char('x'));
    LogCapture log;
    {
        // The limit equals the size of the good times file and lasts only for this block, so it is
        // lifted before the files are compared.
        FileSizeLimit full(good.size());
        QVERIFY(full.isActive());
        // The call still reports success when neither file can be saved; the failure shows only in
        // the log, with one line per file.
        QVERIFY(call("sumavel/widgets", "savePrayerTimes", longer).ok());
    }
    QCOMPARE(readFile(timesPath), good);
    QCOMPARE(readFile(m_services->appGroupStorePath()), goodStore);
    QCOMPARE(log.lines().filter("HostServices: cannot save prayer_times.json").size(), 1);
    QCOMPARE(log.lines().filter("HostServices: cannot save app-group store").size(), 1);
    // Hidden files are listed too, so a temporary file left by a failed write would be noticed.
    QCOMPARE(QDir(m_services->appGroupDir()).entryList(QDir::Files | QDir::Hidden),
             (QStringList{"prayer_times.json", "preferences.json"}));
}

void TestHostServices::pdfPagesAreCountedAndRendered()
{
    const QString path = m_dir->documentsDir() + "/book.pdf";
    {
        QPdfWriter writer(path);
        // Set before the painter starts, because the painter opens the first page and the size
        // must be known by then.
        writer.setPageSize(QPageSize(QPageSize::A5));
        // Declared after the writer so that it is destroyed first: painting ends and the document
        // is completed before the host opens it.
        QPainter painter(&writer);
        painter.fillRect(QRect(0, 0, 500, 500), Qt::black);
        writer.newPage();
        painter.drawText(100, 100, "Page two");
    }
    QCOMPARE(call("sumavel/pdf", "pageCount", QVariantMap{{"path", path}}).value.toInt(), 2);
    // Page indexes start at 0, so this two-page file has pages 0 and 1, and index 2 below must
    // fail.
    const ChannelReply page = call("sumavel/pdf", "renderPage", QVariantMap{{"path", path}, {"index", 0}, {"width", 300}});
    QVERIFY(page.ok());
    const QImage image = QImage::fromData(page.value.toByteArray());
    QCOMPARE(image.width(), 300);
    // A5 is 148 by 210 mm, so a width of 300 gives a height of about 300 * 210 / 148 = 426.
    QVERIFY(image.height() > 400); // A5 is taller than wide
    QVERIFY(!call("sumavel/pdf", "renderPage", QVariantMap{{"path", path}, {"index", 2}, {"width", 300}}).ok());
    QVERIFY(!call("sumavel/pdf", "pageCount", QVariantMap{{"path", m_dir->root() + "/missing.pdf"}}).ok());
}

void TestHostServices::withoutPdfModulePdfCallsFail()
{
    const QString path = m_dir->documentsDir() + "/book.pdf";
    {
        // A real, readable file, so that the failures below come from the module and not from the
        // document.
        QPdfWriter writer(path);
        QPainter painter(&writer);
        painter.drawText(100, 100, "Page one");
    }
    // A folder without the module in place of App's own.
    const QString folder = m_dir->root() + "/modules";
    QVERIFY(QDir().mkpath(folder));
    PluginModule::setDirectoryForTesting(folder);
    // The module folder is process-wide. The guard puts it back on every way out, including the
    // early return of a failed check.
    const auto restore = qScopeGuard([] { PluginModule::setDirectoryForTesting({}); });
    LogCapture log;
    QVERIFY(!call("sumavel/pdf", "pageCount", QVariantMap{{"path", path}}).ok());
    QVERIFY(!call("sumavel/pdf", "renderPage", QVariantMap{{"path", path}, {"index", 0}, {"width", 300}}).ok());
    // Two calls failed but exactly one line is expected, so the load failure is reported once and
    // not per call. The file name macro is a string literal joined to its neighbours by the
    // preprocessor.
    QCOMPARE(log.lines(), QStringList{"HostServices: cannot load " + folder + "/" SUMAVEL_PDF_MODULE_FILE ": no such file"});
}

void TestHostServices::compassStreamsTheGivenHeading()
{
    m_services->setHeading(123.0);
    ChannelEventStream *stream = m_channels->eventStream("sumavel/compass");
    // The spy is connected before listen(), so no event can slip by between the two.
    QSignalSpy events(stream, &ChannelEventStream::event);
    stream->listen();
    // Returns as soon as an event arrives; the 30 seconds are only an upper bound for slow
    // machines.
    QVERIFY(events.wait(30000));
    const QVariantMap event = events.first().first().toMap();
    QCOMPARE(event.value("magneticHeading").toDouble(), 123.0);
    // The given heading is reported unchanged as both magnetic and true, with no correction
    // between them.
    QCOMPARE(event.value("trueHeading").toDouble(), 123.0);
    stream->cancel();
    // Drops the events recorded before the cancel, so any event counted after the wait was sent by
    // a stream that should be silent.
    events.clear();
    QTest::qWait(1200);
    QCOMPARE(events.size(), 0);
}

// An unknown method must be told apart from a known one that failed, which is what
// isMissingMethod() is for.
void TestHostServices::unknownMethodFails()
{
    const ChannelReply reply = call("sumavel/widgets", "explode");
    QVERIFY(!reply.ok());
    // Our own error type, with the channel and method it concerns.
    QVERIFY(reply.isMissingMethod());
    QCOMPARE(reply.error, QStringLiteral("HostChannelError::MissingMethod: no method explode on channel sumavel/widgets"));
}

// The moc include after this is needed because a Q_OBJECT class is declared in a .cpp file, and it
// must come after the class.
SUMAVEL_TEST_MAIN(TestHostServices)
#include "tst_host_services.moc"
