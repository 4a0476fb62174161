/*
 * Converts a civil day to an Islamic date through ICU and writes it as text. A failure at any step
 * leaves the result marked invalid, and text() turns that into an empty string, so a caller can
 * print the result without testing it first.
 */
#include "hijri_date.h"
#include "base/log_categories.h"

#include <QDateTime>
#include <QDebug>
#include <QStringList>
#include <memory>
#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

HijriDate HijriDate::of(const QDate &date, const QTimeZone &zone)
{
    HijriDate out;
    if (!date.isValid())
        return out;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Calendar> calendar(
        icu::Calendar::createInstance(icu::Locale("en@calendar=islamic"), status));
    if (U_FAILURE(status) || !calendar) {
        qCWarning(lcWatch, "HijriDate: the Islamic calendar is not available");
        return out;
    }
    const QByteArray id = zone.id();
    // The calendar takes ownership of the zone object, so it is not deleted here.
    calendar->adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(id.toStdString())));
    // Noon lies well inside the civil day, whereas midnight may be skipped by a clock change.
    const QDateTime noon(date, QTime(12, 0), zone);
    calendar->setTime(UDate(noon.toMSecsSinceEpoch()), status);
    out.day = calendar->get(UCAL_DATE, status);
    // ICU counts months from 0: Ramadan arrives as 8 and is kept as 9.
    out.month = calendar->get(UCAL_MONTH, status) + 1;
    out.year = calendar->get(UCAL_YEAR, status);
    // ICU calls do nothing once status holds a failure, so this one check covers the setTime and
    // the three reads above.
    out.valid = U_SUCCESS(status) && out.month >= 1 && out.month <= 12;
    if (!out.valid)
        qCWarning(lcWatch, "HijriDate: no Islamic date for this day");
    return out;
}

QString HijriDate::monthName(int month)
{
    static const QStringList names{
        QStringLiteral("Muharram"),        QStringLiteral("Safar"),           QStringLiteral("Rabial-awwal"),
        QStringLiteral("Rabi al-thani"),   QStringLiteral("Jumada al-awwal"), QStringLiteral("Jumada al-thani"),
        QStringLiteral("Rajab"),           QStringLiteral("Shaaban"),         QStringLiteral("Ramadan"),
        QStringLiteral("Shawwal"),         QStringLiteral("Dhu al-Qidah"),    QStringLiteral("Dhu al-Hijjah")};
    // value() gives an empty string for a month outside 1 to 12.
    return names.value(month - 1);
}

QString HijriDate::text() const
{
    if (!valid)
        return {};
    return QStringLiteral("%1 %2 %3").arg(day).arg(monthName(month)).arg(year, 4, 10, QLatin1Char('0'));
}
