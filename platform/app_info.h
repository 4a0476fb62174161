#pragma once

#include <QString>
#include <optional>

// The application's package information, as the platform reports it.
struct AppPackageInfo
{
    QString appName;
    QString version;     // "1.4.0"
    QString buildNumber; // "57"
    QString bundleId;    // the package identifier, "app.sumavel.Sumavel"
};

// The application's version information and the operating system's
// version text.
class AppInfo
{
public:
    virtual ~AppInfo() = default;
    // Nothing, with the error, when the platform cannot tell.
    virtual std::optional<AppPackageInfo> packageInfo(QString *error = nullptr) const = 0;
    // "Debian GNU/Linux 12 (bookworm)", "17.4.1"...
    virtual QString osVersion() const = 0;

    static AppInfo &instance();
    static void setInstance(AppInfo *info); // nullptr restores the desktop one
};

// Desktop: the project version and the build settings SUMAVEL_BUILD_NUMBER
// and SUMAVEL_BUNDLE_ID; the OS text from QSysInfo.
class DesktopAppInfo : public AppInfo
{
public:
    std::optional<AppPackageInfo> packageInfo(QString *error = nullptr) const override;
    QString osVersion() const override;
};
