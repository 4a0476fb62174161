// The hosted backend's rules, cloud/firestore.rules and cloud/storage.rules,
// on the official Firestore emulator: what the app writes passes, and what
// an intruder, an anonymous account or a forged document tries is refused.
// The documents the app writes are built by the app's own code.
//
// No storage emulator runs offline, so the storage rules are evaluated on
// the Firestore emulator's rules engine, the same rules language: the file
// is read as it is and only its service and root are renamed
// (firebase.storage -> cloud.firestore, /b/{bucket}/o -> the documents
// root), and request.resource.size / .contentType become fields of the
// written document. A file is then a document at the file's path: an
// upload a write of {size, contentType}, a download a read. The rules file
// may use nothing else of the storage request (checked below).
//
// Each row runs as a caller given by a signed-in user id and provider
// ("alice/password", "anon/anonymous", "eve/password/unverified" for an
// e-mail account whose address is not verified) or nobody; the emulator takes
// unsigned tokens. The documents a row needs are put there first past the
// rules. Without the emulator every row is skipped, naming the tool.

#include "fakes/test_main.h"
#include "fakes/cloud_emulators.h"
#include "fakes/cloud_rest_fixture.h"
#include "fakes/test_support.h"
#include "features/account/account_payloads.h"
#include "features/quran_ai/chat_manager.h"
#include "platform/cloud/cloud_value.h"
#include "platform/cloud/rest_cloud_auth.h"
#include "platform/cloud/rest_cloud_documents.h"
#include "platform/http_client.h"
#include "services/quran_favorites_manager.h"
#include "services/sync_service.h"
#include "services/tasbih_model.h"

#include <QDateTime>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <qcoro/qcorotask.h>

using namespace Qt::StringLiterals;

