// The content pages' readers and look: tolerant JSON, property lists,
// marked-up text, the route arguments of the detail pages, the search
// folding, the line height and alignment, and the shipped content files.
#include "fakes/test_main.h"
#include "fakes/test_support.h"

#include "build_settings.h"
#include "core/l10n.h"
#include "core/prefs.h"
#include "features/content/content_common.h"
#include "features/content/content_routes.h"
#include "features/content/dua_screen.h"
#include "features/content/ramadan_wishes_screen.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickView>
#include <QQuickItem>
#include <QtTest>

using namespace Qt::StringLiterals;

// Small inline inputs go through each reader or style helper first, and the last two slots run the
// same readers over the shipped files. A slot ending in _data fills a table, and Qt Test runs the
// slot of the same name once for each row, which takes its columns with QFETCH. L10n and Prefs are
// shared by the whole process, so init and cleanup set a new data directory and the English
// language around every row. What a row leaves in the language therefore does not reach the next
// one.
class TestContentCommon : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void lenientJson_data();
    void lenientJson();
    void lenientJsonFailsOnBrokenText();
    void plist_data();
    void plist();
    void htmlToPlain_data();
    void htmlToPlain();
    void detailArguments();
    void folding_data();
    void folding();
    void styleFollowsLanguageAndTheme();
    void sharedWishFramesTheGreeting();
    void shippedSupplications();
    void shippedNamesAndWishes();

private:
    std::unique_ptr<TestDataDir> m_data;
};

// Runs before each table row, not once per slot, so rows do not share a data directory.
void TestContentCommon::init()
{
    // make_unique builds the new directory before the assignment drops an old one. The reset in
    // cleanup is what keeps two of them from being alive at once.
    m_data = std::make_unique<TestDataDir>();
    L10n::instance().setLanguage(u"en"_s);
}

// Qt Test calls this after a failed row as well, so English comes back even when a QCOMPARE left
// the slot early with Urdu or German set. The language goes back while the data directory still
// exists.
void TestContentCommon::cleanup()
{
    L10n::instance().setLanguage(u"en"_s);
    m_data.reset();
}

void TestContentCommon::lenientJson_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("compact"); // the decoded value written back
    QTest::newRow("list comma") << u"[1, 2,]"_s << u"[1,2]"_s;
    // Blanks and line breaks may stand between the surplus comma and the closing bracket, both in
    // the inner list and in the object around it.
    QTest::newRow("object comma with blanks") << u"{\"a\": [1,\n ] ,\n}"_s << u"{\"a\":[1]}"_s;
    // A comma directly before a closing bracket is dropped even between quotes: the value x,] is
    // expected as x]. Text that must keep such a comma cannot go through this reader unchanged.
    QTest::newRow("inside a string too") << u"{\"a\": \"x,]\"}"_s << u"{\"a\":\"x]\"}"_s;
    QTest::newRow("plain") << u"{\"Wishes\": [\"a\", 5]}"_s << u"{\"Wishes\":[\"a\",5]}"_s;
}

void TestContentCommon::lenientJson()
{
    QFETCH(QString, text);
    QFETCH(QString, compact);
    // Writing the value back as compact text takes the input's spacing out of the comparison but
    // keeps the types visible: 5 has to return as a number, not as "5".
    QCOMPARE(QString::fromUtf8(QJsonDocument::fromVariant(lenientJsonDecode(text)).toJson(QJsonDocument::Compact)),
             compact);
}

// Tolerance ends at surplus commas. A key without a value and a list that is not closed still
// throw, so a truncated file is not taken for a shorter one.
void TestContentCommon::lenientJsonFailsOnBrokenText()
{
    QVERIFY_THROWS_EXCEPTION(JsonFormatError, lenientJsonDecode(u"{\"a\": }"_s));
    QVERIFY_THROWS_EXCEPTION(JsonFormatError, lenientJsonDecode(u"[1, 2"_s));
}

void TestContentCommon::plist_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("dicts"); // "key=value;key=value" per dictionary
    QTest::newRow("no dictionary") << u"<plist><array/></plist>"_s << QStringList();
    // Only string values are kept here: the integer leaves its dictionary empty, yet the
    // dictionary still counts. Two entries are expected, the second an empty string, which differs
    // from the empty list of the row before.
    QTest::newRow("second holds no text")
        << u"<array><dict><key>title</key> <string>Ar-Raḥmān</string></dict><dict><key>n</key><integer>1</integer></dict></array>"_s
        << QStringList{u"title=Ar-Raḥmān"_s, QString()};
    // The ampersand has to be decoded last. Taken first, &amp;lt; would become &lt; and then a
    // bare less-than sign; in the right order it stops at &lt;. Numeric references such as &#65;
    // are left as they are.
    QTest::newRow("escapes, ampersand last")
        << u"<dict><key>m</key><string>a &amp;lt; b &amp; c &quot;d&quot; &#65;</string></dict>"_s
        << QStringList{u"m=a &lt; b & c \"d\" &#65;"_s};
    // The later value wins but the key stays where it first stood: a=1, b=2, a=3 reads as a=3,
    // b=2. A container that sorts or appends would not keep this order.
    QTest::newRow("repeated key keeps its place")
        << u"<dict><key>a</key><string>1</string><key>b</key><string>2</string><key>a</key><string>3</string></dict>"_s
        << QStringList{u"a=3;b=2"_s};
    QTest::newRow("line breaks inside") << u"<dict>\n\t<key>t</key>\n\t<string>x\ny</string>\n</dict>"_s
                                        << QStringList{u"t=x\ny"_s};
}

