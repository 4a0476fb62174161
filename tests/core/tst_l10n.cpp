/*
 * Checks the L10n singleton and its JSON translation tables against the application's own sources,
 * against device locales and through QML. The helpers at the top gather keys: source files are
 * stripped of comments, searched for literal tr() and localized() calls and unescaped, and the
 * result is joined with the keys built at run time before it is held against the tables. Other
 * tests drive L10n::instance() through init() and setLanguage() and look at code, texts, stored
 * preference and change signal. The singleton keeps its language from one test to the next, so a
 * test that depends on a language sets it first, while preferences and default locale are renewed
 * around each run.
 */
#include "fakes/test_main.h"
#include "core/l10n.h"
#include "core/localized.h"
#include "core/prefs.h"
#include "fakes/test_support.h"

#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QDirIterator>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// The preference under which L10n stores the language code. The tests write, read and remove it
// directly, so it has to match the key L10n itself uses.
const QString kLanguageKey = QStringLiteral("currentLanguageKey");

// Keys the application builds at run time, so a scan of literal tr() calls
// cannot see them: prayer names lower-cased, tab labels, the language names,
// the seeded tasbih titles and the option keys of the settings choice lists.
QStringList runtimeKeys()
{
    QStringList keys = {
        "fajr", "sunrise", "dhuhr", "asr", "sunset", "maghrib", "isha",
        "dashboard", "islamic_tools", "quran", "settings",
        "Kalima e Shahadat", "Ar Rahman", "Never",
        "days", "hours", "mins", "secs",
        "change_theme_color", "change_language", "calendar_settings", "prayer_time_settings",
        "manage_notification", "mosque_setting",
        "calculation_methods", "juristic_methods", "adjusting_methods_higher_latitudes", "time_formats",
        "daylight_saving_time",
        "ithna_ashari", "university_of_islamic_sciences_Karachi", "islamic_society_of_north_america_(ISNA)",
        "muslim_world_league_(MWL)", "umm_al_qura_makkah", "egyptian_general_authority_of_survey",
        "institute_of_geophysics_university_of_tehran", "custom_setting",
        "shafii_(Standard)", "hanafi",
        "middle_of_the_night", "1/7_of_the_night", "angle_based_method",
        "24_hour_format", "12_hour_format", "12_hour_format_with_no_suffix", "floating_point_number",
        "auto", "-1 hour", "+1 hour",
        "-2 days", "-1 day", "0 day", "1 day", "2 days",
    };
    // Taken from L10n rather than listed here, so a language added to the application is at once
    // demanded as a key of the tables.
    keys += L10n::displayNames();
    return keys;
}

// Texts the application shows in English in every language (the intro pages,
// untranslated notices); only the English table carries them.
const QStringList &englishOnlyKeys()
{
    // The list works in both directions: everyUsedKeyIsInTheEnglishTable excuses the other tables
    // from carrying these keys, and everyTableLoadsAndIsTranslated fails if one of them does.
    // Translating such a text therefore means taking it out of this list and adding it to the
    // other tables together.
    static const QStringList keys = {
        "Prayer Timing",
        "Stay on track with accurate prayer timings, tailored to your location.",
        "Ramadan Timing",
        "Access daily Sehri and Iftar schedules to make your Ramadan fasting easier",
        "Quran/AI Quran Chat",
        "Explore the Quran and get answers to your questions with AI-powered assistance",
        "Color Theme Selection",
        "Customize your app experience with beautiful and soothing color themes",
        "Find the Qibla direction with precision, no matter where you are",
        "Tasbih Counter",
        "Count your prayers effortlessly with our user-friendly Tasbih Counter",
        "Start",
        "Prayer Times",
        "Please open the app to receive regular prayer times notifications",
        "Read today's verse from the Quran",
        "Please open the app to receive regular quran notifications",
        "No Location",
        "Please enabled location for accurate qibla direction.",
    };
    return keys;
}

