/*
 * Cleans the event name and each parameter key with the same function, then hands the event to the
 * sink and logs a refusal under the caller's own name.
 */
#include "fir_analytics.h"
#include "base/log_categories.h"

#include "base/ordered_json.h"
#include "platform/analytics_sink.h"

#include <QDebug>
#include <QRegularExpression>

QString FirAnalytics::_name(const QString &name)
{
    static const QRegularExpression unsafeRun(QStringLiteral("[^A-Za-z0-9_]+"));
    static const QRegularExpression trailingUnderscores(QStringLiteral("_+$"));

    QString safe = name.trimmed();
    safe.replace(unsafeRun, QStringLiteral("_"));
    safe.remove(trailingUnderscores);
    const bool letterLeads = !safe.isEmpty()
        && ((safe[0] >= QLatin1Char('A') && safe[0] <= QLatin1Char('Z'))
            || (safe[0] >= QLatin1Char('a') && safe[0] <= QLatin1Char('z')));
    // The prefix follows the removal of trailing underscores: "!!!" becomes "_", then nothing,
    // then "e_", and "9 lives" becomes "e_9_lives".
    if (!letterLeads)
        safe.prepend(QStringLiteral("e_"));
    return safe.left(kMaxNameLength);
}

void FirAnalytics::logEvent(const QString &name, const QVariantMap &parameters)
{
    // Keys that come out alike keep the value of the later one.
    OrderedJsonObject safeParameters;
    // The map runs in key order, so of "a b" and "a-b", both "a_b", the value of "a-b" stays.
    for (auto it = parameters.cbegin(); it != parameters.cend(); ++it)
        safeParameters.insert(_name(it.key()), it.value());

    QString error;
    if (!AnalyticsSink::instance().logEvent(_name(name), safeParameters, &error))
        qCWarning(lcCloud).noquote() << QStringLiteral("Analytics ") + name + QStringLiteral(": ") + error;
}
