/*
 * Joins two database tables and a JSON resource into verses. Whole chapters and favourites both go
 * through readChapter, which gathers the three sources, and ChapterText::verse, which pairs them
 * by position. The favourites start from the manager's keys, which are sorted and parsed here
 * before their chapters are read. Each query first awaits the shared AppDatabase.
 */
#include "quran_data.h"

#include "core/app_database.h"
#include "services/quran_favorites_manager.h"

#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <algorithm>

namespace {

const QString kUthmani = QStringLiteral("quran_uthmani");
const QString kTransliteration = QStringLiteral("quran_en_transliteration");

QString textOf(const QVariant &value)
{
    return value.isValid() && !value.isNull() ? value.toString() : QString();
}

// The fallback covers a missing column, NULL and text that is not a number.
int intOr(const QVariant &value, int fallback)
{
    if (!value.isValid() || value.isNull())
        return fallback;
    bool ok = false;
    const int n = value.toInt(&ok);
    return ok ? n : fallback;
}

// A part that is no number, or too large for an int, becomes 0. As a verse number, 0 points before
// the first row, so favorites drops that key.
int keyPart(const QString &text)
{
    bool ok = false;
    const int n = text.toInt(&ok, 10);
    return ok ? n : 0;
}

// One chapter's two verse tables and its translations.
struct ChapterText
{
    // Entry i of both lists and the translation key "verse_" followed by i + 1 are taken as one
    // verse.
    QList<QVariantMap> uthmani;
    QList<QVariantMap> transliteration;
    QJsonObject translations;

    // The shorter table decides: 7 and 6 rows give 6 verses, so a loop up to count stays inside
    // both lists.
    qsizetype count() const { return std::min(uthmani.size(), transliteration.size()); }

    QuranVerse verse(qsizetype i, int sura, int aya) const
    {
        // The caller must keep i below count(); it is not checked here. The sura and aya arguments
        // are used only where the row's own columns give no number.
        const QVariantMap &row = uthmani[i];
        QuranVerse v;
        v.sura = intOr(row.value(QStringLiteral("sura")), sura);
        v.aya = intOr(row.value(QStringLiteral("aya")), aya);
        v.arabic = textOf(row.value(QStringLiteral("text")));
        v.transliteration = textOf(transliteration[i].value(QStringLiteral("text")));
        // Row 0 looks up verse_1. An absent key gives the placeholder, while a JSON null gives an
        // empty string.
        const QJsonValue text = translations.value(QStringLiteral("verse_") + QString::number(i + 1));
        v.translation = text.isUndefined() ? QString::fromLatin1(QuranData::kNoTranslation)
                                           : text.toVariant().toString();
        return v;
    }
};

QCoro::Task<ChapterText> readChapter(int n)
{
    ChapterText text;
    text.uthmani = co_await QuranData::_table(kUthmani, n);
    text.transliteration = co_await QuranData::_table(kTransliteration, n);
    if (const auto json = QuranData::translationJson(n)) {
        const QJsonValue verses = json->value(QStringLiteral("verse"));
        // Anything but an object under "verse", such as an array, counts as having no
        // translations.
        if (verses.isObject())
            text.translations = verses.toObject();
    }
    co_return text;
}

} // namespace

QuranChapter QuranChapter::fromRow(const QVariantMap &row)
{
    QuranChapter c;
    c.sura = intOr(row.value(QStringLiteral("sura")), 0);
    c.name_arabic = textOf(row.value(QStringLiteral("name_arabic")));
    c.name_transliteration = textOf(row.value(QStringLiteral("name_transliteration")));
    c.sura_meaning = textOf(row.value(QStringLiteral("sura_meaning")));
    return c;
}

QCoro::Task<QList<QuranChapter>> QuranData::chapters()
{
    AppDatabase *db = co_await AppDatabase::instance();
    QList<QuranChapter> list;
    const QList<QVariantMap> rows = db->query(QStringLiteral("SELECT * FROM chapters"));
    list.reserve(rows.size());
    for (const QVariantMap &row : rows)
        list.append(QuranChapter::fromRow(row));
    co_return list;
}

