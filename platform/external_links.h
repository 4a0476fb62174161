#pragma once

#include <QRectF>
#include <QStringList>
#include <QUrl>
#include <optional>

// Opening links and other applications, and the system share sheet.
class ExternalLinks
{
public:
    virtual ~ExternalLinks() = default;
    // False when no application takes the address.
    virtual bool openUrl(const QUrl &url) = 0;
    virtual bool canOpenUrl(const QUrl &url) = 0;

    static ExternalLinks &instance();
    static void setInstance(ExternalLinks *links);
};

class DesktopExternalLinks : public ExternalLinks
{
public:
    bool openUrl(const QUrl &url) override;
    bool canOpenUrl(const QUrl &url) override;
};

class ShareSheet
{
public:
    virtual ~ShareSheet() = default;
    // Offers a text and files to other applications; false when nothing was
    // shown. The anchor (global coordinates) places the pop-over on large
    // screens; none lets the platform choose.
    virtual bool share(const QString &text, const QStringList &filePaths, const QString &subject = {},
                       const std::optional<QRectF> &anchor = std::nullopt) = 0;

    static ShareSheet &instance();
    static void setInstance(ShareSheet *sheet);
};

// Desktop: what would be shared is written to outbox/share-<time>/ in the
// data directory (the text as share.txt beside copies of the files).
class DesktopShareSheet : public ShareSheet
{
public:
    // The anchor is not used: there is no pop-over.
    bool share(const QString &text, const QStringList &filePaths, const QString &subject = {},
               const std::optional<QRectF> &anchor = std::nullopt) override;
};
