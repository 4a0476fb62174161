#pragma once

#include <memory>

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QUrl>
#include <qcoro/qcorotask.h>
#include <functional>

struct HttpRequest
{
    // The largest reply body a call takes unless it says otherwise.
    static constexpr qint64 kDefaultMaxBodyBytes = 16 * 1024 * 1024;

    QUrl url;
    QByteArray method = "GET";
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    int timeoutMs = 30000;
    // A reply body larger than this is refused: the transfer is stopped,
    // the body is dropped and the failure logged.
    qint64 maxBodyBytes = kDefaultMaxBodyBytes;
    // Called as the body arrives: bytes received, and the announced total
    // (-1 when the answer does not say).
    std::function<void(qint64 received, qint64 total)> onProgress;
};

struct HttpResponse
{
    int status = 0;          // 0 when no answer arrived
    QByteArray body;         // also for 4xx/5xx answers
    QString error;           // transport failure, refused address or body too large
    bool ok() const { return error.isEmpty() && status >= 200 && status < 300; }
};

// The HTTP client. Only http and https addresses are fetched: anything else
// (file:, qrc:, data:) is refused, since addresses often come from outside.
class HttpClient
{
public:
    // The largest file a download takes unless the call says otherwise.
    static constexpr qint64 kDefaultMaxDownloadBytes = 256 * 1024 * 1024;

    virtual ~HttpClient() = default;
    virtual QCoro::Task<HttpResponse> send(HttpRequest request) = 0;
    // Downloads to a file: written under a temporary name and renamed into
    // place only when complete. A body larger than maxBytes, a failed
    // transfer or a failed write leaves no partial file and keeps the file
    // that was there. Returns an error text (also logged), empty on success.
    virtual QCoro::Task<QString> download(QUrl url, QString destination, qint64 maxBytes = kDefaultMaxDownloadBytes);

    static HttpClient &instance();
    static void setInstance(HttpClient *client);
    static bool isAllowedUrl(const QUrl &url);
    // The address without query, fragment and credentials, for log lines
    // (a query may carry a key).
    static QString logAddress(const QUrl &url);
    // "body over N bytes": the error text of a refused body.
    static QString tooLargeError(qint64 maxBytes);
};

class DesktopHttpClient : public HttpClient
{
public:
    DesktopHttpClient();
    ~DesktopHttpClient() override;
    QCoro::Task<HttpResponse> send(HttpRequest request) override;
    // Streams the body to the file as it arrives.
    QCoro::Task<QString> download(QUrl url, QString destination, qint64 maxBytes = kDefaultMaxDownloadBytes) override;

private:
    struct Private;
    // Shared with the calls in flight: the manager (and the replies they
    // read) outlives this client until the last of them has resumed.
    std::shared_ptr<Private> d;
};
