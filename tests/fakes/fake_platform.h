/*
 * Lets a test play the platform around the app: calls the app makes are recorded or kept in public
 * lists, and answers come from public fields set beforehand. Events go the other way, through
 * tap() and resume(), which emit the signal directly. The destructors set the instance to null
 * rather than putting an earlier one back, so two fakes of the same kind should not overlap in
 * time.
 */
#pragma once

// Test fakes of the platform interfaces. Each installs itself as the
// process-wide instance while it lives.

#include "platform/app_lifecycle.h"
#include "platform/external_links.h"
#include "platform/http_client.h"
#include "platform/local_notifications.h"
#include "fake_location_provider.h"

#include <QHash>
#include <QList>
#include <functional>

// Records a request first, then checks its address, then asks the handler. Refused requests
// therefore appear in the list although the handler does not see them.
class FakeHttpClient : public HttpClient
{
public:
    using Handler = std::function<HttpResponse(const HttpRequest &)>;
    FakeHttpClient() { HttpClient::setInstance(this); }
    ~FakeHttpClient() override { HttpClient::setInstance(nullptr); }

    QCoro::Task<HttpResponse> send(HttpRequest request) override
    {
        requests.append(request);
        if (!isAllowedUrl(request.url))
            co_return refused(request.url);
        // Without a handler, requests that pass the address check get an empty 404.
        co_return handler ? handler(request) : notFound();
    }
    Handler handler;
    QList<HttpRequest> requests;

private:
    // Status 0 with an error text, as opposed to the 404 above, which carries a status and no
    // error.
    static HttpResponse refused(const QUrl &url) { return {0, {}, QStringLiteral("refused address scheme: ") + url.scheme()}; }
    static HttpResponse notFound() { return {404, {}, {}}; }
};

// Keeps requests in memory; the same id replaces, a past time is refused.
class FakeLocalNotifications : public LocalNotifications
{
    Q_OBJECT
public:
    FakeLocalNotifications() { LocalNotifications::setInstance(this); }
    ~FakeLocalNotifications() override { LocalNotifications::setInstance(nullptr); }

    bool initialize(QString *error) override
    {
        // On success the caller's error text is left untouched.
        if (!initError.isEmpty() && error)
            *error = initError;
        return initError.isEmpty();
    }
    QCoro::Task<bool> requestPermission() override
    {
        ++permissionRequests;
        // Only reported to the caller; schedule() does not look at it, so requests are kept even
        // after a refusal.
        co_return permissionAnswer;
    }
    QString localTimeZoneName() override { return zoneName; }
    QCoro::Task<bool> schedule(NotificationRequest request, QString *error) override;
    QCoro::Task<void> cancel(int id) override
    {
        pending.removeIf([id](const NotificationRequest &r) { return r.id == id; });
        co_return;
    }
    QCoro::Task<void> cancelAll() override
    {
        pending.clear();
        co_return;
    }
    QCoro::Task<QList<NotificationRequest>> pendingRequests() override
    {
        // An explicit copy: g++ 12 moves a member named in co_return.
        co_return QList<NotificationRequest>(pending);
    }
    std::optional<QString> launchPayload() override { return launch; }
    void tap(const QString &payload) { emit tapped(payload); }

    // In order of scheduling; a request that replaces one with the same id moves to the end.
    // Entries stay when the clock passes their time.
    QList<NotificationRequest> pending;
    std::optional<QString> launch;
    QString zoneName = QStringLiteral("Europe/London");
    QString initError;
    bool permissionAnswer = true;
    int permissionRequests = 0;
};

class FakeAppLifecycle : public AppLifecycle
{
    Q_OBJECT
public:
    FakeAppLifecycle() { AppLifecycle::setInstance(this); }
    ~FakeAppLifecycle() override { AppLifecycle::setInstance(nullptr); }
    void resume() { emit resumed(); }
};

// One object serves both interfaces, so it has to install and clear itself under each.
class FakeExternalLinks : public ExternalLinks, public ShareSheet
{
public:
    FakeExternalLinks()
    {
        ExternalLinks::setInstance(this);
        ShareSheet::setInstance(this);
    }
    ~FakeExternalLinks() override
    {
        ExternalLinks::setInstance(nullptr);
        ShareSheet::setInstance(nullptr);
    }
    // Answers at once, as an application that takes the link would.
    QCoro::Task<bool> openUrl(QUrl url) override
    {
        // Noted even when the answer is false, so the list shows attempts, not successes.
        opened.append(url);
        co_return canOpenUrl(url);
    }
    // Every address, or only those of the listed schemes when some are.
    bool canOpenUrl(const QUrl &url) override
    {
        // With canOpen true and only "https" listed, an https address passes and a mailto one does
        // not; canOpen false refuses both. List schemes in lower case, as QUrl::scheme() returns
        // them.
        return canOpen && (openableSchemes.isEmpty() || openableSchemes.contains(url.scheme()));
    }
    bool share(const QString &text, const QStringList &files, const QString &subject,
               const std::optional<QRectF> &anchor) override
    {
        shared.append({text, files, subject, anchor});
        return true;
    }

    struct Shared
    {
        QString text;
        QStringList files;
        QString subject;
        std::optional<QRectF> anchor;
    };
    bool canOpen = true;
    QStringList openableSchemes;
    QList<QUrl> opened;
    QList<Shared> shared;
};
