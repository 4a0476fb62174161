#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

// ID tokens of the desktop stand-in for the identity providers (Google,
// Apple): compact JWTs signed with HMAC-SHA256 under a key made afresh for
// each run, so a token outlives neither its expiry nor the process that
// issued it. The embedded backend verifies them; the hosted backend's
// accounts emulator only reads their claims.
struct IdpClaims
{
    QString issuer;   // "https://accounts.google.com", "https://appleid.apple.com"
    QString audience; // the client id the token was issued for
    QString subject;  // the provider's stable id of the account
    QString email;
    QString name;
    QString picture;
    QDateTime issuedAt;
    QDateTime expiresAt;
};

namespace IdpToken {
// A signed token for the claims.
QString issue(const IdpClaims &claims);
// The claims when the signature holds, the audience is the expected one and
// `now` lies before the expiry; else nothing and the reason in error
// ("invalid-idp-response", "invalid-audience", "expired").
std::optional<IdpClaims> verify(const QString &token, const QString &audience, const QDateTime &now,
                                QString *error);
// The claims without any check (what the hosted accounts emulator sees).
std::optional<IdpClaims> read(const QString &token);
} // namespace IdpToken
