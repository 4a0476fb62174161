/*
 * Drives the assistant's start page: it loads the suggestions, tracks the question box and its
 * prompt, and runs the asynchronous send. A send checks the text, the endpoint and the network in
 * that order, then authenticates, creates a room, stores the first question and opens the chat.
 * When the opened page closes, _viewWillAppear resets this one. The display state shares one
 * changed() signal, so a step sets its fields first and then emits. After an await the code checks
 * that the object, and in places the screen, still exists before going on.
 */
#include "quran_ai_screen_state.h"
#include "base/log_categories.h"

#include "chat_manager.h"
#include "gemini_manager.h"
#include "core/l10n.h"
#include "core/navigation/app_routes.h"
#include "core/navigation/navigator.h"
#include "core/network_guard.h"
#include "core/prefs.h"
#include "core/remote_config_service.h"
#include "features/tools/tools_kit.h"
#include "quran_ai_kit.h"
#include "quran_ai_routes.h"
#include "platform/cloud/cloud_auth.h"
#include "services/fir_analytics.h"

#include <QDebug>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {
// The path is a function-local static, so all instances share it and an override stays in force
// until setAssetPath is called again; an empty path restores kAsset.
QString &assetPath()
{
    static QString path = QString::fromLatin1(QuranAIScreenState::kAsset);
    return path;
}
} // namespace

QList<QuestionGroup> parseQuestionGroups(const QByteArray &json)
{
    QList<QuestionGroup> groups;
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isArray())
        return groups;
    for (const QJsonValue &element : document.array()) {
        if (!element.isObject())
            continue;
        const QJsonObject object = element.toObject();
        QuestionGroup group;
        group.title = object.value(u"title"_s).toString(); // any other type: empty
        const QJsonValue items = object.value(u"items"_s);
        if (items.isArray()) {
            QStringList texts;
            bool allTexts = true;
            for (const QJsonValue &item : items.toArray()) {
                allTexts = allTexts && item.isString();
                texts.append(item.toString());
            }
            // One item of another type drops the whole list: ["a", 5] leaves the group without
            // questions, although "a" was collected. The group and its title are still kept.
            if (allTexts)
                group.items = texts;
        }
        groups.append(group);
    }
    return groups;
}

int QuestionGroupsModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent asks for the children of a row, and a flat list has to answer zero there.
    return parent.isValid() ? 0 : int(m_groups.size());
}

QVariant QuestionGroupsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_groups.size())
        return {};
    const QuestionGroup &group = m_groups[index.row()];
    if (role == TitleRole)
        return group.title;
    if (role == ItemsRole)
        return group.items;
    return {};
}

QHash<int, QByteArray> QuestionGroupsModel::roleNames() const
{
    return {{TitleRole, "title"}, {ItemsRole, "items"}};
}

void QuestionGroupsModel::setGroups(const QList<QuestionGroup> &groups)
{
    // Equal lists skip the reset, which would make views rebuild their delegates. This happens
    // often, because start() loads the questions directly and again through _viewWillAppear.
    if (groups == m_groups)
        return;
    beginResetModel();
    m_groups = groups;
    endResetModel();
}

QuranAIScreenState::QuranAIScreenState(QObject *parent) : QObject(parent)
{
    connect(&Prefs::instance().themeChanged, &CounterNotifier::changed, this, &QuranAIScreenState::changed);
}

QuranAIScreenState::~QuranAIScreenState() = default;

void QuranAIScreenState::setAssetPath(const QString &path)
{
    assetPath() = path.isEmpty() ? QString::fromLatin1(kAsset) : path;
}

void QuranAIScreenState::setQuestion(const QString &text)
{
    if (text == m_question)
        return;
    m_question = text;
    emit changed();
}

bool QuranAIScreenState::rightAligned()
{
    // The language is read on first use and kept for this object's life, so a later change of the
    // preference shows only in a new instance.
    if (!m_strLang)
        m_strLang = Prefs::instance().getString(u"currentLanguageKey"_s).value_or(QString());
    return *m_strLang == u"ur"_s || *m_strLang == u"ar"_s;
}

