// The assistant's screens headless, on the embedded cloud and the recorded
// proxy: the start page and its suggestions, a new room asking and typing
// the answer, follow-up questions, a reopened room, copy and share, and the
// history with its dates and deletion.
#include "fakes/test_main.h"
#include "fakes/fake_location_provider.h"
#include "fakes/fake_clipboard.h"
#include "fakes/fake_cloud.h"
#include "fakes/fake_host_channels.h"
#include "fakes/fixture_server.h"
#include "fakes/log_capture.h"
#include "fakes/quick_support.h"
#include "fakes/test_support.h"
#include "features/app_settings/settings_fakes.h"

#include "app/app_root.h"
#include "core/l10n.h"
#include "core/navigation/app_routes.h"
#include "core/navigation/navigator.h"
#include "core/network_guard.h"
#include "core/prefs.h"
#include "features/quran_ai/chat_manager.h"
#include "features/quran_ai/chat_room_state.h"
#include "features/quran_ai/gemini_manager.h"
#include "features/quran_ai/history_state.h"
#include "features/quran_ai/quran_ai_kit.h"
#include "features/quran_ai/quran_ai_screen_state.h"
#include "platform/address_settings.h"
#include "platform/cloud/cloud.h"
#include "platform/cloud/cloud_backend.h"
#include "platform/cloud/cloud_value.h"

#include <QDir>
#include <QFile>
#include <QQuickView>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
// The answer the tests expect for the first suggestion, with its "ai: " prefix. The bubble shows
// it without the prefix, while storage, copy, share and the next prompt use it raw, so both forms
// are derived from this one constant.
const QString kAnswer =
    u"ai: Surah Al-Fatiha is a prayer for guidance: it praises Allah, the Lord of all the worlds, the Most "
    u"Merciful, the Master of the Day of Judgement, and asks Him to guide us on the straight path. 🤲 الحمد لله رب العالمين"_s;

// Reads the prompt back out of a recorded request body. A body that is not JSON, or lacks one of
// these steps, gives an empty string and so fails the caller's comparison.
QString promptOf(const QByteArray &body)
{
    return QJsonDocument::fromJson(body)["contents"][0]["parts"][0]["text"].toString();
}

// Asks the cloud for the room's stored messages and waits for the result, running the event loop
// meanwhile. Inside a waitUntil() condition it is repeated until the stored state is the expected
// one.
QList<CloudDocumentSnapshot> messagesOf(const QString &roomId)
{
    return QCoro::waitFor(Cloud::documents()->query(CloudQuery{ChatManager::_messagesOf(roomId), {}}))
        .snapshot.documents;
}
} // namespace

