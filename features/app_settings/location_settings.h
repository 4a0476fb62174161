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

// Whether the device's clock already keeps the place's time, so that the
// prayer times of the place need no change of the device's zone: the
// device's zone is the place's, or gives the same offsets as the place's
// zone now and at the start of each month of the year ahead. For a place
// known only by its offset now, that offset; without either, false.
bool deviceClockKeepsPlaceTime(const PickedPlace &place);
