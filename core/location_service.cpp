/*
 * Decides which position the application works with, keeps it current, names places and computes
 * distance and direction to the Kaaba. Fixes from LocationProvider pass through _setPosition(),
 * which keeps them in m_fix, stores them in Prefs and bumps locationChanged(). The readers then
 * choose between the fix, the stored position and the manual one, with kKaaba as the last resort.
 * Place names are fetched one request at a time in order of arrival, while the geometry at the end
 * uses no state.
 */
#include "location_service.h"
#include "base/signal_wait.h"
#include "base/log_categories.h"

#include "prefs.h"

#include <QDebug>
#include <QPointer>
#include <charconv>
#include <cmath>
#include <exception>

using namespace Qt::StringLiterals;

namespace {
const QString kIsAutolocation = u"isAutolocation"_s;
const QString kUserLastLocation = u"UserLastLocation"_s;
const QString kManualLocation = u"Manual_Location"_s;

constexpr double kDegToRad = 0.017453292519943295;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kKaabaLatRad = 0.37396593923829347;
constexpr double kKaabaLngRad = 0.6950967477614388;

// WGS-84.
constexpr double kEquatorialRadius = 6378137.0;
constexpr double kPolarRadius = 6356752.314245179;
constexpr double kFlattening = 0.0033528106647474805;
// This and the next constant are 1 - kFlattening and kFlattening / 16, so they must change
// together with it.
constexpr double kOneMinusF = 0.9966471893352525;
constexpr double kFOver16 = 0.00020955066654671753;
// (a² - b²) / b²
constexpr double kSecondEccSq = 272331606107.5547 / 40408299984661.445;

bool isValidPosition(double latitude, double longitude)
{
    return std::isfinite(latitude) && std::isfinite(longitude) && std::abs(latitude) <= 90
        && std::abs(longitude) <= 180;
}

// Shortest text that reads back as the same real, never in exponent form.
QString shortestDecimal(double value)
{
    // Fixed notation of a double can take over 300 characters, for very large and very small
    // values alike. 400 holds the longest, so the error code needs no check.
    char buf[400];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    QString text = QString::fromLatin1(buf, res.ptr - buf);
    // A whole number comes out bare, so 21 becomes "21.0".
    if (!text.contains(u'.'))
        text += u".0"_s;
    return text;
}

// Great-circle distance on a sphere of the equatorial radius.
double haversine(double lat1, double lng1, double lat2, double lng2)
{
    const double phi1 = lat1 * kDegToRad;
    const double phi2 = lat2 * kDegToRad;
    const double sinDPhi = std::sin((phi2 - phi1) / 2);
    const double sinDLambda = std::sin((lng2 - lng1) * kDegToRad / 2);
    const double h = sinDPhi * sinDPhi + sinDLambda * sinDLambda * std::cos(phi1) * std::cos(phi2);
    return 2 * kEquatorialRadius * std::asin(std::sqrt(h));
}

QString placeText(const Placemark &mark)
{
    // For this code the country comes first, with no separator. Elsewhere it is locality, comma,
    // country, as in "Paris,France", or the country alone when there is no locality.
    if (mark.isoCountryCode == u"TW")
        return mark.country + mark.locality;
    QString text;
    if (!mark.locality.isEmpty())
        text = mark.locality + u',';
    return text + mark.country;
}
} // namespace

LocationService &LocationService::instance()
{
    static LocationService *service = new LocationService; // lives for the process
    return *service;
}

CounterNotifier &LocationService::locationChanged()
{
    static CounterNotifier *notifier = new CounterNotifier;
    return *notifier;
}

QString LocationService::positionText(double latitude, double longitude)
{
    // Counterpart of parsePosition(): 21 and 39.5 give "21.0,39.5", which parses back to the same
    // two numbers.
    return shortestDecimal(latitude) + u',' + shortestDecimal(longitude);
}

std::optional<GeoPosition> LocationService::parsePosition(const QString &text)
{
    const QStringList parts = text.split(u',');
    // A decimal comma makes extra parts, so "21,4,39,8" is refused and not misread.
    if (parts.size() != 2)
        return std::nullopt;
    bool okLat = false;
    bool okLng = false;
    const double latitude = parts[0].toDouble(&okLat);  // C locale
    const double longitude = parts[1].toDouble(&okLng);
    if (!okLat || !okLng || !isValidPosition(latitude, longitude))
        return std::nullopt;
    return GeoPosition{latitude, longitude};
}

std::optional<GeoPosition> LocationService::_read(const QString &key)
{
    const Prefs &prefs = Prefs::instance();
    // A key that was never written is normal and stays silent; only one that is present but
    // unusable is logged.
    if (!prefs.contains(key))
        return std::nullopt;
    const std::optional<QString> text = prefs.getString(key);
    const std::optional<GeoPosition> position = text ? parsePosition(*text) : std::nullopt;
    if (!position)
        qCWarning(lcPlaces).noquote() << u"LocationService: unreadable %1, not used"_s.arg(key);
    return position;
}

