#pragma once

#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariantMap>
#include <optional>
#include <qcoro/qcorotask.h>

// One row of the content database's table `chapters`.
struct QuranChapter
{
    Q_GADGET
    Q_PROPERTY(int sura MEMBER sura)
    Q_PROPERTY(QString name_arabic MEMBER name_arabic)
    Q_PROPERTY(QString name_transliteration MEMBER name_transliteration)
    Q_PROPERTY(QString sura_meaning MEMBER sura_meaning)
public:
    int sura = 0; // 0 when the column is NULL
    QString name_arabic;
    QString name_transliteration;
    QString sura_meaning;

    static QuranChapter fromRow(const QVariantMap &row);
    bool operator==(const QuranChapter &) const = default;
};

// One verse as the reader shows it.
struct QuranVerse
{
    Q_GADGET
    Q_PROPERTY(int sura MEMBER sura)
    Q_PROPERTY(int aya MEMBER aya)
    Q_PROPERTY(QString arabic MEMBER arabic)
    Q_PROPERTY(QString transliteration MEMBER transliteration)
    Q_PROPERTY(QString translation MEMBER translation)
public:
    int sura = 0;
    int aya = 0;
    QString arabic;
    QString transliteration;
    QString translation; // "(null)" when the translation file lacks the verse

    bool operator==(const QuranVerse &) const = default;
};

// The Quran text: chapters and verses from the content database, English
// translations from one asset file per chapter, and the user's favourite
// verses. Nothing is cached between calls. Database failures throw
// DatabaseError to the caller; a missing or damaged translation file gives
// "(null)" translations.
class QuranData
{
public:
    static constexpr auto kNoTranslation = "(null)";

    // All chapters in stored order.
    static QCoro::Task<QList<QuranChapter>> chapters();
    // The verses of chapter n; empty for a chapter without rows.
    static QCoro::Task<QList<QuranVerse>> sura(int n);
    // The favourite verses in chapter-then-verse order; keys that do not
    // parse or point past their chapter's end are left out.
    static QCoro::Task<QList<QuranVerse>> favorites();
    // The transliterated name of chapter n, or nothing.
    static QCoro::Task<std::optional<QString>> chapterName(int n);
    // The decoded translation file of chapter n, or nothing when it is
    // missing, not JSON or not an object.
    static std::optional<QJsonObject> translationJson(int n);
    static QString translationPath(int n);

    // The rows of a verse table for chapter n (the table is one of the two
    // verse tables).
    static QCoro::Task<QList<QVariantMap>> _table(QString table, int n);

    // A favourite key's chapter and verse ("2-255"); nothing unless it has
    // exactly two parts. An unparsable part counts as 0.
    static std::optional<std::pair<int, int>> parseKey(const QString &key);
    // The keys ordered by chapter, then verse (numerically).
    static QStringList sortedKeys(QStringList keys);
};

Q_DECLARE_METATYPE(QuranChapter)
Q_DECLARE_METATYPE(QuranVerse)
