/*
 * Stands in for the hosted backend with an in-memory HTTP server that covers file storage,
 * accounts, token refresh and documents. handleRequest() routes on the URL path and passes the
 * remainder to one handler per service. Signing up or in creates tokens in session(), and those
 * tokens then identify the caller in the account, refresh and storage handlers. Documents are kept
 * in one flat map from path to typed fields, without an access check. Counters and the list of
 * Authorization headers let tests check how many requests a client made and what it sent.
 */
#include "cloud_rest_fixture.h"

#include "platform/cloud/cloud_access_rules.h"

#include <QDateTime>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrlQuery>
#include <QUuid>

namespace {
// The error shape of the accounts service, where the message carries a code word for clients to
// test. The code in the body repeats the HTTP status 400 that the callers send.
QJsonObject identityError(const QString &message)
{
    return {{QStringLiteral("error"), QJsonObject{{QStringLiteral("code"), 400}, {QStringLiteral("message"), message}}}};
}

// The URL-safe alphabet without trailing equals signs, as the parts of a JWT require.
QString base64Url(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}
} // namespace

CloudRestFixture::CloudRestFixture(QString project) : m_project(std::move(project))
{
    // Port 0 lets the system choose, so several fixtures can run side by side. baseUrl() is built
    // from the port that was really taken.
    m_port = listen(QHostAddress::LocalHost, 0);
}

QString CloudRestFixture::baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }

// Places a file directly, without an access check or a request. It gets a fresh download token
// like an uploaded one, and replaces an object of the same name.
void CloudRestFixture::putObject(const QString &path, const QByteArray &content)
{
    m_objects.insert(path, {content, "application/octet-stream", QUuid::createUuid().toString(QUuid::WithoutBraces)});
}

void CloudRestFixture::reply(const QHttpServerRequest &request, QTcpSocket *socket, const QJsonObject &body, int status)
{
    replyBytes(request, socket, QJsonDocument(body).toJson(QJsonDocument::Compact), "application/json", status);
}

// JSON replies from the handlers end up here as well; reply() only serialises its object first.
void CloudRestFixture::replyBytes(const QHttpServerRequest &request, QTcpSocket *socket, const QByteArray &body,
                                  const QByteArray &type, int status)
{
    QHttpServerResponder responder = makeResponder(request, socket);
    responder.write(body, type, QHttpServerResponder::StatusCode(status));
}

// Returns true once a handler has taken the request, and each branch has then answered it. False
// makes the server call missingHandler().
bool CloudRestFixture::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    ++requests;
    // Kept encoded because an object name is one segment: a%2Fb must not turn into a/b before the
    // storage path has been split.
    const QString path = request.url().path(QUrl::FullyEncoded);
    const QByteArray authorization = request.value("Authorization");
    // Only headers that are present are recorded, so this list can be shorter than the request
    // count.
    if (!authorization.isEmpty())
        authorizations.append(authorization);
    if (path.startsWith(QLatin1String("/v0/b/"))) {
        // Dropping the six characters of the prefix leaves the bucket first: /v0/b/bkt/o/a%2Fb
        // becomes bkt/o/a%2Fb.
        handleStorage(request, socket, path.mid(6));
        return true;
    }
    const QString accounts = QStringLiteral("/identitytoolkit.googleapis.com/v1/accounts:");
    if (path.startsWith(accounts)) {
        handleAccounts(request, socket, path.mid(accounts.size()));
        return true;
    }
    if (path == QLatin1String("/securetoken.googleapis.com/v1/token")) {
        handleToken(request, socket);
        return true;
    }
    const QString documents = QStringLiteral("/v1/projects/%1/databases/(default)/documents").arg(m_project);
    // Decoded before the comparison, since clients may send the brackets of (default)
    // percent-encoded. What is left starts with a slash for a document or a colon for a call such
    // as :commit.
    const QString decoded = QUrl::fromPercentEncoding(path.toLatin1());
    if (decoded.startsWith(documents)) {
        handleDocuments(request, socket, decoded.mid(documents.size()));
        return true;
    }
    return false;
}

