/*
 * Reports the app's identity from the build settings and the system's version text from Qt, behind
 * an instance that can be swapped.
 */
#include "app_info.h"
#include "platform_slot.h"

#include "build_settings.h"

#include <QCoreApplication>
#include <QSysInfo>

using AppInfoSlot = PlatformSlot<AppInfo, DesktopAppInfo>;

AppInfo &AppInfo::instance() { return AppInfoSlot::get(); }
void AppInfo::setInstance(AppInfo *info) { AppInfoSlot::set(info); }

// The desktop always has an answer, so the error argument is left untouched.
std::optional<AppPackageInfo> DesktopAppInfo::packageInfo(QString *) const
{
    AppPackageInfo info;
    info.appName = QCoreApplication::applicationName().isEmpty() ? QStringLiteral("Sumavel")
                                                                 : QCoreApplication::applicationName();
    info.version = QString::fromUtf8(BuildSettings::appVersion);
    info.buildNumber = QString::fromUtf8(BuildSettings::buildNumber);
    info.bundleId = QString::fromUtf8(BuildSettings::bundleId);
    return info;
}

QString DesktopAppInfo::osVersion() const
{
    // The readable product name is preferred; the bare version stands in when Qt has none.
    const QString pretty = QSysInfo::prettyProductName();
    return pretty.isEmpty() ? QSysInfo::productVersion() : pretty;
}
