#include "external_links.h"

#include "base/atomic_file.h"
#include "app_directories.h"
#include "clock.h"
#include "platform_slot.h"

#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

using LinksSlot = PlatformSlot<ExternalLinks, DesktopExternalLinks>;
using ShareSlot = PlatformSlot<ShareSheet, DesktopShareSheet>;

ExternalLinks &ExternalLinks::instance() { return LinksSlot::get(); }
void ExternalLinks::setInstance(ExternalLinks *links) { LinksSlot::set(links); }
ShareSheet &ShareSheet::instance() { return ShareSlot::get(); }
void ShareSheet::setInstance(ShareSheet *sheet) { ShareSlot::set(sheet); }

bool DesktopExternalLinks::canOpenUrl(const QUrl &url)
{
    // A desktop has a browser and a mail program, not the networks' own
    // applications (fb:, instagram:...): their buttons fall back to the web.
    static const QStringList schemes{QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("mailto")};
    return url.isValid() && schemes.contains(url.scheme().toLower());
}

bool DesktopExternalLinks::openUrl(const QUrl &url)
{
    if (!canOpenUrl(url))
        return false;
    qInfo().noquote() << "ExternalLinks: open" << url.toString();
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        return true; // nothing to show it on; the log line records it
    return QDesktopServices::openUrl(url);
}

bool DesktopShareSheet::share(const QString &text, const QStringList &filePaths, const QString &subject,
                              const std::optional<QRectF> &)
{
    const QString stamp = Clock::instance().now().toString(QStringLiteral("yyyyMMdd-HHmmsszzz"));
    const QString dir = AppDirectories::instance().root() + QStringLiteral("/outbox/share-") + stamp;
    if (!QDir().mkpath(dir))
        return false;
    QString error;
    if (!AtomicFile::write(dir + QStringLiteral("/share.txt"),
                           (subject.isEmpty() ? QString() : subject + QStringLiteral("\n\n")).toUtf8() + text.toUtf8(),
                           &error)) {
        qWarning().noquote() << "ShareSheet:" << error;
        return false;
    }
    for (const QString &path : filePaths) {
        if (!QFile::copy(path, dir + QLatin1Char('/') + QFileInfo(path).fileName())) {
            qWarning().noquote() << "ShareSheet: could not copy" << path;
            return false;
        }
    }
    qInfo().noquote() << "ShareSheet: shared to" << dir;
    return true;
}