namespace {
// Whether typed fields pass a structured query's filter (equality only).
bool passes(const QJsonObject &fields, const QJsonObject &filter)
{
    // A query without a where clause yields an empty object here and matches every document.
    if (filter.isEmpty())
        return true;
    if (filter.contains(QStringLiteral("compositeFilter"))) {
        // The parts are joined as AND: the first one that fails decides. They may be nested
        // composite filters.
        for (const QJsonValue &part : filter.value(QStringLiteral("compositeFilter")).toObject().value(QStringLiteral("filters")).toArray()) {
            if (!passes(fields, part.toObject()))
                return false;
        }
        return true;
    }
    const QJsonObject field = filter.value(QStringLiteral("fieldFilter")).toObject();
    // A filter of another kind matches nothing, so an unsupported query shows up as an empty
    // answer rather than as too many documents.
    if (field.isEmpty())
        return false;
    const QString name = field.value(QStringLiteral("field")).toObject().value(QStringLiteral("fieldPath")).toString();
    // Whole typed values are compared, so {"integerValue": "5"} and {"doubleValue": 5} differ. A
    // field that is absent is undefined and equals no given value.
    return fields.value(name) == field.value(QStringLiteral("value"));
}

// Writes one value at a nested field path, creating missing maps on the way; an undefined value
// removes the field. For a.b it takes the fields inside map a, sets b there, and puts the map
// back. QJsonObject hands out copies, so without the inserts after the recursion the change would
// be lost.
void setPath(QJsonObject &fields, const QStringList &segments, const QJsonValue &value)
{
    if (segments.size() == 1) {
        if (value.isUndefined())
            fields.remove(segments.first());
        else
            fields.insert(segments.first(), value);
        return;
    }
    QJsonObject map = fields.value(segments.first()).toObject().value(QStringLiteral("mapValue")).toObject();
    QJsonObject inner = map.value(QStringLiteral("fields")).toObject();
    setPath(inner, segments.mid(1), value);
    map.insert(QStringLiteral("fields"), inner);
    fields.insert(segments.first(), QJsonObject{{QStringLiteral("mapValue"), map}});
}

// The reading counterpart of setPath(). It returns undefined when a step of the path is missing,
// which setPath() then takes as a removal.
QJsonValue atPath(const QJsonObject &fields, const QStringList &segments)
{
    const QJsonValue value = fields.value(segments.first());
    if (segments.size() == 1 || value.isUndefined())
        return value;
    return atPath(value.toObject().value(QStringLiteral("mapValue")).toObject().value(QStringLiteral("fields")).toObject(),
                  segments.mid(1));
}
} // namespace

void CloudRestFixture::handleDocuments(const QHttpServerRequest &request, QTcpSocket *socket, const QString &rest)
{
    const QString root = QStringLiteral("projects/%1/databases/(default)/documents/").arg(m_project);
    const QJsonObject body = QJsonDocument::fromJson(request.body()).object();
    if (rest.endsWith(QLatin1String(":runQuery"))) {
        ++queries;
        // Cuts off the nine characters of :runQuery. For /users/u1:runQuery this leaves /users/u1,
        // which becomes users/u1/ and, with the collection id items, users/u1/items. A query at
        // the root has an empty parent and uses the collection id alone.
        QString parent = rest.left(rest.size() - 9);
        if (parent.startsWith(QLatin1Char('/')))
            parent = parent.mid(1) + QLatin1Char('/');
        const QJsonObject structured = body.value(QStringLiteral("structuredQuery")).toObject();
        const QString collection = parent
                                   + structured.value(QStringLiteral("from")).toArray().first().toObject()
                                         .value(QStringLiteral("collectionId")).toString();
        const QJsonObject where = structured.value(QStringLiteral("where")).toObject();
        QJsonArray answer;
        for (auto it = m_documents.cbegin(); it != m_documents.cend(); ++it) {
            // Dropping the last segment of the key gives its collection, so only direct children
            // match: users/u1/items/x belongs to users/u1/items, but not to users.
            if (it.key().section(QLatin1Char('/'), 0, -2) != collection || !passes(it.value(), where))
                continue;
            answer.append(QJsonObject{{QStringLiteral("document"),
                                       QJsonObject{{QStringLiteral("name"), root + it.key()}, {QStringLiteral("fields"), it.value()}}}});
        }
        // A query that finds nothing still counts as one read.
        documentReads += qMax<qsizetype>(1, answer.size());
        // An empty result is sent as one entry with a read time and no document, so clients must
        // look for the document key and not count entries.
        if (answer.isEmpty())
            answer.append(QJsonObject{{QStringLiteral("readTime"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate)}});
        replyBytes(request, socket, QJsonDocument(answer).toJson(QJsonDocument::Compact), "application/json", 200);
        return;
    }
    if (rest == QLatin1String(":commit")) {
        const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
        // Writes are applied in their given order, so a later write to the same document sees the
        // result of an earlier one. One timestamp serves the whole commit.
        for (const QJsonValue &entry : body.value(QStringLiteral("writes")).toArray()) {
            const QJsonObject write = entry.toObject();
            if (write.contains(QStringLiteral("delete"))) {
                // Names arrive in full, from projects/ onwards. Cutting the length of root leaves
                // the key used in m_documents.
                m_documents.remove(write.value(QStringLiteral("delete")).toString().mid(root.size()));
                continue;
            }
            const QJsonObject update = write.value(QStringLiteral("update")).toObject();
            const QString path = update.value(QStringLiteral("name")).toString().mid(root.size());
            const QJsonObject incoming = update.value(QStringLiteral("fields")).toObject();
            QJsonObject fields = incoming;
            // Without a mask the incoming fields replace the whole document. With one, the stored
            // fields are the base and only listed paths change. A listed path with no incoming
            // value is removed: stored a=1, b=2 with mask b, c and incoming c=3 ends as a=1, c=3.
            if (write.contains(QStringLiteral("updateMask"))) {
                fields = m_documents.value(path);
                for (const QJsonValue &mask : write.value(QStringLiteral("updateMask")).toObject().value(QStringLiteral("fieldPaths")).toArray()) {
                    const QStringList segments = mask.toString().split(QLatin1Char('.'));
                    setPath(fields, segments, atPath(incoming, segments));
                }
            }
            // Runs after the mask so that the time wins over a value sent for the same field. Each
            // transform is answered with the commit time, whatever kind it asks for.
            for (const QJsonValue &transform : write.value(QStringLiteral("updateTransforms")).toArray())
                setPath(fields, transform.toObject().value(QStringLiteral("fieldPath")).toString().split(QLatin1Char('.')),
                        QJsonObject{{QStringLiteral("timestampValue"), now}});
            m_documents.insert(path, fields);
        }
        reply(request, socket, {{QStringLiteral("commitTime"), now}});
        return;
    }
    const QString path = rest.mid(1);
    // Only a GET that finds its document counts as a read here. A missing document and a method
    // other than GET both end in the 404 below.
    if (request.method() == QHttpServerRequest::Method::Get && m_documents.contains(path)) {
        ++documentReads;
        reply(request, socket, {{QStringLiteral("name"), root + path}, {QStringLiteral("fields"), m_documents.value(path)}});
        return;
    }
    reply(request, socket, {{QStringLiteral("error"), QJsonObject{{QStringLiteral("code"), 404}, {QStringLiteral("status"), QStringLiteral("NOT_FOUND")}}}}, 404);
}

