#include "ordered_json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QStringList>
#include <cmath>
#include <cstdio>

OrderedJsonObject::OrderedJsonObject(std::initializer_list<QPair<QString, QVariant>> entries)
{
    for (const auto &e : entries)
        insert(e.first, e.second);
}

OrderedJsonObject &OrderedJsonObject::insert(const QString &key, const QVariant &value)
{
    for (auto &e : m_entries) {
        if (e.first == key) {
            e.second = value;
            return *this;
        }
    }
    m_entries.append({key, value});
    return *this;
}

bool OrderedJsonObject::contains(const QString &key) const
{
    for (const auto &e : m_entries)
        if (e.first == key)
            return true;
    return false;
}

QVariant OrderedJsonObject::value(const QString &key) const
{
    for (const auto &e : m_entries)
        if (e.first == key)
            return e.second;
    return {};
}

QByteArray OrderedJsonObject::toJson() const
{
    QByteArray out = "{";
    bool first = true;
    for (const auto &[key, value] : m_entries) {
        if (!first)
            out += ',';
        first = false;
        out += OrderedJson::quote(key);
        out += ':';
        out += OrderedJson::write(value);
    }
    out += '}';
    return out;
}

namespace OrderedJson {

QByteArray quote(const QString &text)
{
    // QJsonDocument escapes exactly as JSON requires; wrap the text in an
    // array and cut the brackets off.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

static QByteArray number(double d)
{
    if (!std::isfinite(d))
        return "null";
    if (std::floor(d) == d && std::fabs(d) < 1e15)
        return QByteArray::number(qint64(d));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.17g", d);
    // Prefer the shortest text that reads back as the same number.
    for (int precision = 1; precision <= 17; ++precision) {
        char shorter[32];
        std::snprintf(shorter, sizeof shorter, "%.*g", precision, d);
        if (std::strtod(shorter, nullptr) == d)
            return QByteArray(shorter);
    }
    return QByteArray(buf);
}

QByteArray write(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return "null";
    if (value.canConvert<OrderedJsonObject>() && value.metaType() == QMetaType::fromType<OrderedJsonObject>())
        return value.value<OrderedJsonObject>().toJson();
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return value.toBool() ? "true" : "false";
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return QByteArray::number(value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return number(value.toDouble());
    case QMetaType::QString:
    case QMetaType::QByteArray:
        return quote(value.toString());
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
        QByteArray out = "[";
        const QVariantList list = value.toList();
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (i)
                out += ',';
            out += write(list.at(i));
        }
        return out + ']';
    }
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: {
        const QVariantMap map = value.toMap(); // sorted keys
        OrderedJsonObject o;
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            o.insert(it.key(), it.value());
        return o.toJson();
    }
    default:
        return quote(value.toString());
    }
}

} // namespace OrderedJson
