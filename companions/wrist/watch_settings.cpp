/*
 * Turns the phone's settings JSON into a checked WatchSettings value, or into nothing plus a
 * reason. parse() works in stages that share one ok flag: the first failure sets the reason and
 * the later stages are passed over, so a half-filled result is not returned. placeHoursOn() later
 * picks the offset for a given day from the zone name or the fixed hours.
 */
#include "watch_settings.h"

#include "base/log_categories.h"
#include "base/place_zone.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <cmath>

namespace {
// A whole number within [low, high]; absent reads as 0.
bool readWhole(const QJsonObject &o, const char *key, qint64 low, qint64 high, qint64 *out, QString *why)
{
    const QJsonValue v = o.value(QLatin1String(key));
    // Only a missing key gets the default. A JSON null is a value that is not a number, so it is
    // refused below.
    if (v.isUndefined()) {
        *out = 0;
        return true;
    }
    const double d = v.toDouble(std::nan(""));
    // With a range of 0 to 7, 7 passes while 7.5, 8 and the text "7" are refused. The range is
    // tested before the conversion to qint64, which is undefined for a double that does not fit.
    if (!v.isDouble() || !std::isfinite(d) || d != std::floor(d) || d < double(low) || d > double(high)) {
        *why = QStringLiteral("%1 out of range").arg(QLatin1String(key));
        return false;
    }
    *out = qint64(d);
    return true;
}

bool readDegrees(const QJsonObject &o, const char *key, double limit, double *out, QString *why)
{
    const QJsonValue v = o.value(QLatin1String(key));
    // A missing key becomes NaN here and so fails, unlike in readWhole(). The limits themselves
    // are allowed: a latitude of -90 passes.
    const double d = v.isDouble() ? v.toDouble() : std::nan("");
    if (!std::isfinite(d) || std::fabs(d) > limit) {
        *why = QStringLiteral("%1 missing or out of range").arg(QLatin1String(key));
        return false;
    }
    *out = d;
    return true;
}
} // namespace

std::optional<WatchSettings> WatchSettings::parse(const QByteArray &json, QString *why)
{
    QString reason;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    WatchSettings s;
    bool ok = error.error == QJsonParseError::NoError && doc.isObject();
    if (!ok)
        reason = QStringLiteral("not a JSON object");
    const QJsonObject o = doc.object();
    // Any integer is a daylight-saving choice (0, 1 or "one hour more").
    constexpr qint64 kAnyInt = qint64(1) << 31;
    // The chain stops at the first key that fails, so the reason names that key and is not
    // overwritten by a later one.
    ok = ok && readWhole(o, "CalculationMethod", 0, 7, &s.calculationMethod, &reason)
        && readWhole(o, "JuristicMethod", 0, 1, &s.juristicMethod, &reason)
        && readWhole(o, "AdjustMethod", 0, 2, &s.adjustMethod, &reason)
        && readWhole(o, "TimeFormatMethod", 0, 3, &s.timeFormatMethod, &reason)
        && readWhole(o, "DaylightSavingTime", -kAnyInt, kAnyInt, &s.daylightSaving, &reason)
        && readDegrees(o, "Latitude", 90, &s.latitude, &reason)
        && readDegrees(o, "Longitude", 180, &s.longitude, &reason);
    if (ok) {
        const QJsonValue distance = o.value(QLatin1String("DistanceType"));
        if (distance.isString())
            s.distanceType = distance.toString();
        else if (distance.isDouble())
            s.distanceType = QString::number(distance.toDouble(), 'g', 17);
        else if (!distance.isUndefined() && !distance.isNull()) {
            reason = QStringLiteral("DistanceType is neither text nor number");
            ok = false;
        }
    }
    if (ok) {
        const QJsonValue zone = o.value(QLatin1String("TimeZoneHourDifference"));
        // Fractions are allowed, as in 5.5 for a half-hour zone. Missing or null leaves
        // placeZoneHours empty, which is not the same as an offset of 0.
        if (zone.isDouble() && std::isfinite(zone.toDouble()) && std::fabs(zone.toDouble()) <= 14) {
            s.placeZoneHours = zone.toDouble();
        } else if (!zone.isUndefined() && !zone.isNull()) {
            reason = QStringLiteral("TimeZoneHourDifference out of range");
            ok = false;
        }
    }
    if (ok) {
        const QJsonValue id = o.value(QLatin1String("TimeZoneIdentifier"));
        if (id.isString()) {
            s.placeZone = id.toString().toUtf8();
        } else if (!id.isUndefined() && !id.isNull()) {
            reason = QStringLiteral("TimeZoneIdentifier is not text");
            ok = false;
        }
    }
    if (!ok) {
        // The caller may pass null when the reason is of no interest.
        if (why)
            *why = reason;
        return std::nullopt;
    }
    // The text is kept as sent rather than written anew from the fields, so keys that are not read
    // here stay in it.
    s.json = json.trimmed();
    return s;
}

std::optional<double> WatchSettings::placeHoursOn(const QDate &day) const
{
    if (!placeZone.isEmpty()) {
        if (const auto hours = PlaceZone::hoursOn(placeZone, day))
            return hours;
        // Shared by all WatchSettings objects: it holds the last zone name reported, so asking for
        // many days with the same unknown zone logs one warning. A different unknown name is
        // logged again.
        static QByteArray reported;
        if (reported != placeZone) {
            reported = placeZone;
            qCWarning(lcWatch).noquote() << "WatchSettings: unknown zone" << QString::fromUtf8(placeZone).left(64)
                                         << "- the place's offset is used";
        }
    }
    return placeZoneHours;
}
