#pragma once

#include <QAbstractHttpServer>
#include <QHash>
#include <QMap>
#include <QJsonObject>
#include <QString>

// A local server that speaks the parts of the hosted backend's REST
// protocols the app uses, where no official emulator runs here:
// - files (Storage v0): upload, download (alt=media), metadata with download
//   tokens, delete, under the access table of cloud/storage.rules;
// - accounts (Identity Toolkit v1 accounts:signUp, signInWithPassword,
//   update, lookup, delete, and the token service), issuing unsigned tokens
//   as the official accounts emulator does, which the Firestore emulator
//   accepts;
// - documents (Firestore v1), only as far as live queries need them:
//   :runQuery with equality filters on text fields, :commit of whole,
//   masked and deleted documents, and documents.get; no access table (the
//   Firestore emulator plays that where it runs). Reads are counted as the
//   hosted service bills them: each document a query returns, and one for a
//   query that returns none.
// Requests are counted, and the last Authorization header is kept.
class CloudRestFixture : public QAbstractHttpServer
{
public:
    explicit CloudRestFixture(QString project = QStringLiteral("demo-sumavel"));
    int port() const { return m_port; }
    QString baseUrl() const;
    QString authUrl() const { return baseUrl() + QStringLiteral("/identitytoolkit.googleapis.com/v1"); }
    QString storageUrl() const { return baseUrl() + QStringLiteral("/v0"); }

    // A stored object, put there as an administrator would.
    void putObject(const QString &path, const QByteArray &content);
    bool hasObject(const QString &path) const { return m_objects.contains(path); }

    // Every token handed out becomes unknown (a revoked session).
    void revokeTokens() { m_tokens.clear(); }

    // A stored document ("tasbih_data/<id>"), put there as an administrator would.
    void putDocument(const QString &path, const QJsonObject &fields) { m_documents.insert(path, fields); }
    QJsonObject document(const QString &path) const { return m_documents.value(path); }

    // Whether the tokens handed out say the address is verified.
    bool verifiedEmails = false;

    int requests = 0;
    int tokenRefreshes = 0;
    int queries = 0;
    int documentReads = 0;
    QList<QByteArray> authorizations;

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    struct Object
    {
        QByteArray content;
        QByteArray contentType;
        QString token;
    };
    struct Account
    {
        QString uid;
        QString email;
        QString password;
    };
    void handleStorage(const QHttpServerRequest &request, QTcpSocket *socket, const QString &rest);
    void handleAccounts(const QHttpServerRequest &request, QTcpSocket *socket, const QString &operation);
    void handleToken(const QHttpServerRequest &request, QTcpSocket *socket);
    void handleDocuments(const QHttpServerRequest &request, QTcpSocket *socket, const QString &rest);
    QJsonObject session(const Account &account);
    void reply(const QHttpServerRequest &request, QTcpSocket *socket, const QJsonObject &body, int status = 200);
    void replyBytes(const QHttpServerRequest &request, QTcpSocket *socket, const QByteArray &body,
                    const QByteArray &type, int status);
    QString uidOf(const QHttpServerRequest &request, const QByteArray &scheme) const;

    QString m_project;
    int m_port = 0;
    QHash<QString, Object> m_objects;
    QHash<QString, Account> m_accounts; // by uid
    QHash<QString, QString> m_tokens;   // id and refresh tokens -> uid
    QMap<QString, QJsonObject> m_documents; // path -> typed fields
};
