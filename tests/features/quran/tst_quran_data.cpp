// The Quran text as the screens read it: chapters, verses with their
// translations, favourites in numeric order, the accent-blind chapter
// search, the recitation file names and the loading indicator's motion.
#include "fakes/test_main.h"
#include "fakes/test_support.h"

#include "core/app_database.h"
#include "core/prefs.h"
#include "features/quran/ball_clip_rotate_pulse.h"
#include "features/quran/quran_audio_paths.h"
#include "features/quran/quran_data.h"
#include "features/quran/quran_screen_state.h"
#include "services/quran_favorites_manager.h"

#include "build_settings.h"

#include <QFile>
#include <QSqlQuery>
#include <QtTest>
#include <qcoro/qcorotask.h>

using namespace Qt::StringLiterals;

// Most slots read the real content database through QuranData, and a few check plain functions
// that need no data. The readers are coroutines, so QCoro::waitFor() runs the event loop until
// each has its result.
class TestQuranData : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void chaptersInStoredOrder();
    void verseOfAChapter();
    void shorterTableDecidesAndMissingTranslationIsNull();
    void chapterName_data();
    void chapterName();
    void favoritesInNumericOrderSkippingBadKeys();
    void noFavoritesReadsNothing();
    void search_data();
    void search();
    void recitationPaths_data();
    void recitationPaths();
    void storageAddressOutsideTheBucketIsRefused();
    void indicatorMotion();

private:
    // A copy of the content database to change before the first opening.
    void editDatabase(const QStringList &statements);
    std::unique_ptr<TestDataDir> m_data;
};

void TestQuranData::init()
{
    // The database object outlives a test. It is closed before the data directory changes, so that
    // the next opening uses the new directory.
    AppDatabase::closeInstance();
    m_data = std::make_unique<TestDataDir>();
    // The shared manager also outlives a test, so it has to read the favourites again from the
    // fresh preferences.
    QuranFavoritesManager::shared().reload();
}

void TestQuranData::cleanup()
{
    // Closed first, so that no open file is left in the directory that is about to go.
    AppDatabase::closeInstance();
    m_data.reset();
}

// Puts the changed copy where AppDatabase looks for its file. Call it before anything reads
// through QuranData, since a database that is already open would not be replaced.
void TestQuranData::editDatabase(const QStringList &statements)
{
    const QString path = AppDirectories::instance().documentsDir() + u"/"_s + AppDatabase::fileName();
    // QFile::copy() does not overwrite, so a file left at this path would make the copy fail.
    QFile::remove(path);
    QVERIFY(QFile::copy(AppDatabase::assetPath(), path));
    // A copy takes over the permissions of its source, which may be read-only. The statements
    // below need to write.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    {
        // The connection has a name of its own, which keeps it apart from the connections the
        // application opens.
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"edit"_s);
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery query(db);
        for (const QString &statement : statements)
            QVERIFY2(query.exec(statement), qPrintable(statement));
        db.close();
    }
    // Both the connection object and the query went out of scope with the block. Qt warns about a
    // connection still in use if either is alive at this point.
    QSqlDatabase::removeDatabase(u"edit"_s);
}

void TestQuranData::chaptersInStoredOrder()
{
    const QList<QuranChapter> chapters = QCoro::waitFor(QuranData::chapters());
    QCOMPARE(chapters.size(), 114);
    QCOMPARE(chapters.first(), (QuranChapter{1, u"الفاتحة"_s, u"Al-Fātiḥah"_s, u"The Opening"_s}));
    // The list counts from 0, so index 19 is chapter 20.
    QCOMPARE(chapters[19].name_transliteration, u"Ṭā Hā"_s);
    QCOMPARE(chapters.last().sura, 114);
}

void TestQuranData::verseOfAChapter()
{
    const QList<QuranVerse> verses = QCoro::waitFor(QuranData::sura(2));
    QCOMPARE(verses.size(), 286);
    // Index 254 is verse 255, again one less than the number.
    const QuranVerse &v = verses[254];
    QCOMPARE(v.sura, 2);
    QCOMPARE(v.aya, 255);
    // The same marks in canonical order.
    QVERIFY2(v.arabic.normalized(QString::NormalizationForm_C)
                 .startsWith(u"ٱللَّهُ لَآ إِلَٰهَ إِلَّا هُوَ"_s.normalized(QString::NormalizationForm_C)),
             qPrintable(v.arabic));
    QVERIFY2(v.transliteration.startsWith(u"Allahu la ilaha illa huwa"_s), qPrintable(v.transliteration));
    QVERIFY2(v.translation.startsWith(u"God: There is no god but He"_s), qPrintable(v.translation));
    // A chapter that does not exist gives an empty list, not a failure.
    QVERIFY(QCoro::waitFor(QuranData::sura(200)).isEmpty());
}

