// The content pages headless: supplications (order, search, languages,
// detail cards), kalimas and the 99 names with their recitations, the
// Ramadan greetings and their share, and the empty-list note.
#include "fakes/test_main.h"
#include "content_fixture.h"
#include "fakes/fake_audio_player.h"

#include "build_settings.h"
#include "core/prefs.h"
#include "features/content/dua_detail_screen.h"
#include "features/content/dua_screen.h"
#include "features/content/kalima_detail_screen.h"
#include "features/content/kalima_screen.h"
#include "features/content/names_of_allah_screen.h"
#include "features/content/ramadan_wishes_screen.h"
#include "platform/external_links.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// A share sheet that keeps what it was given.
class RecordingShareSheet : public ShareSheet
{
public:
    // From here until the end of its scope this object receives the shares. The destructor clears
    // the pointer, so that no later share reaches a destroyed sheet.
    RecordingShareSheet() { ShareSheet::setInstance(this); }
    ~RecordingShareSheet() override { ShareSheet::setInstance(nullptr); }
    // Reports success, so the caller goes on as after a completed share. Each call adds one entry
    // to all three lists, which keeps their indexes in step.
    bool share(const QString &text, const QStringList &files, const QString &subject,
               const std::optional<QRectF> &anchor) override
    {
        texts << text;
        subjects << subject;
        anchors << anchor;
        Q_UNUSED(files)
        return true;
    }
    QStringList texts;
    QStringList subjects;
    // Kept as optional values, so that a share without an anchor can be told from one with an
    // empty rectangle.
    QList<std::optional<QRectF>> anchors;
};

// Numbers start at 1, as the sound files do, while rows start at 0: row 0 shows "Name 1" and plays
// sounds/1.mp3.
QByteArray namesPlist(int count)
{
    QByteArray text = "<plist><array>\n";
    for (int i = 1; i <= count; ++i)
        text += "<dict><key>title</key><string>Name " + QByteArray::number(i)
                + "</string><key>meaning</key><string>Meaning " + QByteArray::number(i) + "</string></dict>\n";
    return text + "</array></plist>\n";
}

} // namespace

// Every slot opens a page through the fixture, then acts on it by clicks or through its state
// object and reads back what the items show. Sounds go to fake players that log their calls, and a
// test ends a sound itself with finish(). Slots that need known content switch to an asset folder
// and fill it before the page is opened; the others run on the shipped files. Because pages and
// lists appear with a delay, items are waited for before they are read.
class TestContentScreens : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void duaListSortsSearchesAndReturnsToTheFullList();
    void duaLanguage_data();
    void duaLanguage();
    void emptyListsSayTheContentIsNotThere();
    void kalimaPlaysTheSoundOfItsPosition();
    void kalimaWithoutSoundHasNoPlayButton();
    void namesPlayInSequenceAndScrollToTheNext();
    void lastNameEndsTheSequence();
    void wishIsSharedFromItsRow();

private:
    std::unique_ptr<ContentFixture> m_f;
    std::unique_ptr<FakeAudioPlayers> m_audio;
};

// The fake players are in place before any slot opens a page, so a page does not get a real one.
void TestContentScreens::init()
{
    m_f = std::make_unique<ContentFixture>();
    m_audio = std::make_unique<FakeAudioPlayers>();
}

// The fixture goes first: a page that is still open can then stop and release its player while the
// log behind the fakes exists.
void TestContentScreens::cleanup()
{
    m_f.reset();
    m_audio.reset();
}

