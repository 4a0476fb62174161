/*
 * Sends one prompt to the text-generation proxy and turns whatever comes back into a GeminiReply.
 * sendMessage takes the address from endpoint and the JSON from requestBody, which reads the
 * stored instruction and token limit afresh for each request, and hands the received body to
 * judge. Failures travel as values in the reply: connection trouble is marked Network, while judge
 * marks an unusable body Service or Type. The one piece of state is the timeout, shared by all
 * users of the single instance.
 */
#include "gemini_manager.h"
#include "base/log_categories.h"

#include "build_settings.h"
#include "core/prefs.h"
#include "platform/address_settings.h"
#include "platform/http_client.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>
#include <QUrlQuery>
#include <cmath>

using namespace Qt::StringLiterals;

GeminiManager &GeminiManager::shared()
{
    static GeminiManager manager;
    return manager;
}

// An absent, non-string or empty preference gives nothing, and requestBody then leaves the
// systemInstruction key out altogether.
std::optional<QString> GeminiManager::_systemInstruction()
{
    const QVariant value = Prefs::instance().value(QString::fromLatin1(kInstructionKey));
    if (value.metaType().id() != QMetaType::QString || value.toString().isEmpty())
        return std::nullopt;
    return value.toString();
}

// Accepts the preference as an integer, a floating-point number or text, and returns 0 for
// anything unusable, which requestBody treats as no limit. The number 12.9 gives 12 and the text "
// 512 " gives 512, but the text "12.9" gives 0 because toInt refuses it.
int GeminiManager::_tokenLimit()
{
    const QVariant value = Prefs::instance().value(QString::fromLatin1(kTokenLimitKey));
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: {
        bool ok = false;
        const int limit = value.toInt(&ok);
        return ok ? limit : 0;
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        // The range is checked before the cast because converting an out-of-range double to int is
        // undefined in C++.
        return std::isfinite(d) && std::fabs(d) < 2147483647.0 ? int(std::trunc(d)) : 0;
    }
    case QMetaType::QString: {
        bool ok = false;
        const int limit = value.toString().trimmed().toInt(&ok);
        return ok ? limit : 0;
    }
    default:
        return 0;
    }
}

// With no instruction and a limit of 256, the prompt "user: Hi" becomes
// {"contents":[{"role":"user","parts":[{"text":"user:
// Hi"}]}],"generationConfig":{"maxOutputTokens":256}}. The insertion order here sets the key
// order, so keep it when adding fields.
QByteArray GeminiManager::requestBody(const QString &prompt)
{
    const auto turn = [](const QString &role, const QString &text) {
        const OrderedJsonObject part{{u"text"_s, text}};
        return OrderedJsonObject{{u"role"_s, role}, {u"parts"_s, QVariantList{QVariant::fromValue(part)}}};
    };
    OrderedJsonObject body;
    body.insert(u"contents"_s, QVariantList{QVariant::fromValue(turn(u"user"_s, prompt))});
    if (const std::optional<QString> instruction = _systemInstruction())
        body.insert(u"systemInstruction"_s, QVariant::fromValue(turn(u"system"_s, *instruction)));
    if (const int limit = _tokenLimit(); limit > 0) {
        const OrderedJsonObject config{{u"maxOutputTokens"_s, QVariant::fromValue<qint64>(limit)}};
        body.insert(u"generationConfig"_s, QVariant::fromValue(config));
    }
    return body.toJson();
}

QUrl GeminiManager::endpoint()
{
    const QUrl base(AddressSettings::value(AddressSettings::kAssistantUrl), QUrl::StrictMode);
    if (!base.isValid() || base.host().isEmpty())
        return {};
    const bool local = base.scheme() == u"http"_s && base.host() == u"127.0.0.1"_s;
    if (base.scheme() != u"https"_s && !local)
        return {};
    QUrl url = base;
    QString path = base.path();
    // kPath starts with a slash, so trailing ones are dropped first: a base path of /v1// ends up
    // as /v1/gemini-api-key/generate.
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    url.setPath(path + QString::fromLatin1(kPath));
    QUrlQuery query;
    query.addQueryItem(u"bundle_id"_s, QString::fromUtf8(BuildSettings::bundleId));
    // Replaces any query the configured address already had.
    url.setQuery(query);
    return url;
}

