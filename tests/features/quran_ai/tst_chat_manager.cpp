// The assistant's chat store on the embedded cloud: rooms and their
// messages, the current room, the four errors, the owner of every room,
// deletion with the messages, the anonymous sign-in and the prompt.
#include "fakes/test_main.h"
#include "fakes/fake_cloud.h"
#include "fakes/test_support.h"

#include "core/prefs.h"
#include "features/quran_ai/chat_manager.h"
#include "platform/cloud/cloud_value.h"

#include <QtTest>
#include <functional>
#include <qcoro/qcorotask.h>

using namespace Qt::StringLiterals;

namespace {
ChatManager &store() { return ChatManager::shared(); }

// One operation of the chat store on a room; its error text.
using Operation = std::function<QCoro::Task<QString>(QString roomId)>;

// Fetches the document straight from the cloud service and not through the store, so a test checks
// what was really written. A document that doesn't exist gives an empty map, which lets tests use
// isEmpty() to mean "no such document".
QVariantMap read(const QString &path)
{
    const CloudDocumentResult result = QCoro::waitFor(Cloud::documents()->get(path));
    return result.document.exists ? result.document.data : QVariantMap();
}

// The second member of the query is left empty, so nothing narrows the result. Callers must not
// rely on the order of the list; they count it or index it by text.
QList<CloudDocumentSnapshot> messagesOf(const QString &roomId)
{
    return QCoro::waitFor(Cloud::documents()->query(CloudQuery{ChatManager::_messagesOf(roomId), {}}))
        .snapshot.documents;
}
} // namespace
// Lets an Operation travel through a QVariant, which QFETCH and the test data columns need. It
// stands outside the anonymous namespace because the macro specialises a Qt template and has to be
// used at global scope.
Q_DECLARE_METATYPE(Operation)