namespace {
// Goes into the token's audience and issuer, the document URLs and the client config of the last
// test, and these must agree for a token to belong to the project it is sent to. The emulators
// treat a "demo-" project as one without live resources.
const QString kProject = u"demo-sumavel"_s;

// The form a JWT segment needs: compact JSON in the URL-safe base64 alphabet, without the trailing
// "=" padding.
QByteArray base64Url(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toBase64(QByteArray::Base64UrlEncoding
                                                                         | QByteArray::OmitTrailingEquals);
}

// An unsigned ID token of the caller "uid/provider"; empty for nobody.
QByteArray tokenOf(const QString &caller)
{
    // An empty token makes request() leave out the Authorization header, so the rules see no
    // signed-in user at all rather than one with an empty id.
    if (caller.isEmpty())
        return {};
    if (caller == u"admin"_s)
        return "owner"; // the emulator's token that passes every rule
    // section() gives an empty string for a part that is not there. "eve/password/unverified"
    // yields eve, password and unverified, while "alice/password" has an empty third part and so
    // counts as verified below.
    const QString uid = caller.section(u'/', 0, 0);
    const QString provider = caller.section(u'/', 1, 1);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // Times are in seconds, as JWT asks, and the token lasts an hour from the row that makes it.
    // The id stands in both sub and user_id, so the two must change together.
    QJsonObject claims{
        {u"sub"_s, uid},
        {u"user_id"_s, uid},
        {u"aud"_s, kProject},
        {u"iss"_s, u"https://securetoken.google.com/"_s + kProject},
        {u"iat"_s, now},
        {u"auth_time"_s, now},
        {u"exp"_s, now + 3600},
        {u"firebase"_s, QJsonObject{{u"sign_in_provider"_s, provider}, {u"identities"_s, QJsonObject{}}}},
    };
    if (provider != u"anonymous") {
        claims.insert(u"email"_s, uid + u"@example.com"_s);
        claims.insert(u"email_verified"_s, caller.section(u'/', 2, 2) != u"unverified");
    }
    // Header, claims and signature are joined by dots. The signature is empty, but its dot must
    // stay or the token no longer has three segments.
    return base64Url(QJsonObject{{u"alg"_s, u"none"_s}, {u"typ"_s, u"JWT"_s}}) + '.' + base64Url(claims) + '.';
}

// A document of the given kind owned by uid, as the app builds it.
QVariantMap payload(const QString &kind, const QString &uid)
{
    if (kind == u"user")
        return CloudValue::toFields(AccountPayloads::signupNewUserDoc(u"zaid@example.com"_s, u"Zaid Ali"_s, uid));
    if (kind == u"anonUser")
        return SyncService::anonymousUserDoc(uid);
    if (kind == u"tasbih")
        return CloudValue::toFields(TasbihModel::create(u"Subhan Allah"_s, 33, uid, 12, 2).toDictionary());
    if (kind == u"favourite")
        return CloudValue::toFields(QuranFavoritesManager::favoriteDoc(u"2"_s, uid, 255));
    // The smallest body here, with only the owner. Rows also use it as a harmless write where the
    // path is what matters, or as a base for a merged field.
    if (kind == u"room")
        return {{u"sender_uuid"_s, uid}};
    if (kind == u"message") {
        // The room id in here is fixed to r1 whatever path the row writes to, so the path and the
        // payload are independent of each other.
        QVariantMap message = ChatManager::_messageData(Chatroom{u"r1"_s}, u"What is patience?"_s, u"user"_s, true);
        message.insert(u"sender_uuid"_s, uid); // the signed-in user, as in the app
        return message;
    }
    // For "file:2048:image/jpeg", part 1 is the number 2048 and the rest from part 2 on is
    // image/jpeg. The size is kept as a 64-bit integer so that the rules compare numbers. The
    // owner is not stored, since a file's owner shows only in its path.
    if (kind.startsWith(u"file")) { // file:<bytes>:<content type>
        return {{u"size"_s, QVariant::fromValue(kind.section(u':', 1, 1).toLongLong())},
                {u"contentType"_s, kind.section(u':', 2)}};
    }
    // Ends the whole program, so that a misspelt kind in a row cannot pass for a refused write.
    qFatal("unknown payload %s", qPrintable(kind));
}

// Applies "field=value;-field" changes: a value 'text' is a text, <900k>
// 900 KiB of text, <map> a map, <real> 1.5, null null, true true, anything
// else an integer.
QVariantMap changed(QVariantMap data, const QString &changes)
{
    // Changes apply from left to right, and a later one for the same field wins. Because ";"
    // separates them, no value can contain one. "beads_devA1=12;beads_devB2=-3" sets two fields:
    // the minus sign removes a field only at the start of a change, as in "-userID".
    for (const QString &change : changes.split(u';', Qt::SkipEmptyParts)) {
        if (change.startsWith(u'-')) {
            data.remove(change.mid(1));
            continue;
        }
        const QString field = change.section(u'=', 0, 0);
        // Takes everything after the first "=", so a value may itself contain that sign. A word
        // that matches none of the cases below falls through to toLongLong() and becomes 0, so a
        // text needs its quotes.
        const QString value = change.section(u'=', 1);
        // 900 * 1024 is 921,600 characters, which stays under Firestore's 1 MiB limit for a
        // document. The write therefore reaches the rules, and a refusal comes from them and not
        // from the size limit.
        if (value == u"<900k>")
            data.insert(field, QString(900 * 1024, u'x'));
        else if (value == u"<map>")
            data.insert(field, QVariantMap{{u"n"_s, QVariant::fromValue(5LL)}});
        else if (value == u"<real>")
            data.insert(field, 1.5);
        else if (value == u"null")
            data.insert(field, QVariant::fromValue(nullptr));
        else if (value == u"true")
            data.insert(field, true);
        else if (value.startsWith(u'\''))
            data.insert(field, value.mid(1, value.size() - 2));
        else
            data.insert(field, QVariant::fromValue(value.toLongLong()));
    }
    return data;
}
} // namespace

// Two data-driven tests send their rows through runRow(), one to each emulator, and a last test
// drives the app's own REST client against the document emulator. initTestCase() must run first,
// as it starts both emulators and translates the storage rules.
class TestHostedRules : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void documents_data();
    void documents();
    void files_data();
    void files();
    void anUpdateOfADeletedCounterIsNotFound();

private:
    // Both data functions declare the same columns through this, because runRow() fetches them by
    // name for either table.
    void addColumns();
    // Prepares the stored documents as admin, performs the one operation as the row's caller and
    // compares the HTTP status.
    void runRow(CloudEmulator &emulator);
    // The HTTP status of one request to an emulator's documents.
    int request(CloudEmulator &emulator, const QByteArray &verb, const QString &path, const QString &caller,
                const QJsonObject &body = {}, const QString &query = {});
    // Returns the HTTP status like request(). Without merge the document is replaced as a whole;
    // with it only the fields in data are touched.
    int write(CloudEmulator &emulator, const QString &path, const QString &caller, const QVariantMap &data,
              bool merge = false);

    std::unique_ptr<TestDataDir> m_dir;
    QNetworkAccessManager m_network;
    // An emulator is started with one rules file, so the document rules and the translated storage
    // rules need one each.
    CloudEmulator m_documents;
    CloudEmulator m_files;
    // Holds the translated storage rules. The folder is deleted with this object, so as a member
    // it stays in place while the file emulator runs, which a local in initTestCase() would not.
    QTemporaryDir m_rules;
};

