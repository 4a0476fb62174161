/*
 * Turns a folder of files into HTTP answers. listen reads the route list once and hands it to a
 * Server, which then gets each request in handleRequest. That records the request in the owner,
 * sends the assistant's path to answerAssistant and tries the routes in order for the others.
 * Answer files are opened anew for each request, so edits to them show at once, while a changed
 * routes.json needs another listen.
 */
#include "fixture_server.h"
#include "test_support.h"

#include <QAbstractHttpServer>
#include <QDir>
#include <QFile>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

namespace {
struct Route
{
    QString path;
    bool prefix = false;
    // Names and values that must all be present in a request; an empty list accepts any query.
    QList<QPair<QString, QString>> query;
    QString file;
    int status = 200;
    QByteArray type;
};

// Used when an entry names no type. The suffix is compared with case, so "A.PNG" is served as
// plain text.
QByteArray typeFor(const QString &file)
{
    if (file.endsWith(QLatin1String(".png")))
        return "image/png";
    if (file.endsWith(QLatin1String(".json")))
        return "application/json";
    return "text/plain; charset=utf-8";
}
} // namespace

class FixtureServer::Server : public QAbstractHttpServer
{
public:
    Server(FixtureServer *owner, QList<Route> routes) : m_owner(owner), m_routes(std::move(routes)) {}

protected:
    // Returning true claims the request; false makes the base class call missingHandler, which
    // sends the 404.
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override
    {
        const QUrl url = request.url();
        const QString query = url.query(QUrl::FullyEncoded);
        // Recorded before any matching, so requests that end in an error are listed too. The
        // encoded form is kept here, while routes are compared with the decoded path: "/a%20b" is
        // recorded as such but matches a route for "/a b".
        m_owner->record(url.path(QUrl::FullyEncoded) + (query.isEmpty() ? QString() : QLatin1Char('?') + query));
        if (url.path() == QLatin1String("/gemini-api-key/generate"))
            return answerAssistant(request, socket);
        const QUrlQuery values(url);
        for (const Route &route : m_routes) {
            const QString path = url.path();
            if (route.prefix ? !path.startsWith(route.path) : path != route.path)
                continue;
            bool matches = true;
            // Only the route's own names are looked at, so "?q=a&page=2" matches a route that asks
            // for q=a. A narrower route must therefore stand before a wider one.
            for (const auto &[name, value] : route.query)
                matches = matches && values.queryItemValue(name, QUrl::FullyDecoded) == value;
            if (!matches)
                continue;
            QFile file(QDir(m_owner->m_root).filePath(route.file));
            auto responder = makeResponder(request, socket);
            // A matching route whose file cannot be opened ends in a 500; later routes are not
            // tried.
            if (!file.open(QIODevice::ReadOnly)) {
                responder.write(QHttpServerResponder::StatusCode::InternalServerError);
                return true;
            }
            responder.write(file.readAll(), route.type, QHttpServerResponder::StatusCode(route.status));
            return true;
        }
        return false;
    }

    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override
    {
        makeResponder(request, socket).write(QHttpServerResponder::StatusCode::NotFound);
    }

private:
    // The prompt's last question: the text after the last "user: " line.
    static QString lastQuestion(const QByteArray &body)
    {
        // A body of another shape does not fail: each missing step yields an empty value, and the
        // prompt ends up empty.
        const QJsonObject object = QJsonDocument::fromJson(body).object();
        const QString prompt = object.value(QLatin1String("contents")).toArray().first().toObject()
                                   .value(QLatin1String("parts")).toArray().first().toObject()
                                   .value(QLatin1String("text")).toString();
        // The 6 is the length of "user: ". From "user: Hi\nbot: Hello\nuser: Rain today?\nbot:"
        // this gives "Rain today?". Without the marker the whole prompt is used.
        const qsizetype at = prompt.lastIndexOf(QLatin1String("user: "));
        return at < 0 ? prompt : prompt.mid(at + 6).section(QLatin1Char('\n'), 0, 0);
    }

