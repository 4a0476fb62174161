/*
 * Signs users in and out through the accounts REST service and keeps the session in memory and in
 * a file across restarts. Sign-ins send a request through call and pass the answer to signedIn,
 * which looks the account up, stores user and tokens, saves and signals. Requests for the current
 * user get their ID token from idToken, which renews it when it is about to run out. Operations
 * can overlap because they wait on the network, so changes of the user carry a ticket and
 * m_applied holds that of the latest one applied. The object can also go while one waits, so
 * members are touched after a wait only once the alive watch is tested.
 */
#include "rest_cloud_auth.h"
#include "base/log_categories.h"

#include "base/atomic_file.h"

#include "embedded_cloud_auth.h"
#include "platform/clock.h"
#include "platform/http_client.h"

#include <QDebug>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrlQuery>

namespace {
const QByteArray kJson = "application/json";
// What an operation answers when its auth object went while it waited.
const QString kAuthGone = QStringLiteral("cancelled");
// What a sign-in answers when a later change of the user was applied first.
const QString kOvertaken = QStringLiteral("cancelled");

// A body that is empty, malformed or not an object gives an empty object, so callers then see
// missing fields rather than a parse error.
QJsonObject parseObject(const QByteArray &body)
{
    return QJsonDocument::fromJson(body).object();
}
} // namespace

// The saved session is restored without a signal, so whoever creates the object must read the user
// instead of waiting for signInStateChanged.
RestCloudAuth::RestCloudAuth(RestCloudConfig config, QObject *parent) : CloudAuth(parent), m_config(std::move(config))
{
    restoreSession();
}

// Maps the service's message to the code the app uses. "WEAK_PASSWORD : Password should be at
// least 6 characters" is cut at the first space to "WEAK_PASSWORD" and becomes "weak-password".
// The operation matters for EMAIL_EXISTS alone: it means a taken address for a new account, but a
// credential held by another account when linking through "update".
QString RestCloudAuth::errorCode(const QString &message, const QString &operation)
{
    // Messages may carry a detail after " : ".
    const QString code = message.section(QLatin1Char(' '), 0, 0).trimmed();
    if (code == QLatin1String("EMAIL_EXISTS"))
        return operation == QLatin1String("update") ? QStringLiteral("credential-already-in-use")
                                                    : QStringLiteral("email-already-in-use");
    if (code == QLatin1String("EMAIL_NOT_FOUND") || code == QLatin1String("INVALID_PASSWORD")
        || code == QLatin1String("INVALID_LOGIN_CREDENTIALS"))
        return QStringLiteral("invalid-credential");
    if (code == QLatin1String("INVALID_IDP_RESPONSE") || code == QLatin1String("INVALID_CREDENTIAL_OR_PROVIDER_ID"))
        return QStringLiteral("invalid-credential");
    if (code == QLatin1String("WEAK_PASSWORD"))
        return QStringLiteral("weak-password");
    if (code == QLatin1String("INVALID_EMAIL") || code == QLatin1String("MISSING_EMAIL"))
        return QStringLiteral("invalid-email");
    if (code == QLatin1String("MISSING_PASSWORD"))
        return QStringLiteral("missing-password");
    if (code == QLatin1String("USER_DISABLED"))
        return QStringLiteral("user-disabled");
    if (code == QLatin1String("CREDENTIAL_TOO_OLD_LOGIN_AGAIN"))
        return QStringLiteral("requires-recent-login");
    if (code == QLatin1String("TOKEN_EXPIRED") || code == QLatin1String("INVALID_ID_TOKEN")
        || code == QLatin1String("USER_NOT_FOUND") || code == QLatin1String("INVALID_REFRESH_TOKEN"))
        return QStringLiteral("user-token-expired");
    if (code == QLatin1String("OPERATION_NOT_ALLOWED") || code == QLatin1String("ADMIN_ONLY_OPERATION"))
        return QStringLiteral("operation-not-allowed");
    if (code == QLatin1String("TOO_MANY_ATTEMPTS_TRY_LATER"))
        return QStringLiteral("too-many-requests");
    // Unlisted messages end here, and so does an error answer without a readable body, whose code
    // is empty.
    return QStringLiteral("internal-error");
}

