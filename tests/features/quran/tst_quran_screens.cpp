// The Quran tab headless: the chapter list with its search and initial
// placement, the verse reader's arguments, favourites and removal, and the
// recitations (sign-in, download, host decoding, playing verse after verse,
// a download that never ends, a machine without audio output).
#include "fakes/test_main.h"
#include "fakes/fake_audio_player.h"
#include "fakes/fake_cloud.h"
#include "fakes/fake_host_channels.h"
#include "fakes/fake_location_provider.h"
#include "fakes/quick_support.h"
#include "fakes/test_support.h"
#include "features/app_settings/settings_fakes.h"

#include "amr_decoder.h"
#include "app/app_root.h"
#include "core/app_database.h"
#include "core/l10n.h"
#include "core/navigation/app_routes.h"
#include "core/navigation/navigator.h"
#include "core/network_guard.h"
#include "core/prefs.h"
#include "base/signal_wait.h"
#include "features/quran/list_scroll.h"
#include "features/quran/quran_detail_state.h"
#include "features/quran/quran_screen_state.h"
#include "platform/cloud/cloud.h"
#include "platform/cloud/cloud_backend.h"
#include "platform/cloud/embedded_cloud_auth.h"
#include "platform/cloud/embedded_cloud_documents.h"
#include "services/quran_favorites_manager.h"

#include <QFile>
#include <QJsonDocument>
#include <QQuickView>
#include <QRegularExpression>
#include <QtEndian>
#include <QSqlQuery>
#include <QElapsedTimer>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// A file store whose downloads start writing and never end while it lives;
// when it goes (at the test's end) they fail, as a dropped connection would.
class HangingCloudFiles : public CloudFiles
{
public:
    // The test that uses this store just downloads. The other operations fail at once with an
    // error text.
    QCoro::Task<QString> upload(QString, QByteArray, QString) override { co_return u"unauthorized"_s; }
    QCoro::Task<QString> download(QString, QString destination) override
    {
        // Some bytes are written before the wait, so there is a partial file on disk that the
        // reader has to clear away.
        QFile part(destination);
        if (part.open(QIODevice::WriteOnly))
            part.write("#!AMR\n partial");
        part.close();
        // The wait has no time limit (-1) and ends with this object's own destroyed() signal. The
        // cast is there because the signal belongs to QObject.
        SignalWait<QObject *> storeGone(static_cast<QObject *>(this), &QObject::destroyed, std::chrono::milliseconds(-1));
        co_await storeGone;
        // The store is gone by now, so nothing after the wait may touch a member.
        co_return u"connection closed"_s;
    }
    QCoro::Task<QString> remove(QString) override { co_return u"unauthorized"_s; }
    QCoro::Task<CloudUrlResult> downloadUrl(QString) override { co_return CloudUrlResult{{}, u"object-not-found"_s}; }
};

// Builds route arguments from JSON text, so that objects arrive as variant maps, and numbers and
// texts keep their different types.
QVariant json(const char *text)
{
    return QJsonDocument::fromJson(text).toVariant();
}

} // namespace

// Each test opens the whole application window on one route and then works through the state
// objects behind the screens or through real clicks. Host, location, audio and network check are
// faked, while the cloud is an embedded store that a test creates when it needs one. Rows count
// from 0 and verses from 1 throughout, so verse 255 of chapter 2 is row 254.
class TestQuranScreens : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void listShowsChaptersAndSearchesWithoutAccents();
    void initialChapterPlacement_data();
    void initialChapterPlacement();
    void readerArguments_data();
    void readerArguments();
    void favouritesAreListedAndTheLastRemovalCloses();
    void fullStoreRefusesTheMarkAndSaysSo();
    void recitationSignsInDownloadsDecodesAndAdvances();
    void hostAnswerOtherThanTruePlaysTheDownload();
    void downloadThatNeverEndsLeavesNoFile();
    void embeddedRecitationPlaysWithoutNetwork();
    void recitationWithoutOutputLeavesTheCardIdle_data();
    void recitationWithoutOutputLeavesTheCardIdle();
    void verseMissingFromTheStoreSaysSo();

private:
    // Starts the application and returns when the named screen has been pushed. Because a failed
    // check inside it returns from the helper alone, tests wait for their state object before
    // using it.
    void openRoute(AppRoute route, const QVariant &args, const QString &screenName);
    // Null until the pushed list exists, which is why the tests poll with "list() &&" in front.
    QuranScreenState *list() const;
    // Null when no reader is on screen. One test uses this to see the reader close.
    QuranDetailState *reader() const;
    QQuickItem *find(const QString &name) const { return findShown(m_view->contentItem(), name); }
    QString textOf(QQuickItem *below, const QString &name) const;
    QStringList rowTexts(const QString &rowName) const;
    void putRecitation(const QString &name);
    bool fullyVisible(QQuickItem *item, QQuickItem *listView) const;
    // The message of the alert shown over the reader, empty when none comes.
    QString alertMessage() const;

    std::unique_ptr<TestDataDir> m_data;
    std::unique_ptr<FakeHostChannels> m_host;
    std::unique_ptr<FakeLocationProvider> m_location;
    std::unique_ptr<RecordingAnalytics> m_analytics;
    std::unique_ptr<FakeAudioPlayers> m_audio;
    // Stays empty in tests that need no cloud. A test fills it before it opens a route.
    std::unique_ptr<TestCloud> m_cloud;
    std::unique_ptr<QQuickView> m_view;
};

