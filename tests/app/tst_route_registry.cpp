// The route registry: the 50 routes, the merged table, the placeholder, and
// every feature's argument parser.
#include "fakes/test_main.h"
#include "core/navigation/app_route.h"
#include "core/navigation/app_routes.h"
#include "core/navigation/route_args.h"
#include "features/account/account_routes.h"
#include "features/content/content_routes.h"
#include "features/education/education_routes.h"
#include "features/finder/finder_routes.h"
#include "features/quran/quran_routes.h"
#include "features/quran_ai/quran_ai_routes.h"
#include "features/tools/tools_routes.h"
#include "services/notification_tap.h"

#include <QJsonDocument>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// Turns a JSON literal into the map form a route argument takes. Text that does not parse, or
// whose top level is not an object, gives an empty map without an error, so a typo in a literal
// shows up only as default values in the parser under test. Numbers arrive as 64-bit integers or
// doubles, not as int, and a JSON null stays in the map as a key with a null value.
QVariantMap json(const char *text)
{
    return QJsonDocument::fromJson(text).toVariant().toMap();
}
} // namespace

// Qt Test runs the private slots in the order they are declared, and a slot ending in _data fills
// the table for the slot of the same name without the suffix. Some slots share their name with the
// free function they test, so inside the class that function has to be called with a leading "::".
class TestRouteRegistry : public QObject
{
    Q_OBJECT

private slots:
    void routeNamesRoundTrip();
    void tableHoldsTheFeatureMapsInOrder();
    void routeMapReplacesAndKeepsPosition();
    void buildFallsBackToThePlaceholder();
    void builderGetsTheArgumentUnchanged();
    void hidesBottomBar();

    void quranDetailArgs_data();
    void quranDetailArgs();
    void quranInitialChapter_data();
    void quranInitialChapter();
    void chatRoomArgs();
    void historyFromQuranAi_data();
    void historyFromQuranAi();
    void mapArgs_data();
    void mapArgs();
    void duaDetailArgs();
    void kalimaDetailArgs_data();
    void kalimaDetailArgs();
    void pillarStartIndex_data();
    void pillarStartIndex();
    void salahDetailArgs();
    void tasbihCountIndex_data();
    void tasbihCountIndex();
    void typedRecordsPassThrough();
    void loginArgs_data();
    void loginArgs();
    void emailVerificationArgs();

    void notificationTapRoute_data();
    void notificationTapRoute();
    void notificationTapText();
    void valueNotifierTellsOnlyOnChange();
};

void TestRouteRegistry::routeNamesRoundTrip()
{
    // This counts list entries, which a repeated name would not change. The set filled in the loop
    // catches that case: two routes sharing one name would leave 49 names in it.
    QCOMPARE(allAppRoutes().size(), 50);
    QSet<QString> names;
    for (AppRoute route : allAppRoutes()) {
        const QString name = appRouteName(route);
        QVERIFY(!name.isEmpty());
        names.insert(name);
        // The expected side is wrapped in an optional because QCOMPARE wants both sides to have
        // the same type.
        QCOMPARE(appRouteFromName(name), std::optional<AppRoute>(route));
    }
    QCOMPARE(names.size(), 50);
    QCOMPARE(appRouteName(AppRoute::prayerTimings), u"prayerTimings"_s);
    QCOMPARE(appRouteName(AppRoute::quranAIChat), u"quranAIChat"_s);
    // The lookup is exact. A different case, an empty text, a C++ qualified name and a trailing
    // space each give no route instead of a near match.
    QVERIFY(!appRouteFromName(u"Qibla"_s));
    QVERIFY(!appRouteFromName(u""_s));
    QVERIFY(!appRouteFromName(u"AppRoute::qibla"_s));
    QVERIFY(!appRouteFromName(u"qibla "_s));
}

