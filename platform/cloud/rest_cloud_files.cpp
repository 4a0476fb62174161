/*
 * Stores, fetches and deletes objects over HTTP and works out their download addresses, each as a
 * coroutine. An operation checks the path, builds its URL with objectUrl, awaits headers for the
 * sign-in token, then awaits the shared HTTP client. This object may be destroyed during either
 * wait, so a watch on m_alive is taken beforehand and tested after both. An empty error text means
 * success; otherwise it is a short code, from errorCode when the server's answer was not ok.
 */
#include "rest_cloud_files.h"

#include "base/atomic_file.h"

#include "platform/http_client.h"
#include "rest_cloud_auth.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

namespace {
// What an operation answers when its files object went while it waited.
const QString kFilesGone = QStringLiteral("cancelled");
} // namespace

RestCloudFiles::RestCloudFiles(RestCloudConfig config, RestCloudAuth *auth, QObject *parent)
    : CloudFiles(parent), m_config(std::move(config)), m_auth(auth)
{
}

// Statuses without a case of their own share one code: 503 gives "unknown", just as 409 does.
QString RestCloudFiles::errorCode(int httpStatus)
{
    switch (httpStatus) {
    case 0: return QStringLiteral("retry-limit-exceeded");
    case 400: return QStringLiteral("invalid-argument");
    case 401: return QStringLiteral("unauthenticated");
    case 403: return QStringLiteral("unauthorized");
    case 404: return QStringLiteral("object-not-found");
    default: return QStringLiteral("unknown");
    }
}

QUrl RestCloudFiles::objectUrl(const QString &path, const QString &query) const
{
    // The object's name is one path segment: its slashes are encoded.
    const QByteArray base = m_config.storageUrl.toEncoded() + "/b/" + QUrl::toPercentEncoding(m_config.bucket) + "/o";
    // With "a/b.txt" and the query "alt=media" the address ends in /o/a%2Fb.txt?alt=media; an
    // empty path leaves it at /o, the form upload needs.
    QByteArray url = path.isEmpty() ? base : base + '/' + QUrl::toPercentEncoding(path);
    if (!query.isEmpty())
        url += '?' + query.toUtf8();
    return QUrl::fromEncoded(url, QUrl::StrictMode);
}

// An empty token, or an auth object already gone, yields an empty list, so the request goes out
// without Authorization instead of failing here. After the wait only locals are used, because this
// object may no longer exist.
QCoro::Task<QList<QPair<QByteArray, QByteArray>>> RestCloudFiles::headers()
{
    QList<QPair<QByteArray, QByteArray>> list;
    // No co_await inside ?: (g++ 12 destroys its temporaries twice).
    QString token;
    const QPointer<RestCloudAuth> auth = m_auth;
    if (auth)
        token = co_await auth->confirmedIdToken();
    if (!token.isEmpty())
        list.append({"Authorization", "Firebase " + token.toUtf8()});
    co_return list;
}

QCoro::Task<QString> RestCloudFiles::upload(QString path, QByteArray data, QString contentType)
{
    if (!isValidPath(path))
        co_return QStringLiteral("invalid-argument");
    HttpRequest request;
    // The name is percent-encoded so that an "&" in it cannot start another query parameter.
    request.url = objectUrl({}, QStringLiteral("name=") + QString::fromLatin1(QUrl::toPercentEncoding(path)));
    request.method = "POST";
    // Taken before the first wait: m_alive is a member and could not be read once this object has
    // gone, while the watch lives in the coroutine's frame.
    const AliveToken::Watch alive = m_alive.watch();
    request.headers = co_await headers();
    if (!alive)
        co_return kFilesGone;
    request.headers.append({"Content-Type", contentType.isEmpty() ? QByteArray("application/octet-stream") : contentType.toUtf8()});
    request.body = data;
    request.timeoutMs = 120000;
    const HttpResponse response = co_await HttpClient::instance().send(request);
    if (!alive)
        co_return kFilesGone;
    co_return response.ok() ? QString() : errorCode(response.status);
}

QCoro::Task<QString> RestCloudFiles::download(QString path, QString destination)
{
    if (!isValidPath(path))
        co_return QStringLiteral("invalid-argument");
    HttpRequest request;
    request.url = objectUrl(path, QStringLiteral("alt=media"));
    const AliveToken::Watch alive = m_alive.watch();
    request.headers = co_await headers();
    if (!alive)
        co_return kFilesGone;
    request.timeoutMs = 120000;
    const HttpResponse response = co_await HttpClient::instance().send(request);
    if (!alive)
        co_return kFilesGone;
    // Tested before writing, so the body of an error answer never replaces the destination file.
    if (!response.ok())
        co_return errorCode(response.status);
    if (!AtomicFile::write(destination, response.body))
        co_return QStringLiteral("unknown");
    co_return QString();
}

QCoro::Task<QString> RestCloudFiles::remove(QString path)
{
    if (!isValidPath(path))
        co_return QStringLiteral("invalid-argument");
    HttpRequest request;
    request.url = objectUrl(path);
    request.method = "DELETE";
    const AliveToken::Watch alive = m_alive.watch();
    request.headers = co_await headers();
    if (!alive)
        co_return kFilesGone;
    const HttpResponse response = co_await HttpClient::instance().send(request);
    if (!alive)
        co_return kFilesGone;
    co_return response.ok() ? QString() : errorCode(response.status);
}

QCoro::Task<CloudUrlResult> RestCloudFiles::downloadUrl(QString path)
{
    if (!isValidPath(path))
        co_return CloudUrlResult{{}, QStringLiteral("invalid-argument")};
    HttpRequest request;
    request.url = objectUrl(path);
    const AliveToken::Watch alive = m_alive.watch();
    request.headers = co_await headers();
    if (!alive)
        co_return CloudUrlResult{{}, kFilesGone};
    const HttpResponse response = co_await HttpClient::instance().send(request);
    if (!alive)
        co_return CloudUrlResult{{}, kFilesGone};
    if (!response.ok())
        co_return CloudUrlResult{{}, errorCode(response.status)};
    // A body that is not JSON, or lacks the field, ends up as an empty string here and so as
    // "no-download-url" below.
    const QString tokens = QJsonDocument::fromJson(response.body).object().value(QStringLiteral("downloadTokens")).toString();
    // The field may list several tokens separated by commas; "t1,t2" gives "t1".
    const QString token = tokens.section(QLatin1Char(','), 0, 0);
    if (token.isEmpty())
        co_return CloudUrlResult{{}, QStringLiteral("no-download-url")};
    co_return CloudUrlResult{objectUrl(path, QStringLiteral("alt=media&token=") + QString::fromLatin1(QUrl::toPercentEncoding(token))), {}};
}
