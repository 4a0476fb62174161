/*
 * Builds requests to a nearby-places web service, turns its JSON answers into a shared in-memory
 * list of places with distances, and makes links for directions. A search runs from searchUrl
 * through fetch or fetchDetailed to ingest, which appends to places(); nextPageUrl continues it
 * with a token. The position is read afresh from LocationService at each step, so two pages may be
 * measured from different points. Nothing here empties the list, so a caller that wants a fresh
 * search has to clear it first. Missing or unreadable numbers become 0 instead of errors.
 */
#include "places_store.h"
#include "base/log_categories.h"

#include "core/location_service.h"
#include "core/prefs.h"
#include "platform/address_settings.h"
#include "platform/external_links.h"
#include "platform/http_client.h"
#include "services/maps_key_service.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QLocale>
#include <cmath>
#include <numbers>

namespace {
// Escapes text for use as one query value: a "&" or "=" inside a token or key would otherwise
// split the query. The escaped form is pure ASCII, so the Latin-1 conversion loses nothing.
QString encoded(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QString userQuery(const GeoPosition &user)
{
    return PlacesStore::coordinate(user.latitude) + QLatin1Char(',') + PlacesStore::coordinate(user.longitude);
}

QUrl placesUrl(const QString &query)
{
    const QString base = AddressSettings::value(AddressSettings::kPlacesBaseUrl);
    // The empty address stands for "not configured"; fetchDetailed recognises it and sends no
    // request.
    if (base.trimmed().isEmpty())
        return {};
    QString text = base;
    // The search path begins with a slash, so a base ending in "//" would otherwise put three in a
    // row.
    while (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    // In strict mode, malformed text gives an invalid URL instead of being quietly repaired.
    return QUrl(text + QLatin1String(PlacesStore::kSearchPath) + QLatin1Char('?') + query, QUrl::StrictMode);
}
} // namespace

QList<QVariantMap> &PlacesStore::places()
{
    // Created on the first call and kept until the program ends. Callers get the list itself, not
    // a copy, and no lock protects it.
    static QList<QVariantMap> list;
    return list;
}

QString PlacesStore::coordinate(double value)
{
    // NaN and infinity would be written as words into the query, so they become 0.
    if (!std::isfinite(value))
        value = 0;
    QString text = QString::number(value, 'f', 6);
    // A tiny negative such as -0.0000001 rounds to zero but can keep its sign; dropping it leaves
    // a single spelling of zero.
    if (text == QLatin1String("-0.000000"))
        text.remove(0, 1);
    return text;
}

QUrl PlacesStore::searchUrl()
{
    const GeoPosition user = LocationService::instance().currentLocation();
    // The query is joined as text. Only the key needs escaping, since coordinates consist of
    // digits, points, minus signs and a comma.
    return placesUrl(QStringLiteral("location=") + userQuery(user)
                     + QStringLiteral("&rankby=distance&sensor=true&types=mosque&key=")
                     + encoded(MapsKeyService::apiKey()));
}

QUrl PlacesStore::nextPageUrl(const QString &token)
{
    const GeoPosition user = LocationService::instance().currentLocation();
    return placesUrl(QStringLiteral("pagetoken=") + encoded(token) + QStringLiteral("&location=") + userQuery(user)
                     + QStringLiteral("&rankby=distance&sensor=true&key=") + encoded(MapsKeyService::apiKey()));
}

// The address is taken by value so that the coroutine owns it across the wait; a reference could
// outlive the caller's object.
QCoro::Task<PlacesStore::Fetched> PlacesStore::fetchDetailed(QUrl url)
{
    if (url.isEmpty())
        co_return Fetched{}; // no places service configured: nothing found
    HttpRequest request;
    request.url = url;
    // Only an error with status 0 counts as a transport failure. An error that has a status, such
    // as 404, goes on to the parser, and a JSON body then still ends as an Answer.
    const HttpResponse response = co_await HttpClient::instance().send(request);
    // The address carries the key: neither it nor the client's error text
    // (which may quote it) goes to the log.
    if (!response.error.isEmpty() && response.status == 0) {
        qCWarning(lcPlaces).noquote() << "PlacesStore: the search request failed";
        co_return Fetched{Outcome::TransportFailure, {}};
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(response.body, &error);
    if (error.error != QJsonParseError::NoError) {
        qCWarning(lcPlaces).noquote() << QStringLiteral("PlacesStore: the answer is not JSON (status %1)").arg(response.status);
        co_return Fetched{Outcome::BadBody, {}};
    }
    co_return Fetched{Outcome::Answer, document.isObject() ? document.object().toVariantMap() : QVariantMap()};
}

// Folds both kinds of failure into nullopt. An empty address gives an empty map instead, so
// callers that must tell the failures apart use fetchDetailed.
QCoro::Task<std::optional<QVariantMap>> PlacesStore::fetch(QUrl url)
{
    const Fetched fetched = co_await fetchDetailed(std::move(url));
    if (fetched.outcome != Outcome::Answer)
        co_return std::nullopt;
    co_return fetched.value;
}

void PlacesStore::ingest(const QVariantMap &response)
{
    // Read once, so that all places of one answer are measured from the same point.
    const GeoPosition user = LocationService::instance().currentLocation();
    const QVariantList results = response.value(QStringLiteral("results")).toList();
    QList<QVariantMap> &list = places();
    // Growing the list can move its elements, so references taken to them earlier must not be
    // kept.
    list.reserve(list.size() + results.size());
    for (const QVariant &element : results) {
        if (element.metaType().id() != QMetaType::QVariantMap)
            continue;
        QVariantMap place = element.toMap();
        // A place without readable coordinates is kept and measured as if it lay at 0,0.
        const auto [lat, lng] = placeLocation(place);
        const double metres = LocationService::distanceBetween(user.latitude, user.longitude, lat, lng);
        // The distance in metres is stored as text, like "850.000000", and distanceOf parses it
        // back.
        place.insert(QStringLiteral("distance"), QString::number(std::isfinite(metres) ? metres : 0, 'f', 6));
        list.append(std::move(place));
    }
}

double PlacesStore::_toDouble(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: {
        const double number = value.toDouble();
        return std::isfinite(number) ? number : 0;
    }
    // Other types go on to be read as text, so "12.5" gives 12.5, while a bool becomes "true" and
    // gives 0.
    default:
        break;
    }
    if (!value.isValid() || value.isNull())
        return 0;
    bool ok = false;
    // The C locale keeps the point as decimal separator whatever the user's language is.
    const double parsed = QLocale::c().toDouble(value.toString().trimmed(), &ok);
    return ok && std::isfinite(parsed) ? parsed : 0;
}

std::pair<double, double> PlacesStore::placeLocation(const QVariantMap &result)
{
    // A missing level yields an empty map, so the chain needs no checks and ends in 0,0.
    const QVariantMap location = result.value(QStringLiteral("geometry")).toMap().value(QStringLiteral("location")).toMap();
    return {_toDouble(location.value(QStringLiteral("lat"))), _toDouble(location.value(QStringLiteral("lng")))};
}

double PlacesStore::distanceOf(const QVariantMap &result)
{
    return _toDouble(result.value(QStringLiteral("distance")));
}

QString PlacesStore::distanceText(const QVariantMap &result, const QString &distanceType)
{
    const double km = distanceOf(result) / 1000.0;
    // Any type other than "1" means kilometres. 2500 metres are 2.5 km, and times 0.621371 that
    // reads "1.55 mile".
    if (distanceType == QLatin1String("1"))
        return QString::number(km * 0.621371, 'f', 2) + QStringLiteral(" mile");
    return QString::number(km, 'f', 2) + QStringLiteral(" km");
}

QString PlacesStore::distanceType()
{
    return Prefs::instance().getString(QStringLiteral("DistanceType")).value_or(QStringLiteral("0"));
}

double PlacesStore::bearingTo(double latitude, double longitude)
{
    constexpr double rad = std::numbers::pi / 180.0;
    const GeoPosition user = LocationService::instance().currentLocation();
    const double phi1 = user.latitude * rad;
    const double phi2 = latitude * rad;
    const double dLambda = (longitude - user.longitude) * rad;
    double bearing = std::atan2(std::sin(dLambda) * std::cos(phi2),
                                std::cos(phi1) * std::sin(phi2) - std::sin(phi1) * std::cos(phi2) * std::cos(dLambda));
    // atan2 gives values from -π to π; a full turn is added to the negative ones, so due west,
    // -π/2, becomes 3π/2.
    if (bearing < 0)
        bearing += 2 * std::numbers::pi;
    return bearing;
}

QUrl PlacesStore::directionsUrl(const QVariantMap &result, const QString &base)
{
    const GeoPosition user = LocationService::instance().currentLocation();
    const auto [lat, lng] = placeLocation(result);
    return QUrl(base + QStringLiteral("?saddr=") + userQuery(user) + QStringLiteral("&daddr=") + coordinate(lat)
                    + QLatin1Char(',') + coordinate(lng),
                QUrl::StrictMode);
}

QCoro::Task<void> PlacesStore::openDirections(QVariantMap result, QString base)
{
    const QUrl url = directionsUrl(result, base);
    // With an empty map setting, mapsBase returns just "/maps", which parses as a relative URL;
    // the scheme test is what stops it.
    if (!url.isValid() || url.scheme().isEmpty()) {
        qCWarning(lcPlaces).noquote() << "PlacesStore: no directions, the map address is not usable";
        co_return;
    }
    if (!co_await ExternalLinks::instance().openUrl(url))
        qCWarning(lcPlaces).noquote() << "PlacesStore: no application opened the directions";
}

namespace {
QString mapsBase(const char *setting)
{
    QString base = AddressSettings::value(setting);
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base + QLatin1String(PlacesStore::kDirectionsPath);
}
} // namespace

QString PlacesStore::appleMapsBase()
{
    return mapsBase(AddressSettings::kAppleMapsUrl);
}

QString PlacesStore::googleMapsBase()
{
    return mapsBase(AddressSettings::kGoogleMapsUrl);
}
