/*
 * Runs the calls that pass settings, theme and prayer times to the host over one channel, and
 * checks which methods went out, in which order and with which arguments. Each test sets up a data
 * folder, a fake clock and fake channels, registers the answers, writes the settings it depends
 * on, and then runs a WidgetBridge call to its end with QCoro::waitFor. The settings are reached
 * through static calls, so a test passes its input by storing it before the call. The results are
 * read back from the list of calls the fake channels recorded.
 */
#include "fakes/test_main.h"
#include "core/prayer_settings.h"
#include "core/prefs.h"
#include "fakes/fake_clock.h"
#include "fakes/fake_host_channels.h"
#include "fakes/test_support.h"
#include "services/widget_bridge.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// The calls that hand the widget and the watch their data.
class TestWidgetBridge : public QObject
{
    Q_OBJECT
private slots:
    void watchSettingsInTheirOrder();
    void watchWaitsForARealPosition_data();
    void watchWaitsForARealPosition();
    void refreshSendsFourDaysWithTheCity_data();
    void refreshSendsFourDaysWithTheCity();
    void smallCallsAndFailures();
};

namespace {
const QString kWidgets = u"sumavel/widgets"_s;

// Pins the settings that the exact expectations rest on: the JSON text of the watch settings and
// the table of prayer times. Call it before a test's own settings, since it overwrites them.
void settingsOfFirstLaunch()
{
    PrayerSettings::setCalculationMethod(3);
    PrayerSettings::setJuristicMethod(0);
    PrayerSettings::setAdjustMethod(2);
    PrayerSettings::setTimeFormatMethod(0);
    PrayerSettings::setDaylightSavingTime(0);
    PrayerSettings::setDistanceType(u"0"_s);
}

// Registers an empty answer for each method these tests call on the channel. A test that reaches
// another method needs its name in this list.
void answerAll(FakeHostChannels &channels)
{
    for (const char *method : {"updateWidgetData", "updateLocation", "setThemeColor", "syncSettings",
                               "sendDataToWatch", "savePrayerTimes"})
        channels.answer(kWidgets, QString::fromLatin1(method), QVariant());
}
} // namespace

void TestWidgetBridge::watchSettingsInTheirOrder()
{
    TestDataDir dir;
    FakeClock clock;
    FakeHostChannels channels;
    answerAll(channels);
    settingsOfFirstLaunch();
    // These two differ from the values just set, so the checks below tell stored settings from the
    // starting ones.
    PrayerSettings::setJuristicMethod(1);
    PrayerSettings::setDistanceType(u"1"_s);
    Prefs::instance().setString(u"UserLastLocation"_s, u"51.5,-0.12"_s);

    // Compared as bytes, so the order of the keys counts, and so does DistanceType being a text
    // while the others are numbers.
    QCOMPARE(WidgetBridge::watchSettings().toJson(),
             QByteArray(R"({"JuristicMethod":1,"AdjustMethod":2,"CalculationMethod":3,"TimeFormatMethod":0,)"
                        R"("DaylightSavingTime":0,"Latitude":51.5,"Longitude":-0.12,"DistanceType":"1"})"));
    QCoro::waitFor(WidgetBridge::sendDataToWatch());
    QCOMPARE(channels.calls.size(), 1);
    QCOMPARE(channels.calls[0].method, u"sendDataToWatch"_s);
    const QVariantMap sent = channels.calls[0].arguments.toMap();
    // A map says nothing about order, which the JSON above covers; the size catches a key too
    // many.
    QCOMPARE(sent.size(), 8);
    QCOMPARE(sent.value(u"JuristicMethod"_s).toInt(), 1);
    QCOMPARE(sent.value(u"Latitude"_s).toDouble(), 51.5);
    QCOMPARE(sent.value(u"Longitude"_s).toDouble(), -0.12);
    QCOMPARE(sent.value(u"DistanceType"_s).toString(), u"1"_s);
}

void TestWidgetBridge::watchWaitsForARealPosition_data()
{
    QTest::addColumn<bool>("automatic");
    QTest::addColumn<QString>("lastFix");
    QTest::addColumn<QString>("manual");
    QTest::addColumn<double>("latitude"); // NaN: nothing sent
    const double none = qQNaN();
    // The manual place is readable here, so the row shows that it does not stand in for a missing
    // fix. The last row is the reverse: a good fix does not stand in for an unreadable manual
    // place.
    QTest::newRow("automatic, no fix ever") << true << QString() << u"24.7136,46.6753"_s << none;
    QTest::newRow("automatic, fix of an earlier run") << true << u"51.5,-0.12"_s << QString() << 51.5;
    QTest::newRow("manual place") << false << QString() << u"24.7136,46.6753"_s << 24.7136;
    QTest::newRow("manual place unreadable") << false << u"51.5,-0.12"_s << u"north"_s << none;
}

void TestWidgetBridge::watchWaitsForARealPosition()
{
    QFETCH(bool, automatic);
    QFETCH(QString, lastFix);
    QFETCH(QString, manual);
    QFETCH(double, latitude);
    TestDataDir dir;
    FakeClock clock;
    FakeHostChannels channels;
    answerAll(channels);
    settingsOfFirstLaunch();
    PrayerSettings::setIsAutoLocation(automatic);
    if (!lastFix.isEmpty())
        Prefs::instance().setString(u"UserLastLocation"_s, lastFix);
    Prefs::instance().setString(u"Manual_Location"_s, manual);

    QCoro::waitFor(WidgetBridge::sendDataToWatch());
    // NaN equals nothing, itself included, so it needs its own test. Returning here also keeps
    // calls[0] below from reading an empty list.
    if (qIsNaN(latitude)) {
        QVERIFY(channels.calls.isEmpty());
        return;
    }
    QCOMPARE(channels.methodsCalled(kWidgets), QStringList{u"sendDataToWatch"_s});
    QCOMPARE(channels.calls[0].arguments.toMap().value(u"Latitude"_s).toDouble(), latitude);
}

