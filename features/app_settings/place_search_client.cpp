/*
 * Turns typed text into place suggestions and a chosen suggestion into a position, address and
 * offset. With no service address at all, autocomplete and details answer from the gazetteer;
 * otherwise each sends a request to the newer interface, passes the answer to the matching reader,
 * and asks the classic interface only when that reader returns nothing. The readers therefore
 * decide what counts as a failure. A place id from one call is meant for details, and the session
 * carries the key, language, token and extra headers through both.
 */
#include "place_search_client.h"
#include "base/log_categories.h"

#include "platform/address_settings.h"
#include "platform/clock.h"
#include "platform/desktop/gazetteer.h"
#include "platform/http_client.h"

#include "base/ordered_json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTimeZone>
#include <QUrl>
#include <QDebug>
#include <cmath>

namespace {
// These overrides hold for the whole process. An empty one lets the address setting through, and
// both count when isOffline decides.
QString g_newerOverride;
QString g_classicOverride;

// A body that is no JSON, or whose top level is not an object, gives an empty object, so the
// readers' lookups find nothing instead of failing.
QJsonObject objectOf(const QByteArray &body)
{
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    return doc.isObject() ? doc.object() : QJsonObject();
}

// The text at a path of nested objects, else nothing.
std::optional<QString> textAt(const QJsonObject &object, std::initializer_list<const char *> path)
{
    // For {"structuredFormat", "mainText", "text"} the value steps through two nested objects to
    // the text. A missing key gives an undefined value, which the object test at the next step or
    // the string test at the end rejects.
    QJsonValue value = object;
    for (const char *key : path) {
        if (!value.isObject())
            return std::nullopt;
        value = value.toObject().value(QLatin1String(key));
    }
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

// A finite position inside the earth's ranges.
bool validPosition(double latitude, double longitude)
{
    // The finite test also rejects the NaN that the detail readers put in for a missing
    // coordinate.
    return std::isfinite(latitude) && std::isfinite(longitude) && std::fabs(latitude) <= 90
        && std::fabs(longitude) <= 180;
}

// The range is checked before the conversion, since turning a double too large for int into one is
// undefined. 330.9 gives 330, -210.5 gives -210, and 1441 gives nothing.
std::optional<int> truncatedMinutes(const QJsonValue &value)
{
    // A zone offset in minutes: anything past a day either way is not one.
    if (!value.isDouble() || !std::isfinite(value.toDouble()) || std::fabs(value.toDouble()) > 24 * 60)
        return std::nullopt;
    return int(std::trunc(value.toDouble()));
}

QString joinBase(const QString &base, const QString &pathAndQuery)
{
    // The second part brings its own leading slash, so "host//" and "/v1/places/" join as
    // "host/v1/places/".
    QString b = base;
    while (b.endsWith(QLatin1Char('/')))
        b.chop(1);
    return b + pathAndQuery;
}

// "key=value&..." with every value percent-encoded, in the given order.
QString encodedQuery(const QList<QPair<QString, QString>> &items)
{
    QStringList parts;
    // Commas stay unencoded so that the list in the classic fields parameter goes out as written,
    // while an "&" in a typed query becomes %26 and cannot start a new parameter. Keys are not
    // encoded and must be plain names.
    for (const auto &[key, value] : items)
        parts << key + QLatin1Char('=') + QString::fromLatin1(QUrl::toPercentEncoding(value, ","));
    return parts.join(QLatin1Char('&'));
}

// Strict parsing leaves the URL invalid when the address is malformed, which send turns into a
// failed answer. The limit of 15 seconds holds for one request, so a call that falls back to the
// classic interface may wait for two.
HttpRequest request(const QString &address, const PlaceSearchClient::Session &session)
{
    HttpRequest r;
    r.url = QUrl::fromEncoded(address.toUtf8(), QUrl::StrictMode);
    r.headers = session.extraHeaders;
    r.timeoutMs = 15000;
    return r;
}

QCoro::Task<HttpResponse> send(const QString &base, HttpRequest r)
{
    // The base is tested on its own because the joined text would still hold a path and could
    // parse as a valid relative URL. Status 0 and an empty body make each reader return nothing,
    // which moves the caller on to the classic interface.
    if (base.isEmpty() || !r.url.isValid())
        co_return HttpResponse{0, {}, QStringLiteral("no address")};
    co_return co_await HttpClient::instance().send(std::move(r));
}
} // namespace

QString PlaceSearchClient::newerBaseUrl()
{
    return g_newerOverride.isEmpty() ? AddressSettings::value(AddressSettings::kPlacesNewBaseUrl) : g_newerOverride;
}

QString PlaceSearchClient::classicBaseUrl()
{
    return g_classicOverride.isEmpty() ? AddressSettings::value(AddressSettings::kPlacesClassicBaseUrl)
                                       : g_classicOverride;
}

// One address is enough to go online; the interface without one then fails in send.
bool PlaceSearchClient::isOffline()
{
    return newerBaseUrl().isEmpty() && classicBaseUrl().isEmpty();
}

namespace {
const QLatin1String kTownPrefix("town:");

// What tells a town from others of its name: its first-level region (left
// out where it is the town's own name, as for Berlin) and its country; for
// a town that shares both with another of its name, first what tells them
// apart ("Rowan County, Kentucky, United States").
QString townContext(const Gazetteer::Place &town)
{
    // The order runs from the narrowest part to the widest. Detail and region may drop out, but
    // the country is added in every case.
    QStringList parts;
    if (!town.detail.isEmpty())
        parts << town.detail;
    if (!town.region.isEmpty() && Gazetteer::folded(town.region) != Gazetteer::folded(town.name))
        parts << town.region;
    parts << town.country;
    return parts.join(QStringLiteral(", "));
}
} // namespace

QList<PlacePrediction> PlaceSearchClient::offlineAutocomplete(const QString &query)
{
    const Gazetteer &gazetteer = Gazetteer::shared();
    QList<PlacePrediction> list;
    // The id carries the town's index, such as "town:42", so offlineDetails can find the town
    // again without searching. The gazetteer's own order of results is kept.
    for (const int index : gazetteer.search(query, kOfflineResults)) {
        const Gazetteer::Place town = gazetteer.place(index);
        list << PlacePrediction{kTownPrefix + QString::number(index), town.name, townContext(town)};
    }
    return list;
}

std::optional<PickedPlace> PlaceSearchClient::offlineDetails(const QString &placeId)
{
    if (!placeId.startsWith(kTownPrefix))
        return std::nullopt;
    bool ok = false;
    // "town:42" leaves "42" after the prefix. Text that is no number clears ok, and an index
    // outside the gazetteer is refused before place() is called with it.
    const int index = placeId.mid(kTownPrefix.size()).toInt(&ok);
    const Gazetteer &gazetteer = Gazetteer::shared();
    if (!ok || index < 0 || index >= gazetteer.size())
        return std::nullopt;
    const Gazetteer::Place town = gazetteer.place(index);
    PickedPlace place;
    place.latitude = town.latitude;
    place.longitude = town.longitude;
    place.formattedAddress = town.name + QStringLiteral(", ") + townContext(town);
    place.timeZone = town.timeZone;
    // The offset in force now at the town, as the service gives it.
    const QTimeZone zone(town.timeZone);
    // Seconds become minutes: 18000 gives 300. With an unknown zone the offset stays unset but the
    // place is still returned; saveManualLocation then falls back to the device's offset.
    if (zone.isValid())
        place.utcOffsetMinutes = zone.offsetFromUtc(Clock::instance().now()) / 60;
    else
        qCWarning(lcPlaces).noquote() << "PlaceSearch: unknown time zone" << town.timeZone << "of" << town.name;
    return place;
}

void PlaceSearchClient::setBaseUrls(const QString &newer, const QString &classic)
{
    g_newerOverride = newer;
    g_classicOverride = classic;
}

QString PlaceSearchClient::newToken()
{
    QRandomGenerator *random = QRandomGenerator::global();
    // Draws one of sixteen hexadecimal digits at a time, so the token's letters are lower case.
    const auto hex = [random](int count) {
        QString digits;
        for (int i = 0; i < count; ++i)
            digits += QLatin1Char("0123456789abcdef"[random->bounded(16)]);
        return digits;
    };
    // The groups have 8, 4, 4, 4 and 12 digits. The fixed 4 opens the third group as the version,
    // and the fixed a opens the fourth as the variant.
    return hex(8) + QLatin1Char('-') + hex(4) + QStringLiteral("-4") + hex(3) + QStringLiteral("-a") + hex(3)
        + QLatin1Char('-') + hex(12);
}

std::optional<QList<PlacePrediction>> PlaceSearchClient::_readNewerAutocomplete(const HttpResponse &response)
{
    // Nothing means failure and sends autocomplete on to the classic interface. An empty list with
    // status 200 is an answer, and no second request follows.
    if (response.status != 200)
        return std::nullopt;
    const QJsonObject body = objectOf(response.body);
    QList<PlacePrediction> list;
    for (const QJsonValue &element : body.value(QLatin1String("suggestions")).toArray()) {
        // Suggestions of another kind carry no placePrediction object and are skipped, as they
        // have no place to ask details for.
        const QJsonValue prediction = element.toObject().value(QLatin1String("placePrediction"));
        if (!prediction.isObject())
            continue;
        const QJsonObject p = prediction.toObject();
        PlacePrediction item;
        item.placeId = p.value(QLatin1String("placeId")).toString();
        // Without a structured main text the whole description takes its place, and failing that
        // an empty text, so the entry still appears.
        item.mainText = textAt(p, {"structuredFormat", "mainText", "text"})
                            .value_or(textAt(p, {"text", "text"}).value_or(QString()));
        item.secondaryText = textAt(p, {"structuredFormat", "secondaryText", "text"}).value_or(QString());
        list << item;
    }
    return list;
}

std::optional<QList<PlacePrediction>> PlaceSearchClient::_readClassicAutocomplete(const HttpResponse &response)
{
    if (response.status != 200)
        return std::nullopt;
    const QJsonObject body = objectOf(response.body);
    const QString status = body.value(QLatin1String("status")).toString();
    // The classic interface can report an error in the body of an answer with status 200, so both
    // are tested. ZERO_RESULTS counts as success with an empty list.
    if (status != QLatin1String("OK") && status != QLatin1String("ZERO_RESULTS"))
        return std::nullopt;
    QList<PlacePrediction> list;
    for (const QJsonValue &element : body.value(QLatin1String("predictions")).toArray()) {
        const QJsonObject p = element.toObject();
        PlacePrediction item;
        item.placeId = p.value(QLatin1String("place_id")).toString();
        item.mainText = textAt(p, {"structured_formatting", "main_text"})
                            .value_or(textAt(p, {"description"}).value_or(QString()));
        item.secondaryText = textAt(p, {"structured_formatting", "secondary_text"}).value_or(QString());
        list << item;
    }
    return list;
}

std::optional<PickedPlace> PlaceSearchClient::_readNewerDetails(const HttpResponse &response)
{
    if (response.status != 200)
        return std::nullopt;
    const QJsonObject body = objectOf(response.body);
    const QJsonValue location = body.value(QLatin1String("location"));
    if (!location.isObject())
        return std::nullopt;
    PickedPlace place;
    // NaN stands for a missing coordinate. The usual default of 0 would pass validPosition and put
    // the place on the equator or the prime meridian.
    place.latitude = location.toObject().value(QLatin1String("latitude")).toDouble(qQNaN());
    place.longitude = location.toObject().value(QLatin1String("longitude")).toDouble(qQNaN());
    if (!validPosition(place.latitude, place.longitude))
        return std::nullopt;
    // Only the position is required. A missing address becomes an empty text and a missing or
    // unusable offset stays unset; timeZone stays empty because this answer gives just an offset.
    place.formattedAddress = body.value(QLatin1String("formattedAddress")).toString();
    place.utcOffsetMinutes = truncatedMinutes(body.value(QLatin1String("utcOffsetMinutes")));
    return place;
}

std::optional<PickedPlace> PlaceSearchClient::_readClassicDetails(const HttpResponse &response)
{
    // Read whatever the status: the classic interface reports in its body.
    const QJsonObject result = objectOf(response.body).value(QLatin1String("result")).toObject();
    // The position lies at result, geometry, location. An error body has no such object, so it
    // ends at the test below.
    const QJsonValue location = result.value(QLatin1String("geometry")).toObject().value(QLatin1String("location"));
    if (!location.isObject())
        return std::nullopt;
    PickedPlace place;
    place.latitude = location.toObject().value(QLatin1String("lat")).toDouble(qQNaN());
    place.longitude = location.toObject().value(QLatin1String("lng")).toDouble(qQNaN());
    if (!validPosition(place.latitude, place.longitude))
        return std::nullopt;
    place.formattedAddress = result.value(QLatin1String("formatted_address")).toString();
    place.utcOffsetMinutes = truncatedMinutes(result.value(QLatin1String("utc_offset")));
    return place;
}

// The arguments are taken by value because the coroutine goes on after the caller's own strings
// may be gone.
QCoro::Task<std::optional<QList<PlacePrediction>>> PlaceSearchClient::autocomplete(QString query, Session session)
{
    if (isOffline())
        co_return offlineAutocomplete(query);
    const QString newer = newerBaseUrl();
    HttpRequest post = request(joinBase(newer, QStringLiteral("/v1/places:autocomplete")), session);
    post.method = "POST";
    // Each prepend goes to the front, so Content-Type ends up first, then the key, then the
    // session's extra headers.
    post.headers.prepend({"X-Goog-Api-Key", session.apiKey.toUtf8()});
    post.headers.prepend({"Content-Type", "application/json"});
    OrderedJsonObject body;
    body.insert(QStringLiteral("input"), query);
    body.insert(QStringLiteral("sessionToken"), session.sessionToken);
    body.insert(QStringLiteral("languageCode"), session.languageCode);
    post.body = body.toJson();
    // A usable answer ends the search here, even an empty one; the classic request is built only
    // after a failure.
    if (auto list = _readNewerAutocomplete(co_await send(newer, std::move(post))))
        co_return list;

    const QString classic = classicBaseUrl();
    // The classic interface takes the key as a query parameter, not as a header. The session's
    // extra headers go along through request().
    const QString address = joinBase(classic, QStringLiteral("/maps/api/place/autocomplete/json?"))
        + encodedQuery({{QStringLiteral("input"), query},
                        {QStringLiteral("key"), session.apiKey},
                        {QStringLiteral("sessiontoken"), session.sessionToken},
                        {QStringLiteral("language"), session.languageCode}});
    co_return _readClassicAutocomplete(co_await send(classic, request(address, session)));
}

QCoro::Task<std::optional<PickedPlace>> PlaceSearchClient::details(QString placeId, Session session)
{
    if (isOffline())
        co_return offlineDetails(placeId);
    const QString newer = newerBaseUrl();
    // The place id is a path segment: encoded so that it stays one.
    HttpRequest get = request(joinBase(newer, QStringLiteral("/v1/places/"))
                                  + QString::fromLatin1(QUrl::toPercentEncoding(placeId))
                                  + QStringLiteral("?sessionToken=")
                                  + QString::fromLatin1(QUrl::toPercentEncoding(session.sessionToken)),
                              session);
    // The mask names the three fields that _readNewerDetails reads; a field read there must be
    // listed here too.
    get.headers.prepend({"X-Goog-FieldMask", "formattedAddress,location,utcOffsetMinutes"});
    get.headers.prepend({"X-Goog-Api-Key", session.apiKey.toUtf8()});
    if (auto place = _readNewerDetails(co_await send(newer, std::move(get))))
        co_return place;

    const QString classic = classicBaseUrl();
    // The fields parameter does for the classic interface what the mask does above, and must match
    // what _readClassicDetails reads. The place id is passed on unchanged from the first attempt.
    const QString address = joinBase(classic, QStringLiteral("/maps/api/place/details/json?"))
        + encodedQuery({{QStringLiteral("place_id"), placeId},
                        {QStringLiteral("fields"), QStringLiteral("formatted_address,geometry,utc_offset")},
                        {QStringLiteral("key"), session.apiKey},
                        {QStringLiteral("sessiontoken"), session.sessionToken}});
    co_return _readClassicDetails(co_await send(classic, request(address, session)));
}