    bool answerAssistant(const QHttpServerRequest &request, QTcpSocket *socket)
    {
        // Kept before the method and token checks, so bodies also holds those of refused requests.
        m_owner->m_bodies.append(request.body());
        if (request.method() != QHttpServerRequest::Method::Post) {
            makeResponder(request, socket).write(QHttpServerResponder::StatusCode::MethodNotAllowed);
            return true;
        }
        if (!m_owner->m_token.isEmpty()
            && request.value("Authorization") != "Bearer " + m_owner->m_token.toUtf8()) {
            makeResponder(request, socket).write(
                QByteArray(R"({"error":{"code":401,"message":"The token is not valid.","status":"UNAUTHENTICATED"}})"),
                "application/json", QHttpServerResponder::StatusCode::Unauthorized);
            return true;
        }
        const QString root = m_owner->m_assistantRoot.isEmpty() ? FixtureServer::defaultAssistantRoot()
                                                                : m_owner->m_assistantRoot;
        // Read on every request, so a folder set with setAssistantRoot counts from the next
        // request on.
        QFile answers(QDir(root).filePath(QStringLiteral("answers.json")));
        if (!answers.open(QIODevice::ReadOnly)) {
            makeResponder(request, socket).write(QHttpServerResponder::StatusCode::InternalServerError);
            return true;
        }
        const QString question = lastQuestion(request.body());
        for (const QJsonValue &value : QJsonDocument::fromJson(answers.readAll()).array()) {
            const QJsonObject entry = value.toObject();
            // An entry without "contains" matches any question, as every string contains the empty
            // one; placed last it serves as a fallback.
            if (!question.contains(entry.value(QLatin1String("contains")).toString(), Qt::CaseInsensitive))
                continue;
            if (entry.value(QLatin1String("silent")).toBool())
                return true; // the connection stays open and nothing comes
            const QString name = entry.value(QLatin1String("file")).toString();
            QFile file(QDir(root).filePath(name));
            // Leaves the loop for the 404 below, unlike a route's unreadable file, which gives a
            // 500.
            if (!file.open(QIODevice::ReadOnly))
                break;
            const QByteArray type = entry.contains(QLatin1String("type"))
                ? entry.value(QLatin1String("type")).toString().toUtf8()
                : typeFor(name);
            makeResponder(request, socket).write(file.readAll(), type,
                QHttpServerResponder::StatusCode(entry.value(QLatin1String("status")).toInt(200)));
            return true;
        }
        makeResponder(request, socket).write(QHttpServerResponder::StatusCode::NotFound);
        return true;
    }

    FixtureServer *m_owner;
    QList<Route> m_routes;
};

FixtureServer::FixtureServer(const QString &root, QObject *parent) : QObject(parent), m_root(root) {}

// Defined here because the unique_ptr needs the complete Server to delete it, and the header only
// declares that class.
FixtureServer::~FixtureServer() = default;

QString FixtureServer::defaultRoot()
{
    return sourceDir() + QStringLiteral("/tests/fixtures/http");
}

QString FixtureServer::defaultAssistantRoot()
{
    return sourceDir() + QStringLiteral("/tests/fixtures/assistant");
}

QString FixtureServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

void FixtureServer::record(const QString &pathAndQuery)
{
    // Added before the signal, so a directly connected slot already finds this request in
    // requests().
    m_requests.append(pathAndQuery);
    emit requested(pathAndQuery);
}

bool FixtureServer::listen(quint16 port, QString *error)
{
    // Lets each failing step report and return in one statement; the caller may pass no error
    // string.
    auto fail = [error](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    QFile file(QDir(m_root).filePath(QStringLiteral("routes.json")));
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read %1").arg(file.fileName()));
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (!document.isArray())
        return fail(QStringLiteral("%1 is not a JSON array").arg(file.fileName()));
    QList<Route> routes;
    for (const QJsonValue &value : document.array()) {
        const QJsonObject object = value.toObject();
        Route route;
        // When an object has both keys, "prefix" wins and "path" is ignored.
        route.prefix = object.contains(QLatin1String("prefix"));
        route.path = object.value(route.prefix ? QLatin1String("prefix") : QLatin1String("path")).toString();
        const QJsonObject query = object.value(QLatin1String("query")).toObject();
        for (auto it = query.begin(); it != query.end(); ++it)
            route.query.append({it.key(), it.value().toString()});
        route.file = object.value(QLatin1String("file")).toString();
        route.status = object.value(QLatin1String("status")).toInt(200);
        route.type = object.contains(QLatin1String("type")) ? object.value(QLatin1String("type")).toString().toUtf8()
                                                             : typeFor(route.file);
        // One incomplete route rejects the whole list, before any server is created.
        if (route.path.isEmpty() || route.file.isEmpty())
            return fail(QStringLiteral("a route needs a path or prefix and a file"));
        routes.append(route);
    }
    m_server = std::make_unique<Server>(this, std::move(routes));
    // The base class returns the port it really bound, which matters when 0 was asked for, or 0 on
    // failure.
    m_port = m_server->listen(QHostAddress::LocalHost, port);
    if (m_port == 0)
        return fail(QStringLiteral("cannot listen on 127.0.0.1:%1").arg(port));
    return true;
}
