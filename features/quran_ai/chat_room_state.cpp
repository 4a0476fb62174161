/*
 * Drives one chat screen: it takes a typed or routed question, stores it in the current cloud
 * room, sends the conversation to the assistant, then stores and shows the answer. Questions enter
 * through start, send or retry, pass beginAsking's connection check, and end in getAnswer. Three
 * lists run side by side: m_context becomes the prompt, while m_display or m_stored supplies the
 * rows, depending on isReopened. Coroutines that use members after an await hold a QPointer to
 * this object and test it first. Asking closes the input through m_waiting and m_fieldLocked, and
 * unlockInput opens it again.
 */
#include "chat_room_state.h"
#include "base/log_categories.h"

#include "core/l10n.h"
#include "core/navigation/app_routes.h"
#include "core/navigation/navigator.h"
#include "core/network_guard.h"
#include "core/prefs.h"
#include "features/tools/tools_alert.h"
#include "features/tools/tools_kit.h"
#include "gemini_manager.h"
#include "platform/clipboard.h"
#include "platform/cloud/cloud.h"
#include "platform/external_links.h"
#include "quran_ai_kit.h"
#include "services/fir_analytics.h"

#include <QDebug>
#include <QTimer>
#include <QPointer>
#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

ChatRoomState::ChatRoomState(QObject *parent) : QObject(parent)
{
    // Rebuilding for a theme change does not replay an answer's animation: once its key has been
    // handed out, rebuildRows gives that row key 0.
    connect(&Prefs::instance().themeChanged, &CounterNotifier::changed, this, &ChatRoomState::rebuildRows);
}

ChatRoomState::~ChatRoomState() = default;

// start reads these arguments in a deferred call to choose between loading a room and asking, so
// they have to be in place by then.
void ChatRoomState::setRouteArgs(const QVariant &args)
{
    m_args = ChatRoomArgs::from(args);
    emit argsChanged();
}

void ChatRoomState::setFieldText(const QString &text)
{
    if (text == m_fieldText)
        return;
    // A leading space is refused while the field is empty: " a" is dropped, but "a " after "a" is
    // accepted. The signal is sent although the value did not change, because the view already
    // shows the refused text.
    if (m_fieldText.isEmpty() && text.startsWith(QLatin1Char(' '))) {
        emit fieldTextChanged(); // the view goes back to the empty field
        return;
    }
    m_fieldText = text;
    emit fieldTextChanged();
}

void ChatRoomState::setWaiting(bool on)
{
    if (m_waiting == on)
        return;
    m_waiting = on;
    emit inputChanged();
}

// Clears both flags that close the input and signals even if neither was set. Paths that give up
// on a question have to come through here, or the field stays locked.
void ChatRoomState::unlockInput()
{
    m_waiting = false;
    m_fieldLocked = false;
    emit inputChanged();
}

void ChatRoomState::reportTyping(bool typing, bool now)
{
    const auto apply = [this, typing] {
        if (m_typing == typing)
            return;
        m_typing = typing;
        emit inputChanged();
    };
    // The deferred form waits for the next pass of the event loop and is dropped if this object is
    // destroyed first. The comparison happens when apply runs, so it sees the value of that
    // moment.
    if (now)
        apply();
    else
        QTimer::singleShot(0, this, apply);
}

// Lets a row's animation run once. Key 0 marks a row without one and is refused; key 3 is granted
// on the first call and refused on the second, even if the view creates the row again.
bool ChatRoomState::claimAnimation(int key)
{
    if (key <= 0 || m_startedKeys.contains(key))
        return false;
    m_startedKeys.insert(key);
    return true;
}

// Type "x" gives "chat with x assistance". The text is stored as a room's first question and
// compared against in updateLastQuery, so both uses need the same wording.
QString ChatRoomState::assistancePlaceholder() const
{
    return u"chat with "_s + m_args.assistaceType + u" assistance"_s;
}

