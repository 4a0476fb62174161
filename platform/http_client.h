#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QUrl>
#include <qcoro/qcorotask.h>

struct HttpRequest
{
    QUrl url;
    QByteArray method = "GET";
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    int timeoutMs = 30000;
};

struct HttpResponse
{
    int status = 0;          // 0 when no answer arrived
    QByteArray body;         // also for 4xx/5xx answers
    QString error;           // transport failure or refused address
    bool ok() const { return error.isEmpty() && status >= 200 && status < 300; }
};

// The HTTP client. Only http and https addresses are fetched: anything else
// (file:, qrc:, data:) is refused, since addresses often come from outside.
class HttpClient
{
public:
    virtual ~HttpClient() = default;
    virtual QCoro::Task<HttpResponse> send(HttpRequest request) = 0;
    // Downloads to a file: written under a temporary name and renamed into
    // place only when complete. Returns an error text, empty on success.
    virtual QCoro::Task<QString> download(QUrl url, QString destination);

    static HttpClient &instance();
    static void setInstance(HttpClient *client);
    static bool isAllowedUrl(const QUrl &url);
};

class DesktopHttpClient : public HttpClient
{
public:
    DesktopHttpClient();
    ~DesktopHttpClient() override;
    QCoro::Task<HttpResponse> send(HttpRequest request) override;

private:
    struct Private;
    Private *d;
};