void TestQuranData::shorterTableDecidesAndMissingTranslationIsNull()
{
    // Chapter 1 loses its last transliteration row; a chapter 115 exists
    // only in the database, without a translation file.
    editDatabase({u"DELETE FROM quran_en_transliteration WHERE sura = 1 AND aya = 7"_s,
                  u"INSERT INTO quran_uthmani (sura, aya, text) VALUES (115, 1, 'a'), (115, 2, 'b')"_s,
                  u"INSERT INTO quran_en_transliteration (sura, aya, text) VALUES (115, 1, 'x'), (115, 2, 'y')"_s});
    const QList<QuranVerse> opening = QCoro::waitFor(QuranData::sura(1));
    // Seven Arabic verses meet six transliterations after the deletion. The verses stop at the
    // shorter table, so there are 6.
    QCOMPARE(opening.size(), 6);
    // The translation file of chapter 1 is untouched, so its verses still have a real translation.
    QVERIFY(opening[5].translation != QLatin1String(QuranData::kNoTranslation));
    const QList<QuranVerse> extra = QCoro::waitFor(QuranData::sura(115));
    QCOMPARE(extra.size(), 2);
    // With no translation file the verse is still returned, and the text "(null)" stands where the
    // translation would be.
    QCOMPARE(extra[1], (QuranVerse{115, 2, u"b"_s, u"y"_s, u"(null)"_s}));
    QVERIFY(!QuranData::translationJson(115));
}

void TestQuranData::chapterName_data()
{
    QTest::addColumn<int>("chapter");
    QTest::addColumn<QString>("name");
    QTest::newRow("20") << 20 << u"Ṭā Hā"_s;
    QTest::newRow("112") << 112 << u"Al-Ikhlāṣ"_s;
    // A null name marks a chapter for which no name is expected, below the range here and above it
    // in the next row.
    QTest::newRow("0") << 0 << QString();
    QTest::newRow("200") << 200 << QString();
}

void TestQuranData::chapterName()
{
    QFETCH(int, chapter);
    QFETCH(QString, name);
    const std::optional<QString> found = QCoro::waitFor(QuranData::chapterName(chapter));
    // Compares presence first: a number outside the chapters must give no value at all, not an
    // empty name.
    QCOMPARE(found.has_value(), !name.isNull());
    if (found)
        QCOMPARE(*found, name);
}

void TestQuranData::favoritesInNumericOrderSkippingBadKeys()
{
    // Four of the eight keys name a verse. "abc" has no numbers, "2-0" lies before the first
    // verse, "2-999" lies past the 286 verses of chapter 2, and "1-2-3" has a part too many.
    Prefs::instance().setStringList(u"QuranFavorites_Local_Keys"_s,
                                    {u"10-1"_s, u"2-255"_s, u"abc"_s, u"1-1"_s, u"2-0"_s, u"2-3"_s, u"2-999"_s,
                                     u"1-2-3"_s});
    // The preferences were changed behind the manager's back, so it has to be told to read them.
    QuranFavoritesManager::shared().reload();
    const QList<QuranVerse> verses = QCoro::waitFor(QuranData::favorites());
    QStringList keys;
    for (const QuranVerse &v : verses)
        keys << QString::number(v.sura) + u"-"_s + QString::number(v.aya);
    // Sorted as text, "10-1" would come before "2-3", and "2-255" too. Comparing chapter and verse
    // as numbers gives the order of the book.
    QCOMPARE(keys, (QStringList{u"1-1"_s, u"2-3"_s, u"2-255"_s, u"10-1"_s}));
    QVERIFY(verses[2].translation.startsWith(u"God: There is no god but He"_s));
    QCOMPARE(verses[3].arabic, QCoro::waitFor(QuranData::sura(10)).first().arabic);
}

void TestQuranData::noFavoritesReadsNothing()
{
    // Without a database file and with nothing to read, none is created.
    QVERIFY(QCoro::waitFor(QuranData::favorites()).isEmpty());
    // An earlier opening would have left its file at this path, so the check relies on init()
    // having made a new directory.
    QVERIFY(!QFile::exists(AppDirectories::instance().documentsDir() + u"/"_s + AppDatabase::fileName()));
}

