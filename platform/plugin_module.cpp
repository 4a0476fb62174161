/*
 * Finds shared modules in one folder, loads them on request and resolves their entry points.
 * entryPoint() builds a path from directory() and keeps the outcome in a process-wide table. One
 * mutex guards that table and the test folder.
 */
#include "plugin_module.h"
#include "base/log_categories.h"

#include <QDebug>
#include <QFileInfo>
#include <QHash>
#include <QLibrary>
#include <QMutex>

#include <dlfcn.h>

namespace {

QMutex &mutex()
{
    static QMutex m;
    return m;
}

QString &folderForTesting()
{
    static QString folder;
    return folder;
}

// Each module path asked for, with its entry point (nullptr once it failed).
QHash<QString, QFunctionPointer> &loaded()
{
    static QHash<QString, QFunctionPointer> modules;
    return modules;
}

QString ownFolder()
{
    Dl_info info{};
    // Asks the dynamic loader which file holds the address of directory(), so the folder follows
    // the library wherever it is installed.
    if (dladdr(reinterpret_cast<const void *>(&PluginModule::directory), &info) == 0 || !info.dli_fname)
        return {};
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
}

} // namespace

QString PluginModule::directory()
{
    {
        QMutexLocker lock(&mutex());
        if (!folderForTesting().isEmpty())
            return folderForTesting();
    }
    static const QString folder = ownFolder();
    return folder;
}

void PluginModule::setDirectoryForTesting(const QString &folder)
{
    QMutexLocker lock(&mutex());
    folderForTesting() = folder;
}

QFunctionPointer PluginModule::entryPoint(const QString &fileName, const char *symbol, const char *component)
{
    // directory() locks the same non-recursive mutex, so it has to return before the lock below is
    // taken; swapping the two lines would deadlock.
    const QString path = directory() + QLatin1Char('/') + fileName;
    QMutexLocker lock(&mutex());
    const auto known = loaded().constFind(path);
    // A stored nullptr counts as known too, so a module that failed is neither tried nor logged
    // again.
    if (known != loaded().cend())
        return *known;
    // Never unloaded: what the module made may live until the process ends.
    QLibrary module(path);
    QFunctionPointer entry = nullptr;
    QString why;
    // A test runs only if the one before it passed, so why names the first obstacle.
    if (!QFileInfo::exists(path))
        why = QStringLiteral("no such file");
    else if (!module.load())
        why = module.errorString();
    else if (!(entry = module.resolve(symbol)))
        why = QStringLiteral("no entry point %1").arg(QLatin1String(symbol));
    if (!entry)
        qCWarning(lcPlatform).noquote() << QStringLiteral("%1: cannot load %2: %3").arg(QLatin1String(component), path, why);
    loaded().insert(path, entry);
    return entry;
}