void TestHostedRules::initTestCase()
{
    m_dir = std::make_unique<TestDataDir>();
    // A failed start only warns. The test goes on, so the text checks on the storage rules below
    // run even without an emulator, and each row later skips itself through isRunning().
    if (!m_documents.startFirestore(sourceDir() + u"/cloud/firestore.rules"_s))
        qWarning().noquote() << "document rows skipped:" << m_documents.skipReason();

    QFile storage(sourceDir() + u"/cloud/storage.rules"_s);
    QVERIFY(storage.open(QIODevice::ReadOnly));
    QString rules = QString::fromUtf8(storage.readAll());
    // Storage request fields the translation does not carry over.
    for (const char *unsupported : {"resource.name", "resource.bucket", "resource.metadata", "resource.md5Hash",
                                    "resource.timeCreated", "resource.updated", "request.time"})
        QVERIFY2(!rules.contains(QLatin1String(unsupported)), unsupported);
    // replace() does nothing, without a word, when its text is spelt differently. Requiring
    // exactly one match of each line first makes a reformatted rules file fail here and not as
    // puzzling row results.
    QCOMPARE(rules.count(u"service firebase.storage {"_s), 1);
    QCOMPARE(rules.count(u"match /b/{bucket}/o {"_s), 1);
    rules.replace(u"service firebase.storage {"_s, u"service cloud.firestore {"_s);
    rules.replace(u"match /b/{bucket}/o {"_s, u"match /databases/{database}/documents {"_s);
    // In Firestore rules the fields of a document lie under resource.data, so
    // request.resource.size has to become request.resource.data.size to read the size the row
    // wrote.
    rules.replace(u"request.resource.size"_s, u"request.resource.data.size"_s);
    rules.replace(u"request.resource.contentType"_s, u"request.resource.data.contentType"_s);
    // Catches what the two replacements above miss, such as a bare resource.size of the file
    // already stored. The translated resource.data.size does not match, since "data." stands
    // between.
    QVERIFY2(!rules.contains(QRegularExpression(u"resource\\.(size|contentType)"_s)), "storage fields left");
    QFile translated(m_rules.filePath(u"storage-as-documents.rules"_s));
    QVERIFY(translated.open(QIODevice::WriteOnly));
    translated.write(rules.toUtf8());
    // Closing flushes the text to disk before the emulator reads the file by name on the next
    // line.
    translated.close();
    if (!m_files.startFirestore(translated.fileName()))
        qWarning().noquote() << "file rows skipped:" << m_files.skipReason();
}

// Waits for the reply and returns its HTTP status, or 0 if none came. An empty body sends no
// content, which suits GET and DELETE; an empty caller sends no token.
int TestHostedRules::request(CloudEmulator &emulator, const QByteArray &verb, const QString &path,
                             const QString &caller, const QJsonObject &body, const QString &query)
{
    // A path starting with ':' is a method of the documents root.
    QUrl url(emulator.baseUrl() + u"/v1/projects/"_s + kProject + u"/databases/(default)/documents"_s
             + (path.startsWith(u':') ? path : u'/' + path));
    if (!query.isEmpty())
        url.setQuery(query);
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, u"application/json"_s);
    const QByteArray token = tokenOf(caller);
    if (!token.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + token);
    // QNetworkAccessManager has no call of its own for PATCH, so all verbs go through the custom
    // one.
    QNetworkReply *reply = m_network.sendCustomRequest(
        request, verb, body.isEmpty() ? QByteArray() : QJsonDocument(body).toJson(QJsonDocument::Compact));
    // A local event loop turns the asynchronous reply into a return value. After 20 seconds the
    // timer ends the wait; the status attribute is then unset and reads as 0, which matches
    // neither 200 nor 403, so the row fails instead of hanging.
    QEventLoop loop;
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loop.exec();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // 200 and 403 are the two outcomes a row can expect. For others the start of the answer is
    // logged, since the comparison in the caller shows only the number.
    if (status != 200 && status != 403)
        qWarning().noquote() << verb << path << status << reply->readAll().left(300);
    reply->deleteLater();
    return status;
}

int TestHostedRules::write(CloudEmulator &emulator, const QString &path, const QString &caller,
                           const QVariantMap &data, bool merge)
{
    QString query;
    // A PATCH without a mask replaces the document; with one it changes just the named fields.
    // Data with beads_devA1 and currentCount gives
    // "updateMask.fieldPaths=beads_devA1&updateMask.fieldPaths=currentCount". A field taken out by
    // a "-field" change is not in the mask either, so a merge leaves its stored value alone.
    if (merge) {
        QStringList fields;
        for (auto it = data.cbegin(); it != data.cend(); ++it)
            fields << u"updateMask.fieldPaths="_s + it.key();
        query = fields.join(u'&');
    }
    // This PATCH carries no precondition that the document exists, so it creates a missing one.
    // That is how "set" rows and the stored documents come into being.
    return request(emulator, "PATCH", path, caller, QJsonObject{{u"fields"_s, CloudValue::encodeFields(data)}}, query);
}

