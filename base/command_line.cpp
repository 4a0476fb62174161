#include "command_line.h"

#include <QLocale>
#include <cmath>
#include <cstring>

namespace cmdline {

Arg split(const QString &arg)
{
    const qsizetype eq = arg.indexOf(QLatin1Char('='));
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
    return args.at(++*i);
}

bool argvHas(int argc, char **argv, const char *flag)
{
    const std::size_t n = std::strlen(flag);
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], flag, n) == 0 && (argv[i][n] == '\0' || argv[i][n] == '='))
            return true;
    return false;
}

std::optional<double> parseReal(const QString &text)
{
    bool ok = false;
    const double v = QLocale::c().toDouble(text.trimmed(), &ok);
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

} // namespace cmdline
