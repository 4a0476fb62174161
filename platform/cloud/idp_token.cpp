/*
 * Issues and checks compact JWTs signed with a key that exists only in this process. Issuing
 * builds header and payload, joins them with a dot and appends the signature over exactly that
 * text. Verifying recomputes the signature over the received text, then compares audience and
 * expiry, while reading alone just decodes the claims. The signing key is shared by issuing and
 * verifying, so both must happen in the same run.
 */
#include "idp_token.h"

#include "constant_time.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

namespace {
// The URL alphabet uses '-' and '_' and no padding, so an encoded part never contains a dot and
// the three parts can be split at the dots.
constexpr auto kBase64Url = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

const QByteArray &runKey()
{
    // Made on first use and kept until the process ends; a local static is initialised once even
    // when several threads arrive together. The 32 bytes are filled as 8 words of 4 bytes, so the
    // two numbers must change together.
    static const QByteArray key = [] {
        QByteArray bytes(32, Qt::Uninitialized);
        QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), 8);
        return bytes;
    }();
    return key;
}

QByteArray signature(const QByteArray &signingInput)
{
    return QMessageAuthenticationCode::hash(signingInput, runKey(), QCryptographicHash::Sha256);
}
} // namespace

namespace IdpToken {

QString issue(const IdpClaims &claims)
{
    const QJsonObject header{{QStringLiteral("alg"), QStringLiteral("HS256")}, {QStringLiteral("typ"), QStringLiteral("JWT")}};
    // Times are whole seconds, so an expiry at 12:00:00.900 is written as 12:00:00. Name and
    // picture are left out when empty rather than sent as empty strings.
    QJsonObject payload{{QStringLiteral("iss"), claims.issuer},
                        {QStringLiteral("aud"), claims.audience},
                        {QStringLiteral("sub"), claims.subject},
                        {QStringLiteral("email"), claims.email},
                        {QStringLiteral("email_verified"), true},
                        {QStringLiteral("iat"), claims.issuedAt.toSecsSinceEpoch()},
                        {QStringLiteral("exp"), claims.expiresAt.toSecsSinceEpoch()}};
    if (!claims.name.isEmpty())
        payload.insert(QStringLiteral("name"), claims.name);
    if (!claims.picture.isEmpty())
        payload.insert(QStringLiteral("picture"), claims.picture);
    const QByteArray input = QJsonDocument(header).toJson(QJsonDocument::Compact).toBase64(kBase64Url) + '.'
                             + QJsonDocument(payload).toJson(QJsonDocument::Compact).toBase64(kBase64Url);
    return QString::fromLatin1(input + '.' + signature(input).toBase64(kBase64Url));
}

std::optional<IdpClaims> read(const QString &token)
{
    // Needs exactly three parts but decodes only the middle one; header and signature are left to
    // verify.
    const QList<QByteArray> parts = token.toLatin1().split('.');
    if (parts.size() != 3)
        return std::nullopt;
    const QByteArray json = QByteArray::fromBase64(parts.at(1), kBase64Url);
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    IdpClaims claims;
    claims.issuer = o.value(QStringLiteral("iss")).toString();
    claims.audience = o.value(QStringLiteral("aud")).toString();
    claims.subject = o.value(QStringLiteral("sub")).toString();
    claims.email = o.value(QStringLiteral("email")).toString();
    claims.name = o.value(QStringLiteral("name")).toString();
    claims.picture = o.value(QStringLiteral("picture")).toString();
    // A missing or non-numeric time reads as 0, that is 1970, so verify answers such a token with
    // "expired".
    claims.issuedAt = QDateTime::fromSecsSinceEpoch(o.value(QStringLiteral("iat")).toInteger(), Qt::UTC);
    claims.expiresAt = QDateTime::fromSecsSinceEpoch(o.value(QStringLiteral("exp")).toInteger(), Qt::UTC);
    if (claims.subject.isEmpty())
        return std::nullopt;
    return claims;
}

// Requires a non-null error pointer, which is written only on failure. The tests run in a fixed
// order, signature first, so a token with both a wrong signature and a past expiry reports
// "invalid-idp-response".
std::optional<IdpClaims> verify(const QString &token, const QString &audience, const QDateTime &now, QString *error)
{
    const QByteArray latin = token.toLatin1();
    const qsizetype lastDot = latin.lastIndexOf('.');
    const std::optional<IdpClaims> claims = read(token);
    // The signature covers everything before the last dot as received; the JSON is not serialised
    // again, since another key order or spacing would change the bytes. The header's algorithm is
    // not consulted: the comparison is made with HMAC-SHA256 whatever it says.
    if (!claims || lastDot < 0
        || !constantTimeEquals(QByteArray::fromBase64(latin.mid(lastDot + 1), kBase64Url), signature(latin.left(lastDot)))) {
        *error = QStringLiteral("invalid-idp-response");
        return std::nullopt;
    }
    // An empty expected audience is refused outright, otherwise it would match a token whose
    // audience claim is missing.
    if (audience.isEmpty() || claims->audience != audience) {
        *error = QStringLiteral("invalid-audience");
        return std::nullopt;
    }
    // The expiry instant itself already counts as expired: now equal to expiresAt is refused.
    if (!(now < claims->expiresAt)) {
        *error = QStringLiteral("expired");
        return std::nullopt;
    }
    return claims;
}

} // namespace IdpToken
