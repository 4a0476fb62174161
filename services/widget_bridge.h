#pragma once

#include "base/ordered_json.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <qcoro/qcorotask.h>

// Hands the home-screen widget and the watch their data through the host
// shell's "sumavel/widgets" channel. Every call is fire-and-forget: a
// failure costs one log line and nothing else.
class WidgetBridge
{
public:
    static QCoro::Task<void> updateWidgetData();
    static QCoro::Task<void> updateLocation(QString city);
    static QCoro::Task<void> setThemeColor(QString name);
    // Hands every theme colour the user stores to the widget (once per
    // process; later calls do nothing).
    static void followThemeColor();
    static QCoro::Task<void> syncSettings();
    // Sends nothing while the position is only the Kaaba fallback.
    static QCoro::Task<void> sendDataToWatch();
    static QCoro::Task<void> savePrayerTimes(QStringList dates, QList<QStringList> times, QString city = {});
    static QCoro::Task<void> refreshPrayerData();

    static QCoro::Task<void> _call(QString method, QVariant arguments);

    // The watch's settings dictionary, keys in the order of watchSettingsKeys();
    // the last two only for a manual place: TimeZoneHourDifference (its
    // offset today) and TimeZoneIdentifier (its IANA zone, when known).
    static OrderedJsonObject watchSettings();
    static const QStringList &watchSettingsKeys();

    struct PrayerDays
    {
        QStringList dates;        // "yyyy-MM-dd"
        QList<QStringList> times; // Fajr, Sunrise, Dhuhr, Asr, Maghrib, Isha ("HH:mm")
    };
    // The coming days from today that have their seven times.
    static PrayerDays _prayerDays(int days);
    // The manual place's address, or "" with the automatic location.
    static QString _city();
};
