/*
 * Reads command lines in two ways. split, takeValue and argvHas work on raw arguments one at a
 * time, while FlagSet hands its list of flags to QCommandLineParser and turns the answer into a
 * Parsed keyed by long names. The same list yields the usage line and the help table, so a flag
 * added once shows in both. The functions for reals, positions and times return nothing for text
 * they cannot accept, so the caller chooses the fallback.
 */
#include "command_line.h"

#include <QCommandLineParser>
#include <QLocale>
#include <QRegularExpression>
#include <cmath>
#include <cstring>

namespace cmdline {

Arg split(const QString &arg)
{
    const qsizetype eq = arg.indexOf(QLatin1Char('='));
    // eq <= 2 covers both no '=' (-1) and an empty name ("--=x", 2). The first '=' splits, so
    // "--a=b=c" gives the flag "--a" and the value "b=c".
    if (!arg.startsWith(QLatin1String("--")) || eq <= 2)
        return {arg, QString(), false};
    return {arg.left(eq), arg.mid(eq + 1), true};
}

std::optional<QString> takeValue(const QStringList &args, qsizetype *i, const Arg &arg)
{
    if (arg.joined)
        return arg.value;
    if (*i + 1 >= args.size())
        return std::nullopt;
    // Leaves *i on the value just taken, so the caller's own ++i goes on to the next argument. The
    // value is taken as it stands, even when it starts with a dash.
    return args.at(++*i);
}

bool argvHas(int argc, char **argv, const char *flag)
{
    const std::size_t n = std::strlen(flag);
    // Once strncmp has matched n characters, argv[i][n] is at worst the terminator. Testing it
    // keeps "--listing" from counting as "--list".
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], flag, n) == 0 && (argv[i][n] == '\0' || argv[i][n] == '='))
            return true;
    return false;
}

std::optional<double> parseReal(const QString &text)
{
    bool ok = false;
    const double v = QLocale::c().toDouble(text.trimmed(), &ok);
    // "inf" and "nan" can parse as numbers. parsePosition relies on their refusal here: a NaN
    // compares false with both limits and would pass its range check.
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<std::pair<double, double>> parsePosition(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 2)
        return std::nullopt;
    const auto lat = parseReal(parts[0]);
    const auto lon = parseReal(parts[1]);
    if (!lat || !lon || std::fabs(*lat) > 90 || std::fabs(*lon) > 180)
        return std::nullopt;
    return std::make_pair(*lat, *lon);
}

std::optional<QDateTime> parseDateTime(const QString &text)
{
    QDateTime t = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!t.isValid())
        t = QDateTime::fromString(text, Qt::ISODate);
    if (!t.isValid())
        return std::nullopt;
    return t;
}

void FlagSet::add(const QStringList &names, const QString &valueName, const QString &description)
{
    // names needs at least one entry, since parse and synopsis take its last one as the long name.
    m_flags.append({names, valueName, description});
}

namespace {
QString dashed(const QString &name)
{
    return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
}

// The argument that brought an unknown flag, as the user typed it.
QString typed(const QStringList &args, const QString &name)
{
    // Compares the part before '=' but returns the whole argument, so the message for "--x=3"
    // shows "--x=3".
    for (const QString &arg : args) {
        const QString flag = arg.section(QLatin1Char('='), 0, 0);
        if (flag == QLatin1String("--") + name || flag == QLatin1String("-") + name)
            return arg;
    }
    for (const QString &arg : args) // a letter inside "-abc"
        if (arg.startsWith(QLatin1Char('-')) && !arg.startsWith(QLatin1String("--")) && arg.contains(name))
            return arg;
    return dashed(name);
}
} // namespace