// Each dictionary is flattened to one string, so a single comparison covers the number of
// dictionaries, the order of the keys and the values.
void TestContentCommon::plist()
{
    QFETCH(QString, text);
    QFETCH(QStringList, dicts);
    QStringList got;
    for (const PlistDict &dict : parsePlistArrayOfDicts(text)) {
        QStringList pairs;
        for (const auto &[k, v] : dict)
            pairs << k + u'=' + v;
        got << pairs.join(u';');
    }
    QCOMPARE(got, dicts);
}

void TestContentCommon::htmlToPlain_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("plain");
    QTest::newRow("line break") << u"a<BR/>b"_s << u"a\nb"_s;
    // Blanks on both sides of a break go, and the paragraph tags add no line of their own at the
    // start or end.
    QTest::newRow("paragraph with break") << u"<p>first <br> second</p>"_s << u"first\nsecond"_s;
    // A line break in the source counts as a blank like any other; a break in the result comes
    // from a tag.
    QTest::newRow("blanks collapse") << u"a   \t b\n\nc"_s << u"a b c"_s;
    QTest::newRow("decimal and hex") << u"&#65;&#x42;"_s << u"AB"_s;
    // References that do not parse stay in the text: a capital X is not the hex mark, foo is no
    // known name, and 6a is not a decimal number.
    QTest::newRow("left as written") << u"&#X41; &foo; &#6a;"_s << u"&#X41; &foo; &#6a;"_s;
    // Hex 110000 is one past the last Unicode code point, 10FFFF, and the decimal number does not
    // fit in 32 bits. Both must be refused without wrapping round to some valid character.
    QTest::newRow("outside unicode") << u"&#x110000;&#99999999999;"_s << u"&#x110000;&#99999999999;"_s;
    QTest::newRow("named") << u"&ldquo;Ya&rsquo;&hellip;&rdquo; &amp; &Ocirc;"_s << u"\u201CYa\u2019\u2026\u201D & \u00D4"_s;
    // Tags are removed before references are decoded. The other way round, the decoded <b> would
    // be taken for a tag and lost.
    QTest::newRow("tag written as references stays") << u"&lt;b&gt;x"_s << u"<b>x"_s;
    QTest::newRow("nbsp trimmed at line end only") << u"a&nbsp;b&nbsp;<br>c"_s << u"a\u00A0b\nc"_s;
    QTest::newRow("unclosed tag stays") << u"a < b"_s << u"a < b"_s;
}

void TestContentCommon::htmlToPlain()
{
    QFETCH(QString, text);
    QFETCH(QString, plain);
    QCOMPARE(htmlToPlainText(text), plain);
}

// Route arguments arrive as loose variants, so each case checks what from() does with a value that
// is absent, of another type or only partly filled.
void TestContentCommon::detailArguments()
{
    const DuaDetailArgs none = DuaDetailArgs::from(QVariant());
    QVERIFY(none.title.isEmpty() && none.duas.isEmpty());
    const DuaDetailArgs map = DuaDetailArgs::from(QVariantMap{{u"title"_s, 7}, {u"duas"_s, QVariantList{QVariantMap{}}}});
    QCOMPARE(map.title, u"7"_s);
    QCOMPARE(map.duas.size(), 1);

    const QVariantMap row{{u"kalma_id"_s, 3}, {u"kalma_title"_s, u"Third Kalima"_s}};
    const KalimaDetailArgs onlyRow = KalimaDetailArgs::from(QVariantMap{{u"kalima"_s, row}});
    // The index falls back to 1 and is not taken from the row's kalma_id, which is 3 here. The
    // title, in contrast, does come from the row when none is passed.
    QCOMPARE(onlyRow.kalimaIndex, 1);
    QCOMPARE(onlyRow.title, u"Third Kalima"_s);
    // The fraction is cut off, not rounded: 2.9 gives 2, where rounding would give 3.
    QCOMPARE(KalimaDetailArgs::from(QVariantMap{{u"kalimaIndex"_s, 2.9}}).kalimaIndex, 2);
    // An argument that is not a map counts as no arguments at all and yields the defaults.
    const KalimaDetailArgs empty = KalimaDetailArgs::from(u"x"_s);
    QVERIFY(empty.kalima.isEmpty() && empty.title.isEmpty());
    QCOMPARE(empty.kalimaIndex, 1);
}