GeoPosition LocationService::currentLocation()
{
    Prefs &prefs = Prefs::instance();
    // A missing flag counts as automatic. The fix of this run goes before the position stored by
    // an earlier one.
    if (prefs.getBool(kIsAutolocation).value_or(true)) {
        if (m_fix)
            return *m_fix;
        return _read(kUserLastLocation).value_or(kKaaba);
    }
    if (const auto manual = _read(kManualLocation))
        return *manual;
    qCWarning(lcPlaces).noquote() << "LocationService: no usable Manual_Location, back to automatic location";
    // Changes the stored mode from within a getter: this call answers kKaaba, and the following
    // ones take the automatic branch above.
    prefs.setBool(kIsAutolocation, true);
    return kKaaba;
}

// Follows the choices of currentLocation() without writing the flag. After currentLocation() has
// reset an unusable manual place, the answer depends on the fix and the stored position instead.
bool LocationService::isKaabaFallback() const
{
    const Prefs &prefs = Prefs::instance();
    if (!prefs.getBool(kIsAutolocation).value_or(true))
        return !_read(kManualLocation).has_value();
    return !m_fix && !_read(kUserLastLocation).has_value();
}

// Ignores the automatic flag, so it tells where the device is even while a manual place is in
// force.
GeoPosition LocationService::deviceLocation() const
{
    if (m_fix)
        return *m_fix;
    return _read(kUserLastLocation).value_or(kKaaba);
}

void LocationService::_setPosition(const GeoPosition &position)
{
    if (!isValidPosition(position.latitude, position.longitude)) {
        qCWarning(lcPlaces).noquote() << u"LocationService: fix dropped, not a position: %1,%2"_s
                                    .arg(position.latitude)
                                    .arg(position.longitude);
        return;
    }
    m_fix = position;
    Prefs::instance().setString(kUserLastLocation, positionText(position.latitude, position.longitude));
    // Comes last so that a listener reading the location in response finds the new fix.
    locationChanged().bump();
}

QCoro::Task<void> LocationService::startUpdating()
{
    if (m_subscribed)
        co_return;
    m_subscribed = true; // also while the first request below is pending
    // The provider may be destroyed while the request below is suspended; the guarded pointer is
    // then null and is checked after the wait.
    QPointer<LocationProvider> provider = &LocationProvider::instance();
    std::optional<GeoPosition> last;
    try {
        last = co_await provider->lastKnownPosition();
    } catch (const std::exception &e) {
        // A failed request is only logged, and the live updates are still started.
        qCWarning(lcPlaces).noquote() << "LocationService last position:" << e.what();
    }
    // Applied before the signal is connected, so this older position cannot overwrite a newer live
    // one.
    if (last)
        _setPosition(*last);
    if (!provider)
        co_return;
    connect(provider, &LocationProvider::positionUpdated, this, &LocationService::_setPosition);
    connect(provider, &LocationProvider::updateError, this, [](const QString &message) {
        qCWarning(lcPlaces).noquote() << "LocationService position updates:" << message;
    });
    // Started after both connections, so that no early update or error is missed.
    provider->startUpdates(100);
}

QCoro::Task<std::optional<QString>> LocationService::addressCityCountry(double latitude, double longitude)
{
    // Tickets are served in the order they are drawn. With m_serving at 3, the caller holding
    // ticket 5 wakes when 3 ends, finds 4 being served and waits again, hence the loop.
    const quint64 ticket = m_nextTicket++;
    while (m_serving != ticket) {
        // Two turns can end in one pass of the event loop: each wait sees
        // one end and goes with its frame (see SignalWait).
        SignalWait<> turn(this, &LocationService::_geocodeTurnFinished, std::chrono::milliseconds(-1));
        co_await turn;
    }

    std::optional<QString> result;
    QString error;
    QList<Placemark> marks;
    try {
        marks = co_await LocationProvider::instance().reverseGeocode(latitude, longitude, &error);
    } catch (const std::exception &e) {
        // Catching here matters for the queue: an exception that left the coroutine would skip the
        // increment below, and every later ticket would wait forever.
        error = QString::fromUtf8(e.what());
    }
    if (!error.isEmpty())
        qCWarning(lcPlaces).noquote() << "LocationService geocoding:" << error;
    else if (!marks.isEmpty())
        result = placeText(marks.first());

    // Must precede the signal, because the woken callers compare their ticket with this number.
    ++m_serving;
    emit _geocodeTurnFinished();
    co_return result;
}

