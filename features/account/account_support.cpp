/*
 * Gives the account screens their document and argument conversions and an awaitable pause.
 */
#include "account_support.h"


#include <QJSValue>
#include <qcoro/qcorotimer.h>

namespace AccountSupport {

QString userPath(const QString &uid) { return QStringLiteral("users/") + uid; }

QVariantMap toMap(const OrderedJsonObject &document)
{
    QVariantMap map;
    for (const auto &[key, value] : document.entries())
        map.insert(key, value);
    return map;
}

QString textField(const QVariantMap &document, const QString &field)
{
    const QVariant value = document.value(field);
    // A number is not turned into text: a stored 5 gives an empty string.
    return value.metaType().id() == QMetaType::QString ? value.toString() : QString();
}

QString fullNameOf(const QVariantMap &document)
{
    // Trimming drops the joining space when a name is missing: "Ana" with no last name gives
    // "Ana", and two missing names give an empty text.
    return (textField(document, QStringLiteral("user_first_name")) + QLatin1Char(' ')
            + textField(document, QStringLiteral("user_last_name")))
        .trimmed();
}

QVariant plainArgument(const QVariant &argument)
{
    if (argument.metaType() == QMetaType::fromType<QJSValue>())
        return argument.value<QJSValue>().toVariant();
    return argument;
}

QCoro::Task<void> wait(std::chrono::milliseconds duration) { co_await QCoro::sleepFor(duration); }

} // namespace AccountSupport