void TestHostedRules::addColumns()
{
    QTest::addColumn<QString>("stored");  // "path=kind:owner;..." put there first, past the rules
    QTest::addColumn<QString>("caller");  // "uid/provider", or empty for nobody
    QTest::addColumn<QString>("op");      // set, merge, get, delete, query
    QTest::addColumn<QString>("path");    // of the document, or of the collection for a query
    QTest::addColumn<QString>("data");    // kind:owner of a write, or field=value of a query
    QTest::addColumn<QString>("changes"); // changes to the written document
    // True expects status 200 and false expects 403.
    QTest::addColumn<bool>("allowed");
}

void TestHostedRules::runRow(CloudEmulator &emulator)
{
    QFETCH(QString, stored);
    QFETCH(QString, caller);
    QFETCH(QString, op);
    QFETCH(QString, path);
    QFETCH(QString, data);
    QFETCH(QString, changes);
    QFETCH(bool, allowed);
    if (!emulator.isRunning())
        QSKIP(qPrintable(emulator.skipReason()));

    // Each row starts from its own documents: the path and what it stores.
    if (op != u"query")
        QCOMPARE(request(emulator, "DELETE", path, u"admin"_s), 200);
    // The first "=" parts the path from the payload, and the last ":" parts the kind from its
    // owner. "user_profiles/alice.jpg=file:2048:image/jpeg:alice" therefore keeps
    // "file:2048:image/jpeg" together as the kind. Entries are written in order, and a failed
    // write ends the row before its real operation.
    for (const QString &entry : stored.split(u';', Qt::SkipEmptyParts)) {
        const QString where = entry.section(u'=', 0, 0);
        const QString what = entry.section(u'=', 1);
        QCOMPARE(write(emulator, where, u"admin"_s, payload(what.section(u':', 0, -2), what.section(u':', -1))), 200);
    }

    int status = 0;
    if (op == u"set" || op == u"merge") {
        // The payload is valid before its changes, so a refused row differs from an accepted one
        // in just what its caller, path or changes say.
        const QVariantMap document =
            changed(payload(data.section(u':', 0, -2), data.section(u':', -1)), changes);
        status = write(emulator, path, caller, document, op == u"merge");
    } else if (op == u"get") {
        status = request(emulator, "GET", path, caller);
    } else if (op == u"delete") {
        status = request(emulator, "DELETE", path, caller);
    } else if (op == u"query") {
        // The last path segment is the collection and the rest its parent.
        // "chatroomTest/r1/messages" asks for messages below chatroomTest/r1; "tasbih_data" leaves
        // the parent empty, which makes the path ":runQuery" on the documents root.
        const QString parent = path.section(u'/', 0, -2);
        QJsonObject query{{u"from"_s, QJsonArray{QJsonObject{{u"collectionId"_s, path.section(u'/', -1)}}}}};
        // Without data the query has no filter. Firestore does not use rules to filter results: it
        // refuses a query outright unless the query itself guarantees that what it may return is
        // readable.
        if (!data.isEmpty()) {
            query.insert(u"where"_s,
                         QJsonObject{{u"fieldFilter"_s,
                                      QJsonObject{{u"field"_s, QJsonObject{{u"fieldPath"_s, data.section(u'=', 0, 0)}}},
                                                  {u"op"_s, u"EQUAL"_s},
                                                  {u"value"_s, QJsonObject{{u"stringValue"_s, data.section(u'=', 1)}}}}}});
        }
        status = request(emulator, "POST", parent + u":runQuery"_s, caller, QJsonObject{{u"structuredQuery"_s, query}});
    } else {
        QFAIL(qPrintable(u"unknown operation "_s + op));
    }
    // Compares the exact status, so a malformed request (400) or a missing document (404) cannot
    // pass as a refusal. For a query this says that it was let through, not which documents it
    // found.
    QCOMPARE(status, allowed ? 200 : 403);
}

