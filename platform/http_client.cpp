#include "http_client.h"
#include "base/log_categories.h"
#include "platform_slot.h"

#include "base/atomic_file.h"

#include <QDebug>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <memory>
#include <qcoro/qcoronetworkreply.h>

using HttpClientSlot = PlatformSlot<HttpClient, DesktopHttpClient>;

HttpClient &HttpClient::instance() { return HttpClientSlot::get(); }
void HttpClient::setInstance(HttpClient *client) { HttpClientSlot::set(client); }

bool HttpClient::isAllowedUrl(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty()
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

QString HttpClient::logAddress(const QUrl &url)
{
    return url.toString(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo);
}

QString HttpClient::tooLargeError(qint64 maxBytes)
{
    return QStringLiteral("body over %1 bytes").arg(maxBytes);
}

namespace {
QString statusError(const HttpResponse &response)
{
    return response.error.isEmpty() ? QStringLiteral("HTTP %1").arg(response.status) : response.error;
}

QString failedDownload(const QUrl &url, const QString &error)
{
    qCWarning(lcPlatform).noquote() << "HttpClient: download of" << HttpClient::logAddress(url) << "failed:" << error;
    return error;
}

// Stops and releases a reply when the call ends, also when the awaiting
// coroutine is destroyed midway: nothing may reach the call's locals after.
struct ReplyGuard
{
    QNetworkReply *reply;
    ~ReplyGuard()
    {
        QObject::disconnect(reply, nullptr, nullptr, nullptr);
        if (reply->isRunning())
            reply->abort();
        reply->deleteLater();
    }
};

// True when the reply announces a body larger than the limit.
bool announcesTooMuch(QNetworkReply *reply, qint64 maxBytes)
{
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    return length.isValid() && length.toLongLong() > maxBytes;
}

bool isSuccess(QNetworkReply *reply)
{
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return status >= 200 && status < 300;
}
} // namespace

QCoro::Task<QString> HttpClient::download(QUrl url, QString destination, qint64 maxBytes)
{
    HttpRequest request;
    request.url = url;
    request.timeoutMs = 120000;
    request.maxBodyBytes = maxBytes;
    const HttpResponse response = co_await send(request);
    if (!response.ok())
        co_return failedDownload(url, statusError(response));
    if (response.body.size() > maxBytes)
        co_return failedDownload(url, tooLargeError(maxBytes));
    QString error;
    if (!AtomicFile::write(destination, response.body, &error))
        co_return failedDownload(url, error);
    co_return QString();
}

struct DesktopHttpClient::Private
{
    // Made with the first request: the manager's threads, the proxy lookup
    // and the TLS library come with it, and a launch that sends nothing
    // needs none of them.
    QNetworkAccessManager &manager()
    {
        if (!m_manager)
            m_manager = std::make_unique<QNetworkAccessManager>();
        return *m_manager;
    }
    QNetworkAccessManager *existing() const { return m_manager.get(); }

private:
    std::unique_ptr<QNetworkAccessManager> m_manager;
};

DesktopHttpClient::DesktopHttpClient() : d(std::make_shared<Private>()) {}

DesktopHttpClient::~DesktopHttpClient()
{
    // A call still on its way ends now, as failed: its send() or download()
    // resumes with the error and its callers unwind, instead of waiting for
    // ever on a reply that would be deleted with the manager. Each call
    // holds the manager until it has resumed and read its reply.
    QNetworkAccessManager *manager = d->existing();
    if (!manager)
        return;
    const QList<QNetworkReply *> replies = manager->findChildren<QNetworkReply *>(Qt::FindDirectChildrenOnly);
    for (const QPointer<QNetworkReply> reply : replies) {
        if (reply && reply->isRunning())
            reply->abort();
    }
}

QCoro::Task<HttpResponse> DesktopHttpClient::send(HttpRequest request)
{
    HttpResponse response;
    if (!isAllowedUrl(request.url)) {
        response.error = QStringLiteral("refused address scheme: ") + request.url.scheme();
        co_return response;
    }
    QNetworkRequest req(request.url);
    req.setTransferTimeout(request.timeoutMs);
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    for (const auto &[name, value] : request.headers)
        req.setRawHeader(name, value);
    const qint64 maxBytes = request.maxBodyBytes;
    bool tooLarge = false;
    QByteArray body;
    const std::shared_ptr<Private> keep = d; // this client may go while the reply is awaited
    QNetworkReply *reply = keep->manager().sendCustomRequest(req, request.method, request.body);
    const ReplyGuard guard{reply};
    // The body is read as it arrives, so a reply is never held in memory
    // beyond the limit (a compressed body is counted after decompression).
    auto refuse = [&] {
        tooLarge = true;
        body.clear();
        reply->abort();
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [&] {
        if (!tooLarge && announcesTooMuch(reply, maxBytes))
            refuse();
    });
    QObject::connect(reply, &QIODevice::readyRead, reply, [&] {
        if (tooLarge)
            return;
        body += reply->read(maxBytes - body.size() + 1);
        if (body.size() > maxBytes) {
            refuse();
            return;
        }
        if (request.onProgress) {
            const QVariant total = reply->header(QNetworkRequest::ContentLengthHeader);
            request.onProgress(body.size(), total.isValid() ? total.toLongLong() : -1);
        }
    });
    if (reply->isRunning())
        co_await qCoro(reply).waitForFinished();
    response.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (!tooLarge && reply->isOpen()) { // an aborted reply is closed
        body += reply->read(maxBytes - body.size() + 1);
        if (body.size() > maxBytes)
            refuse();
    }
    if (tooLarge) {
        response.error = tooLargeError(maxBytes);
        qCWarning(lcPlatform).noquote() << "HttpClient: reply from" << logAddress(request.url) << "refused:" << response.error;
    } else {
        response.body = body;
        // A 4xx/5xx answer keeps its body without an error; a transfer that
        // broke off (no answer, or a success answer cut short of its
        // announced length) is an error, and its partial body is dropped.
        const bool broken = response.status == 0 || (response.status >= 200 && response.status < 300);
        if (reply->error() != QNetworkReply::NoError && broken) {
            response.error = reply->errorString();
            response.body.clear();
        }
    }
    co_return response;
}

QCoro::Task<QString> DesktopHttpClient::download(QUrl url, QString destination, qint64 maxBytes)
{
    if (!isAllowedUrl(url))
        co_return failedDownload(url, QStringLiteral("refused address scheme: ") + url.scheme());
    AtomicFile file(destination);
    if (!file.open())
        co_return failedDownload(url, file.errorString());
    QNetworkRequest req(url);
    req.setTransferTimeout(120000);
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QString error;
    qint64 received = 0;
    const std::shared_ptr<Private> keep = d; // this client may go while the reply is awaited
    QNetworkReply *reply = keep->manager().get(req);
    const ReplyGuard guard{reply};
    auto stop = [&](const QString &why) {
        if (error.isEmpty())
            error = why;
        reply->abort();
    };
    // Written as it arrives: a large file never sits in memory, and the
    // temporary file is removed when anything goes wrong.
    auto take = [&] {
        if (!error.isEmpty() || !isSuccess(reply))
            return;
        const QByteArray chunk = reply->read(maxBytes - received + 1);
        received += chunk.size();
        if (received > maxBytes)
            stop(tooLargeError(maxBytes));
        else if (!file.write(chunk))
            stop(file.errorString());
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [&] {
        if (error.isEmpty() && isSuccess(reply) && announcesTooMuch(reply, maxBytes))
            stop(tooLargeError(maxBytes));
    });
    QObject::connect(reply, &QIODevice::readyRead, reply, take);
    if (reply->isRunning())
        co_await qCoro(reply).waitForFinished();
    while (error.isEmpty() && isSuccess(reply) && reply->bytesAvailable() > 0)
        take();
    if (error.isEmpty() && reply->error() != QNetworkReply::NoError)
        error = isSuccess(reply) || reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 0
            ? reply->errorString()
            : QStringLiteral("HTTP %1").arg(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt());
    if (error.isEmpty() && !isSuccess(reply))
        error = QStringLiteral("HTTP %1").arg(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt());
    if (error.isEmpty() && !file.commit())
        error = file.errorString();
    if (!error.isEmpty()) {
        file.cancel();
        co_return failedDownload(url, error);
    }
    co_return QString();
}
