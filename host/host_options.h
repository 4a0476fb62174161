#pragma once

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

// The host's command line.
struct HostOptions
{
    QString dataDir;
    QString screenshot;  // render offscreen to this PNG, then quit
    QString route;       // open this route before the screenshot
    QVariant routeArgs;  // the route's argument (--route-args JSON); invalid when none
    int afterMs = 3500;  // wait this long after the root is shown
    std::optional<double> latitude, longitude;
    std::optional<double> heading;
    QString locale;
    std::optional<QDateTime> now;
    QString shortcut;
    QString tapNotification;
    QString dumpTexts;
    QString cloudStore;  // the embedded cloud backend's file, shared by several hosts
    QString openedLink; // the app's own link the host was started with
    QString applyLink;  // --apply-link: follow a link of the cloud backend's mails, then quit
    QString idpAccount; // --idp-account: the Google/Apple test account (or cancel, 1000, 1001)
    // --setting NAME=VALUE: address settings replaced for this run, in order.
    QList<QPair<QString, QString>> settings;
    // --window-size WxH: the window in points (a tablet, a split view);
    // a phone when not given.
    QSize windowSize{390, 844};
    bool help = false;
    bool version = false;
    // The long names of the flags given (without dashes), in order.
    QStringList given;

    // Parses the arguments (without the program name). On a bad or unknown
    // flag returns nothing and sets error.
    static std::optional<HostOptions> parse(const QStringList &args, QString *error);
    // The synopsis of every flag, shown with a usage error.
    static QString usage();
    // --help: the synopsis and every flag with its meaning.
    static QString helpText();
    // --version: the program and the app's version from the build.
    static QString versionText();
    // True when the arguments ask for an offscreen run (a screenshot, or
    // only a text to print).
    static bool wantsOffscreen(int argc, char **argv);
};
