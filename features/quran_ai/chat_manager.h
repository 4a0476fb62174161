#pragma once

#include "chat_types.h"

#include <QString>
#include <QVariantMap>
#include <optional>
#include <qcoro/qcorotask.h>

struct CloudUser;

// The outcome of a chat store operation: empty error on success, else the
// error's text (a ChatManagerError's message, or the store's own error).
struct ChatOutcome
{
    QString error;
    bool ok() const { return error.isEmpty(); }
};

struct ChatroomOutcome
{
    Chatroom room;
    QString error;
    bool ok() const { return error.isEmpty(); }
};

// The assistant's conversations in the cloud: rooms in chatroomTest, their
// questions and answers in each room's messages, and the room new messages
// go to (currentChatroomId in the preferences).
class ChatManager
{
public:
    static constexpr auto kRooms = "chatroomTest";
    static constexpr auto kMessages = "messages";
    static constexpr auto kCurrentRoomKey = "currentChatroomId";

    // ChatManagerError texts.
    static inline const QString kNotAuthenticated = QStringLiteral("User not authenticated");
    static inline const QString kNoCurrentRoom = QStringLiteral("Current chatroom ID not available");
    static inline const QString kRoomMissing = QStringLiteral("Chatroom data missing");
    static inline const QString kUserNotFound = QStringLiteral("User not found");

    static ChatManager &shared();
    // The signed-in cloud user; none when nobody is or the backend is down.
    static std::optional<CloudUser> currentUser();

    // A new room owned by the caller, made current.
    QCoro::Task<ChatroomOutcome> createChatroom();
    QCoro::Task<ChatOutcome> addFirstQuestion(Chatroom room, QString question);
    QCoro::Task<ChatOutcome> addQuestion(Chatroom room, QString text);
    QCoro::Task<ChatOutcome> addMessage(Chatroom room, QString text);
    QCoro::Task<ChatOutcome> addQuestionAssistance(Chatroom room, QString text);
    QCoro::Task<ChatOutcome> addMessageAssistance(Chatroom room, QString text);
    QCoro::Task<ChatOutcome> addFirstQuestionAssistance(Chatroom room, QString text, QString assistanceType);
    QCoro::Task<ChatOutcome> updateLastAssistanceQuery(QString roomId, QString query);
    QCoro::Task<ChatroomOutcome> getCurrentChatroom();
    QCoro::Task<ChatroomOutcome> getChatroom(QString roomId);
    // Deletes the room's messages and then the room, in one batch.
    QCoro::Task<ChatOutcome> deleteChatroom(QString roomId);

    static QString roomPath(const QString &roomId);
    static QString _messagesOf(const QString &roomId);
    // A ChatMessageDoc: sender type "user" or "assistant".
    static QVariantMap _messageData(const Chatroom &room, const QString &text, const QString &senderType,
                                    bool assistance = false);

private:
    ChatManager() = default;
    QCoro::Task<ChatOutcome> add(Chatroom room, QString text, QString senderType, bool assistance);
};

// Makes sure a cloud user exists for the assistant.
class QuranAIAuth
{
public:
    // Signs in anonymously when nobody is signed in, or when the anonymous
    // user's document is gone; an account is left alone. Never fails: a
    // failure is logged.
    static QCoro::Task<void> checkAndEnsureAuthentication();
    static QCoro::Task<void> loginAnonymously();
};