bool ChatRoomState::isInstruction(const QString &text) const
{
    return text == kQuranInstruction || text == kIslamInstruction;
}

void ChatRoomState::removeInstructionTexts()
{
    // m_context is left alone on purpose of the prompt: the assistant still receives the
    // instruction, while the rows no longer show it. Row indexes shift after a removal, so the
    // rows need rebuilding before they are used again.
    m_display.removeIf([this](const Message &m) { return isInstruction(m.text); });
    m_stored.removeIf([this](const MessageHistory &h) { return isInstruction(h.message); });
}

void ChatRoomState::alert(const QString &message)
{
    showQuranAIAlert(m_screen, message); // not awaited
}

QString ChatRoomState::failure() const
{
    switch (m_failure) {
    case Failure::Offline:
        return L10n::instance().tr(u"No Internet Connection"_s);
    case Failure::NotSetUp:
        return L10n::instance().tr(u"The assistant is not set up in this version of the app."_s);
    // The assistant's own error text is shown untranslated, unlike the two fixed messages above.
    case Failure::Answer:
        return m_failureError;
    case Failure::None:
        break;
    }
    return {};
}

void ChatRoomState::setFailure(Failure failure, const QString &error)
{
    // Kind and text are both compared, so a second answer failure with a different error still
    // notifies the view.
    if (m_failure == failure && m_failureError == error)
        return;
    m_failure = failure;
    m_failureError = error;
    emit failureChanged();
}

// On false it has already set the failure to show, unless this object was destroyed meanwhile.
// Callers therefore test their own pointer before they react to the result.
QCoro::Task<bool> ChatRoomState::canReachAssistant()
{
    QPointer<ChatRoomState> self(this);
    // Without an assistant address (a build that sets none) nothing can
    // answer: said at once, before anything is stored.
    if (GeminiManager::endpoint().isEmpty()) {
        qCWarning(lcQuran).noquote() << u"ChatRoomScreen: no assistant address is set, the message is not sent"_s;
        setFailure(Failure::NotSetUp);
        co_return false;
    }
    // Said by the panel over the conversation alone, not by a notice too.
    const bool online = co_await NetworkGuard::isOnline();
    if (!self)
        co_return false;
    if (!online) {
        setFailure(Failure::Offline);
        co_return false;
    }
    co_return true;
}

void ChatRoomState::retry()
{
    // While a request is out, a second retry would ask twice, so it is ignored.
    if (m_failure == Failure::None || m_waiting)
        return;
    setFailure(Failure::None);
    QuranAIHud::dismiss();
    // m_unsent tells how far the failed attempt came. If the connection check stopped question
    // "Q", it holds "Q" and the whole ask runs again. If the question got past that check, it is
    // empty and only the answer is requested, so the question is not stored a second time. It is
    // taken out here because beginAsking clears the member.
    const QString unsent = std::exchange(m_unsent, QString());
    m_fieldLocked = true;
    emit inputChanged();
    if (unsent.isEmpty()) {
        // Set before getAnswer, which can fail and unlock the input without suspending; the other
        // order would leave the waiting state on.
        setWaiting(true);
        getAnswer();
    } else if (isReopened()) {
        askInReopenedRoom(unsent);
    } else {
        askInNewRoom(unsent);
    }
}

// Builds the rows afresh from the list that isReopened selects; a row's index is its position in
// that list, which rowText relies on.
void ChatRoomState::rebuildRows()
{
    QList<ChatRowData> rows;
    const auto add = [&](int index, bool isUser, const QString &text) {
        ChatRowData row{index, isUser, text, 0};
        // The newest answer gets a fresh key once. With m_newestAnswer at 3 and the counter at 4,
        // row 3 gets key 5; the next rebuild gives it 0.
        if (!isUser && m_newestAnswer == index && !m_newestAnimated) {
            row.animationKey = ++m_animationCounter;
            m_newestAnimated = true;
        }
        rows.append(row);
    };
    if (isReopened()) {
        for (qsizetype i = 0; i < m_stored.size(); ++i)
            add(int(i), m_stored[i].senderType == u"user"_s, m_stored[i].message);
    } else {
        for (qsizetype i = 0; i < m_display.size(); ++i)
            add(int(i), m_display[i].role == MessageRole::user, m_display[i].text);
    }
    m_rows.setRows(std::move(rows));
}