void TestContentScreens::duaListSortsSearchesAndReturnsToTheFullList()
{
    m_f->useAssetFolder();
    // Ids come as 3, 1, 2 to show that the page sorts by them, and the comma after the last
    // category is one that strict JSON would refuse.
    m_f->putAsset(u"data/dua_en.json"_s, R"({"response": {"data": [
        {"id": 3, "title": "Third", "duas": []},
        {"id": 1, "title": "Ḍuḥā Prayer", "duas": [
            {"arabic": "line one<BR/>line two", "transliteration": "", "meaning": "kept <b>as is</b>"}]},
        {"id": 2, "title": "Second", "duas": [],},
    ]}})");
    QVERIFY(m_f->open(AppRoute::dua, u"duaScreen"_s));
    DuaScreenState *state = m_f->state<DuaScreenState>(u"duaScreen"_s);
    // Waiting for the last row means that all three exist when the loop reads them.
    QVERIFY(waitUntil([&] { return m_f->find(u"duaRow_2"_s); }));
    QStringList numbers, titles;
    for (int i = 0; i < 3; ++i) {
        QQuickItem *row = m_f->find(u"duaRow_"_s + QString::number(i));
        numbers << m_f->textOf(row, u"duaRowNumber"_s);
        titles << m_f->textOf(row, u"duaRowTitle"_s);
    }
    QCOMPARE(numbers, (QStringList{u"01"_s, u"02"_s, u"03"_s}));
    QCOMPARE(titles, (QStringList{u"Ḍuḥā Prayer"_s, u"Second"_s, u"Third"_s}));
    QVERIFY(m_f->analytics().names().contains(u"dua_list_page_visit"_s));

    // "duha" finds the title with dotted and long letters; the row keeps its own id.
    m_f->click(m_f->find(u"duaSearchButton"_s));
    QVERIFY(state->searching());
    QVERIFY(waitUntil([&] { return m_f->find(u"duaSearchField"_s); }));
    state->setSearchText(u"Third"_s);
    // The list follows the search text with a delay, so the result is waited for and not read
    // straight after setSearchText.
    QVERIFY(waitUntil([&] { return state->rows()->rowCount() == 1; }));
    QVERIFY(waitUntil([&] { return m_f->textOf(m_f->find(u"duaRow_0"_s), u"duaRowNumber"_s) == u"03"_s; }));
    state->setSearchText(u"duha"_s);
    // Both searches leave exactly one row, so the row count cannot tell the old result from the
    // new one. The title can.
    QVERIFY(waitUntil([&] { return m_f->textOf(m_f->find(u"duaRow_0"_s), u"duaRowTitle"_s) == u"Ḍuḥā Prayer"_s; }));

    // The category's cards; back from it the search is closed.
    m_f->click(m_f->find(u"duaRow_0"_s));
    QVERIFY(waitForShown(m_f->view()->contentItem(), u"duaCard_0"_s));
    QQuickItem *card = m_f->find(u"duaCard_0"_s);
    QCOMPARE(m_f->textOf(card, u"duaCardNumber"_s), u"01"_s);
    // The Arabic text goes through the markup conversion, so its break tag becomes a new line,
    // while the meaning below is shown with its tags untouched.
    QCOMPARE(m_f->textOf(card, u"duaCardArabic"_s), u"line one\nline two"_s);
    QCOMPARE(m_f->textOf(card, u"duaCardMeaning"_s), u"kept <b>as is</b>"_s);
    QVERIFY(!findShown(card, u"duaCardTransliteration"_s)); // left out with its space
    QVERIFY(m_f->analytics().names().contains(u"dua_detail_page_visit"_s));
    QVERIFY(m_f->close(u"duaDetailScreen"_s));
    // Leaving the detail page clears the search a little later, which is why the closed search and
    // the three rows are awaited together.
    QVERIFY(waitUntil([&] { return !state->searching() && state->rows()->rowCount() == 3; }));
    QVERIFY(state->searchText().isEmpty());
}

void TestContentScreens::duaLanguage_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("firstTitle");
    // Japanese expects the English title, so a language without its own supplications still gets a
    // filled page.
    QTest::newRow("ja falls back to English") << u"ja"_s << u"Good in This World and the Hereafter"_s;
    QTest::newRow("de") << u"de"_s << u"Gutes im Diesseits und im Jenseits"_s;
    QTest::newRow("ur") << u"ur"_s << u"دنیا اور آخرت کی بھلائی"_s;
}

void TestContentScreens::duaLanguage()
{
    QFETCH(QString, code);
    QFETCH(QString, firstTitle);
    // The language is set before the page opens, so the list is loaded in it from the start.
    L10n::instance().setLanguage(code);
    QVERIFY(m_f->open(AppRoute::dua, u"duaScreen"_s));
    QVERIFY(waitUntil([&] { return m_f->find(u"duaRow_0"_s); }));
    QCOMPARE(m_f->textOf(m_f->find(u"duaRow_0"_s), u"duaRowTitle"_s), firstTitle);
}