// Turns the raw characters between the quotes of a source literal into the text the program sees
// at run time. The tables are keyed by that text, so without this step a key containing an escape
// would be reported missing.
QString unescape(const QString &text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        // A backslash in the last position has nothing to escape and is kept as it stands, which
        // also keeps the read of the next character inside the string.
        if (ch != QLatin1Char('\\') || i + 1 == text.size()) {
            out += ch;
            continue;
        }
        // Moves past the backslash, so the escaped character is consumed here and not looked at
        // again. This is what makes a doubled backslash give one backslash instead of starting a
        // second escape.
        const QChar next = text.at(++i);
        if (next == QLatin1Char('n'))
            out += QLatin1Char('\n');
        else if (next == QLatin1Char('t'))
            out += QLatin1Char('\t');
        else if (next == QLatin1Char('u') && i + 4 < text.size()) {
            bool ok = false;
            const ushort code = text.mid(i + 1, 4).toUShort(&ok, 16);
            out += ok ? QChar(code) : next;
            if (ok)
                i += 4;
        } else
            out += next; // \" \' \\ and anything else stand for themselves
    }
    return out;
}

// The text with its // and /* */ comments blanked out (newlines kept), so
// that examples in comments are not taken for keys; quotes are respected.
QString withoutComments(const QString &text)
{
    // Works on a copy of the same length and overwrites in place, so a blanked comment leaves
    // spaces and text on either side of it is not joined into something that looks like a call.
    QString out = text;
    QChar quote;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QChar ch = out.at(i);
        const QChar next = i + 1 < out.size() ? out.at(i + 1) : QChar();
        if (!quote.isNull()) {
            // Skips the escaped character as well, so that \" inside a literal does not end it. A
            // line end closes the literal too, which limits the effect of a lone apostrophe to the
            // rest of its line.
            if (ch == QLatin1Char('\\'))
                ++i;
            else if (ch == quote || ch == QLatin1Char('\n'))
                quote = QChar();
            continue;
        }
        if (ch == QLatin1Char('"') || ch == QLatin1Char('\'') || ch == QLatin1Char('`')) {
            quote = ch;
        } else if (ch == QLatin1Char('/') && next == QLatin1Char('/')) {
            // Stops on the newline without blanking it; the outer loop then steps over it.
            while (i < out.size() && out.at(i) != QLatin1Char('\n'))
                out[i++] = QLatin1Char(' ');
        } else if (ch == QLatin1Char('/') && next == QLatin1Char('*')) {
            const qsizetype end = out.indexOf(QLatin1String("*/"), i + 2);
            const qsizetype stop = end < 0 ? out.size() : end + 2;
            for (; i < stop; ++i) {
                if (out.at(i) != QLatin1Char('\n'))
                    out[i] = QLatin1Char(' ');
            }
            // The inner loop ends one past the comment and the outer loop adds one more. With a
            // comment at 4 to 9, i leaves the loop as 10, goes back to 9 and comes round as 10, so
            // the character right after the comment is still examined.
            --i;
        }
    }
    return out;
}

// Literal keys of every L10n tr() call in the application's C++ and QML:
// L10n.tr("..."), L10n::instance().tr(QStringLiteral("...")), l10n.tr(u"..."_s) ...
QMap<QString, QStringList> scanSourceKeys(const QString &root)
{
    // The call, an optional string wrapper, then a double- or single-quoted literal.
    static const QRegularExpression call(QStringLiteral(
        "(?:\\.|->|::)\\s*(?:tr|localized)\\s*\\(\\s*(?:QStringLiteral\\s*\\(\\s*|QLatin1String(?:View)?\\s*\\(\\s*|QString::fromUtf8\\s*\\(\\s*)?u?(?:\"((?:[^\"\\\\\\n]|\\\\.)*)\"|'((?:[^'\\\\\\n]|\\\\.)*)')"));
    // Compared with the first path component below the root, so a directory called tests deeper in
    // the tree is still scanned. Names that begin with build, such as build-debug, are left out by
    // the prefix test further down.
    static const QStringList skipped = {"tests", "build", ".git", "node_modules", "bench"};
    QMap<QString, QStringList> keys; // key -> files using it
    QDirIterator it(root, {"*.cpp", "*.h", "*.qml", "*.js"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = QDir(root).relativeFilePath(path);
        const QString top = relative.section(QLatin1Char('/'), 0, 0);
        if (skipped.contains(top) || top.startsWith(QLatin1String("build")))
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // Comments go before the search, otherwise an example call in a comment would be demanded
        // as a key from the tables.
        const QString text = withoutComments(QString::fromUtf8(file.readAll()));
        // The pattern wants a dot, an arrow or a double colon before the name, so an unqualified
        // tr("...") is not collected. A call whose argument is a variable does not match either;
        // keys passed that way belong in runtimeKeys().
        for (auto match = call.globalMatch(text); match.hasNext();) {
            const auto m = match.next();
            // One of the two groups takes part in a match: the first for double quotes, the second
            // for single quotes as QML and JavaScript allow. The group that took no part is null,
            // which tells them apart.
            const QString raw = m.captured(1).isNull() ? m.captured(2) : m.captured(1);
            // A file is appended once per call, so one that uses a key twice shows up twice in the
            // failure message.
            keys[unescape(raw)].append(relative);
        }
    }
    return keys;
}

} // namespace