void TestQuranScreens::init()
{
    // The database object outlives a test and must let go of the old directory before a new one is
    // set up.
    AppDatabase::closeInstance();
    m_data = std::make_unique<TestDataDir>();
    m_host = std::make_unique<FakeHostChannels>();
    m_location = std::make_unique<FakeLocationProvider>();
    // The application calls the widgets channel by itself while starting, so these two calls have
    // a fixed answer ready.
    m_host->answer(u"sumavel/widgets"_s, u"setThemeColor"_s, true);
    m_host->answer(u"sumavel/widgets"_s, u"updateLocation"_s, true);
    // The host's decoder is played by the real AMR decoder. The reply says whether it succeeded,
    // and the WAV file it wrote can be examined and passed to the player.
    m_host->answerWith(u"quran/amr_audio"_s, u"decodeAmrToWav"_s, [](const QVariant &args) {
        const QVariantMap m = args.toMap();
        QString error;
        return ChannelReply{AmrDecoder::decodeToWav(m.value(u"input"_s).toString(), m.value(u"output"_s).toString(),
                                                    &error),
                            {}};
    });
    m_analytics = std::make_unique<RecordingAnalytics>();
    m_audio = std::make_unique<FakeAudioPlayers>();
    // By default the machine counts as online. The test without a network puts its own check in
    // place.
    NetworkGuard::setCheck([]() -> QCoro::Task<bool> { co_return true; });
    // Reads the favourites from the new, empty preferences in place of those of the test before.
    QuranFavoritesManager::shared().reload();
    // Shortens the limit so that the download that never ends gives up after 400 ms. The setting
    // is static, so cleanup() has to take it back.
    QuranDetailState::setDownloadLimit(std::chrono::milliseconds(400));
}

void TestQuranScreens::cleanup()
{
    // The screens are destroyed first, since their states use the fakes, the cloud and the
    // database released below.
    releaseView(m_view);
    // A notice raised by one test would otherwise still be showing when the next one asks whether
    // there is one.
    NetworkGuard::dismiss();
    NetworkGuard::setCheck({});
    QuranDetailState::setDownloadLimit({});
    m_cloud.reset();
    // A test that installed its cloud without TestCloud leaves it running, and it is shut down
    // here together with its database.
    if (Cloud::isReady()) {
        Cloud::shutdown();
        CloudBackend::instance().close();
    }
    QCoreApplication::sendPostedEvents(); // downloads that failed with the store end now
    m_audio.reset();
    m_analytics.reset();
    m_host.reset();
    m_location.reset();
    // The database has to be closed before the directory that holds its file is deleted.
    AppDatabase::closeInstance();
    m_data.reset();
}

void TestQuranScreens::openRoute(AppRoute route, const QVariant &args, const QString &screenName)
{
    // The start is set to show the home screen, whose shell is waited for below before any route
    // is opened on top of it.
    AppRoot::instance().setHomeShown(true);
    m_view = std::make_unique<QQuickView>();
    const QString error = showRootApp(*m_view);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(waitForShown(m_view->contentItem(), u"homeShell"_s));
    QVERIFY(AppRoutes::instance().open(nullptr, route, false, args));
    // The name alone is not enough, because the third tab has a chapter list with the same object
    // name. A screen that can go back is one that was pushed.
    QVERIFY(waitUntil([&] {
        QList<QQuickItem *> found;
        collect(m_view->contentItem(), screenName, &found);
        for (QQuickItem *item : found)
            if (item->isVisible() && Navigator::instance().canGoBack(item))
                return true;
        return false;
    }));
}

QuranScreenState *TestQuranScreens::list() const
{
    // Items of every match are gathered, hidden ones included, so the choice is made by walking
    // from the last one back.
    QList<QQuickItem *> found;
    collect(m_view->contentItem(), u"quranScreen"_s, &found);
    // The pushed list, not the one in the third tab.
    for (auto it = found.crbegin(); it != found.crend(); ++it)
        if (Navigator::instance().canGoBack(*it))
            return (*it)->findChild<QuranScreenState *>();
    return nullptr;
}

QuranDetailState *TestQuranScreens::reader() const
{
    QList<QQuickItem *> found;
    collect(m_view->contentItem(), u"quranDetailScreen"_s, &found);
    // If several readers exist, the last one found is taken.
    return found.isEmpty() ? nullptr : found.last()->findChild<QuranDetailState *>();
}

QString TestQuranScreens::textOf(QQuickItem *below, const QString &name) const
{
    // A missing item and an empty text give the same result, so compare with the expected text
    // when it matters that the item is there.
    QQuickItem *item = findItem(below, name);
    return item ? item->property("text").toString() : QString();
}

QStringList TestQuranScreens::rowTexts(const QString &rowName) const
{
    QQuickItem *row = find(rowName);
    // A row that is not shown gives an empty list and not four empty texts. The tests wait for
    // that to change before they take single entries.
    if (!row)
        return {};
    return {textOf(row, u"quranRowNumber"_s), textOf(row, u"quranRowName"_s), textOf(row, u"quranRowMeaning"_s),
            textOf(row, u"quranRowArabic"_s)};
}

bool TestQuranScreens::fullyVisible(QQuickItem *item, QQuickItem *listView) const
{
    // A card taller than the list shows from its top, at most the list's
    // top margin below the list's top.
    const QRectF rect = item->mapRectToItem(listView, QRectF(0, 0, item->width(), item->height()));
    // The margin counts as lost room: in a list 700 high with a margin of 10, a card of 695 is
    // already too tall, as 695 > 690, and is judged by its top edge alone.
    if (rect.height() > listView->height() - listView->property("topMargin").toDouble())
        return rect.top() >= -0.5 && rect.top() <= listView->property("topMargin").toDouble() + 0.5;
    // Half a pixel is allowed on both sides for positions that are not whole.
    return rect.top() >= -0.5 && rect.bottom() <= listView->height() + 0.5;
}