void QuranAIScreenState::start()
{
    RemoteConfigService::fetchConfiguration(); // not awaited
    _getQuestionsList();
    // Not awaited; _askQuestion awaits the same call again before it creates a room.
    if (!ChatManager::currentUser())
        QuranAIAuth::checkAndEnsureAuthentication(); // the page is usable at once
    _viewWillAppear();
}

void QuranAIScreenState::_viewWillAppear()
{
    FirAnalytics::logEvent(u"quran_ai_page_visit"_s);
    _getQuestionsList();
    m_labelText.clear();
    m_question.clear();
    m_ready = true;
    if (m_placeholder.isEmpty() && m_question.isEmpty())
        m_placeholder = kPrompt;
    emit changed();
}

void QuranAIScreenState::_getQuestionsList()
{
    Prefs &prefs = Prefs::instance();
    const QString key = QString::fromLatin1(kTemplateKey);
    // A stored copy takes precedence over the asset: after the first load has saved the text, the
    // file is not read again while the preference exists, even if the stored text gives no groups.
    if (const std::optional<QString> stored = prefs.getString(key)) {
        m_groups.setGroups(parseQuestionGroups(stored->toUtf8()));
        return;
    }
    QFile file(assetPath());
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcQuran).noquote() << u"Error loading local JSON data: "_s + file.errorString();
        return;
    }
    const QString text = QString::fromUtf8(file.readAll());
    prefs.setString(key, text);
    m_groups.setGroups(parseQuestionGroups(text.toUtf8()));
}

void QuranAIScreenState::focusChanged(bool focused)
{
    if (focused) {
        if (!m_editing) {
            m_editing = true;
            m_placeholder.clear();
            emit changed();
        }
        return;
    }
    _endEditing();
}

void QuranAIScreenState::_endEditing()
{
    // Makes a repeated call harmless. _askQuestion ends the editing itself and then releases the
    // focus; without this guard, a focus loss arriving later would clear the label text it has
    // just set.
    if (!m_editing)
        return;
    m_editing = false;
    if (m_placeholder.isEmpty() && m_question.isEmpty())
        m_placeholder = kPrompt;
    m_labelText.clear();
    emit changed();
}

void QuranAIScreenState::didSelect(const QString &suggestion)
{
    m_labelText.clear();
    // An empty placeholder lets sendClicked pass even when the box never had the focus.
    m_placeholder.clear();
    m_question = suggestion;
    emit changed();
}

void QuranAIScreenState::sendClicked()
{
    // The visible prompt stands for "nothing entered". During editing the placeholder is empty, so
    // an empty question gets past this test and is caught in _askQuestion instead.
    if (m_placeholder == kPrompt) {
        showQuranAIAlert(m_screen, u"Please enter your question."_s, u"OK"_s);
        return;
    }
    _askQuestion();
}

QString QuranAIScreenState::failure() const
{
    switch (m_failure) {
    case Failure::Offline:
        return L10n::instance().tr(u"No Internet Connection"_s);
    case Failure::NotSetUp:
        return L10n::instance().tr(u"The assistant is not set up in this version of the app."_s);
    case Failure::None:
        break;
    }
    return {};
}

void QuranAIScreenState::retry()
{
    // Ignored unless a failure is showing and no send is running. The retry sends what m_question
    // holds now, not a copy from the failed attempt.
    if (m_failure == Failure::None || m_sending)
        return;
    m_failure = Failure::None;
    emit changed();
    _askQuestion();
}

