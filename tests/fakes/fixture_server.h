#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

// A local HTTP server for tests and reviews, on 127.0.0.1 only. It answers
// from the recorded answers in a folder (tests/fixtures/http/): routes.json
// there lists, in order, which file answers which request:
//   {"path": "/exact/path" | "prefix": "/start/", "query": {"name": "value"},
//    "file": "relative/file", "status": 200, "type": "application/json"}
// The first route whose path and query values match answers; no match is a
// 404. Every request is kept as received ("path?query").
//
// POST /gemini-api-key/generate plays the assistant's proxy from the folder
// tests/fixtures/assistant/: answers.json there lists, in order,
//   {"contains": "words", "file": "body.json", "status": 200, "type": "..."}
//   {"contains": "words", "silent": true}
// and the first entry whose words appear in the prompt's last "user: " line
// (ignoring case) answers; a silent entry never answers. With a token set,
// a request without "Authorization: Bearer <token>" gets a 401.
class FixtureServer : public QObject
{
    Q_OBJECT
public:
    explicit FixtureServer(const QString &root, QObject *parent = nullptr);
    ~FixtureServer() override;

    // Listens on 127.0.0.1 (port 0: any free port); false when it cannot,
    // or when routes.json cannot be read.
    bool listen(quint16 port = 0, QString *error = nullptr);
    quint16 port() const { return m_port; }
    // "http://127.0.0.1:<port>"
    QString baseUrl() const;
    QStringList requests() const { return m_requests; }
    void clearRequests()
    {
        m_requests.clear();
        m_bodies.clear();
    }
    // The bodies of the assistant requests, in order.
    QList<QByteArray> bodies() const { return m_bodies; }
    void setAssistantToken(const QString &token) { m_token = token; }
    void setAssistantRoot(const QString &root) { m_assistantRoot = root; }

    // The folder of the recorded answers in this source tree.
    static QString defaultRoot();
    static QString defaultAssistantRoot();

signals:
    void requested(const QString &pathAndQuery);

private:
    class Server;
    friend class Server;
    void record(const QString &pathAndQuery);

    QString m_root;
    QString m_assistantRoot;
    QString m_token;
    quint16 m_port = 0;
    QStringList m_requests;
    QList<QByteArray> m_bodies;
    std::unique_ptr<Server> m_server;
};
