/*
 * Holds JSON objects as a list of pairs, so that keys come out in the order they went in, and
 * converts such values to and from text. Writing is a mutual recursion: write() hands an object to
 * toJson(), which calls write() for each member. Reading uses one Reader per text, whose methods
 * share a position in the bytes; the first failure stores its message and returns false up through
 * all callers. Objects become OrderedJsonObject and arrays QVariantList, and toPlain() turns such
 * a tree into ordinary maps.
 */
#include "ordered_json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QStringList>
#include <cmath>
#include <cctype>
#include <cstdio>

OrderedJsonObject::OrderedJsonObject(std::initializer_list<QPair<QString, QVariant>> entries)
{
    for (const auto &e : entries)
        insert(e.first, e.second);
}

// Keys stay unique: a repeated key gets the new value but keeps its first place, so inserting a=1,
// b=2, a=3 gives a=3, b=2. The search is linear, so building a large object costs quadratic time.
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

bool OrderedJsonObject::remove(const QString &key)
{
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].first == key) {
            m_entries.removeAt(i);
            return true;
        }
    }
    return false;
}

QStringList OrderedJsonObject::keys() const
{
    QStringList out;
    for (const auto &e : m_entries)
        out << e.first;
    return out;
}

QVariant OrderedJsonObject::value(const QString &key) const
{
    for (const auto &e : m_entries)
        if (e.first == key)
            return e.second;
    // A missing key gives an invalid variant, whereas a null that was read from text is a valid
    // variant holding nullptr.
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
    // JSON has no notation for NaN or the infinities.
    if (!std::isfinite(d))
        return "null";
    // Whole values print without a fraction or exponent, so 5.0 becomes "5" and reads back as an
    // integer. The limit keeps the cast well inside qint64; 1e15 itself goes on to the code below
    // and becomes "1e+15".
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
    // Takes in the nullptr variant that the reader stores for null, so a null survives reading and
    // writing.
    if (!value.isValid() || value.isNull())
        return "null";
    // The ordered object is not a built-in metatype with a constant id, so it cannot be a case
    // below; without this test it would reach the default and be written as a string.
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
        // toList() also turns a QStringList into variants, so both kinds share the loop, and an
        // empty list gives "[]".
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
        // A hash has no fixed order; going through a map makes equal contents give equal text.
        const QVariantMap map = value.toMap(); // sorted keys
        OrderedJsonObject o;
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            o.insert(it.key(), it.value());
        return o.toJson();
    }
    default:
        // Other types, such as dates, are written as the string QVariant makes of them.
        return quote(value.toString());
    }
}

namespace {

// A recursive-descent reader of RFC 8259 JSON.
class Reader
{
public:
    explicit Reader(const QByteArray &text) : m_text(text) {}

    // Accepts exactly one value of any kind, with blanks around it. The text "{} x" fails at
    // offset 3, where the x stands. error is touched only on failure.
    std::optional<QVariant> document(QString *error)
    {
        skipSpace();
        QVariant value;
        if (!readValue(value, 0)) {
            if (error)
                *error = m_error;
            return std::nullopt;
        }
        skipSpace();
        if (m_pos != m_text.size()) {
            if (error)
                *error = QStringLiteral("garbage after the value at offset %1").arg(m_pos);
            return std::nullopt;
        }
        return value;
    }

private:
    // Each nested object or array adds a level of recursion, so without a limit a long run of '['
    // could exhaust the stack. A value at depth 512 is still read, one at 513 is refused.
    static constexpr int kMaxDepth = 512;

    // Returns false so that callers can report and leave in one statement. The offset counts
    // bytes, not characters, and is wherever m_pos stands at the time.
    bool fail(const char *what)
    {
        m_error = QStringLiteral("%1 at offset %2").arg(QLatin1String(what)).arg(m_pos);
        return false;
    }
    void skipSpace()
    {
        while (m_pos < m_text.size()) {
            const char c = m_text[m_pos];
            // Just the four blanks JSON allows; isspace would also let through form feeds and
            // vertical tabs.
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
                break;
            ++m_pos;
        }
    }
    bool literal(const char *word)
    {
        const qsizetype n = qsizetype(qstrlen(word));
        // mid() stops at the end of the text, so a cut-off "tru" simply compares unequal. What
        // follows the word is left to the caller: in "[truex]" the array reader refuses the x.
        if (m_text.mid(m_pos, n) != word)
            return fail("unknown literal");
        m_pos += n;
        return true;
    }

