/*
 * Turns a companion's command line into HarnessOptions and prepares Qt's environment for the run.
 * One flag table, built anew by flags(), serves parsing, synopsis and help alike, so a companion
 * adds its own flags before calling any of them. The environment helpers depend on order:
 * prepareOffscreen() comes before the application object, keepQmlCacheIn() after parsing but
 * before the first QML engine.
 */
#include "harness_options.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "base/command_line.h"
#include "build_settings.h"

#include <QStandardPaths>

// Installed, a companion goes by the product's name ("sumavel-glance").
HarnessParser::HarnessParser(const QString &program, const QString &about) : m_program(program), m_about(about)
{
    // The name changes only when the running file is called exactly that; without an application
    // object its path is unknown and the given name stays.
    const QString installed = QStringLiteral("sumavel-") + program;
    if (QCoreApplication::instance() && QFileInfo(QCoreApplication::applicationFilePath()).fileName() == installed)
        m_program = installed;
}

void HarnessParser::addValueFlag(const QString &flag, const QString &valueName, const Check &check,
                                 const QString &description)
{
    m_extras.append({flag, valueName, check, description});
}

void HarnessParser::addSwitch(const QString &flag, const QString &description)
{
    // The empty value name is what marks a switch for parse().
    m_extras.append({flag, QString(), {}, description});
}

cmdline::FlagSet HarnessParser::flags() const
{
    cmdline::FlagSet f;
    f.add({"data-dir"}, "DIR", QStringLiteral("The host's data folder (default %1).").arg(harness::defaultDataDir()));
    f.add({"now"}, "ISO-8601", "A fixed clock, local time, for example 2026-03-05T15:08:30.");
    f.add({"locale"}, "CODE", "The device's locale, for example ar, fr_FR, ur_PK.");
    f.add({"screenshot"}, "FILE", "Render offscreen to a PNG, then quit.");
    f.add({"after"}, "MS", "With --screenshot: wait this long after the window is shown (default 1000).");
    f.add({"dump-texts"}, "FILE", "With --screenshot: write every visible text, one per line.");
    // The table wants names without dashes: "--position" is entered as "position", and parse()
    // puts the dashes back before it looks up an extra.
    for (const Extra &e : m_extras)
        f.add({e.flag.mid(2)}, e.valueName, e.description);
    f.add({"h", "help"}, {}, "Show this help and quit.");
    f.add({"version"}, {}, "Show the app's version and quit.");
    return f;
}

QString HarnessParser::usage() const
{
    return flags().synopsis(m_program);
}

QString HarnessParser::help() const
{
    return usage() + QStringLiteral("\n\n") + (m_about.isEmpty() ? QString() : m_about + QStringLiteral("\n\n"))
        + QStringLiteral("Flags:\n") + flags().table();
}

QString HarnessParser::versionText() const
{
    return QStringLiteral("%1 (Sumavel) %2").arg(m_program, QString::fromUtf8(BuildSettings::appVersion));
}

