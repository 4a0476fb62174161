/*
 * Checks the companions' prayer time engine against reference rows and hand-picked cases. Each
 * calculation returns seven entries in the order Fajr, sunrise, Dhuhr, Asr, sunset, Maghrib, Isha:
 * texts in formats 0 to 2, hours as doubles in format 3. The engine reads the calendar day and the
 * default zone through DeviceTime, which is shared by the whole program, so init() fixes it and
 * cleanup() releases it around each test. Tests that need another zone call DeviceTime::fix()
 * again.
 */
#include "fakes/test_main.h"
#include "device_time.h"
#include "pray_time.h"
#include "reference/pray_time_sweep.h"

#include <QtTest>

#include <cmath>

using companion::DeviceTime;
using companion::PrayTime;

// Expected times come from tests/reference/pray_time_reference.py, written
// from the algorithm's description apart from both engines.
class TestCompanionPrayTime : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void sweepMatchesReferenceInEveryFormat();
    void formats_data();
    void formats();
    void numbersAreNeitherRoundedNorReduced();
    void invalidTimes();
    void settersIgnoreValuesOutOfRange_data();
    void settersIgnoreValuesOutOfRange();
    void constructorWithJuristicAndCalculation();
    void tuneAddsMinutesOnlyWithAllSevenKeys();
    void dateIsTakenInTheDeviceZone();
    void deviceZone_data();
    void deviceZone();
    void zoneInSinglePrecision();
};

namespace {
const QTimeZone karachiZone("Asia/Karachi");
const QDateTime aDay(QDate(2026, 4, 30), QTime(12, 0), karachiZone);
const double karachiLat = 24.8607;
const double karachiLng = 67.0011;

// Takes the method first and the juristic setting second, while the PrayTime constructor takes
// them the other way round; swapping them here would still compile. The setters ignore values out
// of range, so a wrong rule or format would quietly leave the default 0.
PrayTime engine(qint64 method, qint64 juristic, qint64 rule, qint64 format)
{
    PrayTime e(juristic, method);
    e.setHighLatitudsMethod(rule);
    e.setTimeFormat(format);
    return e;
}

// "HH:mm" to the 12-hour forms, written apart from the engine.
QString twelveHour(const QString &hhmm, bool suffix)
{
    // The mark for a time that does not exist is the same in all three text formats.
    if (hhmm == QLatin1String("-----"))
        return hhmm;
    const int h = hhmm.left(2).toInt();
    // Midnight and noon both show 12: "00:30" becomes 12:30, "12:00" stays, and "13:05" becomes
    // 01:05. The suffix below is taken from the 24-hour value h, since shown no longer tells
    // morning from evening.
    const int shown = h == 0 ? 12 : (h > 12 ? h - 12 : h);
    QString text = QString::asprintf("%02d:", shown) + hhmm.mid(3, 2);
    if (suffix)
        text += h < 12 ? QStringLiteral(" AM") : QStringLiteral(" PM");
    return text;
}
} // namespace

// Runs before each data row too, so a row that fixes another zone does not affect the next, and
// the results do not depend on the zone of the machine.
void TestCompanionPrayTime::init()
{
    DeviceTime::fix(QDateTime(QDate(2026, 4, 30), QTime(8, 0), karachiZone), karachiZone);
}

void TestCompanionPrayTime::cleanup()
{
    DeviceTime::release();
}

