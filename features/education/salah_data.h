#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One unit of rakaat a prayer offers: "2 Rakaat Sunnah" with its kind
// "Emphasized or Mu’akkadah".
struct SalahUnit
{
    QString unit;
    QString kind;
};

// The prayers of the salah guide and their units, in the order shown.
struct SalahPrayer
{
    QString name;
    QList<SalahUnit> units;

    static const QList<SalahPrayer> &all();
};

// One of the recited texts of the guide (assets/data/salah_texts.json).
struct RecitedText
{
    QString arabic;
    QString transliteration;
    QString translation;
};

// The step tables of the salah guide: titles, descriptions and image names
// of equal length, one entry per step. The tables are generated from a
// compact list of step codes; the recitations in them come from the
// shipped texts.
class SalahData
{
public:
    enum Table { Empty, TwoRakaat, FourRakaatSunnah, FourRakaatFard, MaghribFard, Witr };

    QStringList titles;
    QStringList descriptions;
    QStringList images;

    int count() const { return int(titles.size()); }

    // The table for a prayer and a row title ("Dhuhr: 4 Rakaat Sunnah"):
    // every title of Fajr gives the two-rakaat table; a title that names no
    // row gives the empty one.
    static Table tableFor(const QString &prayer, const QString &title);
    static SalahData table(Table table);
    // The steps for a prayer and a row title, the first description being
    // the intention for that unit.
    static SalahData forRow(const QString &prayer, const QString &title);

    // The unit a title stands for: the part after ": " (for Fajr anything
    // but "Fajr: 2 Rakaat Sunnah" is "2 Rakaat Fard").
    static QString unitOf(const QString &prayer, const QString &title);
    static QString intentionText(const QString &unit, const QString &prayer);

    // A recited text by key ("opening", "fatihah", "ikhlas", "tashahhud",
    // "salawat", "closing", "qunoot"); empty texts when the asset lacks it.
    static RecitedText recited(const QString &key);
};
