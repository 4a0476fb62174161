#include "location_service.h"

CounterNotifier &LocationService::locationChanged()
{
    static CounterNotifier *notifier = new CounterNotifier;
    return *notifier;
}
