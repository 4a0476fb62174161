/*
 * Converts between QVariant values and typed JSON, in which a value is an object whose single key
 * names its type, as in {"integerValue": "5"}. encode and encodeFields call each other to descend
 * into nested maps, and decode and decodeFields do the same on the way back. Timestamps travel as
 * microseconds since 1970 in UTC. Several Qt types share one typed form, so a round trip may
 * change the type: a QStringList returns as a QVariantList and a QDateTime as a CloudTimestamp.
 */
#include "cloud_value.h"

#include <QDateTime>
#include <QJsonArray>
#include <QRegularExpression>
#include <QTimeZone>
#include <cmath>

namespace CloudValue {

QVariant serverTimestamp() { return QVariant::fromValue(CloudServerTimestamp{}); }

// Compares the type alone, as the marker carries no value.
bool isServerTimestamp(const QVariant &value) { return value.metaType() == QMetaType::fromType<CloudServerTimestamp>(); }

// Bool is left out on purpose of the list, since encode gives it a form of its own.
bool isInteger(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

bool isReal(const QVariant &value)
{
    const int id = value.metaType().id();
    return id == QMetaType::Double || id == QMetaType::Float;
}

QString timestampText(qint64 micros)
{
    // Rounds down also before 1970, so that the fraction is never negative. For micros = -1 the
    // seconds are -((1 + 999999) / 1000000) = -1 and the fraction is -1 + 1000000 = 999999, giving
    // 1969-12-31T23:59:59.999999Z. Plain division would give 0 seconds and a fraction of -1.
    const qint64 seconds = micros >= 0 ? micros / 1000000 : -((-micros + 999999) / 1000000);
    const qint64 fraction = micros - seconds * 1000000;
    const QDateTime at = QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::utc());
    return at.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + QLatin1Char('.')
           + QStringLiteral("%1").arg(fraction, 6, 10, QLatin1Char('0')) + QLatin1Char('Z');
}

qint64 parseTimestamp(const QString &text, bool *ok)
{
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2})(?:\\.(\\d{1,9}))?(Z|[+-]\\d{2}:\\d{2})$"));
    const QRegularExpressionMatch match = pattern.match(text);
    *ok = false;
    if (!match.hasMatch())
        return 0;
    QDateTime at = QDateTime::fromString(match.captured(1), QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    if (!at.isValid())
        return 0;
    const QString zone = match.captured(3);
    int offset = 0;
    if (zone != QLatin1String("Z")) {
        // The offset is in seconds: "+05:30" gives (5 * 60 + 30) * 60 = 19800.
        offset = (zone.mid(1, 2).toInt() * 60 + zone.mid(4, 2).toInt()) * 60;
        if (zone.startsWith(QLatin1Char('-')))
            offset = -offset;
    }
    at.setTimeZone(QTimeZone(offset));
    // Pads or cuts the fraction to six digits, so ".5" becomes 500000 and ".123456789" becomes
    // 123456. It is added even when the seconds are negative, matching the rounding down in
    // timestampText.
    const QString digits = (match.captured(2) + QStringLiteral("000000")).left(6);
    *ok = true;
    return at.toSecsSinceEpoch() * 1000000 + digits.toLongLong();
}