void TestRouteRegistry::tableHoldsTheFeatureMapsInOrder()
{
    const RouteMap &table = AppRoutes::routeTable();
    // Prayer, alarm, Quran, assistant, content, education, tools, finder,
    // settings, account.
    const QList<AppRoute> expected = {
        AppRoute::prayerTimings, AppRoute::monthlyPrayerTimings, AppRoute::ramadanTimings,
        AppRoute::ramadanCountdown, AppRoute::islamicCalendar,
        AppRoute::alarm, AppRoute::alarmAdd, AppRoute::soundList,
        AppRoute::quran, AppRoute::quranDetail,
        AppRoute::quranAI, AppRoute::quranAIChat, AppRoute::quranAIHistory,
        AppRoute::dua, AppRoute::duaDetail, AppRoute::kalimas, AppRoute::kalimaDetail, AppRoute::namesOfAllah,
        AppRoute::ramadanWishes, AppRoute::book,
        AppRoute::education, AppRoute::wudu, AppRoute::wuduDetail, AppRoute::pillars, AppRoute::salah,
        AppRoute::salahDetail,
        AppRoute::tasbih, AppRoute::addTasbih, AppRoute::tasbihCount, AppRoute::zakat, AppRoute::addZakat,
        AppRoute::moreOptions, AppRoute::qibla, AppRoute::mosquesFinder, AppRoute::map, AppRoute::makkahLive,
        AppRoute::dorvexa,
        AppRoute::settings, AppRoute::info, AppRoute::webView, AppRoute::privacy, AppRoute::themeColor,
        AppRoute::rateApp, AppRoute::appUpdate,
        AppRoute::login, AppRoute::signup, AppRoute::forgotPassword, AppRoute::emailVerification,
        AppRoute::profile, AppRoute::editProfile,
    };
    // The comparison covers order as well as content, so a route added to or moved within a
    // feature's map has to be added or moved in this list too, and a new one also changes the
    // count of 50 in routeNamesRoundTrip.
    QCOMPARE(table.routes(), expected);
    // Each feature's screens live in its own folder.
    const QHash<AppRoute, QString> folders = {
        {AppRoute::prayerTimings, u"features/prayer/PrayerTimingsScreen.qml"_s},
        {AppRoute::alarmAdd, u"features/alarm/AlarmAddScreen.qml"_s},
        {AppRoute::quranDetail, u"features/quran/QuranDetailScreen.qml"_s},
        {AppRoute::quranAIHistory, u"features/quran_ai/HistoryScreen.qml"_s},
        {AppRoute::book, u"features/content/BookScreen.qml"_s},
        {AppRoute::salahDetail, u"features/education/SalahDetailScreen.qml"_s},
        {AppRoute::tasbihCount, u"features/tools/tasbih/TasbihCountScreen.qml"_s},
        {AppRoute::addZakat, u"features/tools/zakat/AddZakatScreen.qml"_s},
        {AppRoute::moreOptions, u"features/finder/MoreOptionsScreen.qml"_s},
        {AppRoute::profile, u"features/account/ProfileEntryScreen.qml"_s},
    };
    // The builders are called directly with no argument, not through AppRoutes::build(), so the
    // file compared is the one the builder names, even if build() would have put the placeholder
    // in its place.
    for (auto it = folders.cbegin(); it != folders.cend(); ++it)
        QCOMPARE(table.builder(it.key())(QVariant()).qmlFile, it.value());
}

void TestRouteRegistry::routeMapReplacesAndKeepsPosition()
{
    // Qibla is in both maps with different files, which makes it the colliding key, while dua and
    // book are each in one map.
    RouteMap first = {{AppRoute::qibla, pageIgnoringArgs(u"a/A.qml"_s)}, {AppRoute::dua, pageIgnoringArgs(u"a/B.qml"_s)}};
    const RouteMap second = {{AppRoute::book, pageIgnoringArgs(u"b/C.qml"_s)}, {AppRoute::qibla, pageIgnoringArgs(u"b/D.qml"_s)}};
    first.addAll(second);
    // Adding [book, qibla] to [qibla, dua] gives [qibla, dua, book]: the colliding route keeps its
    // first place and the new one goes to the end.
    QCOMPARE(first.routes(), (QList<AppRoute>{AppRoute::qibla, AppRoute::dua, AppRoute::book}));
    // The position comes from the first map but the builder from the second, so the later map
    // wins.
    QCOMPARE(first.builder(AppRoute::qibla)(QVariant()).qmlFile, u"b/D.qml"_s);
    // A route the map does not hold gives an empty builder, which callers can test before calling
    // it.
    QVERIFY(!first.builder(AppRoute::zakat));
}