// Qt Test calls initTestCase() once at the start, and init() and cleanup() around each test run,
// where a test with a _data slot counts one run per row. The L10n singleton outlives these runs;
// the fixture renews the preferences and the default locale but not the language held in memory.
class TestL10n : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void everyUsedKeyIsInTheEnglishTable();
    void everyTableLoadsAndIsTranslated_data();
    void everyTableLoadsAndIsTranslated();

    void deviceLanguageChoosesTheStartLanguage_data();
    void deviceLanguageChoosesTheStartLanguage();
    void chosenLanguageIsStoredAtOnce();
    void storedCodeOutsideTheListFallsBackToEnglish();
    void setLanguageRules();
    void setLanguageOfTheCurrentCodeNotifiesNobody();
    void fallbacks();
    void everyLanguageHasItsIndexNameAndDirection_data();
    void everyLanguageHasItsIndexNameAndDirection();
    void naturalDirection_data();
    void naturalDirection();
    void malformedTableIsEmpty_data();
    void malformedTableIsEmpty();
    void qmlSeesTheSameInstance();

private:
    // Holds the preferences of the current run. It exists between init() and cleanup() and is
    // empty outside them, so initTestCase() cannot use it.
    std::unique_ptr<TestDataDir> m_data;
    // The default locale found at the start. It is process-wide and several tests change it, so
    // cleanup() puts it back even after a failed check.
    QLocale m_savedLocale;
    void isolatedSetsApartOppositeRuns_data();
    void isolatedSetsApartOppositeRuns();
};

void TestL10n::initTestCase()
{
    // Before L10n::init has run every key comes back as it is.
    QCOMPARE(L10n::instance().tr(QStringLiteral("settings")), QStringLiteral("settings"));
    // The code is already "en" although no table has been loaded. These two checks hold just as
    // long as nothing earlier in the process has called init() or setLanguage() on the singleton.
    QCOMPARE(L10n::instance().currentCode(), QStringLiteral("en"));
    m_savedLocale = QLocale();
}

void TestL10n::init()
{
    // A fresh store for each run. A language code left over from the previous row would win over
    // the device locale and spoil the tests that expect the locale to decide.
    m_data = std::make_unique<TestDataDir>();
}

void TestL10n::cleanup()
{
    QLocale::setDefault(m_savedLocale);
    m_data.reset();
}