// Puts a recitation from the fixtures straight into the embedded store's table, without an upload.
// The store has to be open already.
void TestQuranScreens::putRecitation(const QString &name)
{
    QFile file(sourceDir() + u"/tests/fixtures/quran/"_s + name);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QSqlQuery query(CloudBackend::instance().database());
    query.prepare(u"INSERT INTO files (path, content, content_type, updated_at) VALUES (?, ?, 'audio/amr', 0)"_s);
    // The folder comes from the file name: "S002A255.amr" has "002" after its first letter, which
    // as a number is 2, so the path is HolyQuran/S2/S002A255.amr.
    query.addBindValue(u"HolyQuran/S"_s + QString::number(name.mid(1, 3).toInt()) + u"/"_s + name);
    query.addBindValue(file.readAll());
    QVERIFY(query.exec());
}

QString TestQuranScreens::alertMessage() const
{
    // The wait gives a late alert time to come. An empty result therefore means that none came
    // within it.
    QQuickItem *alert = waitForShown(m_view->contentItem(), u"simpleAlert"_s);
    return alert ? alert->property("message").toString() : QString();
}

void TestQuranScreens::listShowsChaptersAndSearchesWithoutAccents()
{
    openRoute(AppRoute::quran, {}, u"quranScreen"_s);
    // The chapters are read asynchronously, so the list first exists without its rows.
    QVERIFY(waitUntil([&] { return list() && list()->rows()->rowCount() == 114; }));
    QVERIFY(waitUntil([&] { return !rowTexts(u"quranRow_0"_s).isEmpty(); }));
    QCOMPARE(rowTexts(u"quranRow_0"_s), (QStringList{u"1"_s, u"Al-Fātiḥah"_s, u"The Opening"_s, u"الفاتحة"_s}));
    // The third tab holds a chapter list of its own: count this one's visits.
    const qsizetype visits = m_analytics->names().count(u"quran_list_page_visit"_s);
    QVERIFY(visits >= 1);

    QuranScreenState *state = list();
    state->toggleSearch();
    QVERIFY(state->searching());
    QVERIFY(waitUntil([&] { return find(u"quranSearchField"_s) != nullptr; }));
    // The field stays between the bar's buttons: the favourites remain reachable.
    const auto sceneRect = [](QQuickItem *item) { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); };
    // Both chapter lists have such a button. The last one found is taken as the pushed screen's.
    QList<QQuickItem *> favourites;
    collect(m_view->contentItem(), u"quranFavoritesButton"_s, &favourites);
    QVERIFY(!favourites.isEmpty());
    QVERIFY(!sceneRect(find(u"quranSearchField"_s)).intersects(sceneRect(favourites.last())));
    // Typed in capitals with accents and a blank, the query still has to find the one chapter.
    state->setSearchText(u"YĀ SĪN"_s);
    QVERIFY(waitUntil([&] { return state->rows()->rowCount() == 1; }));
    // The number on a row is its place in the result, not the chapter's own number: the single
    // match shows 1.
    QCOMPARE(rowTexts(u"quranRow_0"_s).mid(0, 2), (QStringList{u"1"_s, u"Yā Sīn"_s}));
    state->setSearchText(u"an-n"_s);
    // The expected count comes from the filter itself, so the test does not depend on how many
    // names match.
    const qsizetype found = QuranScreenState::filter(state->chapters(), u"an-n"_s).size();
    // The loop below reads three rows, so there must be at least that many.
    QVERIFY(found > 3);
    QVERIFY(waitUntil([&] { return state->rows()->rowCount() == found; }));
    // The model can be ahead of the view, so this waits until the third row has its item.
    QVERIFY(waitUntil([&] { return !rowTexts(u"quranRow_2"_s).isEmpty(); }));
    for (int row = 0; row < 3; ++row)
        QCOMPARE(rowTexts(u"quranRow_"_s + QString::number(row)).first(), QString::number(row + 1));
    QCOMPARE(rowTexts(u"quranRow_0"_s).at(1), u"An-Nisāʾ"_s);

    // Back from a chapter: the search closes, all chapters return, the visit is logged again.
    state->openChapter(1);
    QVERIFY(waitUntil([&] { return reader() && reader()->loaded(); }));
    // openChapter() takes a row of the filtered list. Row 1 is the second match for "an-n", while
    // the full list would have given another chapter.
    QCOMPARE(reader()->title(), u"An-Naḥl"_s);
    Navigator::instance().closeScreen(find(u"quranDetailScreen"_s));
    QVERIFY(waitUntil([&] { return !state->searching() && state->rows()->rowCount() == 114; }));
    // Exactly one further visit is counted, on top of those logged when the application started.
    QCOMPARE(m_analytics->names().count(u"quran_list_page_visit"_s), visits + 1);
}

void TestQuranScreens::initialChapterPlacement_data()
{
    QTest::addColumn<QVariant>("argument");
    QTest::addColumn<int>("row"); // -1: the list stays at the top
    // Chapter 12 stands in row 11.
    QTest::newRow("12") << QVariant(12) << 11;
    // A number written as text is accepted like a number.
    QTest::newRow("text 114") << QVariant(u"114"_s) << 113;
    QTest::newRow("text abc") << QVariant(u"abc"_s) << -1;
    // A number that is not whole is ignored, not rounded to a chapter.
    QTest::newRow("12.5") << QVariant(12.5) << -1;
    // The first chapter is already at the top, so there is nothing to scroll.
    QTest::newRow("1") << QVariant(1) << -1;
}