class TestChatManager : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before every test function and again for each data row, so no room, user
    // or preference is meant to carry over. A failed QVERIFY here keeps the test body from
    // running.
    void init()
    {
        m_data = std::make_unique<TestDataDir>();
        m_cloud = std::make_unique<TestCloud>();
        QVERIFY(m_cloud->ok());
    }
    // Takes things down in the reverse order of init(), so the data directory outlives the cloud
    // that was started after it.
    void cleanup()
    {
        m_cloud.reset();
        m_data.reset();
    }

    void conversationPromptFlattensTurns_data()
    {
        QTest::addColumn<QList<Message>>("turns");
        QTest::addColumn<QString>("prompt");
        // The expected value is a null QString; QCOMPARE treats null and empty strings as equal,
        // so either passes.
        QTest::newRow("empty") << QList<Message>{} << QString();
        QTest::newRow("one") << QList<Message>{{MessageRole::user, u"q"_s}} << u"user: q"_s;
        // Three turns give two line breaks: the separator stands between turns and does not follow
        // the last one.
        QTest::newRow("three") << QList<Message>{{MessageRole::user, u"a"_s}, {MessageRole::ai, u"b"_s},
                                                 {MessageRole::user, u"c"_s}}
                               << u"user: a\nai: b\nuser: c"_s;
        // A line break inside a turn is not escaped, so two turns give three lines here. An empty
        // text still gets its role, leaving "user: " with the trailing space.
        QTest::newRow("newlines kept") << QList<Message>{{MessageRole::ai, u"x\ny"_s}, {MessageRole::user, u""_s}}
                                       << u"ai: x\ny\nuser: "_s;
    }
    void conversationPromptFlattensTurns()
    {
        QFETCH(QList<Message>, turns);
        QFETCH(QString, prompt);
        QCOMPARE(conversationPrompt(turns), prompt);
    }

    void timestampsBecomeLocalTimes()
    {
        // Nanoseconds are cut down to milliseconds, not rounded: 999999999 ns becomes 999 ms,
        // where rounding would move on to the next second, 1709647621000.
        QCOMPARE(localDateOf(1709647620, 999999999).toMSecsSinceEpoch(), 1709647620999LL);
        // The stored form counts microseconds, so 1709647620123456 becomes 1709647620123 ms and
        // the last 456 are dropped.
        const QVariant stored = QVariant::fromValue(CloudTimestamp{1709647620123456});
        QCOMPARE(localDateOf(stored)->toMSecsSinceEpoch(), 1709647620123LL);
        QCOMPARE(localDateOf(stored)->timeSpec(), Qt::LocalTime);
        // A string that looks like a date is not parsed; a variant of this type gives an empty
        // optional.
        QVERIFY(!localDateOf(QVariant(u"2024-03-05"_s)));
    }

    void roomsAreCreatedOwnedAndCurrent()
    {
        const QString uid = m_cloud->signInAnonymously();
        const ChatroomOutcome first = QCoro::waitFor(store().createChatroom());
        QVERIFY2(first.ok(), qPrintable(first.error));
        QCOMPARE(first.room.id.size(), 20);
        QCOMPARE(read(ChatManager::roomPath(first.room.id)).value(u"sender_uuid"_s).toString(), uid);
        QCOMPARE(QCoro::waitFor(store().getCurrentChatroom()).room.id, first.room.id);
        const ChatroomOutcome second = QCoro::waitFor(store().createChatroom());
        QCOMPARE(QCoro::waitFor(store().getCurrentChatroom()).room.id, second.room.id);
        // The current room survives a restart.
        m_data->reopenPrefs();
        // Reads the preference key itself, so the id must have been stored under exactly this
        // name. A missing key becomes an empty string and fails the comparison instead of
        // dereferencing an empty optional.
        QCOMPARE(Prefs::instance().getString(u"currentChatroomId"_s).value_or(QString()), second.room.id);
    }

    void firstQuestionAndAnswerAreStored()
    {
        const QString uid = m_cloud->signInAnonymously();
        const Chatroom room = QCoro::waitFor(store().createChatroom()).room;
        QVERIFY(QCoro::waitFor(store().addFirstQuestion(room, u"What is Surah Al-Fatiha?"_s)).ok());
        // Polls because the message may appear only after addFirstQuestion has reported success.
        // Waiting here also settles the count before the next two messages are added.
        QVERIFY(waitUntil([&] { return messagesOf(room.id).size() == 1; }));
        QVERIFY(QCoro::waitFor(store().addMessage(room, u"ai: A prayer."_s)).ok());
        QVERIFY(QCoro::waitFor(store().addQuestionAssistance(room, u"More?"_s)).ok());

        // The room's document itself carries the fields of the first question; the later messages
        // must not have replaced them.
        const QVariantMap doc = read(ChatManager::roomPath(room.id));
        QCOMPARE(doc.value(u"sender_type"_s).toString(), u"user"_s);
        QCOMPARE(doc.value(u"sender_uuid"_s).toString(), uid);
        QCOMPARE(doc.value(u"sender_name"_s).toString(), u""_s);
        QCOMPARE(doc.value(u"message"_s).toString(), u"What is Surah Al-Fatiha?"_s);
        QVERIFY(doc.value(u"date"_s).canConvert<CloudTimestamp>());
        QVERIFY(doc.value(u"date"_s).value<CloudTimestamp>().micros > 0);
        QCOMPARE(doc.value(u"chat_room_id"_s).toString(), room.id);
        QCOMPARE(doc.value(u"message_type"_s).toString(), u"text"_s);
        QCOMPARE(doc.value(u"sender_device_id"_s).toString(), u""_s);
        QCOMPARE(doc.value(u"sender_status"_s).toString(), u"sending"_s);
        // Tests for the key and not for an empty value: a plain question leaves the field out
        // altogether.
        QVERIFY(!doc.contains(u"assistance"_s));

        // Indexed by text so the checks don't depend on the query's order. Equal texts would
        // collapse into one entry, so a size of 3 proves three distinct messages.
        QMap<QString, QVariantMap> byText;
        for (const CloudDocumentSnapshot &m : messagesOf(room.id))
            byText.insert(m.data.value(u"message"_s).toString(), m.data);
        QCOMPARE(byText.size(), 3);
        QCOMPARE(byText.value(u"ai: A prayer."_s).value(u"sender_type"_s).toString(), u"assistant"_s);
        QCOMPARE(byText.value(u"More?"_s).value(u"assistance"_s).toString(), u"1"_s);

        QVERIFY(QCoro::waitFor(store().addFirstQuestionAssistance(room, u"chat with islam assistance"_s, u"islam"_s)).ok());
        const QVariantMap assisted = read(ChatManager::roomPath(room.id));
        QCOMPARE(assisted.value(u"assistanceType"_s).toString(), u"islam"_s);
        QCOMPARE(assisted.value(u"assistance"_s).toString(), u"1"_s);
        QCOMPARE(messagesOf(room.id).size(), 3); // no message for the assistance form
    }

    void lastQueryUpdatesOnlyItsFields()
    {
        m_cloud->signInAnonymously();
        const Chatroom room = QCoro::waitFor(store().createChatroom()).room;
        QVERIFY(QCoro::waitFor(store().addFirstQuestion(room, u"q"_s)).ok());
        // Milliseconds times 1000 gives microseconds, the unit of CloudTimestamp. The clock value
        // is cut down to a whole millisecond, so a sync date taken later from the same clock can't
        // fall below it.
        const qint64 before = QDateTime::currentMSecsSinceEpoch() * 1000;
        QVERIFY(QCoro::waitFor(store().updateLastAssistanceQuery(room.id, u"q2"_s)).ok());
        const QVariantMap doc = read(ChatManager::roomPath(room.id));
        QCOMPARE(doc.value(u"lasAssistantQuery"_s).toString(), u"q2"_s);
        QVERIFY(doc.value(u"lastSyncDate"_s).value<CloudTimestamp>().micros >= before);
        // The question written earlier is still there, so the update merges its fields into the
        // document and doesn't replace it.
        QCOMPARE(doc.value(u"message"_s).toString(), u"q"_s);
    }

    void errorsHaveTheirTexts()
    {
        // Nobody signed in: no current room, and the update does nothing.
        QCOMPARE(QCoro::waitFor(store().getCurrentChatroom()).error, u"User not authenticated"_s);
        // Succeeds although no such room exists, because nobody is signed in. The same kind of
        // call after the sign-in below gives "User not found", so these two checks must stay
        // before it.
        QVERIFY(QCoro::waitFor(store().updateLastAssistanceQuery(u"nothing"_s, u"q"_s)).ok());
        m_cloud->signInAnonymously();
        // Depends on init() having given this test fresh preferences; no room has been created
        // yet.
        QCOMPARE(QCoro::waitFor(store().getCurrentChatroom()).error, u"Current chatroom ID not available"_s);
        QCOMPARE(QCoro::waitFor(store().getChatroom(u"missingRoom"_s)).error, u"Chatroom data missing"_s);
        QCOMPARE(QCoro::waitFor(store().updateLastAssistanceQuery(u"missingRoom"_s, u"q"_s)).error,
                 u"User not found"_s);
        // A room whose first question failed stays, empty but owned and current.
        const Chatroom room = QCoro::waitFor(store().createChatroom()).room;
        // Set only after createChatroom, which must succeed. The injected text comes back
        // unchanged as the error of the operation.
        m_cloud->documents()->failWrites = u"unavailable"_s;
        QCOMPARE(QCoro::waitFor(store().addFirstQuestion(room, u"q"_s)).error, u"unavailable"_s);
        m_cloud->documents()->failWrites.clear();
        QCOMPARE(QCoro::waitFor(store().getCurrentChatroom()).room.id, room.id);
    }

    void deletingARoomTakesItsMessagesAndOthersSeeNothing()
    {
        m_cloud->signUp(u"owner@example.com"_s);
        const Chatroom room = QCoro::waitFor(store().createChatroom()).room;
        QVERIFY(QCoro::waitFor(store().addFirstQuestion(room, u"q"_s)).ok());
        QVERIFY(QCoro::waitFor(store().addMessage(room, u"a"_s)).ok());
        // Both messages must be in place before the owner signs out, since the later count of 2 is
        // compared with this state.
        QVERIFY(waitUntil([&] { return messagesOf(room.id).size() == 2; }));

        // Another account can neither read nor change the room or its messages.
        QCoro::waitFor(m_cloud->auth()->signOut());
        m_cloud->signUp(u"other@example.com"_s);
        QVERIFY(!QCoro::waitFor(Cloud::documents()->get(ChatManager::roomPath(room.id))).ok());
        QVERIFY(!QCoro::waitFor(store().addMessage(room, u"intruder"_s)).ok());
        QVERIFY(!QCoro::waitFor(store().deleteChatroom(room.id)).ok());

        QCoro::waitFor(m_cloud->auth()->signOut());
        m_cloud->signUp(u"owner@example.com"_s);
        // Still exactly two messages: the refused addMessage left nothing behind and the refused
        // deleteChatroom took nothing away.
        QCOMPARE(messagesOf(room.id).size(), 2);
        QVERIFY(QCoro::waitFor(store().deleteChatroom(room.id)).ok());
        QVERIFY(messagesOf(room.id).isEmpty());
        QVERIFY(read(ChatManager::roomPath(room.id)).isEmpty());
    }

    // The store is replaced (a backend switch, a sign-out of the hosted
    // backend) while a read's answer is on its way: the operation ends as
    // "unavailable" and writes nothing through the store that went.
    void storeGoneDuringARead_data()
    {
        // The two store calls are wrapped to return just their error text, so one test body can
        // drive both. The lambdas capture nothing and take the id by value, so the coroutine keeps
        // its own copy while suspended.
        QTest::addColumn<Operation>("operation");
        QTest::newRow("delete a room") << Operation([](QString roomId) -> QCoro::Task<QString> {
            co_return (co_await ChatManager::shared().deleteChatroom(roomId)).error;
        });
        QTest::newRow("last assistant query") << Operation([](QString roomId) -> QCoro::Task<QString> {
            co_return (co_await ChatManager::shared().updateLastAssistanceQuery(roomId, u"again?"_s)).error;
        });
    }
    void storeGoneDuringARead()
    {
        QFETCH(Operation, operation);
        m_cloud->signInAnonymously();
        const Chatroom room = QCoro::waitFor(store().createChatroom()).room;
        QVERIFY(!room.id.isEmpty());

        // The gate is installed after the room exists; otherwise a read made while creating it
        // could be held as well.
        CallGate gate;
        m_cloud->documents()->holdReads = &gate;
        bool ended = false;
        QString error = u"not ended"_s;
        // Started without waitFor, which would block here before the gate could be released. The
        // lambda is a temporary that dies at the end of this statement, so everything is passed as
        // parameters, which live in the coroutine frame; captures would dangle on resume. The two
        // pointers refer to locals of this test, which therefore has to wait for the end.
        [](Operation operation, QString roomId, bool *ended, QString *error) -> QCoro::Task<void> {
            *error = co_await operation(roomId);
            *ended = true;
        }(operation, room.id, &ended, &error);
        QVERIFY(!ended); // the read's answer waits at the gate

        // The order is the point of the test: the store goes first, and only then does the held
        // answer arrive. Released the other way round, the operation could finish normally.
        Cloud::shutdown();
        gate.release();
        QTRY_VERIFY_WITH_TIMEOUT(ended, 10000);
        // The variable started as "not ended", so this text can only have come from the operation.
        QCOMPARE(error, u"unavailable"_s);
    }

    void authenticationIsEnsured()
    {
        QCoro::waitFor(QuranAIAuth::checkAndEnsureAuthentication());
        const std::optional<CloudUser> user = ChatManager::currentUser();
        QVERIFY(user && user->anonymous);
        // Polled, as the user's document may be written after the authentication call has
        // returned.
        QVERIFY(waitUntil([&] { return !read(u"users/"_s + user->uid).isEmpty(); }));
        QCOMPARE(read(u"users/"_s + user->uid).value(u"deviceType"_s).toString(), u"iOS"_s);

        // The anonymous user's document went missing: it is written again.
        QVERIFY(QCoro::waitFor(Cloud::documents()->remove(u"users/"_s + user->uid)).isEmpty());
        QCoro::waitFor(QuranAIAuth::checkAndEnsureAuthentication());
        // The uid is read again instead of reusing the earlier one, so the check follows whichever
        // user is signed in after the second call.
        const QString uid = ChatManager::currentUser()->uid;
        QVERIFY(waitUntil([&] { return !read(u"users/"_s + uid).isEmpty(); }));

        // An account is left alone.
        const QString account = m_cloud->signUp(u"someone@example.com"_s);
        QCoro::waitFor(QuranAIAuth::checkAndEnsureAuthentication());
        QCOMPARE(ChatManager::currentUser()->uid, account);
        // An account gets no document under users/ from this call, unlike the anonymous user
        // above.
        QVERIFY(read(u"users/"_s + account).isEmpty());
    }

private:
    // Declared before m_cloud so that, should cleanup() not have run, members are still destroyed
    // cloud first.
    std::unique_ptr<TestDataDir> m_data;
    std::unique_ptr<TestCloud> m_cloud;
};

// Supplies a main() without a GUI application. The moc file is included after it because a
// Q_OBJECT class declared in a .cpp file needs its generated code in the same translation unit.
SUMAVEL_TEST_GUILESS_MAIN(TestChatManager)
#include "tst_chat_manager.moc"
