/*
 * Keeps chat rooms and their messages in the cloud document store, and one room id in the
 * preferences as the current room. Operations fetch the store when they run and report a missing
 * one as error text in the outcome, so callers test ok(). createChatroom has to succeed before
 * getCurrentChatroom can find the new room, because the latter reads the saved id back and loads
 * the document through getChatroom. Message fields come from _messageData, and messages are added
 * to a collection below the room's own path.
 */
#include "chat_manager.h"
#include "base/log_categories.h"

#include "core/prefs.h"
#include "platform/cloud/cloud.h"
#include "platform/cloud/cloud_value.h"
#include "services/sync_service.h"

#include <QDebug>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace {
const QString kUnavailable = u"unavailable"_s;

// Null while the cloud is not ready. Callers test for null and answer with kUnavailable instead of
// calling through it.
CloudDocuments *store() { return Cloud::isReady() ? Cloud::documents() : nullptr; }
} // namespace

ChatManager &ChatManager::shared()
{
    static ChatManager manager;
    return manager;
}

std::optional<CloudUser> ChatManager::currentUser()
{
    // A missing auth object counts as nobody signed in, the same as a cloud that is not ready.
    if (!Cloud::isReady() || !Cloud::auth())
        return std::nullopt;
    return Cloud::auth()->currentUser();
}

QString ChatManager::roomPath(const QString &roomId)
{
    return QString::fromLatin1(kRooms) + QLatin1Char('/') + roomId;
}

// Builds on roomPath, so room id "r1" gives "chatroomTest/r1/messages". Adding, querying and
// deleting messages must agree on this path.
QString ChatManager::_messagesOf(const QString &roomId)
{
    return roomPath(roomId) + QLatin1Char('/') + QString::fromLatin1(kMessages);
}

QVariantMap ChatManager::_messageData(const Chatroom &room, const QString &text, const QString &senderType,
                                      bool assistance)
{
    const std::optional<CloudUser> user = currentUser();
    // Without a signed-in user sender_uuid is stored as null rather than left out. The date is a
    // server timestamp marker, not this device's clock, and fetchRoom later sorts the conversation
    // by that field.
    OrderedJsonObject doc{
        {u"sender_type"_s, senderType},
        {u"sender_uuid"_s, user ? QVariant(user->uid) : QVariant::fromValue(nullptr)},
        {u"sender_name"_s, QString()},
        {u"message"_s, text},
        {u"date"_s, CloudValue::serverTimestamp()},
        {u"chat_room_id"_s, room.id},
        {u"message_type"_s, u"text"_s},
        {u"sender_device_id"_s, QString()},
        {u"sender_status"_s, u"sending"_s},
    };
    // The key is present for assistance messages and absent otherwise; no "0" is written for the
    // plain case.
    if (assistance)
        doc.insert(u"assistance"_s, u"1"_s);
    return CloudValue::toFields(doc);
}

QCoro::Task<ChatroomOutcome> ChatManager::createChatroom()
{
    ChatroomOutcome outcome;
    CloudDocuments *documents = store();
    if (!documents) {
        outcome.error = kUnavailable;
        co_return outcome;
    }
    const std::optional<CloudUser> user = currentUser();
    const QString id = CloudDocuments::generateId();
    // The room names its owner from the start, so it is never without one.
    const QVariantMap owner{{u"sender_uuid"_s, user ? QVariant(user->uid) : QVariant::fromValue(nullptr)}};
    const QString path = roomPath(id);
    // The room document is written first. If that fails, the preferences are left alone and the
    // previously current room stays current.
    outcome.error = co_await documents->set(path, owner);
    if (!outcome.ok())
        co_return outcome;
    // From here on getCurrentChatroom resolves to this room. The flush follows at once, before the
    // outcome is handed back.
    Prefs::instance().setString(QString::fromLatin1(kCurrentRoomKey), id);
    Prefs::instance().flush();
    outcome.room.id = id;
    co_return outcome;
}