// JSON has a single number type, so 400 and 400.0 both pass and 400.5 does not. Infinity equals
// its own floor, hence the separate finite check.
static bool isInteger(const QJsonValue &value)
{
    return value.isDouble() && std::isfinite(value.toDouble()) && value.toDouble() == std::floor(value.toDouble());
}

// Checks run from the outside in, and the first one that fails decides the error text. An error
// object comes before the candidates, so the service's own message wins when both are present.
GeminiReply GeminiManager::judge(const QByteArray &body)
{
    const auto fail = [](GeminiReply::Failure kind, const QString &text) {
        GeminiReply reply;
        reply.failure = kind;
        reply.error = text;
        return reply;
    };
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Decoding first makes invalid UTF-8 fail the whole reply instead of showing replacement
    // characters in the answer.
    const QString decoded = utf8.decode(body);
    if (utf8.hasError())
        return fail(GeminiReply::Service, kNotReadable);
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(decoded.toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return fail(GeminiReply::Service, kNotReadable);
    const QJsonObject object = document.object();

    const QJsonValue error = object.value(u"error"_s);
    if (error.isObject()) {
        const QJsonObject e = error.toObject();
        // An error object lacking one of these three fields is passed over, and the candidates
        // then decide the result.
        if (isInteger(e.value(u"code"_s)) && e.value(u"message"_s).isString() && e.value(u"status"_s).isString())
            return fail(GeminiReply::Service, e.value(u"message"_s).toString());
    }

    const QJsonValue candidates = object.value(u"candidates"_s);
    if (!candidates.isArray() || candidates.toArray().isEmpty())
        return fail(GeminiReply::Service, kNoText);
    // A null candidate reads as an empty object and ends as kMissing below, while a string or
    // number here is a Type failure. The first part is treated the same way.
    const QJsonValue first = candidates.toArray().first();
    if (!first.isObject() && !first.isNull())
        return fail(GeminiReply::Type, kNotReadable);
    const QJsonValue content = first.toObject().value(u"content"_s);
    const QJsonValue parts = content.toObject().value(u"parts"_s);
    if (!content.isObject() || !parts.isArray() || parts.toArray().isEmpty())
        return fail(GeminiReply::Service, kMissing);
    const QJsonValue part = parts.toArray().first();
    if (!part.isObject() && !part.isNull())
        return fail(GeminiReply::Type, kNotReadable);
    // An empty string is still a string, so it counts as a successful answer with empty text.
    const QJsonValue text = part.toObject().value(u"text"_s);
    if (!text.isString())
        return fail(GeminiReply::Service, kMissing);
    GeminiReply reply;
    reply.text = text.toString();
    return reply;
}

QCoro::Task<GeminiReply> GeminiManager::sendMessage(QString prompt)
{
    GeminiReply reply;
    const QUrl url = endpoint();
    if (url.isEmpty()) {
        qCWarning(lcQuran).noquote() << "GeminiManager: no assistant address is set";
        reply.failure = GeminiReply::Network;
        reply.error = u"Could not connect to the server."_s;
        co_return reply;
    }
    HttpRequest request;
    request.url = url;
    request.method = "POST";
    request.headers = {{"Content-Type", "application/json"},
                       {"Authorization", QByteArray("Bearer ") + QByteArray(BuildSettings::assistantToken)}};
    request.body = requestBody(prompt);
    request.timeoutMs = int(m_timeout.count());
    // The member timeout was copied into the request above, so a later setTimeout does not affect
    // a request already waiting.
    const HttpResponse response = co_await HttpClient::instance().send(request);
    if (!response.error.isEmpty()) {
        qCWarning(lcQuran).noquote() << "GeminiManager: request failed:" << response.error;
        reply.failure = GeminiReply::Network;
        reply.error = response.error;
        co_return reply;
    }
    // Neither the question nor the answer goes to the log.
    qCInfo(lcQuran).noquote() << u"Gemini Response: status %1, %2 bytes"_s.arg(response.status).arg(response.body.size());
    // The HTTP status goes only to the log; the body alone decides between answer and failure.
    co_return judge(response.body);
}