void TestRouteRegistry::buildFallsBackToThePlaceholder()
{
    // Every route of the table has a builder; the placeholder a route
    // without one would get names the route.
    for (AppRoute route : allAppRoutes())
        QVERIFY2(AppRoutes::routeTable().builder(route), qPrintable(appRouteName(route)));
    // The placeholder takes the route's name as text and passes it to its page as the "name"
    // property, so the screen can tell which route was asked for.
    const RoutePage noBuilder = AppRoutes::placeholder(u"alarm"_s);
    QCOMPARE(noBuilder.qmlFile, u"core/navigation/PlaceholderScreen.qml"_s);
    QCOMPARE(noBuilder.properties.value(u"name"_s).toString(), u"alarm"_s);
    // A builder may name a screen that is not in the module (yet): build()
    // then gives the placeholder, as for the routes checked below.
    QVERIFY(!RoutePage::of(u"features/content/NoSuchScreen.qml"_s).exists());
    // A route whose screen is in the module gets that screen, which shows that build() does not
    // fall back when it has no need to.
    QCOMPARE(AppRoutes::build(AppRoute::ramadanWishes).qmlFile, u"features/content/RamadanWishesScreen.qml"_s);
    // The fallback must itself be in the module, or a route without a screen would open a page
    // that cannot load.
    QVERIFY(noBuilder.exists());
    // Every route builds a page that exists: its screen or the placeholder
    // with the route's own name.
    for (AppRoute route : allAppRoutes()) {
        // The integer 3 goes to every route, including those that expect a map or nothing, so each
        // builder has to cope with an argument of the wrong kind and still give a page.
        const RoutePage page = AppRoutes::build(route, 3);
        QVERIFY2(page.exists(), qPrintable(appRouteName(route)));
        if (page.qmlFile == u"core/navigation/PlaceholderScreen.qml"_s)
            QCOMPARE(page.properties.value(u"name"_s).toString(), appRouteName(route));
    }
    // The map form carries the bare screen name, with neither folder nor extension:
    // core/navigation/PlaceholderScreen.qml becomes PlaceholderScreen.
    QCOMPARE(AppRoutes::placeholder(u"qibla"_s).toMap().value(u"screen"_s).toString(), u"PlaceholderScreen"_s);
    // The source address is the module's resource prefix followed by the page's qmlFile.
    QCOMPARE(AppRoutes::placeholder(u"qibla"_s).source(), QUrl(u"qrc:/qt/qml/Sumavel/core/navigation/PlaceholderScreen.qml"_s));
}

void TestRouteRegistry::builderGetsTheArgumentUnchanged()
{
    // The table hands the argument to the builder as it is: a chapter
    // number reaches the chapter list, a map the verse reader, and no
    // argument reaches the chapter list as no chapter.
    const RouteMap &table = AppRoutes::routeTable();
    QCOMPARE(table.builder(AppRoute::quran)(7).properties.value(u"routeArgs"_s), QVariant(7));
    // Looking up a missing key also gives an invalid QVariant, so this holds whether the builder
    // leaves routeArgs out or stores it without a value.
    QVERIFY(!table.builder(AppRoute::quran)(QVariant()).properties.value(u"routeArgs"_s).isValid());
    // For the verse reader the property holds a QuranDetailArgs record made from the map, not the
    // map itself: "index" becomes indexQuran and "indexSura" becomes selectedRow.
    const QVariant detail = table.builder(AppRoute::quranDetail)(json(R"({"index": 2, "indexSura": 5})"))
                                .properties.value(u"routeArgs"_s);
    // value() gives a default record when the variant holds some unrelated type, so the non-zero 2
    // and 5 show that the record really arrived.
    QCOMPARE(detail.value<QuranDetailArgs>().indexQuran, 2);
    QCOMPARE(detail.value<QuranDetailArgs>().selectedRow, 5);
    // The pillars builder limits its argument before handing it on: 9 arrives as 4, the same upper
    // end that pillarStartIndex gives for 7.
    QCOMPARE(table.builder(AppRoute::pillars)(9).properties.value(u"routeArgs"_s), QVariant(4));
    // Pages that ignore the argument get no properties.
    QVERIFY(table.builder(AppRoute::qibla)(json(R"({"x": 1})")).properties.isEmpty());
}

void TestRouteRegistry::hidesBottomBar()
{
    // Walking all routes makes this a full list of exceptions: just moreOptions and settings keep
    // the bottom bar, and a new route is expected to hide it unless it is named here.
    for (AppRoute route : allAppRoutes()) {
        const bool inTab = route == AppRoute::moreOptions || route == AppRoute::settings;
        QCOMPARE(AppRoutes::hidesBottomBar(route), !inTab);
    }
}