void TestCompanionPrayTime::sweepMatchesReferenceInEveryFormat()
{
    QString error;
    const QList<SweepRow> rows = readSweep(QStringLiteral(REFERENCE_DIR "/pray_time_sweep.tsv"), &error);
    QVERIFY2(!rows.isEmpty(), qPrintable(error));
    QStringList failures;
    for (const SweepRow &row : rows) {
        // Noon in the device zone keeps the calendar day whatever the zone.
        const QDateTime date(QDate(row.year, row.month, row.day), QTime(12, 0), karachiZone);
        QStringList texts, twelve, bare;
        for (int format = 0; format < 3; ++format) {
            // A new engine for each format, so nothing is carried over from the row or format
            // before.
            PrayTime e = engine(row.method, row.juristic, row.rule, format);
            const QVariantList list = e.prayerTimesDate(date, row.lat, row.lng, row.zone);
            for (const QVariant &v : list)
                (format == 0 ? texts : format == 1 ? twelve : bare) << v.toString();
        }
        QStringList wantTwelve, wantBare;
        // The reference holds only 24-hour texts; the two 12-hour lists are derived from them.
        for (const QString &t : row.texts) {
            wantTwelve << twelveHour(t, true);
            wantBare << twelveHour(t, false);
        }
        // Mismatches are collected rather than ending the test at once, so the final message can
        // give their number along with the first one.
        if (texts != row.texts || twelve != wantTwelve || bare != wantBare)
            failures << row.describe() + QStringLiteral(": got ") + texts.join(u' ') + u'|' + twelve.join(u',')
                            + QStringLiteral(" want ") + row.texts.join(u' ');
        PrayTime numbers = engine(row.method, row.juristic, row.rule, 3);
        const QVariantList hours = numbers.prayerTimesDate(date, row.lat, row.lng, row.zone);
        for (int i = 0; i < 7; ++i) {
            const double got = hours[i].toDouble();
            // NaN is not equal even to itself, so a time that does not exist needs its own test.
            // The tolerance of 1e-9 hours is a few millionths of a second.
            const bool same = std::isnan(row.hours[i]) ? std::isnan(got) : std::fabs(got - row.hours[i]) < 1e-9;
            if (!same)
                failures << row.describe() + QStringLiteral(": number %1 is %2").arg(i).arg(got, 0, 'g', 17);
        }
    }
    QVERIFY2(failures.isEmpty(), qPrintable(QStringLiteral("%1 mismatches in %2 rows, first: %3")
                                                .arg(failures.size()).arg(rows.size()).arg(failures.value(0))));
}

void TestCompanionPrayTime::formats_data()
{
    QTest::addColumn<double>("target");
    QTest::addColumn<QString>("format0");
    QTest::addColumn<QString>("format1");
    QTest::addColumn<QString>("format2");
    // Gives the time as a fraction of hours, as the engine counts: 13:05:00 is 13.0833.
    const auto hms = [](int h, int m, int s) { return h + m / 60.0 + s / 3600.0; };
    // Rounding to the minute carries over midnight: 23:59:45 becomes 24:00, which must be shown as
    // 00:00.
    QTest::newRow("23:59:45") << hms(23, 59, 45) << "00:00" << "12:00 AM" << "12:00";
    QTest::newRow("12:00") << 12.0 << "12:00" << "12:00 PM" << "12:00";
    QTest::newRow("00:30") << hms(0, 30, 0) << "00:30" << "12:30 AM" << "12:30";
    QTest::newRow("13:05") << hms(13, 5, 0) << "13:05" << "01:05 PM" << "01:05";
    QTest::newRow("09:07") << hms(9, 7, 0) << "09:07" << "09:07 AM" << "09:07";
    // This row and the next lie on either side of the half minute. One second past it changes not
    // only the minute but also AM to PM.
    QTest::newRow("11:59:29") << hms(11, 59, 29) << "11:59" << "11:59 AM" << "11:59";
    QTest::newRow("11:59:31") << hms(11, 59, 31) << "12:00" << "12:00 PM" << "12:00";
    // A time before midnight of the day wraps to the evening: 24 - 0.25 is 23.75, or 23:45.
    QTest::newRow("-0.25") << -0.25 << "23:45" << "11:45 PM" << "11:45";
}

void TestCompanionPrayTime::formats()
{
    // Dhuhr moves with the zone and nothing else, so a zone chosen from the
    // zone-0 Dhuhr places it at the target time.
    QFETCH(double, target);
    QFETCH(QString, format0);
    QFETCH(QString, format1);
    QFETCH(QString, format2);
    PrayTime numbers = engine(3, 0, 2, 3);
    // Entry 2 is Dhuhr. If it were 11.95 in zone 0, a target of 12.0 would need the zone 0.05; the
    // zone is only a number of hours here and need not exist on any map.
    const double zone = target - numbers.prayerTimesDate(aDay, 30, 0, 0)[2].toDouble();
    PrayTime f0 = engine(3, 0, 2, 0);
    PrayTime f1 = engine(3, 0, 2, 1);
    PrayTime f2 = engine(3, 0, 2, 2);
    QCOMPARE(f0.prayerTimesDate(aDay, 30, 0, zone)[2].toString(), format0);
    QCOMPARE(f1.prayerTimesDate(aDay, 30, 0, zone)[2].toString(), format1);
    QCOMPARE(f2.prayerTimesDate(aDay, 30, 0, zone)[2].toString(), format2);
}

