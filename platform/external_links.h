#pragma once

#include <QRectF>
#include <QStringList>
#include <QUrl>
#include <chrono>
#include <optional>
#include <qcoro/qcorotask.h>

// Opening links and other applications, and the system share sheet.
class ExternalLinks
{
public:
    virtual ~ExternalLinks() = default;
    // Hands the address to the application that opens it. True once one
    // took it; false when none did (no application for the scheme, or the
    // system could not start it). Completes without blocking the event
    // loop; callers that only open a page need not wait for it.
    virtual QCoro::Task<bool> openUrl(QUrl url) = 0;
    // Whether the platform knows applications for the address's scheme at
    // all (no application is asked).
    virtual bool canOpenUrl(const QUrl &url) = 0;

    static ExternalLinks &instance();
    static void setInstance(ExternalLinks *links);
};

// Desktop: the link goes to xdg-open (looked up on the PATH), whose exit
// code tells whether an application took it (0) or not (3: no application
// for it, 4: the application failed). On desktops without a session
// launcher xdg-open runs the application itself and returns only when it
// ends, so a launcher still running after `launchWait` counts as a link
// taken; it is left to run.
class DesktopExternalLinks : public ExternalLinks
{
public:
    static constexpr std::chrono::milliseconds kLaunchWait{5000};

    explicit DesktopExternalLinks(std::chrono::milliseconds launchWait = kLaunchWait) : m_launchWait(launchWait) {}
    QCoro::Task<bool> openUrl(QUrl url) override;
    bool canOpenUrl(const QUrl &url) override;

private:
    std::chrono::milliseconds m_launchWait;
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
