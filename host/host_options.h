#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

// The host's command line.
struct HostOptions
{
    QString dataDir;
    QString screenshot;  // render offscreen to this PNG, then quit
    QString route;       // open this route before the screenshot
    int afterMs = 3500;  // wait this long after the root is shown
    std::optional<double> latitude, longitude;
    std::optional<double> heading;
    QString locale;
    std::optional<QDateTime> now;
    QString shortcut;
    QString tapNotification;
    QString dumpTexts;
    QString openedLink; // the app's own link the host was started with
    bool help = false;

    // Parses the arguments (without the program name). On a bad or unknown
    // flag returns nothing and sets error.
    static std::optional<HostOptions> parse(const QStringList &args, QString *error);
    static QString usage();
    // True when the arguments ask for an offscreen run.
    static bool wantsOffscreen(int argc, char **argv);
};
