// The salah guide's step tables, their recited texts and the rows of the
// first page.
#include "fakes/test_main.h"
#include "core/app_image.h"
#include "features/education/education_kit.h"
#include "features/education/salah_data.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// Checks the salah guide's data without a screen: the step table a prayer and row title lead to,
// the wording of its steps, the recited texts built into them and the rows of the first page. A
// table holds titles, descriptions and images in parallel lists under one zero-based index, so
// step 17 is index 16. The tests call static functions and keep no members, so they don't depend
// on each other's order. Texts are compared down to spaces and line breaks, since
// createBoldAttributedText() finds the headings in these same strings.
class TestSalahData : public QObject
{
    Q_OBJECT

private slots:
    void tableForRow_data();
    void tableForRow();
    void stepsOfTheLongerTables();
    void fourRakaatSunnahAndFardDifferOnlyInTheirRecitation();
    void recitationsComeFromTheShippedTexts();
    void intention_data();
    void intention();
    void rows();
};

void TestSalahData::tableForRow_data()
{
    QTest::addColumn<QString>("prayer");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("steps");
    QTest::newRow("Fajr Sunnah") << u"Fajr"_s << u"Fajr: 2 Rakaat Sunnah"_s << 17;
    // Fajr ignores the title and gives its 17 steps even for one of another prayer.
    QTest::newRow("Fajr, any title") << u"Fajr"_s << u"Dhuhr: 1 Rakaat"_s << 17;
    QTest::newRow("Dhuhr Nafi") << u"Dhuhr"_s << u"Dhuhr: 2 Rakaat Nafi"_s << 17;
    QTest::newRow("Dhuhr 4 Sunnah") << u"Dhuhr"_s << u"Dhuhr: 4 Rakaat Sunnah"_s << 32;
    QTest::newRow("Asr 4 Fard") << u"Asr"_s << u"Asr: 4 Rakaat Fard"_s << 32;
    QTest::newRow("Maghrib Fard") << u"Maghrib"_s << u"Maghrib: 3 Rakaat Fard"_s << 25;
    QTest::newRow("Isha Witr") << u"Isha"_s << u"Isha: 3 Rakaat Witr"_s << 26;
    QTest::newRow("Isha Nafil") << u"Isha"_s << u"Isha: 2 Rakaat Nafil"_s << 17;
    // For the other prayers the title must match a row. An unknown one gives an empty table, not a
    // neighbouring one.
    QTest::newRow("no such row") << u"Dhuhr"_s << u"Dhuhr: 1 Rakaat"_s << 0;
    // The lookup works on the English titles, so a translated title finds nothing; callers have to
    // pass the untranslated one.
    QTest::newRow("translated title") << u"Dhuhr"_s << u"الظهر: 4 ركعات"_s << 0;
    QTest::newRow("empty") << QString() << QString() << 0;
}

void TestSalahData::tableForRow()
{
    QFETCH(QString, prayer);
    QFETCH(QString, title);
    QFETCH(int, steps);
    const SalahData data = SalahData::forRow(prayer, title);
    QCOMPARE(data.count(), steps);
    // Equal lengths are verified before the loop, which reads all three lists with the same index.
    QCOMPARE(data.descriptions.size(), steps);
    QCOMPARE(data.images.size(), steps);
    for (int i = 0; i < steps; ++i) {
        // Titles must end in their own number, for example "1 of 17]" at index 0. The ninth title
        // of the longer tables has two spaces before the total and is let through here, then
        // compared exactly below.
        QVERIFY2(data.titles[i].endsWith(u"%1 of %2]"_s.arg(i + 1).arg(steps)) || (i == 8 && steps > 17),
                 qPrintable(data.titles[i]));
        QVERIFY2(AppImage::exists(data.images[i]), qPrintable(data.images[i]));
        QVERIFY2(!data.descriptions[i].isEmpty(), qPrintable(data.titles[i]));
    }
    if (steps == 17) {
        QCOMPARE(data.titles[8], u"Standing up for the Second Rakat [9 of 17]"_s);
        QCOMPARE(data.titles[16], u"Tasleem (Ending the Prayer) [17 of 17]"_s);
        QCOMPARE(data.images[16], u"icon_seat_front"_s);
    } else if (steps > 0) {
        QCOMPARE(data.titles[8], u"Standing up for the Second Rakat [9 of  %1]"_s.arg(steps));
        // Both places of %1 are filled by the single arg() call, so 25 steps give "[25 of 25]".
        QCOMPARE(data.titles[steps - 1], u"Tasleem (Ending the Prayer) [%1 of %1]"_s.arg(steps));
    }
}

