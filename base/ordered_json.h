#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

// A JSON object whose keys keep the order they were added in. QJsonObject
// and QVariantMap sort their keys; stored records, payloads and seeds whose
// key order is fixed are written with this instead.
class OrderedJsonObject
{
public:
    OrderedJsonObject() = default;
    OrderedJsonObject(std::initializer_list<QPair<QString, QVariant>> entries);

    // Adds a key, or replaces its value in place when it is already there.
    OrderedJsonObject &insert(const QString &key, const QVariant &value);
    bool contains(const QString &key) const;
    QVariant value(const QString &key) const;
    const QList<QPair<QString, QVariant>> &entries() const { return m_entries; }

    // Compact JSON text, keys in insertion order.
    QByteArray toJson() const;

private:
    QList<QPair<QString, QVariant>> m_entries;
};
Q_DECLARE_METATYPE(OrderedJsonObject)

namespace OrderedJson {
// Writes any value as compact JSON: OrderedJsonObject keeps its order,
// QVariantMap/QVariantHash are written with sorted keys, lists as arrays,
// an invalid or null QVariant as null. Non-finite reals become null.
QByteArray write(const QVariant &value);
QByteArray quote(const QString &text);
} // namespace OrderedJson