QJsonObject encode(const QVariant &value)
{
    const QMetaType type = value.metaType();
    if (!value.isValid() || value.isNull() || type.id() == QMetaType::Nullptr)
        return {{QStringLiteral("nullValue"), QJsonValue::Null}};
    if (type.id() == QMetaType::Bool)
        return {{QStringLiteral("booleanValue"), value.toBool()}};
    // Written as text because a JSON number is often read as a double, which cannot hold
    // 9007199254740993 (2^53 + 1), for one.
    if (isInteger(value))
        return {{QStringLiteral("integerValue"), QString::number(value.toLongLong())}};
    if (isReal(value)) {
        const double d = value.toDouble();
        // JSON has no number for NaN or the infinities, so they go as the texts that decode looks
        // for.
        if (std::isnan(d))
            return {{QStringLiteral("doubleValue"), QStringLiteral("NaN")}};
        if (std::isinf(d))
            return {{QStringLiteral("doubleValue"), d > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity")}};
        return {{QStringLiteral("doubleValue"), d}};
    }
    if (type.id() == QMetaType::QString)
        return {{QStringLiteral("stringValue"), value.toString()}};
    if (type.id() == QMetaType::QByteArray)
        return {{QStringLiteral("bytesValue"), QString::fromLatin1(value.toByteArray().toBase64())}};
    if (type == QMetaType::fromType<CloudTimestamp>())
        return {{QStringLiteral("timestampValue"), timestampText(value.value<CloudTimestamp>().micros)}};
    // QDateTime counts milliseconds, so the last three digits of the fraction are 000.
    if (type.id() == QMetaType::QDateTime)
        return {{QStringLiteral("timestampValue"), timestampText(value.toDateTime().toMSecsSinceEpoch() * 1000)}};
    // Goes through a QVariantMap, which sorts by key, so the object's own order is not kept.
    if (type == QMetaType::fromType<OrderedJsonObject>())
        return encode(QVariant(toFields(value.value<OrderedJsonObject>())));
    if (type.id() == QMetaType::QVariantMap || type.id() == QMetaType::QVariantHash) {
        const QVariantMap map = type.id() == QMetaType::QVariantMap ? value.toMap() : [&] {
            QVariantMap m;
            const QVariantHash h = value.toHash();
            for (auto it = h.begin(); it != h.end(); ++it)
                m.insert(it.key(), it.value());
            return m;
        }();
        return {{QStringLiteral("mapValue"), QJsonObject{{QStringLiteral("fields"), encodeFields(map)}}}};
    }
    if (type.id() == QMetaType::QVariantList || type.id() == QMetaType::QStringList) {
        QJsonArray values;
        for (const QVariant &element : value.toList())
            values.append(encode(element));
        return {{QStringLiteral("arrayValue"), QJsonObject{{QStringLiteral("values"), values}}}};
    }
    // A type with no typed form becomes null without any error. A server timestamp inside a list
    // ends here too, because only encodeFields looks for the marker.
    return {{QStringLiteral("nullValue"), QJsonValue::Null}};
}

// A recognised kind whose value has the wrong JSON type matches no branch and falls through to the
// end, where ok becomes false. The returned QVariant is then invalid, whereas a decoded nullValue
// is a valid one holding nullptr, so ok is the clear way to tell failure. A caller may pass a null
// ok.
QVariant decode(const QJsonObject &typed, bool *ok)
{
    bool dummy = false;
    bool &good = ok ? *ok : dummy;
    good = true;
    if (typed.size() != 1) {
        good = false;
        return {};
    }
    const QString kind = typed.begin().key();
    const QJsonValue v = typed.begin().value();
    if (kind == QLatin1String("nullValue"))
        return QVariant::fromValue(nullptr);
    if (kind == QLatin1String("booleanValue") && v.isBool())
        return v.toBool();
    if (kind == QLatin1String("integerValue")) {
        // Sent as a decimal text; a plain JSON number is read too when it is
        // a whole number inside the 64-bit range (2^63 itself is not).
        bool parsed = false;
        qint64 n = 0;
        if (v.isString()) {
            n = v.toString().toLongLong(&parsed);
        } else if (v.isDouble()) {
            const double d = v.toDouble();
            // The range is tested before the cast, since converting a double outside it is
            // undefined behaviour. 12.0 gives 12, while 12.5 fails the trunc test.
            parsed = std::isfinite(d) && std::trunc(d) == d && d >= -0x1p63 && d < 0x1p63;
            if (parsed)
                n = qint64(d);
        }
        if (parsed)
            return QVariant::fromValue<qint64>(n);
    }
    if (kind == QLatin1String("doubleValue")) {
        if (v.isDouble())
            return QVariant::fromValue<double>(v.toDouble());
        if (v.isString()) {
            const QString s = v.toString();
            if (s == QLatin1String("NaN"))
                return QVariant::fromValue<double>(std::nan(""));
            if (s == QLatin1String("Infinity"))
                return QVariant::fromValue<double>(INFINITY);
            if (s == QLatin1String("-Infinity"))
                return QVariant::fromValue<double>(-INFINITY);
        }
    }
    if (kind == QLatin1String("stringValue") && v.isString())
        return v.toString();
    if (kind == QLatin1String("bytesValue") && v.isString())
        return QByteArray::fromBase64(v.toString().toLatin1());
    if (kind == QLatin1String("timestampValue") && v.isString()) {
        bool parsed = false;
        const qint64 micros = parseTimestamp(v.toString(), &parsed);
        if (parsed)
            return QVariant::fromValue(CloudTimestamp{micros});
    }
    // A reference comes back as plain text, so encoding it again gives a stringValue.
    if (kind == QLatin1String("referenceValue") && v.isString())
        return v.toString();
    if (kind == QLatin1String("mapValue") && v.isObject())
        return decodeFields(v.toObject().value(QStringLiteral("fields")).toObject());
    if (kind == QLatin1String("arrayValue") && v.isObject()) {
        QVariantList list;
        // An element that cannot be decoded stays as an invalid QVariant, so the others keep their
        // index and the list still counts as decoded.
        for (const QJsonValue &element : v.toObject().value(QStringLiteral("values")).toArray())
            list.append(decode(element.toObject()));
        return list;
    }
    if (kind == QLatin1String("geoPointValue") && v.isObject())
        return v.toObject().toVariantMap();
    good = false;
    return {};
}

QJsonObject encodeFields(const QVariantMap &fields)
{
    QJsonObject out;
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        // The marker is skipped at every depth of nested maps, so the key is absent from the
        // result and whoever stores the document has to supply the time.
        if (!isServerTimestamp(it.value()))
            out.insert(it.key(), encode(it.value()));
    }
    return out;
}

// A field that cannot be decoded is dropped and the rest are kept; the caller gets no sign of it.
QVariantMap decodeFields(const QJsonObject &fields)
{
    QVariantMap out;
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        bool ok = false;
        const QVariant value = decode(it.value().toObject(), &ok);
        if (ok)
            out.insert(it.key(), value);
    }
    return out;
}

// Descends only into objects held directly as values. One inside a list is left as it is, and
// encode converts it when it reaches that element.
QVariantMap toFields(const OrderedJsonObject &object)
{
    QVariantMap out;
    for (const auto &[key, value] : object.entries()) {
        if (value.metaType() == QMetaType::fromType<OrderedJsonObject>())
            out.insert(key, toFields(value.value<OrderedJsonObject>()));
        else
            out.insert(key, value);
    }
    return out;
}

} // namespace CloudValue