QCoro::Task<QList<QVariantMap>> QuranData::_table(QString table, int n)
{
    // Only the two verse tables are ever named here; the chapter is a bound value.
    Q_ASSERT(table == kUthmani || table == kTransliteration);
    // Q_ASSERT is compiled out of release builds, so the test is repeated. A table name cannot be
    // a bound value in SQL and is joined into the text, so other names must not get past this
    // point.
    if (table != kUthmani && table != kTransliteration)
        co_return {};
    AppDatabase *db = co_await AppDatabase::instance();
    co_return db->query(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE sura = ?"), {n});
}

QString QuranData::translationPath(int n)
{
    return QStringLiteral(":/assets/quran/en_translation_") + QString::number(n) + QStringLiteral(".json");
}

std::optional<QJsonObject> QuranData::translationJson(int n)
{
    QFile file(translationPath(n));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
    // fromJson returns a null document for broken JSON, so this one test covers both a parse error
    // and a top-level array.
    if (!doc.isObject())
        return std::nullopt;
    return doc.object();
}

QCoro::Task<QList<QuranVerse>> QuranData::sura(int n)
{
    const ChapterText text = co_await readChapter(n);
    QList<QuranVerse> verses;
    const qsizetype count = text.count();
    verses.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        verses.append(text.verse(i, n, int(i) + 1));
    co_return verses;
}

std::optional<std::pair<int, int>> QuranData::parseKey(const QString &key)
{
    const QStringList parts = key.split(QLatin1Char('-'));
    // "2-255" gives 2 and 255, while "2" and "1-2-3" give nothing. "-5" has an empty first part
    // and gives 0 and 5.
    if (parts.size() != 2)
        return std::nullopt;
    return std::make_pair(keyPart(parts[0]), keyPart(parts[1]));
}

QStringList QuranData::sortedKeys(QStringList keys)
{
    auto order = [](const QString &key) {
        // value() returns an empty string for a part that is not there, so the key "7" sorts as 7
        // and 0 instead of reading past the list.
        const QStringList parts = key.split(QLatin1Char('-'));
        return std::make_pair(keyPart(parts.value(0)), keyPart(parts.value(1)));
    };
    // Comparing number pairs puts 2-9 before 2-10, which text order would not. Keys with equal
    // pairs keep their given order.
    std::stable_sort(keys.begin(), keys.end(),
                     [&](const QString &a, const QString &b) { return order(a) < order(b); });
    return keys;
}

QCoro::Task<QList<QuranVerse>> QuranData::favorites()
{
    const QStringList keys = sortedKeys(QuranFavoritesManager::shared().getAllFavorites());
    QList<QuranVerse> verses;
    QHash<QString, ChapterText> chapters; // by the key's first part, read once per call
    for (const QString &key : keys) {
        const auto parsed = parseKey(key);
        if (!parsed)
            continue;
        const auto [c, v] = *parsed;
        const QString part = key.section(QLatin1Char('-'), 0, 0);
        // A chapter that came back without rows is stored too, so its other keys do not read it
        // again.
        if (!chapters.contains(part))
            chapters.insert(part, co_await readChapter(c));
        // The reference is used only until the next insert, which may move the hash's entries.
        const ChapterText &text = chapters[part];
        // Verse 1 is row 0; verse 0 becomes -1 and is skipped below, as is a verse past the end of
        // either table.
        const qsizetype row = qsizetype(v) - 1;
        if (row < 0 || row >= text.uthmani.size() || row >= text.transliteration.size())
            continue;
        QuranVerse verse = text.verse(row, c, v);
        verses.append(verse);
    }
    co_return verses;
}

QCoro::Task<std::optional<QString>> QuranData::chapterName(int n)
{
    AppDatabase *db = co_await AppDatabase::instance();
    const QList<QVariantMap> rows =
        db->query(QStringLiteral("SELECT name_transliteration FROM chapters WHERE sura = ?"), {n});
    // No row gives nothing, while a row with a NULL name gives an empty string, so a caller can
    // tell them apart.
    if (rows.isEmpty())
        co_return std::nullopt;
    co_return textOf(rows.first().value(QStringLiteral("name_transliteration")));
}
