/*
 * Appends each event as one JSON line to a file directly under the data root, opening and closing
 * the file per call so no handle or state is kept between events.
 */
#include "analytics_sink.h"
#include "app_directories.h"
#include "clock.h"
#include "platform_slot.h"

#include <QFile>

using AnalyticsSinkSlot = PlatformSlot<AnalyticsSink, DesktopAnalytics>;

AnalyticsSink &AnalyticsSink::instance() { return AnalyticsSinkSlot::get(); }
void AnalyticsSink::setInstance(AnalyticsSink *sink) { AnalyticsSinkSlot::set(sink); }

QString DesktopAnalytics::filePath() const
{
    return AppDirectories::instance().root() + QLatin1Char('/') + QLatin1String(kFileName);
}

// The error pointer is written without a null check on failure, so callers must pass a valid one.
bool DesktopAnalytics::logEvent(const QString &name, const OrderedJsonObject &parameters, QString *error)
{
    OrderedJsonObject record;
    record.insert(QStringLiteral("time"), Clock::instance().now().toUTC().toString(Qt::ISODateWithMs));
    record.insert(QStringLiteral("name"), name);
    record.insert(QStringLiteral("parameters"),
                  parameters.entries().isEmpty() ? QVariant() : QVariant::fromValue(parameters));
    // One write per line, so a line is never split between two writers.
    const QByteArray line = record.toJson() + '\n';

    QFile file(filePath());
    // Append keeps the earlier events and creates a missing file, but not a missing folder: that
    // ends here as an error.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        *error = file.errorString();
        return false;
    }
    // QFile buffers, so a full disk may show only at the flush; both must succeed before the event
    // counts as recorded.
    if (file.write(line) != line.size() || !file.flush()) {
        *error = file.errorString();
        return false;
    }
    return true;
}