QCoro::Task<ChatOutcome> ChatManager::addFirstQuestion(Chatroom room, QString question)
{
    CloudDocuments *documents = store();
    if (!documents)
        co_return ChatOutcome{kUnavailable};
    // The message is added beside the room's own copy; only the room is awaited.
    [](Chatroom room, QVariantMap data) -> QCoro::Task<void> {
        // The lambda captures nothing and takes its room and data by value, so the coroutine frame
        // owns them after the lambda object itself is gone. It fetches the store for itself for
        // the same reason.
        CloudDocuments *documents = store();
        // Starts out as a failure, so a missing store reaches the same log line below as a failed
        // add.
        CloudDocumentResult added{{}, kUnavailable};
        if (documents)
        {
            const QString messages = _messagesOf(room.id);
            added = co_await documents->add(messages, data);
        }
        if (!added.ok())
            qCWarning(lcQuran).noquote() << u"addFirstQuestion message: "_s + added.error;
    }(room, _messageData(room, question, u"user"_s));
    // The question also goes into the room document itself. The fields include sender_uuid, so the
    // owner is written again with it. The returned outcome reflects this write; a failed message
    // add is just logged.
    const QString path = roomPath(room.id);
    const QVariantMap data = _messageData(room, question, u"user"_s);
    const QString error = co_await documents->set(path, data);
    co_return ChatOutcome{error};
}

// Shared path of the four plain add methods. Parameters are taken by value because the coroutine
// is suspended during the write and must not depend on the caller's strings.
QCoro::Task<ChatOutcome> ChatManager::add(Chatroom room, QString text, QString senderType, bool assistance)
{
    CloudDocuments *documents = store();
    if (!documents)
        co_return ChatOutcome{kUnavailable};
    const QString messages = _messagesOf(room.id);
    const QVariantMap data = _messageData(room, text, senderType, assistance);
    const CloudDocumentResult added = co_await documents->add(messages, data);
    co_return ChatOutcome{added.error};
}

QCoro::Task<ChatOutcome> ChatManager::addQuestion(Chatroom room, QString text)
{
    // Not a coroutine: it hands back the task of add, whose frame holds its own copies of the
    // arguments.
    return add(room, text, u"user"_s, false);
}

QCoro::Task<ChatOutcome> ChatManager::addMessage(Chatroom room, QString text)
{
    return add(room, text, u"assistant"_s, false);
}

QCoro::Task<ChatOutcome> ChatManager::addQuestionAssistance(Chatroom room, QString text)
{
    return add(room, text, u"user"_s, true);
}

QCoro::Task<ChatOutcome> ChatManager::addMessageAssistance(Chatroom room, QString text)
{
    return add(room, text, u"assistant"_s, true);
}

QCoro::Task<ChatOutcome> ChatManager::addFirstQuestionAssistance(Chatroom room, QString text, QString assistanceType)
{
    CloudDocuments *documents = store();
    if (!documents)
        co_return ChatOutcome{kUnavailable};
    // The fields go to the room document, not to its messages, so this text is not among what a
    // later messages query returns.
    QVariantMap data = _messageData(room, text, u"user"_s, true);
    data.insert(u"assistanceType"_s, assistanceType);
    const QString path = roomPath(room.id);
    const QString error = co_await documents->set(path, data);
    co_return ChatOutcome{error};
}

QCoro::Task<ChatOutcome> ChatManager::updateLastAssistanceQuery(QString roomId, QString query)
{
    // With nobody signed in nothing is written, and the empty outcome counts as success.
    if (!currentUser())
        co_return ChatOutcome{};
    // The store may be replaced (a backend switch) while a call is out.
    const QPointer<CloudDocuments> documents = store();
    if (!documents)
        co_return ChatOutcome{kUnavailable};
    const QString path = roomPath(roomId);
    // The read comes before the update so that a missing room is reported as kUserNotFound.
    const CloudDocumentResult read = co_await documents->get(path);
    if (!read.ok())
        co_return ChatOutcome{read.error};
    if (!read.document.exists)
        co_return ChatOutcome{kUserNotFound};
    // The QPointer turns null if the store was destroyed during the read, so it is tested again
    // before the second call.
    if (!documents)
        co_return ChatOutcome{kUnavailable};
    // Milliseconds times 1000 gives microseconds: 1500 ms becomes 1500000.
    const CloudTimestamp now{QDateTime::currentMSecsSinceEpoch() * 1000};
    const QVariantMap fields{{u"lasAssistantQuery"_s, query}, {u"lastSyncDate"_s, QVariant::fromValue(now)}};
    const QString error = co_await documents->update(path, fields);
    co_return ChatOutcome{error};
}

