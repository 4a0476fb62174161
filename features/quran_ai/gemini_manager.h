#pragma once

#include "base/ordered_json.h"

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <chrono>
#include <optional>
#include <qcoro/qcorotask.h>

// The outcome of one model request: the answer text, or the failure's text
// and whether it was the network (no answer at all, or the time ran out) or
// the answer (a GeminiError, or an answer of the wrong shape).
struct GeminiReply
{
    enum Failure { None, Network, Service, Type };
    std::optional<QString> text;
    QString error;
    Failure failure = None;
    bool ok() const { return text.has_value(); }
    bool networkFailure() const { return failure == Network; }
};

// The assistant's one link to the text-generation proxy: the whole
// conversation as one user turn, the first candidate's text back.
class GeminiManager
{
public:
    static constexpr auto kPath = "/gemini-api-key/generate";
    static constexpr auto kInstructionKey = "assistance_guide_gemini";
    static constexpr auto kTokenLimitKey = "token_limit_gemini";
    static constexpr std::chrono::milliseconds kDefaultTimeout{60000};

    static inline const QString kNotReadable =
        QStringLiteral("The data couldn\u2019t be read because it isn\u2019t in the correct format.");
    static inline const QString kMissing = QStringLiteral("The data couldn\u2019t be read because it is missing.");
    static inline const QString kNoText = QStringLiteral("No text in response");

    static GeminiManager &shared();

    QCoro::Task<GeminiReply> sendMessage(QString prompt);

    // How long one request may take before it counts as a network failure.
    void setTimeout(std::chrono::milliseconds timeout) { m_timeout = timeout; }
    std::chrono::milliseconds timeout() const { return m_timeout; }

    // The request body for a prompt with the stored instruction and limit,
    // keys in the proxy's order.
    static QByteArray requestBody(const QString &prompt);
    // The proxy's address with bundle_id; empty when no usable base address
    // is set (https, or plain http to 127.0.0.1 only).
    static QUrl endpoint();
    // Judges a response body.
    static GeminiReply judge(const QByteArray &body);

    static std::optional<QString> _systemInstruction();
    static int _tokenLimit();

private:
    GeminiManager() = default;
    std::chrono::milliseconds m_timeout = kDefaultTimeout;
};