void TestQuranScreens::initialChapterPlacement()
{
    QFETCH(QVariant, argument);
    QFETCH(int, row);
    openRoute(AppRoute::quran, argument, u"quranScreen"_s);
    // Besides the rows, the opening scroll must be over, or the position would be measured in
    // mid-course.
    QVERIFY(waitUntil([&] { return list() && list()->rows()->rowCount() == 114 && !list()->awaitingInitial(); }));
    QQuickItem *listView = nullptr;
    QList<QQuickItem *> views;
    collect(m_view->contentItem(), u"quranList"_s, &views);
    // The last list found belongs to the pushed screen. The tab's own list comes earlier.
    listView = views.last();
    // After the placement the list has to be fully opaque, whichever way the argument was taken.
    QCOMPARE(listView->opacity(), 1.0);
    const ListScroll scroll(listView);
    if (row < 0) {
        QCOMPARE(scroll.pixels(), 0.0);
        return;
    }
    QQuickItem *item = findItem(listView, u"quranRow_"_s + QString::number(row));
    QVERIFY(item);
    QVERIFY(fullyVisible(item, listView));
    // The last chapters cannot stand that far down, since the list ends first. For row 113 being
    // fully visible is enough.
    if (row < 100) {
        // 30 % down: its top at 0.3 of the room the viewport leaves around it.
        const double top = item->mapToItem(listView, QPointF(0, 0)).y();
        // In a viewport 600 high a row of 80 leaves 520, so its top belongs at 0.3 * 520 = 156.
        QVERIFY2(qAbs(top - 0.3 * (listView->height() - item->height())) < 1.5, qPrintable(QString::number(top)));
    }
}

void TestQuranScreens::readerArguments_data()
{
    QTest::addColumn<QVariant>("argument");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("verses");
    QTest::addColumn<int>("shownRow");
    // "index" is the chapter's number, but "indexSura" is a row counted from 0: 254 opens verse
    // 255.
    QTest::newRow("verse of the day") << json(R"({"index": 2, "indexSura": 254})") << u"Al-Baqarah"_s << 286 << 254;
    // The number and the name both arrive, as a notification sends them. Row 7 is verse 8.
    QTest::newRow("notification map") << json(R"({"index": 7, "english_name": "Al-Aʿrāf", "indexSura": 7})")
                                      << u"Al-Aʿrāf"_s << 206 << 7;
    // The text "5" is read as chapter 5, while "x" is no number and leaves the reader at the first
    // row.
    QTest::newRow("texts") << json(R"({"index": "5", "indexSura": "x"})") << u"Al-Māʾidah"_s << 120 << 0;
    // The fraction is cut off, not rounded: 2.9 opens chapter 2.
    QTest::newRow("real number") << json(R"({"index": 2.9})") << u"Al-Baqarah"_s << 286 << 0;
    // An unknown chapter loads as an empty reader without a title. The -1 tells the test to stop
    // before it looks for a card.
    QTest::newRow("no such chapter") << QVariant(200) << QString() << 0 << -1;
    // Chapter 1 has rows 0 to 6, so row 7 does not exist and the reader stays at the top.
    QTest::newRow("row past the end") << json(R"({"index": 1, "indexSura": 7})") << u"Al-Fātiḥah"_s << 7 << 0;
}

void TestQuranScreens::readerArguments()
{
    QFETCH(QVariant, argument);
    QFETCH(QString, title);
    QFETCH(int, verses);
    QFETCH(int, shownRow);
    openRoute(AppRoute::quranDetail, argument, u"quranDetailScreen"_s);
    QVERIFY(waitUntil([&] { return reader() && reader()->loaded(); }));
    QCOMPARE(reader()->title(), title);
    QCOMPARE(reader()->rows()->rowCount(), verses);
    // The empty text speaks of favourites, so it must be absent even for the chapter that has no
    // verses.
    QVERIFY(!find(u"quranEmptyText"_s));
    // Once the reader has settled, the opening scroll is over: the row
    // stands where it is to be read, with nothing more to wait for.
    QVERIFY(waitUntil([&] { return !reader()->settling(); }));
    if (shownRow < 0)
        return;
    QQuickItem *listView = find(u"quranVerseList"_s);
    // The card is looked for by its row, so this also shows that the list has created an item that
    // far down.
    QQuickItem *card = findItem(listView, u"quranVerse_"_s + QString::number(shownRow));
    QVERIFY(card);
    QVERIFY(fullyVisible(card, listView));
    if (shownRow == 0)
        QCOMPARE(ListScroll(listView).pixels(), 0.0);
    else
        // The opened verse is read from the top of the list, not its bottom
        // edge, below the gap the first verse has under the bar.
        QVERIFY2(qAbs(card->mapToItem(listView, QPointF(0, 0)).y() - listView->property("topMargin").toDouble()) < 1,
                 qPrintable(QString::number(card->mapToItem(listView, QPointF(0, 0)).y())));
    // The label comes from the row: row 0 shows "01" and row 254 shows "255".
    QCOMPARE(textOf(card, u"quranVerseLabel"_s), QuranVerseListModel::label(shownRow));
    if (shownRow == 254) {
        // The same vowel marks can be stored in a different order. Normalizing both sides makes
        // the comparison independent of it.
        QVERIFY(textOf(card, u"quranVerseArabic"_s)
                    .normalized(QString::NormalizationForm_C)
                    .startsWith(u"ٱللَّهُ لَآ إِلَٰهَ إِلَّا هُوَ"_s.normalized(QString::NormalizationForm_C)));
        QVERIFY(textOf(card, u"quranVerseTransliteration"_s).startsWith(u"Allahu la ilaha illa huwa"_s));
        QVERIFY(textOf(card, u"quranVerseTranslation"_s).startsWith(u"God: There is no god but He"_s));
        QCOMPARE(textOf(card, u"quranVerseLabel"_s), u"255"_s);
    }
}