void TestCompanionPrayTime::numbersAreNeitherRoundedNorReduced()
{
    PrayTime numbers = engine(1, 1, 2, 3);
    PrayTime texts = engine(1, 1, 2, 0);
    const QVariantList base = numbers.prayerTimesDate(aDay, karachiLat, karachiLng, 5);
    // The zone the extensions build during daylight saving: hours plus the
    // saving in seconds. Texts stay, numbers grow by 3600.
    const QVariantList quirk = numbers.prayerTimesDate(aDay, karachiLat, karachiLng, 5 + 3600);
    // A zone 24 hours lower moves each number back by a day; Fajr, a few hours after midnight,
    // then falls below zero.
    const QVariantList previousDay = numbers.prayerTimesDate(aDay, karachiLat, karachiLng, 5 - 24);
    QCOMPARE(texts.prayerTimesDate(aDay, karachiLat, karachiLng, 5 + 3600),
             texts.prayerTimesDate(aDay, karachiLat, karachiLng, 5));
    for (int i = 0; i < 7; ++i) {
        QCOMPARE(base[i].typeId(), QMetaType::Double);
        QVERIFY(std::fabs(quirk[i].toDouble() - base[i].toDouble() - 3600) < 1e-9);
        QVERIFY(std::fabs(previousDay[i].toDouble() - base[i].toDouble() + 24) < 1e-9);
    }
    QVERIFY(previousDay[0].toDouble() < 0);
    // Isha in Karachi is after 20:00: not rounded to a minute.
    const double isha = base[6].toDouble();
    QVERIFY(isha > 20 && isha < 21);
    // Counted in minutes, the time must have a fraction left, which a value rounded to the minute
    // would not.
    QVERIFY(std::fabs(isha * 60 - std::round(isha * 60)) > 1e-6);
}

void TestCompanionPrayTime::invalidTimes()
{
    // At 69.6 degrees north the sun does not set on this day, so sunrise and sunset do not exist,
    // nor do the angles below the horizon that Fajr and Isha need. Dhuhr exists all the same.
    const QDateTime midsummer(QDate(2026, 6, 21), QTime(12, 0), karachiZone);
    for (int format = 0; format < 3; ++format) {
        PrayTime e = engine(3, 0, 2, format);
        QCOMPARE(e.InvalidTime, QStringLiteral("-----"));
        const QVariantList list = e.prayerTimesDate(midsummer, 69.6492, 18.9553, 2);
        for (int i : {0, 1, 4, 5, 6})
            QCOMPARE(list[i].toString(), QStringLiteral("-----"));
        QVERIFY(list[2].toString() != QStringLiteral("-----"));
    }
    PrayTime numbers = engine(3, 0, 2, 3);
    const QVariantList list = numbers.prayerTimesDate(midsummer, 69.6492, 18.9553, 2);
    // The number format marks a missing time with NaN instead of the dashes.
    QVERIFY(std::isnan(list[1].toDouble()));
    QVERIFY(!std::isnan(list[2].toDouble()));
    // Polar night: no sunrise or sunset, yet the sun reaches the Fajr and
    // Isha angles, and the formulas keep those two times.
    PrayTime winter = engine(3, 0, 2, 0);
    QCOMPARE(winter.prayerTimesDate(QDateTime(QDate(2026, 12, 21), QTime(12, 0), karachiZone), 69.6492, 18.9553, 1),
             (QVariantList{"06:28", "-----", "11:42", "-----", "-----", "-----", "16:44"}));
    // An invalid date has no times at all.
    QTest::ignoreMessage(QtWarningMsg, "PrayTime: invalid date, no times");
    // The list keeps its seven entries even without a date, so callers can index it as usual.
    QCOMPARE(engine(3, 0, 2, 1).prayerTimesDate(QDateTime(), 10, 0, 0), QVariantList(7, QStringLiteral("-----")));
    QTest::ignoreMessage(QtWarningMsg, "PrayTime: invalid date, no times");
    for (const QVariant &v : numbers.prayerTimesDate(QDateTime(), 10, 0, 0))
        QVERIFY(std::isnan(v.toDouble()));
}

void TestCompanionPrayTime::settersIgnoreValuesOutOfRange_data()
{
    QTest::addColumn<int>("setting");
    // The highest value that the setting accepts; the lowest is 0 for each of them.
    QTest::addColumn<qint64>("last");
    QTest::newRow("calculation method") << 0 << qint64(7);
    QTest::newRow("juristic method") << 1 << qint64(1);
    QTest::newRow("high-latitude rule") << 2 << qint64(2);
    QTest::newRow("time format") << 3 << qint64(3);
}