void TestL10n::everyUsedKeyIsInTheEnglishTable()
{
    const QString root = sourceDir();
    // Guards against a wrong root: a scan of a directory without sources finds no calls, and the
    // comparison below would then pass with little more than the run-time keys checked.
    QVERIFY2(QFileInfo::exists(root + QStringLiteral("/core/l10n.h")), qPrintable(root));
    const QMap<QString, QStringList> scanned = scanSourceKeys(root);
    QStringList used = scanned.keys();
    for (const QString &key : runtimeKeys()) {
        // A key can be both written as a literal and listed as built at run time. Adding it once
        // keeps it from being reported twice.
        if (!used.contains(key))
            used.append(key);
    }
    qInfo().noquote() << "tr keys in the sources:" << scanned.size() << "- built at run time:" << runtimeKeys().size();

    const QHash<QString, QString> english = L10n::load(QStringLiteral("en"));
    QStringList missing;
    for (const QString &key : std::as_const(used)) {
        // The failure text names the files that use the key; a key the scan did not find falls
        // back to the words "built at run time".
        if (!english.contains(key))
            missing << QStringLiteral("\"%1\" (%2)").arg(key, scanned.value(key, {"built at run time"}).join(", "));
    }
    QVERIFY2(missing.isEmpty(), qPrintable("keys missing from the English table: " + missing.join("; ")));

    // Every other table translates every key but the texts shown in English
    // everywhere: a key it lacks would show English in the middle of its language.
    QStringList lacking;
    for (const QString &code : L10n::codes()) {
        if (code == QLatin1String("en"))
            continue;
        const QHash<QString, QString> table = L10n::load(code);
        QStringList absent;
        for (const QString &key : std::as_const(used)) {
            // "Start" missing from the French table is accepted because it is in
            // englishOnlyKeys(), whereas "settings" missing from it is reported. The gaps are
            // gathered over the languages first, so one failure shows them together instead of
            // stopping at the first.
            if (!table.contains(key) && !englishOnlyKeys().contains(key))
                absent << QStringLiteral("\"%1\" (%2)").arg(key, scanned.value(key, {"built at run time"}).join(", "));
        }
        if (!absent.isEmpty())
            lacking << code + QStringLiteral(" lacks ") + absent.join(", ");
    }
    QVERIFY2(lacking.isEmpty(), qPrintable(lacking.join("; ")));
}

void TestL10n::everyTableLoadsAndIsTranslated_data()
{
    QTest::addColumn<QString>("code");
    for (const QString &code : L10n::codes())
        QTest::newRow(qPrintable(code)) << code;
}

void TestL10n::everyTableLoadsAndIsTranslated()
{
    QFETCH(QString, code);
    const QHash<QString, QString> english = L10n::load(QStringLiteral("en"));
    const QHash<QString, QString> table = L10n::load(code);
    QVERIFY(!table.isEmpty());

    // Counts the texts that equal the English ones, as a measure of whether the table was really
    // translated.
    int same = 0;
    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        // A key English lacks is never looked up: a misspelt key.
        QVERIFY2(english.contains(it.key()), qPrintable(code + ": unknown key \"" + it.key() + "\""));
        QVERIFY2(!it.value().trimmed().isEmpty(), qPrintable(code + ": empty text for \"" + it.key() + "\""));
        if (it.value() == english.value(it.key()))
            ++same;
    }
    // English is excluded since it would match itself completely. For the others fewer than a
    // quarter may be equal: of 200 texts 49 pass (196 < 200) and 50 fail (200 is not less than
    // 200).
    if (code != QLatin1String("en")) {
        // Names, units and brand names may stay as they are; a copied table does not pass.
        QVERIFY2(same * 4 < table.size(), qPrintable(QStringLiteral("%1: %2 of %3 texts are the English ones")
                                                          .arg(code).arg(same).arg(table.size())));
        for (const QString &key : englishOnlyKeys())
            QVERIFY2(!table.contains(key), qPrintable(code + ": translates an English-only text: " + key));
    }
}

void TestL10n::deviceLanguageChoosesTheStartLanguage_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("code");
    QTest::newRow("French") << "fr_FR" << "fr";
    QTest::newRow("French of Canada") << "fr_CA" << "fr";
    QTest::newRow("German") << "de_DE" << "de";
    QTest::newRow("Arabic") << "ar_EG" << "ar";
    QTest::newRow("Urdu") << "ur_PK" << "ur";
    QTest::newRow("Indonesian") << "id_ID" << "id";
    QTest::newRow("Indonesian, old code") << "in_ID" << "id";
    QTest::newRow("Turkish") << "tr_TR" << "tr";
    QTest::newRow("Japanese") << "ja_JP" << "ja";
    // The list has pt-PT, bn-BD, zh-Hans and zh-Hant, yet these devices start in English. Codes
    // with a region or script part are expected to be reached by the user's choice, not through
    // the device language, even for pt_PT itself.
    QTest::newRow("Portuguese") << "pt_PT" << "en";
    QTest::newRow("Portuguese of Brazil") << "pt_BR" << "en";
    QTest::newRow("Bengali") << "bn_BD" << "en";
    QTest::newRow("Chinese") << "zh_CN" << "en";
    QTest::newRow("Chinese of Taiwan") << "zh_TW" << "en";
    QTest::newRow("Hebrew") << "he_IL" << "en";
    QTest::newRow("Hebrew, old code") << "iw_IL" << "en";
    QTest::newRow("Swahili") << "sw_KE" << "en";
    QTest::newRow("C locale") << "C" << "en";
}

