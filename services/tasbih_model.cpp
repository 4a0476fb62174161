/*
 * Turns loosely typed key-value maps into counters and back, and keeps each count folded into
 * rounds. Reading goes through two lenient readers, one for numbers and one for text, which give
 * nothing for a value of the wrong kind so that a default can step in. Both ways of building a
 * counter here, from arguments and from a map, end in the same folding step. The strict reader
 * only checks kinds and then hands over to the lenient one.
 */
#include "tasbih_model.h"

#include <QDateTime>
#include <QUuid>
#include <climits>
#include <cmath>

TasbihModel TasbihModel::create(const QString &title, int target, const QString &userID, int currentCount, int round,
                                const QString &type, int typeIndex, const QString &lastRecited,
                                std::optional<double> createdAt, const QString &id)
{
    TasbihModel model;
    model.id = id.isEmpty() ? newIdentifier() : id;
    model.userID = userID;
    model.title = title;
    model.target = target;
    model.currentCount = currentCount;
    model.round = round;
    model.type = type;
    model.typeIndex = typeIndex;
    model.lastRecited = lastRecited;
    model.createdAt = createdAt.value_or(nowSeconds());
    // Last, since folding needs target, count and round together: target 33 with count 40 in round
    // 1 becomes round 2, count 7.
    model.normalize();
    return model;
}

void TasbihModel::normalize()
{
    if (currentCount == 0 && round == 1)
        return;
    // In 64 bits every int product and sum below fits: |(r - 1) x t| < 2^62.
    const qint64 t = target < 1 ? 1 : target;
    // The lower bounds serve the arithmetic here; target itself is left as given.
    const qint64 r = round < 1 ? 1 : round;
    const qint64 total = (r - 1) * t + currentCount;
    if (total <= 0) {
        // Nothing counted: the first round, empty.
        round = 1;
        currentCount = 0;
        return;
    }
    // Taking one off first keeps a full round full instead of opening an empty next one. With
    // target 33, a total of 33 gives q = 0, so round 1, count 33; a total of 70 gives q = 2, so
    // round 3, count 4. An empty round 3 (total 66) likewise becomes a full round 2.
    const qint64 q = (total - 1) / t;
    // Checked before the cast below, because q + 1 would no longer fit an int.
    if (q >= qint64(INT_MAX)) {
        // More rounds than a round number holds: the last one, full.
        round = INT_MAX;
        currentCount = int(t);
        return;
    }
    round = int(q + 1);
    currentCount = int((total - 1) - q * t + 1);
}

// Each field is widened before the arithmetic, so neither the subtraction nor the product can
// overflow an int.
qint64 TasbihModel::progress() const { return (qint64(round) - 1) * qint64(target) + qint64(currentCount); }

// Bounded before the cast, so 3000000000 gives 2147483647 rather than wrapping to a negative
// number.
int TasbihModel::saturatedInt(qint64 n) { return int(qBound<qint64>(qint64(INT_MIN), n, qint64(INT_MAX))); }

// Writes the current key names, which fromDictionary looks up after the legacy ones.
OrderedJsonObject TasbihModel::toDictionary() const
{
    return OrderedJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("userID"), userID},
        {QStringLiteral("title"), title},
        {QStringLiteral("target"), target},
        {QStringLiteral("currentCount"), currentCount},
        {QStringLiteral("round"), round},
        {QStringLiteral("type"), type},
        {QStringLiteral("typeIndex"), typeIndex},
        {QStringLiteral("lastRecited"), lastRecited},
        {QStringLiteral("createdAt"), createdAt},
    };
}

std::optional<qint64> TasbihModel::numberOf(const QVariant &value)
{
    const int type = value.metaType().id();
    // A bool would otherwise convert to 0 or 1 and pass for a count.
    if (type == QMetaType::Bool || !value.isValid())
        return std::nullopt;
    if (type == QMetaType::QString) {
        bool ok = false;
        // The whole trimmed text must be an integer: " 42 " gives 42, "33.5" gives nothing.
        const qint64 n = value.toString().trimmed().toLongLong(&ok);
        return ok ? std::optional<qint64>(n) : std::nullopt;
    }
    if (type == QMetaType::Double || type == QMetaType::Float) {
        const double d = value.toDouble();
        // Must precede the cast, which is undefined for NaN or a double out of range. A refused
        // double makes fromDictionary use its default, whereas a large integer is clamped.
        if (!std::isfinite(d) || std::fabs(d) > 2.0e9)
            return std::nullopt;
        return qint64(std::trunc(d));
    }
    bool ok = false;
    const qint64 n = value.toLongLong(&ok);
    return ok && value.canConvert<qint64>() && type != QMetaType::QVariantMap && type != QMetaType::QVariantList
               ? std::optional<qint64>(n)
               : std::nullopt;
}

