/*
 * Turns the command line into a HostOptions value, or into a reason for refusing it. One table of
 * flags feeds the parser, the synopsis and the help text, so the three agree. parse lets the table
 * split the arguments, then checks and converts the values that have a format, and last checks
 * flags that depend on one another. wantsOffscreen looks at the raw arguments instead, without
 * parsing them.
 */
#include "host_options.h"

#include <QCoreApplication>
#include <QFileInfo>

#include "base/command_line.h"
#include "build_settings.h"
#include "platform/address_settings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>
#include <cmath>

namespace {
const QString kLink = QStringLiteral("[openvelquormini://]");

// Built at the first call and kept for the rest of the run. A flag added here is accepted and
// listed in the help at once, but has no effect until parse copies its value into an option.
const cmdline::FlagSet &flags()
{
    static const cmdline::FlagSet set = [] {
        cmdline::FlagSet f;
        f.add({"data-dir"}, "DIR", "Where the app keeps its data (default ~/.local/share/Sumavel). One host runs per "
                                   "data folder: a later launch hands its route, quick action, notification tap or "
                                   "link to the running host and ends.");
        f.add({"screenshot"}, "FILE", "Render offscreen to a PNG, then quit. Refused while another host runs on the "
                                      "same data folder.");
        f.add({"after"}, "MS", "With --screenshot: wait this long after the app is shown (default 3500).");
        f.add({"route"}, "NAME", "Open the screen of a route above the home shell.");
        f.add({"route-args"}, "JSON", "With --route: the route's argument, one JSON value (number, text or object).");
        f.add({"dump-texts"}, "FILE", "With --screenshot: write every visible text, one per line.");
        f.add({"position"}, "LAT,LON", "The device's position in degrees (without it the device has none).");
        f.add({"heading"}, "DEG", "The compass heading (without it a slow sweep of 10 degrees a second).");
        f.add({"locale"}, "CODE", "The device's locale, for example ar, fr_FR, ur_PK.");
        f.add({"now"}, "ISO-8601", "A fixed clock, for example 2026-03-05T15:08:30 (local time).");
        f.add({"shortcut"}, "TYPE", "The home-screen quick action that launched the app.");
        f.add({"tap-notification"}, "ID", "The pending notification (id or identifier) whose tap launched the app.");
        f.add({"setting"}, "NAME=VALUE", "Replaces an address setting for this run (repeatable): "
                                         + AddressSettings::names().join(QStringLiteral(", "))
                                         + ". Keys cannot be set this way.");
        f.add({"cloud-store"}, "FILE", "The embedded cloud backend's file: a new file, or an existing SQLite "
                                       "database; two hosts given one file behave like two devices of one user.");
        f.add({"window-size"}, "WxH", "The window in points, for example 1024x1366 for a tablet (default 390x844).");
        f.add({"apply-link"}, "URL", "Follow a link from a mail of the embedded cloud backend (verify the address, "
                                     "or set the new password read from the standard input), then quit.");
        f.add({"idp-account"}, "EMAIL", "The account the desktop stand-in for Google and Apple sign-in picks; "
                                        "cancel closes the chooser, 1000 and 1001 give Apple's errors.");
        f.add({"h", "help"}, {}, "Show this help and quit.");
        f.add({"version"}, {}, "Show the app's version and quit.");
        return f;
    }();
    return set;
}
// The name the program goes by: "sumavel" once installed under the
// product's name, "host" in the build tree.
QString programName()
{
    // The program's path can be asked only while an application object exists; without one the
    // name is "host".
    const QString file = QCoreApplication::instance()
        ? QFileInfo(QCoreApplication::applicationFilePath()).fileName()
        : QString();
    return file == QLatin1String("sumavel") ? file : QStringLiteral("host");
}
} // namespace

QString HostOptions::usage()
{
    return flags().synopsis(programName(), kLink);
}

QString HostOptions::helpText()
{
    return usage()
        + QStringLiteral("\n\nThe desktop host of Sumavel, a prayer-times companion. The app's own link "
                         "(openvelquormini://)\nbrings up the app, or the host already running on the data folder.\n\n"
                         "Flags:\n")
        + flags().table();
}

QString HostOptions::versionText()
{
    return programName() + QStringLiteral(" (Sumavel) ") + QString::fromUtf8(BuildSettings::appVersion);
}

// Needs neither an application object nor a successful parse, so the answer is available before
// both. "-h" is listed beside "--help" because the texts are compared as typed, not as names of
// one flag.
bool HostOptions::wantsOffscreen(int argc, char **argv)
{
    for (const char *flag : {"--screenshot", "--help", "-h", "--version"})
        if (cmdline::argvHas(argc, argv, flag))
            return true;
    return false;
}

