/*
 * Filters a photo text down to an address that a view may load, and provides the folder for
 * picked-photo previews. Unparsable text and unlisted schemes end in an empty QUrl.
 */
#include "account_kit.h"

#include "base/private_files.h"
#include "platform/app_directories.h"
#include "platform/cloud/cloud.h"
#include "platform/cloud/embedded_cloud_files.h"
#include "platform/disk_cache.h"

#include <QDir>
#include <QFileInfo>
#include <QQmlEngine>

QUrl AccountKit::photoSource(const QString &text)
{
    if (text.isEmpty())
        return {};
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return {};
    const QString scheme = url.scheme().toLower();
    if ((scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty())
        return url;
    // A file of the embedded store: this device's own copy of it.
    if (scheme == QLatin1String(EmbeddedCloudFiles::kAddressScheme)) {
        const auto *files = qobject_cast<EmbeddedCloudFiles *>(Cloud::files());
        // With a file backend of another type the cast gives null, and the photo has no address.
        const QString copy = files ? files->localCopy(url) : QString();
        return copy.isEmpty() ? QUrl() : QUrl::fromLocalFile(copy);
    }
    if (scheme == QLatin1String("file")) {
        // Only the copies the embedded backend writes for its download
        // addresses, and the editor's previews.
        const QString path = QDir::cleanPath(url.toLocalFile());
        // The path is cleaned first, so profile_preview/../x.jpg is compared without the dots and
        // falls outside; the added slash keeps a sibling folder such as profile_preview2 from
        // matching.
        for (const QString &folder : {DiskCache::folder(DiskCache::Kind::CloudFiles), previewFolder()}) {
            if (path.startsWith(QDir::cleanPath(folder) + QLatin1Char('/')))
                return QUrl::fromLocalFile(path);
        }
    }
    return {};
}

QString AccountKit::previewFolder()
{
    const QString folder = AppDirectories::instance().temporaryDir() + QStringLiteral("/profile_preview");
    PrivateFiles::makeFolder(folder);
    return folder;
}
