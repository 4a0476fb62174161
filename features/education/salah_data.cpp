/*
 * Builds the step-by-step table of a prayer unit: a title, an image and a description for each
 * step. forRow picks a table from the row's title, table() walks that table's code string, and
 * each code leads through kSalahSteps to a stem, an image and a description letter. The recited
 * passages come from a JSON resource that is read once, on first use. The first description stays
 * empty until forRow writes the intention for the chosen unit, so table() alone does not give it.
 */
#include "salah_data.h"
#include "base/log_categories.h"

#include <QDebug>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace {
const QString kTextsPath = u":/assets/data/salah_texts.json"_s;

QString spaces(int n)
{
    return QString(n, u' ');
}

QString quoted(const QString &text)
{
    return u'"' + text + u'"';
}

// A file that cannot be opened or is not a JSON object gives an empty hash, so the steps still
// appear, with nothing where a passage would stand. An entry that is no object, or lacks a field,
// gives empty strings for what is missing.
QHash<QString, RecitedText> loadTexts()
{
    QHash<QString, RecitedText> texts;
    QFile file(kTextsPath);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcContent).noquote() << "SalahData: cannot read" << kTextsPath << "-" << file.errorString();
        return texts;
    }
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (!doc.isObject()) {
        qCWarning(lcContent).noquote() << "SalahData: not a JSON object:" << kTextsPath << "-" << error.errorString();
        return texts;
    }
    const QJsonObject root = doc.object();
    for (auto it = root.begin(); it != root.end(); ++it) {
        const QJsonObject entry = it.value().toObject();
        texts.insert(it.key(), {entry.value(u"arabic").toString(), entry.value(u"transliteration").toString(),
                                entry.value(u"translation").toString()});
    }
    return texts;
}