void TestHostedRules::documents_data()
{
    addColumns();
    const QString alice = u"alice/password"_s;
    const QString bob = u"bob/password"_s;
    const QString anon = u"anon/anonymous"_s;
    // Stored at the same path that the rows using it write, read or delete. runRow() removes that
    // document first and then puts this fresh copy there.
    const QString aliceTasbih = u"tasbih_data/alice-1=tasbih:alice"_s;
    // What the app does.
    QTest::newRow("sign-up writes its user document") << "" << alice << "set" << "users/alice" << "user:alice" << "" << true;
    QTest::newRow("anonymous start writes its user document") << "" << anon << "set" << "users/anon" << "anonUser:anon" << "" << true;
    QTest::newRow("own user document read") << "users/alice=user:alice" << alice << "get" << "users/alice" << "" << "" << true;
    QTest::newRow("counter list noted as set up") << "users/alice=user:alice" << alice << "merge" << "users/alice" << "user:alice" << "tasbih_initialized=true" << true;
    QTest::newRow("profile edit merges names") << "users/alice=user:alice" << alice << "merge" << "users/alice" << "user:alice" << "" << true;
    QTest::newRow("account deletion removes the user document") << "users/alice=user:alice" << alice << "delete" << "users/alice" << "" << "" << true;
    QTest::newRow("counter saved") << "" << alice << "set" << "tasbih_data/alice-1" << "tasbih:alice" << "" << true;
    QTest::newRow("counter counted") << aliceTasbih << alice << "merge" << "tasbih_data/alice-1" << "tasbih:alice" << "currentCount=13" << true;
    QTest::newRow("counters listed by owner") << aliceTasbih << alice << "query" << "tasbih_data" << "userID=alice" << "" << true;
    QTest::newRow("counter deleted") << aliceTasbih << alice << "delete" << "tasbih_data/alice-1" << "" << "" << true;
    // A tally of one device may be negative, here -3, while a currentCount of -5 is refused
    // further down.
    QTest::newRow("counter tapped on two devices") << aliceTasbih << alice << "merge" << "tasbih_data/alice-1" << "tasbih:alice" << "beads_devA1=12;beads_devB2=-3;beadsBase=40" << true;
    QTest::newRow("counter of a provider account") << "" << u"gina/google.com"_s << "set" << "tasbih_data/gina-1" << "tasbih:gina" << "" << true;
    // The document id joins owner, chapter and verse: alice, 2 and 255, the same values the
    // payload is built from. The row "mark under another's id" breaks just this tie.
    QTest::newRow("verse marked") << "" << alice << "set" << "quran_favorites/alice_2-255" << "favourite:alice" << "" << true;
    // Nothing is stored for this row: a query is judged by its filter, so an empty result also
    // counts as allowed.
    QTest::newRow("marks listed by owner") << "" << alice << "query" << "quran_favorites" << "userID=alice" << "" << true;
    QTest::newRow("anonymous room made") << "" << anon << "set" << "chatroomTest/r1" << "room:anon" << "" << true;
    QTest::newRow("room keeps its latest question") << "chatroomTest/r1=room:anon" << anon << "set" << "chatroomTest/r1" << "message:anon" << "" << true;
    QTest::newRow("room's last query noted") << "chatroomTest/r1=message:anon" << anon << "merge" << "chatroomTest/r1" << "room:anon" << "lasAssistantQuery='patience'" << true;
    QTest::newRow("question added to own room") << "chatroomTest/r1=room:anon" << anon << "set" << "chatroomTest/r1/messages/m1" << "message:anon" << "" << true;
    QTest::newRow("own room's messages listed") << "chatroomTest/r1=room:anon;chatroomTest/r1/messages/m1=message:anon" << anon << "query" << "chatroomTest/r1/messages" << "" << "" << true;
    QTest::newRow("rooms listed by owner") << "" << anon << "query" << "chatroomTest" << "sender_uuid=anon" << "" << true;
    QTest::newRow("account removal lists messages of a removed room") << "chatroomTest/r1/messages/m1=message:anon" << anon << "query" << "chatroomTest/r1/messages" << "sender_uuid=anon" << "" << true;
    QTest::newRow("account removal deletes them") << "chatroomTest/r1/messages/m1=message:anon" << anon << "delete" << "chatroomTest/r1/messages/m1" << "" << "" << true;
    QTest::newRow("account removal lists counters by the other owner field") << aliceTasbih << alice << "query" << "tasbih_data" << "sender_uuid=alice" << "" << true;
    QTest::newRow("own message deleted with the room") << "chatroomTest/r1=room:anon;chatroomTest/r1/messages/m1=message:anon" << anon << "delete" << "chatroomTest/r1/messages/m1" << "" << "" << true;

    // What is refused.
    QTest::newRow("nobody reads a user document") << "users/alice=user:alice" << "" << "get" << "users/alice" << "" << "" << false;
    QTest::newRow("another's user document read") << "users/alice=user:alice" << bob << "get" << "users/alice" << "" << "" << false;
    QTest::newRow("another's user document written") << "" << bob << "set" << "users/alice" << "user:alice" << "" << false;
    QTest::newRow("user document with a field of its own") << "" << alice << "set" << "users/alice" << "user:alice" << "admin=1" << false;
    QTest::newRow("user document naming another id") << "" << alice << "set" << "users/alice" << "user:bob" << "" << false;
    QTest::newRow("900 KiB first name") << "" << alice << "set" << "users/alice" << "user:alice" << "user_first_name=<900k>" << false;
    QTest::newRow("counter list set up as text") << "users/alice=user:alice" << alice << "merge" << "users/alice" << "user:alice" << "tasbih_initialized='yes'" << false;
    QTest::newRow("first name as a number") << "" << alice << "set" << "users/alice" << "user:alice" << "user_first_name=7" << false;
    // A match on users/{id} does not cover deeper paths unless it uses a recursive wildcard, and
    // this row fails if one ever lets a user write there.
    QTest::newRow("below a user document") << "" << alice << "set" << "users/alice/notes/n1" << "room:alice" << "" << false;
    QTest::newRow("anonymous counter") << "" << anon << "set" << "tasbih_data/anon-1" << "tasbih:anon" << "" << false;
    QTest::newRow("counter without owner") << "" << alice << "set" << "tasbih_data/alice-1" << "tasbih:alice" << "-userID" << false;
    QTest::newRow("counter in another's name") << "" << alice << "set" << "tasbih_data/alice-1" << "tasbih:bob" << "" << false;
    // The caller owns the stored document but not the one that would result. The next row is the
    // reverse: bob writes a document in his own name over alice's. Together they need the rules to
    // check the owner both before and after an update.
    QTest::newRow("counter given away") << aliceTasbih << alice << "merge" << "tasbih_data/alice-1" << "tasbih:alice" << "userID='bob'" << false;
    QTest::newRow("another's counter overwritten") << aliceTasbih << bob << "set" << "tasbih_data/alice-1" << "tasbih:bob" << "" << false;
    QTest::newRow("another's counter read") << aliceTasbih << bob << "get" << "tasbih_data/alice-1" << "" << "" << false;
    QTest::newRow("another's counter deleted") << aliceTasbih << bob << "delete" << "tasbih_data/alice-1" << "" << "" << false;
    QTest::newRow("another's counters listed") << aliceTasbih << bob << "query" << "tasbih_data" << "userID=alice" << "" << false;
    // Refused even though the caller owns the counter stored for the row, because an unfiltered
    // query could return the counters of others.
    QTest::newRow("counters listed unfiltered") << aliceTasbih << alice << "query" << "tasbih_data" << "" << "" << false;
    QTest::newRow("900 KiB counter title") << "" << alice << "set" << "tasbih_data/alice-1" << "tasbih:alice" << "title=<900k>" << false;
    QTest::newRow("counter target as text") << "" << alice << "set" << "tasbih_data/alice-1" << "tasbih:alice" << "target='33'" << false;
    QTest::newRow("counter with a field of its own") << "" << alice << "set" << "tasbih_data/alice-1" << "tasbih:alice" << "payload='x'" << false;
    QTest::newRow("negative count") << "" << alice << "set" << "tasbih_data/alice-1" << "tasbih:alice" << "currentCount=-5" << false;
    QTest::newRow("900 KiB tally") << aliceTasbih << alice << "merge" << "tasbih_data/alice-1" << "tasbih:alice" << "beads_devA1=<900k>" << false;
    QTest::newRow("tally as a map") << aliceTasbih << alice << "merge" << "tasbih_data/alice-1" << "tasbih:alice" << "beads_devA1=<map>" << false;
    QTest::newRow("tally as text") << "" << alice << "set" << "tasbih_data/alice-1" << "tasbih:alice" << "beads_devA1='5'" << false;
    QTest::newRow("fractional tally") << "" << alice << "set" << "tasbih_data/alice-1" << "tasbih:alice" << "beads_devA1=<real>" << false;
    // The number is 2 to the power of 53. It still fits the 64-bit integer that changed() parses,
    // so it arrives exact and as an integer, and only its size can be at fault.
    QTest::newRow("tally past the bound") << "" << alice << "set" << "tasbih_data/alice-1" << "tasbih:alice" << "beads_devA1=9007199254740992" << false;
    // The first tally is valid and only the second is text, so a rule that checks a single tally
    // field would let this through.
    QTest::newRow("second tally as text") << "" << alice << "set" << "tasbih_data/alice-1" << "tasbih:alice" << "beads_devA1=3;beads_devB2='5'" << false;
    QTest::newRow("base as text") << "" << alice << "set" << "tasbih_data/alice-1" << "tasbih:alice" << "beadsBase='5'" << false;
    QTest::newRow("counter of an unverified address") << "" << u"eve/password/unverified"_s << "set" << "tasbih_data/eve-1" << "tasbih:eve" << "" << false;
    QTest::newRow("verse marked by an unverified address") << "" << u"eve/password/unverified"_s << "set" << "quran_favorites/eve_2-255" << "favourite:eve" << "" << false;
    QTest::newRow("mark under another's id") << "" << alice << "set" << "quran_favorites/bob_2-255" << "favourite:alice" << "" << false;
    QTest::newRow("mark of a verse past any chapter") << "" << alice << "set" << "quran_favorites/alice_2-255" << "favourite:alice" << "verseNumber=100000" << false;
    // The owner field is present but null, a different case from a field that is missing, as in
    // "counter without owner".
    QTest::newRow("room without owner") << "" << anon << "set" << "chatroomTest/r1" << "room:anon" << "sender_uuid=null" << false;
    QTest::newRow("another's room taken over") << "chatroomTest/r1=room:anon" << bob << "set" << "chatroomTest/r1" << "room:bob" << "" << false;
    QTest::newRow("another's room read") << "chatroomTest/r1=room:anon" << bob << "get" << "chatroomTest/r1" << "" << "" << false;
    QTest::newRow("message in another's room") << "chatroomTest/r1=room:anon" << bob << "set" << "chatroomTest/r1/messages/m2" << "message:bob" << "" << false;
    // No other row uses room r9. Documents stored by earlier rows stay in the emulator, so a room
    // id used elsewhere might still exist here.
    QTest::newRow("message without a room") << "" << anon << "set" << "chatroomTest/r9/messages/m1" << "message:anon" << "" << false;
    QTest::newRow("another's room's messages listed") << "chatroomTest/r1=room:anon;chatroomTest/r1/messages/m1=message:anon" << bob << "query" << "chatroomTest/r1/messages" << "" << "" << false;
    QTest::newRow("another's messages of a removed room listed") << "chatroomTest/r1/messages/m1=message:anon" << bob << "query" << "chatroomTest/r1/messages" << "sender_uuid=anon" << "" << false;
    QTest::newRow("message with a field of its own") << "chatroomTest/r1=room:anon" << anon << "set" << "chatroomTest/r1/messages/m1" << "message:anon" << "html='<b>'" << false;
    QTest::newRow("collection of its own") << "" << alice << "set" << "notes/n1" << "tasbih:alice" << "" << false;
    // The counter itself is valid and names alice, so the missing sign-in is what has to cause the
    // refusal.
    QTest::newRow("nobody writes a counter") << "" << "" << "set" << "tasbih_data/alice-1" << "tasbih:alice" << "" << false;
}

