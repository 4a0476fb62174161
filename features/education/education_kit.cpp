/*
 * Marks fixed phrases in instruction texts as bold, turns the result into HTML for QML, and
 * computes the card shadow. Text flows from createBoldAttributedText, which flags the characters
 * covered by boldPhrases and cuts runs, to boldAttributedHtml, which escapes and wraps each run.
 * The phrase list is built on first use and shared by later calls.
 */
#include "education_kit.h"

#include <QQmlEngine>
#include <vector>

using namespace Qt::StringLiterals;

IosShadow IosShadow::of(QPointF offset, qreal radius)
{
    IosShadow shadow;
    shadow.color = QColor(0x55, 0x55, 0x55);
    shadow.color.setAlphaF(0.2f);
    shadow.offset = offset;
    const qreal sigma = radius / 2;
    // Solves sigma = 0.57735 * blur + 0.5 for the blur: radius 10 gives sigma 5 and a blur of
    // about 7.79. At sigma 0.5 or below the result would not be positive, so it is 0.
    shadow.blurRadius = sigma <= 0.5 ? 0 : (sigma - 0.5) / 0.57735;
    return shadow;
}

const QStringList &boldPhrases()
{
    static const QStringList phrases = [] {
        QStringList list;
        const QString intention = u"I have presented myself in front of Allah to offer %1 of %2 prayer, for Allah, facing towards Kaaba"_s;
        const char *units[][2] = {
            {"2 Rakaat Sunnah", "Fajr"}, {"2 Rakaat Fard", "Fajr"},
            {"4 Rakaat Sunnah", "Dhuhr"}, {"4 Rakaat Fard", "Dhuhr"}, {"2 Rakaat Sunnah", "Dhuhr"},
            {"2 Rakaat Nafi", "Dhuhr"},
            {"4 Rakaat Fard", "Asr"}, {"4 Rakaat Sunnah", "Asr"},
            {"3 Rakaat Fard", "Maghrib"}, {"2 Rakaat Sunnah", "Maghrib"}, {"2 Rakaat Nafil", "Maghrib"},
            {"2 Rakaat Witr", "Isha"}, {"2 Rakaat Nafil", "Isha"}, {"2 Rakaat Sunnah", "Isha"},
            {"4 Rakaat Fard", "Isha"}, {"4 Rakaat Sunnah", "Isha"}, {"3 Rakaat Witr", "Isha"},
        };
        // The sentence has to stay equal, character for character, to the one
        // SalahData::intentionText builds, or the intention loses its bold run.
        for (const auto &unit : units)
            list << intention.arg(QLatin1String(unit[0]), QLatin1String(unit[1]));
        list << u"Allahu Akbar"_s << u"Dua al-Istiftah (Opening Supplication):"_s << u"Translation:"_s
             << u"Surah Al-Fatihah:"_s << u"Additional Surah (e.g., Surah Al-Ikhlas):"_s
             << u"Subhana Rabbiyal 'Adheem"_s << u"Sami' Allahu liman hamidah"_s << u"Rabbana lakal hamd"_s
             << u"Subhana Rabbiyal A'la"_s << u"Rabbighfir li"_s << u"Sit and recite the Tashahhud:"_s
             << u"Salawat (Sending Blessings upon the Prophet):"_s << u"Recite the following Dua:"_s
             << u"Assalamu alaikum wa rahmatullah"_s << u"Additional Surah:"_s << u"Qunoot (Supplication):"_s;
        return list;
    }();
    return phrases;
}

QList<TextRun> createBoldAttributedText(const QString &text)
{
    QList<TextRun> runs;
    if (text.isEmpty())
        return runs;
    std::vector<bool> flags(size_t(text.size()), false);
    for (const QString &phrase : boldPhrases()) {
        // An empty phrase would match at the same place forever, since from would not advance.
        if (phrase.isEmpty())
            continue;
        qsizetype from = 0;
        while ((from = text.indexOf(phrase, from)) >= 0) {
            std::fill(flags.begin() + from, flags.begin() + from + phrase.size(), true);
            from += phrase.size();
        }
    }
    qsizetype start = 0;
    for (qsizetype i = 1; i <= text.size(); ++i) {
        // The end test comes first, so flags is not read past its end. "Say Translation: x" gives
        // "Say " plain, "Translation:" bold and " x" plain.
        if (i == text.size() || flags[size_t(i)] != flags[size_t(start)]) {
            runs.append({text.mid(start, i - start), flags[size_t(start)]});
            start = i;
        }
    }
    return runs;
}

QString boldAttributedHtml(const QString &text)
{
    QString html = u"<div style=\"white-space:pre-wrap\">"_s;
    for (const TextRun &run : createBoldAttributedText(text)) {
        QString escaped = run.text.toHtmlEscaped();
        // Done only after escaping, or the tag itself would be shown as text.
        escaped.replace(u'\n', u"<br/>"_s);
        if (run.bold)
            html += u"<span style=\"font-weight:500\">"_s + escaped + u"</span>"_s;
        else
            html += escaped;
    }
    return html + u"</div>"_s;
}

EducationKit *EducationKit::create(QQmlEngine *, QJSEngine *)
{
    static EducationKit *kit = new EducationKit;
    // Keeps the QML engine from deleting the object, which later calls return again.
    QQmlEngine::setObjectOwnership(kit, QQmlEngine::CppOwnership);
    return kit;
}
