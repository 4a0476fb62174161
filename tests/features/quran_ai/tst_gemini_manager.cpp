// The assistant's model client against the recorded proxy answers: the
// request body and address, how each answer is judged, the time limit and
// what reaches the log.
#include "fakes/test_main.h"
#include "fakes/fixture_server.h"
#include "fakes/log_capture.h"
#include "fakes/test_support.h"

#include "core/prefs.h"
#include "features/quran_ai/gemini_manager.h"
#include "platform/address_settings.h"

#include <QJsonDocument>
#include <QtTest>
#include <qcoro/qcorotask.h>

using namespace Qt::StringLiterals;

namespace {
// Starts sendMessage() as a coroutine and waits until it has stored its reply, so the tests can
// read the reply in plain sequence. If nothing comes within 10 seconds, the caller gets a reply
// without text, with the error "no reply" and the Network failure.
GeminiReply ask(const QString &prompt)
{
    std::optional<GeminiReply> result;
    // The prompt is a parameter and not a capture. Parameters are copied into the coroutine's
    // frame, while captures live in the lambda object, which is gone at the end of this statement,
    // while the coroutine may still be waiting.
    [](QString prompt, std::optional<GeminiReply> *out) -> QCoro::Task<void> {
        *out = co_await GeminiManager::shared().sendMessage(prompt);
    }(prompt, &result);
    waitUntil([&] { return result.has_value(); }, 10000);
    return result.value_or(GeminiReply{{}, u"no reply"_s, GeminiReply::Network});
}
} // namespace