// Must choose the same list as rebuildRows, or an index from the view would point at another
// message. An index out of range gives an empty string, which copy and share then pass on.
QString ChatRoomState::rowText(int index) const
{
    if (isReopened())
        return index >= 0 && index < m_stored.size() ? m_stored[index].message : QString();
    return index >= 0 && index < m_display.size() ? m_display[index].text : QString();
}

void ChatRoomState::copy(int index)
{
    Clipboard::instance().setText(rowText(index));
    QuranAIHud::toast(m_screen);
}

void ChatRoomState::share(int index)
{
    ShareSheet::instance().share(rowText(index), {});
}

void ChatRoomState::start()
{
    if (m_started)
        return;
    m_started = true;
    QPointer<ChatRoomState> self(this);
    // The work is put off to the next pass of the event loop, and dropped if this object is
    // destroyed before that.
    QTimer::singleShot(0, this, [this] {
        if (!shown())
            return;
        const bool newRoom = !m_args.isfromHistroy;
        // With an empty field this does not ask anything: it alerts if no opening question came
        // along, then unlocks the input. The opening question itself is asked further down.
        if (newRoom && !m_args.isAssistance)
            send();
        FirAnalytics::logEvent(u"quran_chat_page_visit"_s);
        // A room from the history is loaded and nothing is asked.
        if (!newRoom) {
            fetchRoom();
            return;
        }
        if (m_args.isAssistance) {
            // Assistance mode: the opening question, when there is one, is
            // asked like a typed one (the room is made first when missing).
            if (!m_args.lastAskedQuestion.isEmpty()) {
                m_fieldLocked = true;
                askInNewRoom(m_args.lastAskedQuestion);
            }
            return;
        }
        // Without a question there is nothing to ask: the alert above is all.
        if (m_args.lastAskedQuestionNOInsruction.isEmpty())
            return;
        QTimer::singleShot(0, this, [this] {
            // The opening question goes straight into the display and the prompt. No m_stored row
            // is made and nothing is written to the cloud for it here; getAnswer still stores the
            // answer.
            const Message turn{MessageRole::user, m_args.lastAskedQuestionNOInsruction};
            m_display.append(turn);
            m_context.append(turn);
            rebuildRows();
            emit scrollToEnd(true);
            getAnswer();
            setWaiting(true);
        });
    });
}

void ChatRoomState::send()
{
    emit hideKeyboard();
    // Locked before anything else. Each way out below has to unlock again or hand over to an ask
    // that does.
    m_fieldLocked = true;
    emit inputChanged();
    const QString text = m_fieldText;
    // Kept for updateLastQuery, which writes it to the room after the question is stored. An empty
    // field leaves the earlier question in place.
    if (!text.isEmpty())
        m_args.lastAskedQuestion = text;
    if (!m_args.isfromHistroy && text.isEmpty() && m_args.lastAskedQuestion.isEmpty())
        alert(u"Please Ask the Question"_s);
    if (isReopened()) {
        if (text.isEmpty()) {
            alert(u"Please Ask The Question"_s);
            unlockInput();
        } else {
            askInReopenedRoom(m_args.lastAskedQuestion);
        }
        return;
    }
    if (text.isEmpty()) {
        unlockInput();
        return;
    }
    m_args.lastAskedQuestion = text;
    askInNewRoom(text);
}