void TestL10n::deviceLanguageChoosesTheStartLanguage()
{
    QFETCH(QString, locale);
    QFETCH(QString, code);
    // Has to come before init(), which turns to the default locale when the preferences hold no
    // language.
    QLocale::setDefault(QLocale(locale));
    L10n &l10n = L10n::instance();
    l10n.init();
    QCOMPARE(l10n.currentCode(), code);
    // The language derived from the device is written back by init(), not merely used;
    // chosenLanguageIsStoredAtOnce builds on this.
    QCOMPARE(Prefs::instance().getString(kLanguageKey), std::optional<QString>(code));
    QCOMPARE(l10n.tr(QStringLiteral("settings")), L10n::load(code).value(QStringLiteral("settings")));
}

void TestL10n::chosenLanguageIsStoredAtOnce()
{
    // Hebrew has no table, so the choice is the fallback "en". The test shows that a fallback is
    // stored like a real match.
    QLocale::setDefault(QLocale(QStringLiteral("he_IL")));
    L10n::instance().init();
    QCOMPARE(L10n::instance().currentCode(), QStringLiteral("en"));
    m_data->reopenPrefs(); // a new launch reads what was stored

    // The device language changes later; the application keeps its language.
    QLocale::setDefault(QLocale(QStringLiteral("fr_FR")));
    // French has a table, so staying with "en" here proves that the stored code was read and the
    // device language was not asked again.
    L10n::instance().init();
    QCOMPARE(L10n::instance().currentCode(), QStringLiteral("en"));

    // A stored code wins over the device language.
    Prefs::instance().setString(kLanguageKey, QStringLiteral("ja"));
    L10n::instance().init();
    QCOMPARE(L10n::instance().currentCode(), QStringLiteral("ja"));
    QCOMPARE(L10n::instance().tr(QStringLiteral("settings")), QStringLiteral("設定"));
}

// A stored code is taken as it is and not checked against the list. The code stays fr-FR while its
// index is -1, and name, direction and texts are those of English; the closely related French
// table is not tried.
void TestL10n::storedCodeOutsideTheListFallsBackToEnglish()
{
    Prefs::instance().setString(kLanguageKey, QStringLiteral("fr-FR"));
    // Has to be registered before init() logs the warning. Qt Test also fails the run if the
    // announced message does not come, so this checks that the warning is given.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^L10n: no table at")));
    L10n &l10n = L10n::instance();
    l10n.init();
    QCOMPARE(l10n.currentCode(), QStringLiteral("fr-FR"));
    QCOMPARE(l10n.currentIndex(), -1);
    QCOMPARE(l10n.currentName(), QStringLiteral("English"));
    QVERIFY(!l10n.isRTL());
    QCOMPARE(l10n.tr(QStringLiteral("settings")), QStringLiteral("Settings"));
    // The stored value is left as it was.
    QCOMPARE(Prefs::instance().getString(kLanguageKey), std::optional<QString>(QStringLiteral("fr-FR")));
}

