// The tasbih list, editor and counter page without a window: the editor's
// field rules and save, the type picker, the counter page's date stamp and
// writes by id, and deletes by id, so a re-sorted store cannot misdirect
// a count or a delete.
#include "fakes/test_main.h"
#include "fakes/fake_clock.h"
#include "fakes/test_support.h"

#include "core/prefs.h"
#include "core/screen_result.h"
#include "features/tools/tasbih/add_tasbih_state.h"
#include "features/tools/tasbih/tasbih_count_state.h"
#include "features/tools/tasbih/tasbih_counter_state.h"
#include "features/tools/tasbih/tasbih_screen_state.h"
#include "features/tools/tools_startup.h"
#include "services/tasbih_manager.h"

#include <QtTest>
#include <qcoro/qcorotask.h>

using namespace Qt::StringLiterals;

// Drives the tasbih pages' state objects directly, over a store seeded with two counters and a
// fake clock set to 5 March 2026. Edits enter AddTasbihState as whole field texts and reach
// TasbihManager on save; counts go from the counter's updated signal through TasbihCountState to
// the manager and the preferences. A page has to keep hold of its counter by id, so some tests
// swap or delete entries while it is open. The manager outlives each test, which is why init and
// cleanup both reload it.
class TestTasbihScreens : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void changeFindsTheEdit_data();
    void changeFindsTheEdit();
    void titleRules_data();
    void titleRules();
    void targetRules_data();
    void targetRules();
    void saveProblems_data();
    void saveProblems();

    void typedTitleKeepsItsSpaces_data();
    void typedTitleKeepsItsSpaces();
    void newTasbihIsStoredWithItsFields();
    void refusedSaveStoresNothing();
    void pickerDoneAndCancel();
    void editKeepsCountRoundAndId();

    void dateText_data();
    void dateText();
    void openingStampsTodayAndShowsTheTasbih();
    void positionOutsideTheListChangesNothing();
    void resortedStoreCannotMisdirectCountOrDelete();
    void aCounterDeletedWhileOpenStopsThePage();
    void rowsShowClampedTypeImages();

private:
    TasbihManager &store() { return TasbihManager::shared(); }

    // Both are made anew for each test. Declared in this order, the clock is also destroyed before
    // the data directory, as in cleanup().
    std::unique_ptr<TestDataDir> m_data;
    std::unique_ptr<FakeClock> m_clock;
};

// The order matters: the data directory must exist before the defaults are seeded into it, and the
// manager must reload after that to see them. The two seeded counters are the baseline for the
// sizes checked later: 3 after an add, 1 after a delete.
void TestTasbihScreens::init()
{
    m_data = std::make_unique<TestDataDir>();
    m_clock = std::make_unique<FakeClock>(QDateTime(QDate(2026, 3, 5), QTime(13, 0)));
    ToolsStartup::seedDefaultTasbihs();
    store().reload();
    QCOMPARE(store().tasbihs().size(), 2);
}

// The reload comes last, so the shared manager does not carry this test's counters into the next
// one.
void TestTasbihScreens::cleanup()
{
    m_clock.reset();
    m_data.reset();
    store().reload();
}

// position and end bound the part of the old text that was replaced, end not included, and
// inserted is what took its place. From "Alah" to "Allah" the texts agree on "Al" at the front and
// "ah" at the back, which leaves an empty range at 2 and one "l" inserted. The doubled letter
// could also be placed at 1; the rows settle on the later position.
void TestTasbihScreens::changeFindsTheEdit_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("end");
    QTest::addColumn<QString>("inserted");
    QTest::newRow("typed at the end") << u"Allah"_s << u"Allahu"_s << 5 << 5 << u"u"_s;
    QTest::newRow("typed inside") << u"Alah"_s << u"Allah"_s << 2 << 2 << u"l"_s;
    QTest::newRow("deleted") << u"Allah"_s << u"Alah"_s << 2 << 3 << QString();
    QTest::newRow("replaced") << u"abc"_s << u"aXc"_s << 1 << 2 << u"X"_s;
    QTest::newRow("pasted") << u""_s << u"12a"_s << 0 << 0 << u"12a"_s;
}

void TestTasbihScreens::changeFindsTheEdit()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(int, position);
    QFETCH(int, end);
    QFETCH(QString, inserted);
    QCOMPARE(AddTasbihState::change(before, after), (TextChange{position, end, inserted}));
}

