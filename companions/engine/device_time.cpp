/*
 * Tells the companions the time and zone: from one process-wide pair after fix has set it,
 * otherwise from the system, until release clears the pair.
 */
#include "device_time.h"

#include "base/system_zone.h"

#include <optional>

namespace companion {
namespace {
struct Fixed
{
    QDateTime now;
    QTimeZone zone;
};
std::optional<Fixed> &fixed()
{
    static std::optional<Fixed> value;
    return value;
}
} // namespace

QDateTime DeviceTime::now()
{
    // The fixed moment is converted, so it may be given in another zone.
    if (fixed())
        return fixed()->now.toTimeZone(fixed()->zone);
    return QDateTime::currentDateTime();
}

QTimeZone DeviceTime::zone()
{
    return fixed() ? fixed()->zone : SystemZone::instance().zone();
}

void DeviceTime::fix(const QDateTime &now, const QTimeZone &zone)
{
    fixed() = Fixed{now, zone};
}

void DeviceTime::release()
{
    fixed().reset();
}

} // namespace companion
