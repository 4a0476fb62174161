#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

// Tolerant readers of preferences that remote configuration may have
// stored as text, numbers or booleans.
namespace PrefValues {

// An integer as is, a real truncated towards zero, a bool as 1 or 0, a
// text trimmed and read as an integer or else as a truncated real; 0 for
// anything else (an absent key included).
int prefInt(const QString &key);
// A bool as is, a number as true when not 0, a text (trimmed, lower case)
// true when it begins with "t" or "y" or reads as a non-zero integer.
bool prefBool(const QString &key);
// The stored text read as an ISO-8601 date-time, or nothing.
std::optional<QDateTime> dateTime(const QString &key);
// Whether the stored date-time falls on today's date.
bool isToday(const QString &key);
// Now as a local ISO-8601 date-time without a zone ("2026-03-05T15:08:30.000").
QString nowText();

} // namespace PrefValues
