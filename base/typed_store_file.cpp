/*
 * Keeps a hash of typed values in a JSON file and gets back as much as it can from a damaged one.
 * serialize() writes each value as a one-key object naming its type, with a check sum beside it;
 * parse() reads that strictly, and salvage() searches the raw bytes when parse() fails. save()
 * reads the old file, writes and verifies the new one, then keeps the old bytes as the previous
 * copy, from which loadRecovering() fills the gaps. The to... functions at the end read single
 * values without loose conversions.
 */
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
// JSON numbers pass through a double, which holds every integer up to 2^53. One more,
// 9007199254740993, would come back as 9007199254740992.
constexpr qint64 kMaxExactInt = (qint64(1) << 53);

// The key of the object is the type: the integer 5 becomes {"int":5} and the real number 5 becomes
// {"real":5}, so decode() can tell them apart although JSON has one kind of number.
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
    // Exactly one key is allowed: with two, the type would be ambiguous.
    if (o.size() != 1)
        return {};
    const QString type = o.begin().key();
    const QJsonValue v = o.begin().value();
    if (type == QLatin1String("bool") && v.isBool())
        return v.toBool();
    if (type == QLatin1String("int") && v.isDouble()) {
        const double d = v.toDouble();
        // Refuses 2.5 as an "int", and numbers so large that the double may no longer be the
        // integer that was meant. The cast below relies on this range.
        if (std::floor(d) != d || std::fabs(d) > double(kMaxExactInt))
            return {};
        const qint64 i = qint64(d);
        // The same split as in normalise(): what fits an int comes back as int, the rest as
        // qlonglong, so a normalised number keeps its type through a write and a read.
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
            // One item that is no string spoils the whole list, rather than giving back a
            // shortened one.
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

bool isSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// Returns b.size() when nothing but space is left, so callers check the index before they read
// there.
qsizetype skipSpace(const QByteArray &b, qsizetype i)
{
    while (i < b.size() && isSpace(b.at(i)))
        ++i;
    return i;
}

// The end (past the closing quote) of the JSON string that starts at b[i],
// or -1. A string as the store writes it never holds a raw control
// character, so a damaged quote does not swallow more than its line.
qsizetype stringEnd(const QByteArray &b, qsizetype i)
{
    for (qsizetype j = i + 1; j < b.size(); ++j) {
        // Compared unsigned: the bytes of UTF-8 letters above ASCII would be negative as a signed
        // char and pass for control characters.
        const uchar c = uchar(b.at(j));
        if (c == '"')
            return j + 1;
        if (c < 0x20)
            return -1;
        // Steps over the escaped character, so an escaped quote does not end the string. In "a\"b"
        // starting at 0, the backslash at 2 skips the quote at 3, and the quote at 5 gives 6.
        if (c == '\\')
            ++j;
    }
    return -1;
}

std::optional<QString> decodeString(const QByteArray &quoted)
{
    QJsonParseError err{};
    // The brackets make an array of the lone string, as a JSON document needs an array or object
    // at its top. The parser then resolves the escapes.
    const QJsonDocument doc = QJsonDocument::fromJson('[' + quoted + ']', &err);
    if (err.error != QJsonParseError::NoError || !doc.isArray() || !doc.array().at(0).isString())
        return std::nullopt;
    return doc.array().at(0).toString();
}

// Matches the form entrySum() gives: 16 digits in lower case, as toHex() writes them.
bool isSum(const QByteArray &text)
{
    if (text.size() != 16)
        return false;
    for (const char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}
} // namespace

// Brings a value to one of the types encode() writes, or gives an invalid QVariant when that is
// not possible. The smaller integer types and float are widened; types not listed here, such as
// ULongLong, are refused.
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
        // JSON has no way to write infinity or NaN.
        if (!std::isfinite(d))
            return {};
        return d;
    }
    // A generic list is taken when all its items are strings, and an empty one becomes an empty
    // string list. Any other item refuses the whole list.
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

