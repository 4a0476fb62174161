/*
 * Asks the host shell for the calendar and the region in coroutines that suspend until the channel
 * replies, then unpack a map of texts. A failed call is logged, while an empty reply gives nothing
 * without a log line. The region code of the locale is worked out from QLocale without the host,
 * so it needs no waiting.
 */
#include "device_info.h"
#include "base/log_categories.h"

#include "platform/host_channels.h"

#include <QDebug>
#include <QLocale>

namespace {
const QString kChannel = QStringLiteral("sumavel/device_info");

// A value of the answer written as text; "" when absent or null.
QString textOf(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    return value.toString();
}
} // namespace

QCoro::Task<std::optional<DeviceInfo::Calendar>> DeviceInfo::calendar()
{
    const ChannelReply reply = co_await HostChannels::instance().invokeMethod(kChannel, QStringLiteral("calendar"));
    if (!reply.ok()) {
        qCWarning(lcPlatform).noquote() << "DeviceInfo.calendar: " + reply.error;
        co_return std::nullopt;
    }
    if (!reply.value.isValid() || reply.value.isNull())
        co_return std::nullopt;
    const QVariantMap map = reply.value.toMap();
    // A missing field becomes an empty string, so a caller can get a Calendar with one or both
    // texts empty.
    co_return Calendar{textOf(map.value(QStringLiteral("calendar"))), textOf(map.value(QStringLiteral("locale")))};
}

QCoro::Task<std::optional<DeviceInfo::Region>> DeviceInfo::region()
{
    const ChannelReply reply = co_await HostChannels::instance().invokeMethod(kChannel, QStringLiteral("region"));
    if (!reply.ok()) {
        qCWarning(lcPlatform).noquote() << "DeviceInfo.region: " + reply.error;
        co_return std::nullopt;
    }
    if (!reply.value.isValid() || reply.value.isNull())
        co_return std::nullopt;
    const QVariantMap map = reply.value.toMap();
    const QString code = textOf(map.value(QStringLiteral("code")));
    // The code is the one required field: a name alone gives nothing, while the code GB alone
    // gives GB as both code and name.
    if (code.isEmpty())
        co_return std::nullopt;
    const QString name = textOf(map.value(QStringLiteral("name")));
    co_return Region{code, name.isEmpty() ? code : name};
}

QString DeviceInfo::localeRegionCode()
{
    const QLocale locale;
    if (locale.territory() == QLocale::AnyTerritory)
        return {};
    QString code = QLocale::territoryToCode(locale.territory()).toUpper();
    static const QHash<QString, QString> retired = {
        {QStringLiteral("BU"), QStringLiteral("MM")}, {QStringLiteral("DD"), QStringLiteral("DE")},
        {QStringLiteral("FX"), QStringLiteral("FR")}, {QStringLiteral("TP"), QStringLiteral("TL")},
        {QStringLiteral("YD"), QStringLiteral("YE")}, {QStringLiteral("ZR"), QStringLiteral("CD")}};
    // The second argument is the fallback: ZR becomes CD, while GB, which is not in the table,
    // comes back unchanged.
    return retired.value(code, code);
}