// Chooses one of four store methods from the side that speaks and the assistance mode. It returns
// their task directly; they take the text by value, so the reference need not outlive this call.
QCoro::Task<ChatOutcome> ChatRoomState::storeTurn(Chatroom room, const QString &text, bool question) const
{
    ChatManager &store = ChatManager::shared();
    if (question)
        return m_args.isAssistance ? store.addQuestionAssistance(room, text) : store.addQuestion(room, text);
    return m_args.isAssistance ? store.addMessageAssistance(room, text) : store.addMessage(room, text);
}

QCoro::Task<bool> ChatRoomState::ensureAssistanceRoom()
{
    // Plain chats and assistance chats that already have a room pass straight through. A plain
    // chat without a room also gets true, and askInNewRoom catches that by testing the id
    // afterwards.
    if (!m_args.isAssistance || !m_args.chatRoomID.isEmpty())
        co_return true;
    QPointer<ChatRoomState> self(this);
    // createChatroom also makes the room current, which the later getCurrentChatroom calls depend
    // on.
    const ChatroomOutcome created = co_await ChatManager::shared().createChatroom();
    if (!self)
        co_return false;
    if (!created.ok()) {
        qCWarning(lcQuran).noquote() << u"Error creating chatroom: "_s + created.error;
        co_return false;
    }
    const QString placeholder = assistancePlaceholder();
    const QString type = m_args.assistaceType;
    const ChatOutcome first = co_await ChatManager::shared().addFirstQuestionAssistance(created.room, placeholder, type);
    if (!self)
        co_return false;
    if (!first.ok()) {
        qCWarning(lcQuran).noquote() << u"Failed to add question: "_s + first.error;
        co_return false;
    }
    // Set after the room's first question is stored. If an earlier step fails the id stays empty,
    // so the next attempt creates another room.
    m_args.chatRoomID = created.room.id;
    const ChatOutcome updated =
        co_await ChatManager::shared().updateLastAssistanceQuery(created.room.id, placeholder);
    // The room is usable without this field, so a failure is logged and the ask goes on. No member
    // is touched after the await; callers test their own pointer.
    if (!updated.ok())
        qCWarning(lcQuran).noquote() << u"error While  Adding Question "_s + updated.error;
    co_return true;
}

// Common opening of both ask paths: clears the previous failure, shows waiting, then checks the
// connection. False can also mean that this object is gone, so callers test their pointer first.
QCoro::Task<bool> ChatRoomState::beginAsking(QString question)
{
    QPointer<ChatRoomState> self(this);
    setFailure(Failure::None);
    m_unsent.clear();
    setWaiting(true);
    const bool reachable = co_await canReachAssistant();
    if (!self)
        co_return false;
    if (!reachable) {
        // Nothing has been displayed or stored yet, so retry can run the complete ask again with
        // this text.
        m_unsent = question; // still in the field as typed
        unlockInput();
    }
    co_return reachable;
}

QCoro::Task<void> ChatRoomState::askInNewRoom(QString question)
{
    QPointer<ChatRoomState> self(this);
    const bool asking = co_await beginAsking(question);
    if (!self || !asking)
        co_return;
    const Message turn{MessageRole::user, question};
    // Added after the connection check, so a question that failed offline and is retried does not
    // appear twice.
    m_display.append(turn);
    m_context.append(turn);
    // Made now to record the time of asking. In assistance mode the room may not exist yet, so the
    // room id is filled in on the copy below.
    const MessageHistory row{m_args.chatRoomID, QDateTime::currentDateTime(), question, u"user"_s, {}, {}};
    // Tells getAnswer to add the answer to m_stored as well.
    m_keepsRows = true;
    FirAnalytics::logEvent(u"quran_ai_ask_question"_s);
    const bool roomReady = co_await ensureAssistanceRoom();
    if (!self)
        co_return;
    if (!roomReady) {
        unlockInput();
        co_return;
    }
    if (m_args.chatRoomID.isEmpty()) {
        alert(u"CHATROOM ID NOT FOUND"_s);
        unlockInput();
        co_return;
    }
    MessageHistory stored = row;
    stored.roomId = m_args.chatRoomID;
    m_stored.append(stored);
    rebuildRows();
    emit scrollToEnd(true);
    // The target is the current room from the preferences, loaded afresh, not m_args.chatRoomID.
    // If it cannot be loaded, the assistant is not asked.
    const ChatroomOutcome current = co_await ChatManager::shared().getCurrentChatroom();
    if (!self)
        co_return;
    if (!current.ok()) {
        qCWarning(lcQuran).noquote() << u"Failed to retrieve current chatroom: "_s + current.error;
        unlockInput();
        co_return;
    }
    const ChatOutcome added = co_await storeTurn(current.room, question, true);
    if (!self)
        co_return;
    if (!added.ok()) {
        qCWarning(lcQuran).noquote() << u"Failed to add question: "_s + added.error;
        unlockInput();
        co_return;
    }
    m_newestAnimated = false;
    // True skips a second connection check, since beginAsking just made one. The call is not
    // awaited, so updateLastQuery starts while the reply is still out.
    getAnswer(true);
    updateLastQuery();
}