void TestCompanionPrayTime::settersIgnoreValuesOutOfRange()
{
    QFETCH(int, setting);
    QFETCH(qint64, last);
    PrayTime e;
    // Sets a value and returns what the engine then holds. All calls work on the same engine, so
    // the order of the checks below matters.
    const auto set = [&](qint64 v) {
        switch (setting) {
        case 0: e.setCalculationMethod(v); return e.calculationMethod();
        case 1: e.setJuristicMethod(v); return e.juristicMethod();
        case 2: e.setHighLatitudsMethod(v); return e.highLatitudsMethod();
        default: e.setTimeFormat(v); return e.timeFormatMethod();
        }
    };
    // On a new engine a refused value leaves the default 0; once last is set, a refused value
    // leaves last. For the calculation method, 8 and -1 first read back as 0, 7 is taken, and 8
    // then reads back as 7.
    QCOMPARE(set(last + 1), qint64(0));
    QCOMPARE(set(-1), qint64(0));
    QCOMPARE(set(last), last);
    QCOMPARE(set(last + 1), last);
    QCOMPARE(set(-1), last);
    // The low 32 bits of this value are all zero, so narrowing it to int before the range check
    // would let it pass as 0.
    QCOMPARE(set(std::numeric_limits<qint64>::min()), last);
    QCOMPARE(set(0), qint64(0));
}

void TestCompanionPrayTime::constructorWithJuristicAndCalculation()
{
    PrayTime plain;
    QCOMPARE(plain.calculationMethod(), qint64(0));
    QCOMPARE(plain.juristicMethod(), qint64(0));
    QCOMPARE(plain.highLatitudsMethod(), qint64(0));
    QCOMPARE(plain.timeFormatMethod(), qint64(0));
    QCOMPARE(plain.numIterations, qint64(1));
    PrayTime e(1, 6);
    QCOMPARE(e.juristicMethod(), qint64(1));
    QCOMPARE(e.calculationMethod(), qint64(6));
    // Each argument is one above its highest accepted value, 1 and 7, so both fall back to 0.
    PrayTime odd(2, 8);
    QCOMPARE(odd.juristicMethod(), qint64(0));
    QCOMPARE(odd.calculationMethod(), qint64(0));
    // Out of range on a new engine computes like Jafari, Shafii, middle of the night.
    PrayTime jafari;
    QCOMPARE(odd.prayerTimesDate(aDay, karachiLat, karachiLng, 5), jafari.prayerTimesDate(aDay, karachiLat, karachiLng, 5));
    // Karachi, 30 April 2026, Tehran, Hanafi, angle-based (reference script).
    PrayTime tehran = engine(6, 1, 2, 0);
    QCOMPARE(tehran.prayerTimesDate(aDay, karachiLat, karachiLng, 5),
             (QVariantList{"04:38", "05:57", "12:29", "17:06", "19:01", "19:18", "20:03"}));
}

void TestCompanionPrayTime::tuneAddsMinutesOnlyWithAllSevenKeys()
{
    PrayTime e = engine(3, 0, 2, 3);
    const QVariantList base = e.prayerTimesDate(aDay, karachiLat, karachiLng, 5);
    // The offsets are in minutes and may be negative or fractional: 7.5 for Isha adds 0.125 hours.
    // The array below repeats them in the order of the result list.
    QVariantMap offsets{{"fajr", 1}, {"sunrise", 2}, {"dhuhr", 3}, {"asr", -4}, {"sunset", 5}, {"maghrib", 6}, {"isha", 7.5}};
    QVERIFY(e.tune(offsets));
    const QVariantList tuned = e.prayerTimesDate(aDay, karachiLat, karachiLng, 5);
    const double minutes[] = {1, 2, 3, -4, 5, 6, 7.5};
    for (int i = 0; i < 7; ++i)
        QVERIFY(std::fabs(tuned[i].toDouble() - base[i].toDouble() - minutes[i] / 60) < 1e-12);

    // A missing key and a value that is not a number are refused alike, with the same warning.
    offsets.remove(QStringLiteral("isha"));
    QTest::ignoreMessage(QtWarningMsg, "PrayTime tune: no usable offset for \"isha\"; offsets unchanged");
    QVERIFY(!e.tune(offsets));
    offsets.insert(QStringLiteral("isha"), QStringLiteral("ten"));
    QTest::ignoreMessage(QtWarningMsg, "PrayTime tune: no usable offset for \"isha\"; offsets unchanged");
    QVERIFY(!e.tune(offsets));
    // A refused map changes nothing: the offsets of the first call are still in force.
    QCOMPARE(e.tuneOffsets()[6], 7.5);
    QCOMPARE(e.tuneOffsets()[0], 1.0);
}