// Kalimas are not among the cases. The other three lists come from files, and an empty folder must
// lead to the note, not to a blank page or an error.
void TestContentScreens::emptyListsSayTheContentIsNotThere()
{
    m_f->useAssetFolder(); // nothing in it
    const QString note = L10n::instance().tr(u"This content is not available yet."_s);
    for (const auto &[route, screen] : {std::pair{AppRoute::dua, u"duaScreen"_s},
                                        std::pair{AppRoute::namesOfAllah, u"namesOfAllahScreen"_s},
                                        std::pair{AppRoute::ramadanWishes, u"ramadanWishesScreen"_s}}) {
        QVERIFY2(m_f->open(route, screen), qPrintable(screen));
        // All three pages give the note the same object name, so the search starts at the page
        // just opened and cannot hit one from an earlier turn.
        QQuickItem *text = waitForShown(m_f->page(screen), u"contentEmptyText"_s);
        QVERIFY2(text, qPrintable(screen));
        QCOMPARE(text->property("text").toString(), note);
    }
}

void TestContentScreens::kalimaPlaysTheSoundOfItsPosition()
{
    m_f->useAssetFolder();
    // Sound files count from 1 and rows from 0, so row 3 needs kalma_4. As the only file present,
    // it also shows that no other position is used.
    m_f->putAsset(u"kalimas/kalma_4.m4a"_s, "sound");
    QVERIFY(m_f->open(AppRoute::kalimas, u"kalimaScreen"_s));
    QVERIFY(waitUntil([&] { return m_f->find(u"kalimaRow_5"_s); }));
    QCOMPARE(m_f->textOf(m_f->find(u"kalimaRow_0"_s), u"kalimaRowNumber"_s), u"01"_s);
    m_f->click(m_f->find(u"kalimaRow_3"_s));
    QVERIFY(waitForShown(m_f->view()->contentItem(), u"kalimaCard"_s));
    KalimaDetailState *kalima = m_f->state<KalimaDetailState>(u"kalimaDetailScreen"_s);
    QVERIFY(kalima->soundAvailable());
    QQuickItem *button = m_f->find(u"kalimaPlayButton"_s);
    QVERIFY(button);
    const QString sound = m_f->assetPath(u"kalimas/kalma_4.m4a"_s);

    // Play, stop, play: each play starts the sound from its beginning.
    m_f->click(button);
    QVERIFY(kalima->playing());
    // Comparing the whole log, not just its end, shows that opening the page and the first click
    // caused this one call and nothing before it.
    QCOMPARE(m_audio->calls(), QStringList{u"play "_s + sound});
    m_f->click(button);
    QVERIFY(!kalima->playing());
    m_f->click(button);
    QCOMPARE(m_audio->calls(), (QStringList{u"play "_s + sound, u"stop"_s, u"play "_s + sound}));
    QVERIFY(m_f->analytics().names().contains(u"kalimah_play_clicked"_s));
    // The end of the sound returns the button to play.
    m_audio->shared->players.first()->finish();
    QVERIFY(!kalima->playing());
    // Closing while it plays stops it.
    m_f->click(button);
    QVERIFY(m_f->close(u"kalimaDetailScreen"_s));
    // Release has to be the last call; anything logged after it would be a command to a player
    // already given up.
    QVERIFY(m_audio->calls().endsWith(u"release"_s));
}