// Parameters are taken by value because the coroutine may outlive the caller's temporaries while
// it waits. After the wait it touches no members, so it needs no alive watch; callers must test
// their own before they go on.
QCoro::Task<RestCloudAuth::Reply> RestCloudAuth::call(QString operation, QJsonObject body)
{
    HttpRequest request;
    // The operation is joined to the path with a colon, so "signUp" gives a path ending in
    // "/accounts:signUp".
    QUrl url(m_config.authUrl.toString() + QStringLiteral("/accounts:") + operation);
    url.setQuery(QUrlQuery{{QStringLiteral("key"), m_config.apiKey}});
    request.url = url;
    request.method = "POST";
    request.headers.append({"Content-Type", kJson});
    request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    const HttpResponse response = co_await HttpClient::instance().send(request);
    Reply reply;
    reply.body = parseObject(response.body);
    // Status 0 means that no HTTP answer came. It is told apart from a refusal because callers end
    // the session on some refusals but keep it when the network fails.
    if (response.status == 0)
        reply.error = QStringLiteral("network-request-failed");
    else if (!response.ok())
        reply.error = errorCode(reply.body.value(QStringLiteral("error")).toObject().value(QStringLiteral("message")).toString(),
                                operation);
    co_return reply;
}

// Common end of the sign-in and linking operations: turns a raw answer into the applied user. No
// member is changed before the last test has passed, so a failed, overtaken or orphaned sign-in
// leaves the earlier session as it was.
QCoro::Task<CloudAuthResult> RestCloudAuth::signedIn(Reply reply, QString operation, quint64 ticket)
{
    // Tested before the error, so an overtaken operation answers "cancelled" even if the service
    // refused it as well, and it spares the lookup request.
    if (overtaken(ticket))
        co_return CloudAuthResult{std::nullopt, kOvertaken};
    if (!reply.error.isEmpty())
        co_return CloudAuthResult{std::nullopt, reply.error};
    const QString idToken = reply.body.value(QStringLiteral("idToken")).toString();
    const QString localId = reply.body.value(QStringLiteral("localId")).toString();
    if (idToken.isEmpty() || localId.isEmpty()) {
        qCWarning(lcCloud).noquote() << "CloudAuth:" << operation << "answer without a user";
        co_return CloudAuthResult{std::nullopt, QStringLiteral("internal-error")};
    }
    // The first answer gives tokens and the uid; verification state, providers and profile are
    // taken from this second request.
    const QString lookupOperation = QStringLiteral("lookup");
    const QJsonObject lookupBody{{QStringLiteral("idToken"), idToken}};
    const AliveToken::Watch alive = m_alive.watch();
    const Reply lookup = co_await call(lookupOperation, lookupBody);
    if (!alive)
        co_return CloudAuthResult{std::nullopt, kAuthGone};
    if (!lookup.error.isEmpty())
        co_return CloudAuthResult{std::nullopt, lookup.error};
    // A sign-in, sign-out or deletion started later was applied while this
    // answer came: it stays.
    if (overtaken(ticket)) {
        qCInfo(lcCloud).noquote() << "CloudAuth:" << operation << "answer dropped: a later sign-in state stands";
        co_return CloudAuthResult{std::nullopt, kOvertaken};
    }
    // Set only on success, so a sign-in that failed does not block an earlier one still under way.
    // From here to the signal there is no wait, so no other operation sees a half-changed session.
    m_applied = ticket;
    const QJsonObject info = lookup.body.value(QStringLiteral("users")).toArray().first().toObject();
    m_user = userFrom(localId, info);
    // The age of the sign-in is judged on the app's clock.
    m_user->lastSignIn = Clock::instance().now().toUTC();
    m_idToken = idToken;
    // An answer without a refresh token keeps the one held, since overwriting it with an empty
    // string would make the next refresh fail.
    if (const QString refresh = reply.body.value(QStringLiteral("refreshToken")).toString(); !refresh.isEmpty())
        m_refreshToken = refresh;
    // The service sends the lifetime as a string, such as "3600" for an hour. A missing or
    // unreadable value counts as 0 seconds, which makes idToken refresh on its next call. This
    // uses the system clock, as idToken does, not the app's clock.
    m_expiry = QDateTime::currentDateTimeUtc().addSecs(reply.body.value(QStringLiteral("expiresIn")).toString().toLongLong());
    saveSession();
    emit signInStateChanged();
    co_return CloudAuthResult{m_user, {}};
}