// Qt Test runs a slot once for each row that the slot of the same name ending in _data adds, and
// calls init() and cleanup() around every row. Stored preferences and recorded requests therefore
// start fresh each time.
class TestGeminiManager : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_data = std::make_unique<TestDataDir>();
        m_server = std::make_unique<FixtureServer>(FixtureServer::defaultRoot());
        QVERIFY(m_server->listen());
        // The server must be listening before this line, because the override takes the address it
        // is listening on. Every request of the shared manager then goes to the fixture server.
        AddressSettings::setOverride(QString::fromLatin1(AddressSettings::kAssistantUrl), m_server->baseUrl());
        // The manager is shared by the whole process, so a limit set by one test, such as the 400
        // ms of silentServerEndsAtTheLimit(), would otherwise carry over into the next.
        GeminiManager::shared().setTimeout(GeminiManager::kDefaultTimeout);
    }
    void cleanup()
    {
        AddressSettings::clearOverrides();
        m_server.reset();
        m_data.reset();
    }

    void bodyFollowsTheStoredTuning_data()
    {
        QTest::addColumn<QVariant>("instruction");
        QTest::addColumn<QVariant>("limit");
        QTest::addColumn<QByteArray>("expected");
        // The expected value is compared byte for byte. The prompt's quotes and line break must
        // come out escaped and the Arabic letter as plain UTF-8, and "role" stands before "parts",
        // an order that QJsonObject, which sorts its keys, would not give.
        const QByteArray contents = "{\"contents\":[{\"role\":\"user\",\"parts\":[{\"text\":\"user: a \\\"q\\\"\\nai: ب\"}]}]}";
        // Puts further members into the object: the closing brace is cut off, the tail added and
        // the brace put back. With the tail ,"generationConfig":{...} the result is
        // {"contents":[...],"generationConfig":{...}}.
        const auto with = [&](const QByteArray &tail) { return contents.chopped(1) + tail + "}"; };
        QTest::newRow("nothing stored") << QVariant() << QVariant() << contents;
        QTest::newRow("limit 0") << QVariant() << QVariant(0) << contents;
        QTest::newRow("empty instruction") << QVariant(u""_s) << QVariant() << contents;
        // A limit stored as text counts when it reads as a number: "512" gives 512. The rows for
        // "abc", 0 and -5 expect no generationConfig at all, the same body as with nothing stored.
        QTest::newRow("text 512") << QVariant() << QVariant(u"512"_s)
                                  << with(",\"generationConfig\":{\"maxOutputTokens\":512}");
        QTest::newRow("text abc") << QVariant() << QVariant(u"abc"_s) << contents;
        QTest::newRow("negative") << QVariant() << QVariant(-5) << contents;
        // A real number is cut, not rounded: 99.9 is sent as 99, not 100.
        QTest::newRow("real truncated") << QVariant() << QVariant(99.9)
                                        << with(",\"generationConfig\":{\"maxOutputTokens\":99}");
        QTest::newRow("instruction and limit")
            << QVariant(u"Be brief."_s) << QVariant(64)
            << with(",\"systemInstruction\":{\"role\":\"system\",\"parts\":[{\"text\":\"Be brief.\"}]},"
                    "\"generationConfig\":{\"maxOutputTokens\":64}");
    }
    void bodyFollowsTheStoredTuning()
    {
        QFETCH(QVariant, instruction);
        QFETCH(QVariant, limit);
        QFETCH(QByteArray, expected);
        // An invalid variant leaves the key unwritten. That keeps "nothing stored" apart from
        // "empty instruction", where the key exists with an empty value, though both must give the
        // same body.
        if (instruction.isValid())
            Prefs::instance().setValue(u"assistance_guide_gemini"_s, instruction);
        if (limit.isValid())
            Prefs::instance().setValue(u"token_limit_gemini"_s, limit);
        const QString prompt = u"user: a \"q\"\nai: ب"_s;
        QCOMPARE(GeminiManager::requestBody(prompt), expected);
        // The same bytes go out, with the bundle id and the bearer header.
        ask(prompt);
        // value(0) gives an empty array if no request arrived, so that case fails in the
        // comparison instead of reading past the end of the list.
        QCOMPARE(m_server->bodies().value(0), expected);
        QVERIFY(m_server->requests().value(0).startsWith(u"/gemini-api-key/generate?bundle_id="_s));
    }

    void answersAreJudged_data()
    {
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("failure");
        QTest::newRow("candidates") << u"patience"_s
                                    << u"The Quran praises patience many times: \"Indeed, Allah is with the patient\" (Al-Baqarah 2:153)."_s
                                    << QString() << int(GeminiReply::None);
        QTest::newRow("empty candidates") << u"empty candidates"_s << QString() << GeminiManager::kNoText
                                          << int(GeminiReply::Service);
        QTest::newRow("empty parts") << u"empty parts"_s << QString() << GeminiManager::kMissing
                                     << int(GeminiReply::Service);
        // The status alone does not decide: although the proxy answers 400, the message in the
        // error body is what the reader gets, and the failure is Service, not Network.
        QTest::newRow("service error, status 400") << u"service error"_s << QString()
                                                   << u"The request was refused by the model."_s
                                                   << int(GeminiReply::Service);
        // An error object whose code is a string is not taken as a service error, so its message
        // is not used and the reply falls back to kNoText.
        QTest::newRow("error with a string code") << u"string code"_s << QString() << GeminiManager::kNoText
                                                  << int(GeminiReply::Service);
        QTest::newRow("HTML page, status 500") << u"server page"_s << QString() << GeminiManager::kNotReadable
                                               << int(GeminiReply::Service);
        QTest::newRow("malformed UTF-8") << u"broken text"_s << QString() << GeminiManager::kNotReadable
                                         << int(GeminiReply::Service);
    }
    void answersAreJudged()
    {
        QFETCH(QString, question);
        QFETCH(QString, text);
        QFETCH(QString, error);
        QFETCH(int, failure);
        // The capture has to exist before the question is asked, or the lines checked below would
        // be missed.
        LogCapture log;
        const GeminiReply reply = ask(u"user: "_s + question);
        QCOMPARE(int(reply.failure), failure);
        QCOMPARE(reply.error, error);
        // value_or() makes a missing text and an empty one look alike here. shapesOfTheAnswer()
        // tells them apart with has_value().
        QCOMPARE(reply.text.value_or(QString()), text);
        // The log tells the status and size only: never the prompt or the answer.
        QVERIFY(log.lines().filter(u"Gemini Response: "_s).size() == 1);
        for (const QString &line : log.lines()) {
            QVERIFY2(!line.contains(question), qPrintable(line));
            QVERIFY2(!line.contains(u"patience many times"_s), qPrintable(line));
        }
    }

    void shapesOfTheAnswer_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("failure");
        // The body holds both an error and a usable candidate. The reply must carry "Slow down"
        // and no text, so the "x" of the candidate is dropped.
        QTest::newRow("error wins over candidates")
            << QByteArray("{\"error\":{\"code\":429,\"message\":\"Slow down\",\"status\":\"RESOURCE_EXHAUSTED\"},"
                          "\"candidates\":[{\"content\":{\"parts\":[{\"text\":\"x\"}]}}]}")
            << QString() << u"Slow down"_s << int(GeminiReply::Service);
        // An empty string is still an answer: the text is set but empty, and there is no failure.
        QTest::newRow("empty text") << QByteArray("{\"candidates\":[{\"content\":{\"parts\":[{\"text\":\"\"}]}}]}")
                                    << u""_s << QString() << int(GeminiReply::None);
        QTest::newRow("untrimmed") << QByteArray("{\"candidates\":[{\"content\":{\"parts\":[{\"text\":\" a \\n\"}]}}]}")
                                   << u" a \n"_s << QString() << int(GeminiReply::None);
        QTest::newRow("array, not object") << QByteArray("[1]") << QString() << GeminiManager::kNotReadable
                                           << int(GeminiReply::Service);
        QTest::newRow("null candidate") << QByteArray("{\"candidates\":[null]}") << QString()
                                        << GeminiManager::kMissing << int(GeminiReply::Service);
        // A candidate of the wrong type differs from a null one. The number 3 gives kNotReadable
        // with the failure Type, while null gives kMissing with Service, as does a text that is
        // the number 5.
        QTest::newRow("number candidate") << QByteArray("{\"candidates\":[3]}") << QString()
                                          << GeminiManager::kNotReadable << int(GeminiReply::Type);
        QTest::newRow("text not a string") << QByteArray("{\"candidates\":[{\"content\":{\"parts\":[{\"text\":5}]}}]}")
                                           << QString() << GeminiManager::kMissing << int(GeminiReply::Service);
    }
    void shapesOfTheAnswer()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, text);
        QFETCH(QString, error);
        QFETCH(int, failure);
        // judge() takes the bytes directly, so these rows need no recorded answer on the server.
        const GeminiReply reply = GeminiManager::judge(body);
        QCOMPARE(int(reply.failure), failure);
        QCOMPARE(reply.error, error);
        // Text is present exactly when there is no failure; callers may rely on either one to tell
        // success.
        QCOMPARE(reply.text.has_value(), failure == int(GeminiReply::None));
        if (reply.text)
            QCOMPARE(*reply.text, text);
    }

    void silentServerEndsAtTheLimit()
    {
        // The limit is far below the 10 seconds that ask() waits, so the manager's own limit ends
        // the request first.
        GeminiManager::shared().setTimeout(std::chrono::milliseconds(400));
        const GeminiReply reply = ask(u"user: never answer"_s);
        QVERIFY(reply.networkFailure());
        QVERIFY(!reply.error.isEmpty());
    }

    void tokenIsChecked()
    {
        // The build's token is empty here: a server expecting one refuses us
        // with a well-formed service error.
        m_server->setAssistantToken(u"0123456789abcdef0123456789abcdef0123456789abcdef"_s);
        LogCapture log;
        const GeminiReply reply = ask(u"user: patience"_s);
        QCOMPARE(reply.error, u"The token is not valid."_s);
        // The token repeats one run of 16 characters three times. Searching for that run also
        // finds a token that was logged only in part.
        for (const QString &line : log.lines())
            QVERIFY(!line.contains(u"0123456789abcdef"_s));
    }

    void onlySafeAddressesAreUsed_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("endpoint");
        QTest::newRow("none") << QString() << QString();
        // The base ends in a slash and the expected address has just one before the path, so the
        // two are joined without doubling it.
        QTest::newRow("https") << u"https://assistant.example.com/"_s
                               << u"https://assistant.example.com/gemini-api-key/generate?bundle_id="_s;
        // Plain http is accepted only for the loopback host. Elsewhere the endpoint is empty, just
        // as with no address or a file address.
        QTest::newRow("plain http elsewhere") << u"http://assistant.example.com"_s << QString();
        QTest::newRow("plain http to loopback") << u"http://127.0.0.1:8080"_s
                                                << u"http://127.0.0.1:8080/gemini-api-key/generate?bundle_id="_s;
        QTest::newRow("file") << u"file:///etc"_s << QString();
    }
    void onlySafeAddressesAreUsed()
    {
        QFETCH(QString, base);
        QFETCH(QString, endpoint);
        AddressSettings::setOverride(QString::fromLatin1(AddressSettings::kAssistantUrl), base);
        const QString url = GeminiManager::endpoint().toString();
        // This comparison is what holds the refused rows: every string starts with an empty one,
        // so the startsWith() check below would accept any address for them.
        QCOMPARE(url.isEmpty(), endpoint.isEmpty());
        QVERIFY2(url.startsWith(endpoint), qPrintable(url));
        // Without an endpoint, asking must still end in a reply, reported as a network failure.
        if (endpoint.isEmpty())
            QVERIFY(ask(u"user: patience"_s).networkFailure());
    }

private:
    std::unique_ptr<TestDataDir> m_data;
    std::unique_ptr<FixtureServer> m_server;
};

SUMAVEL_TEST_GUILESS_MAIN(TestGeminiManager)
#include "tst_gemini_manager.moc"