void TestContentScreens::kalimaWithoutSoundHasNoPlayButton()
{
    QVERIFY(m_f->open(AppRoute::kalimaDetail, u"kalimaDetailScreen"_s,
                      QVariantMap{{u"kalima"_s, QVariantMap{{u"kalma_title"_s, u"First"_s}, {u"kalma_name_ar"_s, u"x"_s}}},
                                  {u"kalimaIndex"_s, 1}}));
    QVERIFY(waitForShown(m_f->view()->contentItem(), u"kalimaCard"_s));
    // The card's number does not come from kalimaIndex: 1 is passed, yet 00 is shown, as the row
    // given here carries no number.
    QCOMPARE(m_f->textOf(m_f->find(u"kalimaCard"_s), u"kalimaCardNumber"_s), u"00"_s);
    // Without a sound the button is not created at all, so find returns null; a disabled or hidden
    // button would fail here.
    QVERIFY(!m_f->find(u"kalimaPlayButton"_s));
    QCOMPARE(m_f->state<KalimaDetailState>(u"kalimaDetailScreen"_s)->title(), u"First"_s);
}

void TestContentScreens::namesPlayInSequenceAndScrollToTheNext()
{
    m_f->useAssetFolder();
    // Forty rows are meant to be more than the window can show, so that some next row lies outside
    // it. The range check further down confirms this.
    m_f->putAsset(u"data/allahNames.plist"_s, namesPlist(40));
    for (int i = 1; i <= 40; ++i)
        m_f->putAsset(u"sounds/%1.mp3"_s.arg(i), "sound");
    QVERIFY(m_f->open(AppRoute::namesOfAllah, u"namesOfAllahScreen"_s));
    NamesOfAllahState *names = m_f->state<NamesOfAllahState>(u"namesOfAllahScreen"_s);
    // Every row is built at once; wait until the column has placed them.
    QVERIFY(waitUntil([&] {
        // Rows that have not been placed yet sit at y 0, where all of them would count as visible
        // and spoil the search for the last visible one.
        QQuickItem *row = findItem(m_f->page(u"namesOfAllahScreen"_s), u"nameRow_39"_s);
        return row && row->y() > 0;
    }));
    int last = 0;
    // Walks down from row 0, and last ends as the lowest row of the unbroken visible run.
    while (names->isRowVisible(last + 1))
        ++last;

    // The lower bound makes sure row 1 is visible for the step without scrolling, the upper one
    // that a row follows the last visible one.
    QVERIFY(last > 2 && last < 39);

    // The next row of a visible one plays at once when it ends.
    names->playAllahName(0);
    QCOMPARE(names->playingIndex(), 0);
    // last() picks the player used most recently, which is the one whose end should move the
    // sequence on.
    m_audio->shared->players.last()->finish();
    QCOMPARE(names->playingIndex(), 1);
    QVERIFY(m_audio->calls().endsWith(u"play "_s + m_f->assetPath(u"sounds/2.mp3"_s)));

    // The last visible row: the next one scrolls to the middle, then plays 500 ms later.
    names->playAllahName(last);
    // Taken after the play call, so the later mid(calls) looks only at what the end of this sound
    // set off.
    const qsizetype calls = m_audio->calls().size();
    QElapsedTimer clock;
    clock.start();
    m_audio->shared->players.last()->finish();
    // During the pause nothing plays, but the sequence already points at the row to come. Code
    // that reads only playingIndex would take the sequence for finished.
    QCOMPARE(names->playingIndex(), -1);
    QCOMPARE(names->sequenceIndex(), last + 1);
    QVERIFY(waitUntil([&] { return names->playingIndex() == last + 1; }));
    // Qt's coarse timers may fire about 5 percent early, so 450 is asked for and not the full 500.
    QVERIFY(clock.elapsed() >= 450);
    // Index last + 1 plays file last + 2: if row 6 is the last visible one, row 7 follows with
    // sounds/8.mp3.
    QVERIFY(m_audio->calls().mid(calls).contains(u"play "_s + m_f->assetPath(u"sounds/%1.mp3"_s.arg(last + 2))));
    QQuickItem *list = m_f->find(u"namesList"_s);
    QQuickItem *row = m_f->find(u"nameRow_"_s + QString::number(last + 1));
    // The row's centre is mapped into the list's coordinates, so the scroll position is included.
    // Two pixels are allowed for rounding.
    const double middle = row->mapToItem(list, QPointF(0, row->height() / 2)).y();
    QVERIFY2(qAbs(middle - list->height() / 2) < 2, qPrintable(QString::number(middle)));

    // The playing row's button stops it; nothing follows.
    names->playAllahName(last + 1);
    QCOMPARE(names->playingIndex(), -1);
    QCOMPARE(names->sequenceIndex(), -1);
}

