#include "harness_options.h"

#include "base/command_line.h"

#include <QStandardPaths>

namespace {
const QStringList kShared = {QStringLiteral("--data-dir"), QStringLiteral("--now"),    QStringLiteral("--locale"),
                             QStringLiteral("--screenshot"), QStringLiteral("--after"), QStringLiteral("--dump-texts")};
} // namespace

HarnessParser::HarnessParser(const QString &program) : m_program(program) {}

void HarnessParser::addValueFlag(const QString &flag, const QString &valueName, const Check &check)
{
    m_extras.append({flag, valueName, check});
}

void HarnessParser::addSwitch(const QString &flag)
{
    m_extras.append({flag, QString(), {}});
}

const HarnessParser::Extra *HarnessParser::extra(const QString &flag) const
{
    for (const Extra &e : m_extras)
        if (e.flag == flag)
            return &e;
    return nullptr;
}

QString HarnessParser::usage() const
{
    QString own;
    for (const Extra &e : m_extras)
        own += e.valueName.isEmpty() ? QStringLiteral(" [%1]").arg(e.flag)
                                     : QStringLiteral(" [%1 %2]").arg(e.flag, e.valueName);
    return QStringLiteral("usage: %1 [--data-dir DIR] [--now ISO-8601] [--locale CODE]\n"
                          "       %2 [--screenshot FILE [--after MS] [--dump-texts FILE]]%3 [--help]")
        .arg(m_program, QString(m_program.size(), QLatin1Char(' ')), own);
}

std::optional<HarnessOptions> HarnessParser::parse(const QStringList &args, QString *error) const
{
    HarnessOptions o;
    auto fail = [error](const QString &message) {
        if (error)
            *error = message;
        return std::optional<HarnessOptions>();
    };
    for (qsizetype i = 0; i < args.size(); ++i) {
        const cmdline::Arg arg = cmdline::split(args.at(i));
        const QString &flag = arg.flag;
        if (flag == QLatin1String("--help") || flag == QLatin1String("-h")) {
            o.help = true;
            continue;
        }
        const Extra *own = extra(flag);
        if (own && own->valueName.isEmpty()) {
            if (arg.joined)
                return fail(QStringLiteral("option '%1' takes no value").arg(flag));
            o.switches.insert(flag);
            continue;
        }
        if (!own && !kShared.contains(flag))
            return fail(QStringLiteral("unknown option '%1'").arg(args.at(i)));
        const std::optional<QString> given = cmdline::takeValue(args, &i, arg);
        if (!given)
            return fail(QStringLiteral("option '%1' needs a value").arg(flag));
        const QString &value = *given;
        if (own) {
            if (own->check) {
                const QString problem = own->check(value);
                if (!problem.isEmpty())
                    return fail(problem);
            }
            o.values.insert(flag, value);
        } else if (flag == QLatin1String("--data-dir")) {
            if (value.isEmpty())
                return fail(QStringLiteral("--data-dir needs a folder"));
            o.dataDir = value;
        } else if (flag == QLatin1String("--screenshot")) {
            o.screenshot = value;
        } else if (flag == QLatin1String("--after")) {
            bool ok = false;
            o.afterMs = value.toInt(&ok);
            if (!ok || o.afterMs < 0)
                return fail(QStringLiteral("--after needs milliseconds, got '%1'").arg(value));
        } else if (flag == QLatin1String("--locale")) {
            if (value.isEmpty())
                return fail(QStringLiteral("--locale needs a code"));
            o.locale = value;
        } else if (flag == QLatin1String("--now")) {
            o.now = cmdline::parseDateTime(value);
            if (!o.now)
                return fail(QStringLiteral("--now needs an ISO-8601 date and time, got '%1'").arg(value));
        } else if (flag == QLatin1String("--dump-texts")) {
            o.dumpTexts = value;
        }
    }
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
    return parsePosition(value) ? QString()
                                : QStringLiteral("--position needs LAT,LON in degrees, got '%1'").arg(value);
}

QString defaultDataDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Sumavel");
}

bool prepareOffscreen(int argc, char **argv)
{
    const bool screenshot = cmdline::argvHas(argc, argv, "--screenshot");
    const bool offscreen =
        screenshot || (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"));
    if (offscreen && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen" && qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    return offscreen;
}

} // namespace harness
