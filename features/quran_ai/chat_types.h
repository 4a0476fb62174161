#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

// Who said a turn of an assistant conversation.
enum class MessageRole { user, ai };

// One turn of a conversation.
struct Message
{
    MessageRole role = MessageRole::user;
    QString text;
    bool operator==(const Message &other) const = default;
};

// The handle of one chat room: its document id in chatroomTest.
struct Chatroom
{
    QString id;
};

// One stored message or room as a row.
struct MessageHistory
{
    QString roomId;
    QDateTime date;
    QString message;
    QString senderType;
    QString lastQuery;
    QDateTime lastSyncDate;
};

// The conversation as the one prompt the model gets: "user: ..." and
// "ai: ..." lines joined by single newlines, in order, no newline at the end.
QString conversationPrompt(const QList<Message> &turns);

// A stored timestamp (CloudTimestamp) as local time; nothing when the value
// is not a timestamp.
std::optional<QDateTime> localDateOf(const QVariant &value);
// Seconds and nanoseconds of a stored time as local time:
// seconds * 1 000 000 + nanoseconds / 1000 microseconds since the epoch.
QDateTime localDateOf(qint64 seconds, qint64 nanoseconds);
