#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <optional>

// Tolerant readers of route arguments. An argument comes from C++ callers,
// from QML (numbers may arrive as doubles, objects as maps) or from a
// notification payload (JSON), so each reader accepts every plausible
// encoding of its kind and says "nothing" for the rest.
namespace RouteArgs {

// True for a map of named values (QVariantMap or QVariantHash).
bool isMap(const QVariant &value);
// The map form of a map argument; an empty map for anything else.
QVariantMap toMap(const QVariant &value);
// The argument when it already is the feature's own record of type T.
template <typename T>
std::optional<T> record(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<T>())
        return value.value<T>();
    return std::nullopt;
}
// True for a list (QVariantList or QStringList).
bool isList(const QVariant &value);

// An integer: an integral number type, or a double with no fractional part
// (the form integers take when they come from JavaScript or JSON).
std::optional<int> integer(const QVariant &value);
// A number of any kind truncated towards zero.
std::optional<int> truncated(const QVariant &value);
// A decimal integer written as text ("12", "-3", surrounding blanks allowed).
std::optional<int> parseInt(const QString &text);
// A number truncated, or else the value's text form parsed as an integer.
std::optional<int> numberOrText(const QVariant &value);

// The text form of a text, number or boolean; nothing for absent, null,
// maps and lists.
std::optional<QString> text(const QVariant &value);
// True only for the boolean true (not for 1 or "true").
bool isTrue(const QVariant &value);

} // namespace RouteArgs