    // Chooses the reader by the first byte, which each callee expects at m_pos, so callers skip
    // blanks first. depth is the number of objects and arrays around this value.
    bool readValue(QVariant &out, int depth)
    {
        if (depth > kMaxDepth)
            return fail("nested too deeply");
        if (m_pos >= m_text.size())
            return fail("unexpected end");
        const char c = m_text[m_pos];
        switch (c) {
        case '{':
            return readObject(out, depth);
        case '[':
            return readArray(out, depth);
        case '"': {
            QString text;
            if (!readString(text))
                return false;
            out = text;
            return true;
        }
        case 't':
            // out is set before the word is checked; that does no harm, as a failure makes
            // document() drop the whole result.
            out = true;
            return literal("true");
        case 'f':
            out = false;
            return literal("false");
        case 'n':
            out = QVariant::fromValue(nullptr);
            return literal("null");
        default:
            return readNumber(out);
        }
    }

    bool readObject(QVariant &out, int depth)
    {
        ++m_pos; // {
        OrderedJsonObject object;
        skipSpace();
        // The empty object is handled apart because the loop insists on a key. For the same reason
        // a trailing comma, as in {"a":1,}, ends in "expected a key".
        if (m_pos < m_text.size() && m_text[m_pos] == '}') {
            ++m_pos;
            out = QVariant::fromValue(object);
            return true;
        }
        for (;;) {
            skipSpace();
            if (m_pos >= m_text.size() || m_text[m_pos] != '"')
                return fail("expected a key");
            QString key;
            if (!readString(key))
                return false;
            skipSpace();
            if (m_pos >= m_text.size() || m_text[m_pos] != ':')
                return fail("expected ':'");
            ++m_pos;
            skipSpace();
            QVariant value;
            if (!readValue(value, depth + 1))
                return false;
            // With a key that occurs twice the last value wins, in the place of the first.
            object.insert(key, value);
            skipSpace();
            if (m_pos >= m_text.size())
                return fail("unterminated object");
            if (m_text[m_pos] == ',') {
                ++m_pos;
                continue;
            }
            if (m_text[m_pos] == '}') {
                ++m_pos;
                out = QVariant::fromValue(object);
                return true;
            }
            return fail("expected ',' or '}'");
        }
    }

    bool readArray(QVariant &out, int depth)
    {
        ++m_pos; // [
        QVariantList list;
        skipSpace();
        // Needed because the loop starts by reading a value. After a comma a ']' is not accepted:
        // "[1,]" fails in readNumber with "unexpected character".
        if (m_pos < m_text.size() && m_text[m_pos] == ']') {
            ++m_pos;
            out = list;
            return true;
        }
        for (;;) {
            skipSpace();
            QVariant value;
            if (!readValue(value, depth + 1))
                return false;
            list.append(value);
            skipSpace();
            if (m_pos >= m_text.size())
                return fail("unterminated array");
            if (m_text[m_pos] == ',') {
                ++m_pos;
                continue;
            }
            if (m_text[m_pos] == ']') {
                ++m_pos;
                out = list;
                return true;
            }
            return fail("expected ',' or ']'");
        }
    }

    bool hex4(char16_t &unit)
    {
        if (m_pos + 4 > m_text.size())
            return fail("short \\u escape");
        bool ok = false;
        unit = char16_t(m_text.mid(m_pos, 4).toUInt(&ok, 16));
        // toUInt alone is too lenient: in base 16 it takes a "0x" prefix, so "0x1F" would pass as
        // 31. Checking each of the four bytes refuses the x.
        for (qsizetype i = m_pos; i < m_pos + 4; ++i)
            if (!std::isxdigit(static_cast<unsigned char>(m_text[i])))
                ok = false;
        if (!ok)
            return fail("bad \\u escape");
        m_pos += 4;
        return true;
    }

