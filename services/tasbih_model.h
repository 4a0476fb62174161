#pragma once

#include "base/ordered_json.h"

#include <QString>
#include <QVariantMap>
#include <optional>

// One tasbih counter: what is recited, the count of one round, the count
// within the current round and the round.
struct TasbihModel
{
    QString id;
    QString userID;
    QString title;
    int target = 33;
    int currentCount = 0;
    int round = 1;
    QString type = QStringLiteral("Tasbih");
    int typeIndex = 0;
    QString lastRecited = QStringLiteral("Never");
    double createdAt = 0; // seconds since 1970 UTC, millisecond precision

    // A normalised counter; an empty id gets a new one, createdAt nothing
    // means now.
    static TasbihModel create(const QString &title, int target, const QString &userID, int currentCount = 0,
                              int round = 1, const QString &type = QStringLiteral("Tasbih"), int typeIndex = 0,
                              const QString &lastRecited = QStringLiteral("Never"),
                              std::optional<double> createdAt = std::nullopt, const QString &id = {});

    // Folds the count into rounds of target. Computed in 64 bits; a count
    // beyond the last round number stops there (the round full).
    void normalize();
    // Counted beads so far: (round - 1) x target + currentCount, in 64
    // bits for any field values.
    qint64 progress() const;
    // A stored number as an int field: beyond its range, the nearest end.
    static int saturatedInt(qint64 n);

    // The ten fields in their fixed order.
    OrderedJsonObject toDictionary() const;
    // From a stored or cloud dictionary or an earlier version's entry;
    // nothing without a title.
    static std::optional<TasbihModel> fromDictionary(const QVariantMap &map);
    // From a stored dictionary with all ten fields of the right JSON kinds;
    // nothing otherwise.
    static std::optional<TasbihModel> fromCompleteDictionary(const QVariantMap &map);

    // A random version-4 UUID in upper case.
    static QString newIdentifier();
    static double nowSeconds();

    // The number of a value: an integer, another number truncated toward
    // zero, or a decimal integer text.
    static std::optional<qint64> numberOf(const QVariant &value);
    static std::optional<QString> textOf(const QVariant &value);

    bool operator==(const TasbihModel &other) const = default;
};