void TestQuranScreens::favouritesAreListedAndTheLastRemovalCloses()
{
    // Nothing yet: the empty text, and the reader stays.
    openRoute(AppRoute::quranDetail, {}, u"quranDetailScreen"_s);
    // Opened without arguments, the reader shows the favourites under its default title.
    QVERIFY(waitUntil([&] { return reader() && reader()->loaded(); }));
    QCOMPARE(reader()->title(), u"Favorite Verses"_s);
    QQuickItem *empty = find(u"quranEmptyText"_s);
    QVERIFY(empty);
    QCOMPARE(empty->property("text").toString(), u"No Quran favourite data found."_s);
    // The first window is closed before the stored keys change, so the second reader starts from
    // the new ones.
    releaseView(m_view);

    // Four keys name real verses: 1-1, 2-3, 2-255 and 10-1. The others are malformed or lie
    // outside chapter 2.
    Prefs::instance().setStringList(u"QuranFavorites_Local_Keys"_s,
                                    {u"10-1"_s, u"2-255"_s, u"1-1"_s, u"2-3"_s, u"2-0"_s, u"2-999"_s, u"abc"_s,
                                     u"1-2-3"_s});
    QuranFavoritesManager::shared().reload();
    // The "favorites" entry selects the favourites, and "strNavTitle" replaces the default title.
    openRoute(AppRoute::quranDetail, json(R"({"indexQuran": 0, "strNavTitle": "Favs", "favorites": true})"),
              u"quranDetailScreen"_s);
    QVERIFY(waitUntil([&] { return reader() && reader()->rows()->rowCount() == 4; }));
    QCOMPARE(reader()->title(), u"Favs"_s);
    QQuickItem *listView = find(u"quranVerseList"_s);
    QVERIFY(waitUntil([&] { return findItem(listView, u"quranVerse_0"_s); }));
    QCOMPARE(textOf(findItem(listView, u"quranVerse_0"_s), u"quranVerseLabel"_s), u"01"_s);
    QuranVerseListModel *rows = reader()->rows();
    // Labels are read from the model, since the view creates items just for rows near the visible
    // part.
    const auto labels = [rows] {
        QStringList list;
        for (int row = 0; row < rows->rowCount(); ++row)
            list << rows->data(rows->index(row), QuranVerseListModel::LabelRole).toString();
        return list;
    };
    QCOMPARE(labels(), (QStringList{u"01"_s, u"02"_s, u"03"_s, u"04"_s}));
    // Row 2 is the third favourite in numeric order, which is verse 255 of chapter 2. The chapter
    // comes back as text and the verse as a number.
    QCOMPARE(reader()->_suraAndVerse(2), std::make_pair(u"2"_s, 255));

    // Removing one renumbers the rest; removing the last closes the reader after 300 ms.
    reader()->_btnFavoriteClicked(0);
    QVERIFY(!QuranFavoritesManager::shared().isFavorite(u"1"_s, 1));
    QCOMPARE(labels(), (QStringList{u"01"_s, u"02"_s, u"03"_s}));
    // After the removal row 0 stands for what used to be row 1.
    QCOMPARE(reader()->_suraAndVerse(0), std::make_pair(u"2"_s, 3));
    // The rows move up each time, so clicking row 0 three times removes the three that are left.
    for (int i = 0; i < 3; ++i)
        reader()->_btnFavoriteClicked(0);
    // The clock starts after the last removal, so the time measured is the delay before closing.
    QElapsedTimer sinceLast;
    sinceLast.start();
    QVERIFY(reader());
    QVERIFY(waitUntil([&] { return !reader(); }));
    // Not before the 300 ms (a timer may fire a little early).
    QVERIFY2(sinceLast.elapsed() >= 270, qPrintable(QString::number(sinceLast.elapsed())));
    // The unusable keys were not shown, and they also stay in the store untouched. Removing verses
    // takes away just their own keys.
    QCOMPARE(QuranFavoritesManager::shared().getAllFavorites(), (QStringList{u"2-0"_s, u"2-999"_s, u"abc"_s, u"1-2-3"_s}));
}

// The preference store is at its size limit: a tap on a verse's favourite
// stores nothing and says why; the verse shows unmarked, as a new launch
// reads it, and the marks stored before stay.
void TestQuranScreens::fullStoreRefusesTheMarkAndSaysSo()
{
    // One mark is stored while there is still room. It has to survive the refused change.
    Prefs::instance().setStringList(u"QuranFavorites_Local_Keys"_s, {u"2-255"_s});
    QuranFavoritesManager::shared().reload();
    openRoute(AppRoute::quranDetail, QVariant(1), u"quranDetailScreen"_s);
    QVERIFY(waitUntil([&] { return reader() && reader()->loaded(); }));
    QQuickItem *mark = nullptr;
    // The card and its mark appear some time after the data, so both are looked up until the mark
    // is shown. The pointer is kept for the click.
    QVERIFY(waitUntil([&] {
        QQuickItem *card = findItem(find(u"quranVerseList"_s), u"quranVerse_0"_s);
        mark = card ? findShown(card, u"quranVerseFavorite"_s) : nullptr;
        return mark != nullptr;
    }));
    // The click goes to a fixed point of the window, which would miss the mark if something were
    // still moving.
    QVERIFY(waitForStill(m_view->contentItem()));
    const auto icon = [&] { return mark->childItems().value(0)->property("name").toString(); };
    QCOMPARE(icon(), u"icon_unfav"_s);
    // The store is filled after the earlier mark was saved, as that one would be refused too.
    fillPrefsToTheLimit();

    QTest::mouseClick(m_view.get(), Qt::LeftButton, {},
                      mark->mapToScene(QPointF(mark->width() / 2, mark->height() / 2)).toPoint());
    QCOMPARE(alertMessage(), Prefs::refusedChangeMessage());
    // The refused mark must not stay on screen, neither in the icon nor in the manager's own list.
    QCOMPARE(icon(), u"icon_unfav"_s);
    QVERIFY(!QuranFavoritesManager::shared().isFavorite(u"1"_s, 1));

    releaseView(m_view);
    // Opening the preferences again reads what was really stored, and the manager then starts from
    // that as it would after a launch.
    m_data->reopenPrefs();
    QuranFavoritesManager::shared().reload();
    QCOMPARE(QuranFavoritesManager::shared().getAllFavorites(), QStringList{u"2-255"_s});
}