// Leaves lastSignIn unset, so callers must fill it in. An account without any provider counts as
// anonymous, and absent fields become empty or false.
CloudUser RestCloudAuth::userFrom(const QString &uid, const QJsonObject &info)
{
    CloudUser user;
    user.uid = uid;
    user.email = info.value(QStringLiteral("email")).toString();
    user.emailVerified = info.value(QStringLiteral("emailVerified")).toBool();
    for (const QJsonValue &provider : info.value(QStringLiteral("providerUserInfo")).toArray())
        user.providerIds.append(provider.toObject().value(QStringLiteral("providerId")).toString());
    user.anonymous = user.providerIds.isEmpty();
    user.displayName = info.value(QStringLiteral("displayName")).toString();
    user.photoUrl = info.value(QStringLiteral("photoUrl")).toString();
    return user;
}

// Adds the current ID token to the body and sends it. The error codes separate two cases: after a
// refresh that failed for lack of network the user is still there and the answer is
// "user-token-expired"; after one refused with status 400 the session has been cleared and the
// answer is "no-current-user".
QCoro::Task<RestCloudAuth::Reply> RestCloudAuth::callAsUser(QString operation, QJsonObject body)
{
    const AliveToken::Watch alive = m_alive.watch();
    const QString token = co_await idToken();
    if (!alive)
        co_return Reply{{}, kAuthGone};
    if (token.isEmpty())
        co_return Reply{{}, m_user ? QStringLiteral("user-token-expired") : QStringLiteral("no-current-user")};
    body.insert(QStringLiteral("idToken"), token);
    // Remembers whose token is sent and which change was last applied, so that a late refusal can
    // be matched to its session.
    const QString uid = m_user ? m_user->uid : QString();
    const quint64 applied = m_applied;
    Reply reply = co_await call(operation, body);
    if (!alive)
        co_return Reply{{}, kAuthGone};
    // The service refused a token it issued: the session ended elsewhere.
    if ((reply.error == QLatin1String("user-token-expired") || reply.error == QLatin1String("user-disabled"))
        && m_user && m_user->uid == uid && m_applied == applied)
        sessionEndedElsewhere(reply.error);
    co_return reply;
}

QCoro::Task<CloudAuthResult> RestCloudAuth::signInAnonymously()
{
    // A second call keeps the existing anonymous user, so no new account is made and data tied to
    // its uid stays reachable.
    if (m_user && m_user->anonymous)
        co_return CloudAuthResult{m_user, {}};
    const quint64 ticket = startOperation();
    const QString operation = QStringLiteral("signUp");
    // Without an email and password, "signUp" creates an anonymous account.
    const QJsonObject body{{QStringLiteral("returnSecureToken"), true}};
    const AliveToken::Watch alive = m_alive.watch();
    const Reply reply = co_await call(operation, body);
    // Calling signedIn uses this object, so the watch must be tested first.
    if (!alive)
        co_return CloudAuthResult{std::nullopt, kAuthGone};
    co_return co_await signedIn(reply, operation, ticket);
}

QCoro::Task<CloudAuthResult> RestCloudAuth::createUserWithEmail(QString email, QString password)
{
    const QString operation = QStringLiteral("signUp");
    const QJsonObject body{{QStringLiteral("email"), email.trimmed()},
                           {QStringLiteral("password"), password},
                           {QStringLiteral("returnSecureToken"), true}};
    // The ticket is taken when the request starts, not when the answer arrives, so overlapping
    // sign-ins are ordered by when they were asked for.
    const quint64 ticket = startOperation();
    const AliveToken::Watch alive = m_alive.watch();
    const Reply reply = co_await call(operation, body);
    if (!alive)
        co_return CloudAuthResult{std::nullopt, kAuthGone};
    co_return co_await signedIn(reply, operation, ticket);
}

QCoro::Task<CloudAuthResult> RestCloudAuth::signInWithEmail(QString email, QString password)
{
    const QString operation = QStringLiteral("signInWithPassword");
    const QJsonObject body{{QStringLiteral("email"), email.trimmed()},
                           {QStringLiteral("password"), password},
                           {QStringLiteral("returnSecureToken"), true}};
    const quint64 ticket = startOperation();
    const AliveToken::Watch alive = m_alive.watch();
    const Reply reply = co_await call(operation, body);
    if (!alive)
        co_return CloudAuthResult{std::nullopt, kAuthGone};
    co_return co_await signedIn(reply, operation, ticket);
}