void CloudRestFixture::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    reply(request, socket, {{QStringLiteral("error"), QStringLiteral("no such route")}}, 404);
}

// Returns the user id behind the Authorization header, or an empty string when the scheme differs
// or the token is not accepted. Callers treat empty as not signed in.
QString CloudRestFixture::uidOf(const QHttpServerRequest &request, const QByteArray &scheme) const
{
    const QByteArray header = request.value("Authorization");
    if (!header.startsWith(scheme + ' '))
        return {};
    const QString token = QString::fromLatin1(header.mid(scheme.size() + 1));
    // Tokens from session() are looked up directly, so their claims, expiry included, are not
    // examined.
    if (m_tokens.contains(token))
        return m_tokens.value(token);
    // Unsigned tokens of the official accounts emulator, as the hosted
    // service's own emulators accept them.
    const QStringList parts = token.split(QLatin1Char('.'));
    // An unsigned token still ends in a dot, and split() keeps the empty last part, so it too has
    // three parts.
    if (parts.size() != 3)
        return {};
    const auto decode = [](const QString &part) {
        return QJsonDocument::fromJson(QByteArray::fromBase64(part.toLatin1(), QByteArray::Base64UrlEncoding)).object();
    };
    if (decode(parts.at(0)).value(QStringLiteral("alg")).toString() != QLatin1String("none"))
        return {};
    const QJsonObject claims = decode(parts.at(1));
    // The audience must be this fixture's project, so a token made for another project does not
    // identify anyone.
    if (claims.value(QStringLiteral("aud")).toString() != m_project)
        return {};
    return claims.value(QStringLiteral("user_id")).toString();
}

