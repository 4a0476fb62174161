#include "widget_bridge.h"
#include "base/log_categories.h"

#include "core/location_service.h"
#include "base/ordered_json.h"
#include "base/place_zone.h"
#include "core/prayer_settings.h"
#include "core/prefs.h"
#include "platform/clock.h"
#include "platform/host_channels.h"

#include <QDebug>

using namespace Qt::StringLiterals;

// The calls below build their argument maps in plain functions and hand back
// _call's task: g++ 12 cannot keep braced lists alive across co_await.
QCoro::Task<void> WidgetBridge::_call(QString method, QVariant arguments)
{
    const ChannelReply reply = co_await HostChannels::instance().invokeMethod(u"sumavel/widgets"_s,
                                                                              method, arguments);
    if (!reply.ok())
        qCWarning(lcPlatform).noquote() << "WidgetBridge." + method + ": " + reply.error;
}

QCoro::Task<void> WidgetBridge::updateWidgetData()
{
    return _call(u"updateWidgetData"_s, QVariantMap{{u"force"_s, true}});
}

QCoro::Task<void> WidgetBridge::updateLocation(QString city)
{
    return _call(u"updateLocation"_s, QVariantMap{{u"city"_s, city}});
}

QCoro::Task<void> WidgetBridge::setThemeColor(QString name)
{
    const QVariantMap args{{u"name"_s, name},
                           {u"colorValue"_s, qint64(Prefs::instance().themeColor().rgba())}};
    return _call(u"setThemeColor"_s, args);
}

void WidgetBridge::followThemeColor()
{
    static bool following = false;
    if (following)
        return;
    following = true;
    QObject::connect(&Prefs::instance(), &Prefs::themeColorStored, &Prefs::instance(),
                     [](const QString &name) { setThemeColor(name); });
}

QCoro::Task<void> WidgetBridge::syncSettings()
{
    const QVariantMap args{{u"timeFormatMethod"_s, PrayerSettings::timeFormatMethod()},
                           {u"themeColor"_s, Prefs::instance().themeColorName()},
                           {u"colorValue"_s, qint64(Prefs::instance().themeColor().rgba())}};
    return _call(u"syncSettings"_s, args);
}

const QStringList &WidgetBridge::watchSettingsKeys()
{
    static const QStringList keys{u"JuristicMethod"_s, u"AdjustMethod"_s,      u"CalculationMethod"_s,
                                  u"TimeFormatMethod"_s, u"DaylightSavingTime"_s, u"Latitude"_s,
                                  u"Longitude"_s,        u"DistanceType"_s,       u"TimeZoneHourDifference"_s,
                                  u"TimeZoneIdentifier"_s};
    return keys;
}

OrderedJsonObject WidgetBridge::watchSettings()
{
    const GeoPosition position = LocationService::instance().currentLocation();
    const QVariantList values{PrayerSettings::juristicMethod(),     PrayerSettings::adjustMethod(),
                              PrayerSettings::calculationMethod(),  PrayerSettings::timeFormatMethod(),
                              PrayerSettings::daylightSavingTime(), position.latitude,
                              position.longitude,                   PrayerSettings::distanceType()};
    OrderedJsonObject settings;
    for (int i = 0; i < values.size(); ++i)
        settings.insert(watchSettingsKeys()[i], values[i]);
    // A manual place's times are the place's own: the watch is handed the
    // place's offset from UTC in force today (hours, before the
    // daylight-saving choice) and, when known, the place's zone, whose
    // offset it takes for each day as the app does. Without them the watch
    // takes its own zone.
    if (!PrayerSettings::isAutoLocation()) {
        const QDate today = Clock::instance().now().date();
        settings.insert(u"TimeZoneHourDifference"_s, PrayerSettings::manualZoneHours(today));
        const QByteArray zone = PrayerSettings::manualTimeZone();
        if (PlaceZone::zone(zone).isValid())
            settings.insert(u"TimeZoneIdentifier"_s, QString::fromUtf8(zone));
    }
    return settings;
}

QCoro::Task<void> WidgetBridge::sendDataToWatch()
{
    // The watch computes its times in the device's own zone (a manual
    // place's in the place's), so the Kaaba
    // that stands in for a missing position would give it Makkah's sun in
    // the user's clock: nobody's times. Until a position is known the watch
    // keeps what it has (or shows its names without times).
    if (LocationService::instance().isKaabaFallback()) {
        qCInfo(lcPlatform).noquote() << "WidgetBridge.sendDataToWatch: no position yet, nothing sent";
        return []() -> QCoro::Task<void> { co_return; }();
    }
    // The channel carries a map, which sorts its keys; the host writes the
    // dictionary in the order of watchSettingsKeys().
    const OrderedJsonObject settings = watchSettings();
    QVariantMap args;
    for (const auto &[key, value] : settings.entries())
        args.insert(key, value);
    return _call(u"sendDataToWatch"_s, args);
}

QCoro::Task<void> WidgetBridge::savePrayerTimes(QStringList dates, QList<QStringList> times, QString city)
{
    QVariantList timeLists;
    for (const QStringList &day : times)
        timeLists.append(day);
    const QVariantMap args{{u"dates"_s, dates},
                           {u"times"_s, timeLists},
                           {u"city"_s, city}};
    return _call(u"savePrayerTimes"_s, args);
}

WidgetBridge::PrayerDays WidgetBridge::_prayerDays(int days)
{
    const GeoPosition position = LocationService::instance().currentLocation();
    const QDate today = Clock::instance().now().date();
    PrayerDays out;
    for (int d = 0; d < days; ++d) {
        const QDate day = today.addDays(d);
        const QStringList times = PrayerSettings::timesFor(day, position.latitude, position.longitude);
        if (times.size() != 7)
            continue; // a day without its seven times is left out
        out.dates << day.toString(u"yyyy-MM-dd"_s);
        out.times << QStringList{times[0], times[1], times[2], times[3], times[5], times[6]};
    }
    return out;
}

QString WidgetBridge::_city()
{
    if (PrayerSettings::isAutoLocation())
        return QString();
    return Prefs::instance().getString(u"ManualLocationAddress"_s).value_or(QString());
}

QCoro::Task<void> WidgetBridge::refreshPrayerData()
{
    const PrayerDays days = _prayerDays(4);
    const QString city = _city();
    if (!city.isEmpty())
        co_await updateLocation(city);
    co_await savePrayerTimes(days.dates, days.times, city);
}