void TestQuranScreens::recitationSignsInDownloadsDecodesAndAdvances()
{
    // The store has to be running before the route opens and before recitations can be put into
    // it.
    m_cloud = std::make_unique<TestCloud>();
    QVERIFY(m_cloud->ok());
    putRecitation(u"S002A255.amr"_s);
    // The second verse is there for the automatic advance at the end of the first.
    putRecitation(u"S002A256.amr"_s);
    openRoute(AppRoute::quranDetail, json(R"({"index": 2, "indexSura": 254})"), u"quranDetailScreen"_s);
    QVERIFY(waitUntil([&] { return reader() && reader()->loaded(); }));
    QuranDetailState *state = reader();

    // Nobody signed in (the start-up's own sign-in undone): the tap signs in
    // anonymously and plays nothing.
    QCoro::waitFor(m_cloud->auth()->signOut());
    QVERIFY(Cloud::currentUid().isEmpty());
    // The call takes the verse number, 255, while the checks on the card use row 254.
    state->_btnPlayQranClicked(255);
    QVERIFY(waitUntil([] { return !Cloud::currentUid().isEmpty(); }));
    QVERIFY(m_cloud->auth()->currentUser()->anonymous);
    // Nothing is to happen, so there is no condition to wait for. The pause gives a wrong play
    // time to show up.
    QTest::qWait(50);
    QVERIFY(m_audio->calls().isEmpty());
    QVERIFY(state->loadingRows().isEmpty());

    // Signed in: downloaded, decoded by the host, played; the card shows "stop".
    const QString local = AppDirectories::instance().documentsDir() + u"/Quran/S2/S002A255.wav"_s;
    // The decoded file goes to the cache directory, apart from the download kept among the
    // documents.
    const QString decoded = AppDirectories::instance().cacheDir() + u"/recitations/quran_decoded_S002A255.wav"_s;
    state->_btnPlayQranClicked(255);
    QVERIFY(waitUntil([&] { return state->isPlayingRow(254); }));
    QVERIFY(QFile::exists(local));
    QFile wav(decoded);
    QVERIFY(wav.open(QIODevice::ReadOnly));
    const QByteArray header = wav.read(44);
    // A WAV file starts with "RIFF", four bytes of size, and then "WAVEfmt ".
    QVERIFY(header.startsWith("RIFF") && header.mid(8, 8) == "WAVEfmt ");
    // The bits per sample are at byte 34: 12 bytes of file header, 8 of chunk header, and 14 for
    // format, channels, rate, byte rate and block size.
    QCOMPARE(qFromLittleEndian<quint16>(header.constData() + 34), quint16(16));
    QVERIFY(wav.size() > 44 + 8000); // over half a second of 8 kHz 16-bit audio
    // The one play must be of the decoded file and not of the download.
    QCOMPARE(m_audio->calls().filter(u"play "_s), QStringList{u"play "_s + decoded});
    QVERIFY(state->activeRows().contains(254) && state->loadingRows().isEmpty());
    // Logged by the tap and again by the play that follows the download.
    QCOMPARE(m_analytics->names().count(u"quran_play_clicked"_s), 2);
    QVERIFY(waitUntil([&] {
        QQuickItem *image = findItem(findItem(find(u"quranVerseList"_s), u"quranVerse_254"_s), u"quranVersePlayImage"_s);
        return image && image->property("name").toString() == u"stop"_s;
    }));

    // At its end verse 256 is scrolled to and played.
    QCOMPARE(m_audio->shared->players.size(), 1);
    // Reports the end of the recitation as a real player would, which starts the advance to the
    // next verse.
    m_audio->shared->players.first()->finish();
    QVERIFY(waitUntil([&] { return state->isPlayingRow(255); }));
    // The current verse counts from 1, so it is 256 while its row is 255.
    QCOMPARE(state->current(), 256);
    QCOMPARE(m_audio->calls().filter(u"play "_s).last(),
             u"play "_s + AppDirectories::instance().cacheDir() + u"/recitations/quran_decoded_S002A256.wav"_s);
    // The highlight has moved on: the card of the verse before must be out of the set.
    QVERIFY(state->activeRows() == QSet<int>{255});

    // A tap on "stop" silences it; nothing follows.
    state->_btnPlayQranClicked(256);
    // The same call that starts a verse stops it when that verse is playing.
    QVERIFY(waitUntil([&] { return !state->isPlayingRow(255); }));
    QVERIFY(state->activeRows().isEmpty() && state->loadingRows().isEmpty());
}

