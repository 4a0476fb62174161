/*
 * Looks up a position in a coroutine and formats the first place found as one line, with the order
 * of parts chosen by country code.
 */
#include "finder_geocoder.h"
#include "base/log_categories.h"

#include <QDebug>

namespace {
// Ties the separator to its value, so an empty part leaves no stray comma or space behind.
QString part(const QString &value, const char *separator = "")
{
    return value.isEmpty() ? QString() : value + QLatin1String(separator);
}
} // namespace

QString FinderGeocoder::addressLine(const Placemark &p)
{
    if (p.isoCountryCode == u"TW")
        return part(p.country) + part(p.subAdministrativeArea, ", ") + part(p.postalCode, " ")
               + part(p.locality) + part(p.thoroughfare) + part(p.subThoroughfare);
    // Number 5, High St, 1000, Town, no state and country X give "5 High St, 1000 Town, X".
    return part(p.subThoroughfare, " ") + part(p.thoroughfare, ", ") + part(p.postalCode, " ")
           + part(p.locality, ", ") + part(p.administrativeArea, " ") + part(p.country);
}

QCoro::Task<std::optional<QString>> FinderGeocoder::address(double latitude, double longitude)
{
    // Lives in the coroutine frame, so the pointer to it stays valid while the lookup is
    // suspended.
    QString error;
    const QList<Placemark> places = co_await LocationProvider::instance().reverseGeocode(latitude, longitude, &error);
    if (!error.isEmpty()) {
        qCInfo(lcPlaces).noquote() << QStringLiteral("FinderGeocoder: ") + error;
        co_return std::nullopt;
    }
    if (places.isEmpty())
        co_return std::nullopt;
    co_return addressLine(places.first());
}
