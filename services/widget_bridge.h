#pragma once

#include <QString>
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
    static QCoro::Task<void> syncSettings();
    static QCoro::Task<void> sendDataToWatch();
    static QCoro::Task<void> savePrayerTimes(QStringList dates, QList<QStringList> times, QString city = {});
    static QCoro::Task<void> refreshPrayerData();

    static QCoro::Task<void> _call(QString method, QVariant arguments);
};
