#include "widget_bridge.h"

#include "core/prayer_settings.h"
#include "core/prefs.h"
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
        qWarning().noquote() << "WidgetBridge." + method + ": " + reply.error;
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

QCoro::Task<void> WidgetBridge::syncSettings()
{
    const QVariantMap args{{u"timeFormatMethod"_s, PrayerSettings::timeFormatMethod()},
                           {u"themeColor"_s, Prefs::instance().themeColorName()},
                           {u"colorValue"_s, qint64(Prefs::instance().themeColor().rgba())}};
    return _call(u"syncSettings"_s, args);
}

QCoro::Task<void> WidgetBridge::sendDataToWatch()
{
    // The watch's settings dictionary needs the prayer engine's position;
    // it is sent once the location service is in place.
    co_return;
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

QCoro::Task<void> WidgetBridge::refreshPrayerData()
{
    // Needs the prayer-time engine; sent once it is in place.
    co_return;
}