QCoro::Task<void> QuranAIScreenState::_askQuestion()
{
    QPointer<QuranAIScreenState> self(this);
    _endEditing();
    emit releaseFocus();
    // The local copy keeps the whole send on one text even if the box changes during an await. A
    // question of spaces alone counts as text and passes the empty test below.
    const QString question = m_question; // as typed, not trimmed
    m_labelText = question;
    emit changed();
    if (question.isEmpty()) {
        showQuranAIAlert(m_screen, L10n::instance().tr(u"Please Ask Something"_s));
        co_return;
    }
    // Without an assistant address (a build that sets none) nothing can
    // answer: said at once, before any room is made.
    if (GeminiManager::endpoint().isEmpty()) {
        qCWarning(lcQuran).noquote() << u"QuranAIScreen: no assistant address is set, the question is not sent"_s;
        m_failure = Failure::NotSetUp;
        emit changed();
        co_return;
    }
    // Said by the panel over the suggestions alone, not by a notice too.
    const bool online = co_await NetworkGuard::isOnline();
    // The busy flags are raised only further down, so the exits up to the network test have none
    // to undo.
    if (!self || !shown())
        co_return;
    if (!online) {
        m_failure = Failure::Offline;
        emit changed();
        co_return;
    }
    m_asked = question;
    FirAnalytics::logEvent(u"quran_ai_ask_question"_s);
    m_ready = false;
    m_sending = true;
    emit changed();

    // The room is made only once someone owns it.
    co_await QuranAIAuth::checkAndEnsureAuthentication();
    // Only the object is checked here, not the screen. If the screen goes during these awaits, the
    // room is still made and the question stored; the later check then skips opening the chat.
    if (!self)
        co_return;
    const ChatroomOutcome created = co_await ChatManager::shared().createChatroom();
    if (!self)
        co_return;
    if (!created.ok()) {
        FirAnalytics::logEvent(u"quran_ai_error"_s, {{u"error_reason"_s, created.error}});
        if (shown())
            QuranAIHud::showError(m_screen, created.error);
        qCWarning(lcQuran).noquote() << u"Error creating chatroom: "_s + created.error;
        m_sending = false;
        m_ready = true;
        emit changed();
        co_return;
    }
    FirAnalytics::logEvent(u"quran_ai_chatroom_created"_s);
    const ChatOutcome first = co_await ChatManager::shared().addFirstQuestion(created.room, question);
    if (!self || !shown())
        co_return;
    if (!first.ok()) {
        // Removes a HUD still showing, such as the error box of an earlier attempt. m_question is
        // left as it is, so the same question can be sent again.
        QuranAIHud::dismiss();
        qCWarning(lcQuran).noquote() << u"Failed to add question: "_s + first.error;
        m_sending = false;
        m_ready = true;
        emit changed();
        co_return;
    }
    ChatRoomArgs args;
    args.lastAskedQuestion = question;
    args.lastAskedQuestionNOInsruction = question;
    args.isfromHistroy = false;
    args.chatRoomID = created.room.id;
    args.isAssistance = false;
    args.isAssitacneHistory = u""_s;
    args.assistaceType = u"islam"_s;
    QObject *opened = AppRoutes::instance().open(m_screen, AppRoute::quranAIChat, true, QVariant::fromValue(args));
    // Not awaited, so the busy flags are cleared now and not when the chat closes.
    reappearAfter(opened);
    m_roomId = created.room.id;
    m_ready = true;
    m_sending = false;
    emit changed();
    // The values are passed as parameters because a coroutine copies those into its frame, whereas
    // captures would die with the temporary lambda at the first suspension. It touches no member,
    // so it can finish after the page is gone.
    [](QString roomId, QString question) -> QCoro::Task<void> {
        const ChatOutcome updated = co_await ChatManager::shared().updateLastAssistanceQuery(roomId, question);
        if (!updated.ok())
            qCWarning(lcQuran).noquote() << u"Error == "_s + updated.error;
    }(created.room.id, question);
}

QCoro::Task<void> QuranAIScreenState::reappearAfter(QObject *opened)
{
    QPointer<QuranAIScreenState> self(this);
    co_await untilClosed(opened);
    // Coming back counts as a new visit: the event is logged again, the question is cleared and
    // the suggestions are reloaded.
    if (self && shown())
        _viewWillAppear();
}

void QuranAIScreenState::openHistory()
{
    // The last true is the route's argument, which historyIsFromQuranAi reads as "opened from the
    // assistant".
    reappearAfter(AppRoutes::instance().open(m_screen, AppRoute::quranAIHistory, true, true));
}

void QuranAIScreenState::back()
{
    Navigator::instance().closeScreen(m_screen);
}