QCoro::Task<void> ChatRoomState::askInReopenedRoom(QString question)
{
    QPointer<ChatRoomState> self(this);
    if (question.isEmpty()) {
        alert(L10n::instance().tr(u"Please Ask Something"_s));
        co_return;
    }
    const bool asking = co_await beginAsking(question);
    if (!self || !asking)
        co_return;
    FirAnalytics::logEvent(u"quran_ai_ask_question"_s);
    // Read after the connection check: text present in the field wins, and the question passed in
    // is used when the field is empty.
    const QString asked = m_fieldText.isEmpty() ? question : m_fieldText;
    const ChatroomOutcome current = co_await ChatManager::shared().getCurrentChatroom();
    if (!self)
        co_return;
    if (!current.ok()) {
        qCWarning(lcQuran).noquote() << u"Failed to retrieve current chatroom: "_s + current.error;
        unlockInput();
        co_return;
    }
    const Message turn{MessageRole::user, asked};
    m_display.append(turn);
    m_stored.append(MessageHistory{m_args.chatRoomID, QDateTime::currentDateTime(), question, u"user"_s, {}, {}});
    m_keepsRows = true;
    rebuildRows();
    emit scrollToEnd(true);
    const ChatOutcome added = co_await storeTurn(current.room, asked, true);
    if (!self)
        co_return;
    if (!added.ok()) {
        qCWarning(lcQuran).noquote() << u"Failed to add question: "_s + added.error;
        unlockInput();
        co_return;
    }
    // Has to start before getAnswer, which clears the field: updateLastQuery may fall back on
    // m_fieldText and reads it before it first suspends.
    updateLastQuery();
    if (!shown())
        co_return;
    // The turn joins the prompt after the room has stored it, so a failed store leaves m_context
    // without it.
    m_context.append(turn);
    removeInstructionTexts();
    m_newestAnimated = false;
    getAnswer(true);
}

