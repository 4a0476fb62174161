#pragma once

#include "base/ordered_json.h"

#include <QDateTime>
#include <QStringList>
#include <QTime>
#include <optional>

// One user alarm as it is stored in the alarm list and carried by its
// notifications: a JSON object with ten keys in a fixed order. Records read
// from the store keep whatever keys (and order) they were stored with; the
// readers below take each value in its text form and apply a default when
// a key is missing.
class AlarmRecord
{
public:
    static constexpr auto kCreateTimestamp = "Alarm_create_timestamp";
    static constexpr auto kIdentifier = "Alarm_Identifier";
    static constexpr auto kLastUpdateTimestamp = "Alarm_last_update_timestamp";
    static constexpr auto kTitle = "Alarm_title";
    static constexpr auto kIsRepeat = "Alarm_isRepeat";
    static constexpr auto kWeekdays = "Alarm_weekdays";
    static constexpr auto kDateTime = "AlarmDateTime";
    static constexpr auto kTime = "AlarmTime";
    static constexpr auto kSound = "Alarm_Sound";
    static constexpr auto kStatus = "Alarm_status";
    static constexpr auto kDefaultSound = "Alarm0";
    static constexpr int kToneCount = 11;

    // What a save writes: the editor's values.
    struct Values
    {
        QString title;
        bool repeat = true;
        QStringList weekdays; // seven "1"/"0", Sunday first
        QDateTime time;       // the editor's time value, date included
        QString sound;
    };

    // A new alarm saved at stamp: "New ALARM_<title>_<stamp>".
    static OrderedJsonObject created(const Values &values, qint64 stamp);
    // An edit of previous saved at stamp: "ALARM_<title>_<stamp>", the
    // creation stamp copied (null when previous had none).
    static OrderedJsonObject edited(const OrderedJsonObject &previous, const Values &values, qint64 stamp);

    // The clock's now in whole seconds since 1970 UTC, rounded to the nearest second
    // (halves away from zero).
    static qint64 stampNow();
    static qint64 stampOf(qint64 msecsSinceEpoch);

    // "05:07 AM", "12:30 AM", "12:00 PM", "11:59 PM".
    static QString alarmTime(const QTime &time);
    // "DD.MM.YYYY HH:MM".
    static QString alarmDateTime(const QDateTime &time);
    // An AlarmTime text back: "h:mm AM" or "hh:mm PM", one or two hour
    // digits, the blank optional, any case; hour 1..12 and minute 0..59.
    static std::optional<QTime> parseAlarmTime(const QString &text);

    // The text form of a value: texts as they are, numbers and booleans
    // written out, "" for anything else.
    static QString text(const QVariant &value);
    static QString identifier(const OrderedJsonObject &record) { return text(record.value(QLatin1String(kIdentifier))); }
    static QString title(const OrderedJsonObject &record) { return text(record.value(QLatin1String(kTitle))); }
    // The stored weekday entries as texts (as many as stored).
    static QStringList weekdays(const OrderedJsonObject &record);
    // Whether weekday index (0 Sunday .. 6 Saturday) is on.
    static bool isDayOn(const OrderedJsonObject &record, int index);
    // True only for the JSON value true.
    static bool isRepeat(const OrderedJsonObject &record);

    // The tone names "Alarm0" .. "Alarm10".
    static QStringList toneNames();
};