void TestHostedRules::documents() { runRow(m_documents); }

void TestHostedRules::files_data()
{
    addColumns();
    const QString alice = u"alice/password"_s;
    const QString photo = u"user_profiles/alice.jpg"_s;
    // The owner at the end only completes the "kind:owner" form; payload() ignores it for files,
    // which is why the recitation rows can give a plain "x".
    const QString stored = photo + u"=file:2048:image/jpeg:alice"_s;
    QTest::newRow("profile photo uploaded") << "" << alice << "set" << photo << "file:204800:image/jpeg:alice" << "" << true;
    // 5 * 1024 * 1024 is 5,242,880 bytes, so the limit itself is allowed. The row "photo over 5
    // MiB" is one byte more and refused, and "empty photo" tests the lower end.
    QTest::newRow("photo of 5 MiB") << "" << alice << "set" << photo << "file:5242880:image/jpeg:alice" << "" << true;
    QTest::newRow("own photo shown") << stored << alice << "get" << photo << "" << "" << true;
    QTest::newRow("own photo removed") << stored << alice << "delete" << photo << "" << "" << true;
    QTest::newRow("recitation played by an anonymous user") << "HolyQuran/001.mp3=file:9000:audio/mpeg:x" << "anon/anonymous" << "get" << "HolyQuran/001.mp3" << "" << "" << true;

    QTest::newRow("photo over 5 MiB") << "" << alice << "set" << photo << "file:5242881:image/jpeg:alice" << "" << false;
    QTest::newRow("empty photo") << "" << alice << "set" << photo << "file:0:image/jpeg:alice" << "" << false;
    QTest::newRow("page as a photo") << "" << alice << "set" << photo << "file:2048:text/html:alice" << "" << false;
    QTest::newRow("another's photo replaced") << stored << "bob/password" << "set" << photo << "file:2048:image/jpeg:bob" << "" << false;
    QTest::newRow("another's photo read") << stored << "bob/password" << "get" << photo << "" << "" << false;
    QTest::newRow("another's photo removed") << stored << "bob/password" << "delete" << photo << "" << "" << false;
    QTest::newRow("anonymous photo") << "" << "anon/anonymous" << "set" << "user_profiles/anon.jpg" << "file:2048:image/jpeg:anon" << "" << false;
    // The file name must be the user id itself plus its extension; a name that merely begins with
    // the id is not enough.
    QTest::newRow("photo under another name") << "" << alice << "set" << "user_profiles/alice-2.jpg" << "file:2048:image/jpeg:alice" << "" << false;
    QTest::newRow("recitation replaced") << "HolyQuran/001.mp3=file:9000:audio/mpeg:x" << alice << "set" << "HolyQuran/001.mp3" << "file:9000:audio/mpeg:alice" << "" << false;
    QTest::newRow("recitation for nobody") << "HolyQuran/001.mp3=file:9000:audio/mpeg:x" << "" << "get" << "HolyQuran/001.mp3" << "" << "" << false;
    QTest::newRow("folder of its own") << "" << alice << "set" << "uploads/alice.jpg" << "file:2048:image/jpeg:alice" << "" << false;
}

