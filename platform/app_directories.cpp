#include "app_directories.h"
#include "platform_slot.h"

#include <QDir>
#include <QStandardPaths>

using Slot = PlatformSlot<AppDirectories, DesktopAppDirectories>;

AppDirectories &AppDirectories::instance() { return Slot::get(); }
void AppDirectories::setInstance(AppDirectories *dirs) { Slot::set(dirs); }

namespace {
QString ensured(const QString &path)
{
    QDir().mkpath(path);
    return path;
}
} // namespace

QString AppDirectories::documentsDir() const { return ensured(root() + QStringLiteral("/Documents")); }
QString AppDirectories::supportDir() const { return ensured(root() + QStringLiteral("/Library")); }
QString AppDirectories::temporaryDir() const { return ensured(root() + QStringLiteral("/tmp")); }

QString DesktopAppDirectories::root() const
{
    if (!m_root.isEmpty())
        return m_root;
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Sumavel");
}