void TestWidgetBridge::refreshSendsFourDaysWithTheCity_data()
{
    QTest::addColumn<bool>("automatic");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("city");
    // An address is stored in this row too, yet with automatic location it must not be sent as the
    // city.
    QTest::newRow("automatic location: no city") << true << u"Paris,France"_s << QString();
    QTest::newRow("manual place") << false << u"London,United Kingdom"_s << u"London,United Kingdom"_s;
    QTest::newRow("manual place without address") << false << QString() << QString();
}

void TestWidgetBridge::refreshSendsFourDaysWithTheCity()
{
    QFETCH(bool, automatic);
    QFETCH(QString, address);
    QFETCH(QString, city);
    TestDataDir dir;
    // Late evening: the days are calendar days from today.
    FakeClock clock(QDateTime(QDate(2026, 3, 5), QTime(23, 30), QTimeZone("Europe/London")));
    FakeHostChannels channels;
    answerAll(channels);
    settingsOfFirstLaunch();
    PrayerSettings::setIsAutoLocation(automatic);
    // Both positions are the same, so one table of times fits automatic and manual rows, and only
    // the city differs.
    Prefs::instance().setString(u"UserLastLocation"_s, u"51.5,-0.12"_s);
    Prefs::instance().setString(u"Manual_Location"_s, u"51.5,-0.12"_s);
    if (!address.isEmpty())
        Prefs::instance().setString(u"ManualLocationAddress"_s, address);

    QCoro::waitFor(WidgetBridge::refreshPrayerData());
    QStringList expectedMethods;
    if (!city.isEmpty())
        expectedMethods << u"updateLocation"_s;
    expectedMethods << u"savePrayerTimes"_s;
    // With a city, updateLocation comes first and savePrayerTimes second; without one,
    // savePrayerTimes goes alone. That is why it is read below as the last call, not by a fixed
    // index.
    QCOMPARE(channels.methodsCalled(kWidgets), expectedMethods);
    if (!city.isEmpty())
        QCOMPARE(channels.calls[0].arguments.toMap().value(u"city"_s).toString(), city);

    const QVariantMap saved = channels.calls.last().arguments.toMap();
    QCOMPARE(saved.value(u"city"_s).toString(), city);
    QCOMPARE(saved.value(u"dates"_s).toStringList(),
             (QStringList{u"2026-03-05"_s, u"2026-03-06"_s, u"2026-03-07"_s, u"2026-03-08"_s}));
    // The engine's Python reference (tests/reference), Sunset left out.
    const QList<QStringList> times{
        {u"04:46"_s, u"06:37"_s, u"12:12"_s, u"15:09"_s, u"17:48"_s, u"19:32"_s},
        {u"04:44"_s, u"06:35"_s, u"12:12"_s, u"15:10"_s, u"17:49"_s, u"19:34"_s},
        {u"04:42"_s, u"06:33"_s, u"12:11"_s, u"15:11"_s, u"17:51"_s, u"19:36"_s},
        {u"04:39"_s, u"06:31"_s, u"12:11"_s, u"15:12"_s, u"17:53"_s, u"19:38"_s},
    };
    // One list for each date, in the order of the dates: the first, for 2026-03-05, starts at
    // 04:46. The size is checked before the loop indexes the list.
    const QVariantList sentTimes = saved.value(u"times"_s).toList();
    QCOMPARE(sentTimes.size(), 4);
    for (int d = 0; d < 4; ++d)
        QCOMPARE(sentTimes[d].toStringList(), times[d]);
}

void TestWidgetBridge::smallCallsAndFailures()
{
    TestDataDir dir;
    FakeClock clock;
    FakeHostChannels channels;
    answerAll(channels);
    Prefs::instance().setThemeColorName(u"ThemeColor14"_s);
    // Drops what was recorded so far, so that the indexes below count from setThemeColor: 0 is the
    // theme, 2 the widget update.
    channels.calls.clear();

    QCoro::waitFor(WidgetBridge::setThemeColor(u"ThemeColor14"_s));
    QCoro::waitFor(WidgetBridge::syncSettings());
    QCoro::waitFor(WidgetBridge::updateWidgetData());
    QCOMPARE(channels.methodsCalled(kWidgets),
             (QStringList{u"setThemeColor"_s, u"syncSettings"_s, u"updateWidgetData"_s}));
    const QVariantMap theme = channels.calls[0].arguments.toMap();
    QCOMPARE(theme.value(u"name"_s).toString(), u"ThemeColor14"_s);
    // An opaque colour has its alpha in the top byte, so it exceeds a signed 32-bit number: black
    // is 0xFF000000, or 4278190080. Hence the 64-bit comparison.
    QCOMPARE(theme.value(u"colorValue"_s).toLongLong(), qint64(Prefs::instance().themeColor().rgba()));
    QCOMPARE(channels.calls[2].arguments.toMap(), (QVariantMap{{u"force"_s, true}}));

    // A failing host costs one log line.
    channels.fail(kWidgets, u"updateWidgetData"_s, u"host gone"_s);
    // Must stand before the call. QtTest fails the test if this exact warning does not come, so
    // the line checks the message as well as silencing it.
    QTest::ignoreMessage(QtWarningMsg, "WidgetBridge.updateWidgetData: host gone");
    QCoro::waitFor(WidgetBridge::updateWidgetData());
}

SUMAVEL_TEST_MAIN(TestWidgetBridge)
#include "tst_widget_bridge.moc"
