#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

// Small pieces shared by the command lines of the host and the companions'
// desktop runs.
namespace cmdline {

// One argument split at its first '=' when it is a long flag with a value
// joined to it ("--name=value"); any other argument is the flag alone.
struct Arg
{
    QString flag;
    QString value;
    bool joined = false; // the value came with the flag
};
Arg split(const QString &arg);

// The value of the flag at args[*i]: the joined one, or else the next
// argument (then *i moves past it). Nothing when the flag is the last one.
std::optional<QString> takeValue(const QStringList &args, qsizetype *i, const Arg &arg);

// True when argv holds the flag, alone or with a joined value. For the
// checks that must run before the application object exists.
bool argvHas(int argc, char **argv, const char *flag);

// A finite real in the C locale (blanks around it allowed).
std::optional<double> parseReal(const QString &text);

// A position "LAT,LON" in degrees, C locale, latitude within ±90 and
// longitude within ±180.
std::optional<std::pair<double, double>> parsePosition(const QString &text);

// An ISO-8601 date and time, with or without milliseconds.
std::optional<QDateTime> parseDateTime(const QString &text);

// What a command line held, as FlagSet read it.
struct Parsed
{
    // Every flag given, by its long name: its values in order (an empty
    // list for a switch).
    QHash<QString, QStringList> values;
    // The long names of the flags given, in the order they came.
    QStringList given;
    // The arguments that are no flags.
    QStringList positional;

    bool has(const QString &name) const { return values.contains(name); }
    // The last value given (a later flag replaces an earlier one).
    QString value(const QString &name) const
    {
        const QStringList all = values.value(name);
        return all.isEmpty() ? QString() : all.constLast();
    }
};

// A program's flags with their meanings, read by QCommandLineParser
// ("--name value", "--name=value", a one-letter alias as "-x"; "--" ends
// the flags). The set is a plain value: each parse makes its own parser.
class FlagSet
{
public:
    struct Flag
    {
        QStringList names;   // without dashes; the last one is the long name
        QString valueName;   // empty for a switch
        QString description; // one sentence or two, for --help
    };

    // names: "help" or {"h", "help"}; valueName empty for a switch.
    void add(const QStringList &names, const QString &valueName, const QString &description);
    const QList<Flag> &flags() const { return m_flags; }

    // Reads args (without the program name). On an unknown flag, a missing
    // value or a value given to a switch returns nothing and sets error:
    // "unknown option '--x'", "option '--x' needs a value",
    // "option '--x' takes no value".
    std::optional<Parsed> parse(const QStringList &args, QString *error) const;

    // "usage: program [--flag VALUE] ... [extra]", wrapped below 100 columns.
    QString synopsis(const QString &program, const QString &extra = {}) const;
    // Every flag with its value name and meaning, one indented entry each.
    QString table() const;

private:
    QList<Flag> m_flags;
};

} // namespace cmdline
