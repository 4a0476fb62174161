/*
 * Keeps the list of the user's chat rooms live and lets rooms be reopened or deleted. start looks
 * up the user and observe attaches a cloud listener, whose snapshots applyHistorySnapshot merges
 * into m_all. redraw then copies m_all without the ids in m_hidden into the model the view reads,
 * so a change to either needs a redraw to become visible. The screen must be set before the
 * deferred part of start runs, because that part and the listener callback do nothing without it.
 */
#include "history_state.h"
#include "base/log_categories.h"

#include "chat_manager.h"
#include "core/navigation/app_routes.h"
#include "core/navigation/navigator.h"
#include "core/prefs.h"
#include "features/tools/tools_kit.h"
#include "platform/cloud/cloud.h"
#include "quran_ai_kit.h"
#include "quran_ai_routes.h"
#include "services/fir_analytics.h"

#include <QDebug>
#include <QLocale>
#include <QTimer>
#include <algorithm>

using namespace Qt::StringLiterals;

int HistoryRowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant HistoryRowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const MessageHistory &row = m_rows[index.row()];
    switch (role) {
    case RoomIdRole:
        return row.roomId;
    case DateTextRole:
        return historyDateText(row.lastSyncDate);
    case LastQueryRole:
        return row.lastQuery;
    default:
        return {};
    }
}

QHash<int, QByteArray> HistoryRowsModel::roleNames() const
{
    return {{RoomIdRole, "roomId"}, {DateTextRole, "dateText"}, {LastQueryRole, "lastQuery"}};
}

