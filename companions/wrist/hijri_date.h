#pragma once

#include <QDate>
#include <QString>
#include <QTimeZone>

// A date of the astronomical Islamic calendar (ICU's "islamic" calendar,
// not its civil or tabular forms), without day adjustment.
struct HijriDate
{
    int day = 0;
    int month = 0; // 1..12
    int year = 0;
    bool valid = false;

    // The Islamic date of a civil day, taken at its local noon in the zone.
    static HijriDate of(const QDate &date, const QTimeZone &zone);
    // "16 Ramadan 1447": the day without a leading zero, the month's name
    // and the year written with at least four digits; empty when invalid.
    QString text() const;
    static QString monthName(int month);
};