void TestSalahData::stepsOfTheLongerTables()
{
    // Maghrib's third Rakat begins at index 16, where the 17-step table has its closing Tasleem.
    const SalahData maghrib = SalahData::forRow(u"Maghrib"_s, u"Maghrib: 3 Rakaat Fard"_s);
    QCOMPARE(maghrib.titles[16], u"Standing up for the Third Rakat [17 of 25]"_s);
    QCOMPARE(maghrib.descriptions[16], u"· Say: \"Allahu Akbar\" and stand up for the Third Rakat."_s);
    QCOMPARE(maghrib.titles[22], u"Third Sujood [23 of 25]"_s);
    QCOMPARE(maghrib.titles[23], u"Tashahhud (Sitting Position) [24 of 25]"_s);
    // Its first Qiyam sets the heading of the additional surah one space in.
    QVERIFY(maghrib.descriptions[2].contains(u"\n\n · Additional Surah (e.g., Surah Al-Ikhlas):\n"_s));
    // The first Tashahhud is the Tashahhud alone, the last one adds the
    // Salawat and the closing supplication.
    QVERIFY(maghrib.descriptions[15].startsWith(u"· Sit and recite the Tashahhud:\n\n· \""_s));
    QVERIFY(!maghrib.descriptions[15].contains(u"Salawat"_s));
    QVERIFY(maghrib.descriptions[23].startsWith(u" · Sit and recite the Tashahhud:"_s));
    QVERIFY(maghrib.descriptions[23].contains(u"\n\n· Recite the following Dua:\n· Allahumma inni"_s));

    const SalahData witr = SalahData::forRow(u"Isha"_s, u"Isha: 3 Rakaat Witr"_s);
    // Witr has one step more than Maghrib's Fard. The Qunoot stands at step 19, so the third
    // Sujood moves from 23 to 24.
    QCOMPARE(witr.titles[18], u"Qiyam (Standing) [19 of 26]"_s);
    QCOMPARE(witr.images[18], u"icon_stand_close_open_hand"_s);
    QVERIFY(witr.descriptions[18].startsWith(
        u"· Qunoot (Supplication):\n· Raise your hands and recite the Qunoot:\n\n\"Allahummahdini"_s));
    QVERIFY(witr.descriptions[18].endsWith(u"\"\n"_s));
    QCOMPARE(witr.titles[23], u"Third Sujood [24 of 26]"_s);
    QVERIFY(!witr.descriptions[2].contains(u" · Additional"_s));

    const SalahData four = SalahData::forRow(u"Asr"_s, u"Asr: 4 Rakaat Sunnah"_s);
    QCOMPARE(four.titles[16], u"Standing up for the Third Rakat [17 of 32]"_s);
    // This table writes "third" in small letters where Maghrib's has "Third". The comparison is
    // case-sensitive, so the two texts can't be merged unnoticed.
    QCOMPARE(four.descriptions[16], u"· Say: \"Allahu Akbar\" and stand up for the third Rakat."_s);
    QCOMPARE(four.titles[23], u"Standing up for the fourth Rakat [24 of 32]"_s);
    QCOMPARE(four.titles[29], u"Fourth Sujood [30 of 32]"_s);
}

void TestSalahData::fourRakaatSunnahAndFardDifferOnlyInTheirRecitation()
{
    // The tables are taken by their enum value, which leaves the title lookup out of this
    // comparison.
    const SalahData sunnah = SalahData::table(SalahData::FourRakaatSunnah);
    const SalahData fard = SalahData::table(SalahData::FourRakaatFard);
    QCOMPARE(sunnah.titles, fard.titles);
    QCOMPARE(sunnah.images, fard.images);
    // Collects step numbers counted from one, so the expected 18 and 25 are the indexes 17 and 24.
    QList<int> differ;
    for (int i = 0; i < sunnah.count(); ++i)
        if (sunnah.descriptions[i] != fard.descriptions[i])
            differ << i + 1;
    QCOMPARE(differ, QList<int>({18, 25}));
    QCOMPARE(fard.descriptions[17], u"· Surah Al-Fatihah: (same as in the first Rakat)"_s);
}

void TestSalahData::recitationsComeFromTheShippedTexts()
{
    const QStringList keys = {u"opening"_s, u"fatihah"_s,  u"ikhlas"_s, u"tashahhud"_s,
                              u"salawat"_s, u"closing"_s, u"qunoot"_s};
    for (const QString &key : keys) {
        const RecitedText text = SalahData::recited(key);
        // All three forms are needed, and the key is the failure message because the loop covers
        // seven texts in one check.
        QVERIFY2(!text.arabic.isEmpty() && !text.transliteration.isEmpty() && !text.translation.isEmpty(),
                 qPrintable(key));
    }
    QVERIFY(SalahData::recited(u"fatihah"_s).transliteration.startsWith(u"Bismi Allahi"_s));
    QVERIFY(SalahData::recited(u"fatihah"_s).transliteration.endsWith(u" Ameen."_s));
    // The apostrophe is the typographic U+2019; a plain ASCII one would not match.
    QVERIFY(SalahData::recited(u"opening"_s).transliteration.contains(u"ta\u2019ala"_s));

    // Index 2 is the first Qiyam, whose description joins three recitations, each under its own
    // heading.
    const QString c = SalahData::table(SalahData::TwoRakaat).descriptions[2];
    const QStringList lines = c.split(u'\n');
    QCOMPARE(lines.size(), 17); // 16 lines and the final break
    QCOMPARE(lines[0], u"· Dua al-Istiftah (Opening Supplication):"_s);
    QVERIFY(lines[1].startsWith(u" \"Subhanaka"_s));
    // Three spaces follow the colon here. They are part of the text and are checked as such.
    QVERIFY(lines[3].startsWith(u"· Translation:   \""_s));
    QCOMPARE(lines[5], u"· Surah Al-Fatihah:"_s);
    QVERIFY(lines[7].startsWith(u"· \"Bismi Allahi"_s) && lines[7].endsWith(u"Ameen.\""_s));
    QCOMPARE(lines[11], u"· Additional Surah (e.g., Surah Al-Ikhlas):"_s);
    QVERIFY(lines[13].startsWith(u"· \"Qul huwa"_s));
    QCOMPARE(lines[16], QString());
    // The headings are set in the medium weight.
    QStringList bold;
    for (const TextRun &run : createBoldAttributedText(c))
        if (run.bold)
            bold << run.text;
    // A bold run starts after the bullet and its space, and the runs keep the order of the text,
    // so "Translation:" appears once after each of the three headings.
    QCOMPARE(bold, QStringList({u"Dua al-Istiftah (Opening Supplication):"_s, u"Translation:"_s,
                                u"Surah Al-Fatihah:"_s, u"Translation:"_s,
                                u"Additional Surah (e.g., Surah Al-Ikhlas):"_s, u"Translation:"_s}));
}