void TestTasbihScreens::titleRules_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<bool>("accepted");
    // Exactly 15 characters. One more at the end is refused, yet one typed at position 3 is
    // accepted, so the outcome depends on where the edit falls and a title can grow past 15.
    const QString fifteen = u"Subhan Allah 12"_s;
    QTest::newRow("letter") << u"Ar"_s << u"Ar "_s << true;
    QTest::newRow("16th at the end") << fifteen << fifteen + u"x"_s << false;
    QTest::newRow("inside a full title") << fifteen << u"SubXhan Allah 12"_s << true;
    QTest::newRow("arabic letter") << u"Ar"_s << u"Ar\u0627"_s << false;
    QTest::newRow("space at the start") << u"Ar"_s << u" Ar"_s << false;
    QTest::newRow("no-break space at the start") << u"Ar"_s << u"\u00A0Ar"_s << false;
    QTest::newRow("punctuation") << u"Ar"_s << u"Ar!"_s << false;
    QTest::newRow("deleting the first space") << u"\u00A0"_s << u""_s << true;
    QTest::newRow("space inside as shown") << u"Ar"_s << u"A\u00A0r"_s << true;
}

void TestTasbihScreens::titleRules()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    // The old text is put into the form the field shows, while the new one stays as the row has
    // it, so a row can hand in a plain or a no-break space.
    QTEST(AddTasbihState::titleEditAccepted(AddTasbihState::toField(before), after), "accepted");
}

// Growth is what is limited: 1234 to 12345 passes and 12345 to 123456 does not, while going back
// from six digits to five passes because a deletion only shortens the text.
void TestTasbihScreens::targetRules_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("fifth digit") << u"1234"_s << u"12345"_s << true;
    QTest::newRow("sixth digit") << u"12345"_s << u"123456"_s << false;
    QTest::newRow("letters pass here") << u"12"_s << u"12a"_s << true;
    QTest::newRow("deletion") << u"123456"_s << u"12345"_s << true;
}

void TestTasbihScreens::targetRules()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    QTEST(AddTasbihState::targetEditAccepted(before, after), "accepted");
}

// An empty problem means the save may go ahead. The target is judged before the title: with both
// empty, the message is the one about the target. A title that is just the first space counts as a
// title.
void TestTasbihScreens::saveProblems_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("problem");
    QTest::newRow("zero") << u"A"_s << u"0"_s << u"invalid target value"_s;
    QTest::newRow("zeros") << u"A"_s << u"000"_s << u"invalid target value"_s;
    QTest::newRow("blank") << u"A"_s << u"  "_s << u"invalid target value"_s;
    QTest::newRow("empty, no title") << u""_s << u""_s << u"invalid target value"_s;
    QTest::newRow("no title") << u""_s << u"33"_s << u"please_enter_tasbih_title"_s;
    QTest::newRow("first space only") << u"\u00A0"_s << u"33"_s << QString();
    QTest::newRow("leading zero") << u"A"_s << u"033"_s << QString();
    QTest::newRow("not a number passes") << u"A"_s << u"12a"_s << QString();
}

void TestTasbihScreens::saveProblems()
{
    QFETCH(QString, title);
    QFETCH(QString, target);
    QTEST(AddTasbihState::saveProblem(title, target), "problem");
}

// Keys typed one by one into the title field from a cursor position, the
// field showing the editor's text and putting its cursor where the editor
// says after each key.
void TestTasbihScreens::typedTitleKeepsItsSpaces_data()
{
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("title");
    // A new editor already holds one no-break space. Typing at 0 goes in front of it and the space
    // is not in the final title; typing at 1 goes behind it and the space is kept at the front.
    QTest::newRow("before the initial space") << 0 << u"Subhan Allah"_s << u"Subhan Allah"_s;
    QTest::newRow("after the initial space") << 1 << u"Subhan Allah"_s << u" Subhan Allah"_s;
    // The refused letter must leave the cursor at 2, so that the next key, "c", lands right after
    // "Ab".
    QTest::newRow("a refused letter") << 0 << u"Ab\u0627c d"_s << u"Abc d"_s;
}

