// The settings log's text and file, the one-line address of a placemark,
// and the storing of a place chosen by name.
#include "fakes/test_main.h"
#include "fakes/fake_clock.h"
#include "fakes/fake_host_channels.h"
#include "fakes/fake_location_provider.h"
#include "fakes/log_capture.h"
#include "fakes/test_support.h"
#include "fakes/unwritable_dirs.h"

#include "core/l10n.h"
#include "core/location_service.h"
#include "core/prayer_settings.h"
#include "core/prefs.h"
#include "features/app_settings/location_settings.h"
#include "features/app_settings/settings_data.h"
#include "features/app_settings/settings_log.h"

#include <QFile>
#include <QLocale>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;

// Test data travels in QVariants, so the types used as columns are declared to the meta-type
// system: the optional offset for saveManualLocation_data(), Placemark for formatAddress_data().
Q_DECLARE_METATYPE(std::optional<int>)
Q_DECLARE_METATYPE(Placemark)

namespace {
// Every argument is a string, so two swapped ones still compile. The order runs from country code
// and country down to street and house number.
Placemark mark(const QString &iso, const QString &country, const QString &admin, const QString &subAdmin,
               const QString &postal, const QString &locality, const QString &street, const QString &number)
{
    Placemark m;
    m.isoCountryCode = iso;
    m.country = country;
    m.administrativeArea = admin;
    m.subAdministrativeArea = subAdmin;
    m.postalCode = postal;
    m.locality = locality;
    m.thoroughfare = street;
    m.subThoroughfare = number;
    return m;
}
} // namespace

// Checks the log and address functions without a window, calling them directly and running the
// coroutines to their end with QCoro::waitFor. Each test gets its own data directory, a clock
// fixed in Asia/Karachi and a fake host, and these supply the zone, region and paths that the
// expected texts contain. Language and default locale belong to the whole process, so init() sets
// both each time.
class TestSettingsLog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void firstLaunchSettings();
    void changedSettings();
    void devicePart_data();
    void devicePart();
    void fileIsReplacedInOnePiece();
    void unwritableDirectoryIsLogged();
    void formatAddress_data();
    void formatAddress();
    void fullAddressFailures();
    void saveManualLocation_data();
    void saveManualLocation();

private:
    std::unique_ptr<TestDataDir> m_data;
    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<FakeHostChannels> m_host;
};

void TestSettingsLog::init()
{
    m_data = std::make_unique<TestDataDir>();
    // The zone is part of the expected texts, and its five hours are the offset used for a place
    // that brings none.
    m_clock = std::make_unique<FakeClock>(QDateTime(QDate(2026, 3, 5), QTime(12, 0)), QTimeZone("Asia/Karachi"));
    m_host = std::make_unique<FakeHostChannels>();
    m_host->answer(u"sumavel/widgets"_s, u"updateLocation"_s, true);
    // Together with updateLocation above, these are the widget channel methods the host accepts
    // here; storing a place reaches that channel.
    for (const char *method : {"syncSettings", "sendDataToWatch", "savePrayerTimes", "updateWidgetData"})
        m_host->answer(u"sumavel/widgets"_s, QString::fromLatin1(method), true);
    L10n::instance().setLanguage(u"en"_s);
    // Supplies the region when the host gives none: the GB-GB in fileIsReplacedInOnePiece() comes
    // from here.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
}

void TestSettingsLog::cleanup()
{
    m_host.reset();
    m_clock.reset();
    m_data.reset();
    // The default locale is shared by the process, and devicePart() changes it row by row.
    QLocale::setDefault(QLocale::c());
}

void TestSettingsLog::firstLaunchSettings()
{
    // With nothing stored each line shows its default, and a missing address is written as
    // "(null)". The whole text is compared, so the order of the ten lines and the final newline
    // count too; the device part is appended right behind that newline.
    QCOMPARE(SettingsLog::settingsText(std::nullopt),
             u"App Language = English\n"
             u"Hijri Adjustment = 0\n"
             u"preferred Address = (null)\n"
             u"calculationMethod = muslim_world_league_(MWL)\n"
             u"JuristicMethods = shafii_(Standard)\n"
             u"Adjusting method = angle_based_method\n"
             u"appTimeFormat = 24_hour_format\n"
             u"dayLightSaving = auto\n"
             u"suhurtime = 0 minute\n"
             u"Prayer Notification is on\n"_s);
}