    bool readString(QString &out)
    {
        ++m_pos; // "
        // Bytes are gathered and decoded together, since decoding them one by one would break
        // characters that take several bytes.
        QByteArray raw; // UTF-8 bytes between escapes
        QString text;
        const auto flush = [&] {
            text += QString::fromUtf8(raw);
            raw.clear();
        };
        while (m_pos < m_text.size()) {
            const char c = m_text[m_pos++];
            if (c == '"') {
                flush();
                out = text;
                return true;
            }
            // The cast matters where char is signed: bytes from 0x80 up would be negative there,
            // and text outside ASCII would be refused as control characters.
            if (static_cast<unsigned char>(c) < 0x20)
                return fail("control character in a string");
            if (c != '\\') {
                raw += c;
                continue;
            }
            // A backslash as the last byte leaves the loop and is reported as an unterminated
            // string.
            if (m_pos >= m_text.size())
                break;
            const char e = m_text[m_pos++];
            // The bytes before the escape must go into text first, or the escaped character would
            // land ahead of them.
            flush();
            switch (e) {
            case '"': text += u'"'; break;
            case '\\': text += u'\\'; break;
            case '/': text += u'/'; break;
            case 'b': text += u'\b'; break;
            case 'f': text += u'\f'; break;
            case 'n': text += u'\n'; break;
            case 'r': text += u'\r'; break;
            case 't': text += u'\t'; break;
            case 'u': {
                char16_t unit = 0;
                if (!hex4(unit))
                    return false;
                text += QChar(unit);
                break;
            }
            default:
                return fail("bad escape");
            }
        }
        return fail("unterminated string");
    }

    bool readNumber(QVariant &out)
    {
        const qsizetype start = m_pos;
        const auto digits = [&] {
            const qsizetype from = m_pos;
            while (m_pos < m_text.size() && std::isdigit(static_cast<unsigned char>(m_text[m_pos])))
                ++m_pos;
            return m_pos - from;
        };
        if (m_pos < m_text.size() && m_text[m_pos] == '-')
            ++m_pos;
        const qsizetype intStart = m_pos;
        if (digits() == 0)
            return fail("unexpected character");
        // Refuses "012" and "-012", but "0" and "0.5" pass, as their integer part is a single
        // digit.
        if (m_pos - intStart > 1 && m_text[intStart] == '0')
            return fail("leading zero");
        bool whole = true;
        if (m_pos < m_text.size() && m_text[m_pos] == '.') {
            ++m_pos;
            whole = false;
            if (digits() == 0)
                return fail("digits expected after '.'");
        }
        if (m_pos < m_text.size() && (m_text[m_pos] == 'e' || m_text[m_pos] == 'E')) {
            ++m_pos;
            whole = false;
            if (m_pos < m_text.size() && (m_text[m_pos] == '+' || m_text[m_pos] == '-'))
                ++m_pos;
            if (digits() == 0)
                return fail("digits expected in the exponent");
        }
        const QByteArray token = m_text.mid(start, m_pos - start);
        // The notation decides the type: "1" becomes a qlonglong, "1.0" and "1e0" a double. An
        // integer beyond 64 bits, such as 9223372036854775808, falls through and becomes the
        // nearest double.
        if (whole) {
            bool ok = false;
            const qlonglong n = token.toLongLong(&ok);
            if (ok) {
                out = n;
                return true;
            }
        }
        out = token.toDouble();
        return true;
    }

    // A reference, so the bytes must outlive the Reader; read() keeps to this by using it within a
    // single expression.
    const QByteArray &m_text;
    qsizetype m_pos = 0;
    QString m_error;
};

} // namespace

std::optional<QVariant> read(const QByteArray &json, QString *error)
{
    return Reader(json).document(error);
}

// Strings come back without quotes, numbers and booleans as their JSON text (2.50 gives "2.5").
// Null, lists and objects give a null string.
QString textOf(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.metaType().id()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return QString::fromUtf8(write(value));
    default:
        return {};
    }
}

// Works down through ordered objects and lists, returning other values unchanged. The order of
// keys is lost, since QVariantMap sorts them.
QVariant toPlain(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<OrderedJsonObject>()) {
        QVariantMap map;
        const OrderedJsonObject object = value.value<OrderedJsonObject>();
        for (const auto &[key, entry] : object.entries())
            map.insert(key, toPlain(entry));
        return map;
    }
    if (value.metaType().id() == QMetaType::QVariantList) {
        QVariantList list;
        for (const QVariant &entry : value.toList())
            list << toPlain(entry);
        return list;
    }
    return value;
}

} // namespace OrderedJson