// Each test runs the real root app in a window, with the fakes of init() behind it. The tests
// drive it by taps or by calling the state object of a page, then check three sides: what is
// shown, what the server received and what the cloud stored.
class TestQuranAIScreens : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_data = std::make_unique<TestDataDir>();
        m_host = std::make_unique<FakeHostChannels>();
        m_host->answer(u"sumavel/widgets"_s, u"setThemeColor"_s, true);
        m_host->answer(u"sumavel/widgets"_s, u"updateLocation"_s, true);
        m_analytics = std::make_unique<RecordingAnalytics>();
        m_clipboard = std::make_unique<FakeClipboard>();
        // Location access granted: the dashboard's location alert covers the window otherwise.
        m_location = std::make_unique<FakeLocationProvider>();
        // The answer to "is there a network" is fixed to yes, so the tests do not depend on the
        // machine's own connection. Tests that need to be offline set their own check before they
        // open a page.
        NetworkGuard::setCheck([]() -> QCoro::Task<bool> { co_return true; });
        m_cloud = std::make_unique<TestCloud>();
        QVERIFY(m_cloud->ok());
        m_server = std::make_unique<FixtureServer>(FixtureServer::defaultRoot());
        QVERIFY(m_server->listen());
        AddressSettings::setOverride(QString::fromLatin1(AddressSettings::kAssistantUrl), m_server->baseUrl());
    }
    void cleanup()
    {
        // The window goes first, because its pages still use the cloud, the server and the other
        // fakes. The data directory goes last.
        releaseView(m_view);
        QuranAIHud::dismiss();
        NetworkGuard::dismiss();
        // A test's own check may hold a reference to a local variable of that test, which is gone
        // by now, so it must not stay installed.
        NetworkGuard::setCheck({});
        AddressSettings::clearOverrides();
        m_server.reset();
        m_cloud.reset();
        m_clipboard.reset();
        m_location.reset();
        m_analytics.reset();
        m_host.reset();
        m_data.reset();
    }

    void startPageStoresItsSuggestionsOnce()
    {
        open(AppRoute::quranAI, {});
        QuranAIScreenState *page = startPage();
        QVERIFY(page);
        QFile asset(u":/assets/data/Questions.json"_s);
        QVERIFY(asset.open(QIODevice::ReadOnly));
        const QByteArray text = asset.readAll();
        // The first opening copies the asset into the preferences unchanged. That stored text is
        // what later openings read.
        QCOMPARE(Prefs::instance().getString(u"questionstemplate"_s).value_or(QString()), QString::fromUtf8(text));
        QVERIFY(page->groups()->rowCount() >= 4);
        for (const QuestionGroup &group : page->groups()->groups())
            QVERIFY(group.items.size() >= 4);
        QCOMPARE(page->placeholder(), u"What would you like to ask?"_s);
        QVERIFY(waitForShown(m_view->contentItem(), u"quranAIQuestionCell"_s));

        // From now on the key is read, not the asset.
        Prefs::instance().setString(u"questionstemplate"_s,
                                    u"[{\"title\": 5, \"items\": [\"a\", 1]}, 7, {\"title\": \"Mine\", \"items\": [\"Why?\"]}]"_s);
        // Called by hand to make the page read its suggestions again, as it does when it comes
        // into view.
        page->_viewWillAppear();
        // Bad entries are handled one by one. The title 5 is not a string and becomes empty, a
        // list holding the number 1 is dropped as a whole, and the 7 is no object and gives no
        // group. The last entry is kept as it is.
        QCOMPARE(page->groups()->groups(),
                 (QList<QuestionGroup>{{QString(), {}}, {u"Mine"_s, {u"Why?"_s}}}));
    }

    void sendingWithoutAQuestionAlerts()
    {
        open(AppRoute::quranAI, {});
        QuranAIScreenState *page = startPage();
        page->sendClicked();
        QCOMPARE(alertText(), u"Please enter your question."_s);
        QCOMPARE(textOf(u"toolsAlertTitle"_s), u"Sumavel"_s);
        QCOMPARE(buttonText(0), u"OK"_s);
        tap(u"toolsAlertButton_0"_s);
        // The first alert has to be gone before the next step, or alertText() would read its
        // message again instead of the second one.
        QVERIFY(waitUntil([&] { return !findShown(m_view->contentItem(), u"toolsAlert"_s); }));

        // In the box with nothing typed: the translated prompt.
        page->focusChanged(true);
        // Focus takes the placeholder out of the empty box. Sending with nothing typed brings it
        // back, and the alert has a different text from the one shown when the box never had
        // focus.
        QCOMPARE(page->placeholder(), QString());
        page->sendClicked();
        QCOMPARE(alertText(), u"Please Ask Something"_s);
        QCOMPARE(page->placeholder(), u"What would you like to ask?"_s);
        // Neither attempt may send anything to the model.
        QVERIFY(m_server->bodies().isEmpty());
    }

    void questionThatCannotBeSentSaysWhyWithARetry_data()
    {
        QTest::addColumn<QString>("cause");
        QTest::addColumn<QString>("message");
        QTest::newRow("no network") << u"offline"_s << u"No Internet Connection"_s;
        QTest::newRow("no assistant address") << u"no address"_s
                                              << u"The assistant is not set up in this version of the app."_s;
    }

    // Send cannot reach the assistant: the page says why, over the
    // suggestions, with "Try Again"; once the cause is gone, a tap on it
    // sends the question as typed.
    void questionThatCannotBeSentSaysWhyWithARetry()
    {
        QFETCH(QString, cause);
        QFETCH(QString, message);
        // Only the "offline" row starts without a network. The "no address" row is online but gets
        // an empty assistant address, so each row has exactly one cause.
        bool online = cause != u"offline"_s;
        // The check holds the variable by reference, so setting online to true further down
        // changes its answer without installing a new one.
        NetworkGuard::setCheck([&online]() -> QCoro::Task<bool> { co_return online; });
        if (cause == u"no address"_s)
            AddressSettings::setOverride(QString::fromLatin1(AddressSettings::kAssistantUrl), QString());
        open(AppRoute::quranAI, {});
        QuranAIScreenState *page = startPage();
        QVERIFY(page);
        const QString question = page->groups()->groups().first().items.first();
        tap(u"quranAIQuestionText"_s);
        tap(u"quranAISendButton"_s);
        QVERIFY(waitForShown(m_view->contentItem(), u"quranAIRetry"_s));
        QCOMPARE(textOf(u"retryMessage"_s), L10n::instance().tr(message));
        // Compares the whole list of visible error displays, so a HUD, an alert or a notice shown
        // in addition to the panel fails the test.
        QCOMPARE(errorsShown(), QStringList{u"quranAIRetry"_s}); // said once
        QVERIFY(!chatRoom());
        QVERIFY(m_server->bodies().isEmpty());
        // The question must still be in the box, since "Try Again" sends it from there.
        QCOMPARE(page->question(), question);

        online = true;
        // Both causes are removed whichever row is running; for the offline row this sets the same
        // address again.
        AddressSettings::setOverride(QString::fromLatin1(AddressSettings::kAssistantUrl), m_server->baseUrl());
        NetworkGuard::dismiss();
        tap(u"retryButton"_s);
        QVERIFY(waitUntil([&] { return chatRoom() != nullptr; }));
        QVERIFY(waitUntil([&] { return m_server->bodies().size() == 1; }));
        // A first question goes out as a conversation of one line, with "user: " in front.
        QCOMPARE(promptOf(m_server->bodies().first()), u"user: "_s + question);
        QVERIFY(page->failure().isEmpty());
    }

    // The same two causes apply in the room, so the rows are shared and a cause added above is
    // tested in both places.
    void messageThatCannotBeSentSaysWhyWithARetry_data() { questionThatCannotBeSentSaysWhyWithARetry_data(); }

    // The same in the room: the typed message stays in the field, the room
    // says why over the conversation, and "Try Again" sends it once the
    // cause is gone.
    void messageThatCannotBeSentSaysWhyWithARetry()
    {
        QFETCH(QString, cause);
        QFETCH(QString, message);
        bool online = cause != u"offline"_s;
        NetworkGuard::setCheck([&online]() -> QCoro::Task<bool> { co_return online; });
        if (cause == u"no address"_s)
            AddressSettings::setOverride(QString::fromLatin1(AddressSettings::kAssistantUrl), QString());
        // The room is opened directly, without the start page, so the test signs in a user itself.
        m_cloud->signInAnonymously();
        // The arguments carry neither a room id nor a question. The room therefore opens empty and
        // sends nothing by itself, and the only request comes from the message typed below.
        ChatRoomArgs args;
        args.isAssistance = true;
        args.assistaceType = u"quran"_s;
        open(AppRoute::quranAIChat, QVariant::fromValue(args));
        ChatRoomState *chat = chatRoom();
        QVERIFY(chat);
        const QString typed = u"What is patience?"_s;
        tap(u"chatQuestionField"_s);
        // Keys go to the item with focus, hence the tap on the field before. toLatin1() is enough
        // because the message is plain ASCII.
        for (const QChar c : typed)
            QTest::keyClick(m_view.get(), c.toLatin1());
        QCOMPARE(chat->fieldText(), typed);
        tap(u"chatSendButton"_s);
        QVERIFY(waitForShown(m_view->contentItem(), u"chatRoomRetry"_s));
        QCOMPARE(textOf(u"retryMessage"_s), L10n::instance().tr(message));
        QCOMPARE(errorsShown(), QStringList{u"chatRoomRetry"_s}); // said once
        QVERIFY(waitUntil([&] { return !chat->waiting(); }));
        // The failed message stays in the field, ready for the retry, and is not lost when the
        // waiting ends.
        QCOMPARE(textOf(u"chatQuestionField"_s), typed);
        QVERIFY(m_server->bodies().isEmpty());

        online = true;
        AddressSettings::setOverride(QString::fromLatin1(AddressSettings::kAssistantUrl), m_server->baseUrl());
        NetworkGuard::dismiss();
        tap(u"retryButton"_s);
        QVERIFY(waitUntil([&] { return m_server->bodies().size() == 1; }));
        QCOMPARE(promptOf(m_server->bodies().first()), u"user: "_s + typed);
        QVERIFY(waitUntil([&] { return !findShown(m_view->contentItem(), u"chatRoomRetry"_s); }));
        QCOMPARE(textOf(u"chatQuestionText"_s), typed);
        // The two rows are the question and its answer. The limit is raised to 30 seconds because
        // the room may be busy with the answer for a while.
        QVERIFY(waitUntil([&] { return chat->displayList().size() == 2 && !chat->waiting(); }, 30000));
    }

    void suggestionOpensARoomThatAsksAndTypes()
    {
        // Started before the page opens, so the check near the end covers the log of the whole
        // conversation.
        LogCapture log;
        open(AppRoute::quranAI, {});
        QuranAIScreenState *page = startPage();
        const QString question = page->groups()->groups().first().items.first();
        // A tap on the first suggestion puts its text in the question box.
        tap(u"quranAIQuestionText"_s);
        QCOMPARE(page->question(), question);
        QQuickItem *field = findShown(m_view->contentItem(), u"quranAIQuestionField"_s);
        QVERIFY(field);
        QCOMPARE(field->property("text").toString(), question);
        QVERIFY(m_server->bodies().isEmpty()); // choosing sends nothing
        page->sendClicked();

        ChatRoomState *chat = nullptr;
        // The room's page appears some time after sending, so the condition looks it up again each
        // time and keeps the pointer once it is found.
        QVERIFY(waitUntil([&] { return (chat = chatRoom()) != nullptr; }));
        QVERIFY(waitUntil([&] { return m_server->bodies().size() == 1; }));
        QCOMPARE(promptOf(m_server->bodies().first()), u"user: "_s + question);
        // The room is owned, current, holds the question and records it as the last query.
        const QString roomId = Prefs::instance().getString(u"currentChatroomId"_s).value_or(QString());
        const QString uid = ChatManager::currentUser()->uid;
        // The document is polled because the room is stored apart from the request: the server may
        // have the question before the cloud has the fields. Both the last query and the owner
        // have to be right in the same reading.
        QVERIFY(waitUntil([&] {
            const QVariantMap room = QCoro::waitFor(Cloud::documents()->get(ChatManager::roomPath(roomId))).document.data;
            return room.value(u"lasAssistantQuery"_s).toString() == question
                && room.value(u"sender_uuid"_s).toString() == uid;
        }));

        // The answer is typed out without its prefix, then stored as it came.
        QVERIFY(waitUntil([&] { return chat->typing(); }));
        QVERIFY(waitUntil([&] { return !chat->typing() && !chat->waiting(); }, 10000));
        QQuickItem *answer = waitForShown(m_view->contentItem(), u"chatAnswerText"_s);
        QVERIFY(answer);
        // What is shown is the answer after the display filter; the comparisons below use kAnswer
        // itself, prefix included.
        QCOMPARE(answer->property("text").toString(), removeSpecialStrings(kAnswer));
        QVERIFY(waitUntil([&] { return messagesOf(roomId).size() == 2; }));

        // Copy and share hand over the raw answer.
        chat->copy(1);
        // Index 1 is the answer, index 0 the question before it. The clipboard gets the stored
        // text, not the filtered one on the screen.
        QCOMPARE(m_clipboard->copied.value(0), kAnswer);
        QVERIFY(waitForShown(m_view->contentItem(), u"quranAIToast"_s));
        chat->share(1);
        // Sharing leaves one new directory in the outbox of the test's data directory, with the
        // text in share.txt.
        const QStringList shares = QDir(m_data->root() + u"/outbox"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        QCOMPARE(shares.size(), 1);
        QFile shared(m_data->root() + u"/outbox/"_s + shares.first() + u"/share.txt"_s);
        QVERIFY(shared.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(shared.readAll()), kAnswer);

        // A follow-up stores the question first, then sends the whole conversation.
        int messagesAtRequest = -1;
        // Counts the stored messages at the moment the server gets a request, which a check after
        // the wait could not do. The starting value of -1 shows whether a request came at all.
        connect(m_server.get(), &FixtureServer::requested, this,
                [&] { messagesAtRequest = int(messagesOf(roomId).size()); });
        chat->setFieldText(u"Tell me about patience"_s);
        chat->send();
        QVERIFY(waitUntil([&] { return m_server->bodies().size() == 2; }));
        // Three are the first question, its answer and the follow-up. Two would mean that the
        // follow-up was sent before it was stored.
        QCOMPARE(messagesAtRequest, 3);
        // The prompt is the whole conversation, one message per line with the speaker in front.
        // The stored answer brings its own prefix, so its line begins with "ai: ai: Surah".
        QCOMPARE(promptOf(m_server->bodies().last()),
                 u"user: "_s + question + u"\nai: "_s + kAnswer + u"\nuser: Tell me about patience"_s);
        QVERIFY(waitUntil([&] { return messagesOf(roomId).size() == 4 && !chat->waiting(); }, 10000));

        // No line of the log holds a question or an answer.
        for (const QString &line : log.lines()) {
            // "patience" is searched without regard to case, which covers the follow-up as well as
            // any answer that begins a sentence with the word.
            QVERIFY2(!line.contains(question) && !line.contains(u"patience"_s, Qt::CaseInsensitive)
                         && !line.contains(u"Al-Fatiha is a prayer"_s),
                     qPrintable(line));
        }

        // Back asks first; Cancel keeps the room.
        chat->back();
        QVERIFY(waitForShown(m_view->contentItem(), u"toolsAlert"_s));
        QCOMPARE(textOf(u"toolsAlertTitle"_s), u"Are you sure you want to exit?"_s);
        QCOMPARE(buttonText(0), u"Cancel"_s);
        tap(u"toolsAlertButton_0"_s);
        // Waits until the first alert is gone; otherwise the wait after the second back() could be
        // met by the old one.
        QVERIFY(waitUntil([&] { return !findShown(m_view->contentItem(), u"toolsAlert"_s); }));
        QVERIFY(chatRoom());
        chat->back();
        QVERIFY(waitForShown(m_view->contentItem(), u"toolsAlert"_s));
        tap(u"toolsAlertButton_1"_s);
        QVERIFY(waitUntil([&] { return !chatRoom(); }));
        // Back on the start page: the box is empty and the prompt is back.
        QVERIFY(waitUntil([&] { return page->question().isEmpty() && page->labelText().isEmpty(); }));
        // Leaving the room resets the start page, so the question just asked is not offered for
        // sending again.
        QCOMPARE(page->placeholder(), u"What would you like to ask?"_s);
    }

    void failuresOfTheModel_data()
    {
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("error");
        QTest::newRow("service error") << u"service error"_s << u"The request was refused by the model."_s;
        QTest::newRow("no candidates") << u"empty candidates"_s << GeminiManager::kNoText;
        // A request that runs out of time is told to the reader as a missing connection, while the
        // two rows above show the reply's own error text.
        QTest::newRow("silent server") << u"never answer"_s << u"No Internet Connection"_s;
    }
    // The model fails: the room says why once, in the panel over the
    // conversation with "Try Again", and keeps the question.
    void failuresOfTheModel()
    {
        QFETCH(QString, question);
        QFETCH(QString, error);
        // Half a second keeps the row with the silent server short. The manager is shared, so the
        // default is put back at the end.
        GeminiManager::shared().setTimeout(std::chrono::milliseconds(500));
        m_cloud->signInAnonymously();
        // Does by hand what the start page does before it opens a room: creates the room and
        // stores the first question in it. The room then finds a question waiting for its answer.
        const Chatroom room = QCoro::waitFor(ChatManager::shared().createChatroom()).room;
        QVERIFY(QCoro::waitFor(ChatManager::shared().addFirstQuestion(room, question)).ok());
        ChatRoomArgs args;
        args.lastAskedQuestion = question;
        args.lastAskedQuestionNOInsruction = question;
        args.chatRoomID = room.id;
        args.assistaceType = u"islam"_s;
        open(AppRoute::quranAIChat, QVariant::fromValue(args));
        ChatRoomState *chat = chatRoom();
        // Nothing is tapped or sent here: opening the room with a last question in its arguments
        // is what makes the request.
        QVERIFY(waitUntil([&] { return m_server->bodies().size() == 1; }));
        QVERIFY(waitUntil([&] { return !chat->waiting(); }));
        QVERIFY(waitForShown(m_view->contentItem(), u"chatRoomRetry"_s));
        QCOMPARE(textOf(u"retryMessage"_s), error);
        QCOMPARE(errorsShown(), QStringList{u"chatRoomRetry"_s});
        const QStringList events = m_analytics->names();
        QVERIFY(events.contains(u"quran_ai_error"_s));
        // The failure is told in the panel only and adds no row to the conversation, so one row
        // remains.
        QCOMPARE(chat->displayList().size(), 1); // the question stays
        GeminiManager::shared().setTimeout(GeminiManager::kDefaultTimeout);
    }

    void historyListsReopensAndDeletes()
    {
        const QString uid = m_cloud->signUp(u"reader@example.com"_s);
        // Makes a room with one stored question and, when a query is given, sets its last query
        // and date to fixed values. An empty query skips that step, which leaves a room that
        // exists but has no last query.
        const auto room = [&](const QString &query, qint64 micros) {
            const Chatroom made = QCoro::waitFor(ChatManager::shared().createChatroom()).room;
            QCoro::waitFor(ChatManager::shared().addFirstQuestion(made, query.isEmpty() ? u"unasked"_s : query));
            if (!query.isEmpty())
                QCoro::waitFor(Cloud::documents()->update(
                    ChatManager::roomPath(made.id),
                    {{u"lasAssistantQuery"_s, query}, {u"lastSyncDate"_s, QVariant::fromValue(CloudTimestamp{micros})}}));
            return made.id;
        };
        // Cloud timestamps count microseconds, hence the factor 1000. The time is built as local
        // time, so the history shows 2:07 PM for it in any time zone.
        const qint64 march5 = QDateTime(QDate(2024, 3, 5), QTime(14, 7)).toMSecsSinceEpoch() * 1000;
        const QString older = room(u"Older question"_s, march5);
        // 86400000000 microseconds are 24 hours, so this room is one day newer and must come first
        // in the list.
        const QString newer = room(u"You are an Quran Assistance"_s, march5 + 86400000000LL);
        const QString unasked = room(QString(), march5); // never asked: not listed
        // Gives the older room a second message, so that reopening it has both a question and an
        // answer to show.
        QCOMPARE(QCoro::waitFor(ChatManager::shared().addMessage(Chatroom{older}, u"ai: An answer."_s)).error, QString());

        open(AppRoute::quranAIHistory, true);
        HistoryState *history = historyState();
        // Three rooms exist but two rows are expected: the one without a last query is left out.
        QVERIFY(waitUntil([&] { return history->rows()->rowCount() == 2; }));
        QCOMPARE(history->rows()->rows().at(0).roomId, newer);
        QCOMPARE(history->rows()->rows().at(1).roomId, older);
        QCOMPARE(history->rows()->data(history->rows()->index(1), HistoryRowsModel::DateTextRole).toString(),
                 u"March 5, 2024 | 2:07 PM"_s);
        QCOMPARE(textOf(u"quranAITitle"_s), u"History"_s);

        // Reopening: the stored conversation, nothing typed; an empty send alerts.
        history->open(1);
        ChatRoomState *chat = nullptr;
        // Two stored rows are the question and the answer added above. Waiting for them as well as
        // for the page avoids reading the room before its messages have loaded.
        QVERIFY(waitUntil([&] { return (chat = chatRoom()) != nullptr && chat->storedRows().size() == 2; }));
        QCOMPARE(Prefs::instance().getString(u"currentChatroomId"_s).value_or(QString()), older);
        QVERIFY(waitForShown(m_view->contentItem(), u"chatAnswerText"_s));
        // An answer that was already stored is shown whole at once; only a new one is typed out.
        QVERIFY(!chat->typing());
        QCOMPARE(textOf(u"chatAnswerText"_s), u"An answer."_s);
        chat->send();
        QCOMPARE(alertText(), u"Please Ask The Question"_s);
        tap(u"toolsAlertButton_0"_s);
        chat->back();
        QVERIFY(waitUntil([&] { return !chatRoom(); }));

        // Deleting takes the rows away and the messages with them; once no
        // room is left the history says so.
        history->remove(newer);
        history->remove(older);
        // This room was never listed, but it still exists in the cloud and is removed by its id
        // like the others.
        history->remove(unasked);
        QVERIFY(waitUntil([&] { return history->rows()->rowCount() == 0; }));
        QVERIFY(waitUntil([&] { return textOf(u"quranAIHudText"_s) == u"No messages available"_s; }));
        // The rows go first and the messages may follow later, so their removal is waited for
        // separately.
        QVERIFY(waitUntil([&] { return messagesOf(older).isEmpty() && messagesOf(newer).isEmpty(); }));
        QVERIFY(!uid.isEmpty());
    }

    void anotherAccountSeesNoRooms()
    {
        m_cloud->signUp(u"first@example.com"_s);
        const Chatroom made = QCoro::waitFor(ChatManager::shared().createChatroom()).room;
        QCoro::waitFor(ChatManager::shared().addFirstQuestion(made, u"Mine"_s));
        // With a last query the room would be listed for its owner. The empty history below is
        // therefore due to the account and not to a room that nobody asked in.
        QVERIFY(QCoro::waitFor(ChatManager::shared().updateLastAssistanceQuery(made.id, u"Mine"_s)).ok());
        QCoro::waitFor(m_cloud->auth()->signOut());
        m_cloud->signUp(u"second@example.com"_s);
        open(AppRoute::quranAIHistory, true);
        QVERIFY(waitUntil([&] { return textOf(u"quranAIHudText"_s) == u"No messages available"_s; }));
        QCOMPARE(historyState()->rows()->rowCount(), 0);
    }

private:
    void open(AppRoute route, const QVariant &args)
    {
        // Set before the window is built, so the app comes up with its home page, which the wait
        // below looks for. The route is opened only when that page is there.
        AppRoot::instance().setHomeShown(true);
        m_view = std::make_unique<QQuickView>();
        const QString error = showRootApp(*m_view);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(waitForShown(m_view->contentItem(), u"homeShell"_s));
        QVERIFY(AppRoutes::instance().open(nullptr, route, false, args));
        // The names must match those of the screens, since the wait below and the state lookups
        // find a page by them. Any route other than the first two is taken as the history.
        const QString name = route == AppRoute::quranAI ? u"quranAIScreen"_s
            : route == AppRoute::quranAIChat           ? u"chatRoomScreen"_s
                                                        : u"historyScreen"_s;
        QVERIFY(waitForShown(m_view->contentItem(), name));
    }
    // Finds the state object below the screen of this name, taking the last one if several are
    // present. It gives null when there is no such screen, which the tests use to tell that a room
    // has been closed.
    template <typename T> T *stateIn(const QString &screen) const
    {
        QList<QQuickItem *> found;
        collect(m_view->contentItem(), screen, &found);
        return found.isEmpty() ? nullptr : found.last()->findChild<T *>();
    }
    QuranAIScreenState *startPage() const { return stateIn<QuranAIScreenState>(u"quranAIScreen"_s); }
    ChatRoomState *chatRoom() const { return stateIn<ChatRoomState>(u"chatRoomScreen"_s); }
    HistoryState *historyState() const { return stateIn<HistoryState>(u"historyScreen"_s); }
    QString textOf(const QString &name) const
    {
        // An item that is not shown gives an empty string, so a caller can use this in a
        // waitUntil() condition before the item exists.
        QQuickItem *item = findShown(m_view->contentItem(), name);
        return item ? item->property("text").toString() : QString();
    }
    // The text of the alert's button at this position.
    QString buttonText(int index) const
    {
        QQuickItem *button = findShown(m_view->contentItem(), u"toolsAlertButton_"_s + QString::number(index));
        QList<QQuickItem *> all;
        collect(button, QString(), &all);
        // The label lies somewhere inside the button, so the first item with a text that is not
        // empty is taken. Items without such a property give an empty string and are passed over.
        for (QQuickItem *item : all)
            if (!item->property("text").toString().isEmpty())
                return item->property("text").toString();
        return {};
    }
    // The reasons shown for a failure, by kind: the panel with a retry and
    // each overlay or alert that could say it too.
    QStringList errorsShown() const
    {
        QStringList shown;
        for (const QString &name : {u"quranAIRetry"_s, u"chatRoomRetry"_s, u"noInternetNotice"_s, u"quranAIHud"_s,
                                    u"toolsAlert"_s, u"simpleAlert"_s}) {
            QList<QQuickItem *> found;
            collect(m_view->contentItem(), name, &found);
            // Each visible item adds its name, so two displays of the same kind give two entries
            // and also fail a comparison with a single one. Hidden items exist in the tree too and
            // must not count.
            for (QQuickItem *item : found)
                if (item->isVisible())
                    shown << name;
        }
        return shown;
    }
    QString alertText() const
    {
        // Waits for the alert before reading it. If none appears the result is an empty string,
        // which fails the caller's comparison.
        waitForShown(m_view->contentItem(), u"toolsAlert"_s);
        return textOf(u"toolsAlertMessage"_s);
    }
    void tap(const QString &name)
    {
        QQuickItem *item = waitForShown(m_view->contentItem(), name);
        QVERIFY2(item, qPrintable(name));
        QVERIFY(waitForStill(m_view->contentItem())); // a sliding page takes no touches
        // The centre is worked out after the page has come to rest; during a slide the item would
        // have moved on by the time of the click.
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        // Finds the item that lies on top at this point. It passes when the item two levels above
        // it also contains the target, as with a tap area next to its label; a layer over the page
        // belongs to another branch and fails.
        QQuickItem *hit = itemAtScenePoint(m_view->contentItem(), centre);
        // The finger reaches the control's own tap area (beside or above the
        // label), not a layer over the page.
        QVERIFY2(hit && hit->parentItem() && hit->parentItem()->parentItem()
                     && hit->parentItem()->parentItem()->isAncestorOf(item),
                 qPrintable(name + u" is covered by "_s + describeItem(hit)));
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, centre.toPoint());
    }

    // Members are destroyed in reverse order, so the window, declared last, goes before the fakes
    // it uses, even where cleanup() has not released them.
    std::unique_ptr<TestDataDir> m_data;
    std::unique_ptr<FakeHostChannels> m_host;
    std::unique_ptr<RecordingAnalytics> m_analytics;
    std::unique_ptr<FakeClipboard> m_clipboard;
    std::unique_ptr<FakeLocationProvider> m_location;
    std::unique_ptr<TestCloud> m_cloud;
    std::unique_ptr<FixtureServer> m_server;
    std::unique_ptr<QQuickView> m_view;
};

SUMAVEL_TEST_MAIN(TestQuranAIScreens)
#include "tst_quran_ai_screens.moc"