void TestSettingsLog::changedSettings()
{
    Prefs &prefs = Prefs::instance();
    prefs.setInt(u"Selected_Calculation_Method"_s, 9); // outside the list: empty
    prefs.setInt(u"Selected_Time_Format_Method"_s, 3);
    // Ten gives "10 minutes", while the default of zero in firstLaunchSettings() gives "0 minute".
    prefs.setInt(u"Selected_Imsak_Time"_s, 10);
    prefs.setBool(u"Selected_Prayer_Notification_On_or_Off"_s, false);
    PrayerSettings::setHijriAdjustDay(-2);
    L10n::instance().setLanguage(u"de"_s);
    const QString text = SettingsLog::settingsText(u"Berlin, Germany"_s);
    // Read while German is still active, so the expected name is the one the log had to use.
    const QString german = L10n::instance().currentName();
    L10n::instance().setLanguage(u"en"_s);
    // The checks below go by position. value() gives an empty string for a line that is not there,
    // so a short text fails without reading out of range.
    const QStringList lines = text.split(u'\n');
    QVERIFY(!german.isEmpty());
    QCOMPARE(lines.value(0), u"App Language = "_s + german);
    QCOMPARE(lines.value(1), u"Hijri Adjustment = -2"_s);
    QCOMPARE(lines.value(2), u"preferred Address = Berlin, Germany"_s);
    // The line stays with nothing behind the equals sign, which keeps the lines after it in their
    // places.
    QCOMPARE(lines.value(3), u"calculationMethod = "_s);
    QCOMPARE(lines.value(6), u"appTimeFormat = floating_point_number"_s);
    QCOMPARE(lines.value(8), u"suhurtime = 10 minutes"_s);
    QCOMPARE(lines.value(9), u"Prayer Notification is off from the app setting"_s);
    QVERIFY(text.endsWith(u'\n'));
}

// The expected texts keep the exact spacing: a space before the first newline and one at the start
// of each following line.
void TestSettingsLog::devicePart_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QVariant>("region");
    QTest::addColumn<QVariant>("calendar");
    QTest::addColumn<QString>("expected");
    const QVariant pk = QVariantMap{{"code", "PK"}, {"name", "Pakistan"}};
    const QVariant islamic = QVariantMap{{"calendar", "islamic-umalqura"}, {"locale", "ur_PK"}};
    QTest::newRow("host answers")
        << "en_GB" << pk << islamic
        << "Device TimeZone = Asia/Karachi \n Device region = PK-Pakistan\n Device calendar = islamic-umalqura (ur_PK)";
    // When the host gives a code but no name, the code stands in for the name, hence PK-PK.
    QTest::newRow("code without name")
        << "en_GB" << QVariant(QVariantMap{{"code", "PK"}}) << islamic
        << "Device TimeZone = Asia/Karachi \n Device region = PK-PK\n Device calendar = islamic-umalqura (ur_PK)";
    // Invalid answers from the host: the region falls back to the default locale, where de_DE
    // gives DE for both halves, and the calendar has no fallback.
    QTest::newRow("no region: the locale's")
        << "de_DE" << QVariant() << QVariant()
        << "Device TimeZone = Asia/Karachi \n Device region = DE-DE\n Device calendar = not available";
    // The C locale names no territory, so the fallback is empty as well and a fixed sentence takes
    // its place.
    QTest::newRow("no region anywhere")
        << "C" << QVariant() << QVariant()
        << "Device TimeZone = Asia/Karachi \n Device region = Region information not available\n Device calendar = not available";
}

void TestSettingsLog::devicePart()
{
    QFETCH(QString, locale);
    QFETCH(QVariant, region);
    QFETCH(QVariant, calendar);
    QFETCH(QString, expected);
    // Set before the call, because the locale is read while the text is being built.
    QLocale::setDefault(QLocale(locale));
    m_host->answer(u"sumavel/device_info"_s, u"region"_s, region);
    m_host->answer(u"sumavel/device_info"_s, u"calendar"_s, calendar);
    QCOMPARE(QCoro::waitFor(SettingsLog::deviceTimeZoneAndRegion()), expected);
}

