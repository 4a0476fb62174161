#pragma once

#include "base/ordered_json.h"

#include <QList>

// The user's alarm list: one JSON array of alarm records, stored as text
// under the preference key MyAlarms, oldest first. Records keep their key
// order through a load and a save.
class AlarmStore
{
public:
    static constexpr auto kKey = "MyAlarms";

    // The stored records. A missing, empty or unreadable value, or one that
    // is not an array, gives an empty list; elements that are not objects
    // are skipped. The stored text is never changed here.
    static QList<OrderedJsonObject> load();
    // Writes the whole list as the text value of MyAlarms.
    // False when the preference store refused the list (it would grow over
    // its size limit): the stored alarms stay as they were.
    static bool save(const QList<OrderedJsonObject> &alarms);
};
