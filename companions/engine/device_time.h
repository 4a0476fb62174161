#pragma once

#include <QDateTime>
#include <QTimeZone>

namespace companion {

// The device's clock and time zone as the companions read them. The desktop
// stand-ins and the tests may fix both; otherwise they are the system's.
class DeviceTime
{
public:
    static QDateTime now();
    static QTimeZone zone();

    static void fix(const QDateTime &now, const QTimeZone &zone);
    static void release();
};

} // namespace companion
