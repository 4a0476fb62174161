#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

// The zakat tool's number and date texts. Pure functions, no locale.

// x with exactly two decimals, rounded half to even on its exact binary
// value: 0.125 "0.12", 0.375 "0.38", 2.675 "2.67" (stored below the tie),
// 1e22 written out in full. NaN "nan", infinities "inf" and "-inf"; a set
// sign bit gives a leading "-", so -0.0 and -0.001 are "-0.00".
QString formatFixed2(double x);

// The save stamp of a zakat record: month and day as two digits and the
// calendar year, joined by separator ("12-29-2024" with "-").
//
// The week-based year (the year of the Saturday that ends the date's
// Sunday-to-Saturday week) would stamp Sunday 29 December 2024 as
// 12-29-2025, a wrong date the records list would then show; the calendar
// year is used instead. Stamps written the other way are still read back.
QString formatWeekYearDate(const QDateTime &date, const QString &separator);

// A stored stamp "M-D-Y" (1-2 digit month and day, 1-4 digit year, blanks
// around it allowed) as the day-first text "DD-MM-YYYY"; nothing for any
// other text or a date that does not exist (30 February, month 13).
std::optional<QString> convertZakatDate(const QString &stamp);