// Turns the anonymous account into one with a password by updating it in place rather than signing
// up anew. A user who already has a provider is refused before any request is sent.
QCoro::Task<CloudAuthResult> RestCloudAuth::linkWithEmail(QString email, QString password)
{
    if (!m_user)
        co_return CloudAuthResult{std::nullopt, QStringLiteral("no-current-user")};
    if (!m_user->anonymous)
        co_return CloudAuthResult{std::nullopt, QStringLiteral("provider-already-linked")};
    const quint64 ticket = startOperation();
    const AliveToken::Watch alive = m_alive.watch();
    // Fetching the token may itself wait for a refresh, hence a watch test both here and after the
    // request.
    const QString token = co_await idToken();
    if (!alive)
        co_return CloudAuthResult{std::nullopt, kAuthGone};
    if (token.isEmpty())
        co_return CloudAuthResult{std::nullopt, QStringLiteral("user-token-expired")};
    const QString operation = QStringLiteral("update");
    const QJsonObject body{{QStringLiteral("idToken"), token},
                           {QStringLiteral("email"), email.trimmed()},
                           {QStringLiteral("password"), password},
                           {QStringLiteral("returnSecureToken"), true}};
    const Reply reply = co_await call(operation, body);
    if (!alive)
        co_return CloudAuthResult{std::nullopt, kAuthGone};
    co_return co_await signedIn(reply, operation, ticket);
}

QCoro::Task<void> RestCloudAuth::signOut()
{
    // Also overtakes a sign-in still under way.
    m_applied = startOperation();
    if (!m_user)
        co_return;
    clearSession();
    emit signInStateChanged();
}

QCoro::Task<QString> RestCloudAuth::deleteCurrentUser()
{
    if (!m_user)
        co_return QStringLiteral("no-current-user");
    // The hosted service asks for a fresh sign-in; ask the same here by
    // the app's clock, so both backends behave alike.
    if (!m_user->anonymous
        && (!m_user->lastSignIn.isValid()
            || m_user->lastSignIn.secsTo(Clock::instance().now().toUTC()) > kRecentLoginSeconds))
        co_return QStringLiteral("requires-recent-login");
    const AliveToken::Watch alive = m_alive.watch();
    const QString token = co_await idToken();
    if (!alive)
        co_return kAuthGone;
    if (token.isEmpty())
        co_return QStringLiteral("user-token-expired");
    const QString operation = QStringLiteral("delete");
    const QJsonObject body{{QStringLiteral("idToken"), token}};
    const quint64 ticket = startOperation();
    const Reply reply = co_await call(operation, body);
    if (!alive)
        co_return kAuthGone;
    // On failure nothing local changes, so the user stays signed in and can try again.
    if (!reply.error.isEmpty())
        co_return reply.error;
    // The account is gone, whatever else was applied meanwhile.
    m_applied = std::max(m_applied, ticket);
    clearSession();
    emit signInStateChanged();
    co_return QString();
}

// Gives a token with at least 60 seconds left, as far as the known expiry goes, or an empty string
// when there is no user or the refresh failed. The margin keeps a token from running out on its
// way: 59 seconds left refreshes, 60 does not. After a restart the token is empty, so the first
// call always refreshes.
QCoro::Task<QString> RestCloudAuth::idToken()
{
    if (!m_user)
        co_return QString();
    if (m_idToken.isEmpty() || QDateTime::currentDateTimeUtc().secsTo(m_expiry) < 60) {
        const AliveToken::Watch alive = m_alive.watch();
        const bool refreshed = co_await refresh();
        if (!alive || !refreshed)
            co_return QString();
    }
    // A copy: g++ 12 moves a member named in co_return.
    co_return QString(m_idToken);
}

// Asks the service whether the account behind the token still exists before giving it out. Costs a
// request on each call, unlike idToken, which judges by the expiry alone.
QCoro::Task<QString> RestCloudAuth::confirmedIdToken()
{
    const AliveToken::Watch alive = m_alive.watch();
    const QString token = co_await idToken();
    if (!alive || token.isEmpty() || !m_user)
        co_return QString();
    const QString uid = m_user->uid;
    const quint64 applied = m_applied;
    const QString operation = QStringLiteral("lookup");
    const QJsonObject body{{QStringLiteral("idToken"), token}};
    const Reply lookup = co_await call(operation, body);
    if (!alive)
        co_return QString();
    // The user changed meanwhile: the answer is about a session that went.
    if (!m_user || m_user->uid != uid || m_applied != applied)
        co_return QString();
    // A successful lookup with no users also counts as refused, because the account is gone. Other
    // errors, such as "network-request-failed", do not: the token is then returned and the session
    // stays.
    const bool refused = lookup.error == QLatin1String("user-token-expired")
                         || lookup.error == QLatin1String("user-disabled")
                         || (lookup.error.isEmpty() && lookup.body.value(QStringLiteral("users")).toArray().isEmpty());
    if (refused) {
        sessionEndedElsewhere(lookup.error.isEmpty() ? QStringLiteral("user-not-found") : lookup.error);
        co_return QString();
    }
    co_return token;
}