void TestCompanionPrayTime::dateIsTakenInTheDeviceZone()
{
    // 20:30 UTC on 5 March is already 6 March in Karachi.
    PrayTime e = engine(3, 0, 2, 0);
    // Karachi is five hours ahead, so this instant is 01:30 on the 6th there.
    const QDateTime lateUtc(QDate(2026, 3, 5), QTime(20, 30), Qt::UTC);
    const QVariantList sixth = e.prayerTimesDate(QDateTime(QDate(2026, 3, 6), QTime(9, 0), karachiZone), karachiLat, karachiLng, 5);
    const QVariantList fifth = e.prayerTimesDate(QDateTime(QDate(2026, 3, 5), QTime(9, 0), karachiZone), karachiLat, karachiLng, 5);
    // The comparisons below would prove nothing if both days had the same texts.
    QVERIFY(sixth != fifth);
    QCOMPARE(e.prayerTimesDate(lateUtc, karachiLat, karachiLng, 5), sixth);
    // The same instant is still the 5th in London. The engine was built while Karachi was fixed,
    // so the zone must be read at the calculation, not when the engine is made.
    DeviceTime::fix(lateUtc, QTimeZone("Europe/London"));
    QCOMPARE(e.prayerTimesDate(lateUtc, karachiLat, karachiLng, 5), fifth);
}

void TestCompanionPrayTime::deviceZone_data()
{
    QTest::addColumn<QString>("zone");
    QTest::addColumn<QDateTime>("now");
    // The whole offset from UTC in hours, daylight saving included, while the saving column is in
    // seconds. New York in July has -4.0 and 3600: five hours behind, less the one hour saved.
    QTest::addColumn<double>("hoursNow");
    QTest::addColumn<double>("savingNow");
    QTest::addColumn<QDate>("otherDate");
    QTest::addColumn<double>("hoursOther");
    QTest::addColumn<double>("savingOther");
    const QDateTime winter(QDate(2026, 1, 10), QTime(9, 0), Qt::UTC);
    // July is the season without daylight saving in Sydney, hence 0 there and 3600 in December.
    const QDateTime summer(QDate(2026, 7, 10), QTime(9, 0), Qt::UTC);
    QTest::newRow("Kolkata") << "Asia/Kolkata" << winter << 5.5 << 0.0 << QDate(2026, 7, 1) << 5.5 << 0.0;
    QTest::newRow("Kathmandu") << "Asia/Kathmandu" << summer << 5.75 << 0.0 << QDate(2026, 1, 1) << 5.75 << 0.0;
    QTest::newRow("New York winter") << "America/New_York" << winter << -5.0 << 0.0 << QDate(2026, 7, 1) << -4.0 << 3600.0;
    QTest::newRow("New York summer") << "America/New_York" << summer << -4.0 << 3600.0 << QDate(2026, 12, 1) << -5.0 << 0.0;
    QTest::newRow("Sydney") << "Australia/Sydney" << summer << 10.0 << 0.0 << QDate(2026, 12, 25) << 11.0 << 3600.0;
    QTest::newRow("London, day of the change") << "Europe/London" << winter << 0.0 << 0.0 << QDate(2026, 3, 29) << 1.0 << 3600.0;
}

void TestCompanionPrayTime::deviceZone()
{
    QFETCH(QString, zone);
    QFETCH(QDateTime, now);
    QFETCH(double, hoursNow);
    QFETCH(double, savingNow);
    QFETCH(QDate, otherDate);
    QFETCH(double, hoursOther);
    QFETCH(double, savingOther);
    const QTimeZone tz(zone.toUtf8());
    // Replaces the zone set by init(). The calls without an argument answer for this moment, the
    // ones with a date for that date, whatever the season now.
    DeviceTime::fix(now, tz);
    QCOMPARE(PrayTime::getTimeZone(), hoursNow);
    QCOMPARE(PrayTime::detectDaylightSaving(), savingNow);
    // On 29 March 2026 London's clocks go from 01:00 straight to 02:00, so this time of day does
    // not exist there; the row expects the offset after the change.
    const QDateTime other(otherDate, QTime(1, 0), tz);
    QCOMPARE(PrayTime::getTimeZone(other), hoursOther);
    QCOMPARE(PrayTime::detectDaylightSaving(other), savingOther);
}

void TestCompanionPrayTime::zoneInSinglePrecision()
{
    // An offset of 1172 s (Amsterdam's old mean time): the division happens
    // in single precision before widening.
    DeviceTime::fix(QDateTime(QDate(2026, 1, 10), QTime(9, 0), Qt::UTC), QTimeZone(1172));
    QCOMPARE(PrayTime::getTimeZone(), static_cast<double>(1172.0f / 3600.0f));
    // Makes sure that the two precisions really differ for this offset.
    QVERIFY(PrayTime::getTimeZone() != 1172 / 3600.0);
}

SUMAVEL_TEST_GUILESS_MAIN(TestCompanionPrayTime)
#include "tst_companion_pray_time.moc"