void TestTasbihScreens::typedTitleKeepsItsSpaces()
{
    QFETCH(int, cursor);
    QFETCH(QString, typed);
    AddTasbihState editor;
    for (const QChar key : std::as_const(typed)) {
        QString shown = editor.titleField();
        // Does what the field does: a typed space goes in as a no-break space, and the cursor
        // moves one past the key before the editor is asked. The position the editor returns is
        // where the next key goes, whether this one was taken or refused.
        shown.insert(cursor, key == u' ' ? QChar(0x00A0) : key);
        cursor = editor.editTitle(shown, cursor + 1);
        // QString::insert pads with spaces when the position is past the end, so a cursor out of
        // range would quietly change the title on the next key.
        QVERIFY(cursor >= 0 && cursor <= editor.titleField().size());
    }
    // Ends the editing before the title is read. The map holds plain spaces, unlike the field.
    editor.titleEditingEnded();
    QTEST(editor.dict().value(u"TasbihTitle"_s).toString(), "title");
}

void TestTasbihScreens::newTasbihIsStoredWithItsFields()
{
    AddTasbihState editor;
    QVERIFY(!editor.editing());
    QCOMPARE(editor.titleField(), u"\u00A0"_s);
    editor.editTitle(u"\u00A0Dhikr"_s); // after the first space
    editor.editTitle(u"\u00A0Dhikr\u0627"_s); // refused
    QCOMPARE(editor.titleField(), u"\u00A0Dhikr"_s);
    editor.editTarget(u"033"_s);
    QVERIFY(QCoro::waitFor(editor.saveNow()));
    // The new counter is looked for after the two seeded ones. The reference taken below points
    // into the shared list, so nothing may add to it or reload it before the last check.
    QVERIFY(waitUntil([&] { return store().tasbihs().size() == 3; }));
    const TasbihModel &added = store().tasbihs().last();
    // The first space was kept by the user and is stored as a plain one. "033" becomes the number
    // 33, and a type that was never picked is stored as names_of_allah.
    QCOMPARE(added.title, u" Dhikr"_s);
    QCOMPARE(added.target, 33);
    QCOMPARE(added.type, u"names_of_allah"_s);
    QCOMPARE(added.currentCount, 0);
    QCOMPARE(added.round, 1);
}

// Two saves refused for different states of the form: first no title and an untouched target, then
// a good title with a target of zero. The list must still hold just the seeded two.
void TestTasbihScreens::refusedSaveStoresNothing()
{
    AddTasbihState editor;
    editor.editTitle(QString()); // the first space deleted
    QVERIFY(!QCoro::waitFor(editor.saveNow()));
    editor.editTitle(u"A"_s);
    editor.editTarget(u"000"_s);
    QVERIFY(!QCoro::waitFor(editor.saveNow()));
    QCOMPARE(store().tasbihs().size(), 2);
}

void TestTasbihScreens::pickerDoneAndCancel()
{
    // Editing the first seeded tasbih (kalimas, type 1).
    AddTasbihArgs args;
    args.edit = true;
    args.index = 0;
    QVariantMap saved;
    // With a callback in the arguments the save hands over its map here, and returning true
    // accepts it. The lambda refers to saved, which is declared before the editor and so outlives
    // it.
    args.onSave = [&saved](const QVariantMap &map) { saved = map; return true; };
    AddTasbihState editor;
    editor.setArgs(QVariant::fromValue(args));
    QCOMPARE(editor.typeLabel(), u"kalimas"_s);
    editor.openPicker();
    QCOMPARE(editor.pickerStartRow(), 0); // the stored map has no earlier-format index
    editor.pickerCancel();
    QCOMPARE(editor.typeLabel(), u"kalimas"_s);
    editor.openPicker();
    editor.pickerDone(); // not scrolled: the first type
    QCOMPARE(editor.typeLabel(), u"names_of_allah"_s);
    // Done writes the index and the type's name together, so the two entries in the map agree.
    QCOMPARE(editor.dict().value(u"kkTashbihTypeIndex"_s), QVariant(0));
    QCOMPARE(editor.dict().value(u"TashbihType"_s), QVariant(u"names_of_allah"_s));
    editor.openPicker();
    editor.pickerScrolled(3);
    editor.pickerDone();
    QCOMPARE(editor.typeLabel(), u"durood"_s);
    editor.openPicker();
    // Now the map holds an index, so the picker opens on the chosen row and not on 0 as it did at
    // first. The cancel that follows must leave that choice in place, which the saved index of 3
    // confirms.
    QCOMPARE(editor.pickerStartRow(), 3);
    editor.pickerCancel();
    QVERIFY(QCoro::waitFor(editor.saveNow()));
    QCOMPARE(saved.value(u"kkTashbihTypeIndex"_s), QVariant(3));
    QCOMPARE(saved.value(u"TasbihTitle"_s), QVariant(u"Kalima e Shahadat"_s));
}