std::optional<HarnessOptions> HarnessParser::parse(const QStringList &args, QString *error) const
{
    HarnessOptions o;
    auto fail = [error](const QString &message) {
        if (error)
            *error = message;
        return std::optional<HarnessOptions>();
    };
    const std::optional<cmdline::Parsed> parsed = flags().parse(args, error);
    if (!parsed)
        return std::nullopt;
    const cmdline::Parsed &p = *parsed;
    if (!p.positional.isEmpty())
        return fail(QStringLiteral("unknown option '%1'").arg(p.positional.constFirst()));
    // In the order the flags came, so the first bad value is the one named.
    QStringList seen;
    for (const QString &name : p.given) {
        if (seen.contains(name))
            continue;
        // A flag given twice is handled once, at its first place.
        seen << name;
        const QString value = p.value(name);
        const QString flag = QStringLiteral("--") + name;
        if (name == QLatin1String("help")) {
            o.help = true;
        } else if (name == QLatin1String("version")) {
            o.version = true;
        } else if (name == QLatin1String("data-dir")) {
            if (value.isEmpty())
                return fail(QStringLiteral("--data-dir needs a folder"));
            o.dataDir = value;
        } else if (name == QLatin1String("screenshot")) {
            o.screenshot = value;
        } else if (name == QLatin1String("after")) {
            // toInt() returns 0 for unreadable text and for numbers beyond int, so ok is needed to
            // tell those from a real 0, which is allowed.
            bool ok = false;
            o.afterMs = value.toInt(&ok);
            if (!ok || o.afterMs < 0)
                return fail(QStringLiteral("--after needs milliseconds, got '%1'").arg(value));
        } else if (name == QLatin1String("locale")) {
            if (value.isEmpty())
                return fail(QStringLiteral("--locale needs a code"));
            o.locale = value;
        } else if (name == QLatin1String("now")) {
            o.now = cmdline::parseDateTime(value);
            if (!o.now)
                return fail(QStringLiteral("--now needs an ISO-8601 date and time, got '%1'").arg(value));
        } else if (name == QLatin1String("dump-texts")) {
            o.dumpTexts = value;
        } else {
            // Any other name belongs to the companion. It is stored with its dashes, as
            // value("--position") and has() expect it.
            for (const Extra &e : m_extras) {
                if (e.flag != flag)
                    continue;
                if (e.valueName.isEmpty()) {
                    o.switches.insert(flag);
                    break;
                }
                // Without a check any value is taken, even an empty one.
                if (e.check) {
                    const QString problem = e.check(value);
                    if (!problem.isEmpty())
                        return fail(problem);
                }
                o.values.insert(flag, value);
            }
        }
    }
    // Tested after the loop because the two flags may come in either order. A request for help
    // passes regardless.
    if (!o.dumpTexts.isEmpty() && o.screenshot.isEmpty() && !o.help)
        return fail(QStringLiteral("--dump-texts goes with --screenshot"));
    return o;
}

namespace harness {

std::optional<std::pair<double, double>> parsePosition(const QString &text)
{
    return cmdline::parsePosition(text);
}

QString checkPosition(const QString &value)
{
    // Empty text means the value is good, as Check demands.
    return parsePosition(value) ? QString()
                                : QStringLiteral("--position needs LAT,LON in degrees, got '%1'").arg(value);
}

QString defaultDataDir()
{
    // The generic location carries no application name, so companions with different names share
    // one folder.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Sumavel");
}

void keepQmlCacheIn(const HarnessOptions &options)
{
    // A cache path already set in the environment wins.
    if (options.dataDir.isEmpty() || qEnvironmentVariableIsSet("QML_DISK_CACHE_PATH"))
        return;
    // Made absolute, so a later change of working directory cannot move the cache: "run" given in
    // /tmp becomes /tmp/run/Caches/qmlcache.
    const QString cache = QDir(options.dataDir).absolutePath() + QStringLiteral("/Caches/qmlcache");
    qputenv("QML_DISK_CACHE_PATH", QFile::encodeName(cache));
}

bool prepareOffscreen(int argc, char **argv)
{
    // A screenshot, or only a text to print, needs no display.
    bool screenshot = false;
    // Qt picks its platform plugin while the application object is built, so the raw arguments are
    // searched here instead of waiting for parse().
    for (const char *flag : {"--screenshot", "--help", "-h", "--version"})
        screenshot = screenshot || cmdline::argvHas(argc, argv, flag);
    const bool offscreen =
        screenshot || (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"));
    // A platform the caller has set is kept. The result still reports what was asked for: with
    // QT_QPA_PLATFORM=xcb and --screenshot it is true.
    if (offscreen && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Read again rather than testing offscreen, so a caller who chose that platform gets software
    // drawing too.
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen" && qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    return offscreen;
}

} // namespace harness
