#pragma once

#include "place_search_client.h"

#include <qcoro/qcorotask.h>

// Stores a place chosen by name as the manual location, in this order: the
// position under Manual_Location, its offset from UTC in hours under
// TimeZoneHourDifference (the device's own offset when the service gave
// none), manual mode, the address under ManualLocationAddress, then
// locationChanged and settingsStored are announced and the home-screen
// widget is told the address.
QCoro::Task<void> saveManualLocation(PickedPlace place);