// Sends the whole conversation, then adds the reply to the lists, stores it and shows it. Callers
// do not await it, so failures are reported here through the failure panel, an alert, an error
// notice or the log.
QCoro::Task<void> ChatRoomState::getAnswer(bool reachable)
{
    QPointer<ChatRoomState> self(this);
    m_newestAnimated = false;
    if (!reachable) {
        reachable = co_await canReachAssistant();
        if (!self)
            co_return;
    }
    if (!reachable) {
        QuranAIHud::dismiss();
        unlockInput();
        co_return;
    }
    // Built from m_context, so the question has to be appended there before this call.
    const QString prompt = conversationPrompt(m_context);
    auto request = GeminiManager::shared().sendMessage(prompt);
    // Cleared between making the request and awaiting it, so the field is already empty while the
    // reply is out.
    setFieldText(QString());
    const GeminiReply reply = co_await std::move(request);
    if (!self || !shown())
        co_return;
    if (!reply.ok()) {
        qCWarning(lcQuran).noquote() << u"Error calling OpenAI GPT API: "_s + reply.error;
        QuranAIHud::dismiss();
        // Unlocked before the failure is set, because retry refuses to run while m_waiting is on.
        unlockInput();
        // The panel over the conversation says why, with "Try Again".
        if (reply.networkFailure())
            setFailure(Failure::Offline);
        else
            setFailure(Failure::Answer, reply.error);
        FirAnalytics::logEvent(u"quran_ai_error"_s, {{u"error_reason"_s, reply.error}});
        co_return;
    }
    // The input stays closed while the answer is being stored; unlockInput below ends that.
    setWaiting(true);
    const QString answer = *reply.text;
    const Message turn{MessageRole::ai, answer};
    m_display.append(turn);
    m_context.append(turn);
    emit scrollToEnd(true);
    if (m_keepsRows) {
        if (m_args.chatRoomID.isEmpty()) {
            alert(u"CHATROOM ID NOT FOUND"_s);
            unlockInput();
            co_return;
        }
        m_stored.append(MessageHistory{m_args.chatRoomID, QDateTime::currentDateTime(), answer, u"assistant"_s, {}, {}});
        FirAnalytics::logEvent(u"quran_ai_response_received"_s);
    }
    // Searching from the end finds the turn just appended even if an earlier answer had the same
    // text. In a list of four it gives 3.
    m_newestAnswer = m_display.lastIndexOf(turn);
    const ChatroomOutcome current = co_await ChatManager::shared().getCurrentChatroom();
    if (!self)
        co_return;
    if (!current.ok()) {
        qCWarning(lcQuran).noquote() << u"Failed to retrieve current chatroom: "_s + current.error;
        unlockInput();
        co_return;
    }
    const ChatOutcome added = co_await storeTurn(current.room, answer, false);
    if (!self)
        co_return;
    if (!added.ok()) {
        qCWarning(lcQuran).noquote() << u"Failed to add question: "_s + added.error;
        QuranAIHud::dismiss();
        unlockInput();
        QuranAIHud::showError(m_screen, added.error);
        co_return;
    }
    unlockInput();
    // This rebuild puts the answer into the rows and hands out its animation key, which is why
    // m_newestAnswer must be set before it.
    rebuildRows();
    QuranAIHud::dismiss();
}

// Records the last question on the room document. Callers do not await it, and a failure is logged
// without disturbing the conversation.
QCoro::Task<void> ChatRoomState::updateLastQuery()
{
    QString text = m_args.lastAskedQuestion;
    // In a reopened room the placeholder says nothing about what was asked, so the field's text is
    // used; if that is empty, nothing is written.
    if (isReopened() && text == assistancePlaceholder())
        text = m_fieldText;
    if (text.isEmpty())
        co_return;
    // An instruction text is replaced by the placeholder, so it is not stored as the room's last
    // question.
    if (isInstruction(text))
        text = assistancePlaceholder();
    if (m_args.chatRoomID.isNull())
        co_return;
    const ChatOutcome updated = co_await ChatManager::shared().updateLastAssistanceQuery(m_args.chatRoomID, text);
    if (!updated.ok())
        qCWarning(lcQuran).noquote() << u"error While  Adding Question "_s + updated.error;
}