void TestTasbihScreens::editKeepsCountRoundAndId()
{
    // A copy: the change to 20 counts reaches the store through updateTasbih(), before the page
    // opens and loads it into the counter.
    TasbihModel first = store().tasbihs()[0];
    first.currentCount = 20;
    store().updateTasbih(first);
    TasbihCounterState counter;
    TasbihCountState page;
    page.setRouteArgs(0);
    page.setCounter(&counter);
    page.start();
    QCOMPARE(counter.count(), 20);

    AddTasbihState editor;
    // The page supplies the editor's arguments, so a save goes back through the page, which can
    // then bring its own counter up to date.
    editor.setArgs(QVariant::fromValue(page.editArgs()));
    QVERIFY(editor.editing());
    QCOMPARE(editor.targetField(), u"33"_s);
    editor.editTarget(u"3"_s);
    editor.editTarget(u"10"_s);
    QVERIFY(QCoro::waitFor(editor.saveNow()));
    const TasbihModel &edited = store().tasbihs()[0];
    QCOMPARE(edited.id, first.id);
    QCOMPARE(edited.target, 10);
    // The 20 counts were made in round 1 of 33. With a target of 10 they make one full round and
    // 10 in the next, so the count is 10 and the round 2. The id must stay the same and no third
    // counter may appear.
    QCOMPARE(edited.currentCount, 10);
    QCOMPARE(edited.round, 2);
    QCOMPARE(store().tasbihs().size(), 2);
    // The open page shows the new numbers without being started again.
    QCOMPARE(counter.countText(), u"10"_s);
    QCOMPARE(counter.roundText(), u"Round: 02"_s);
    QCOMPARE(counter.targetText(), u"Target: 10"_s);
}

// The expected text has a two-digit day, an English short month and a year padded to four digits,
// so 987 is written 0987.
void TestTasbihScreens::dateText_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("text");
    QTest::newRow("march") << QDate(2026, 3, 5) << u"05-Mar-2026"_s;
    QTest::newRow("december") << QDate(2025, 12, 31) << u"31-Dec-2025"_s;
    QTest::newRow("early year") << QDate(987, 1, 9) << u"09-Jan-0987"_s;
}

void TestTasbihScreens::dateText()
{
    QFETCH(QDate, date);
    QTEST(TasbihCountState::ddMMMyyyy(date), "text");
}

void TestTasbihScreens::openingStampsTodayAndShowsTheTasbih()
{
    TasbihCounterState counter;
    TasbihCountState page;
    // The position may come inside a map, as here, or as a bare number, as in the other tests.
    page.setRouteArgs(QVariantMap{{u"indexTasbih"_s, 1}});
    page.setCounter(&counter);
    page.start();
    QCOMPARE(counter.title(), u"Ar Rahman"_s);
    QCOMPARE(counter.countText(), u"00"_s);
    QCOMPARE(counter.roundText(), u"Round: 01"_s);
    QCOMPARE(counter.targetText(), u"Target: 33"_s);
    // The date comes from the fake clock. Just the opened counter is stamped; the other keeps
    // "Never".
    QCOMPARE(store().tasbihs()[1].lastRecited, u"05-Mar-2026"_s);
    QCOMPARE(store().tasbihs()[0].lastRecited, u"Never"_s);
    // Every step is written at once.
    emit counter.updated(7, 2);
    // Read straight after the signal with no wait, so the write must be done by the time emit
    // returns. The signal carries the count first and then the round.
    QCOMPARE(store().tasbihs()[1].currentCount, 7);
    QCOMPARE(store().tasbihs()[1].round, 2);
}

