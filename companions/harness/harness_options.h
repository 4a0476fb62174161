#pragma once

#include "base/command_line.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// What a companion's desktop run was asked for on its command line. The
// flags every companion shares are fields; a companion's own flags are kept
// by name in values (flags with a value) and switches (flags without one).
struct HarnessOptions
{
    QString dataDir;                 // the host's data folder
    std::optional<QDateTime> now;    // the device clock, fixed
    QString locale;
    QString screenshot;              // render offscreen to this PNG, then quit
    int afterMs = 1000;              // wait this long after the window is shown
    QString dumpTexts;               // with --screenshot: the visible texts
    bool help = false;
    bool version = false;
    QHash<QString, QString> values;
    QSet<QString> switches;

    QString value(const QString &flag) const { return values.value(flag); }
    bool has(const QString &flag) const { return values.contains(flag) || switches.contains(flag); }
};

// The command line shared by the companions' desktop runs: --data-dir DIR,
// --now ISO-8601, --locale CODE, --screenshot FILE, --after MS,
// --dump-texts FILE, --help and --version, plus the flags a companion adds
// (read by QCommandLineParser). An unknown flag or a bad value is an error.
class HarnessParser
{
public:
    // Checks a flag's value; returns an error text, empty when the value is good.
    using Check = std::function<QString(const QString &value)>;

    // program: the executable's name; about: what it is, for --help.
    explicit HarnessParser(const QString &program, const QString &about = {});

    // flag: "--name"; description: its meaning, for --help.
    void addValueFlag(const QString &flag, const QString &valueName, const Check &check = {},
                      const QString &description = {});
    void addSwitch(const QString &flag, const QString &description = {});

    std::optional<HarnessOptions> parse(const QStringList &args, QString *error) const;
    // The synopsis of every flag, shown with a usage error.
    QString usage() const;
    // --help: the synopsis, what the program is and every flag's meaning.
    QString help() const;
    // --version: the program and the app's version from the build.
    QString versionText() const;
    QString program() const { return m_program; }

private:
    struct Extra
    {
        QString flag;
        QString valueName; // empty for a switch
        Check check;
        QString description;
    };
    cmdline::FlagSet flags() const;

    QString m_program;
    QString m_about;
    QList<Extra> m_extras;
};

namespace harness {

// A position "LAT,LON" in degrees, C locale, latitude within ±90 and
// longitude within ±180; nothing otherwise.
std::optional<std::pair<double, double>> parsePosition(const QString &text);
// Check for a --position flag.
QString checkPosition(const QString &value);

// The data folder the host uses when none is given.
QString defaultDataDir();

// With --data-dir, QML's compiled cache goes into the folder's caches
// (Caches/qmlcache, beside the host's), so that the run writes nothing
// outside the folder it was given. Before the first QML engine starts.
void keepQmlCacheIn(const HarnessOptions &options);

// Before the application object exists: runs offscreen (software drawing)
// when a screenshot is asked for or no display is there.
bool prepareOffscreen(int argc, char **argv);

} // namespace harness