void TestContentCommon::folding_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("found");
    QTest::newRow("duha") << u"Ḍuḥā (Morning)"_s << u"duha"_s << true;
    QTest::newRow("upper query") << u"Ṣalāt"_s << u"SALAT"_s << true;
    QTest::newRow("z with dot") << u"Ẓuhr"_s << u"zuhr"_s << true;
    QTest::newRow("no match") << u"Parents"_s << u"duha"_s << false;
    // Query and title are folded alike: É becomes e, which then matches the capital E of Eltern.
    // Folding the title alone would find nothing.
    QTest::newRow("marks in the query fold too") << u"Eltern"_s << u"É"_s << true;
}

void TestContentCommon::folding()
{
    QFETCH(QString, title);
    QFETCH(QString, query);
    QFETCH(bool, found);
    // With a single entry in the list the result size is 1 or 0, which stands directly for found
    // or not found.
    const QVariantList all{QVariantMap{{u"id"_s, 1}, {u"title"_s, title}}};
    QCOMPARE(DuaScreenState::filter(all, query).size(), found ? 1 : 0);
    // An empty query filters nothing, which is what brings the full list back when a search is
    // cleared.
    QCOMPARE(DuaScreenState::filter(all, QString()).size(), 1);
    // A code point outside the basic plane passes through whole.
    QCOMPARE(DuaScreenState::_stripDiacritics(u"ā\U0001F319ḥ"_s), u"a\U0001F319h"_s);
}

void TestContentCommon::styleFollowsLanguageAndTheme()
{
    // The factor is 1.172 plus two points as a share of the size: for 17 that is 1.172 + 0.1176,
    // about 1.29. Smaller text thus gets relatively more room.
    QCOMPARE(ContentStyle::lineHeight(17), 1.172 + 2.0 / 17);
    QCOMPARE(ContentStyle::lineHeight(), ContentStyle::lineHeight(17));
    // The tolerance of 0.002 allows for alpha being rounded to 8 bits: 0.05 * 255 = 12.75 becomes
    // 13, or 0.051, and 0.15 becomes 38 / 255, or 0.149.
    QVERIFY(qAbs(ContentStyle::cardFill(QColor(Qt::red)).alphaF() - 0.05f) < 0.002f);
    QVERIFY(qAbs(ContentStyle::cardBorder(QColor(Qt::red)).alphaF() - 0.15f) < 0.002f);

    // Listener and spy must exist before the language changes, because both count from the moment
    // they are made.
    ContentListener listener;
    QSignalSpy align(&ContentStyle::instance(), &ContentStyle::langAlignChanged);
    QCOMPARE(ContentStyle::instance().langAlign(), int(Qt::AlignLeft));
    L10n::instance().setLanguage(u"ur"_s);
    QCOMPARE(ContentStyle::instance().langAlign(), int(Qt::AlignRight));
    QCOMPARE(align.count(), 1);
    QCOMPARE(listener.generation(), 1);
    // The new theme must differ from the one in use, whichever that is; setting the same name
    // again would be no change to count.
    const QString other = Prefs::instance().themeColorName() == u"ThemeColor5"_s ? u"ThemeColor6"_s : u"ThemeColor5"_s;
    Prefs::instance().setThemeColorName(other);
    QCOMPARE(listener.generation(), 2);

    // ContentListenable makes its content again on such a change.
    QQuickView view;
    view.engine()->addImportPath(u"qrc:/qt/qml"_s);
    QQmlComponent component(view.engine());
    // The probe's address lies inside the module's folder, so names resolve as they do for the
    // module's own QML files.
    component.setData("import QtQuick\nimport Sumavel\nItem { ContentListenable { builder: Component { Item {} } } }",
                      QUrl(u"qrc:/qt/qml/Sumavel/probe.qml"_s));
    std::unique_ptr<QObject> root(component.create());
    QVERIFY2(root, qPrintable(component.errorString()));
    auto *loader = root->findChild<QQuickItem *>(u"contentListenable"_s);
    QVERIFY(loader);
    // A QPointer turns null when the first item is deleted. The later comparison then holds even
    // if the new item happens to get the old address, which a plain pointer could not tell apart.
    QPointer<QObject> first = loader->property("item").value<QObject *>();
    QVERIFY(first);
    // German, because Urdu is still set from above and the switch has to be a real change.
    L10n::instance().setLanguage(u"de"_s);
    QObject *second = loader->property("item").value<QObject *>();
    QVERIFY(second && second != first.data());
}

