/*
 * Turns a language code into a table of texts and answers lookups from it. init() settles the
 * code, from Prefs or from the device, and loads English into m_english before apply() fills
 * m_strings; setLanguage() later goes through the same apply(). tr() reads both tables, the
 * current one first, so before init() has run it finds nothing and hands back its key. The code,
 * the tables and the signal belong to one shared instance, which C++ and QML both use.
 */
#include "l10n.h"
#include "base/log_categories.h"

#include "prefs.h"

#include <QDebug>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QQmlEngine>

namespace {
const QString kLanguageKey = QStringLiteral("currentLanguageKey");
}

L10n &L10n::instance()
{
    // Created on first use and not deleted, so a text can still be asked for while other statics
    // are being destroyed.
    static L10n *l10n = new L10n;
    return *l10n;
}

L10n *L10n::create(QQmlEngine *, QJSEngine *)
{
    // Without this the engine would take ownership of the pointer it receives here and delete the
    // shared instance along with itself.
    QQmlEngine::setObjectOwnership(&instance(), QQmlEngine::CppOwnership);
    return &instance();
}

const QStringList &L10n::codes()
{
    // Runs parallel to displayNames(): the same index must mean the same language in both lists.
    // Index 5 is English here and there, and currentName() relies on that number.
    static const QStringList list = {
        QStringLiteral("ar"), QStringLiteral("bn-BD"), QStringLiteral("zh-Hans"), QStringLiteral("zh-Hant"),
        QStringLiteral("nl"), QStringLiteral("en"), QStringLiteral("fr"), QStringLiteral("de"),
        QStringLiteral("hi"), QStringLiteral("id"), QStringLiteral("it"), QStringLiteral("ja"),
        QStringLiteral("ko"), QStringLiteral("pt-PT"), QStringLiteral("ru"), QStringLiteral("es"),
        QStringLiteral("th"), QStringLiteral("tr"), QStringLiteral("ur"),
    };
    return list;
}

const QStringList &L10n::displayNames()
{
    static const QStringList list = {
        QStringLiteral("عربى"), QStringLiteral("বাঙালি"), QStringLiteral("简体中文）"),
        QStringLiteral("中國傳統的）"), QStringLiteral("Nederlands"), QStringLiteral("English"),
        QStringLiteral("français"), QStringLiteral("Deutsche"), QStringLiteral("हिंदी"),
        QStringLiteral("bahasa Indonesia"), QStringLiteral("italiano"), QStringLiteral("日本語"),
        QStringLiteral("한국어"), QStringLiteral("Português"), QStringLiteral("русский"),
        QStringLiteral("Español"), QStringLiteral("ไทย"), QStringLiteral("Türkçe"), QStringLiteral("اردو"),
    };
    return list;
}

QString L10n::assetPath(const QString &code)
{
    return QStringLiteral(":/assets/l10n/") + code + QStringLiteral(".json");
}

QHash<QString, QString> L10n::load(const QString &code)
{
    return loadFile(assetPath(code));
}

QHash<QString, QString> L10n::loadFile(const QString &path)
{
    QHash<QString, QString> table;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcSettings).noquote() << "L10n: no table at" << path;
        return table;
    }
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject()) {
        qCWarning(lcSettings).noquote() << "L10n: malformed table" << path;
        return table;
    }
    const QJsonObject object = doc.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        // One value that is not a text rejects the whole table, including the entries already
        // inserted, so a caller gets either every entry or none.
        if (!it.value().isString()) {
            qCWarning(lcSettings).noquote() << "L10n: non-text value" << it.key() << "in table" << path;
            return {};
        }
        table.insert(it.key(), it.value().toString());
    }
    return table;
}

void L10n::init()
{
    std::optional<QString> stored = Prefs::instance().getString(kLanguageKey);
    QString code;
    if (stored) {
        code = *stored;
    } else {
        // The language subtag alone; QLocale already canonicalises old codes.
        const QString device = QLocale::languageToCode(QLocale().language());
        // The match is exact. A device set to German gives "de", which is listed; Portuguese gives
        // "pt", which is not the listed "pt-PT", so the choice is "en".
        code = codes().contains(device) ? device : QStringLiteral("en");
        // Storing the choice fixes it: later starts take the stored code and no longer follow the
        // device.
        Prefs::instance().setString(kLanguageKey, code);
    }
    // Must come before apply(), which copies this table when the code is "en".
    m_english = load(QStringLiteral("en"));
    apply(code);
}

void L10n::setLanguage(const QString &code)
{
    if (!codes().contains(code))
        return;
    Prefs::instance().setString(kLanguageKey, code);
    apply(code);
}

void L10n::apply(const QString &code)
{
    m_strings = code == QLatin1String("en") ? m_english : load(code);
    // The strings are already replaced when the signal goes out, so bindings that look texts up
    // again get the new ones. m_code starts as "en", so starting in English emits nothing.
    if (m_code != code) {
        m_code = code;
        emit languageChanged(code);
    }
}

QString L10n::isolated(const QString &text) const
{
    // Digits, spaces and punctuation are neither opposite nor along: they do not start a run and
    // do not end one.
    const auto opposite = [rtl = isRTL()](QChar c) {
        const QChar::Direction d = c.direction();
        return rtl ? d == QChar::DirL : (d == QChar::DirR || d == QChar::DirAL);
    };
    const auto along = [rtl = isRTL()](QChar c) {
        const QChar::Direction d = c.direction();
        return rtl ? (d == QChar::DirR || d == QChar::DirAL) : d == QChar::DirL;
    };
    // Runs from an opposite letter to the last opposite letter before the
    // next letter along the reading direction (or the end).
    QString out;
    qsizetype i = 0;
    while (i < text.size()) {
        if (!opposite(text[i])) {
            out += text[i++];
            continue;
        }
        qsizetype last = i, j = i;
        // In Arabic, for "5 km/h" followed by a space and an Arabic letter, the run starts at k,
        // passes the slash and stops at the Arabic letter with last on h. Only "km/h" is isolated;
        // the 5 and both spaces stay outside.
        while (j < text.size() && !along(text[j])) {
            if (opposite(text[j]))
                last = j;
            ++j;
        }
        out += QChar(0x2068) + text.mid(i, last - i + 1) + QChar(0x2069);
        i = last + 1;
    }
    return out;
}

QString L10n::tr(const QString &key) const
{
    if (const auto it = m_strings.constFind(key); it != m_strings.cend())
        return *it;
    if (const auto it = m_english.constFind(key); it != m_english.cend())
        return *it;
    return key;
}

QString L10n::sb(const QString &a, const QString &b, const QString &c, const QString &fallback) const
{
    // Unlike tr(), this does not try the English table: a missing key gives the caller's fallback
    // at once.
    return m_strings.value(a + QLatin1Char('.') + b + QLatin1Char('.') + c, fallback);
}

QString L10n::currentName() const
{
    const int index = currentIndex();
    // The index is -1 when a stored code is not in the list, since init() does not check it;
    // English is named then.
    return tr(displayNames().at(index >= 0 ? index : 5));
}

Qt::LayoutDirection L10n::naturalDirection(const QString &text)
{
    // By code point, so that right-to-left scripts outside the basic plane count too.
    for (const char32_t ch : text.toUcs4()) {
        switch (QChar::direction(ch)) {
        case QChar::DirL:
            return Qt::LeftToRight;
        case QChar::DirR:
        case QChar::DirAL:
            return Qt::RightToLeft;
        default:
            break;
        }
    }
    // Reached for empty text and for text of digits or punctuation alone.
    return Qt::LeftToRight;
}
