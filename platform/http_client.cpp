#include "http_client.h"
#include "platform_slot.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <qcoro/qcoronetworkreply.h>

using Slot = PlatformSlot<HttpClient, DesktopHttpClient>;

HttpClient &HttpClient::instance() { return Slot::get(); }
void HttpClient::setInstance(HttpClient *client) { Slot::set(client); }

bool HttpClient::isAllowedUrl(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty()
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

QCoro::Task<QString> HttpClient::download(QUrl url, QString destination)
{
    HttpRequest request;
    request.url = url;
    request.timeoutMs = 120000;
    const HttpResponse response = co_await send(request);
    if (!response.ok())
        co_return response.error.isEmpty() ? QStringLiteral("HTTP %1").arg(response.status) : response.error;
    QDir().mkpath(QFileInfo(destination).absolutePath());
    QSaveFile file(destination);
    if (!file.open(QIODevice::WriteOnly) || file.write(response.body) != response.body.size()) {
        file.cancelWriting();
        co_return file.errorString();
    }
    if (!file.commit())
        co_return file.errorString();
    co_return QString();
}

struct DesktopHttpClient::Private
{
    QNetworkAccessManager manager;
};

DesktopHttpClient::DesktopHttpClient() : d(new Private) {}
DesktopHttpClient::~DesktopHttpClient() { delete d; }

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
    QNetworkReply *reply = d->manager.sendCustomRequest(req, request.method, request.body);
    co_await qCoro(reply).waitForFinished();
    response.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    response.body = reply->readAll();
    if (reply->error() != QNetworkReply::NoError && response.status == 0)
        response.error = reply->errorString();
    reply->deleteLater();
    co_return response;
}
