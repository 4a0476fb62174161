/*
 * Works out a day's prayer times for the companions and returns them as numbers or text. The
 * setters and tune store options that prayerTimesDate reads when it is called, so they have to be
 * set first. It takes the calendar day in the device's zone, leaves the astronomy to prayer_day,
 * adds the tuned minutes and sends each time through format. The hour offset applied to the times
 * is the caller's, not the device's.
 */
#include "pray_time.h"
#include "base/log_categories.h"

#include "device_time.h"
#include "base/prayer_day.h"

#include <QDebug>
#include <QTimeZone>
#include <cmath>
#include <limits>

namespace companion {
namespace {

// Settings compare their argument as an unsigned number, so a negative
// value counts as too large; a value out of range leaves the field as it is.
void setIfInRange(qint64 &field, qint64 value, quint64 last)
{
    if (static_cast<quint64>(value) <= last)
        field = value;
}

// Noon keeps well away from the night hours in which clocks usually change, so the offset found is
// the one that holds for the day's waking hours.
QDateTime localNoon(const QDateTime &date)
{
    const QTimeZone zone = DeviceTime::zone();
    return QDateTime(date.toTimeZone(zone).date(), QTime(12, 0), zone);
}

// Dividing as float matters only for offsets that are not exact in binary: 19800 seconds give
// exactly 5.5, but 1200 give about 0.33333334 instead of the closer double.
double hoursInSinglePrecision(int offsetSeconds)
{
    const float seconds = static_cast<float>(offsetSeconds);
    return static_cast<double>(seconds / 3600.0f);
}

} // namespace

PrayTime::PrayTime() = default;

// Goes through the setters, so an argument out of range leaves the default in place.
PrayTime::PrayTime(qint64 juristic, qint64 calculation)
    : PrayTime()
{
    setJuristicMethod(juristic);
    setCalculationMethod(calculation);
}

void PrayTime::setCalculationMethod(qint64 method)
{
    // The field later indexes methodTable without another check, so this limit must stay within
    // the table.
    setIfInRange(calcMethod, method, 7);
}

void PrayTime::setJuristicMethod(qint64 method)
{
    setIfInRange(asrJuristic, method, 1);
}

void PrayTime::setHighLatitudsMethod(qint64 method)
{
    setIfInRange(adjustHighLats, method, 2);
}

void PrayTime::setTimeFormat(qint64 format)
{
    setIfInRange(timeFormat, format, 3);
}

// All or nothing: the values are gathered in a separate array, and a missing, non-numeric or
// infinite one leaves the previous offsets untouched. Every one of the seven keys is therefore
// required, even for an offset of 0.
bool PrayTime::tune(const QVariantMap &offsetMinutes)
{
    static const char *const keys[] = {"fajr", "sunrise", "dhuhr", "asr", "sunset", "maghrib", "isha"};
    std::array<double, 7> next{};
    for (int i = 0; i < 7; ++i) {
        const QVariant value = offsetMinutes.value(QLatin1String(keys[i]));
        bool ok = false;
        next[i] = value.toDouble(&ok);
        if (!ok || !std::isfinite(next[i])) {
            qCWarning(lcPrayer).noquote() << QStringLiteral("PrayTime tune: no usable offset for \"%1\"; offsets unchanged")
                                        .arg(QLatin1String(keys[i]));
            return false;
        }
    }
    offsets = next;
    return true;
}

double PrayTime::getTimeZone()
{
    return hoursInSinglePrecision(DeviceTime::zone().offsetFromUtc(DeviceTime::now()));
}

double PrayTime::getTimeZone(const QDateTime &date)
{
    return hoursInSinglePrecision(DeviceTime::zone().offsetFromUtc(localNoon(date)));
}

// In seconds, unlike getTimeZone, which answers in hours: a summer hour gives 3600.
double PrayTime::detectDaylightSaving()
{
    return DeviceTime::zone().daylightTimeOffset(DeviceTime::now());
}

double PrayTime::detectDaylightSaving(const QDateTime &date)
{
    return DeviceTime::zone().daylightTimeOffset(localNoon(date));
}

QVariantList PrayTime::prayerTimesDate(const QDateTime &date, double latitude, double longitude, double timezone)
{
    const QDate day = date.toTimeZone(DeviceTime::zone()).date();
    if (!day.isValid()) {
        qCWarning(lcPrayer, "PrayTime: invalid date, no times");
        // The list keeps its usual length, so callers can still index it; the stored place and
        // date stay as they were.
        QVariantList none;
        for (int i = 0; i < prayer_day::TimeCount; ++i)
            none << format(std::numeric_limits<double>::quiet_NaN());
        return none;
    }
    lat = latitude;
    lng = longitude;
    timeZone = timezone;
    // Moves the start of the day to the longitude: 90 degrees east is a quarter of a day earlier.
    jDate = prayer_day::julianDate(day.year(), day.month(), day.day()) - lng / 360.0;

    prayer_day::DayComputation computation(prayer_day::methodTable[static_cast<size_t>(calcMethod)],
                                           static_cast<int>(asrJuristic) + 1, static_cast<int>(adjustHighLats));
    prayer_day::DayTimes times = computation.compute(jDate, lat, lng, timeZone);

    QVariantList result;
    result.reserve(prayer_day::TimeCount);
    // Offsets are minutes and times are hours, so 3 adds 0.05. They come after the computation and
    // do not shift the other times.
    for (int i = 0; i < prayer_day::TimeCount; ++i)
        result << format(times[i] + offsets[i] / 60.0);
    return result;
}

QVariant PrayTime::format(double time) const
{
    // Returned before any rounding or validity check, so a time that is not a number passes
    // through as such.
    if (timeFormat == 3)
        return time;
    const auto clock = prayer_day::roundedClockTime(time);
    if (!clock)
        return InvalidTime;
    if (timeFormat == 0)
        return prayer_day::clockText(*clock);
    // Maps 0 and 12 to 12, and 13 to 1: (13 + 11) % 12 + 1.
    const int h12 = (clock->hours + 11) % 12 + 1;
    const QString hhmm12 = prayer_day::clockText({h12, clock->minutes});
    if (timeFormat == 2)
        return hhmm12;
    // The suffix depends on the 24-hour value, because h12 is 12 at both midnight and noon.
    return hhmm12 + (clock->hours < 12 ? QStringLiteral(" AM") : QStringLiteral(" PM"));
}

} // namespace companion
