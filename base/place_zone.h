#pragma once

#include <QByteArray>
#include <QDate>
#include <QTimeZone>
#include <optional>

// The clock of a place chosen by hand, shared by the app and the companions.
// A place keeps its IANA zone, whose offset from UTC is taken for each date
// computed, so a table or a reminder on the other side of a clock change
// gets that day's offset; a place known only by one offset (stored by an
// earlier version, or from a service that gives no zone) keeps that offset
// for every date.
namespace PlaceZone {

// The zone of an identifier; an invalid zone for an empty or unknown one.
QTimeZone zone(const QByteArray &ianaId);

// The zone's offset from UTC in hours on the date, taken at the date's local
// noon (clocks change at night, so noon carries the day's offset). Nothing
// for an invalid zone or date.
std::optional<double> hoursOn(const QTimeZone &zone, const QDate &date);
std::optional<double> hoursOn(const QByteArray &ianaId, const QDate &date);

// Whether the zone's offset is the given one (hours, to the minute) at some
// time within a year before or after the date: the test that an offset
// stored for a place some time ago belongs to the zone, in summer or winter.
bool hasOffsetWithinYear(const QTimeZone &zone, double hours, const QDate &from);

} // namespace PlaceZone
