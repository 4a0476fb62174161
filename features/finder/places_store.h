#pragma once

#include <QList>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>
#include <optional>
#include <qcoro/qcorotask.h>

// The nearby mosques: the client of the places service's nearby search and
// the shared list of results that the mosque finder fills and the map shows.
// Everything is static and kept in memory only.
class PlacesStore
{
public:
    // How a fetch ended.
    enum class Outcome { Answer, TransportFailure, BadBody };
    struct Fetched
    {
        Outcome outcome = Outcome::Answer;
        QVariantMap value; // the answer's object; {} for other JSON
    };

    static constexpr auto kSearchPath = "/maps/api/place/search/json";
    static constexpr auto kDirectionsPath = "/maps";

    // The shared, ordered list of results (each the service's result map
    // with "distance" added). Only the mosque finder changes it.
    static QList<QVariantMap> &places();

    // The first-page request for the current position; an empty address
    // when the places service is not configured.
    static QUrl searchUrl();
    // The next page: the token first, no place type.
    static QUrl nextPageUrl(const QString &token);
    // GETs the address: a JSON object as a map, any other JSON value as {},
    // nothing on any failure. The status code is not examined.
    static QCoro::Task<std::optional<QVariantMap>> fetch(QUrl url);
    // The same, telling a failed transfer from a body that is not JSON. An
    // empty address is an empty answer.
    static QCoro::Task<Fetched> fetchDetailed(QUrl url);

    // Appends the results of one answer to places(), each with its
    // Vincenty distance from the current position. Elements that are not
    // maps are skipped; the service's order is kept.
    static void ingest(const QVariantMap &response);

    static std::pair<double, double> placeLocation(const QVariantMap &result);
    static double distanceOf(const QVariantMap &result);
    // Metres as "0.85 km", or with distanceType "1" as "0.53 mile".
    static QString distanceText(const QVariantMap &result, const QString &distanceType);
    // The distance unit the user chose ("0" when unset).
    static QString distanceType();
    // Initial great-circle bearing from the current position, radians in [0, 2π).
    static double bearingTo(double latitude, double longitude);
    // The directions link base + "/maps" + "?saddr=…&daddr=…".
    static QUrl directionsUrl(const QVariantMap &result, const QString &base);
    // Opens the directions in an outside map application; an address that
    // does not parse or a failure to open is logged and otherwise ignored.
    static QCoro::Task<void> openDirections(QVariantMap result, QString base);
    static QString appleMapsBase();
    static QString googleMapsBase();

    // A real number as text with exactly 6 decimals, C locale.
    static QString coordinate(double value);
    // A number as a real; anything else through its text; 0 when unreadable.
    static double _toDouble(const QVariant &value);
};
