#pragma once

#include <QDateTime>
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

} // namespace cmdline