QCoro::Task<void> ChatRoomState::fetchRoom()
{
    QPointer<ChatRoomState> self(this);
    // The store may be replaced (a backend switch) while a call is out.
    const QPointer<CloudDocuments> documents = Cloud::isReady() ? Cloud::documents() : nullptr;
    if (!documents) {
        qCWarning(lcQuran).noquote() << u"Error getting documents: unavailable"_s;
        co_return;
    }
    const QString roomId = m_args.chatRoomID;
    const QString path = ChatManager::roomPath(roomId);
    const CloudDocumentResult room = co_await documents->get(path);
    if (!self)
        co_return;
    if (!room.ok()) {
        qCWarning(lcQuran).noquote() << u"Error getting documents: "_s + room.error;
        co_return;
    }
    // A missing room ends the load here, before its messages are queried.
    if (!room.document.exists) {
        qCWarning(lcQuran).noquote() << "Chatroom document not found";
        co_return;
    }
    if (!documents)
        co_return;
    const CloudQuery ofRoom{ChatManager::_messagesOf(roomId), {}};
    const CloudQueryResult messages = co_await documents->query(ofRoom);
    if (!self)
        co_return;
    if (!messages.ok()) {
        qCWarning(lcQuran).noquote() << u"Error getting documents: "_s + messages.error;
        co_return;
    }
    // Cleared after both reads have succeeded, so a failed load leaves the lists as they were.
    m_stored.clear();
    m_context.clear();
    QList<MessageHistory> read;
    // A missing field or one of another type gives an empty string; a number, for instance, is not
    // converted to text.
    const auto text = [](const QVariantMap &data, const char *field) {
        const QVariant value = data.value(QString::fromLatin1(field));
        return value.metaType().id() == QMetaType::QString ? value.toString() : QString();
    };
    for (const CloudDocumentSnapshot &doc : messages.snapshot.documents) {
        // A message without a readable date is given the present time, so it normally sorts to the
        // end. Messages dated 10:00, undated and 09:00 come out as 09:00, 10:00, undated.
        const QDateTime date = localDateOf(doc.data.value(u"date"_s)).value_or(QDateTime::currentDateTime());
        read.append(MessageHistory{roomId, date, text(doc.data, "message"), text(doc.data, "sender_type"),
                                   text(doc.data, "lasAssistantQuery"), {}});
        m_keepsRows = true;
    }
    // The stable sort keeps messages with equal dates in the order the query returned them.
    std::stable_sort(read.begin(), read.end(),
                     [](const MessageHistory &a, const MessageHistory &b) { return a.date < b.date; });
    m_display.clear();
    for (const MessageHistory &row : read) {
        m_stored.append(row);
        // A sender other than "user", including an empty one, counts as the assistant, matching
        // the test in rebuildRows.
        const Message turn{row.senderType == u"user"_s ? MessageRole::user : MessageRole::ai, row.message};
        m_context.append(turn);
        m_display.append(turn);
    }
    // Runs after m_context is filled, so the prompt of a reopened room keeps its instruction while
    // the rows lose it.
    removeInstructionTexts();
    rebuildRows();
    emit scrollToEnd(true);
}

void ChatRoomState::back()
{
    // These rooms close without asking; a new conversation goes through confirmExit first.
    if (isReopened() || m_args.isfromHistroy) {
        Navigator::instance().closeScreen(m_screen);
        return;
    }
    confirmExit();
}

QCoro::Task<void> ChatRoomState::confirmExit()
{
    QPointer<ChatRoomState> self(this);
    const L10n &l10n = L10n::instance();
    const QStringList buttons{u"Cancel"_s, l10n.tr(u"Exit"_s)};
    const QString title = l10n.tr(u"Are you sure you want to exit?"_s);
    const QString message = l10n.tr(
        u"If you continue, this conversation will be closed. However, you can still view and revisit it anytime in the History tab."_s);
    const int chosen = co_await showToolsAlert(m_screen, buttons, title, 0, message);
    // 1 is the position of Exit in the button list, so the order of the buttons must not change
    // without this test. Any other result leaves the screen open.
    if (self && chosen == 1)
        Navigator::instance().closeScreen(m_screen);
}

void ChatRoomState::openHistory()
{
    historyFlow();
}

QCoro::Task<void> ChatRoomState::historyFlow()
{
    QPointer<ChatRoomState> self(this);
    // Waits until the history screen is closed, then counts the return to the chat as another page
    // visit, provided this object still exists.
    co_await untilClosed(AppRoutes::instance().open(m_screen, AppRoute::quranAIHistory, true, false));
    if (self)
        FirAnalytics::logEvent(u"quran_chat_page_visit"_s);
}
