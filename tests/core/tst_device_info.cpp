// DeviceInfo over the host's "sumavel/device_info" channel: what each
// answer gives, and that failures are logged and give nothing.
#include "fakes/test_main.h"
#include "fakes/fake_host_channels.h"
#include "fakes/log_capture.h"

#include "core/device_info.h"

#include <QLocale>
#include <QtTest>
#include <qcoro/qcorotask.h>

using namespace Qt::StringLiterals;

// QTest::addColumn and QFETCH carry the values through the meta-type system, so both optional
// types are declared before the first test uses them.
Q_DECLARE_METATYPE(std::optional<DeviceInfo::Region>)
Q_DECLARE_METATYPE(std::optional<DeviceInfo::Calendar>)

class TestDeviceInfo : public QObject
{
    Q_OBJECT
private slots:
    void region_data();
    void region();
    void calendar_data();
    void calendar();
    void failuresAreLoggedAndGiveNothing();
    void localeRegionReplacesRetiredCodes();
};

// A region needs a code that is not empty. The name is optional, and the code stands in for it
// when it is absent or empty, so {"code": "PK"} gives PK for both fields.
void TestDeviceInfo::region_data()
{
    QTest::addColumn<QVariant>("answer");
    QTest::addColumn<std::optional<DeviceInfo::Region>>("expected");
    QTest::newRow("code and name") << QVariant(QVariantMap{{"code", "GB"}, {"name", "United Kingdom"}})
                                   << std::optional(DeviceInfo::Region{"GB", "United Kingdom"});
    QTest::newRow("no name") << QVariant(QVariantMap{{"code", "PK"}}) << std::optional(DeviceInfo::Region{"PK", "PK"});
    QTest::newRow("empty name") << QVariant(QVariantMap{{"code", "PK"}, {"name", ""}})
                                << std::optional(DeviceInfo::Region{"PK", "PK"});
    // A name alone is not enough: without a code the whole answer is dropped.
    QTest::newRow("empty code") << QVariant(QVariantMap{{"code", ""}, {"name", "Nowhere"}})
                                << std::optional<DeviceInfo::Region>();
    // The host does answer here, but with nothing in it; a call that fails is tested separately
    // below.
    QTest::newRow("null answer") << QVariant() << std::optional<DeviceInfo::Region>();
    // A number is turned into text, and as there is no name either, "44" fills both fields.
    QTest::newRow("number code") << QVariant(QVariantMap{{"code", 44}}) << std::optional(DeviceInfo::Region{"44", "44"});
}

void TestDeviceInfo::region()
{
    QFETCH(QVariant, answer);
    QFETCH(std::optional<DeviceInfo::Region>, expected);
    FakeHostChannels host;
    // The answer is set before the call, under the channel and the method name that region() has
    // to use; a different name would not find it.
    host.answer(u"sumavel/device_info"_s, u"region"_s, answer);
    // region() is a coroutine; waitFor runs an event loop until it has finished and then hands
    // over its result.
    QCOMPARE(QCoro::waitFor(DeviceInfo::region()), expected);
}

void TestDeviceInfo::calendar_data()
{
    QTest::addColumn<QVariant>("answer");
    QTest::addColumn<std::optional<DeviceInfo::Calendar>>("expected");
    QTest::newRow("both") << QVariant(QVariantMap{{"calendar", "gregorian"}, {"locale", "en_GB"}})
                          << std::optional(DeviceInfo::Calendar{"gregorian", "en_GB"});
    // Unlike a region's name, a missing locale gets no substitute: it stays empty and the calendar
    // is still returned.
    QTest::newRow("no locale") << QVariant(QVariantMap{{"calendar", "islamic"}})
                               << std::optional(DeviceInfo::Calendar{"islamic", ""});
    QTest::newRow("null answer") << QVariant() << std::optional<DeviceInfo::Calendar>();
}

void TestDeviceInfo::calendar()
{
    QFETCH(QVariant, answer);
    QFETCH(std::optional<DeviceInfo::Calendar>, expected);
    FakeHostChannels host;
    host.answer(u"sumavel/device_info"_s, u"calendar"_s, answer);
    QCOMPARE(QCoro::waitFor(DeviceInfo::calendar()), expected);
}

void TestDeviceInfo::failuresAreLoggedAndGiveNothing()
{
    FakeHostChannels host; // answers nothing: every call fails as a missing channel
    LogCapture log;
    // Each wait ends before the next call starts, so the region's log line is sure to come first.
    QVERIFY(!QCoro::waitFor(DeviceInfo::region()));
    QVERIFY(!QCoro::waitFor(DeviceInfo::calendar()));
    // One line for each failed call, no more.
    QCOMPARE(log.lines().size(), 2);
    // The prefix alone is compared, because the text after it comes from the error.
    QVERIFY2(log.lines().at(0).startsWith(u"DeviceInfo.region: "_s), qPrintable(log.lines().at(0)));
    QVERIFY2(log.lines().at(1).startsWith(u"DeviceInfo.calendar: "_s), qPrintable(log.lines().at(1)));
}

void TestDeviceInfo::localeRegionReplacesRetiredCodes()
{
    // A QLocale made without arguments copies the current default. The default belongs to the
    // whole process, so it is kept here and put back at the end.
    const QLocale saved;
    QLocale::setDefault(QLocale(u"ur_PK"_s));
    QCOMPARE(DeviceInfo::localeRegionCode(), u"PK"_s);
    QLocale::setDefault(QLocale::c());
    // The C locale names no country, so the code is empty and not a guess.
    QCOMPARE(DeviceInfo::localeRegionCode(), QString());
    QLocale::setDefault(saved);
}

SUMAVEL_TEST_GUILESS_MAIN(TestDeviceInfo)
#include "tst_device_info.moc"