void TestContentScreens::lastNameEndsTheSequence()
{
    m_f->useAssetFolder();
    m_f->putAsset(u"data/allahNames.plist"_s, namesPlist(3));
    for (int i = 1; i <= 3; ++i)
        m_f->putAsset(u"sounds/%1.mp3"_s.arg(i), "sound");
    QVERIFY(m_f->open(AppRoute::namesOfAllah, u"namesOfAllahScreen"_s));
    NamesOfAllahState *names = m_f->state<NamesOfAllahState>(u"namesOfAllahScreen"_s);
    QVERIFY(waitUntil([&] {
        QQuickItem *row = m_f->find(u"nameRow_2"_s);
        // The button has to be shown and placed, since the click goes to its position on the
        // screen.
        return row && row->y() > 0 && findShown(row, u"namePlayButton"_s);
    }));
    QCOMPARE(m_f->textOf(m_f->find(u"nameRow_2"_s), u"nameNumber"_s), u"3"_s);
    m_f->click(findShown(m_f->find(u"nameRow_2"_s), u"namePlayButton"_s));
    QCOMPARE(names->playingIndex(), 2);
    m_audio->shared->players.last()->finish();
    // Longer than the 500 ms pause between two names, so a delayed start of another name would
    // have happened by now.
    QTest::qWait(700);
    QCOMPARE(names->playingIndex(), -1);
    QCOMPARE(names->sequenceIndex(), -1);
    // The sequence does not wrap round to the first name.
    QCOMPARE(m_audio->calls().count(u"play "_s + m_f->assetPath(u"sounds/1.mp3"_s)), 0);
    // Another row while one plays switches to it.
    names->playAllahName(0);
    names->playAllahName(1);
    QCOMPARE(names->playingIndex(), 1);
    QVERIFY(m_audio->calls().endsWith(u"play "_s + m_f->assetPath(u"sounds/2.mp3"_s)));
}

void TestContentScreens::wishIsSharedFromItsRow()
{
    m_f->useAssetFolder();
    m_f->putAsset(u"data/Wishes.json"_s, R"({"Wishes": ["Peace be with you", 30,]})");
    QVERIFY(m_f->open(AppRoute::ramadanWishes, u"ramadanWishesScreen"_s));
    QVERIFY(waitUntil([&] { return m_f->find(u"wishRow_1"_s); }));
    QCOMPARE(m_f->textOf(m_f->find(u"wishRow_1"_s), u"wishText"_s), u"30"_s);

    // The desktop share sheet writes the shared text to the outbox.
    m_f->click(m_f->find(u"wishRow_0"_s));
    // The search covers subfolders, so the test does not depend on what the outbox calls the
    // folder of a single share.
    QDirIterator outbox(AppDirectories::instance().root() + u"/outbox"_s, {u"share.txt"_s}, QDir::Files,
                        QDirIterator::Subdirectories);
    QVERIFY(outbox.hasNext());
    QFile shared(outbox.next());
    QVERIFY(shared.open(QIODevice::ReadOnly));
    QVERIFY(QString::fromUtf8(shared.readAll())
                .endsWith(u"\nPeace be with you\n#Velquor \n"_s + QString::fromUtf8(BuildSettings::storeShortLink)));

    // The sheet opens from the tapped row.
    RecordingShareSheet sheet;
    m_f->click(m_f->find(u"wishRow_1"_s));
    QCOMPARE(sheet.subjects, QStringList{L10n::instance().tr(u"Velquor"_s)});
    // value(0) gives an empty optional when nothing was recorded, so a share that did not happen
    // fails this check instead of running past the list.
    QVERIFY(sheet.anchors.value(0).has_value());
    // The anchor is in screen coordinates, so the point 30, 30 inside the row is mapped to the
    // screen before it is compared.
    QVERIFY(sheet.anchors.value(0)->contains(m_f->find(u"wishRow_1"_s)->mapToGlobal(QPointF(30, 30))));
}

SUMAVEL_TEST_MAIN(TestContentScreens)
#include "tst_content_screens.moc"