namespace {
// One JSON value of any kind: a number, a text in quotes, true/false/null,
// an object or a list. Nothing when the text is not exactly one value.
std::optional<QVariant> parseJsonValue(const QString &text)
{
    QJsonParseError error{};
    // The brackets make any single value a complete document: 5 is parsed as [5]. They also let
    // "1,2" through as two elements and an empty text as none, which is why the size must be
    // exactly one.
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

// The first problem ends the parsing: the result is empty and the options read so far are dropped.
// A caller that gets a value can therefore rely on the ranges checked below.
std::optional<HostOptions> HostOptions::parse(const QStringList &args, QString *error)
{
    HostOptions o;
    // Returns the empty result itself, so a check can set the reason and leave in one statement.
    // The error pointer may be null.
    auto fail = [error](const QString &message) {
        if (error)
            *error = message;
        return std::optional<HostOptions>();
    };
    // The flag set receives error directly, so a refusal here returns without going through fail.
    const std::optional<cmdline::Parsed> parsed = flags().parse(args, error);
    if (!parsed)
        return std::nullopt;
    const cmdline::Parsed &p = *parsed;
    o.given = p.given;
    o.help = p.has(QStringLiteral("help"));
    o.version = p.has(QStringLiteral("version"));
    // The desktop session starts the host with the link of the scheme it
    // registered (the widget's "OpenVelquorMini://"): the app just comes up.
    for (const QString &arg : p.positional) {
        // One link is accepted; a second one, or any other text that belongs to no flag, is
        // refused as an unknown option.
        if (!isOwnLink(arg) || !o.openedLink.isEmpty())
            return fail(QStringLiteral("unknown option '%1'").arg(arg));
        o.openedLink = arg;
    }
    auto value = [&p](const char *name) { return p.value(QLatin1String(name)); };
    auto has = [&p](const char *name) { return p.has(QLatin1String(name)); };
    o.dataDir = value("data-dir");
    o.screenshot = value("screenshot");
    o.route = value("route");
    o.shortcut = value("shortcut");
    o.tapNotification = value("tap-notification");
    o.cloudStore = value("cloud-store");
    o.dumpTexts = value("dump-texts");
    // From here on has is asked before value, so that a flag left out keeps the default (3500
    // here) while one given with an empty or bad value is an error.
    if (has("after")) {
        bool ok = false;
        o.afterMs = value("after").toInt(&ok);
        if (!ok || o.afterMs < 0)
            return fail(QStringLiteral("--after needs milliseconds, got '%1'").arg(value("after")));
    }
    if (has("position")) {
        const auto position = cmdline::parsePosition(value("position"));
        if (!position)
            return fail(QStringLiteral("--position needs LAT,LON in degrees, got '%1'").arg(value("position")));
        o.latitude = position->first;
        o.longitude = position->second;
    }
    if (has("heading")) {
        const auto h = cmdline::parseReal(value("heading"));
        if (!h)
            return fail(QStringLiteral("--heading needs degrees, got '%1'").arg(value("heading")));
        // Brings any number of degrees into a single turn: -90 has a floor of -1 and gives -90 +
        // 360 = 270; 725 has a floor of 2 and gives 725 - 720 = 5.
        o.heading = *h - 360.0 * std::floor(*h / 360.0);
    }
    if (has("locale")) {
        if (value("locale").isEmpty())
            return fail(QStringLiteral("--locale needs a code"));
        o.locale = value("locale");
    }
    if (has("now")) {
        // parseDateTime's result goes straight into the option, where an empty one means a refused
        // text; the flag's absence leaves it empty too, and the clock is then not fixed.
        o.now = cmdline::parseDateTime(value("now"));
        if (!o.now)
            return fail(QStringLiteral("--now needs an ISO-8601 date and time, got '%1'").arg(value("now")));
    }
    if (has("apply-link")) {
        // Copied out of a mail, a link brings the line's end along (the
        // .eml files end their lines with "\r\n"): no link holds blanks
        // or line breaks at either end.
        o.applyLink = value("apply-link").trimmed();
        if (o.applyLink.isEmpty())
            return fail(QStringLiteral("--apply-link needs a link"));
    }
    if (has("idp-account")) {
        if (value("idp-account").isEmpty())
            return fail(QStringLiteral("--idp-account needs an e-mail, cancel, 1000 or 1001"));
        o.idpAccount = value("idp-account");
    }
    // The flag may be repeated, so all its values are walked and kept in the order given.
    for (const QString &setting : p.values.value(QStringLiteral("setting"))) {
        // Splits at the first "=", so the value may hold more of them: "A=b=c" gives "A" and
        // "b=c". Without a sign eq is -1 and with an empty name it is 0; both are refused, while
        // an empty value is accepted.
        const qsizetype eq = setting.indexOf(QLatin1Char('='));
        const QString name = setting.left(eq);
        if (eq <= 0)
            return fail(QStringLiteral("--setting needs NAME=VALUE, got '%1'").arg(setting));
        QString reason;
        if (!AddressSettings::isKnown(name, &reason))
            return fail(QStringLiteral("--setting: %1").arg(reason));
        o.settings.append({name, setting.mid(eq + 1)});
    }
    if (has("window-size")) {
        const QString size = value("window-size");
        const QStringList parts = size.split(QLatin1Char('x'));
        bool okW = false, okH = false;
        // Anything but two parts leaves okW and okH false, so "390" and "1x2x3" fail in the same
        // check as "axb". The separator is a small x: "390X844" stays one part and is refused.
        const int w = parts.size() == 2 ? parts[0].toInt(&okW) : 0;
        const int h = parts.size() == 2 ? parts[1].toInt(&okH) : 0;
        constexpr int kMaxSide = 4096;
        if (!okW || !okH || w < 100 || h < 100 || w > kMaxSide || h > kMaxSide)
            return fail(QStringLiteral("--window-size needs WIDTHxHEIGHT in points (100 to 4096), got '%1'").arg(size));
        o.windowSize = QSize(w, h);
    }
    if (has("route-args")) {
        const auto routeArgs = parseJsonValue(value("route-args"));
        if (!routeArgs)
            return fail(QStringLiteral("--route-args needs one JSON value (number, text or object), got '%1'")
                            .arg(value("route-args")));
        o.routeArgs = *routeArgs;
    }
    // Checked once all flags are read, so their order on the command line does not matter. An
    // invalid routeArgs means the flag was not given. With --help the pairing is not demanded,
    // here and below, so the help can still be shown.
    if (o.routeArgs.isValid() && o.route.isEmpty() && !o.help)
        return fail(QStringLiteral("--route-args goes with --route"));
    if (!o.dumpTexts.isEmpty() && o.screenshot.isEmpty() && !o.help)
        return fail(QStringLiteral("--dump-texts goes with --screenshot"));
    return o;
}
