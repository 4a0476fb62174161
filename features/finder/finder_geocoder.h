#pragma once

#include "platform/location_provider.h"

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

// One address line for a position, from the first place mark of reverse
// geocoding.
class FinderGeocoder
{
public:
    // Nothing when the geocoder finds no place or fails.
    static QCoro::Task<std::optional<QString>> address(double latitude, double longitude);
    // Taiwan: country, district + ", ", postal code + " ", then locality,
    // street and number run together; elsewhere: number + " ", street + ", ",
    // postal code + " ", locality + ", ", state + " ", country. Empty parts
    // are left out with their separators.
    static QString addressLine(const Placemark &place);
};