// QJsonObject keeps its keys sorted, so equal values give equal bytes whatever the order of the
// hash. save() relies on that when it compares the old bytes with the new.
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

// Tells two kinds of damage apart. A file that is not JSON or not a store is Corrupt and yields no
// values; in a readable one each entry is judged by itself, and the status is Ok even when some
// fail. Callers that need a whole file must look at skippedKeys and missingKeys too.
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
    // A file without a version reads as 0 and passes.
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
        // In a file with sums, an entry that has none fails as well: the empty text matches no
        // sum.
        if (v.isValid() && (!checked || sums.value(it.key()).toString() == entrySum(it.key(), it.value())))
            result.values.insert(it.key(), v);
        else
            result.skippedKeys << it.key();
    }
    // A sum without its entry shows that the entry was lost, which the values alone could not
    // tell.
    for (auto it = sums.begin(); it != sums.end(); ++it) {
        if (!entries.contains(it.key()))
            result.missingKeys << it.key();
    }
    result.status = Status::Ok;
    return result;
}

// The status and error stay those of parse() even when entries are found, so a salvaged result is
// still Corrupt. parse() sets no values before it fails, so the result starts empty.
TypedStoreFile::LoadResult TypedStoreFile::salvage(const QByteArray &bytes)
{
    LoadResult result = parse(bytes);
    if (result.status == Status::Ok)
        return result;
    // Every `"key": {entry}` and every `"key": "sum"` anywhere in the file
    // is a candidate; an entry is kept when one of the sums found for its
    // key is its own. A damaged bracket, comma or quote elsewhere hides no
    // entry, and a false candidate cannot match a sum.
    QHash<QString, QStringList> sums;
    QList<std::pair<QString, QJsonValue>> entries;
    // Goes on from the next quote, not from the end of the string just read. A stray quote can
    // therefore not shift the pairing of all that follow.
    for (qsizetype i = bytes.indexOf('"'); i >= 0; i = bytes.indexOf('"', i + 1)) {
        const qsizetype keyEnd = stringEnd(bytes, i);
        if (keyEnd < 0)
            continue;
        const qsizetype colon = skipSpace(bytes, keyEnd);
        if (colon >= bytes.size() || bytes.at(colon) != ':')
            continue;
        const qsizetype start = skipSpace(bytes, colon + 1);
        if (start >= bytes.size())
            continue;
        if (bytes.at(start) == '"') {
            const qsizetype end = stringEnd(bytes, start);
            // Cuts off both quotes: with start 10 and end 28, the 16 characters from 11 on are
            // taken.
            const QByteArray text = end < 0 ? QByteArray() : bytes.mid(start + 1, end - start - 2);
            if (isSum(text))
                if (const auto key = decodeString(bytes.mid(i, keyEnd - i)))
                    sums[*key] << QString::fromLatin1(text);
            continue;
        }
        if (bytes.at(start) != '{')
            continue;
        // An entry holds no object: it ends at the first '}' outside a string.
        qsizetype end = start + 1;
        // Strings are jumped over, so a brace inside a text does not end the entry. A broken
        // string makes end -1 and stops the loop.
        while (end >= 0 && end < bytes.size() && bytes.at(end) != '}' && bytes.at(end) != '{')
            end = bytes.at(end) == '"' ? stringEnd(bytes, end) : end + 1;
        // Stopping at '{' means an object within an object, such as "values" itself. It is dropped
        // here, and its inner entries are found from their own quotes.
        if (end < 0 || end >= bytes.size() || bytes.at(end) != '}')
            continue;
        const QJsonDocument entry = QJsonDocument::fromJson(bytes.mid(start, end - start + 1));
        const auto key = decodeString(bytes.mid(i, keyEnd - i));
        if (entry.isObject() && key)
            entries.append({*key, entry.object()});
    }
    for (const auto &[key, entry] : std::as_const(entries)) {
        // The first entry that matches a sum wins. A key without any sum gives an empty list, so
        // nothing is salvaged from a file that holds no sums.
        if (result.values.contains(key) || !sums.value(key).contains(entrySum(key, entry)))
            continue;
        const QVariant v = decode(entry);
        if (v.isValid())
            result.values.insert(key, v);
    }
    // An entry {"text": "0123456789abcdef"} looks just like a key "text" with its sum.
    static const QStringList types{QStringLiteral("int"), QStringLiteral("bool"), QStringLiteral("real"),
                                   QStringLiteral("text"), QStringLiteral("list")};
    for (auto it = sums.cbegin(); it != sums.cend(); ++it)
        if (!result.values.contains(it.key()) && !types.contains(it.key())) // a type name: a text of 16 hex digits
            result.missingKeys << it.key();
    // The hash has no fixed order; sorting makes the result repeatable.
    result.missingKeys.sort();
    return result;
}

