#include "harness_options.h"

#include <QLocale>
#include <QStandardPaths>
#include <cmath>
#include <cstring>

namespace {
const QStringList kShared = {QStringLiteral("--data-dir"), QStringLiteral("--now"),    QStringLiteral("--locale"),
                             QStringLiteral("--screenshot"), QStringLiteral("--after"), QStringLiteral("--dump-texts")};

bool parseReal(const QString &text, double *out)
{
    bool ok = false;
    const double v = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(v))
        return false;
    *out = v;
    return true;
}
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
        QString flag = args.at(i);
        QString value;
        bool hasValue = false;
        if (const qsizetype eq = flag.indexOf(QLatin1Char('=')); flag.startsWith(QLatin1String("--")) && eq > 0) {
            value = flag.mid(eq + 1);
            flag = flag.left(eq);
            hasValue = true;
        }
        if (flag == QLatin1String("--help") || flag == QLatin1String("-h")) {
            o.help = true;
            continue;
        }
        const Extra *own = extra(flag);
        if (own && own->valueName.isEmpty()) {
            if (hasValue)
                return fail(QStringLiteral("option '%1' takes no value").arg(flag));
            o.switches.insert(flag);
            continue;
        }
        if (!own && !kShared.contains(flag))
            return fail(QStringLiteral("unknown option '%1'").arg(args.at(i)));
        if (!hasValue) {
            if (i + 1 >= args.size())
                return fail(QStringLiteral("option '%1' needs a value").arg(flag));
            value = args.at(++i);
        }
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
            QDateTime t = QDateTime::fromString(value, Qt::ISODateWithMs);
            if (!t.isValid())
                t = QDateTime::fromString(value, Qt::ISODate);
            if (!t.isValid())
                return fail(QStringLiteral("--now needs an ISO-8601 date and time, got '%1'").arg(value));
            o.now = t;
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
    const QStringList parts = text.split(QLatin1Char(','));
    double lat = 0;
    double lon = 0;
    if (parts.size() != 2 || !parseReal(parts[0], &lat) || !parseReal(parts[1], &lon) || std::fabs(lat) > 90
        || std::fabs(lon) > 180)
        return std::nullopt;
    return std::make_pair(lat, lon);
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
    bool screenshot = false;
    for (int i = 1; i < argc; ++i)
        screenshot = screenshot || std::strcmp(argv[i], "--screenshot") == 0
            || std::strncmp(argv[i], "--screenshot=", 13) == 0;
    const bool offscreen =
        screenshot || (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"));
    if (offscreen && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen" && qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    return offscreen;
}

} // namespace harness
