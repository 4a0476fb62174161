/*
 * Looks up UTC offsets in Qt's time zone data, where an unknown identifier becomes an invalid zone
 * that the later functions turn into nothing or false.
 */
#include "place_zone.h"

#include <QDateTime>
#include <cmath>

namespace PlaceZone {

QTimeZone zone(const QByteArray &ianaId)
{
    if (ianaId.isEmpty() || !QTimeZone::isTimeZoneIdAvailable(ianaId))
        return QTimeZone();
    return QTimeZone(ianaId);
}

std::optional<double> hoursOn(const QTimeZone &zone, const QDate &date)
{
    if (!zone.isValid() || !date.isValid())
        return std::nullopt;
    return zone.offsetFromUtc(QDateTime(date, QTime(12, 0), zone)) / 3600.0;
}

std::optional<double> hoursOn(const QByteArray &ianaId, const QDate &date)
{
    return hoursOn(zone(ianaId), date);
}

bool hasOffsetWithinYear(const QTimeZone &zone, double hours, const QDate &from)
{
    if (!zone.isValid() || !from.isValid() || !std::isfinite(hours))
        return false;
    // Whole minutes first, then seconds, so a stored decimal still compares equal: 5.75 gives 345
    // minutes and 20700 seconds.
    const int seconds = int(std::lround(hours * 60)) * 60;
    const QDateTime start = QDateTime(from, QTime(12, 0), zone).addYears(-1);
    // The transitions list only changes, so a zone without any in the two years can match only
    // here.
    if (zone.offsetFromUtc(start) == seconds)
        return true;
    // Every transition of the two years: the offset after each is one the
    // zone keeps for a while.
    const QDateTime end = start.addYears(2);
    for (const QTimeZone::OffsetData &change : zone.transitions(start, end)) {
        if (change.offsetFromUtc == seconds)
            return true;
    }
    return false;
}

} // namespace PlaceZone