void TestL10n::setLanguageRules()
{
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    L10n &l10n = L10n::instance();
    l10n.init();
    // Created after init(), so that the counts below start with the setLanguage() calls.
    QSignalSpy spy(&l10n, &L10n::languageChanged);

    // A code with a region that is not in the list is ignored.
    for (const QString &code : {QStringLiteral("fr-FR"), QStringLiteral("fr_FR"), QStringLiteral("pt"),
                                QStringLiteral("zh"), QStringLiteral(""), QStringLiteral("EN")}) {
        // The match is exact: "EN" differs in case, "pt" and "zh" are mere beginnings of listed
        // codes, and "fr-FR" extends one. None of them may change the language, the stored value
        // or emit the signal.
        l10n.setLanguage(code);
        QCOMPARE(l10n.currentCode(), QStringLiteral("en"));
    }
    QCOMPARE(spy.count(), 0);
    QCOMPARE(Prefs::instance().getString(kLanguageKey), std::optional<QString>(QStringLiteral("en")));

    l10n.setLanguage(QStringLiteral("ur"));
    QCOMPARE(spy.count(), 1);
    // The signal carries the new code as its first argument.
    QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("ur"));
    QCOMPARE(Prefs::instance().getString(kLanguageKey), std::optional<QString>(QStringLiteral("ur")));
    QVERIFY(l10n.isRTL());
    QCOMPARE(l10n.tr(QStringLiteral("fajr")), QStringLiteral("فجر"));
    QCOMPARE(l10n.currentName(), QStringLiteral("اردو"));

    l10n.setLanguage(QStringLiteral("pt-PT"));
    // The spy keeps counting, so 2 means one more signal after the one for Urdu.
    QCOMPARE(spy.count(), 2);
    QVERIFY(!l10n.isRTL());
    QCOMPARE(l10n.tr(QStringLiteral("settings")), QStringLiteral("Definições"));
}

void TestL10n::setLanguageOfTheCurrentCodeNotifiesNobody()
{
    L10n &l10n = L10n::instance();
    // Brings the singleton to German before the spy exists, whatever language an earlier test left
    // behind.
    l10n.setLanguage(QStringLiteral("de"));
    QSignalSpy spy(&l10n, &L10n::languageChanged);
    // With the stored value gone, finding it again below can only come from the second
    // setLanguage() call.
    Prefs::instance().remove(kLanguageKey);
    l10n.setLanguage(QStringLiteral("de"));
    QCOMPARE(spy.count(), 0);
    // It is still stored, as the language wheel's "done" expects.
    QCOMPARE(Prefs::instance().getString(kLanguageKey), std::optional<QString>(QStringLiteral("de")));
    QCOMPARE(l10n.tr(QStringLiteral("settings")), QStringLiteral("Einstellungen"));
}

void TestL10n::fallbacks()
{
    L10n &l10n = L10n::instance();
    // The code is stored first and init() then reads it, so the device locale has no part in this
    // test.
    Prefs::instance().setString(kLanguageKey, QStringLiteral("fr"));
    l10n.init();
    QCOMPARE(l10n.tr(QStringLiteral("Now")), QStringLiteral("Maintenant"));
    // Missing from the French table, present in the English one.
    QVERIFY(!L10n::load(QStringLiteral("fr")).contains(QStringLiteral("Start")));
    QCOMPARE(l10n.tr(QStringLiteral("Start")), QStringLiteral("Start"));
    QCOMPARE(l10n.tr(QStringLiteral("dashboard")), QStringLiteral("Aujourd’hui"));
    // Missing from both: the key itself.
    QCOMPARE(l10n.tr(QStringLiteral("no_such_key")), QStringLiteral("no_such_key"));
    // Localized is the same lookup.
    QCOMPARE(Localized::localized(QStringLiteral("Now")), QStringLiteral("Maintenant"));
    QCOMPARE(Localized::localized(QStringLiteral("Start")), QStringLiteral("Start"));
    QCOMPARE(Localized::localized(QStringLiteral("no_such_key")), QStringLiteral("no_such_key"));
    QCOMPARE(l10n.tr(QString()), QString());
    // sb has no English fallback.
    QCOMPARE(l10n.sb(QStringLiteral("map"), QStringLiteral("title"), QStringLiteral("x"), QStringLiteral("fallback")),
             QStringLiteral("fallback"));
}