// The whole frame is pinned, blanks included: a newline, the translated name, a blank line, the
// greeting, the tag line and the link.
void TestContentCommon::sharedWishFramesTheGreeting()
{
    const QString text = RamadanWishesState::sharedText(u"Peace"_s);
    QVERIFY(text.startsWith(u"\n"_s + L10n::instance().tr(u"Velquor"_s) + u" \n\nPeace"_s));
    QVERIFY(text.endsWith(u"Peace\n#Velquor \n"_s + QString::fromUtf8(BuildSettings::storeShortLink)));
    // Numbers and truth values in the list become text, and the surplus commas are accepted, as in
    // the other content readers.
    QCOMPARE(RamadanWishesState::parseWishes(u"{\"Wishes\": [\"a\", 12, true,],}"_s),
             (QStringList{u"a"_s, u"12"_s, u"true"_s}));
    // A missing list is an error and not an empty page. The macro also accepts classes derived
    // from std::runtime_error.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, RamadanWishesState::parseWishes(u"{\"Wish\": []}"_s));
}

void TestContentCommon::shippedSupplications()
{
    // Every shipped language loads; the first English card is 2:201 as the
    // shipped translation of the Quran has it.
    for (const QString &code : {u"en"_s, u"de"_s, u"fr"_s, u"ur"_s, u"bn-BD"_s}) {
        const auto text = ContentAssets::readText(u"data/dua_"_s + code + u".json"_s);
        // QVERIFY2 leaves the slot on failure, so the text is not dereferenced when a file could
        // not be read, and the message names the language.
        QVERIFY2(text, qPrintable(code));
        const QVariantList categories = DuaScreenState::parseCategories(*text);
        QVERIFY2(categories.size() >= 10, qPrintable(code));
        for (const QVariant &category : categories)
            QVERIFY(!category.toMap().value(u"duas"_s).toList().isEmpty());
    }
    // Dereferenced without a check, since the loop above has already read this same file and would
    // have ended the slot otherwise.
    const QVariantList english = DuaScreenState::parseCategories(*ContentAssets::readText(u"data/dua_en.json"_s));
    const QVariantMap first = english.first().toMap().value(u"duas"_s).toList().first().toMap();
    QFile chapter(u":/assets/quran/en_translation_2.json"_s);
    QVERIFY(chapter.open(QIODevice::ReadOnly));
    const QString verse = QJsonDocument::fromJson(chapter.readAll()).object().value(u"verse"_s).toObject()
                              .value(u"verse_201"_s).toString();
    QVERIFY(!verse.isEmpty());
    // The card must repeat the verse word for word with its reference added, so a change to that
    // verse in either file has to be made in the other too.
    QCOMPARE(first.value(u"meaning"_s).toString(), verse + u" (2:201)"_s);
    // The Sunnah supplications: 17, six of them transliterations.
    const QVariantList sunnah = english.last().toMap().value(u"duas"_s).toList();
    QCOMPARE(sunnah.size(), 17);
    // An entry with an empty meaning is counted as a transliteration.
    int transliterated = 0;
    for (const QVariant &dua : sunnah) {
        const QVariantMap m = dua.toMap();
        QVERIFY(!m.value(u"arabic"_s).toString().isEmpty());
        transliterated += m.value(u"meaning"_s).toString().isEmpty() ? 1 : 0;
    }
    QCOMPARE(transliterated, 6);
}

void TestContentCommon::shippedNamesAndWishes()
{
    const QList<PlistDict> names = parsePlistArrayOfDicts(*ContentAssets::readText(u"data/allahNames.plist"_s));
    QCOMPARE(names.size(), 99);
    // Sets drop duplicates, so a size of 99 shows that no title and no Arabic name occurs twice.
    QSet<QString> titles, arabic;
    for (const PlistDict &name : names) {
        titles.insert(plistValue(name, u"title"_s));
        arabic.insert(plistValue(name, u"arabic"_s));
        QVERIFY(!plistValue(name, u"meaning"_s).isEmpty());
    }
    QCOMPARE(titles.size(), 99);
    QCOMPARE(arabic.size(), 99);
    // The dashboard reads the greetings with a strict JSON reader.
    QFile wishes(u":/assets/data/Wishes.json"_s);
    QVERIFY(wishes.open(QIODevice::ReadOnly));
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(wishes.readAll(), &error);
    // QJsonDocument refuses a trailing comma that lenientJsonDecode would accept. An edit that
    // still works on the greetings page can therefore fail here.
    QCOMPARE(error.error, QJsonParseError::NoError);
    QVERIFY(doc.object().value(u"Wishes"_s).toArray().size() >= 10);
}

SUMAVEL_TEST_MAIN(TestContentCommon)
#include "tst_content_common.moc"
