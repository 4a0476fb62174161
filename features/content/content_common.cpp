/*
 * Gathers the helpers that the content pages share: a tolerant JSON decoder, a pattern-based
 * property-list reader, a converter from marked-up to plain text, and asset lookup under a
 * switchable root. The parsing functions keep nothing between calls except their compiled patterns
 * and the reference table, while the asset root and the style object are shared by the whole
 * process. The style and listener objects turn language changes, and for the listener theme
 * changes too, into notify signals that QML bindings follow.
 */
#include "content_common.h"

#include "core/l10n.h"
#include "core/prefs.h"

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonDocument>
#include <QQuickItem>
#include <QQuickWindow>
#include <QJsonParseError>
#include <QQmlEngine>
#include <QRegularExpression>

QVariant lenientJsonDecode(const QString &text)
{
    // The group keeps the blanks and the bracket and drops only the comma, so "[1, 2, ]" becomes
    // "[1, 2 ]". One pass removes one comma: ",,]" still holds a comma afterwards and ends in the
    // exception below.
    static const QRegularExpression trailingComma(QStringLiteral(",(\\s*[\\]}])"));
    QString repaired = text;
    repaired.replace(trailingComma, QStringLiteral("\\1"));
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(repaired.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        throw JsonFormatError(QStringLiteral("FormatException: %1 (at offset %2)")
                                  .arg(error.errorString())
                                  .arg(error.offset)
                                  .toStdString());
    // An array arrives as a QVariantList and an object as a QVariantMap, so a caller can tell them
    // apart by the variant's metatype.
    return doc.isArray() ? QVariant(doc.array().toVariantList()) : QVariant(doc.object().toVariantMap());
}

QString plistValue(const PlistDict &dict, const QString &key)
{
    // A missing key and a key with an empty value give the same result; a caller that must tell
    // them apart has to walk the list itself.
    for (const auto &[k, v] : dict)
        if (k == key)
            return v;
    return {};
}

namespace {
QString unescapePlist(QString text)
{
    // The ampersand last: "&amp;lt;" reads as the four characters "&lt;".
    text.replace(QLatin1String("&lt;"), QLatin1String("<"));
    text.replace(QLatin1String("&gt;"), QLatin1String(">"));
    text.replace(QLatin1String("&quot;"), QLatin1String("\""));
    text.replace(QLatin1String("&apos;"), QLatin1String("'"));
    text.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return text;
}
} // namespace

QList<PlistDict> parsePlistArrayOfDicts(const QString &text)
{
    static const QRegularExpression dictRe(QStringLiteral("<dict>(.*?)</dict>"),
                                           QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression pairRe(QStringLiteral("<key>(.*?)</key>\\s*<string>(.*?)</string>"),
                                           QRegularExpression::DotMatchesEverythingOption);
    QList<PlistDict> result;
    for (auto dicts = dictRe.globalMatch(text); dicts.hasNext();) {
        const QString body = dicts.next().captured(1);
        PlistDict dict;
        for (auto pairs = pairRe.globalMatch(body); pairs.hasNext();) {
            const auto pair = pairs.next();
            const QString key = unescapePlist(pair.captured(1));
            const QString value = unescapePlist(pair.captured(2));
            // A repeated key overwrites the earlier value but keeps its first position, so a=1,
            // b=2, a=3 becomes a=3, b=2. Keys therefore stay unique, which lets plistValue() stop
            // at the first match.
            auto it = std::find_if(dict.begin(), dict.end(), [&](const auto &p) { return p.first == key; });
            if (it != dict.end())
                it->second = value;
            else
                dict.append({key, value});
        }
        // Appended even when no pair was found, so an empty dictionary still takes its place in
        // the list.
        result.append(dict);
    }
    return result;
}

namespace {
// The lookup is case-sensitive, which "Ocirc" and "ocirc" rely on. Values are single UTF-16 units,
// so a character above U+FFFF would not fit this table.
const QHash<QString, char16_t> &namedReferences()
{
    static const QHash<QString, char16_t> table = {
        {QStringLiteral("amp"), u'&'},       {QStringLiteral("lt"), u'<'},        {QStringLiteral("gt"), u'>'},
        {QStringLiteral("quot"), u'"'},      {QStringLiteral("apos"), u'\''},     {QStringLiteral("nbsp"), u'\u00A0'},
        {QStringLiteral("Ocirc"), u'\u00D4'}, {QStringLiteral("ocirc"), u'\u00F4'}, {QStringLiteral("rsquo"), u'\u2019'},
        {QStringLiteral("lsquo"), u'\u2018'}, {QStringLiteral("rdquo"), u'\u201D'}, {QStringLiteral("ldquo"), u'\u201C'},
        {QStringLiteral("hellip"), u'\u2026'}, {QStringLiteral("ndash"), u'\u2013'}, {QStringLiteral("mdash"), u'\u2014'},
    };
    return table;
}

// The character of a reference's group; nothing where decoding fails.
std::optional<QString> decodeReference(const QString &group)
{
    if (group.startsWith(u'#')) {
        // "#x27" skips two characters and reads 27 in base 16, while "#39" skips one and reads
        // base 10; both give the apostrophe. The caller's pattern also lets "#3F" through, which
        // fails as a decimal number and so stays as written.
        const bool hex = group.startsWith(QLatin1String("#x"));
        bool ok = false;
        const qulonglong code = group.mid(hex ? 2 : 1).toULongLong(&ok, hex ? 16 : 10);
        // Outside Unicode (or a surrogate) the reference stays as written.
        if (!ok || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return std::nullopt;
        const char32_t c = char32_t(code);
        return QString::fromUcs4(&c, 1);
    }
    const auto it = namedReferences().constFind(group);
    if (it == namedReferences().cend())
        return std::nullopt;
    return QString(QChar(*it));
}
} // namespace

QString htmlToPlainText(const QString &input)
{
    static const QRegularExpression lineBreak(QStringLiteral("<br[^>]*>"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    static const QRegularExpression blanks(QStringLiteral("[ \\t\\n\\r\\f]+"));
    static const QRegularExpression placeholder(QStringLiteral(" ?\\x{0000} ?"));
    static const QRegularExpression reference(QStringLiteral("&(#x?[0-9a-fA-F]+|[a-zA-Z]+);"));
    QString text = input;
    // Line breaks hide behind a null character while the other tags go and blanks collapse; turned
    // into line feeds now, they would be collapsed into spaces too. For "a <br>", a source line
    // feed and " b", the steps end in "a", one line feed and "b".
    text.replace(lineBreak, QString(QChar(0)));
    text.remove(tag);
    text.replace(blanks, QStringLiteral(" "));
    text.replace(placeholder, QStringLiteral("\n"));
    // Decoding waits until the tags are gone, so "&lt;b&gt;" ends as the visible text "<b>"
    // instead of being removed. It is a single pass: "&amp;lt;" gives "&lt;" and is not decoded
    // again.
    QString decoded;
    decoded.reserve(text.size());
    qsizetype last = 0;
    for (auto matches = reference.globalMatch(text); matches.hasNext();) {
        const auto m = matches.next();
        decoded += QStringView(text).mid(last, m.capturedStart() - last);
        const auto character = decodeReference(m.captured(1));
        decoded += character ? *character : m.captured(0);
        last = m.capturedEnd();
    }
    decoded += QStringView(text).mid(last);
    // Trimming per line also takes decoded no-break spaces off the line ends, while those inside a
    // line stay. The last trim drops empty lines at the start and end but keeps those in between.
    QStringList lines = decoded.split(u'\n');
    for (QString &line : lines)
        line = line.trimmed();
    return lines.join(u'\n').trimmed();
}

namespace ContentAssets {
namespace {
QString &rootRef()
{
    static QString value;
    return value;
}
} // namespace

QString root()
{
    return rootRef().isEmpty() ? QStringLiteral(":/assets") : rootRef();
}

void setRoot(const QString &root)
{
    rootRef() = root;
}

QString path(const QString &relative)
{
    return root() + u'/' + relative;
}

std::optional<QString> readText(const QString &relative)
{
    QFile file(path(relative));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // An empty file gives an empty text, not nullopt, which is kept for a file that could not be
    // opened.
    return QString::fromUtf8(file.readAll());
}
} // namespace ContentAssets

ContentStyle::ContentStyle()
{
    // The alignment is not stored: langAlign() computes it from the current code at each read, so
    // passing the signal on is enough to refresh bindings.
    connect(&L10n::instance(), &L10n::languageChanged, this, &ContentStyle::langAlignChanged);
}

ContentStyle &ContentStyle::instance()
{
    static ContentStyle *style = new ContentStyle;
    return *style;
}

ContentStyle *ContentStyle::create(QQmlEngine *, QJSEngine *)
{
    // An engine would otherwise own the object its factory returns and delete it on shutdown,
    // leaving instance() with a dangling reference. With C++ ownership several engines can share
    // the one object.
    QQmlEngine::setObjectOwnership(&instance(), QQmlEngine::CppOwnership);
    return &instance();
}

int ContentStyle::langAlignFor(const QString &languageCode)
{
    return languageCode == QLatin1String("ur") || languageCode == QLatin1String("ar") ? Qt::AlignRight : Qt::AlignLeft;
}

int ContentStyle::langAlign() const
{
    return langAlignFor(L10n::instance().currentCode());
}

double ContentStyle::lineHeight(double size)
{
    // A size of zero or less counts as 17, which also avoids a division by zero. Size 20 gives
    // 1.172 + 0.1 = 1.272.
    return 1.172 + 2.0 / (size > 0 ? size : 17.0);
}

QColor ContentStyle::cardFill(const QColor &theme)
{
    QColor c = theme;
    // The alpha is replaced, not multiplied, so a half-transparent theme colour also ends at 0.05.
    c.setAlphaF(0.05f);
    return c;
}

QColor ContentStyle::cardBorder(const QColor &theme)
{
    QColor c = theme;
    c.setAlphaF(0.15f);
    return c;
}

ContentListener::ContentListener(QObject *parent)
    : QObject(parent)
{
    connect(&Prefs::instance(), &Prefs::themeColorChanged, this, &ContentListener::bump);
    connect(&L10n::instance(), &L10n::languageChanged, this, &ContentListener::bump);
}

void ContentListener::bump()
{
    ++m_generation;
    emit generationChanged();
}

QString twoDigits(qint64 number)
{
    // Longer numbers are not cut: 0 gives "00" and 100 stays "100".
    return QString::number(number).rightJustified(2, u'0');
}

std::optional<QRectF> screenRect(const QQuickItem *item)
{
    if (!item || !item->window() || item->width() <= 0 || item->height() <= 0)
        return std::nullopt;
    // Only the origin is mapped to the screen; the size is the item's own width and height,
    // without any scaling applied to it.
    const QPointF topLeft = item->mapToGlobal(QPointF(0, 0));
    return QRectF(topLeft, QSizeF(item->width(), item->height()));
}