void TestRouteRegistry::quranDetailArgs_data()
{
    // A null QString() in the title column stands for "no title", which the test tells apart from
    // an empty one. An index or row of 0 is the value used when nothing usable was given.
    QTest::addColumn<QVariant>("argument");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("row");

    QTest::newRow("nothing") << QVariant() << 0 << QString() << 0;
    QTest::newRow("integer") << QVariant(36) << 36 << QString() << 0;
    // A bare double counts as a chapter when it has no fraction, so 36.0 gives 36.
    QTest::newRow("integral double") << QVariant(36.0) << 36 << QString() << 0;
    QTest::newRow("digits") << QVariant(u"12"_s) << 12 << QString() << 0;
    QTest::newRow("bad text") << QVariant(u"twelve"_s) << 0 << QString() << 0;
    QTest::newRow("list") << QVariant(QVariantList{1, 2}) << 0 << QString() << 0;
    // A verse notification names its fields differently from the app's own pages: the title comes
    // from english_name and the row from indexSura.
    QTest::newRow("verse notification")
        << QVariant(json(R"({"index": 18, "english_name": "Al-Kahf", "meaning": "Read today's verse from the Quran", "indexSura": 9})"))
        << 18 << u"Al-Kahf"_s << 9;
    QTest::newRow("profile favourites")
        << QVariant(json(R"({"indexQuran": 0, "strNavTitle": "Favorite Verses", "favorites": true})"))
        << 0 << u"Favorite Verses"_s << 0;
    // When both keys are present "index" wins, so the 4 under indexQuran is ignored.
    QTest::newRow("index before indexQuran") << QVariant(json(R"({"index": 3, "indexQuran": 4})")) << 3 << QString() << 0;
    // Inside a map digits given as text are read as numbers, and the keys indexQuran, selectedRow
    // and title serve as alternatives to index, indexSura and english_name.
    QTest::newRow("numbers as text") << QVariant(json(R"({"indexQuran": "7", "selectedRow": "4", "title": "T"})"))
                                     << 7 << u"T"_s << 4;
    // Inside a map fractions are cut, not rounded: 5.9 gives 5 and 2.5 gives 2.
    QTest::newRow("fractions truncated") << QVariant(json(R"({"index": 5.9, "indexSura": 2.5})")) << 5 << QString() << 2;
    QTest::newRow("unreadable numbers") << QVariant(json(R"({"index": "x", "indexSura": [1]})")) << 0 << QString() << 0;
    QTest::newRow("english_name first") << QVariant(json(R"({"title": "B", "english_name": "A"})")) << 0 << u"A"_s << 0;
    // A null english_name counts as absent, so the search goes on to "title" and does not end with
    // an empty name.
    QTest::newRow("null name skipped") << QVariant(json(R"({"english_name": null, "title": "B"})")) << 0 << u"B"_s << 0;
}

void TestRouteRegistry::quranDetailArgs()
{
    QFETCH(QVariant, argument);
    const QuranDetailArgs args = QuranDetailArgs::parse(argument);
    QTEST(args.indexQuran, "index");
    QFETCH(QString, title);
    // QString compares null and empty as equal, so the next check alone would accept an empty
    // title where none is expected.
    QCOMPARE(args.title.isNull(), title.isNull());
    QCOMPARE(args.title, title);
    QTEST(args.selectedRow, "row");
}

void TestRouteRegistry::quranInitialChapter_data()
{
    QTest::addColumn<QVariant>("argument");
    // The column is a plain int, so -1 stands for an empty optional. The test turns it back into
    // std::nullopt before comparing.
    QTest::addColumn<int>("chapter"); // -1: none
    QTest::newRow("nothing") << QVariant() << -1;
    QTest::newRow("integer") << QVariant(2) << 2;
    QTest::newRow("text") << QVariant(u"114"_s) << 114;
    // A fraction is refused, not cut to 2, unlike the numbers inside a QuranDetailArgs map. A map
    // is refused too, even when it has an index.
    QTest::newRow("fraction") << QVariant(2.5) << -1;
    QTest::newRow("map") << QVariant(json(R"({"index": 2})")) << -1;
    QTest::newRow("word") << QVariant(u"Fatiha"_s) << -1;
}

void TestRouteRegistry::quranInitialChapter()
{
    QFETCH(QVariant, argument);
    QFETCH(int, chapter);
    // Without the "::" the name would find this test slot and not the parser.
    QCOMPARE(::quranInitialChapter(argument), chapter < 0 ? std::nullopt : std::optional<int>(chapter));
}

void TestRouteRegistry::chatRoomArgs()
{
    // An argument that is not a map gives the default record. Its question and room are null,
    // while isAssitacneHistory starts as an empty text that is not null.
    const ChatRoomArgs empty = ChatRoomArgs::from(42);
    QVERIFY(empty.lastAskedQuestion.isNull());
    QVERIFY(empty.chatRoomID.isNull());
    QVERIFY(!empty.isfromHistroy);
    QVERIFY(!empty.isAssistance);
    QVERIFY(!empty.isAssitacneHistory.isNull());
    QVERIFY(empty.isAssitacneHistory.isEmpty());

    const ChatRoomArgs history = ChatRoomArgs::from(json(
        R"({"isfromHistroy": true, "chatRoomID": "r1", "isAssistance": "true", "isAssitacneHistory": "1", "assistaceType": "islam"})"));
    QVERIFY(history.isfromHistroy);
    QVERIFY(!history.isAssistance); // only the boolean true counts
    QCOMPARE(history.chatRoomID, u"r1"_s);
    QCOMPARE(history.isAssitacneHistory, u"1"_s);
    QCOMPARE(history.assistaceType, u"islam"_s);
    QVERIFY(history.lastAskedQuestion.isNull());

    // The number 1 does not switch on isfromHistroy, just as the text "true" above does not switch
    // on isAssistance.
    const ChatRoomArgs fresh = ChatRoomArgs::from(json(
        R"({"lastAskedQuestion": "Q?", "lastAskedQuestionNOInsruction": "Q", "isfromHistroy": 1})"));
    QCOMPARE(fresh.lastAskedQuestion, u"Q?"_s);
    QCOMPARE(fresh.lastAskedQuestionNOInsruction, u"Q"_s);
    QVERIFY(!fresh.isfromHistroy);
    QCOMPARE(fresh.isAssitacneHistory, u""_s);
}

void TestRouteRegistry::historyFromQuranAi_data()
{
    QTest::addColumn<QVariant>("argument");
    QTest::addColumn<bool>("fromAi");
    QTest::newRow("true") << QVariant(true) << true;
    QTest::newRow("false") << QVariant(false) << false;
    QTest::newRow("nothing") << QVariant() << false;
    QTest::newRow("map true") << QVariant(json(R"({"isFromQuranAi": true})")) << true;
    QTest::newRow("map text") << QVariant(json(R"({"isFromQuranAi": "true"})")) << false;
    // QVariant would convert both 1 and the text "true" to true, so the parser has to look at the
    // stored type and not just call toBool().
    QTest::newRow("one") << QVariant(1) << false;
}

void TestRouteRegistry::historyFromQuranAi()
{
    QFETCH(QVariant, argument);
    QTEST(historyIsFromQuranAi(argument), "fromAi");
}

void TestRouteRegistry::mapArgs_data()
{
    QTest::addColumn<QVariant>("argument");
    QTest::addColumn<int>("viewType");
    QTest::addColumn<bool>("hasPlace");
    // View type 1 is the default, used when the argument is missing or of the wrong kind.
    QTest::newRow("nothing") << QVariant() << 1 << false;
    QTest::newRow("integer") << QVariant(2) << 2 << false;
    // Digits as text are not read here, unlike in quranInitialChapter, so "2" falls back to 1.
    QTest::newRow("text") << QVariant(u"2"_s) << 1 << false;
    QTest::newRow("map with place") << QVariant(json(R"({"viewType": 2, "selectedPlace": {"name": "M"}})")) << 2 << true;
    // Each field is judged by itself: a text type falls back to 1, and a place that is not a map
    // counts as no place.
    QTest::newRow("map text type") << QVariant(json(R"({"viewType": "2", "selectedPlace": "M"})")) << 1 << false;
    QTest::newRow("map without type") << QVariant(json(R"({"selectedPlace": {"name": "M"}})")) << 1 << true;
}

void TestRouteRegistry::mapArgs()
{
    QFETCH(QVariant, argument);
    const MapArgs args = MapArgs::fromArgs(argument);
    QTEST(args.viewType, "viewType");
    QTEST(args.hasSelectedPlace, "hasPlace");
    if (args.hasSelectedPlace)
        QCOMPARE(args.selectedPlace.value(u"name"_s).toString(), u"M"_s);
}

void TestRouteRegistry::duaDetailArgs()
{
    QCOMPARE(DuaDetailArgs::from(QVariant()), DuaDetailArgs());
    QCOMPARE(DuaDetailArgs::from(u"x"_s), DuaDetailArgs());
    const DuaDetailArgs args = DuaDetailArgs::from(json(
        R"({"title": "Morning", "duas": [{"arabic": "a", "meaning": "m"}, "stray", {"arabic": "b"}]})"));
    QCOMPARE(args.title, u"Morning"_s);
    QCOMPARE(args.duas.size(), 2); // entries that are not maps are left out
    // The second kept entry is the third in the input, so dropping the stray text closes the gap
    // and keeps the order.
    QCOMPARE(args.duas[1].toMap().value(u"arabic"_s).toString(), u"b"_s);
    // A "duas" that is not a list gives no supplications (and no failure).
    const DuaDetailArgs wrong = DuaDetailArgs::from(json(R"({"title": 5, "duas": {"arabic": "a"}})"));
    // The title is converted to text, so the number 5 becomes "5", and a wrong "duas" next to it
    // does not discard the title.
    QCOMPARE(wrong.title, u"5"_s);
    QVERIFY(wrong.duas.isEmpty());
}

void TestRouteRegistry::kalimaDetailArgs_data()
{
    QTest::addColumn<QVariant>("argument");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("columns");
    QTest::newRow("nothing") << QVariant() << 1 << QString() << 0;
    // The columns value counts the keys of the kalima map, two here. With no title of its own the
    // argument takes the row's kalma_title.
    QTest::newRow("row only") << QVariant(json(R"({"kalima": {"kalma_title": "First Kalima", "id": 1}})"))
                              << 1 << u"First Kalima"_s << 2;
    QTest::newRow("title wins") << QVariant(json(R"({"kalima": {"kalma_title": "K"}, "title": "T", "kalimaIndex": 3})"))
                                << 3 << u"T"_s << 1;
    QTest::newRow("fraction") << QVariant(json(R"({"kalimaIndex": 2.9})")) << 2 << QString() << 0;
    // A kalima that is a list gives an empty row, and an index given as text is not read, so the
    // default index 1 stays.
    QTest::newRow("wrong kinds") << QVariant(json(R"({"kalima": [1], "kalimaIndex": "4"})")) << 1 << QString() << 0;
}

void TestRouteRegistry::kalimaDetailArgs()
{
    QFETCH(QVariant, argument);
    const KalimaDetailArgs args = KalimaDetailArgs::from(argument);
    QTEST(args.kalimaIndex, "index");
    QFETCH(QString, title);
    QCOMPARE(args.title, title.isNull() ? u""_s : title);
    // QTEST checks that the value's type matches the column's, so the container's size, which is
    // not an int, has to be cast.
    QTEST(int(args.kalima.size()), "columns");
}

void TestRouteRegistry::pillarStartIndex_data()
{
    QTest::addColumn<QVariant>("argument");
    QTest::addColumn<int>("index");
    QTest::newRow("nothing") << QVariant() << 0;
    QTest::newRow("three") << QVariant(3) << 3;
    QTest::newRow("text three") << QVariant(u"3"_s) << 0;
    // Whole numbers are held to the range 0 to 4: 7 gives 4 and -2 gives 0. Other kinds give 0, so
    // 2.5 is not cut to 2.
    QTest::newRow("too high") << QVariant(7) << 4;
    QTest::newRow("negative") << QVariant(-2) << 0;
    QTest::newRow("fraction") << QVariant(2.5) << 0;
}

void TestRouteRegistry::pillarStartIndex()
{
    QFETCH(QVariant, argument);
    QTEST(::pillarStartIndex(argument), "index");
}

void TestRouteRegistry::salahDetailArgs()
{
    QCOMPARE(SalahDetailArgs::from(3), SalahDetailArgs());
    // An unknown key is ignored, and a missing one leaves its field at the default empty text.
    const SalahDetailArgs args = SalahDetailArgs::from(json(R"({"navTitle": "Fajr", "other": 1})"));
    QCOMPARE(args.navTitle, u"Fajr"_s);
    QCOMPARE(args.timeTitle, u""_s);
}

void TestRouteRegistry::tasbihCountIndex_data()
{
    QTest::addColumn<QVariant>("argument");
    QTest::addColumn<int>("index");
    QTest::newRow("integer") << QVariant(2) << 2;
    // The index may come bare or under indexTasbih, but in both forms it has to be a number: the
    // text "2" gives 0.
    QTest::newRow("map") << QVariant(json(R"({"indexTasbih": 2})")) << 2;
    QTest::newRow("map text") << QVariant(json(R"({"indexTasbih": "2"})")) << 0;
    QTest::newRow("nothing") << QVariant() << 0;
    QTest::newRow("text") << QVariant(u"2"_s) << 0;
}

void TestRouteRegistry::tasbihCountIndex()
{
    QFETCH(QVariant, argument);
    QTEST(::tasbihCountIndex(argument), "index");
}

void TestRouteRegistry::typedRecordsPassThrough()
{
    // A feature's own record reaches its screen as it is, callbacks included.
    bool saved = false;
    AddTasbihArgs edit;
    edit.edit = true;
    edit.index = 4;
    // The callback holds a reference to the local flag, so it may run only while this function is
    // active, as it does below.
    edit.onSave = [&saved](const QVariantMap &) { saved = true; return true; };
    const AddTasbihArgs passed = AddTasbihArgs::from(QVariant::fromValue(edit));
    QVERIFY(passed.edit);
    QCOMPARE(passed.index, 4);
    QVERIFY(passed.onSave);
    // Calling the callback of the unpacked record sets the flag up here, which shows that the
    // function survived the trip through QVariant.
    passed.onSave({});
    QVERIFY(saved);
    // This record is accepted only in its own type. A map gives the defaults even though its keys
    // match the field names, since a map from JSON could not carry the callback.
    const AddTasbihArgs fromMap = AddTasbihArgs::from(json(R"({"edit": true, "index": 4})"));
    QVERIFY(!fromMap.edit);
    QCOMPARE(fromMap.index, 0);
    QVERIFY(!fromMap.onSave);

    AddZakatArgs zakat;
    zakat.dict = {{u"id"_s, 9}};
    zakat.hasDict = true;
    zakat.edit = true;
    QCOMPARE(AddZakatArgs::from(QVariant::fromValue(zakat)), zakat);
    // AddZakatArgs follows the same rule: the edit flag in a map is dropped and the default record
    // comes back.
    QCOMPARE(AddZakatArgs::from(json(R"({"edit": true})")), AddZakatArgs());

    // These three parsers read maps as well, so they must recognise their own record and return it
    // field for field.
    QuranDetailArgs detail;
    detail.indexQuran = 2;
    detail.title = u"Al-Baqarah"_s;
    detail.selectedRow = 254;
    QCOMPARE(QuranDetailArgs::parse(QVariant::fromValue(detail)), detail);
    ChatRoomArgs chat;
    chat.chatRoomID = u"r"_s;
    QCOMPARE(ChatRoomArgs::from(QVariant::fromValue(chat)), chat);
    MapArgs map;
    // Zero differs from the default view type 1, so a parser that fell back to its defaults would
    // fail the comparison.
    map.viewType = 0;
    QCOMPARE(MapArgs::fromArgs(QVariant::fromValue(map)), map);
}

void TestRouteRegistry::loginArgs_data()
{
    QTest::addColumn<QVariant>("argument");
    QTest::addColumn<bool>("presented");
    QTest::addColumn<bool>("fromProfile");
    QTest::addColumn<bool>("hasCallback");
    QTest::newRow("nothing") << QVariant() << false << false << false;
    // JSON cannot carry a function, so the callback expected here is one the parser supplies
    // itself when isFromProfile is the boolean true.
    QTest::newRow("from profile") << QVariant(json(R"({"isFromProfile": true})")) << false << true << true;
    QTest::newRow("presented") << QVariant(json(R"({"presented": true, "isFromProfile": false})")) << true << false << false;
    QTest::newRow("texts") << QVariant(json(R"({"presented": "true", "isFromProfile": 1})")) << false << false << false;
}

void TestRouteRegistry::loginArgs()
{
    QFETCH(QVariant, argument);
    const LoginArgs args = _loginArgs(argument);
    QTEST(args.presented, "presented");
    QTEST(args.isFromProfile, "fromProfile");
    // The cast turns "is a callback set" into a bool, the type of the column.
    QTEST(bool(args.onLogin), "hasCallback");
    if (args.onLogin)
        args.onLogin(true); // does nothing, and does not fail
}

void TestRouteRegistry::emailVerificationArgs()
{
    // A bare address is not taken as userEmail: the argument has to be a map or the defaults come
    // back.
    QCOMPARE(EmailVerificationArgs::from(u"a@b.c"_s), EmailVerificationArgs());
    const EmailVerificationArgs args = EmailVerificationArgs::from(json(
        R"({"userEmail": "a@b.c", "fullName": null, "defaultUserName": "", "isLinkingAnonymous": true})"));
    QCOMPARE(args.userEmail, u"a@b.c"_s);
    // A null fullName becomes an empty text that is not null. This needs its own check because the
    // comparison below treats the two as equal.
    QVERIFY(!args.fullName.isNull());
    QCOMPARE(args.fullName, u""_s);
    QVERIFY(args.isLinkingAnonymous);
    QVERIFY(!EmailVerificationArgs::from(json(R"({"isLinkingAnonymous": "yes"})")).isLinkingAnonymous);
}

void TestRouteRegistry::notificationTapRoute_data()
{
    QTest::addColumn<QVariantMap>("userInfo");
    QTest::addColumn<QString>("route"); // empty: none

    // Screen ids start at 1 and the array at 0, so id 1 is prayerTimings and id 11 is
    // ramadanWishes. The loop's upper end has to match the array's length.
    const char *const screens[] = {"prayerTimings", "quran", "kalimas", "tasbih", "islamicCalendar", "zakat",
                                   "namesOfAllah", "dua", "education", "book", "ramadanWishes"};
    for (int id = 1; id <= 11; ++id)
        QTest::addRow("screen %d", id) << QVariantMap{{u"screen_id"_s, id}} << QString::fromLatin1(screens[id - 1]);
    QTest::newRow("screen as text") << json(R"({"screen_id": "3"})") << u"kalimas"_s;
    QTest::newRow("screen from JSON") << json(R"({"screen_id": 1})") << u"prayerTimings"_s;
    QTest::newRow("screen 0") << json(R"({"screen_id": 0})") << QString();
    QTest::newRow("screen 12") << json(R"({"screen_id": 12})") << QString();
    QTest::newRow("screen word") << json(R"({"screen_id": "one"})") << QString();
    // A fraction is refused, not cut to screen 1. Ids outside 1 to 11 give no route and are not
    // moved to the nearest one.
    QTest::newRow("screen fraction") << json(R"({"screen_id": 1.5})") << QString();
    QTest::newRow("empty") << QVariantMap() << QString();
    // Here index, english_name and meaning are all present, and the tap opens the verse reader
    // without a screen_id.
    QTest::newRow("verse") << json(R"({"index": 2, "english_name": "Al-Baqarah", "meaning": "m", "indexSura": 3})")
                           << u"quranDetail"_s;
    // Without a meaning this is no verse, so the screen_id decides, and 8 is dua. The next row has
    // a null meaning, which counts as missing, and no screen_id, so it gives no route.
    QTest::newRow("verse without meaning") << json(R"({"index": 2, "english_name": "A", "screen_id": 8})") << u"dua"_s;
    QTest::newRow("verse with null meaning") << json(R"({"index": 2, "english_name": "A", "meaning": null})") << QString();
    QTest::newRow("alarm record") << json(R"({"Alarm_Identifier": "A1", "Alarm_Hour": 5})") << QString();
}

void TestRouteRegistry::notificationTapRoute()
{
    QFETCH(QVariantMap, userInfo);
    QFETCH(QString, route);
    const auto actual = NotificationTap(userInfo).route();
    // No route is compared as an empty text, the value the table uses for "none", and a failure
    // then prints route names.
    QCOMPARE(actual ? appRouteName(*actual) : QString(), route);
}

void TestRouteRegistry::notificationTapText()
{
    QCOMPARE(NotificationTap(json(R"({"screen_id": 1})")).toString(), u"NotificationTap({screen_id: 1})"_s);
    QCOMPARE(NotificationTap().toString(), u"NotificationTap({})"_s);
}

void TestRouteRegistry::valueNotifierTellsOnlyOnChange()
{
    ValueNotifier<NotificationTap> notifier;
    int told = 0;
    connect(&notifier, &ValueNotifierBase::changed, this, [&told] { ++told; });
    // The notifier starts empty, so setting it to empty again changes nothing and must not signal.
    notifier.setValue(std::nullopt);
    QCOMPARE(told, 0);
    notifier.setValue(NotificationTap(json(R"({"screen_id": 1})")));
    // This tap equals the one already held, yet it must signal again, or tapping the same
    // notification twice would open its screen once.
    notifier.setValue(NotificationTap(json(R"({"screen_id": 1})")));
    QCOMPARE(told, 2); // a second tap is a new event
    // take() hands over the held tap and empties the notifier without signalling, so the count
    // stays at 2 and a listener is not called again for a tap already handled.
    const auto taken = notifier.take();
    QVERIFY(taken);
    QVERIFY(!notifier.value());
    QCOMPARE(told, 2);
}

SUMAVEL_TEST_GUILESS_MAIN(TestRouteRegistry)
#include "tst_route_registry.moc"
