/*
 * Serves configuration values as text out of a JSON file in the app's data directory.
 * fetchAndActivate() reads the file into a fresh table and replaces the active one only after the
 * whole file was accepted; stringValue() answers from the active table. The time of the last
 * success decides whether a later fetch touches the file at all.
 */
#include "remote_config_source.h"
#include "app_directories.h"
#include "clock.h"
#include "platform_slot.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <cmath>

using RemoteConfigSourceSlot = PlatformSlot<RemoteConfigSource, DesktopRemoteConfig>;

RemoteConfigSource &RemoteConfigSource::instance() { return RemoteConfigSourceSlot::get(); }
void RemoteConfigSource::setInstance(RemoteConfigSource *source) { RemoteConfigSourceSlot::set(source); }

namespace {
// A remote value as text, the way the remote console hands values out.
std::optional<QString> valueText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        const double number = value.toDouble();
        // Whole numbers below 2^53 in size are held exactly by a double and fit a qint64, so 3.0
        // becomes "3", with no fraction or exponent.
        if (std::trunc(number) == number && std::fabs(number) < 9007199254740992.0)
            return QString::number(static_cast<qint64>(number));
        // Seventeen significant digits are enough to get the same double back, at the price of
        // long texts: 0.1 becomes 0.10000000000000001.
        return QString::number(number, 'g', 17);
    }
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    default:
        return std::nullopt; // null: not configured
    }
}
} // namespace

QString DesktopRemoteConfig::filePath() const
{
    return AppDirectories::instance().root() + QLatin1Char('/') + QLatin1String(kFileName);
}

RemoteConfigSource::FetchError DesktopRemoteConfig::read(const QString &path, QHash<QString, QString> *values)
{
    QFile file(path);
    if (!file.exists())
        return QStringLiteral("%1 not found").arg(QLatin1String(kFileName));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("%1 cannot be read: %2").arg(QLatin1String(kFileName), file.errorString());
    // Refused by its size before anything is read, and read at most to the
    // limit should it grow meanwhile.
    if (file.size() > kMaxFileBytes)
        return QStringLiteral("%1 is %2 bytes, over the limit of %3").arg(QLatin1String(kFileName)).arg(file.size()).arg(kMaxFileBytes);
    // Asks for one byte beyond the limit: getting 1048577 bytes proves the file too big, while
    // exactly 1048576 is accepted.
    const QByteArray bytes = file.read(kMaxFileBytes + 1);
    if (bytes.size() > kMaxFileBytes)
        return QStringLiteral("%1 is over the limit of %2 bytes").arg(QLatin1String(kFileName)).arg(kMaxFileBytes);
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return QStringLiteral("%1 is not valid JSON (%2 at offset %3)")
            .arg(QLatin1String(kFileName), parseError.errorString())
            .arg(parseError.offset);
    if (!document.isObject())
        return QStringLiteral("%1 is not a JSON object").arg(QLatin1String(kFileName));
    QHash<QString, QString> read;
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        // A null leaves the key out of the table, so stringValue() returns an empty string for it.
        if (const auto text = valueText(it.value()))
            read.insert(it.key(), *text);
    }
    *values = std::move(read);
    return std::nullopt;
}

QCoro::Task<RemoteConfigSource::FetchError> DesktopRemoteConfig::fetchAndActivate()
{
    // Within the minimum interval of the last successful fetch the values
    // already active are served again, as the remote service does.
    const QDateTime now = Clock::instance().now();
    // With an interval of 60, a call 59 seconds after the last success returns early and one at 60
    // reads again. A negative difference means the clock was set back; the file is then read
    // again, or the old values could stay until the clock caught up.
    if (m_lastFetch && m_settings.minimumFetchInterval.count() > 0
        && m_lastFetch->secsTo(now) >= 0 && m_lastFetch->secsTo(now) < m_settings.minimumFetchInterval.count())
        co_return std::nullopt;

    QHash<QString, QString> values;
    // On failure m_active and m_lastFetch stay as they were, so a failed attempt does not hold
    // back the next call.
    if (FetchError error = read(filePath(), &values))
        co_return error;
    m_active = std::move(values);
    m_lastFetch = now;
    co_return std::nullopt;
}