// The descriptions by their letter. A line ends with a line break except
// the last.
QString description(char letter)
{
    // boldPhrases() searches for fixed phrases such as "Allahu Akbar" exactly and with case, so a
    // phrase reworded here loses its bold run when the text is styled.
    const QString akbar = u"· Say: \"Allahu Akbar\" and "_s;
    switch (letter) {
    case 'B':
        return u"· Raise both hands to your ears and say: \"Allahu Akbar\" (Allah is the Greatest).\n"_s
               + spaces(34) + u"\n· Place your right hand over your left hand between your chest & belly."_s;
    case 'C':
    // The two letters differ only in the space before the Additional Surah line; c belongs to step
    // Q, which only the MaghribFard table uses.
    case 'c': {
        const RecitedText opening = SalahData::recited(u"opening"_s);
        const RecitedText fatihah = SalahData::recited(u"fatihah"_s);
        const RecitedText ikhlas = SalahData::recited(u"ikhlas"_s);
        const QStringList lines = {
            u"· Dua al-Istiftah (Opening Supplication):"_s,
            u" "_s + quoted(opening.transliteration),
            {},
            u"· Translation:   "_s + quoted(opening.translation),
            {},
            u"· Surah Al-Fatihah:"_s,
            {},
            u"· "_s + quoted(fatihah.transliteration),
            {},
            u"· Translation:   "_s + quoted(fatihah.translation),
            {},
            (letter == 'c' ? u" "_s : QString()) + u"· Additional Surah (e.g., Surah Al-Ikhlas):"_s,
            {},
            u"· "_s + quoted(ikhlas.transliteration),
            {},
            u"· Translation:   "_s + quoted(ikhlas.translation),
        };
        return lines.join(u'\n') + u'\n';
    }
    case 'D':
        return akbar + u"bow, placing your hands on your knees.\n\n"_s
               u"· Recite: \"Subhana Rabbiyal 'Adheem\" (Glory is to my Lord, the Most Great) - 3,7,5 times. How much you want"_s;
    case 'E':
        return u"· Rise from Ruku saying: \"Sami' Allahu liman hamidah\" (Allah hears those who praise Him).\n\n"_s
               u"· Then say: \"Rabbana lakal hamd\" (Our Lord, to You is due all praise)."_s;
    case 'F':
        return akbar + u"go into Sujood.\n\n"_s
               u"· Recite: \"Subhana Rabbiyal A'la\" (Glory is to my Lord, the Most High) - 3,7,5 times. How much you want"_s;
    case 'G':
        return akbar + u"sit on your knees.\n\n· Recite: \"Rabbighfir li\" (My Lord, forgive me) - once."_s;
    case 'H':
        return akbar + u"stand up for the second Rakat."_s;
    case 'I':
        return u"· Surah Al-Fatihah: (same as in the first Rakat)\n\n· Additional Surah: (same or different short Surah)"_s;
    case 'K': {
        const RecitedText tashahhud = SalahData::recited(u"tashahhud"_s);
        return u"· Sit and recite the Tashahhud:\n\n· "_s + quoted(tashahhud.transliteration)
               + u"\n\n· Translation: "_s + quoted(tashahhud.translation);
    }
    // The final sitting repeats the whole text of K behind one space, so an edit of K shows in
    // both.
    case 'J': {
        const RecitedText salawat = SalahData::recited(u"salawat"_s);
        const RecitedText closing = SalahData::recited(u"closing"_s);
        return u" "_s + description('K') + u"\n\n· Salawat (Sending Blessings upon the Prophet):\n\n· "_s
               + quoted(salawat.transliteration) + u"\n\n· Translation: "_s + quoted(salawat.translation)
               + u"\n\n· Recite the following Dua:\n· "_s + closing.transliteration + u'"'
               + u"\n\n· Translation: "_s + quoted(closing.translation);
    }
    case 'L': {
        const QString line = u" and say: \"Assalamu alaikum wa rahmatullah\" (Peace and mercy of Allah be upon you)."_s;
        return u"· Turn your head to the right"_s + line + u"\n\n· Turn your head to the left"_s + line;
    }
    case 'M':
        return akbar + u"stand up for the third Rakat."_s;
    // Differs from M only in the capital of Third. Step code m takes letter M, and step code M
    // takes letter m.
    case 'm':
        return akbar + u"stand up for the Third Rakat."_s;
    case 'N':
        return u"· Surah Al-Fatihah: (same as in the first Rakat)"_s;
    case 'O':
        return akbar + u"stand up for the fourth Rakat."_s;
    case 'P': {
        const RecitedText qunoot = SalahData::recited(u"qunoot"_s);
        return u"· Qunoot (Supplication):\n· Raise your hands and recite the Qunoot:\n\n"_s
               + quoted(qunoot.transliteration) + u"\n\n· Translation: "_s + quoted(qunoot.translation) + u'\n';
    }
    // The intention's '-' ends here and gives an empty text, which forRow replaces.
    default:
        return {};
    }
}

// The steps: a code, its title stem, its image and its description letter
// ('-' for the intention, which depends on the row).
struct Step
{
    char code;
    const char *stem;
    const char *image;
    char description;
};

// Codes differ by case and must be unique, because stepOf returns the first match. The description
// letters are a separate set: codes s, 2, 3 and 4 share F, and code f uses N.
constexpr Step kSalahSteps[] = {
    {'n', "Niyah", "icon_stand_man", '-'},
    {'t', "Takbeer", "icon_stand_hand", 'B'},
    {'q', "Qiyam (Standing)", "icon_stand_close_hand", 'C'},
    {'Q', "Qiyam (Standing)", "icon_stand_close_hand", 'c'},
    {'r', "Ruku (Bowing)", "icon_half_stand", 'D'},
    {'a', "Qiyam (Standing after Ruku)", "icon_stand_man", 'E'},
    {'s', "Sujood (Prostration)", "icon_single_head_down", 'F'},
    {'j', "Jalsa (Sitting between the two Sujoods)", "icon_seat", 'G'},
    {'2', "Second Sujood", "icon_single_head_down", 'F'},
    {'h', "Standing up for the Second Rakat", "icon_stand_close_hand", 'H'},
    {'i', "Qiyam (Standing)", "icon_stand_close_hand", 'I'},
    {'f', "Qiyam (Standing)", "icon_stand_close_hand", 'N'},
    {'J', "Tashahhud (Sitting Position)", "icon_seat", 'J'},
    {'K', "Tashahhud (Sitting Position)", "icon_seat", 'K'},
    {'L', "Tasleem (Ending the Prayer)", "icon_seat_front", 'L'},
    {'m', "Standing up for the Third Rakat", "icon_stand_close_hand", 'M'},
    {'M', "Standing up for the Third Rakat", "icon_stand_close_hand", 'm'},
    {'3', "Third Sujood", "icon_single_head_down", 'F'},
    {'o', "Standing up for the fourth Rakat", "icon_stand_close_hand", 'O'},
    {'4', "Fourth Sujood", "icon_single_head_down", 'F'},
    {'p', "Qiyam (Standing)", "icon_stand_close_open_hand", 'P'},
};

