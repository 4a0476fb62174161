/*
 * Reads loosely typed preferences as an int, a bool or a date-time by switching on the type the
 * stored variant holds, so an unexpected type ends in 0, false or nothing instead of an error.
 * nowText writes the form that dateTime and isToday read back.
 */
#include "pref_values.h"

#include "core/prefs.h"
#include "platform/clock.h"

#include <cmath>
#include <limits>

namespace {
int truncated(double value)
{
    // NaN and infinities have no integer value, and casting a double outside the int range is
    // undefined, so both are settled before the cast: 2.9 gives 2, -2.9 gives -2, 3e9 gives
    // 2147483647.
    if (!std::isfinite(value))
        return 0;
    const double whole = std::trunc(value);
    if (whole >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (whole <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(whole);
}

std::optional<int> integerText(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? std::optional(value) : std::nullopt;
}
} // namespace

namespace PrefValues {

int prefInt(const QString &key)
{
    const QVariant value = Prefs::instance().value(key);
    switch (value.typeId()) {
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::UInt: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float:
        return truncated(value.toDouble());
    case QMetaType::Bool:
        return value.toBool() ? 1 : 0;
    case QMetaType::QString: {
        const QString text = value.toString().trimmed();
        // toInt refuses "2.7" and numbers beyond int, so those fall through to the real reading:
        // "2.7" gives 2, "3000000000" the largest int, "abc" 0.
        if (const auto whole = integerText(text))
            return *whole;
        bool ok = false;
        const double real = text.toDouble(&ok);
        return ok ? truncated(real) : 0;
    }
    default:
        return 0;
    }
}

bool prefBool(const QString &key)
{
    const QVariant value = Prefs::instance().value(key);
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::UInt: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float:
        return value.toDouble() != 0;
    case QMetaType::QString: {
        const QString text = value.toString().trimmed().toLower();
        // Only the first letter counts, so "Yes" and "true" both pass; "on" has neither letter and
        // is no integer, so it is false.
        if (text.startsWith(QLatin1Char('t')) || text.startsWith(QLatin1Char('y')))
            return true;
        const auto whole = integerText(text);
        return whole && *whole != 0;
    }
    default:
        return false;
    }
}

std::optional<QDateTime> dateTime(const QString &key)
{
    const QVariant value = Prefs::instance().value(key);
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    const QDateTime moment = QDateTime::fromString(value.toString().trimmed(), Qt::ISODateWithMs);
    if (!moment.isValid())
        return std::nullopt;
    return moment;
}

bool isToday(const QString &key)
{
    const auto moment = dateTime(key);
    // Both are wall-clock readings of the device.
    return moment && moment->date() == Clock::instance().now().date();
}

QString nowText()
{
    // With no zone suffix the text is read back as local time, so isToday can compare its date
    // with the clock's.
    return Clock::instance().now().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz"));
}

} // namespace PrefValues
