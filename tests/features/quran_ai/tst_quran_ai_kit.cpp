// The assistant's kit: the display filter, the HUD and toast slots with
// their delays, the grapheme split and the typewriter of an answer bubble.
#include "fakes/test_main.h"
#include "fakes/quick_support.h"
#include "fakes/test_support.h"

#include "features/quran_ai/chat_room_state.h"
#include "features/quran_ai/quran_ai_kit.h"
#include "features/quran_ai/typewriter_state.h"

#include <QFile>
#include <QQmlEngine>
#include <QQuickView>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestQuranAIKit : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_data = std::make_unique<TestDataDir>();
    }
    void cleanup()
    {
        // The HUD is reached through static functions and is not owned by a test, so it is taken
        // down by hand, before the window it was shown in is released.
        QuranAIHud::dismiss();
        releaseView(m_view);
        m_data.reset();
    }

    // The rows fix how prefixes are cut. "ai: assistant: word" loses both, and a repeated "ai:"
    // goes as often as it stands there. In "AI: ai:x" the small "ai:" stays, because it had its
    // turn before "AI:" was cut. No colon or word end is needed: "aim" becomes "m".
    void filterCutsRolePrefixes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("two prefixes") << u"ai: assistant: word"_s << u"word"_s;
        QTest::newRow("passed prefix stays") << u"AI: ai:x"_s << u"ai:x"_s;
        QTest::newRow("no word boundary") << u"aim"_s << u"m"_s;
        // Spaces and tabs are trimmed only once a prefix has been cut, so "  Peace " keeps its
        // spaces. Line breaks are never trimmed: one in front hides the prefix from the filter,
        // and one after the prefix stays in the result.
        QTest::newRow("newline first") << u"\nai: x"_s << u"\nai: x"_s;
        QTest::newRow("untouched, untrimmed") << u"  Peace "_s << u"  Peace "_s;
        QTest::newRow("repeated prefix, tabs") << u"ai:ai:\tassistance  text \t"_s << u"text"_s;
        QTest::newRow("only a prefix") << u"Assistant:"_s << u""_s;
        QTest::newRow("newline kept after cut") << u"ai: \nx"_s << u"\nx"_s;
    }
    void filterCutsRolePrefixes()
    {
        QFETCH(QString, text);
        QTEST(removeSpecialStrings(text), "shown");
    }

    // The delay is 60 ms for each character plus 500 ms, but at least 5000 ms. 75 characters give
    // 4500 + 500 = 5000, the last length at the minimum; 76 give 5060 and 200 give 12500. At 1000
    // characters it is 60500, still without an upper bound.
    void errorDelayGrowsWithTheText_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("millis");
        QTest::newRow("10") << 10 << 5000;
        QTest::newRow("75") << 75 << 5000;
        QTest::newRow("76") << 76 << 5060;
        QTest::newRow("200") << 200 << 12500;
        QTest::newRow("1000") << 1000 << 60500;
    }
    void errorDelayGrowsWithTheText()
    {
        QFETCH(int, length);
        QFETCH(int, millis);
        QCOMPARE(QuranAIHud::errorDelay(QString(length, u'x')).count(), millis);
    }

    void hudAndToastKeepTheirOwnSlots()
    {
        showWindow();
        QQuickItem *context = m_view->rootObject();
        QuranAIHud::showError(context, QString(200, u'e'));
        QVERIFY(QuranAIHud::hud());
        // 200 characters give 200 * 60 + 500 = 12500 ms, so the timer runs with the delay worked
        // out from this text.
        QCOMPARE(QuranAIHud::hudTimerInterval(), 12500);
        QuranAIHud::showError(context, u"short"_s);
        QCOMPARE(findAll(u"quranAIHud"_s), 1); // replaced, delay restarted
        QCOMPARE(QuranAIHud::hudTimerInterval(), 5000);

        QuranAIHud::toast(context);
        QuranAIHud::toast(context);
        QCOMPARE(findAll(u"quranAIToast"_s), 1);
        QuranAIHud::dismiss();
        QVERIFY(!QuranAIHud::hud());
        QVERIFY(QuranAIHud::toastBox()); // dismiss leaves the toast
        // The toast is not dismissed by anyone here; it has to go away by itself.
        QVERIFY(waitUntil([] { return !QuranAIHud::toastBox(); }));

        // Touches pass through both.
        QuranAIHud::show(context);
        QuranAIHud::toast(context);
        // The window is 390 by 844, so the first click lands in its centre, on the HUD, and the
        // second near the bottom, on the toast. Both must reach the MouseArea below, which counts
        // them.
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, QPoint(195, 422));
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, QPoint(195, 800));
        QCOMPARE(context->property("taps").toInt(), 2);
    }

    void graphemesAreWhole_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        QTest::newRow("latin") << u"Peace"_s << 5;
        // The hands with their skin tone take 4 UTF-16 units and the family, joined from three
        // people, takes 8, so the ends are 4 and 12: two characters for the reader.
        QTest::newRow("emoji with skin tone and family") << u"🤲🏽👨‍👩‍👧"_s << 2;
        QTest::newRow("arabic with marks") << u"بِسْمِ"_s << 3;
        QTest::newRow("flag") << u"🇵🇰!"_s << 2;
        QTest::newRow("empty") << QString() << 0;
    }
    void graphemesAreWhole()
    {
        QFETCH(QString, text);
        QFETCH(int, count);
        const QList<qsizetype> ends = graphemeEnds(text);
        QCOMPARE(ends.size(), count);
        // The ends are offsets in UTF-16 units, so the last one is the length of the text. An
        // empty text has no ends, and last() must not be called on an empty list.
        if (count)
            QCOMPARE(ends.last(), text.size());
    }

    void typewriterTypesOnceAndReportsTyping()
    {
        ChatRoomState room;
        QSignalSpy input(&room, &ChatRoomState::inputChanged);
        QSignalSpy scrolls(&room, &ChatRoomState::scrollToEnd);
        // 30 graphemes, among them an emoji and an Arabic letter with its mark.
        const QString text = u"🤲🏽 بِ"_s + QString(27, u'a');
        // The hands, the space and the Arabic letter with its mark make 3, and the 27 letters
        // bring it to 30. The counts of ticks, steps and scrolls below rest on this number.
        QCOMPARE(graphemeEnds(text).size(), 30);
        QStringList shown;
        {
            // The block ends the bubble's life before the second one is made, as when a list
            // releases a row that scrolls out of view.
            TypewriterState bubble;
            bubble.setRoom(&room);
            bubble.setText(text);
            bubble.setAnimationKey(1);
            // No QML engine creates the bubble here, so the call an engine makes after setting the
            // properties is made by hand. Room, text and key have to be set before it.
            bubble.componentComplete();
            QVERIFY(bubble.running());
            QCOMPARE(bubble.shownText(), QString());
            QVERIFY(waitUntil([&] { return room.typing(); }));
            // The connection is made only once typing is reported, yet all 30 steps must be
            // counted below. So typing has to be reported before the first character appears.
            connect(&bubble, &TypewriterState::shownTextChanged, this, [&] { shown << bubble.shownText(); });
            QVERIFY(waitUntil([&] { return !bubble.running(); }));
            // 30 ticks each show one more character and ask for one scroll; one further tick
            // changes nothing in the text.
            QCOMPARE(bubble.ticks(), 31);
            QCOMPARE(bubble.shownText(), text);
            QVERIFY(!room.typing());
            QCOMPARE(scrolls.size(), 30);
        }
        QCOMPARE(shown.size(), 30);
        for (const QString &step : shown)
            QVERIFY2(graphemeEnds(text).contains(step.size()), qPrintable(step)); // never half a character

        // Made again (scrolled back into view): whole at once, not typed again.
        TypewriterState again;
        again.setRoom(&room);
        again.setText(text);
        again.setAnimationKey(1);
        again.componentComplete();
        QVERIFY(!again.running());
        QCOMPARE(again.shownText(), text);
    }

    void typewriterReleasedOrStoppedReportsOnce()
    {
        ChatRoomState room;
        auto *bubble = new TypewriterState;
        bubble->setRoom(&room);
        bubble->setText(u"Peace be upon you"_s);
        bubble->setAnimationKey(2);
        bubble->componentComplete();
        QVERIFY(waitUntil([&] { return room.typing(); }));
        // The bubble goes away in the middle of its run. The room outlives it and must still be
        // told that typing has ended, or it would stay in the typing state.
        delete bubble; // released while typing
        QVERIFY(waitUntil([&] { return !room.typing(); }));

        TypewriterState cut;
        cut.setRoom(&room);
        cut.setText(u"Peace"_s);
        cut.setAnimationKey(3);
        cut.componentComplete();
        QVERIFY(waitUntil([&] { return room.typing(); }));
        cut.setAnimationKey(0); // rebuilt without a key: the whole text at once
        QVERIFY(!cut.running());
        QCOMPARE(cut.shownText(), u"Peace"_s);
        QVERIFY(waitUntil([&] { return !room.typing(); }));
    }

private:
    void showWindow()
    {
        m_view = std::make_unique<QQuickView>();
        m_view->engine()->addImportPath(u"qrc:/qt/qml"_s);
        m_view->setResizeMode(QQuickView::SizeRootObjectToView);
        m_view->resize(390, 844);
        // The page is written to a temporary file. Its MouseArea fills the whole window and counts
        // each click in "taps", which shows whether a click got through what lies above.
        QFile file(m_dir.filePath(u"Screen.qml"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("import QtQuick\nItem { property int taps: 0\n"
                   "MouseArea { anchors.fill: parent; onClicked: parent.taps++ } }\n");
        file.close();
        m_view->setSource(QUrl::fromLocalFile(file.fileName()));
        QVERIFY2(m_view->status() == QQuickView::Ready, qPrintable(m_view->errors().value(0).toString()));
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    }
    int findAll(const QString &name) const
    {
        QList<QQuickItem *> found;
        collect(m_view->contentItem(), name, &found);
        return int(found.size());
    }

    std::unique_ptr<TestDataDir> m_data;
    QTemporaryDir m_dir;
    std::unique_ptr<QQuickView> m_view;
};

SUMAVEL_TEST_MAIN(TestQuranAIKit)
#include "tst_quran_ai_kit.moc"