// b/<bucket>/o[/<object>]: the object name is one encoded segment.
void CloudRestFixture::handleStorage(const QHttpServerRequest &request, QTcpSocket *socket, const QString &rest)
{
    const qsizetype o = rest.indexOf(QLatin1String("/o"));
    if (o < 0) {
        reply(request, socket, {}, 404);
        return;
    }
    // Skips the three characters of /o/. For an upload, where the path ends in /o, this is empty
    // and the name comes from the query instead.
    const QString encodedName = rest.mid(o + 3);
    const QUrlQuery query(request.url());
    const QString uid = uidOf(request, "Firebase");
    const auto status = [&](int code) {
        reply(request, socket, {{QStringLiteral("error"), QJsonObject{{QStringLiteral("code"), code}}}}, code);
    };
    // An upload checks the sign-in first (401) and then the shared access rules (403), so tests
    // can tell the two refusals apart.
    if (request.method() == QHttpServerRequest::Method::Post) {
        const QString name = query.queryItemValue(QStringLiteral("name"), QUrl::FullyDecoded);
        if (uid.isEmpty())
            return status(401);
        if (!CloudAccessRules::mayWriteFile(uid, name))
            return status(403);
        // Each upload gets a new token, so after a file is replaced its earlier download token no
        // longer opens it.
        Object object{request.body(), request.value("Content-Type"), QUuid::createUuid().toString(QUuid::WithoutBraces)};
        m_objects.insert(name, object);
        reply(request, socket, {{QStringLiteral("name"), name}, {QStringLiteral("downloadTokens"), object.token}});
        return;
    }
    const QString name = QUrl::fromPercentEncoding(encodedName.toLatin1());
    const bool write = request.method() == QHttpServerRequest::Method::Delete;
    // A matching download token lets a read through without a signed-in user, but never a delete.
    // The contains() check matters: for a missing object the stored token would be empty and would
    // equal a token left out of the query.
    const bool tokenRead = !write && m_objects.contains(name)
                           && query.queryItemValue(QStringLiteral("token")) == m_objects.value(name).token;
    if (!tokenRead) {
        if (uid.isEmpty())
            return status(401);
        if (!(write ? CloudAccessRules::mayWriteFile(uid, name) : CloudAccessRules::mayReadFile(uid, name)))
            return status(403);
    }
    // Comes after the access check, so a caller without rights gets 401 or 403 whether or not the
    // file exists.
    if (!m_objects.contains(name))
        return status(404);
    if (write) {
        m_objects.remove(name);
        replyBytes(request, socket, {}, "text/plain", 204);
    } else if (query.queryItemValue(QStringLiteral("alt")) == QLatin1String("media")) {
        replyBytes(request, socket, m_objects.value(name).content, m_objects.value(name).contentType, 200);
    } else {
        reply(request, socket, {{QStringLiteral("name"), name}, {QStringLiteral("bucket"), rest.left(o)},
                                {QStringLiteral("downloadTokens"), m_objects.value(name).token}});
    }
}

// Creates an ID token and a refresh token for the account and remembers both. The result uses the
// key names of the accounts service; handleToken() renames them. Earlier tokens stay in m_tokens,
// so a new session does not end older ones.
QJsonObject CloudRestFixture::session(const Account &account)
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    QJsonObject claims{
        {QStringLiteral("sub"), account.uid},
        {QStringLiteral("user_id"), account.uid},
        {QStringLiteral("aud"), m_project},
        {QStringLiteral("iss"), QStringLiteral("https://securetoken.google.com/") + m_project},
        {QStringLiteral("iat"), now},
        {QStringLiteral("exp"), now + 3600},
        {QStringLiteral("auth_time"), now},
        {QStringLiteral("firebase"),
         QJsonObject{{QStringLiteral("sign_in_provider"), account.email.isEmpty() ? QStringLiteral("anonymous")
                                                                                  : QStringLiteral("password")},
                     {QStringLiteral("identities"), QJsonObject{}}}},
    };
    if (!account.email.isEmpty()) {
        claims.insert(QStringLiteral("email"), account.email);
        claims.insert(QStringLiteral("email_verified"), verifiedEmails);
    }
    // Header, claims and an empty signature, hence the final dot. uidOf() accepts the same form
    // from the accounts emulator.
    const QString idToken = base64Url(R"({"alg":"none","typ":"JWT"})") + QLatin1Char('.')
                            + base64Url(QJsonDocument(claims).toJson(QJsonDocument::Compact)) + QLatin1Char('.');
    const QString refreshToken = QUuid::createUuid().toString(QUuid::Id128);
    m_tokens.insert(idToken, account.uid);
    m_tokens.insert(refreshToken, account.uid);
    return {{QStringLiteral("idToken"), idToken},
            {QStringLiteral("refreshToken"), refreshToken},
            {QStringLiteral("expiresIn"), QStringLiteral("3600")},
            {QStringLiteral("localId"), account.uid},
            {QStringLiteral("email"), account.email}};
}