// Takes what the file itself still gives, then fills the gaps from the previous copy. Example: a
// corrupt file yields "a" and a lone sum for "c", and the previous copy holds "a" and "b". Then
// "a" comes from the file, "b" is listed in fromPrevious and "c" in lost.
TypedStoreFile::Recovered TypedStoreFile::loadRecovering(const QString &path)
{
    Recovered r;
    r.file = load(path, &r.fileBytes);
    if (r.file.status == Status::Corrupt)
        r.file = [&] {
            // The error of load() is put back afterwards. When the file could not be opened or was
            // too large, fileBytes is empty, and salvage() would report a JSON error instead of
            // the real cause.
            LoadResult salvaged = salvage(r.fileBytes);
            salvaged.error = r.file.error;
            return salvaged;
        }();
    r.values = r.file.values;
    if (r.whole())
        return r;
    QByteArray previousBytes;
    r.previous = load(previousPath(path), &previousBytes);
    if (r.previous.status == Status::Corrupt) {
        const QString error = r.previous.error;
        r.previous = salvage(previousBytes);
        r.previous.error = error;
    }
    QStringList wanted;
    if (r.file.status == Status::Ok) {
        // The file's keys are known: only its damaged ones are looked up.
        wanted = r.file.skippedKeys;
        for (const QString &key : std::as_const(r.file.missingKeys))
            if (!wanted.contains(key))
                wanted << key;
    } else {
        // Without a readable file nobody knows which keys it held, so all keys of the previous
        // copy are wanted. One removed since that copy was made can thus come back.
        wanted = r.previous.values.keys();
        for (const QString &key : std::as_const(r.file.missingKeys))
            if (!wanted.contains(key))
                wanted << key;
    }
    wanted.sort();
    for (const QString &key : std::as_const(wanted)) {
        // A value from the file itself is newer than that of the previous copy and is kept.
        if (r.values.contains(key))
            continue;
        if (r.previous.values.contains(key)) {
            r.values.insert(key, r.previous.values.value(key));
            r.fromPrevious << key;
        } else {
            r.lost << key;
        }
    }
    return r;
}

// When given, bytes receives the content even if parse() calls it Corrupt, because salvage() needs
// it. It stays empty when the file is absent, cannot be opened or is over the limit.
TypedStoreFile::LoadResult TypedStoreFile::load(const QString &path, QByteArray *bytes)
{
    if (bytes)
        bytes->clear();
    QFile file(path);
    if (!file.exists())
        return {};
    LoadResult result;
    // Set first, so that the early returns below carry it; parse() returns a result of its own.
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
    // The one byte asked for beyond the limit tells a file that is too large from one of exactly
    // the limit, which passes.
    if (read.size() > kMaxFileBytes) {
        result.error = QStringLiteral("over the limit of %1 bytes").arg(kMaxFileBytes);
        return result;
    }
    if (bytes)
        *bytes = read;
    return parse(read);
}

// What one entry adds to the file, its sum included: the size of a store with just this entry,
// less that of an empty one. Counting characters first spares serializing a huge value; the count
// returned then is already over kMaxValueBytes.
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

