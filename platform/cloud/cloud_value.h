#pragma once

#include "base/ordered_json.h"

#include <QJsonObject>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QVariantMap>

// A point in time as the document store keeps it: microseconds since
// 1970-01-01 UTC.
struct CloudTimestamp
{
    qint64 micros = 0;
    bool operator==(const CloudTimestamp &other) const { return micros == other.micros; }
};
Q_DECLARE_METATYPE(CloudTimestamp)

// The marker of a field that the store fills with its own time of writing.
struct CloudServerTimestamp
{
    bool operator==(const CloudServerTimestamp &) const { return true; }
};
Q_DECLARE_METATYPE(CloudServerTimestamp)

// Field values of documents and their typed JSON form, the one both
// backends speak: {"integerValue": "1"}, {"doubleValue": 1.0},
// {"stringValue": "x"}, {"timestampValue": "...Z"}, {"mapValue": {...}}...
// Integers stay integers (qint64) and reals stay reals (double) both ways.
namespace CloudValue {
QVariant serverTimestamp();
bool isServerTimestamp(const QVariant &value);

// The typed form of one value; a value of a kind the store cannot hold
// (a QObject, a point...) becomes null.
QJsonObject encode(const QVariant &value);
// The value of a typed form; nothing (invalid, ok false) for an unknown form.
QVariant decode(const QJsonObject &typed, bool *ok = nullptr);

// {"field": typed, ...} for a map of fields, and back. Server timestamps are
// left out of the encoded fields; the callers turn them into transforms.
QJsonObject encodeFields(const QVariantMap &fields);
QVariantMap decodeFields(const QJsonObject &fields);

// Field maps from the ordered records the app builds.
QVariantMap toFields(const OrderedJsonObject &object);

// RFC 3339 text in UTC with microseconds, and back (nullopt-like: ok false).
QString timestampText(qint64 micros);
qint64 parseTimestamp(const QString &text, bool *ok);

// Whether a value is an integer kind, a real kind.
bool isInteger(const QVariant &value);
bool isReal(const QVariant &value);
} // namespace CloudValue
