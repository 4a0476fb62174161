#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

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
    // Removes the key; false when it was not there.
    bool remove(const QString &key);
    bool isEmpty() const { return m_entries.isEmpty(); }
    qsizetype size() const { return m_entries.size(); }
    QStringList keys() const;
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

// Reads JSON text keeping the key order of every object: objects become
// OrderedJsonObject, arrays QVariantList, whole numbers qint64 (double when
// out of range), other numbers double, null a null QVariant. Nothing, with
// the reason in error, when the text is not one well-formed JSON value.
// Writing the result back with write() gives the same keys in the same order.
std::optional<QVariant> read(const QByteArray &json, QString *error = nullptr);

// The text form of a JSON value: a text as it is, a number or boolean as
// JSON writes it ("1", "2.5", "true"); "" for null, absent, lists, objects.
QString textOf(const QVariant &value);

// A plain QVariantMap / QVariantList copy of a read value (keys sorted),
// for code that does not care about order.
QVariant toPlain(const QVariant &value);
} // namespace OrderedJson