// A full reset, so views build their rows again; this is what lets redraw refresh the list after a
// theme change.
void HistoryRowsModel::setRows(const QList<MessageHistory> &rows)
{
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

QString historyDateText(const QDateTime &date)
{
    static const QLocale english(u"en_US"_s); // made once, kept
    return english.toString(date, u"MMMM d, yyyy | h:mm AP"_s);
}

// A text field that is absent or of another type reads as empty, and a date that is not a
// timestamp reads as the current time. An empty last query is let through here because
// applyHistorySnapshot drops such rows itself.
static std::optional<MessageHistory> rowOf(const CloudDocumentSnapshot &doc)
{
    const auto text = [&doc](const char *field) {
        const QVariant value = doc.data.value(QString::fromLatin1(field));
        return value.metaType().id() == QMetaType::QString ? value.toString() : QString();
    };
    const auto date = [&doc](const char *field) {
        return localDateOf(doc.data.value(QString::fromLatin1(field))).value_or(QDateTime::currentDateTime());
    };
    // The values are matched to MessageHistory by position, so this order must follow the order of
    // its fields.
    MessageHistory row{text("chat_room_id"), date("date"), text("message"), text("sender_type"),
                       text("lasAssistantQuery"), date("lastSyncDate")};
    if (row.senderType.isEmpty() || text("sender_uuid").isEmpty() || row.roomId.isEmpty() || row.message.isEmpty()) {
        qCWarning(lcQuran).noquote() << "Mandatory fields are missing, skipping this document.";
        return std::nullopt;
    }
    return row;
}

// Rows are matched by comparing the document id with roomId, which comes from the chat_room_id
// field, so the two have to be equal for a change or removal to take effect.
bool applyHistorySnapshot(QList<MessageHistory> &rows, const CloudQuerySnapshot &snapshot)
{
    if (snapshot.documents.isEmpty())
        return false;
    // Searches anew for each change, since an append or erase may invalidate earlier iterators.
    const auto firstOf = [&rows](const QString &id) {
        return std::find_if(rows.begin(), rows.end(), [&id](const MessageHistory &r) { return r.roomId == id; });
    };
    for (const CloudDocumentChange &change : snapshot.changes) {
        if (change.type == CloudDocumentChange::Removed) {
            if (const auto at = firstOf(change.document.id); at != rows.end())
                rows.erase(at);
            continue;
        }
        // A changed document that lacks a mandatory field is skipped and its previous row stays.
        const std::optional<MessageHistory> row = rowOf(change.document);
        if (!row)
            continue;
        if (change.type == CloudDocumentChange::Added) {
            rows.append(*row);
        } else if (const auto at = firstOf(change.document.id); at != rows.end()) {
            *at = *row;
        }
    }
    rows.removeIf([](const MessageHistory &r) { return r.lastQuery.isEmpty(); });
    // Stable, so rooms with equal sync dates keep their relative order and do not swap places
    // between snapshots.
    std::stable_sort(rows.begin(), rows.end(), [](const MessageHistory &a, const MessageHistory &b) {
        return a.lastSyncDate > b.lastSyncDate;
    });
    return true;
}

HistoryState::HistoryState(QObject *parent) : QObject(parent)
{
    connect(&Prefs::instance().themeChanged, &CounterNotifier::changed, this, &HistoryState::redraw);
}

// Releases the listener while the lists its callback uses through a raw this still exist. The HUD
// belongs to the whole process and would otherwise stay up after this object is gone.
HistoryState::~HistoryState()
{
    m_listener.reset();
    QuranAIHud::dismiss();
}

void HistoryState::setRouteArgs(const QVariant &args)
{
    m_isFromQuranAi = historyIsFromQuranAi(args);
    emit routeArgsChanged();
}

// Filtering here instead of erasing from m_all means a snapshot that still contains a room being
// deleted does not bring it back into view.
void HistoryState::redraw()
{
    QList<MessageHistory> visible = m_all;
    visible.removeIf([this](const MessageHistory &r) { return m_hidden.contains(r.roomId); });
    m_rows.setRows(visible);
}

// Runs once per object. The zero timer defers the work to the event loop, and passing this as its
// context cancels it if the object is destroyed first; the screen can also go in between, so it is
// checked again.
void HistoryState::start()
{
    if (m_started)
        return;
    m_started = true;
    QTimer::singleShot(0, this, [this] {
        if (!shown())
            return;
        const std::optional<CloudUser> user = ChatManager::currentUser();
        if (!user)
            qCInfo(lcQuran).noquote() << "ERROR: HistoryVC - No authenticated user found.";
        else
            observe(user->uid);
        FirAnalytics::logEvent(u"quran_history_page_visit"_s);
    });
}

// Shows the HUD until the first result arrives. m_all is emptied first because Added changes are
// appended without a search for duplicates.
void HistoryState::observe(const QString &uid)
{
    CloudDocuments *documents = Cloud::documents();
    if (!documents)
        return;
    QuranAIHud::show(m_screen);
    m_all.clear();
    redraw();
    const CloudQuery query{QString::fromLatin1(ChatManager::kRooms), {{u"sender_uuid"_s, uid}}};
    m_listener = documents->listen(query, [this](const CloudQueryResult &result) {
        if (!shown())
            return;
        // An error leaves m_all untouched, so rooms already listed stay on screen.
        if (!result.ok()) {
            qCWarning(lcQuran).noquote() << u"Error fetching messages: "_s + result.error;
            QuranAIHud::dismiss();
            return;
        }
        if (!applyHistorySnapshot(m_all, result.snapshot)) {
            qCWarning(lcQuran).noquote() << "No messages available";
            QuranAIHud::showError(m_screen, u"No messages available"_s);
            redraw();
            return;
        }
        QuranAIHud::dismiss();
        redraw();
    });
}

// The row counts visible rooms, not m_all: with A, B, C stored and B hidden, row 1 is C.
void HistoryState::open(int row)
{
    if (row < 0 || row >= m_rows.rows().size())
        return;
    reopen(m_rows.rows().at(row).roomId);
}

// Takes the id by value because the rows can be replaced while the chat is open. The current room
// is stored before the screen opens, so code run by the opening already reads the new one.
QCoro::Task<void> HistoryState::reopen(QString roomId)
{
    QPointer<HistoryState> self(this);
    Prefs::instance().setString(QString::fromLatin1(ChatManager::kCurrentRoomKey), roomId);
    ChatRoomArgs args;
    args.isfromHistroy = true;
    args.chatRoomID = roomId;
    args.isAssistance = false;
    // ChatRoomState::isReopened tests for exactly this "1", and isfromHistroy above hides that
    // screen's history button.
    args.isAssitacneHistory = u"1"_s;
    args.assistaceType = u"islam"_s;
    QObject *opened = AppRoutes::instance().open(m_screen, AppRoute::quranAIChat, false, QVariant::fromValue(args));
    co_await untilClosed(opened);
    // The state may have been destroyed during the wait, so self is tested before shown touches a
    // member. Coming back counts as another page visit.
    if (self && shown())
        FirAnalytics::logEvent(u"quran_history_page_visit"_s);
}

void HistoryState::remove(const QString &roomId)
{
    m_hidden.insert(roomId); // gone from the list before the store answers
    redraw();
    deleteRoom(roomId);
}

// The deletion goes on even if the history is closed meanwhile; after the wait, members are
// reached only when self is still set.
QCoro::Task<void> HistoryState::deleteRoom(QString roomId)
{
    QPointer<HistoryState> self(this);
    const ChatOutcome deleted = co_await ChatManager::shared().deleteChatroom(roomId);
    if (!deleted.ok()) {
        qCWarning(lcQuran).noquote() << u"Error removing document: "_s + deleted.error;
        co_return;
    }
    qCInfo(lcQuran).noquote() << "Document successfully removed!";
    if (self)
        redraw();
}

void HistoryState::back()
{
    Navigator::instance().closeScreen(m_screen);
}
