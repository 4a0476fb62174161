#include "typed_store_file.h"

#include "atomic_file.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <limits>

namespace {
constexpr auto kFormat = "sumavel-store";
constexpr int kVersion = 1;
constexpr qint64 kMaxExactInt = (qint64(1) << 53);

QJsonValue encode(const QVariant &v)
{
    QJsonObject o;
    switch (v.metaType().id()) {
    case QMetaType::Bool:
        o.insert(QStringLiteral("bool"), v.toBool());
        break;
    case QMetaType::Int:
    case QMetaType::LongLong:
        o.insert(QStringLiteral("int"), double(v.toLongLong()));
        break;
    case QMetaType::Double:
        o.insert(QStringLiteral("real"), v.toDouble());
        break;
    case QMetaType::QString:
        o.insert(QStringLiteral("text"), v.toString());
        break;
    case QMetaType::QStringList:
        o.insert(QStringLiteral("list"), QJsonArray::fromStringList(v.toStringList()));
        break;
    default:
        return {};
    }
    return o;
}

// Decodes one entry; returns an invalid QVariant when it is not well formed.
QVariant decode(const QJsonValue &entry)
{
    if (!entry.isObject())
        return {};
    const QJsonObject o = entry.toObject();
    if (o.size() != 1)
        return {};
    const QString type = o.begin().key();
    const QJsonValue v = o.begin().value();
    if (type == QLatin1String("bool") && v.isBool())
        return v.toBool();
    if (type == QLatin1String("int") && v.isDouble()) {
        const double d = v.toDouble();
        if (std::floor(d) != d || std::fabs(d) > double(kMaxExactInt))
            return {};
        const qint64 i = qint64(d);
        if (i >= std::numeric_limits<int>::min() && i <= std::numeric_limits<int>::max())
            return int(i);
        return QVariant::fromValue<qlonglong>(i);
    }
    if (type == QLatin1String("real") && v.isDouble())
        return v.toDouble();
    if (type == QLatin1String("text") && v.isString())
        return v.toString();
    if (type == QLatin1String("list") && v.isArray()) {
        QStringList list;
        for (const QJsonValue &item : v.toArray()) {
            if (!item.isString())
                return {};
            list << item.toString();
        }
        return list;
    }
    return {};
}
// The check sum of one entry as it is written: the first 16 hex digits of
// the SHA-256 of {key: entry} in compact JSON. A value parsed from the file
// gives back the same JSON (numbers are written in their shortest exact
// form), so any change of its key, type or value changes its sum.
QString entrySum(const QString &key, const QJsonValue &entry)
{
    const QByteArray compact = QJsonDocument(QJsonObject{{key, entry}}).toJson(QJsonDocument::Compact);
    return QString::fromLatin1(QCryptographicHash::hash(compact, QCryptographicHash::Sha256).toHex().left(16));
}
} // namespace

QVariant TypedStoreFile::normalise(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::Bool:
    case QMetaType::QString:
    case QMetaType::QStringList:
        return value;
    case QMetaType::Int:
        return value.toInt();
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort: {
        const qlonglong i = value.toLongLong();
        if (std::llabs(i) > kMaxExactInt)
            return {};
        if (i >= std::numeric_limits<int>::min() && i <= std::numeric_limits<int>::max())
            return int(i);
        return QVariant::fromValue<qlonglong>(i);
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        if (!std::isfinite(d))
            return {};
        return d;
    }
    case QMetaType::QVariantList: {
        QStringList list;
        for (const QVariant &item : value.toList()) {
            if (item.metaType().id() != QMetaType::QString)
                return {};
            list << item.toString();
        }
        return list;
    }
    default:
        return {};
    }
}

bool TypedStoreFile::isStorable(const QVariant &value)
{
    return normalise(value).isValid();
}

QByteArray TypedStoreFile::serialize(const QVariantHash &values)
{
    QJsonObject entries;
    QJsonObject sums;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const QJsonValue v = encode(it.value());
        if (v.isUndefined())
            continue;
        entries.insert(it.key(), v);
        sums.insert(it.key(), entrySum(it.key(), v));
    }
    QJsonObject root;
    root.insert(QStringLiteral("format"), QString::fromLatin1(kFormat));
    root.insert(QStringLiteral("version"), kVersion);
    root.insert(QStringLiteral("values"), entries);
    root.insert(QStringLiteral("sums"), sums);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

