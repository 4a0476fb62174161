/*
 * Keeps a single promo image on disk at a fixed path, while the preferences record which link it
 * came from. A fetch first joins any running fetch of the same link through a shared table, then
 * looks for a saved copy, and only then downloads. The stored link and the file are checked
 * together, so storing another link's image replaces the previous one.
 */
#include "promo_image_cache.h"
#include "base/signal_wait.h"
#include "base/log_categories.h"

#include "base/atomic_file.h"
#include "core/prefs.h"
#include "platform/app_directories.h"
#include "platform/http_client.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

namespace {
const QString kSavedKey = QStringLiteral("PromoPopupSavedImageUrl");

PromoImageCache::Downloader &downloader()
{
    static PromoImageCache::Downloader d;
    return d;
}

// One running fetch, shared by every caller of its link.
struct Pending : QObject
{
    Q_OBJECT
public:
    std::optional<QString> result;
    bool done = false;
signals:
    void finished();
};

// Holds an entry only while its fetch runs; an unknown link reads as a null pointer, which is what
// isFetching() tests.
QHash<QString, QPointer<Pending>> &inFlight()
{
    static QHash<QString, QPointer<Pending>> table;
    return table;
}

QCoro::Task<std::optional<QString>> fetchOnce(QString link)
{
    const QUrl url(link, QUrl::StrictMode);
    // Strict parsing still accepts relative links: "promo.png" is valid but has no scheme, so it
    // is refused here.
    if (!url.isValid() || url.scheme().isEmpty())
        co_return std::nullopt;
    if (const auto saved = PromoImageCache::savedFile(link))
        co_return saved;
    const PromoImageCache::Download got = co_await PromoImageCache::download(url);
    if (!got.error.isEmpty()) {
        qCDebug(lcUi).noquote() << QStringLiteral("Promo image download failed: ") + got.error;
        co_return std::nullopt;
    }
    const QString path = PromoImageCache::filePath();
    const QString partial = path + QStringLiteral(".download");
    QString error;
    if (!AtomicFile::write(partial, got.bytes, &error)) {
        qCDebug(lcUi).noquote() << QStringLiteral("Promo image download failed: ") + error;
        co_return std::nullopt;
    }
    // QFile::rename does not overwrite, so the old image must go first. If the move then fails,
    // savedFile() finds no file and reports nothing, although the old link is still stored.
    QFile::remove(path);
    if (!QFile::rename(partial, path)) {
        QFile::remove(partial);
        qCDebug(lcUi).noquote() << "Promo image download failed: cannot move the image into place";
        co_return std::nullopt;
    }
    // Stored last, so a failed download or write never records its link.
    Prefs::instance().setString(kSavedKey, link);
    co_return path;
}
} // namespace

QString PromoImageCache::filePath()
{
    return AppDirectories::instance().documentsDir() + QStringLiteral("/promo_popup_image");
}

std::optional<QString> PromoImageCache::savedFile(const QString &link)
{
    // A missing key reads as an empty string, which an empty link would match; hence the first
    // test.
    if (link.isEmpty() || Prefs::instance().getString(kSavedKey).value_or(QString()) != link)
        return std::nullopt;
    const QFileInfo file(filePath());
    if (!file.isFile() || file.size() <= 0)
        return std::nullopt;
    return file.filePath();
}

bool PromoImageCache::isFetching(const QString &link)
{
    return !inFlight().value(link).isNull();
}

QCoro::Task<std::optional<QString>> PromoImageCache::fetch(QString link)
{
    if (link.isEmpty())
        co_return std::nullopt;
    if (QPointer<Pending> running = inFlight().value(link)) {
        if (!running->done) {
            SignalWait<> finished(running.data(), &Pending::finished, std::chrono::milliseconds(-1));
            co_await finished;
        }
        // The entry may be deleted by the time this caller resumes, so the pointer is tested
        // again.
        co_return running ? running->result : std::nullopt;
    }
    auto *pending = new Pending;
    // Entered before the first suspension, so that a second call for this link finds it.
    inFlight().insert(link, pending);
    pending->result = co_await fetchOnce(link);
    pending->done = true;
    inFlight().remove(link);
    const std::optional<QString> result = pending->result;
    emit pending->finished();
    // Deletion is deferred so that callers woken by the signal can still read the result.
    pending->deleteLater();
    co_return result;
}

QCoro::Task<void> PromoImageCache::prefetch()
{
    const QString link = Prefs::instance().getString(QStringLiteral("popup_imageURL")).value_or(QString());
    if (!link.isEmpty())
        co_await fetch(link);
}

void PromoImageCache::setDownloader(Downloader d)
{
    downloader() = std::move(d);
}

QCoro::Task<PromoImageCache::Download> PromoImageCache::download(QUrl url)
{
    if (downloader())
        co_return co_await downloader()(url);
    HttpRequest request;
    request.url = url;
    request.timeoutMs = kTimeoutMs;
    const HttpResponse response = co_await HttpClient::instance().send(request);
    if (!response.error.isEmpty())
        co_return Download{{}, response.error};
    // An empty body counts as failure even with status 200, and the error then reads "HTTP 200".
    if (response.status != 200 || response.body.isEmpty())
        co_return Download{{}, QStringLiteral("HTTP ") + QString::number(response.status)};
    co_return Download{response.body, {}};
}

#include "promo_image_cache.moc"