void TestSettingsLog::fileIsReplacedInOnePiece()
{
    QVERIFY(SettingsLog::path().endsWith(u"/Documents/log.txt"_s));
    // Longer than the text that follows, so any rest of it left in the file would show in the
    // comparison.
    QVERIFY(SettingsLog::writeSettingsLog(u"a much longer first text\n"_s));
    // The Urdu word checks that the file is written as UTF-8.
    QVERIFY(SettingsLog::writeSettingsLog(u"second\nلاهور"_s));
    QFile file(SettingsLog::path());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(file.readAll()), u"second\nلاهور"_s);

    // The whole log, with a host that cannot tell anything.
    QVERIFY(QCoro::waitFor(SettingsLog::write(u"Lahore, Punjab Pakistan"_s)));
    // A QFile that is open cannot be opened again, and the old handle might still show the content
    // from before the replacement.
    file.close();
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    QVERIFY(text.contains(u"preferred Address = Lahore, Punjab Pakistan\n"_s));
    // No region or calendar answer was registered, so GB comes from the default locale set in
    // init().
    QVERIFY(text.endsWith(u"Device TimeZone = Asia/Karachi \n Device region = GB-GB\n Device calendar = not available"_s));
}

void TestSettingsLog::unwritableDirectoryIsLogged()
{
    // Has to stay in scope for the whole test, as the write below must fail while it is alive.
    UnwritableDirs dirs(m_data->root() + u"/blocker"_s);
    LogCapture log;
    QVERIFY(!SettingsLog::writeSettingsLog(u"text"_s));
    QCOMPARE(log.lines().size(), 1);
    // Only the beginning is compared, since the reason behind it is worded by the system.
    QVERIFY2(log.lines().first().startsWith(u"writeTextToFile failed: "_s), qPrintable(log.lines().first()));
}

void TestSettingsLog::formatAddress_data()
{
    QTest::addColumn<Placemark>("placemark");
    QTest::addColumn<QString>("expected");
    // The number goes before the street, the postal code before the town, and region and country
    // are joined by a space without a comma.
    QTest::newRow("street address")
        << mark("DE", "Germany", "Berlin", "", "10115", "Berlin", "Main Street", "12")
        << "12 Main Street, 10115 Berlin, Berlin Germany";
    // Parts that are missing take their separators with them, so no stray comma or double space
    // remains.
    QTest::newRow("town only") << mark("PK", "Pakistan", "Punjab", "", "", "Lahore", "", "") << "Lahore, Punjab Pakistan";
    QTest::newRow("gazetteer town") << mark("GB", "United Kingdom", "", "", "", "London", "", "")
                                    << "London, United Kingdom";
    // Taiwan has its own order, from large to small: the country runs straight into the city, and
    // the town follows after a comma.
    QTest::newRow("Taiwan") << mark("TW", "Taiwan", "", "Taipei City", "", "Xinyi", "", "") << "TaiwanTaipei City, Xinyi";
    // The region, also "Taiwan", does not appear a second time, and the house number follows the
    // street without a space.
    QTest::newRow("Taiwan, every part")
        << mark("TW", "Taiwan", "Taiwan", "Taipei City", "110", "Xinyi", "Songren Road", "100")
        << "TaiwanTaipei City, 110 XinyiSongren Road100";
    QTest::newRow("nothing known") << Placemark() << "";
}

void TestSettingsLog::formatAddress()
{
    QFETCH(Placemark, placemark);
    QFETCH(QString, expected);
    // The leading colons are needed: inside the class the test slot of the same name hides the
    // free function.
    QCOMPARE(::formatAddress(placemark), expected);
}

