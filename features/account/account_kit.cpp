#include "account_kit.h"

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
    if (scheme == QLatin1String("file")) {
        // Only the copies the embedded backend writes for its download addresses.
        const QString root = QDir::cleanPath(DiskCache::folder(DiskCache::Kind::CloudFiles));
        const QString path = QDir::cleanPath(url.toLocalFile());
        if (path.startsWith(root + QLatin1Char('/')))
            return QUrl::fromLocalFile(path);
    }
    return {};
}