// Sign-up and password sign-in need no token and are handled first. The other operations act on
// the account that the ID token in the body belongs to.
void CloudRestFixture::handleAccounts(const QHttpServerRequest &request, QTcpSocket *socket, const QString &operation)
{
    const QJsonObject body = QJsonDocument::fromJson(request.body()).object();
    const QString email = body.value(QStringLiteral("email")).toString().toLower();
    const QString password = body.value(QStringLiteral("password")).toString();
    const QString tokenUid = m_tokens.value(body.value(QStringLiteral("idToken")).toString());
    // Returns a pointer into m_accounts, or null if no account has the address. It must not be
    // kept across an insertion or removal.
    const auto byEmail = [&]() -> Account * {
        for (Account &account : m_accounts) {
            if (account.email == email)
                return &account;
        }
        return nullptr;
    };
    const auto fail = [&](const QString &message) { reply(request, socket, identityError(message), 400); };
    if (operation == QLatin1String("signUp")) {
        // A sign-up without an email makes an anonymous account, so neither the duplicate check
        // nor the password check applies. Without the first condition, a second anonymous user
        // would clash with the empty address of the first.
        if (!email.isEmpty() && byEmail())
            return fail(QStringLiteral("EMAIL_EXISTS"));
        if (!email.isEmpty() && password.size() < 6)
            return fail(QStringLiteral("WEAK_PASSWORD : Password should be at least 6 characters"));
        Account account{QUuid::createUuid().toString(QUuid::Id128).left(28), email, password};
        m_accounts.insert(account.uid, account);
        return reply(request, socket, session(account));
    }
    if (operation == QLatin1String("signInWithPassword")) {
        Account *account = byEmail();
        // An unknown address and a wrong password give the same error, so a client cannot tell
        // which it was.
        if (!account || account->password != password)
            return fail(QStringLiteral("INVALID_LOGIN_CREDENTIALS"));
        return reply(request, socket, session(*account));
    }
    // The token of a deleted account is still in m_tokens, so the account has to be looked up as
    // well. It also keeps the [] below from creating an empty one.
    if (tokenUid.isEmpty() || !m_accounts.contains(tokenUid))
        return fail(QStringLiteral("INVALID_ID_TOKEN"));
    Account &account = m_accounts[tokenUid];
    if (operation == QLatin1String("update")) {
        // Finding the caller's own account is no conflict, which allows a new password under the
        // same address.
        if (Account *other = byEmail(); other && other->uid != account.uid)
            return fail(QStringLiteral("EMAIL_EXISTS"));
        if (password.size() < 6)
            return fail(QStringLiteral("WEAK_PASSWORD : Password should be at least 6 characters"));
        // The uid stays as it was, so an anonymous user who adds an email and password keeps the
        // files stored under that id.
        account.email = email;
        account.password = password;
        return reply(request, socket, session(account));
    }
    if (operation == QLatin1String("lookup")) {
        QJsonArray providers;
        // An anonymous account gets an empty provider list.
        if (!account.email.isEmpty())
            providers.append(QJsonObject{{QStringLiteral("providerId"), QStringLiteral("password")}});
        return reply(request, socket,
                     {{QStringLiteral("users"),
                       QJsonArray{QJsonObject{{QStringLiteral("localId"), account.uid},
                                              {QStringLiteral("email"), account.email},
                                              {QStringLiteral("emailVerified"), false},
                                              {QStringLiteral("providerUserInfo"), providers}}}}});
    }
    if (operation == QLatin1String("delete")) {
        // This ends the life of the account reference taken above, so it must not be used
        // afterwards.
        m_accounts.remove(tokenUid);
        return reply(request, socket, {});
    }
    fail(QStringLiteral("OPERATION_NOT_ALLOWED"));
}

void CloudRestFixture::handleToken(const QHttpServerRequest &request, QTcpSocket *socket)
{
    // Counted before the token is checked, so refused refreshes are included.
    ++tokenRefreshes;
    // The body is form-encoded, unlike the JSON of the accounts calls.
    const QUrlQuery form(QString::fromUtf8(request.body()));
    const QString uid = m_tokens.value(form.queryItemValue(QStringLiteral("refresh_token"), QUrl::FullyDecoded));
    if (uid.isEmpty() || !m_accounts.contains(uid))
        return reply(request, socket, identityError(QStringLiteral("INVALID_REFRESH_TOKEN")), 400);
    // A refresh makes a complete new session. The reply then carries the same values under the
    // snake case keys of the token service.
    const QJsonObject fresh = session(m_accounts.value(uid));
    reply(request, socket, {{QStringLiteral("id_token"), fresh.value(QStringLiteral("idToken"))},
                            {QStringLiteral("refresh_token"), fresh.value(QStringLiteral("refreshToken"))},
                            {QStringLiteral("expires_in"), QStringLiteral("3600")},
                            {QStringLiteral("user_id"), uid}});
}