void TestSettingsLog::fullAddressFailures()
{
    FakeLocationProvider location;
    LogCapture log;
    // An answer with an error text gives no address and exactly one log line.
    location.geocoder = [](double, double) { return FakeLocationProvider::GeocodeAnswer{{}, u"network down"_s, 0}; };
    QVERIFY(!QCoro::waitFor(fullAddress(51.5, -0.12)));
    QCOMPARE(log.lines(), QStringList{u"getAddress failed: network down"_s});
    // An answer with neither places nor an error also gives no address, but is not logged; the
    // line count at the end is still one.
    location.geocoder = [](double, double) { return FakeLocationProvider::GeocodeAnswer{}; };
    QVERIFY(!QCoro::waitFor(fullAddress(0, -160)));
    // Two places come back and only the first is used, so Amritsar must not appear.
    location.geocoder = [](double, double) {
        return FakeLocationProvider::GeocodeAnswer{
            {mark("PK", "Pakistan", "Punjab", "", "", "Lahore", "", ""), mark("IN", "India", "", "", "", "Amritsar", "", "")},
            {}, 0};
    };
    QCOMPARE(QCoro::waitFor(fullAddress(31.5, 74.3)), std::optional(u"Lahore, Punjab Pakistan"_s));
    QCOMPARE(log.lines().size(), 1);
}

void TestSettingsLog::saveManualLocation_data()
{
    QTest::addColumn<std::optional<int>>("offset");
    QTest::addColumn<double>("hours");
    // Minutes become hours with a fraction: 330 / 60 = 5.5. Whole hours would lose the half.
    QTest::newRow("India") << std::optional(330) << 5.5;
    QTest::newRow("Nepal") << std::optional(345) << 5.75;
    // The sign is kept: -210 / 60 = -3.5.
    QTest::newRow("Newfoundland") << std::optional(-210) << -3.5;
    QTest::newRow("none: the device's offset") << std::optional<int>() << 5.0; // Asia/Karachi
}

void TestSettingsLog::saveManualLocation()
{
    QFETCH(std::optional<int>, offset);
    QFETCH(double, hours);
    PickedPlace place;
    place.latitude = 27.7172;
    place.longitude = 85.324;
    place.formattedAddress = u"Kathmandu 44600, Nepal"_s;
    place.utcOffsetMinutes = offset;

    // What the listeners of locationChanged and settingsStored find.
    QStringList seen;
    // Reads the stored values at the moment of the signal, so all four have to be written before
    // locationChanged fires. The fallback for isAutolocation is true, so the 0 expected below
    // proves that false was really stored.
    auto moved = connect(&LocationService::locationChanged(), &CounterNotifier::changed, this, [&] {
        const Prefs &p = Prefs::instance();
        seen << u"moved %1 %2 %3 %4"_s.arg(p.getString(u"Manual_Location"_s).value_or(u"-"_s))
                    .arg(p.getDouble(u"TimeZoneHourDifference"_s).value_or(0))
                    .arg(p.getBool(u"isAutolocation"_s).value_or(true))
                    .arg(p.getString(u"ManualLocationAddress"_s).value_or(u"-"_s));
    });
    auto stored = connect(&PrayerSettings::settingsStored(), &CounterNotifier::changed, this, [&] {
        seen << u"stored"_s;
    });
    QCoro::waitFor(::saveManualLocation(place));
    // The connections belong to the test object, which outlives this function, while the lambdas
    // refer to the local list. Left connected, a later signal would write to a dead variable.
    disconnect(moved);
    disconnect(stored);
    // Each signal comes once, the move before the store. The hours are formatted by arg() on both
    // sides, so 5.0 appears as "5" in both.
    QCOMPARE(seen, (QStringList{u"moved 27.7172,85.324 %1 0 Kathmandu 44600, Nepal"_s.arg(hours), u"stored"_s}));
    QCOMPARE(PrayerSettings::timeZoneHourDiff(), hours);
    QVERIFY(!PrayerSettings::isAutoLocation());
    // Takes the first updateLocation call; the widget must get the picked address as its city.
    const auto call = std::find_if(m_host->calls.cbegin(), m_host->calls.cend(),
                                   [](const auto &c) { return c.method == u"updateLocation"_s; });
    QVERIFY(call != m_host->calls.cend());
    QCOMPARE(call->arguments.toMap().value(u"city"_s).toString(), u"Kathmandu 44600, Nepal"_s);
}

SUMAVEL_TEST_GUILESS_MAIN(TestSettingsLog)
#include "tst_settings_log.moc"
