#pragma once

#include <QHash>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

// Keeps the marketing campaign's image on disk ("promo_popup_image" in the
// documents folder, PromoPopupSavedImageUrl naming its link), so that the
// pop-up shows it without waiting for the network. Concurrent fetches of
// one link share one download.
class PromoImageCache
{
public:
    static constexpr int kTimeoutMs = 30000;
    // The bytes of a download, or the error ("HTTP 404", a time-out...).
    struct Download
    {
        QByteArray bytes;
        QString error;
    };
    using Downloader = std::function<QCoro::Task<Download>(QUrl)>;

    // Fetches the image of the stored popup_imageURL, when there is one.
    static QCoro::Task<void> prefetch();
    // The image file of the link, downloaded when not on disk; nothing on
    // failure (logged) or for an empty link.
    static QCoro::Task<std::optional<QString>> fetch(QString link);
    // The file on disk when it holds that link's image and is not empty.
    static std::optional<QString> savedFile(const QString &link);
    static QString filePath();
    // Fetches of this link still running.
    static bool isFetching(const QString &link);

    // Tests replace the download; nullptr restores the HTTP one.
    static void setDownloader(Downloader downloader);
    static QCoro::Task<Download> download(QUrl url);
};