void RestCloudAuth::sessionEndedElsewhere(const QString &why)
{
    qCWarning(lcCloud).noquote() << "CloudAuth: the session ended elsewhere (" + why + "); signed out";
    // A fresh ticket is applied as in signOut, so sign-ins already under way are dropped. The
    // session is cleared before the signal, because directly connected slots run at once and must
    // find no user.
    m_applied = startOperation();
    clearSession();
    emit signInStateChanged();
}

// Trades the refresh token for a new ID token and saves the session. Returns false without a
// refresh token, on any failed request and when the object went; only status 400 also signs the
// user out.
QCoro::Task<bool> RestCloudAuth::refresh()
{
    if (m_refreshToken.isEmpty())
        co_return false;
    QString base = m_config.authUrl.toString();
    // The hosted service renews tokens on a different host than the one for accounts. A base
    // address with another host is left unchanged by the replacement.
    base.replace(QLatin1String("identitytoolkit.googleapis.com"), QLatin1String("securetoken.googleapis.com"));
    QUrl url(base + QStringLiteral("/token"));
    url.setQuery(QUrlQuery{{QStringLiteral("key"), m_config.apiKey}});
    HttpRequest request;
    request.url = url;
    request.method = "POST";
    request.headers.append({QByteArray("Content-Type"), QByteArray("application/x-www-form-urlencoded")});
    // This endpoint takes a form, not JSON, so the token is percent-encoded; a raw '+' or '&' in
    // it would be read as a space or as the start of the next field.
    request.body = "grant_type=refresh_token&refresh_token=" + QUrl::toPercentEncoding(m_refreshToken);
    const AliveToken::Watch alive = m_alive.watch();
    const HttpResponse response = co_await HttpClient::instance().send(request);
    if (!alive)
        co_return false;
    const QJsonObject body = parseObject(response.body);
    if (!response.ok() || body.value(QStringLiteral("id_token")).toString().isEmpty()) {
        qCWarning(lcCloud).noquote() << "CloudAuth: token refresh failed, status" << response.status;
        // The account is gone or the session was revoked.
        if (response.status == 400 && m_user)
            sessionEndedElsewhere(QStringLiteral("refresh refused"));
        co_return false;
    }
    m_idToken = body.value(QStringLiteral("id_token")).toString();
    // The old refresh token is the default when the answer brings none. The field names here use
    // underscores, unlike those of the accounts answers.
    m_refreshToken = body.value(QStringLiteral("refresh_token")).toString(m_refreshToken);
    m_expiry = QDateTime::currentDateTimeUtc().addSecs(body.value(QStringLiteral("expires_in")).toString().toLongLong());
    saveSession();
    co_return true;
}

// Writes nothing without a user. The ID token is left out, since restoreSession can get a new one
// through the refresh token; that token is a lasting credential, which is why the file is written
// with private access.
void RestCloudAuth::saveSession() const
{
    if (!m_user)
        return;
    const QString path = EmbeddedCloudAuth::sessionFilePath();
    const QByteArray session =
        QJsonDocument(QJsonObject{{QStringLiteral("uid"), m_user->uid},
                                  {QStringLiteral("anonymous"), m_user->anonymous},
                                  {QStringLiteral("email"), m_user->email},
                                  {QStringLiteral("emailVerified"), m_user->emailVerified},
                                  {QStringLiteral("providers"), QJsonArray::fromStringList(m_user->providerIds)},
                                  {QStringLiteral("displayName"), m_user->displayName},
                                  {QStringLiteral("photoUrl"), m_user->photoUrl},
                                  {QStringLiteral("lastSignIn"), m_user->lastSignIn.toMSecsSinceEpoch()},
                                  {QStringLiteral("refreshToken"), m_refreshToken}})
            .toJson(QJsonDocument::Compact);
    QString error;
    // A failed write is only logged: the session goes on in memory but will not be found at the
    // next start.
    if (!AtomicFile::write(path, session, &error, AtomicFile::Access::Private))
        qCWarning(lcCloud).noquote() << "CloudAuth: session not saved:" << error;
}