void TestL10n::everyLanguageHasItsIndexNameAndDirection_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("rtl");
    // The order matters: the position in this list is the index checked for each row. A language
    // inserted in the middle shifts the indexes after it, and the names below and the number 19
    // have to be changed along with it.
    const QStringList expected = {
        "ar", "bn-BD", "zh-Hans", "zh-Hant", "nl", "en", "fr", "de", "hi", "id",
        "it", "ja", "ko", "pt-PT", "ru", "es", "th", "tr", "ur",
    };
    QCOMPARE(L10n::codes(), expected);
    QCOMPARE(L10n::displayNames().size(), 19);
    // The names as they are stored; each table gives its own name its proper form.
    const QStringList names = {
        "العربية", "বাংলা", "简体中文", "繁體中文", "Nederlands", "English", "français", "Deutsch", "हिंदी",
        "Bahasa Indonesia", "italiano", "日本語", "한국어", "Português", "русский", "español", "ไทย", "Türkçe", "اردو",
    };
    // Pairs the two lists by position, for example 0 with "ar" and its Arabic name. Arabic and
    // Urdu are the two rows marked right to left.
    for (int i = 0; i < expected.size(); ++i)
        QTest::newRow(qPrintable(expected.at(i))) << expected.at(i) << i << names.at(i)
                                                  << (expected.at(i) == "ar" || expected.at(i) == "ur");
}

void TestL10n::everyLanguageHasItsIndexNameAndDirection()
{
    QFETCH(QString, code);
    QFETCH(int, index);
    QFETCH(QString, name);
    QFETCH(bool, rtl);
    L10n &l10n = L10n::instance();
    l10n.setLanguage(code);
    QCOMPARE(l10n.currentCode(), code);
    QCOMPARE(l10n.currentIndex(), index);
    QCOMPARE(l10n.currentName(), name);
    QCOMPARE(l10n.isRTL(), rtl);
    // The direction worked out from the letters of the language's own name has to agree with the
    // direction declared for the language.
    QCOMPARE(L10n::naturalDirection(l10n.currentName()), rtl ? Qt::RightToLeft : Qt::LeftToRight);
}

void TestL10n::naturalDirection_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("rtl");
    QTest::newRow("empty") << "" << false;
    // The first character with a strong direction decides. Digits and the colon have none, so
    // "12:30" is passed over and the Arabic letter after it counts; in the row starting with
    // "Fajr" the F decides and the later Arabic changes nothing.
    QTest::newRow("digits then Arabic") << "12:30 الفجر" << true;
    QTest::newRow("Arabic-Indic digits then Arabic") << "١٢ رمضان" << true;
    QTest::newRow("Latin then Arabic") << "Fajr الفجر" << false;
    QTest::newRow("Urdu") << "طلوع آفتاب" << true;
    QTest::newRow("Hebrew") << "שלום" << true;
    QTest::newRow("digits only") << "05:12" << false;
    QTest::newRow("punctuation then Latin") << "(- Ramadan" << false;
    // These letters take two UTF-16 units each. Looking at single QChars would find surrogates
    // without a usable direction, so the text has to be read by code point; the Latin row after it
    // checks that such pairs are not simply taken as right to left.
    QTest::newRow("Adlam, outside the basic plane") << QString::fromUcs4(U"\U0001E900\U0001E901") << true;
    QTest::newRow("Latin outside the basic plane") << QString::fromUcs4(U"\U0001D400") << false;
    QTest::newRow("Thai") << "ไทย" << false;
}

void TestL10n::naturalDirection()
{
    QFETCH(QString, text);
    QFETCH(bool, rtl);
    QCOMPARE(L10n::naturalDirection(text), rtl ? Qt::RightToLeft : Qt::LeftToRight);
}

void TestL10n::malformedTableIsEmpty_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("entries");
    QTest::newRow("valid") << QByteArray("{\"a\": \"A\", \"b\": \"B\"}") << 2;
    QTest::newRow("empty object") << QByteArray("{}") << 0;
    QTest::newRow("not JSON") << QByteArray("{\"a\": \"A\",") << 0;
    QTest::newRow("array") << QByteArray("[\"a\", \"b\"]") << 0;
    // One value that is not a string empties the whole table: the good entry "a" is dropped too,
    // so the expected size is 0 and not 1.
    QTest::newRow("number value") << QByteArray("{\"a\": \"A\", \"b\": 2}") << 0;
    QTest::newRow("object value") << QByteArray("{\"a\": {\"b\": \"c\"}}") << 0;
    QTest::newRow("null value") << QByteArray("{\"a\": null}") << 0;
    QTest::newRow("empty file") << QByteArray() << 0;
    // A marker for the test function, which then leaves the file out instead of writing these
    // characters.
    QTest::newRow("no file") << QByteArray("<none>") << 0;
}

