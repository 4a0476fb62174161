#pragma once

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

// The settings log: a plain-text summary of the prayer settings and of the
// device's zone, region and calendar in "log.txt" of the documents
// directory, attached to feedback mail. The settings page rewrites it a
// second after its last change and when it closes.
class SettingsLog
{
public:
    static constexpr auto kFileName = "log.txt";

    // The documents directory's log.txt.
    static QString path();
    // Lines 1 to 10 from the stored settings; address is the settings
    // page's address text ("(null)" when it has none).
    static QString settingsText(const std::optional<QString> &address);
    // "Device TimeZone = <zone> \n Device region = <region>\n Device
    // calendar = <calendar>", with the fall-backs when the host cannot tell.
    static QCoro::Task<QString> deviceTimeZoneAndRegion();
    // Writes the text in one piece, replacing the file; false on failure
    // ("writeTextToFile failed: " logged, the previous file stays).
    static bool writeSettingsLog(const QString &text);
    // The whole log: the settings, then the device part; then written.
    static QCoro::Task<bool> write(std::optional<QString> address);

    // The address of the log: the one the settings page last showed
    // (remembered for the run), else the manual place's stored address,
    // else nothing. A mail composed from a page the settings page opened
    // writes the log with it first.
    static std::optional<QString> currentAddress();
    static void rememberAddress(const std::optional<QString> &address);
    // Back to no remembered address (a new run, a new test).
    static void forgetAddress();
};
