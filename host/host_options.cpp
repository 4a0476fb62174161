#include "host_options.h"

#include "base/command_line.h"
#include "platform/address_settings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>
#include <cmath>

QString HostOptions::usage()
{
    return QStringLiteral(
        "usage: host [--data-dir DIR] [--screenshot FILE [--route NAME [--route-args JSON]] [--after MS] [--dump-texts FILE]]\n"
        "            [--position LAT,LON] [--heading DEG] [--locale CODE] [--now ISO-8601]\n"
        "            [--shortcut TYPE] [--tap-notification ID] [--cloud-store FILE] [--help]\n"
        "            [--setting NAME=VALUE]  replaces an address setting for this run\n"
        "            [--apply-link URL] [--idp-account EMAIL|cancel|1000|1001]");
}

bool HostOptions::wantsOffscreen(int argc, char **argv)
{
    return cmdline::argvHas(argc, argv, "--screenshot");
}

namespace {
// One JSON value of any kind: a number, a text in quotes, true/false/null,
// an object or a list. Nothing when the text is not exactly one value.
std::optional<QVariant> parseJsonValue(const QString &text)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray("[") + text.toUtf8() + QByteArray("]"), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray() || doc.array().size() != 1)
        return std::nullopt;
    return doc.array().first().toVariant();
}

bool isOwnLink(const QString &arg)
{
    return arg.startsWith(QLatin1String("openvelquormini:"), Qt::CaseInsensitive);
}
} // namespace

std::optional<HostOptions> HostOptions::parse(const QStringList &args, QString *error)
{
    HostOptions o;
    const QStringList valued = {"--data-dir", "--screenshot", "--route", "--after", "--position", "--heading",
                                "--locale", "--now", "--shortcut", "--tap-notification", "--dump-texts",
                                "--setting", "--cloud-store", "--route-args", "--window-size", "--apply-link",
                                "--idp-account"};
    auto fail = [error](const QString &message) {
        if (error)
            *error = message;
        return std::optional<HostOptions>();
    };
    for (qsizetype i = 0; i < args.size(); ++i) {
        const cmdline::Arg arg = cmdline::split(args.at(i));
        const QString &flag = arg.flag;
        if (flag == QLatin1String("--help") || flag == QLatin1String("-h")) {
            o.help = true;
            continue;
        }
        // The desktop session starts the host with the link of the scheme it
        // registered (the widget's "OpenVelquorMini://"): the app just comes up.
        if (!arg.joined && isOwnLink(flag)) {
            o.openedLink = flag;
            continue;
        }
        if (!valued.contains(flag))
            return fail(QStringLiteral("unknown option '%1'").arg(args.at(i)));
        const std::optional<QString> given = cmdline::takeValue(args, &i, arg);
        if (!given)
            return fail(QStringLiteral("option '%1' needs a value").arg(flag));
        const QString &value = *given;
        if (flag == QLatin1String("--data-dir")) {
            o.dataDir = value;
        } else if (flag == QLatin1String("--screenshot")) {
            o.screenshot = value;
        } else if (flag == QLatin1String("--route")) {
            o.route = value;
        } else if (flag == QLatin1String("--after")) {
            bool ok = false;
            o.afterMs = value.toInt(&ok);
            if (!ok || o.afterMs < 0)
                return fail(QStringLiteral("--after needs milliseconds, got '%1'").arg(value));
        } else if (flag == QLatin1String("--position")) {
            const auto position = cmdline::parsePosition(value);
            if (!position)
                return fail(QStringLiteral("--position needs LAT,LON in degrees, got '%1'").arg(value));
            o.latitude = position->first;
            o.longitude = position->second;
        } else if (flag == QLatin1String("--heading")) {
            const auto h = cmdline::parseReal(value);
            if (!h)
                return fail(QStringLiteral("--heading needs degrees, got '%1'").arg(value));
            o.heading = *h - 360.0 * std::floor(*h / 360.0);
        } else if (flag == QLatin1String("--locale")) {
            if (value.isEmpty())
                return fail(QStringLiteral("--locale needs a code"));
            o.locale = value;
        } else if (flag == QLatin1String("--now")) {
            o.now = cmdline::parseDateTime(value);
            if (!o.now)
                return fail(QStringLiteral("--now needs an ISO-8601 date and time, got '%1'").arg(value));
        } else if (flag == QLatin1String("--shortcut")) {
            o.shortcut = value;
        } else if (flag == QLatin1String("--tap-notification")) {
            o.tapNotification = value;
        } else if (flag == QLatin1String("--cloud-store")) {
            o.cloudStore = value;
        } else if (flag == QLatin1String("--apply-link")) {
            // Copied out of a mail, a link brings the line's end along (the
            // .eml files end their lines with "\r\n"): no link holds blanks
            // or line breaks at either end.
            o.applyLink = value.trimmed();
            if (o.applyLink.isEmpty())
                return fail(QStringLiteral("--apply-link needs a link"));
        } else if (flag == QLatin1String("--idp-account")) {
            if (value.isEmpty())
                return fail(QStringLiteral("--idp-account needs an e-mail, cancel, 1000 or 1001"));
            o.idpAccount = value;
        } else if (flag == QLatin1String("--dump-texts")) {
            o.dumpTexts = value;
        } else if (flag == QLatin1String("--setting")) {
            const qsizetype eq = value.indexOf(QLatin1Char('='));
            const QString name = value.left(eq);
            if (eq <= 0)
                return fail(QStringLiteral("--setting needs NAME=VALUE, got '%1'").arg(value));
            QString reason;
            if (!AddressSettings::isKnown(name, &reason))
                return fail(QStringLiteral("--setting: %1").arg(reason));
            o.settings.append({name, value.mid(eq + 1)});
        } else if (flag == QLatin1String("--window-size")) {
            const QStringList parts = value.split(QLatin1Char('x'));
            bool okW = false, okH = false;
            const int w = parts.size() == 2 ? parts[0].toInt(&okW) : 0;
            const int h = parts.size() == 2 ? parts[1].toInt(&okH) : 0;
            constexpr int kMaxSide = 4096;
            if (!okW || !okH || w < 100 || h < 100 || w > kMaxSide || h > kMaxSide)
                return fail(QStringLiteral("--window-size needs WIDTHxHEIGHT in points (100 to 4096), got '%1'")
                                .arg(value));
            o.windowSize = QSize(w, h);
        } else if (flag == QLatin1String("--route-args")) {
            const auto args = parseJsonValue(value);
            if (!args)
                return fail(QStringLiteral("--route-args needs one JSON value (number, text or object), got '%1'")
                                .arg(value));
            o.routeArgs = *args;
        }
    }
    if (o.routeArgs.isValid() && o.route.isEmpty() && !o.help)
        return fail(QStringLiteral("--route-args goes with --route"));
    if (!o.dumpTexts.isEmpty() && o.screenshot.isEmpty() && !o.help)
        return fail(QStringLiteral("--dump-texts goes with --screenshot"));
    return o;
}
