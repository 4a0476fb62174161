#pragma once

#include "place_search_client.h"

#include <qcoro/qcorotask.h>

// Stores a place chosen by name as the manual location, in this order: the
// position under Manual_Location, its IANA zone under ManualLocationTimeZone
// (the empty text when it came without a known one), its offset from UTC in
// force now in hours under TimeZoneHourDifference (the service's, else the
// zone's, else the device's own), manual mode, the address under
// ManualLocationAddress, then locationChanged and settingsStored are
// announced and the home-screen widget is told the address.
QCoro::Task<void> saveManualLocation(PickedPlace place);

// Whether the device's clock already keeps the place's time, so that the
// prayer times of the place need no change of the device's zone: the
// device's zone is the place's, or gives the same offsets as the place's
// zone now and at the start of each month of the year ahead. For a place
// known only by its offset now, that offset; without either, false.
bool deviceClockKeepsPlaceTime(const PickedPlace &place);

// A manual place stored by a version that kept only its offset: when its
// position is a town of the gazetteer (within a kilometre) whose zone has
// that offset at some time of the year around today, the town's zone is
// stored with it and settingsStored is announced, so that every date gets
// its own offset from then on. Otherwise the empty zone is stored and the
// offset keeps standing for every date; the place is then not looked at
// again. True when a zone was taken. Does nothing with automatic location,
// for a place that has its zone entry already, or while the gazetteer cannot
// be read (tried again at the next start).
QCoro::Task<bool> adoptManualPlaceZone();

// Brings TimeZoneHourDifference to the manual zone's offset in force today
// and, when it changed, hands the watch its settings again.
void followManualPlaceZone();