// The tables as step codes, one character per step. Every table starts
// with the first rakat and the second one up to its second sujood.
const char *codesOf(SalahData::Table table)
{
    switch (table) {
    case SalahData::TwoRakaat:
        // Eight codes for the first rakat with the intention, seven for the second, then the last
        // sitting and the ending: 8 + 7 + 2 = 17 steps.
        return "ntqrasj2hirasj2JL";
    case SalahData::FourRakaatSunnah:
        return "ntqrasj2hirasj2Kmirasj3oirasj4JL";
    case SalahData::FourRakaatFard:
        // Has f instead of i in rakats three and four, so those steps name Al-Fatihah with no
        // additional surah. The length stays 32, as in the Sunnah table.
        return "ntqrasj2hirasj2Kmfrasj3ofrasj4JL";
    case SalahData::MaghribFard:
        return "ntQrasj2hirasj2KMirasj3JL";
    case SalahData::Witr:
        // The p after the third rakat's i adds the Qunoot, which makes 26 steps against 25 for
        // MaghribFard.
        return "ntqrasj2hirasj2KMiprasj3JL";
    case SalahData::Empty:
        break;
    }
    return "";
}

const Step *stepOf(char code)
{
    for (const Step &step : kSalahSteps)
        if (step.code == code)
            return &step;
    return nullptr;
}
} // namespace

const QList<SalahPrayer> &SalahPrayer::all()
{
    // The unit texts take part in matching: tableFor rebuilds each row title as name, ": " and
    // unit, and intentionText quotes the unit. A new spelling here has to be carried into
    // boldPhrases() and tableFor's comparisons.
    static const QList<SalahPrayer> prayers = [] {
        const QString emphasized = u"Emphasized or Mu\u2019akkadah"_s;
        const QString ghair = u"Emphasized or Ghair Mu\u2019akkadah"_s;
        const QString mandatory = u"Mandatory"_s;
        const QString mustahab = u"Mustahab"_s;
        return QList<SalahPrayer>{
            {u"Fajr"_s, {{u"2 Rakaat Sunnah"_s, emphasized}, {u"2 Rakaat Fard"_s, mandatory}}},
            {u"Dhuhr"_s,
             {{u"4 Rakaat Sunnah"_s, emphasized}, {u"4 Rakaat Fard"_s, mandatory},
              {u"2 Rakaat Sunnah"_s, emphasized}, {u"2 Rakaat Nafi"_s, mustahab}}},
            {u"Asr"_s, {{u"4 Rakaat Sunnah"_s, ghair}, {u"4 Rakaat Fard"_s, mandatory}}},
            {u"Maghrib"_s,
             {{u"3 Rakaat Fard"_s, mandatory}, {u"2 Rakaat Sunnah"_s, emphasized}, {u"2 Rakaat Nafil"_s, mustahab}}},
            {u"Isha"_s,
             {{u"4 Rakaat Sunnah"_s, ghair}, {u"4 Rakaat Fard"_s, mandatory}, {u"2 Rakaat Sunnah"_s, emphasized},
              {u"2 Rakaat Nafil"_s, mustahab}, {u"3 Rakaat Witr"_s, u"Wajib"_s}, {u"2 Rakaat Nafil"_s, mustahab}}},
        };
    }();
    return prayers;
}