void TestSalahData::intention_data()
{
    QTest::addColumn<QString>("prayer");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("unit");
    QTest::newRow("Fajr Sunnah") << u"Fajr"_s << u"Fajr: 2 Rakaat Sunnah"_s << u"2 Rakaat Sunnah"_s;
    // The title names no Fajr row, so the intention speaks of the Fard, while the row above keeps
    // its Sunnah.
    QTest::newRow("Fajr, other title") << u"Fajr"_s << u"Dhuhr: 1 Rakaat"_s << u"2 Rakaat Fard"_s;
    QTest::newRow("Dhuhr Nafi") << u"Dhuhr"_s << u"Dhuhr: 2 Rakaat Nafi"_s << u"2 Rakaat Nafi"_s;
    QTest::newRow("Isha Witr") << u"Isha"_s << u"Isha: 3 Rakaat Witr"_s << u"3 Rakaat Witr"_s;
}

void TestSalahData::intention()
{
    QFETCH(QString, prayer);
    QFETCH(QString, title);
    QFETCH(QString, unit);
    // The sentence is built on its own because it is needed twice: inside the full description and
    // as the text of the bold run.
    const QString sentence = u"I have presented myself in front of Allah to offer %1 of %2 prayer, for Allah, facing towards Kaaba"_s.arg(unit, prayer);
    // The apparently blank lines hold 34 and 35 spaces. Their widths belong to the expected text,
    // and trimming either would fail the comparison.
    const QString expected = u"After performing Wudu,\n"_s + QString(34, u' ') + u"\n· Stand facing the Qibla.\n"_s
                             + u"· Make the intention in your heart to pray %1 of %2.\n"_s.arg(unit, prayer)
                             + QString(35, u' ') + u"\n· An example would be to think like:\n\n\""_s + sentence
                             + u'"';
    const SalahData data = SalahData::forRow(prayer, title);
    QCOMPARE(data.descriptions[0], expected);
    QCOMPARE(data.titles[0], u"Niyah [1 of %1]"_s.arg(data.count()));
    const QList<TextRun> runs = createBoldAttributedText(expected);
    // The three runs are the text before the sentence, the sentence and what follows it. The
    // quotation marks stay outside the bold run.
    QCOMPARE(runs.size(), 3);
    QCOMPARE(runs[1].text, sentence);
    QVERIFY(runs[1].bold);
}

// Ties the first page to the tables: the closing loop joins name, colon and unit, as in "Isha: 3
// Rakaat Witr", and asks for a table. Changing a unit's wording without the lookup fails there.
void TestSalahData::rows()
{
    const QList<SalahPrayer> &prayers = SalahPrayer::all();
    QStringList names;
    QList<int> counts;
    for (const SalahPrayer &p : prayers) {
        names << p.name;
        counts << int(p.units.size());
    }
    QCOMPARE(names, QStringList({u"Fajr"_s, u"Dhuhr"_s, u"Asr"_s, u"Maghrib"_s, u"Isha"_s}));
    // The counts stand in the order of the names, so Isha has six rows and its index 4 below is
    // the fifth.
    QCOMPARE(counts, QList<int>({2, 4, 2, 3, 6}));
    QCOMPARE(prayers[0].units[0].kind, u"Emphasized or Mu\u2019akkadah"_s);
    QCOMPARE(prayers[4].units[4].unit, u"3 Rakaat Witr"_s);
    QCOMPARE(prayers[4].units[4].kind, u"Wajib"_s);
    // Every row opens a table.
    for (const SalahPrayer &p : prayers)
        for (const SalahUnit &u : p.units)
            QVERIFY(SalahData::tableFor(p.name, p.name + u": "_s + u.unit) != SalahData::Empty);
}

// The tables need no window, so this test runs without a GUI application.
SUMAVEL_TEST_GUILESS_MAIN(TestSalahData)
#include "tst_salah_data.moc"
