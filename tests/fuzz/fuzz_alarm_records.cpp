// The stored alarm list, as the alarm screen and the scheduler read it.
#include "fuzz_support.h"

#include "core/prefs.h"
#include "features/alarm/alarm_record.h"
#include "features/alarm/alarm_store.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::initialize(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size)
{
    // The input takes the path of a stored list: it is written under the key that load() reads,
    // replacing what the run before left there.
    Prefs::instance().setString(QLatin1String(AlarmStore::kKey), FuzzSupport::text(data, size));
    for (const OrderedJsonObject &record : AlarmStore::load()) {
        AlarmRecord::identifier(record);
        AlarmRecord::title(record);
        AlarmRecord::weekdays(record);
        AlarmRecord::isRepeat(record);
        for (int day = 0; day < 7; ++day)
            AlarmRecord::isDayOn(record, day);
        AlarmRecord::parseAlarmTime(AlarmRecord::text(record.value(QLatin1String(AlarmRecord::kTime))));
        // No result is checked in this loop, so a run fails only through a crash, a sanitizer
        // report or a timeout.
        AlarmRecord::edited(record, AlarmRecord::Values{}, 0);
    }
    return 0;
}