SalahData::Table SalahData::tableFor(const QString &prayer, const QString &title)
{
    // Fajr has only units of two rakats, so its title is not looked at.
    if (prayer == u"Fajr")
        return TwoRakaat;
    for (const SalahPrayer &p : SalahPrayer::all()) {
        for (const SalahUnit &u : p.units) {
            // The match is exact and on the untranslated title: "Asr: 4 Rakaat Fard" finds Asr's
            // second unit. The two equal Nafil rows of Isha both stop at the first one, which
            // gives the same table.
            if (p.name + u": "_s + u.unit != title)
                continue;
            if (u.unit.startsWith(u"2 Rakaat"))
                return TwoRakaat;
            if (u.unit == u"4 Rakaat Sunnah")
                return FourRakaatSunnah;
            if (u.unit == u"4 Rakaat Fard")
                return FourRakaatFard;
            // Only the units of three rakats come this far: Maghrib's Fard and Isha's Witr. A unit
            // of another kind added to all() would also end here.
            return p.name == u"Maghrib" ? MaghribFard : Witr;
        }
    }
    return Empty;
}

SalahData SalahData::table(Table table)
{
    SalahData data;
    const QLatin1String codes(codesOf(table));
    const int count = int(codes.size());
    for (int i = 0; i < count; ++i) {
        const Step *step = stepOf(codes[i].toLatin1());
        // Every character in codesOf needs its entry in kSalahSteps: release builds normally drop
        // the assertion, and the lines below read through the pointer.
        Q_ASSERT(step);
        const int position = i + 1;
        // The longer tables put two spaces before the count on step 9.
        const QString of = position == 9 && count > 17 ? u" of  "_s : u" of "_s;
        // Step 9 of a 32-step table reads "Standing up for the Second Rakat [9 of  32]"; in the
        // 17-step table it ends in "[9 of 17]".
        data.titles << QLatin1String(step->stem) + u" ["_s + QString::number(position) + of
                           + QString::number(count) + u']';
        data.images << QLatin1String(step->image);
        data.descriptions << description(step->description);
    }
    return data;
}

SalahData SalahData::forRow(const QString &prayer, const QString &title)
{
    SalahData data = table(tableFor(prayer, title));
    // An unknown title gives the Empty table, whose description list has no first element to write
    // to.
    if (data.count() > 0)
        data.descriptions[0] = intentionText(unitOf(prayer, title), prayer);
    return data;
}

QString SalahData::unitOf(const QString &prayer, const QString &title)
{
    if (prayer == u"Fajr")
        return title == u"Fajr: 2 Rakaat Sunnah" ? u"2 Rakaat Sunnah"_s : u"2 Rakaat Fard"_s;
    // In "Asr: 4 Rakaat Fard" the separator is at 3, so the text from 5 on is the unit; a title
    // without it is taken whole.
    const qsizetype colon = title.indexOf(u": ");
    return colon < 0 ? title : title.mid(colon + 2);
}

QString SalahData::intentionText(const QString &unit, const QString &prayer)
{
    // The last line must match the sentence in boldPhrases(); its quotes lie outside the phrase
    // and stay plain. The lines of spaces keep their width in boldAttributedHtml, which sets
    // pre-wrap.
    const QStringList lines = {
        u"After performing Wudu,"_s,
        spaces(34),
        u"· Stand facing the Qibla."_s,
        u"· Make the intention in your heart to pray "_s + unit + u" of "_s + prayer + u'.',
        spaces(35),
        u"· An example would be to think like:"_s,
        {},
        quoted(u"I have presented myself in front of Allah to offer "_s + unit + u" of "_s + prayer
               + u" prayer, for Allah, facing towards Kaaba"_s),
    };
    return lines.join(u'\n');
}

RecitedText SalahData::recited(const QString &key)
{
    // Loaded on the first call and kept, so a failed load is not tried again while the program
    // runs.
    static const QHash<QString, RecitedText> texts = loadTexts();
    const auto it = texts.constFind(key);
    if (it == texts.cend()) {
        // Several tables ask for the same key; the set keeps the warning to one per key.
        static QSet<QString> reported;
        if (!reported.contains(key)) {
            reported.insert(key);
            qCWarning(lcContent).noquote() << "SalahData: no recited text" << key;
        }
        return {};
    }
    return *it;
}