void TestQuranScreens::hostAnswerOtherThanTruePlaysTheDownload()
{
    // This replaces the decoder set in init(). The answer is the text "true" and not a boolean, so
    // it does not count as success, and the reader falls back on the file it downloaded.
    m_host->answer(u"quran/amr_audio"_s, u"decodeAmrToWav"_s, u"true"_s);
    m_cloud = std::make_unique<TestCloud>();
    QVERIFY(m_cloud->ok());
    // Signed in beforehand, so that the first tap plays and is not used up by the sign-in.
    m_cloud->signInAnonymously();
    putRecitation(u"S001A001.amr"_s);
    // The favourites' only verse: its end is the end of the list.
    Prefs::instance().setStringList(u"QuranFavorites_Local_Keys"_s, {u"1-1"_s});
    QuranFavoritesManager::shared().reload();
    openRoute(AppRoute::quranDetail, {}, u"quranDetailScreen"_s);
    QVERIFY(waitUntil([&] { return reader() && reader()->loaded() && reader()->rows()->rowCount() == 1; }));
    reader()->_btnPlayQranClicked(1);
    QVERIFY(waitUntil([&] { return reader()->isPlayingRow(0); }));
    const QString local = AppDirectories::instance().documentsDir() + u"/Quran/S1/S001A001.wav"_s;
    QCOMPARE(reader()->localPath(), local);
    // The file handed to the player is the download under its .wav name, not one in the cache.
    QCOMPARE(m_audio->calls().filter(u"play "_s), QStringList{u"play "_s + local});
    // The last verse of the list ends: nothing further, the card is idle.
    m_audio->shared->players.first()->finish();
    QVERIFY(waitUntil([&] { return !reader()->isPlayingRow(0) && reader()->activeRows().isEmpty(); }));
    // Long enough for a wrong advance to be noticed. The count below must still be 1.
    QTest::qWait(500);
    QCOMPARE(m_audio->calls().filter(u"play "_s).size(), 1);
}

// No network at all: a verse held in the embedded store on this machine is
// fetched from it and played at a tap on its card's "play"; the network
// probe is not even asked.
void TestQuranScreens::embeddedRecitationPlaysWithoutNetwork()
{
    // Counts how often the network is asked about. The check would answer "offline", so a play
    // that depended on it would fail.
    int probes = 0;
    NetworkGuard::setCheck([&probes]() -> QCoro::Task<bool> {
        ++probes;
        co_return false;
    });
    m_cloud = std::make_unique<TestCloud>();
    QVERIFY(m_cloud->ok());
    m_cloud->signInAnonymously();
    putRecitation(u"S001A001.amr"_s);
    openRoute(AppRoute::quranDetail, QVariant(1), u"quranDetailScreen"_s);
    QVERIFY(waitUntil([&] { return reader() && reader()->loaded(); }));
    QQuickItem *play = nullptr;
    QVERIFY(waitUntil([&] {
        // Found by name even when outside the visible part, so the next step waits until it can
        // really be tapped.
        play = findItem(findItem(find(u"quranVerseList"_s), u"quranVerse_0"_s), u"quranVersePlay"_s);
        return play != nullptr;
    }));
    QVERIFY2(waitForTappable(play), qPrintable(describeItem(play)));
    const QPointF centre = play->mapToScene(QPointF(play->width() / 2, play->height() / 2));
    // A real click, so the way from the card's control to the reader is tested along with the
    // store.
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, centre.toPoint());
    QVERIFY(waitUntil([&] { return reader()->isPlayingRow(0); }));
    QCOMPARE(m_audio->calls().filter(u"play "_s).size(), 1);
    QVERIFY(!NetworkGuard::instance().noticeShowing());
    // The recitation came out of the local store, so the network check had no part in it.
    QCOMPARE(probes, 0);
    QVERIFY(waitUntil([&] {
        QQuickItem *image = findItem(findItem(find(u"quranVerseList"_s), u"quranVerse_0"_s), u"quranVersePlayImage"_s);
        return image && image->property("name").toString() == u"stop"_s;
    }));
}

void TestQuranScreens::downloadThatNeverEndsLeavesNoFile()
{
    QString error;
    // TestCloud is not used here, because the file store has to be the hanging one. The test opens
    // the backend itself, and cleanup() closes it.
    QVERIFY(CloudBackend::instance().open(CloudBackend::defaultPath(), &error));
    auto *auth = new EmbeddedCloudAuth;
    // The document store learns who is calling from the same sign-in object, through this
    // function.
    const auto caller = [auth] { return auth->confirmedCaller(); };
    Cloud::install(auth, new EmbeddedCloudDocuments(caller), new HangingCloudFiles);
    QVERIFY(QCoro::waitFor(auth->signInAnonymously()).ok());
    openRoute(AppRoute::quranDetail, QVariant(1), u"quranDetailScreen"_s);
    QVERIFY(waitUntil([&] { return reader() && reader()->loaded(); }));
    // Has to be set before the tap. QtTest fails the test if the expected warning does not come.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^QuranDetailScreen: recitation .* not downloaded: no answer within"_s));
    reader()->_btnPlayQranClicked(1);
    // The card shows that it is loading as soon as the tap returns.
    QVERIFY(reader()->loadingRows().contains(0));
    const QDir folder(AppDirectories::instance().documentsDir() + u"/Quran/S1"_s);
    // The notice appears once the 400 ms limit from init() has run out, as the download itself
    // gives no answer.
    QVERIFY(waitUntil([&] { return NetworkGuard::instance().noticeShowing(); }));
    QVERIFY(reader()->loadingRows().isEmpty() && reader()->activeRows().isEmpty());
    // The store had written the beginning of a file. It must be gone, or a later tap could take it
    // for a finished download.
    QCOMPARE(folder.entryList(QDir::Files), QStringList());
    QVERIFY(m_audio->calls().isEmpty());
}

void TestQuranScreens::recitationWithoutOutputLeavesTheCardIdle_data()
{
    // Names the moment at which the output is missing. The row is the card that should be idle at
    // the end.
    QTest::addColumn<QString>("when");
    QTest::addColumn<int>("row");
    QTest::newRow("none at the tap") << u"tap"_s << 254;
    QTest::newRow("gone while playing") << u"playing"_s << 254;
    // Verse 255 has ended normally and verse 256 was about to play, so it is row 255 that is
    // checked.
    QTest::newRow("gone before the next verse") << u"next"_s << 255;
}

