/*
 * Turns conversation turns into prompt text and stored cloud times into local QDateTime values,
 * with both date overloads going through microseconds.
 */
#include "chat_types.h"

#include "platform/cloud/cloud_value.h"

QString conversationPrompt(const QList<Message> &turns)
{
    QStringList lines;
    lines.reserve(turns.size());
    for (const Message &turn : turns)
        lines.append((turn.role == MessageRole::user ? QStringLiteral("user: ") : QStringLiteral("ai: ")) + turn.text);
    return lines.join(QLatin1Char('\n'));
}

// Rounds towards the past: -1 microsecond gives -(1000 / 1000) = -1 ms, where plain division would
// give 0, and 1500 gives 1 ms.
static QDateTime localFromMicros(qint64 micros)
{
    // QDateTime keeps milliseconds; floor division keeps times before 1970 right.
    const qint64 millis = micros >= 0 ? micros / 1000 : -((-micros + 999) / 1000);
    return QDateTime::fromMSecsSinceEpoch(millis, Qt::LocalTime);
}

std::optional<QDateTime> localDateOf(const QVariant &value)
{
    if (value.metaType() != QMetaType::fromType<CloudTimestamp>())
        return std::nullopt;
    return localFromMicros(value.value<CloudTimestamp>().micros);
}

QDateTime localDateOf(qint64 seconds, qint64 nanoseconds)
{
    return localFromMicros(seconds * 1000000 + nanoseconds / 1000);
}