void TestL10n::malformedTableIsEmpty()
{
    QFETCH(QByteArray, content);
    QFETCH(int, entries);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("table.json"));
    // The QFile lives in this block, so it is closed and its content written out before loadFile()
    // opens the path.
    if (content != "<none>") {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    // An empty object is valid and gives no entries without a warning. The other rows with 0
    // entries have to log one, and announcing it makes its absence a failure.
    if (entries == 0 && content != "{}")
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^L10n: ")));
    const QHash<QString, QString> table = L10n::loadFile(path);
    QCOMPARE(table.size(), entries);
    if (entries)
        QCOMPARE(table.value(QStringLiteral("b")), QStringLiteral("B"));
}

void TestL10n::qmlSeesTheSameInstance()
{
    L10n &l10n = L10n::instance();
    // Set before the component is created, so the first values of the bindings are French.
    l10n.setLanguage(QStringLiteral("fr"));
    QQmlEngine engine;
    // Makes the Sumavel module, which is compiled into the resources, findable for the import
    // statement below.
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport Sumavel\nQtObject {\n"
                      "    property string name: L10n.currentName\n"
                      "    property bool rtl: L10n.isRTL\n"
                      "    property int index: L10n.currentIndex\n"
                      "    property string settings: L10n.tr(\"settings\")\n"
                      "    function trOf(key) { return L10n.tr(key) }\n"
                      "    property string localized: Localized.localized(\"settings\")\n"
                      "}\n",
                      QUrl(QStringLiteral("qrc:/tst_l10n.qml")));
    // create() hands the object to the caller, hence the unique_ptr. It is declared after the
    // engine and is therefore destroyed before it. On a QML error it is null and errorString()
    // says why.
    std::unique_ptr<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    QCOMPARE(object->property("name").toString(), QStringLiteral("français"));
    QCOMPARE(object->property("settings").toString(), QStringLiteral("Réglages"));
    QCOMPARE(object->property("localized").toString(), QStringLiteral("Réglages"));

    // The properties follow a change of language; the singleton is the C++ instance.
    l10n.setLanguage(QStringLiteral("ar"));
    QCOMPARE(object->property("name").toString(), QStringLiteral("العربية"));
    QCOMPARE(object->property("rtl").toBool(), true);
    QCOMPARE(object->property("index").toInt(), 0);
    QVariant result;
    // A QML function without type annotations takes and returns QVariant, so both the argument and
    // the result have to be passed in that type for the call to be found.
    QVERIFY(QMetaObject::invokeMethod(object.get(), "trOf", Q_RETURN_ARG(QVariant, result),
                                      Q_ARG(QVariant, QStringLiteral("fajr"))));
    QCOMPARE(result.toString(), QStringLiteral("الفجر"));
    // The engine must not own the singleton: it is destroyed at the end of this test, while
    // L10n::instance() goes on being used.
    QCOMPARE(QQmlEngine::objectOwnership(&l10n), QQmlEngine::CppOwnership);
}

void TestL10n::isolatedSetsApartOppositeRuns_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    const QString fsi(QChar(0x2068)), pdi(QChar(0x2069));
    const QString league = QStringLiteral("\u0631\u0627\u0628\u0637\u0629");
    QTest::newRow("Latin abbreviation in Arabic") << "ar" << league + " (MWL)" << league + " (" + fsi + "MWL" + pdi + ")";
    QTest::newRow("Latin words with a number between") << "ur" << "0 minute " + league
                                                        << "0 " + fsi + "minute" + pdi + " " + league;
    QTest::newRow("one direction is kept") << "ar" << league + " 12" << league + " 12";
    QTest::newRow("Arabic name in English") << "en" << "Surah " + league + " 2" << "Surah " + fsi + league + pdi + " 2";
}

void TestL10n::isolatedSetsApartOppositeRuns()
{
    QFETCH(QString, language);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    L10n::instance().setLanguage(language);
    QCOMPARE(L10n::instance().isolated(text), expected);
}

// The class with Q_OBJECT is declared in a .cpp file, so its generated moc code has to be included
// here, after the class definition.
SUMAVEL_TEST_MAIN(TestL10n)
#include "tst_l10n.moc"
