#pragma once

#include <QHash>
#include <QQuickItem>
#include <qcoro/qcorotask.h>

#include "core/navigation/route_map.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

// Small operations shared by the dashboard and the prayer-time screens.
// None keeps state; all run on the UI thread.

// The day's prayer times at the current position.
class PrayerCalc
{
public:
    // The seven "HH:mm" texts (Fajr, Sunrise, Dhuhr, Asr, Sunset, Maghrib,
    // Isha; "-----" where the engine cannot compute one) of the date at
    // LocationService::currentLocation(), under the stored settings.
    static QStringList times24(const QDateTime &date);
    // The seven texts in a time format: 3 renders the engine's decimal
    // hours with two decimals ("nan" for an uncomputable time); any other
    // format goes through formatTime.
    static QStringList timesFormatted(const QDateTime &date, int format);
    // The moment in the zone the times are given in: unchanged, or in
    // Makkah's zone while the times are those of the Kaaba fallback.
    static QDateTime inTimesZone(const QDateTime &now);
    // One "HH:mm" text in a time format: 1 "hh:mm AM/PM", 2 "hh:mm", any
    // other the text unchanged. An unreadable text comes back unchanged.
    static QString formatTime(const QString &text, int format);
    // Decimal hours with two decimals of a "HH:mm" text: hours plus
    // minutes / 60 (05:59 is 5.98). An unreadable text comes back unchanged.
    static QString decimalHours(const QString &text);

    // The day list without Sunset and Sunrise: Fajr, Dhuhr, Asr, Maghrib, Isha.
    static QStringList fivePrayers(const QStringList &dayList);
    // "Fajr", "Dhuhr", "Asr", "Maghrib", "Isha".
    static const QStringList &prayerNames();
    // How many of the five prayers have passed at the minute of the day
    // `minuteOfDay`: unreadable entries are skipped, an entry equal to the
    // minute neither counts nor stops, the first later entry stops.
    static int passedCount(const QStringList &five, int minuteOfDay);
    // The Hijri month names the prayer screens show, month 1 at index 0
    // ("Rabial-awwal", "Shaaban": their own spellings, never translated).
    static const QStringList &hijriMonthNames();
    // "HH:MM:SS" of a number of seconds, each part truncated toward zero
    // and rendered with fmt02.
    static QString countdownText(qint64 seconds);
};

// Minutes of the day of "H:m" / "HH:mm" (blanks around allowed; hours up to
// 23, minutes up to 59), else nothing.
std::optional<int> hhmmMinutes(const QString &text);
// At least two digits, zero-padded; negative numbers as their plain text.
QString fmt02(qint64 n);
// C's "%.2f" of the value stored in single precision ("nan", "inf", "-inf").
QString objcPercent2f(double x);
// "yyyy-MM-dd" of the date's UTC calendar day.
QString utcDayString(const QDateTime &date);
// Year, month and day fields equal, as the dates are.
bool sameLocalDay(const QDateTime &a, const QDateTime &b);
// "Dec 2024": the English month abbreviation and the calendar year.
QString monthYearTitle(const QDate &date);
// Inside [start, end]; a missing bound is open.
bool appDelegateIsBetweenDate(const QDateTime &date, const std::optional<QDateTime> &start,
                              const std::optional<QDateTime> &end);

struct CalendarDifference
{
    qint64 days = 0;
    qint64 hours = 0;
    qint64 minutes = 0;
    qint64 seconds = 0;
    bool operator==(const CalendarDifference &) const = default;
};
// Whole calendar days from `from` towards `to` (the clock time kept across
// daylight-saving changes), then hours, minutes and seconds of the rest;
// every part truncated toward zero, all negative for a target in the past.
CalendarDifference calendarDayHourMinuteSecond(const QDateTime &from, const QDateTime &to);
// The four parts from now to the target as fmt02 texts; without a target
// 1 January 2001 00:00 UTC is used.
QStringList ramadanCountdownTexts(const QDateTime &now, const std::optional<QDateTime> &target);

// The Ramadan start and end that remote configuration stores.
class RamadanDates
{
public:
    // "d-m-yyyy" (one or two digits for day and month, one to four for the
    // year, blanks around allowed) as local midnight; nothing for any other
    // text or a day the month does not have.
    static std::optional<QDateTime> parse(const std::optional<QString> &text);
    // Ramadan_Start_Date / Ramadan_End_Date, or their _India twins in
    // India, Pakistan and Sri Lanka, when both are readable; else (no
    // remote dates) the civil Hijri calendar's (calendarRamadan of today),
    // the same days the dashboard counts down to. Local midnights.
    static std::optional<QDateTime> start();
    static std::optional<QDateTime> end();
    // The Gregorian days of 1 Ramadan and 1 Shawwal in the civil Hijri
    // calendar, with the user's Hijri day adjustment, of the current Hijri
    // year until its 1 Shawwal, then of the next.
    static std::pair<QDate, QDate> calendarRamadan(const QDate &today);
    static QString startKey();
    static QString endKey();
    // A stored value in its text form; nothing when absent.
    static std::optional<QString> storedText(const QString &key);
};

// The banner pictures of the five prayers.
class PrayerBanners
{
public:
    // "banner_" + the lower-case name of the next prayer now (NextPrayer).
    static QString current();
    static QStringList all();
    // Starts decoding the five banners into the image cache of the
    // context's window (kept while the window lives), each at the window's
    // width at most; nothing is awaited.
    static void precacheAll(QQuickItem *context);
    // precacheAll, then waits until the current banner is decoded (or failed).
    static QCoro::Task<void> precacheForNow(QQuickItem *context);
    // The decoding items of a window ("banner_fajr" -> its Image), for tests.
    static QHash<QString, QQuickItem *> decoders(QQuickItem *context);
};

// The five prayer screens: prayerTimings, monthlyPrayerTimings,
// ramadanTimings, ramadanCountdown, islamicCalendar.
RouteMap prayerRoutes();