void TestQuranData::search_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("found");  // exactly these, in chapter order
    QTest::addColumn<QStringList>("among");  // these among others
    QTest::addColumn<QStringList>("absent");
    // Case and accents are both ignored, on the query's side and on the name's.
    QTest::newRow("accented capitals") << u"TĀ"_s << QStringList() << QStringList{u"Ṭā Hā"_s} << QStringList();
    // Blanks, hyphens, the ʿayn and hamza signs and apostrophes are not
    // letters a user types: typed or left out, they find the same names.
    QTest::newRow("trailing blank") << u"yasin "_s << QStringList{u"Yā Sīn"_s} << QStringList() << QStringList();
    // Without its blank the query is "taha", which also occurs inside "almumtahanah". That is why
    // a second chapter is found.
    QTest::newRow("blank typed or not") << u"ta ha"_s << QStringList{u"Ṭā Hā"_s, u"Al-Mumtaḥanah"_s} << QStringList()
                                        << QStringList();
    QTest::newRow("plain letters") << u"fatihah"_s << QStringList{u"Al-Fātiḥah"_s} << QStringList() << QStringList();
    QTest::newRow("ʿayn typed") << u"al-ʿalaq"_s << QStringList{u"Al-ʿAlaq"_s} << QStringList() << QStringList();
    // The typed apostrophe is dropped like the sign it stands for, so both spellings find the same
    // chapter.
    QTest::newRow("apostrophe for the ʿayn") << u"al-'alaq"_s << QStringList{u"Al-ʿAlaq"_s} << QStringList()
                                             << QStringList();
    QTest::newRow("hyphen left out") << u"almulk"_s << QStringList{u"Al-Mulk"_s} << QStringList() << QStringList();
    QTest::newRow("anam") << u"anam"_s << QStringList{u"Al-Anʿām"_s} << QStringList() << QStringList();
    QTest::newRow("araf") << u"araf"_s << QStringList{u"Al-Aʿrāf"_s} << QStringList() << QStringList();
    QTest::newRow("waqiah") << u"waqiah"_s << QStringList{u"Al-Wāqiʿah"_s} << QStringList() << QStringList();
    QTest::newRow("muminun") << u"muminun"_s << QStringList{u"Al-Muʾminūn"_s} << QStringList() << QStringList();
    QTest::newRow("yasin") << u"yasin"_s << QStringList{u"Yā Sīn"_s} << QStringList() << QStringList();
    QTest::newRow("no such name") << u"xyz"_s << QStringList() << QStringList() << QStringList();
    QTest::newRow("no query: all") << QString() << QStringList() << QStringList() << QStringList();
}

void TestQuranData::search()
{
    QFETCH(QString, query);
    QFETCH(QStringList, found);
    QFETCH(QStringList, among);
    QFETCH(QStringList, absent);
    const QList<QuranChapter> all = QCoro::waitFor(QuranData::chapters());
    const QList<QuranChapter> result = QuranScreenState::filter(all, query);
    // The row without a query leaves "found" empty, so it is settled here by the count. The exact
    // comparison at the end would expect no chapters.
    if (query.isEmpty()) {
        QCOMPARE(result.size(), 114);
        return;
    }
    QStringList names;
    for (const QuranChapter &c : result)
        names << c.name_transliteration;
    for (const QString &name : among)
        QVERIFY2(names.contains(name), qPrintable(names.join(", ")));
    for (const QString &name : absent)
        QVERIFY2(!names.contains(name), qPrintable(names.join(", ")));
    // Rows that list names in "among" allow further matches. The others must match exactly and in
    // order.
    if (among.isEmpty())
        QCOMPARE(names, found);
}

void TestQuranData::recitationPaths_data()
{
    QTest::addColumn<int>("chapter");
    QTest::addColumn<int>("verse");
    QTest::addColumn<QString>("storage");
    QTest::addColumn<QString>("local");
    // The folder has the plain chapter number, while the file name pads chapter and verse to three
    // digits: 2 and 255 give S2 and S002A255.
    QTest::newRow("2:255") << 2 << 255 << u"HolyQuran/S2/S002A255.amr"_s << u"/docs/Quran/S2/S002A255.wav"_s;
    QTest::newRow("114:6") << 114 << 6 << u"HolyQuran/S114/S114A006.amr"_s << u"/docs/Quran/S114/S114A006.wav"_s;
    // Three digits are a minimum width, so 1234 is not cut.
    QTest::newRow("long numbers stay") << 1 << 1234 << u"HolyQuran/S1/S001A1234.amr"_s
                                       << u"/docs/Quran/S1/S001A1234.wav"_s;
}