TypedStoreFile::LoadResult TypedStoreFile::parse(const QByteArray &bytes)
{
    LoadResult result;
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &err);
    if (err.error != QJsonParseError::NoError) {
        result.status = Status::Corrupt;
        result.error = err.errorString() + QStringLiteral(" at offset ") + QString::number(err.offset);
        return result;
    }
    const QJsonObject root = doc.object();
    if (!doc.isObject() || root.value(QStringLiteral("format")).toString() != QLatin1String(kFormat)
        || !root.value(QStringLiteral("values")).isObject()) {
        result.status = Status::Corrupt;
        result.error = QStringLiteral("not a store file");
        return result;
    }
    if (root.value(QStringLiteral("version")).toInt() > kVersion) {
        result.status = Status::Corrupt;
        result.error = QStringLiteral("written by a newer version");
        return result;
    }
    const QJsonObject entries = root.value(QStringLiteral("values")).toObject();
    // Files of earlier versions have no sums: their entries are taken as
    // they read.
    const QJsonValue sumsValue = root.value(QStringLiteral("sums"));
    const bool checked = sumsValue.isObject();
    const QJsonObject sums = sumsValue.toObject();
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        const QVariant v = decode(it.value());
        if (v.isValid() && (!checked || sums.value(it.key()).toString() == entrySum(it.key(), it.value())))
            result.values.insert(it.key(), v);
        else
            result.skippedKeys << it.key();
    }
    for (auto it = sums.begin(); it != sums.end(); ++it) {
        if (!entries.contains(it.key()))
            result.missingKeys << it.key();
    }
    result.status = Status::Ok;
    return result;
}

TypedStoreFile::LoadResult TypedStoreFile::load(const QString &path, QByteArray *bytes)
{
    if (bytes)
        bytes->clear();
    QFile file(path);
    if (!file.exists())
        return {};
    LoadResult result;
    result.status = Status::Corrupt;
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = file.errorString();
        return result;
    }
    // Checked before reading: an oversized store is never read whole.
    if (file.size() > kMaxFileBytes) {
        result.error = QStringLiteral("%1 bytes, over the limit of %2").arg(file.size()).arg(kMaxFileBytes);
        return result;
    }
    // Read at most the limit, in case the file grows meanwhile.
    const QByteArray read = file.read(kMaxFileBytes + 1);
    if (read.size() > kMaxFileBytes) {
        result.error = QStringLiteral("over the limit of %1 bytes").arg(kMaxFileBytes);
        return result;
    }
    if (bytes)
        *bytes = read;
    return parse(read);
}

qint64 TypedStoreFile::entrySize(const QString &key, const QVariant &value)
{
    qint64 characters = key.size();
    if (value.metaType().id() == QMetaType::QString)
        characters += value.toString().size();
    else if (value.metaType().id() == QMetaType::QStringList)
        for (const QString &item : value.toStringList())
            characters += item.size();
    // Every character takes at least one byte in the file.
    if (characters > kMaxValueBytes)
        return characters;
    static const qint64 empty = serialize({}).size();
    // The separator between two entries is counted too.
    return serialize({{key, value}}).size() - empty + 2;
}

bool TypedStoreFile::save(const QString &path, const QVariantHash &values, QString *error)
{
    return AtomicFile::write(path, serialize(values), error, AtomicFile::Access::Private) && verify(path, values, error);
}

bool TypedStoreFile::verify(const QString &path, const QVariantHash &values, QString *error)
{
    const LoadResult back = load(path);
    QString why;
    if (back.status != Status::Ok)
        why = back.status == Status::Missing ? QStringLiteral("it is gone") : back.error;
    else if (!back.skippedKeys.isEmpty() || !back.missingKeys.isEmpty() || back.values != values)
        why = QStringLiteral("its values differ from those written");
    if (why.isEmpty())
        return true;
    if (error)
        *error = path + QStringLiteral(" does not read back: ") + why;
    return false;
}

std::optional<qint64> TypedStoreFile::toInteger(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
        return value.toLongLong();
    case QMetaType::Double: {
        const double d = value.toDouble();
        if (std::isfinite(d) && std::floor(d) == d && std::fabs(d) <= double(kMaxExactInt))
            return qint64(d);
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

std::optional<int> TypedStoreFile::toInt(const QVariant &value)
{
    const std::optional<qint64> i = toInteger(value);
    if (i && *i >= std::numeric_limits<int>::min() && *i <= std::numeric_limits<int>::max())
        return int(*i);
    return std::nullopt;
}

std::optional<double> TypedStoreFile::toReal(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::LongLong:
        return value.toDouble();
    default:
        return std::nullopt;
    }
}

std::optional<bool> TypedStoreFile::toBool(const QVariant &value)
{
    if (value.metaType().id() == QMetaType::Bool)
        return value.toBool();
    return std::nullopt;
}

std::optional<QString> TypedStoreFile::toText(const QVariant &value)
{
    if (value.metaType().id() == QMetaType::QString)
        return value.toString();
    return std::nullopt;
}

std::optional<QStringList> TypedStoreFile::toTextList(const QVariant &value)
{
    if (value.metaType().id() == QMetaType::QStringList)
        return value.toStringList();
    return std::nullopt;
}

QString TypedStoreFile::moveAside(const QString &path)
{
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = path + QStringLiteral(".corrupt-") + stamp;
    for (int n = 1; QFile::exists(target); ++n)
        target = path + QStringLiteral(".corrupt-") + stamp + QLatin1Char('-') + QString::number(n);
    return QFile::rename(path, target) ? target : QString();
}
