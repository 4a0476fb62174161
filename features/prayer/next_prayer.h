#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

// The next prayer at a moment, one model for every view that shows it (the
// dashboard, the daily timetable): which of the five prayers comes next, or
// tomorrow's Fajr once Isha has passed; the day list it belongs to, 24-hour
// and in the user's time format (PrayerCalc::timesFormatted, so that the
// same prayer reads the same everywhere); and the seconds left to it.
class NextPrayer
{
public:
    // The next prayer at `now` at the current position, in the stored time
    // format: the first of today's five prayers whose time is readable and
    // not before the current minute (a prayer stays next through its own
    // minute; an uncomputable time never holds the countdown), else the
    // first readable one of tomorrow (Fajr unless the engine cannot give
    // it). A "-----" entry is never next. While the times are those of the
    // Kaaba fallback, `now` is taken in Makkah's zone.
    static NextPrayer at(const QDateTime &now);

    // True when today's last readable prayer has passed and the next one is tomorrow's.
    bool afterIsha() const { return m_afterIsha; }
    // 0 to 4 in the five-prayer list (Fajr, Dhuhr, Asr, Maghrib, Isha).
    int index() const { return m_index; }
    // "Fajr", "Dhuhr", "Asr", "Maghrib" or "Isha".
    QString name() const;
    // The moment whose day the times belong to: now, or a day later (in
    // Makkah's zone for the Kaaba fallback).
    QDateTime day() const { return m_day; }
    int timeFormat() const { return m_format; }

    // The seven engine texts of that day (Fajr, Sunrise, Dhuhr, Asr, Sunset,
    // Maghrib, Isha), "HH:mm" or "-----".
    const QStringList &dayTimes24() const { return m_day24; }
    // The same seven in the time format.
    const QStringList &dayTexts() const { return m_dayTexts; }
    QStringList fiveTimes24() const;
    QStringList fiveTexts() const;
    // Whether the prayer at a row (0 to 4) of the shown day has passed:
    // rows before the next one with a readable time; never a "-----" row,
    // nor any row of tomorrow's list.
    bool rowPassed(int row) const;

    // The next prayer's time, 24-hour and in the time format.
    QString time24() const { return fiveTimes24().value(m_index); }
    QString timeText() const { return fiveTexts().value(m_index); }

    // Seconds from now to the start of the prayer's minute (zero or less
    // once it has come); nothing when its time cannot be computed.
    std::optional<qint64> secondsLeft(const QDateTime &now) const;

private:
    bool m_afterIsha = false;
    int m_index = 0;
    int m_format = 0;
    QDateTime m_day;
    QStringList m_day24;
    QStringList m_dayTexts;
};
