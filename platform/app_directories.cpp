#include "app_directories.h"
#include "platform_slot.h"

#include "base/private_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

using AppDirectoriesSlot = PlatformSlot<AppDirectories, DesktopAppDirectories>;

AppDirectories &AppDirectories::instance() { return AppDirectoriesSlot::get(); }
void AppDirectories::setInstance(AppDirectories *dirs) { AppDirectoriesSlot::set(dirs); }

namespace {
// The app's folders are open to the user only (a folder that is there
// keeps its mode).
QString ensured(const QString &path)
{
    PrivateFiles::makeFolder(path);
    return path;
}
} // namespace

QString AppDirectories::documentsDir() const { return ensured(root() + QStringLiteral("/Documents")); }
QString AppDirectories::supportDir() const { return ensured(root() + QStringLiteral("/Library")); }
QString AppDirectories::temporaryDir() const { return ensured(root() + QStringLiteral("/tmp")); }
QString AppDirectories::cacheDir() const { return ensured(cacheRoot()); }
QString AppDirectories::cacheRoot() const { return root() + QStringLiteral("/Caches"); }

QString DesktopAppDirectories::cacheRoot() const
{
    if (!m_root.isEmpty())
        return AppDirectories::cacheRoot();
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/Sumavel");
}

QString DesktopAppDirectories::root() const
{
    if (!m_root.isEmpty())
        return m_root;
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Sumavel");
}

QString AppDirectories::checkUsable() const
{
    const QString base = root();
    for (const QString &folder : {base, base + QStringLiteral("/Documents"), base + QStringLiteral("/Library"),
                                  base + QStringLiteral("/tmp")}) {
        const QFileInfo info(folder);
        if (info.exists() && !info.isDir())
            return QStringLiteral("the data folder %1 cannot be used: %2 is not a folder").arg(base, folder);
        if (!PrivateFiles::makeFolder(folder))
            return QStringLiteral("the data folder %1 cannot be used: cannot create %2").arg(base, folder);
        QFile probe(folder + QStringLiteral("/.write-check"));
        if (!probe.open(QIODevice::WriteOnly) || probe.write("ok", 2) != 2 || !probe.flush()) {
            const QString reason = probe.errorString();
            probe.remove();
            return QStringLiteral("the data folder %1 cannot be used: cannot write in %2 (%3)").arg(base, folder, reason);
        }
        probe.close();
        probe.remove();
    }
    return {};
}
