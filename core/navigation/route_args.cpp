/*
 * Reads loosely typed QVariant arguments by their type id; the number and text readers answer with
 * an empty optional when a value does not fit. The number readers share the two type-group
 * helpers, and doubles pass through one range check before becoming int. Booleans belong to
 * neither group, so no reader turns true into 1. Nothing here keeps state, so calls may come in
 * any order.
 */
#include "route_args.h"

#include <QStringList>
#include <cmath>
#include <limits>

namespace RouteArgs {

namespace {
bool isIntegralType(int id)
{
    switch (id) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Long: case QMetaType::ULong: case QMetaType::Short: case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

bool isFloatType(int id)
{
    return id == QMetaType::Double || id == QMetaType::Float;
}

// Checks the range before the cast, because converting NaN, an infinity or an out-of-range double
// to int is undefined behaviour.
std::optional<int> fitInt(double value)
{
    if (!std::isfinite(value) || value < double(std::numeric_limits<int>::min())
        || value > double(std::numeric_limits<int>::max()))
        return std::nullopt;
    return int(value);
}
} // namespace

bool isMap(const QVariant &value)
{
    const int id = value.typeId();
    return id == QMetaType::QVariantMap || id == QMetaType::QVariantHash;
}

QVariantMap toMap(const QVariant &value)
{
    if (value.typeId() == QMetaType::QVariantMap)
        return value.toMap();
    if (value.typeId() == QMetaType::QVariantHash) {
        // Copying into a QVariantMap leaves the entries sorted by key, whatever order the hash
        // yields.
        QVariantMap map;
        const QVariantHash hash = value.toHash();
        for (auto it = hash.cbegin(); it != hash.cend(); ++it)
            map.insert(it.key(), it.value());
        return map;
    }
    return {};
}

bool isList(const QVariant &value)
{
    const int id = value.typeId();
    return id == QMetaType::QVariantList || id == QMetaType::QStringList;
}

std::optional<int> integer(const QVariant &value)
{
    const int id = value.typeId();
    if (isIntegralType(id)) {
        bool ok = false;
        const qlonglong n = value.toLongLong(&ok);
        if (!ok || n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
            return std::nullopt;
        return int(n);
    }
    if (isFloatType(id)) {
        const double d = value.toDouble();
        // 3.0 passes and 3.5 does not. NaN also stops here, as it differs from itself; an infinity
        // equals its own truncation and is turned away by fitInt.
        if (d != std::trunc(d))
            return std::nullopt;
        return fitInt(d);
    }
    return std::nullopt;
}

std::optional<int> truncated(const QVariant &value)
{
    if (isIntegralType(value.typeId()))
        return integer(value);
    if (isFloatType(value.typeId()))
        return fitInt(std::trunc(value.toDouble()));
    return std::nullopt;
}

std::optional<int> parseInt(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // Lets through only ASCII digits after an optional leading sign, so "1.5" and a lone "-" are
    // refused.
    for (qsizetype i = 0; i < trimmed.size(); ++i) {
        const QChar c = trimmed.at(i);
        const bool sign = i == 0 && (c == QLatin1Char('-') || c == QLatin1Char('+')) && trimmed.size() > 1;
        if (!sign && (c < QLatin1Char('0') || c > QLatin1Char('9')))
            return std::nullopt;
    }
    bool ok = false;
    // Digits alone do not ensure a fit: "2147483648" passes the scan, but toInt reports failure
    // through ok.
    const int n = trimmed.toInt(&ok, 10);
    return ok ? std::optional<int>(n) : std::nullopt;
}

std::optional<int> numberOrText(const QVariant &value)
{
    // Numbers go first so that 3.9 gives 3; the text "3.9" gives nothing, since parseInt refuses
    // the point.
    if (const auto n = truncated(value))
        return n;
    if (const auto t = text(value))
        return parseInt(*t);
    return std::nullopt;
}

std::optional<QString> text(const QVariant &value)
{
    const int id = value.typeId();
    if (id == QMetaType::QString)
        return value.toString();
    if (id == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (isIntegralType(id))
        return value.toString();
    if (isFloatType(id)) {
        const double d = value.toDouble();
        // The bound keeps the qlonglong cast in range. Other doubles get 17 significant digits,
        // enough to restore the same value, so 0.1 reads "0.10000000000000001".
        if (d == std::trunc(d) && std::isfinite(d) && std::abs(d) < 1e15)
            return QString::number(qlonglong(d)); // 3.0 from JavaScript reads "3"
        return QString::number(d, 'g', 17);
    }
    return std::nullopt;
}

bool isTrue(const QVariant &value)
{
    // The type test is needed because toBool would also convert numbers and strings.
    return value.typeId() == QMetaType::Bool && value.toBool();
}

} // namespace RouteArgs