std::optional<Parsed> FlagSet::parse(const QStringList &args, QString *error) const
{
    auto fail = [error](const QString &message) {
        if (error)
            *error = message;
        return std::optional<Parsed>();
    };
    QCommandLineParser parser;
    // Reads "-abc" as -a -b -c, which is why typed() also looks inside such clusters.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
    for (const Flag &flag : m_flags)
        parser.addOption(QCommandLineOption(flag.names, flag.description, flag.valueName));
    // QCommandLineParser skips the first argument, the program's name.
    if (!parser.parse(QStringList{QString()} + args)) {
        if (!parser.unknownOptionNames().isEmpty())
            return fail(QStringLiteral("unknown option '%1'").arg(typed(args, parser.unknownOptionNames().constFirst())));
        // Its other errors name the flag in quotes: a flag without its
        // value, or a switch given one.
        const QString text = parser.errorText();
        const QString flag = QRegularExpression(QStringLiteral("'([^']*)'")).match(text).captured(1);
        // The prefixes are Qt's English wording; a message that starts otherwise is passed on as
        // it came.
        if (text.startsWith(QLatin1String("Missing value")))
            return fail(QStringLiteral("option '%1' needs a value").arg(flag));
        if (text.startsWith(QLatin1String("Unexpected value")))
            return fail(QStringLiteral("option '%1' takes no value").arg(flag));
        return fail(text);
    }
    Parsed parsed;
    parsed.positional = parser.positionalArguments();
    for (const QString &name : parser.optionNames()) {
        for (const Flag &flag : m_flags) {
            if (!flag.names.contains(name))
                continue;
            const QString &longName = flag.names.constLast();
            parsed.given.append(longName);
            // values(longName) already gathers the values given under each alias, so one insert is
            // enough, while given keeps repeats: "-s 1 --size 2" gives size twice in given and [1,
            // 2] in values.
            if (!parsed.values.contains(longName))
                parsed.values.insert(longName, flag.valueName.isEmpty() ? QStringList() : parser.values(longName));
        }
    }
    return parsed;
}

QString FlagSet::synopsis(const QString &program, const QString &extra) const
{
    QStringList items;
    for (const Flag &flag : m_flags)
        items << QStringLiteral("[%1%2]").arg(dashed(flag.names.constLast()),
                                              flag.valueName.isEmpty() ? QString() : QLatin1Char(' ') + flag.valueName);
    if (!extra.isEmpty())
        items << extra;
    const QString head = QStringLiteral("usage: ") + program;
    const QString indent(head.size(), QLatin1Char(' '));
    QString text = head;
    qsizetype column = text.size();
    for (const QString &item : std::as_const(items)) {
        // The 1 is the blank before the item: at column 94 an item of 5 fills the line to 100, at
        // 95 it wraps. Items are not split, so a very long one may still run over.
        if (column + 1 + item.size() > 100) {
            text += QLatin1Char('\n') + indent;
            column = indent.size();
        }
        text += QLatin1Char(' ') + item;
        column += 1 + item.size();
    }
    return text;
}

QString FlagSet::table() const
{
    constexpr int kColumn = 28; // where the meanings start
    constexpr int kWidth = 100;
    QString text;
    for (const Flag &flag : m_flags) {
        QStringList names;
        for (const QString &name : flag.names)
            names << dashed(name);
        QString entry = QStringLiteral("  ") + names.join(QStringLiteral(", "));
        if (!flag.valueName.isEmpty())
            entry += QLatin1Char(' ') + flag.valueName;
        QString line = entry;
        // Keeps two blanks or more before the meaning: an entry of 26 characters shares its line,
        // one of 27 gets a line of its own.
        if (line.size() + 2 > kColumn) {
            text += line + QLatin1Char('\n');
            line.clear();
        }
        // The meaning, word by word, in its column.
        for (const QString &word : flag.description.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            // A line shorter than kColumn has no word of the meaning yet and takes the next one
            // whatever its length, so an overlong word cannot cause a wrap before it on an empty
            // line.
            if (line.size() >= kColumn && line.size() + 1 + word.size() > kWidth) {
                text += line + QLatin1Char('\n');
                line.clear();
            }
            if (line.size() < kColumn)
                line = line.leftJustified(kColumn) + word;
            else
                line += QLatin1Char(' ') + word;
        }
        text += line + QLatin1Char('\n');
    }
    return text;
}

} // namespace cmdline
