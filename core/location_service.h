#pragma once

#include "counter_notifier.h"

// The position prayer times are computed for, and its change notifier.
class LocationService
{
public:
    static CounterNotifier &locationChanged();
};
