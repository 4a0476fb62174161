#include "next_prayer.h"

#include "core/prayer_settings.h"
#include "prayer_calc.h"

namespace {
constexpr qint64 kDaySeconds = 86'400;

qint64 secondsOfDay(const QDateTime &now)
{
    const QTime t = now.time();
    return t.hour() * 3600 + t.minute() * 60 + t.second();
}

// The first readable time not before the minute, or -1.
int firstAhead(const QStringList &five, int minuteOfDay)
{
    for (int i = 0; i < five.size(); ++i) {
        const std::optional<int> minutes = hhmmMinutes(five.at(i));
        if (minutes && *minutes >= minuteOfDay)
            return i;
    }
    return -1;
}
} // namespace

NextPrayer NextPrayer::at(const QDateTime &nowIn)
{
    // The times of the Kaaba fallback are Makkah's: compare in its zone.
    const QDateTime now = PrayerCalc::inTimesZone(nowIn);
    NextPrayer next;
    next.m_format = PrayerSettings::timeFormatMethod();
    next.m_day = now;
    next.m_day24 = PrayerCalc::times24(now);
    int index = firstAhead(PrayerCalc::fivePrayers(next.m_day24), now.time().hour() * 60 + now.time().minute());
    if (index < 0) {
        // Every readable prayer of today has passed: the first readable
        // one of tomorrow (Fajr, or later on a day without Fajr).
        next.m_afterIsha = true;
        next.m_day = now.addDays(1);
        next.m_day24 = PrayerCalc::times24(next.m_day);
        index = firstAhead(PrayerCalc::fivePrayers(next.m_day24), 0);
    }
    next.m_index = qMax(index, 0);
    // Format 3 renders the engine's unrounded hours, so it is computed
    // apart from the 24-hour texts; the others format those texts.
    if (next.m_format == 3) {
        next.m_dayTexts = PrayerCalc::timesFormatted(next.m_day, 3);
    } else {
        for (const QString &text : next.m_day24)
            next.m_dayTexts << PrayerCalc::formatTime(text, next.m_format);
    }
    return next;
}

QString NextPrayer::name() const
{
    return PrayerCalc::prayerNames().value(m_index);
}

QStringList NextPrayer::fiveTimes24() const
{
    return PrayerCalc::fivePrayers(m_day24);
}

QStringList NextPrayer::fiveTexts() const
{
    return PrayerCalc::fivePrayers(m_dayTexts);
}

std::optional<qint64> NextPrayer::secondsLeft(const QDateTime &nowIn) const
{
    const QDateTime now = PrayerCalc::inTimesZone(nowIn);
    const std::optional<int> minutes = hhmmMinutes(time24());
    if (!minutes)
        return std::nullopt;
    return qint64(*minutes) * 60 - secondsOfDay(now) + (m_afterIsha ? kDaySeconds : 0);
}

bool NextPrayer::rowPassed(int row) const
{
    return !m_afterIsha && row < m_index && hhmmMinutes(fiveTimes24().value(row)).has_value();
}