QString LocationService::positionLabel(double latitude, double longitude)
{
    // Rounded for display: 21.42251 is shown as 21.4225. Storage uses positionText(), which keeps
    // the full value.
    return QString::number(latitude, 'f', 4) + u", "_s + QString::number(longitude, 'f', 4);
}

double LocationService::distanceBetween(double lat1, double lng1, double lat2, double lng2)
{
    // Vincenty's inverse formula.
    const double u1 = std::atan(kOneMinusF * std::tan(lat1 * kDegToRad));
    const double u2 = std::atan(kOneMinusF * std::tan(lat2 * kDegToRad));
    const double sinU1 = std::sin(u1), cosU1 = std::cos(u1);
    const double sinU2 = std::sin(u2), cosU2 = std::cos(u2);
    const double l = (lng2 - lng1) * kDegToRad;

    // The plain longitude difference is the first guess; each pass corrects it for the flattening.
    double lambda = l;
    double sinSigma = 0, cosSigma = 0, sigma = 0, cosSqAlpha = 0, cos2SigmaM = 0;
    bool converged = false;
    for (int pass = 0; pass < 200 && !converged; ++pass) {
        const double sinLambda = std::sin(lambda), cosLambda = std::cos(lambda);
        const double t1 = cosU2 * sinLambda;
        const double t2 = cosU1 * sinU2 - sinU1 * cosU2 * cosLambda;
        sinSigma = std::sqrt(t1 * t1 + t2 * t2);
        // Leaving here also keeps the division by sinSigma below from being by zero.
        if (sinSigma == 0)
            return 0; // the same point
        cosSigma = sinU1 * sinU2 + cosU1 * cosU2 * cosLambda;
        sigma = std::atan2(sinSigma, cosSigma);
        const double sinAlpha = cosU1 * cosU2 * sinLambda / sinSigma;
        cosSqAlpha = 1 - sinAlpha * sinAlpha;
        cos2SigmaM = cosSqAlpha != 0 ? cosSigma - 2 * sinU1 * sinU2 / cosSqAlpha : 0; // 0: along the equator
        const double c = kFOver16 * cosSqAlpha * (4 + kFlattening * (4 - 3 * cosSqAlpha));
        const double next = l + (1 - c) * kFlattening * sinAlpha
            * (sigma + c * sinSigma * (cos2SigmaM + c * cosSigma * (2 * cos2SigmaM * cos2SigmaM - 1)));
        // A change of 1e-12 radians is well under a millimetre on the ground.
        converged = std::abs(next - lambda) <= 1e-12; // never for NaN
        lambda = next;
    }
    // The sphere ignores the flattening, so this answer is an approximation.
    if (!converged) // nearly antipodal points
        return haversine(lat1, lng1, lat2, lng2);

    // Works on the values of the last pass. Along the equator cosSqAlpha is 0, which makes a 1 and
    // b 0, and the distance is simply kPolarRadius * sigma.
    const double uSq = cosSqAlpha * kSecondEccSq;
    const double a = 1 + uSq / 16384 * (4096 + uSq * (-768 + uSq * (320 - 175 * uSq)));
    const double b = uSq / 1024 * (256 + uSq * (-128 + uSq * (74 - 47 * uSq)));
    const double deltaSigma = b * sinSigma
        * (cos2SigmaM + b / 4 * (cosSigma * (2 * cos2SigmaM * cos2SigmaM - 1)
                                 - b / 6 * cos2SigmaM * (4 * sinSigma * sinSigma - 3)
                                       * (4 * cos2SigmaM * cos2SigmaM - 3)));
    return kPolarRadius * a * (sigma - deltaSigma);
}

double LocationService::distanceToKaaba(double latitude, double longitude)
{
    return distanceBetween(kKaabaLatitude, kKaabaLongitude, latitude, longitude);
}

double LocationService::qiblaBearing(double latitude, double longitude)
{
    const double phi = latitude * kDegToRad;
    const double dLambda = kKaabaLngRad - longitude * kDegToRad;
    // Initial great-circle bearing in radians, clockwise from north. From a point due north of the
    // Kaaba dLambda is 0 and the second argument negative, which gives π, due south.
    double theta = std::atan2(std::sin(dLambda) * std::cos(kKaabaLatRad),
                              std::cos(phi) * std::sin(kKaabaLatRad)
                                  - std::sin(phi) * std::cos(kKaabaLatRad) * std::cos(dLambda));
    // atan2 gives west as a negative angle: -π/2 becomes 3π/2. The result stays from 0 up to, but
    // not including, 2π.
    if (theta < 0)
        theta += kTwoPi;
    // A bearing a hair west of north would round up to 2π itself.
    if (theta >= kTwoPi)
        theta = 0;
    return theta;
}