// Leaves the user signed out when the file is missing, unreadable or malformed. No request is made
// here, so whether the account still exists shows only at the first token refresh.
void RestCloudAuth::restoreSession()
{
    QFile file(EmbeddedCloudAuth::sessionFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QJsonObject saved = parseObject(file.readAll());
    const QString uid = saved.value(QStringLiteral("uid")).toString();
    const QString refresh = saved.value(QStringLiteral("refreshToken")).toString();
    // Both are needed: without the uid there is no user, and without the refresh token no ID token
    // could be obtained for one.
    if (uid.isEmpty() || refresh.isEmpty())
        return;
    CloudUser user;
    user.uid = uid;
    user.anonymous = saved.value(QStringLiteral("anonymous")).toBool();
    user.email = saved.value(QStringLiteral("email")).toString();
    user.emailVerified = saved.value(QStringLiteral("emailVerified")).toBool();
    for (const QJsonValue &provider : saved.value(QStringLiteral("providers")).toArray())
        user.providerIds.append(provider.toString());
    user.displayName = saved.value(QStringLiteral("displayName")).toString();
    user.photoUrl = saved.value(QStringLiteral("photoUrl")).toString();
    // A time that is missing or 0 stays invalid instead of becoming 1970; deleteCurrentUser then
    // asks for a new sign-in unless the user is anonymous.
    if (const qint64 at = saved.value(QStringLiteral("lastSignIn")).toInteger(); at > 0)
        user.lastSignIn = QDateTime::fromMSecsSinceEpoch(at, Qt::UTC);
    m_user = user;
    m_refreshToken = refresh;
}

// Neither signals nor takes a ticket; callers do both around it. The expiry may stay, because
// idToken looks at the empty token first.
void RestCloudAuth::clearSession()
{
    m_user.reset();
    m_idToken.clear();
    m_refreshToken.clear();
    // Without this, restoreSession would bring the user back at the next start.
    QFile::remove(EmbeddedCloudAuth::sessionFilePath());
}

QCoro::Task<CloudAuthResult> RestCloudAuth::signInWithIdp(QString providerId, QString idToken)
{
    const QString operation = QStringLiteral("signInWithIdp");
    QUrlQuery postBody;
    // The provider's token travels in a form-encoded string inside the JSON body, in the shape
    // "id_token=...&providerId=...". Encoding it first keeps reserved characters from ending the
    // field early.
    postBody.addQueryItem(QStringLiteral("id_token"), QString::fromLatin1(QUrl::toPercentEncoding(idToken)));
    postBody.addQueryItem(QStringLiteral("providerId"), providerId);
    const QJsonObject body{{QStringLiteral("postBody"), postBody.toString(QUrl::FullyEncoded)},
                           {QStringLiteral("requestUri"), QStringLiteral("http://localhost")},
                           {QStringLiteral("returnIdpCredential"), true},
                           {QStringLiteral("returnSecureToken"), true}};
    const quint64 ticket = startOperation();
    const AliveToken::Watch alive = m_alive.watch();
    const Reply reply = co_await call(operation, body);
    if (!alive)
        co_return CloudAuthResult{std::nullopt, kAuthGone};
    const bool isNew = reply.body.value(QStringLiteral("isNewUser")).toBool();
    CloudAuthResult result = co_await signedIn(reply, operation, ticket);
    // A new account is reported only if its sign-in was applied; a failed or overtaken one must
    // not start the steps for new users. Only local values are used after the wait, so no watch
    // test is needed.
    result.isNewUser = isNew && result.ok();
    co_return result;
}

QCoro::Task<QString> RestCloudAuth::sendEmailVerification()
{
    const QJsonObject body{{QStringLiteral("requestType"), QStringLiteral("VERIFY_EMAIL")}};
    // Needs no test for a user, since callAsUser answers "no-current-user" by itself.
    const Reply reply = co_await callAsUser(QStringLiteral("sendOobCode"), body);
    co_return reply.error;
}

QCoro::Task<QString> RestCloudAuth::sendPasswordResetEmail(QString email)
{
    const QJsonObject body{{QStringLiteral("requestType"), QStringLiteral("PASSWORD_RESET")},
                           {QStringLiteral("email"), email.trimmed()}};
    const Reply reply = co_await call(QStringLiteral("sendOobCode"), body);
    // An unknown address is not told apart from a known one.
    if (reply.error == QLatin1String("invalid-credential"))
        co_return QString();
    co_return reply.error;
}

QCoro::Task<QString> RestCloudAuth::reload()
{
    // With nobody signed in there is nothing to reload, which counts as success.
    if (!m_user)
        co_return QString();
    const AliveToken::Watch alive = m_alive.watch();
    const Reply reply = co_await callAsUser(QStringLiteral("lookup"), {});
    if (!alive)
        co_return kAuthGone;
    if (!reply.error.isEmpty())
        co_return reply.error;
    const QJsonArray users = reply.body.value(QStringLiteral("users")).toArray();
    // The user is tested again because a sign-out may have come during the wait.
    if (users.isEmpty() || !m_user)
        co_return QStringLiteral("user-not-found");
    // The lookup replaces the whole user, and userFrom does not set lastSignIn. Carrying it over
    // keeps a reload from making the sign-in look missing to deleteCurrentUser.
    const QDateTime signedInAt = m_user->lastSignIn;
    const bool wasVerified = m_user->emailVerified;
    m_user = userFrom(m_user->uid, users.first().toObject());
    m_user->lastSignIn = signedInAt;
    saveSession();
    // The ID token tells the rules whether the address is verified: a
    // newly verified address takes a new token.
    if (!wasVerified && m_user->emailVerified) {
        const bool refreshed = co_await refresh();
        if (!alive)
            co_return kAuthGone;
        // A failed renewal does not fail the reload, as the profile is already updated and saved;
        // the older token stays in use until idToken renews it.
        if (!refreshed)
            qCWarning(lcCloud).noquote() << "CloudAuth: the token was not renewed after the address was verified";
    }
    co_return QString();
}

QCoro::Task<QString> RestCloudAuth::updateProfile(std::optional<QString> displayName, std::optional<QString> photoUrl)
{
    // Each argument has three meanings: nullopt leaves the field alone, an empty string deletes
    // it, and other text sets it. With displayName "" and photoUrl nullopt, the body carries
    // deleteAttribute ["DISPLAY_NAME"] and does not mention the photo.
    QJsonObject body{{QStringLiteral("returnSecureToken"), true}};
    QJsonArray removed;
    if (displayName) {
        if (displayName->isEmpty())
            removed.append(QStringLiteral("DISPLAY_NAME"));
        else
            body.insert(QStringLiteral("displayName"), *displayName);
    }
    if (photoUrl) {
        if (photoUrl->isEmpty())
            removed.append(QStringLiteral("PHOTO_URL"));
        else
            body.insert(QStringLiteral("photoUrl"), *photoUrl);
    }
    if (!removed.isEmpty())
        body.insert(QStringLiteral("deleteAttribute"), removed);
    const AliveToken::Watch alive = m_alive.watch();
    const Reply reply = co_await callAsUser(QStringLiteral("update"), body);
    if (!alive)
        co_return kAuthGone;
    if (!reply.error.isEmpty())
        co_return reply.error;
    // The local user changes only after the service accepted the update, and may have gone while
    // it was waited for.
    if (m_user) {
        if (displayName)
            m_user->displayName = *displayName;
        if (photoUrl)
            m_user->photoUrl = *photoUrl;
    }
    co_return QString();
}

QCoro::Task<QString> RestCloudAuth::unlink(QString providerId)
{
    if (!m_user)
        co_return QStringLiteral("no-current-user");
    // The service expects a list of providers, so the single id is wrapped in an array.
    const QJsonObject body{{QStringLiteral("deleteProvider"), QJsonArray{providerId}},
                           {QStringLiteral("returnSecureToken"), true}};
    const AliveToken::Watch alive = m_alive.watch();
    const Reply reply = co_await callAsUser(QStringLiteral("update"), body);
    if (!alive)
        co_return kAuthGone;
    if (!reply.error.isEmpty())
        co_return reply.error;
    // The local list is adjusted by hand instead of looked up again, and is saved before the
    // signal so that memory and file agree when listeners run.
    if (m_user)
        m_user->providerIds.removeAll(providerId);
    saveSession();
    emit signInStateChanged();
    co_return QString();
}