void TestHostedRules::files() { runRow(m_files); }

// Shows that the app's client tells an update of a missing counter from one that the rules refuse,
// reporting "not-found" for the first and "permission-denied" for the second.
void TestHostedRules::anUpdateOfADeletedCounterIsNotFound()
{
    if (!m_documents.isRunning())
        QSKIP(qPrintable(m_documents.skipReason()));
    // The app's own client, with a verified account of the local accounts
    // fixture, on the emulator's documents.
    CloudRestFixture accounts(kProject);
    // Needed because the rules refuse counters from an unverified address, as the row "counter of
    // an unverified address" shows; the first set() below would fail without it.
    accounts.verifiedEmails = true;
    DesktopHttpClient http;
    // The instance is global, so it has to be in place before the client below sends its first
    // request.
    HttpClient::setInstance(&http);
    RestCloudConfig config;
    config.project = kProject;
    config.apiKey = u"fake-api-key"_s;
    config.authUrl = QUrl(accounts.authUrl());
    // The same emulator that request() talks to, so the admin deletion further down acts on the
    // very document the client wrote.
    config.firestoreUrl = QUrl(m_documents.baseUrl() + u"/v1"_s);
    config.storageUrl = QUrl(accounts.storageUrl());
    RestCloudAuth auth(config);
    // Takes the address of auth, which is declared first and therefore destroyed after this
    // object.
    RestCloudDocuments documents(config, &auth);
    const CloudAuthResult signedUp = QCoro::waitFor(auth.createUserWithEmail(u"deleted.counter@example.com"_s, u"secret-pass-1"_s));
    QVERIFY2(signedUp.ok(), qPrintable(signedUp.error));
    const QString uid = signedUp.user->uid;
    const QString path = u"tasbih_data/"_s + uid + u"-1"_s;
    // An empty string means success; a failure comes back as an error code in text. waitFor() runs
    // an event loop until the coroutine is done.
    QCOMPARE(QCoro::waitFor(documents.set(path, payload(u"tasbih"_s, uid))), QString());
    const QVariantMap tap{{u"beads_devA1"_s, QVariant::fromValue(4LL)}, {u"currentCount"_s, QVariant::fromValue(4LL)}};
    QCOMPARE(QCoro::waitFor(documents.update(path, tap)), QString());

    // Another device deletes it; this one's next tap finds it gone.
    QCOMPARE(request(m_documents, "DELETE", path, u"admin"_s), 200);
    // The same tap succeeded before the deletion. Unlike the masked PATCH of write(), this update
    // must not bring the document back, or a deleted counter would reappear holding only the two
    // tapped fields.
    QCOMPARE(QCoro::waitFor(documents.update(path, tap)), u"not-found"_s);
    // A refused update of a counter that is there stays refused.
    QCOMPARE(QCoro::waitFor(documents.set(path, payload(u"tasbih"_s, uid))), QString());
    // The tally is text instead of an integer, which the rules refuse. The counter was put back
    // just before, so the document exists and its absence cannot explain the error.
    QCOMPARE(QCoro::waitFor(documents.update(path, {{u"beads_devA1"_s, u"4"_s}})), u"permission-denied"_s);
    // The global instance points to the local http object, so it is cleared before that object
    // goes out of scope.
    HttpClient::setInstance(nullptr);
}

SUMAVEL_TEST_GUILESS_MAIN(TestHostedRules)
#include "tst_hosted_rules.moc"