void TestQuranData::recitationPaths()
{
    QFETCH(int, chapter);
    QFETCH(int, verse);
    QFETCH(QString, storage);
    QFETCH(QString, local);
    const QString url = QuranAudioPaths::storageUrl(chapter, verse);
    QCOMPARE(url, u"gs://"_s + QString::fromUtf8(BuildSettings::storageBucket) + u"/"_s + storage);
    // Taking the address apart must give back the path it was built from.
    QCOMPARE(QuranAudioPaths::storagePath(url), storage);
    QCOMPARE(QuranAudioPaths::localPath(u"/docs"_s, chapter, verse), local);
    // The expected name is built from the last part of the path: "S002A255.wav" loses its
    // four-character ending and becomes "quran_decoded_S002A255.wav".
    QCOMPARE(QuranAudioPaths::decodedPath(u"/tmp"_s, local),
             u"/tmp/quran_decoded_"_s + local.section(u'/', -1).chopped(4) + u".wav"_s);
}

void TestQuranData::storageAddressOutsideTheBucketIsRefused()
{
    // An empty path is the sign of refusal, here for a foreign bucket and then for another scheme.
    QVERIFY(QuranAudioPaths::storagePath(u"gs://another-bucket.example/HolyQuran/S2/S002A255.amr"_s).isEmpty());
    QVERIFY(QuranAudioPaths::storagePath(u"https://example.org/HolyQuran/S2/S002A255.amr"_s).isEmpty());
    const QString base = u"gs://"_s + QString::fromUtf8(BuildSettings::storageBucket) + u"/"_s;
    // The bucket is the right one, but ".." would lead out of the recitations folder to other
    // stored files.
    QVERIFY(QuranAudioPaths::storagePath(base + u"HolyQuran/../user_profiles/x.jpg"_s).isEmpty());
    // The first argument is null, so the address has to be refused before that object is needed.
    // The result is an error text, which would be empty on success.
    const QString error = QCoro::waitFor(QuranAudioPaths::download(
        nullptr, u"gs://another-bucket.example/HolyQuran/S2/S002A255.amr"_s, u"/nowhere"_s, std::chrono::seconds(1)));
    QVERIFY(!error.isEmpty());
}

void TestQuranData::indicatorMotion()
{
    // The easing runs from 0 to 1 and is ahead of linear early on (0.57 pulls it up).
    QCOMPARE(BallClipRotatePulse::easing(0), 0.0);
    // The end point is computed, not returned as a constant, so a tiny rounding error is allowed.
    QVERIFY(qAbs(BallClipRotatePulse::easing(1) - 1) < 1e-9);
    QVERIFY(BallClipRotatePulse::easing(0.25) > 0.5);
    // The easing must still be rising in its second half.
    QVERIFY(BallClipRotatePulse::easing(0.5) < BallClipRotatePulse::easing(0.75));
    // Shrinks from 1 to x in the first half and grows back in the second.
    QCOMPARE(BallClipRotatePulse::scale(0, 0.6), 1.0);
    // The first argument is the place in the period and the second the smallest scale. This sample
    // is just before the middle, hence the wider tolerance.
    QVERIFY(qAbs(BallClipRotatePulse::scale(0.4999999, 0.6) - 0.6) < 1e-3);
    // The second half starts exactly at 0.5 and has to begin at the scale where the first half
    // ended, or the ball would jump.
    QVERIFY(qAbs(BallClipRotatePulse::scale(0.5, 0.3) - 0.3) < 1e-9);
    QVERIFY(qAbs(BallClipRotatePulse::scale(0.9999999, 0.3) - 1) < 1e-3);
    // Half a turn per half period.
    QCOMPARE(BallClipRotatePulse::rotation(0), 0.0);
    QVERIFY(qAbs(BallClipRotatePulse::rotation(0.4999999) - M_PI) < 1e-3);
    // As with the scale, the values just before and at the middle must meet, both at half a turn.
    QVERIFY(qAbs(BallClipRotatePulse::rotation(0.5) - M_PI) < 1e-9);
}

// The test class is declared in this source file, so the code moc generates for it has to be
// included after it.
SUMAVEL_TEST_MAIN(TestQuranData)
#include "tst_quran_data.moc"