std::optional<QString> TasbihModel::textOf(const QVariant &value)
{
    if (value.metaType().id() == QMetaType::QString)
        return value.toString();
    return std::nullopt;
}

namespace {
int clampInt(qint64 n) { return TasbihModel::saturatedInt(n); }

// The legacy key's value when it gives one, else the current key's.
template<typename Reader>
auto firstOf(const QVariantMap &map, const char *legacy, const char *current, Reader read)
{
    // A legacy value of the wrong kind counts as absent, so a bool under TasbihCount still lets
    // currentCount be read.
    auto value = read(map.value(QString::fromLatin1(legacy)));
    if (!value)
        value = read(map.value(QString::fromLatin1(current)));
    return value;
}
} // namespace

std::optional<TasbihModel> TasbihModel::fromDictionary(const QVariantMap &map)
{
    const auto title = firstOf(map, "TasbihTitle", "title", textOf);
    if (!title)
        return std::nullopt;
    TasbihModel model;
    model.title = *title;
    model.id = textOf(map.value(QStringLiteral("id"))).value_or(QString());
    // The new id is random, so reading the same entry without an id twice gives two different ids.
    if (model.id.isEmpty())
        model.id = newIdentifier();
    model.userID = textOf(map.value(QStringLiteral("userID"))).value_or(QString());
    model.target = clampInt(firstOf(map, "TasbihTarget", "target", numberOf).value_or(33));
    model.currentCount = clampInt(firstOf(map, "TasbihCount", "currentCount", numberOf).value_or(0));
    model.round = clampInt(firstOf(map, "TasbihRound", "round", numberOf).value_or(1));
    model.typeIndex = clampInt(firstOf(map, "kkTashbihTypeIndex", "typeIndex", numberOf).value_or(0));
    model.type = firstOf(map, "TashbihType", "type", textOf).value_or(QStringLiteral("Tasbih"));
    model.lastRecited = firstOf(map, "TasbihLastRecited", "lastRecited", textOf).value_or(QStringLiteral("Never"));
    const QVariant created = map.value(QStringLiteral("createdAt"));
    const int createdType = created.metaType().id();
    // Stricter than numberOf: a number held as text is not taken as a creation time, and the
    // current time is used instead.
    const bool createdIsNumber = created.isValid() && createdType != QMetaType::Bool && createdType != QMetaType::QString
                                 && created.canConvert<double>() && createdType != QMetaType::QVariantMap
                                 && createdType != QMetaType::QVariantList && createdType != QMetaType::Nullptr;
    model.createdAt = createdIsNumber ? created.toDouble() : nowSeconds();
    model.normalize();
    return model;
}

std::optional<TasbihModel> TasbihModel::fromCompleteDictionary(const QVariantMap &map)
{
    // A missing key yields an invalid value, whose type matches none of the accepted ones, so this
    // also tests presence. Contents are not checked: an empty id passes and is replaced by
    // fromDictionary.
    for (const char *field : {"id", "userID", "title", "type", "lastRecited"}) {
        if (map.value(QString::fromLatin1(field)).metaType().id() != QMetaType::QString)
            return std::nullopt;
    }
    for (const char *field : {"target", "currentCount", "round", "typeIndex", "createdAt"}) {
        const QVariant value = map.value(QString::fromLatin1(field));
        const int type = value.metaType().id();
        if (type != QMetaType::Double && type != QMetaType::LongLong && type != QMetaType::Int)
            return std::nullopt;
    }
    return fromDictionary(map);
}

QString TasbihModel::newIdentifier()
{
    // QUuid draws its bytes from the system's secure random source and sets
    // the version and variant bits.
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

double TasbihModel::nowSeconds() { return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0; }