// The audio output is missing when a verse is to play, or goes while one
// plays: the card that was to play shows "play" again, not highlighted,
// and nothing follows.
void TestQuranScreens::recitationWithoutOutputLeavesTheCardIdle()
{
    QFETCH(QString, when);
    QFETCH(int, row);
    m_cloud = std::make_unique<TestCloud>();
    QVERIFY(m_cloud->ok());
    m_cloud->signInAnonymously();
    // Both verses were downloaded before: each play starts at once.
    const QString folder = AppDirectories::instance().documentsDir() + u"/Quran/S2/"_s;
    QVERIFY(QDir().mkpath(folder));
    // The files keep their AMR content under a .wav name, just as the reader stores its downloads.
    for (const QString &name : {u"S002A255"_s, u"S002A256"_s})
        QVERIFY(QFile::copy(sourceDir() + u"/tests/fixtures/quran/"_s + name + u".amr"_s, folder + name + u".wav"_s));
    openRoute(AppRoute::quranDetail, json(R"({"index": 2, "indexSura": 254})"), u"quranDetailScreen"_s);
    QVERIFY(waitUntil([&] { return reader() && reader()->loaded(); }));
    QuranDetailState *state = reader();
    // Counts attempts to play. The fake notes an attempt even when there is no output to play it
    // on.
    const auto plays = [&] { return m_audio->calls().filter(u"play "_s).size(); };
    // The verse is brought into view before it is tapped.
    QVERIFY(waitUntil([&] {
        QQuickItem *card = state->rowItem(254);
        return card && fullyVisible(card, find(u"quranVerseList"_s));
    }));

    // For this row the output is missing before the tap. In the other rows the verse has to be
    // playing first.
    if (when == u"tap"_s)
        m_audio->shared->noOutput = true;
    state->_btnPlayQranClicked(255);
    if (when != u"tap"_s) {
        QVERIFY(waitUntil([&] { return state->isPlayingRow(254); }));
        if (when == u"playing"_s) {
            // The output disappears while verse 255 plays, and no second attempt may follow.
            m_audio->removeOutput();
        } else {
            // The output is taken away before the end is reported, so the advance to verse 256
            // finds none. The wait for a second attempt shows that the advance did take place.
            m_audio->shared->noOutput = true;
            m_audio->shared->players.first()->finish();
            QVERIFY(waitUntil([&] { return plays() == 2; }));
        }
    }
    // Kept for the last check: one attempt in the first two rows, two when the next verse was
    // tried.
    const qsizetype tried = plays();
    QCOMPARE(tried, when == u"next"_s ? 2 : 1);
    QVERIFY(!state->player().isPlaying());
    QVERIFY(state->loadingRows().isEmpty());
    QVERIFY(state->activeRows().isEmpty());
    // The model can be right before the card is, so the card itself is waited for: the play image
    // back, with neither highlight nor loading sign.
    QVERIFY(waitUntil([&] {
        QQuickItem *card = findItem(find(u"quranVerseList"_s), u"quranVerse_%1"_s.arg(row));
        QQuickItem *image = card ? findItem(card, u"quranVersePlayImage"_s) : nullptr;
        return image && image->isVisible() && image->property("name").toString() == u"play"_s
            && !card->property("active").toBool() && !card->property("loading").toBool();
    }));
    // The user is told why, not that the internet is missing.
    QCOMPARE(alertMessage(), L10n::instance().tr(u"recitation_no_audio_output"_s));
    QVERIFY(!NetworkGuard::instance().noticeShowing());
    // Nothing follows: no next verse is tried.
    QTest::qWait(int(QuranDetailState::kAdvanceDelay.count()) + 200);
    // The pause was longer than the reader's own delay before the next verse, so an advance would
    // have raised the count.
    QCOMPARE(plays(), tried);
    QVERIFY(state->activeRows().isEmpty());
}

// A verse whose recitation the store does not hold: the tap on its play
// control says so (not "No Internet Connection") and the card is idle.
void TestQuranScreens::verseMissingFromTheStoreSaysSo()
{
    // No recitation is put into this store, so it answers that the object was not found.
    m_cloud = std::make_unique<TestCloud>();
    QVERIFY(m_cloud->ok());
    m_cloud->signInAnonymously();
    openRoute(AppRoute::quranDetail, QVariant(1), u"quranDetailScreen"_s);
    QVERIFY(waitUntil([&] { return reader() && reader()->loaded(); }));
    QQuickItem *play = nullptr;
    QVERIFY(waitUntil([&] {
        QQuickItem *card = findItem(find(u"quranVerseList"_s), u"quranVerse_0"_s);
        play = card ? findShown(card, u"quranVersePlay"_s) : nullptr;
        return play != nullptr;
    }));
    // The card may still be moving into place, and the click needs a position that stays.
    QVERIFY(waitForStill(m_view->contentItem()));
    // The warning must name the store's own reason. Set before the click, as the message may come
    // at any time after it.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^QuranDetailScreen: recitation .* not downloaded: object-not-found"_s));
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {},
                      play->mapToScene(QPointF(play->width() / 2, play->height() / 2)).toPoint());
    QCOMPARE(alertMessage(), L10n::instance().tr(u"recitation_not_available"_s));
    // The store did answer, so the notice about a missing connection would mislead the user.
    QVERIFY(!NetworkGuard::instance().noticeShowing());
    QVERIFY(reader()->loadingRows().isEmpty() && reader()->activeRows().isEmpty());
    // Without a file nothing may reach the player, not even an attempt.
    QVERIFY(m_audio->calls().filter(u"play "_s).isEmpty());
}

SUMAVEL_TEST_MAIN(TestQuranScreens)
#include "tst_quran_screens.moc"