void TestTasbihScreens::positionOutsideTheListChangesNothing()
{
    // The raw stored text is compared, so a stray date stamp would show up as well as a stray
    // count.
    const QString before = Prefs::instance().getString(u"Tasbihs_Local_Encoded"_s).value_or(QString());
    TasbihCounterState counter;
    TasbihCountState page;
    // The seeded store has positions 0 and 1. For 5 the counter keeps the title, count and target
    // it had before, and what it reports later must not be written to another counter.
    page.setRouteArgs(5);
    page.setCounter(&counter);
    page.start();
    QCOMPARE(counter.title(), u"Subhan Allah"_s);
    QCOMPARE(counter.countText(), u"00"_s);
    QCOMPARE(counter.roundText(), u"Round: 01"_s);
    QCOMPARE(counter.targetText(), u"Target: 33"_s);
    emit counter.updated(3, 1);
    QCOMPARE(Prefs::instance().getString(u"Tasbihs_Local_Encoded"_s).value_or(QString()), before);
}

void TestTasbihScreens::resortedStoreCannotMisdirectCountOrDelete()
{
    TasbihCounterState counter;
    TasbihCountState page;
    page.setRouteArgs(0);
    page.setCounter(&counter);
    page.start();
    // The ids are copied out now because the positions are about to change.
    const QString counted = store().tasbihs()[0].id;
    const QString other = store().tasbihs()[1].id;
    // A cloud result re-sorts the list while the page is open.
    store().tasbihs().swapItemsAt(0, 1);
    emit counter.updated(4, 1);
    // The page was opened at position 0, but the 4 must go to position 1, where its counter now
    // stands, and leave the one at 0 untouched.
    QCOMPARE(store().tasbihs()[1].id, counted);
    QCOMPARE(store().tasbihs()[1].currentCount, 4);
    QCOMPARE(store().tasbihs()[0].currentCount, 0);

    // A delete names its row's id; the position is found when it runs.
    TasbihScreenState list;
    // The delete finishes later, so its result is waited for before the list is read.
    ScreenResult *done = list.deleteRow(other);
    QVERIFY(waitUntil([&] { return done->done(); }));
    QCOMPARE(store().tasbihs().size(), 1);
    QCOMPARE(store().tasbihs()[0].id, counted);
    // The counted tasbih has moved to position 0: counting still reaches it.
    emit counter.updated(5, 1);
    QCOMPARE(store().tasbihs()[0].currentCount, 5);
}

void TestTasbihScreens::aCounterDeletedWhileOpenStopsThePage()
{
    TasbihCounterState counter;
    TasbihCountState page;
    page.setRouteArgs(0);
    page.setCounter(&counter);
    page.start();
    QVERIFY(!page.gone());
    // Watches for the signal from before the delete, to show that the page reports the loss once
    // and that a later count does not repeat it.
    QSignalSpy gone(&page, &TasbihCountState::goneChanged);
    // The store drops the counter (deleted on another device).
    const QString counted = store().tasbihs()[0].id;
    TasbihScreenState list;
    ScreenResult *done = list.deleteRow(counted);
    QVERIFY(waitUntil([&] { return done->done(); }));
    QVERIFY(page.gone());
    QCOMPARE(gone.count(), 1);
    // What the counter still reports is written nowhere.
    const QString before = Prefs::instance().getString(u"Tasbihs_Local_Encoded"_s).value_or(QString());
    emit counter.updated(3, 1);
    QCOMPARE(Prefs::instance().getString(u"Tasbihs_Local_Encoded"_s).value_or(QString()), before);
    QCOMPARE(gone.count(), 1);
}

void TestTasbihScreens::rowsShowClampedTypeImages()
{
    TasbihModel odd = store().tasbihs()[0];
    // The type images run from 0 to 4. An index of 9 must give the last one, "General", and -1 the
    // first. The rows are reloaded after both updates so that they show the changed indexes.
    odd.typeIndex = 9;
    store().updateTasbih(odd);
    TasbihModel low = store().tasbihs()[1];
    low.typeIndex = -1;
    store().updateTasbih(low);
    TasbihListModel rows;
    rows.reload();
    QCOMPARE(rows.rowCount(), 2);
    QCOMPARE(rows.data(rows.index(0), TasbihListModel::ImageRole).toString(), u"General"_s);
    QCOMPARE(rows.data(rows.index(1), TasbihListModel::ImageRole).toString(), u"Allah\u2019s Name"_s);
    QCOMPARE(rows.data(rows.index(1), TasbihListModel::LastRecitedRole).toString(), u"Last Recited: Never"_s);
}

SUMAVEL_TEST_MAIN(TestTasbihScreens)
#include "tst_tasbih_screens.moc"