// The order matters: the old bytes are read before the write replaces them, and they become the
// previous copy once the new file has read back. Unchanged bytes are not copied: after saving A, B
// and B again, the previous copy is still A, where otherwise both files would hold B.
bool TypedStoreFile::save(const QString &path, const QVariantHash &values, QString *error)
{
    QByteArray before;
    const LoadResult old = load(path, &before);
    const QByteArray bytes = serialize(values);
    // When verify() fails, the new bytes are already at path, while the previous copy is left as
    // it was.
    if (!AtomicFile::write(path, bytes, error, AtomicFile::Access::Private) || !verify(path, values, error))
        return false;
    // Only a file that read whole becomes the last good copy: a damaged one
    // never replaces it.
    if (old.status == Status::Ok && old.skippedKeys.isEmpty() && old.missingKeys.isEmpty() && before != bytes)
        AtomicFile::write(previousPath(path), before, nullptr, AtomicFile::Access::Private);
    // Keeping the previous copy is an extra: if that write fails, the save still counts as done.
    return true;
}

// Reads the file again from its path and compares it with the values meant, so a write that
// reported success but left something else is noticed. The error may be null.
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

// Decides by the stored type, since QVariant's own conversion would turn a text such as "abc" into
// 0. A double counts when it is whole: 3.0 gives 3, 3.5 gives nothing.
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

// A number outside the range of int, such as 3000000000, gives nothing instead of being cut to
// fit.
std::optional<int> TypedStoreFile::toInt(const QVariant &value)
{
    const std::optional<qint64> i = toInteger(value);
    if (i && *i >= std::numeric_limits<int>::min() && *i <= std::numeric_limits<int>::max())
        return int(*i);
    return std::nullopt;
}

// Integers are accepted too, as a whole number may well have been stored as one.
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

// Strict on purpose of type: the integer 1 is not taken for true.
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

// A single text is not accepted, though QVariant itself would make a list of one item from it.
std::optional<QStringList> TypedStoreFile::toTextList(const QVariant &value)
{
    if (value.metaType().id() == QMetaType::QStringList)
        return value.toStringList();
    return std::nullopt;
}

// Renames the file, so nothing is left at path afterwards. Returns the new name, or an empty
// string when the rename fails.
QString TypedStoreFile::moveAside(const QString &path)
{
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = path + QStringLiteral(".corrupt-") + stamp;
    // The stamp counts whole seconds; a second file within the same one gets "-1", the next "-2".
    for (int n = 1; QFile::exists(target); ++n)
        target = path + QStringLiteral(".corrupt-") + stamp + QLatin1Char('-') + QString::number(n);
    return QFile::rename(path, target) ? target : QString();
}

// Unlike moveAside(), leaves the file where it is. An empty string means that no complete copy was
// made.
QString TypedStoreFile::copyAside(const QString &path)
{
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = path + QStringLiteral(".corrupt-") + stamp;
    for (int n = 1; QFile::exists(target); ++n)
        target = path + QStringLiteral(".corrupt-") + stamp + QLatin1Char('-') + QString::number(n);
    QFile source(path);
    if (!source.open(QIODevice::ReadOnly))
        return {};
    AtomicFile copy(target, AtomicFile::Access::Private);
    if (!copy.open())
        return {};
    // In pieces: a damaged file may be larger than any store may be.
    while (!source.atEnd()) {
        // An empty piece before the end means a failed read; going on would loop without progress.
        const QByteArray piece = source.read(1 << 20);
        if (piece.isEmpty() || !copy.write(piece))
            return {};
    }
    // The name is handed out after commit() has succeeded, so a caller does not report a copy that
    // was not finished.
    return copy.commit() ? target : QString();
}

// With "theme" restored and no key lost this reads "restored from the last good copy: theme -
// lost: nothing".
QString TypedStoreFile::Recovered::summary() const
{
    const auto listed = [](const QStringList &keys) {
        return keys.isEmpty() ? QStringLiteral("nothing") : keys.join(QStringLiteral(", "));
    };
    return QStringLiteral("restored from the last good copy: ") + listed(fromPrevious) + QStringLiteral(" - lost: ")
        + listed(lost);
}