QCoro::Task<ChatroomOutcome> ChatManager::getCurrentChatroom()
{
    if (!currentUser())
        co_return ChatroomOutcome{{}, kNotAuthenticated};
    const std::optional<QString> id = Prefs::instance().getString(QString::fromLatin1(kCurrentRoomKey));
    if (!id)
        co_return ChatroomOutcome{{}, kNoCurrentRoom};
    co_return co_await getChatroom(*id);
}

QCoro::Task<ChatroomOutcome> ChatManager::getChatroom(QString roomId)
{
    CloudDocuments *documents = store();
    if (!documents)
        co_return ChatroomOutcome{{}, kUnavailable};
    // An id that does not form a document path gets the same answer as a room that does not exist,
    // without a read.
    if (!CloudDocuments::isDocumentPath(roomPath(roomId)))
        co_return ChatroomOutcome{{}, kRoomMissing};
    const QString path = roomPath(roomId);
    const CloudDocumentResult read = co_await documents->get(path);
    if (!read.ok())
        co_return ChatroomOutcome{{}, read.error};
    if (!read.document.exists)
        co_return ChatroomOutcome{{}, kRoomMissing};
    co_return ChatroomOutcome{Chatroom{read.document.id}, {}};
}

QCoro::Task<ChatOutcome> ChatManager::deleteChatroom(QString roomId)
{
    const QPointer<CloudDocuments> documents = store();
    if (!documents)
        co_return ChatOutcome{kUnavailable};
    // The messages are listed first because their paths are needed for the batch. If the listing
    // fails, nothing is deleted.
    const CloudQuery ofRoom{_messagesOf(roomId), {}};
    const CloudQueryResult messages = co_await documents->query(ofRoom);
    if (!messages.ok())
        co_return ChatOutcome{messages.error};
    if (!documents)
        co_return ChatOutcome{kUnavailable};
    QList<CloudWrite> writes;
    for (const CloudDocumentSnapshot &message : messages.snapshot.documents)
        writes.append(CloudWrite{CloudWrite::Delete, message.path, {}});
    // The room goes last in the list. Three messages make four writes, and an empty room makes
    // one.
    writes.append(CloudWrite{CloudWrite::Delete, roomPath(roomId), {}});
    const QString error = co_await documents->commit(writes);
    co_return ChatOutcome{error};
}

QCoro::Task<void> QuranAIAuth::checkAndEnsureAuthentication()
{
    if (!Cloud::isReady())
        co_return;
    const std::optional<CloudUser> user = ChatManager::currentUser();
    if (!user) {
        co_await loginAnonymously();
        co_return;
    }
    // A user with an account stops here, before the document check.
    if (!user->anonymous)
        co_return;
    const QString path = u"users/"_s + user->uid;
    const CloudDocumentResult read = co_await Cloud::documents()->get(path);
    // A failed read does not prove the document is gone, so it must not lead to a new sign-in.
    // That happens below, after a successful read that found no document.
    if (!read.ok()) {
        qCWarning(lcQuran).noquote() << u"checkAndEnsureAuthentication: "_s + read.error;
        co_return;
    }
    if (!read.document.exists)
        co_await loginAnonymously();
}

QCoro::Task<void> QuranAIAuth::loginAnonymously()
{
    // The app's own anonymous sign-in: the same sign-in and user document.
    co_await SyncService::loginAnonymously();
}
