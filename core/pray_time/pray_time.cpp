/*
 * Computes the seven prayer times of a date, as clock texts or as decimal hours. The constructor
 * brings the three choices into range, and both output forms then go through rawTimes(), which
 * hands them to the shared day computation. They differ only afterwards: the text form rounds to a
 * clock time, the decimal form wraps into one day and keeps NaN. The getZone() functions stand
 * apart and supply the offset that a caller passes in as the zone.
 */
#include "pray_time.h"
#include "base/log_categories.h"

#include "platform/clock.h"
#include "base/prayer_day.h"

#include <QTimeZone>

#include <cmath>
#include <limits>

const QString PrayTime::invalidTime = QStringLiteral("-----");

namespace {

// An enum class can hold a number that none of its enumerators has, for example when cast from a
// stored integer. With last 7, a value of 9 or -1 gives the fallback; this matters because the
// method later indexes a table.
template <typename E>
E inRangeOr(E value, int last, E fallback)
{
    const int index = static_cast<int>(value);
    return index >= 0 && index <= last ? value : fallback;
}

QString floatToTime24(double h)
{
    const auto clock = prayer_day::roundedClockTime(h);
    if (!clock)
        return PrayTime::invalidTime;
    return prayer_day::clockText(*clock);
}

double offsetHoursAt(const QDateTime &moment)
{
    return Clock::instance().timeZone().offsetFromUtc(moment) / 3600.0;
}

} // namespace

// 7, 1 and 2 are the last indices of the three enumerations and must follow them when an
// enumerator is added.
PrayTime::PrayTime(CalculationMethod method, JuristicMethod juristic, AdjustMethodHigherLatitude highLatitude)
    : m_method(inRangeOr(method, 7, CalculationMethod::jafari))
    , m_juristic(inRangeOr(juristic, 1, JuristicMethod::shafii))
    , m_highLatitude(inRangeOr(highLatitude, 2, AdjustMethodHigherLatitude::midNight))
{
}

std::array<double, PrayTime::timeCount> PrayTime::rawTimes(int year, int month, int day, double lat, double lng,
                                                           double zone) const
{
    // Moves the date from Greenwich to the place's own meridian: at 90 degrees east the day comes
    // a quarter of a day (0.25) earlier.
    const double jDate = prayer_day::julianDate(year, month, day) - lng / 360.0;
    // The computation takes the juristic choice counted from 1, so shafii is passed as 1 and
    // hanafi as 2.
    const prayer_day::DayComputation computation(prayer_day::methodTable[static_cast<int>(m_method)],
                                                 static_cast<int>(m_juristic) + 1, static_cast<int>(m_highLatitude));
    return computation.compute(jDate, lat, lng, zone);
}

QStringList PrayTime::getDatePrayerTimes(int year, int month, int day, double lat, double lng, double zone) const
{
    QStringList texts;
    texts.reserve(timeCount);
    for (double t : rawTimes(year, month, day, lat, lng, zone))
        texts << floatToTime24(t);
    return texts;
}

QStringList PrayTime::prayerTimesDate(const QDate &date, double lat, double lng, double zone) const
{
    if (!date.isValid()) {
        qCWarning(lcPrayer, "PrayTime: invalid date, no times");
        return QStringList(timeCount, invalidTime);
    }
    int year = 0, month = 0, day = 0;
    date.getDate(&year, &month, &day);
    return getDatePrayerTimes(year, month, day, lat, lng, zone);
}

QStringList PrayTime::prayerTimesDate(const QDateTime &date, double lat, double lng, double zone) const
{
    return prayerTimesDate(date.date(), lat, lng, zone);
}

QList<double> PrayTime::prayerTimesFloat(const QDate &date, double lat, double lng, double zone) const
{
    if (!date.isValid()) {
        qCWarning(lcPrayer, "PrayTime: invalid date, no times");
        return QList<double>(timeCount, std::numeric_limits<double>::quiet_NaN());
    }
    int year = 0, month = 0, day = 0;
    date.getDate(&year, &month, &day);
    QList<double> hours;
    hours.reserve(timeCount);
    // An hour past midnight such as 24.5 becomes 0.5, so the list need not be in ascending order.
    for (double t : rawTimes(year, month, day, lat, lng, zone))
        hours << (std::isnan(t) ? t : prayer_day::fixHour(t));
    return hours;
}

QList<double> PrayTime::prayerTimesFloat(const QDateTime &date, double lat, double lng, double zone) const
{
    return prayerTimesFloat(date.date(), lat, lng, zone);
}

double PrayTime::getZone()
{
    return offsetHoursAt(Clock::instance().now());
}

double PrayTime::getZone(const QDate &date)
{
    if (!date.isValid())
        return getZone();
    // Noon rather than midnight: offsets change at night, so noon carries
    // the offset in force for the day's prayers.
    return offsetHoursAt(QDateTime(date, QTime(12, 0), Clock::instance().timeZone()));
}
