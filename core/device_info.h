#pragma once

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

// The device's calendar and region, asked of the host shell over
// "sumavel/device_info". Never fails towards the caller: a failed call is
// logged and gives nothing.
class DeviceInfo
{
public:
    struct Calendar
    {
        QString calendar; // "gregorian"
        QString locale;   // "en_GB"
        bool operator==(const Calendar &) const = default;
    };
    struct Region
    {
        QString code; // "GB"
        QString name; // "United Kingdom"; the code when the host gives no name
        bool operator==(const Region &) const = default;
    };

    static QCoro::Task<std::optional<Calendar>> calendar();
    static QCoro::Task<std::optional<Region>> region();

    // The country code of the device's locale in upper case, retired codes
    // replaced by their successors; empty when the locale has no country.
    static QString localeRegionCode();
};
