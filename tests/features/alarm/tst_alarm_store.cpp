// The alarm list in the preference store, the record's fields and texts,
// and the alarm routes' arguments.
#include "fakes/test_main.h"
#include "fakes/fake_clock.h"
#include "fakes/test_support.h"

#include "core/navigation/app_routes.h"
#include "core/prefs.h"
#include "features/alarm/alarm_record.h"
#include "features/alarm/alarm_routes.h"
#include "features/alarm/alarm_store.h"

#include <QJSEngine>
#include <QtTest>

using namespace Qt::StringLiterals;

// Qt Test runs a slot once for each row its namesake _data slot adds, so the tables hold the cases
// and the slots only the checks. Tests that read or write preferences open a TestDataDir first.
// The rest work on values alone, some with a fake clock or a JavaScript engine.
class TestAlarmStore : public QObject
{
    Q_OBJECT
private slots:
    void load_data();
    void load();
    void savedRecordsKeepTheirKeyOrder();
    void alarmTime_data();
    void alarmTime();
    void parseAlarmTime_data();
    void parseAlarmTime();
    void identifiersAndStamps();
    void editorArgument_data();
    void editorArgument();
    void toneListArgument();
};

namespace {
// Compact JSON with the keys in the order AlarmRecord::created writes them.
// savedRecordsKeepTheirKeyOrder() compares saved text with this byte for byte, so an added blank
// or a moved key would fail it.
const QByteArray kRecord =
    R"({"Alarm_create_timestamp":"1700000000","Alarm_Identifier":"New ALARM_Fajr_1700000000","Alarm_last_update_timestamp":"1700000000","Alarm_title":"Fajr","Alarm_isRepeat":true,"Alarm_weekdays":["1","1","1","1","1","1","1"],"AlarmDateTime":"05.03.2026 05:07","AlarmTime":"05:07 AM","Alarm_Sound":"Alarm0","Alarm_status":true})";
}

void TestAlarmStore::load_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QStringList>("identifiers");
    // Only the object between the number 1 and the text "x" counts as a record, so one identifier
    // is expected from three entries.
    QTest::newRow("number, object, text") << QVariant(QString::fromUtf8("[1, " + kRecord + R"(, "x"])"))
                                          << QStringList{u"New ALARM_Fajr_1700000000"_s};
    QTest::newRow("object, not a list") << QVariant(u"{}"_s) << QStringList();
    QTest::newRow("not JSON") << QVariant(u"[{\"a\":"_s) << QStringList();
    QTest::newRow("empty text") << QVariant(u""_s) << QStringList();
    QTest::newRow("not a text") << QVariant(42) << QStringList();
    // An invalid QVariant tells load() to leave the key unset, which is a different case from
    // storing an empty text.
    QTest::newRow("absent") << QVariant() << QStringList();
    // An empty object is still a record, unlike null or a list. Four entries therefore give two
    // identifiers: the number 7 read as the text "7", and an empty one for {}.
    QTest::newRow("nulls and lists skipped") << QVariant(u"[null, [], {\"Alarm_Identifier\": 7}, {}]"_s)
                                             << QStringList{u"7"_s, QString()};
}

void TestAlarmStore::load()
{
    QFETCH(QVariant, stored);
    QFETCH(QStringList, identifiers);
    TestDataDir dir;
    if (stored.isValid())
        Prefs::instance().setValue(u"MyAlarms"_s, stored);
    QStringList got;
    for (const OrderedJsonObject &record : AlarmStore::load())
        got << AlarmRecord::identifier(record);
    QCOMPARE(got, identifiers);
    // Reading never changes what is stored.
    QCOMPARE(Prefs::instance().value(u"MyAlarms"_s), stored);
}

void TestAlarmStore::savedRecordsKeepTheirKeyOrder()
{
    TestDataDir dir;
    // The keys are out of alphabetical order, two of them are no alarm fields, and a null sits
    // inside a nested list. A JSON type that sorts its keys or a save that drops unknown fields
    // would change this text.
    const QByteArray foreign = R"({"z":1,"Alarm_Identifier":"old","a":[{"y":true,"b":null}]})";
    Prefs::instance().setString(u"MyAlarms"_s, QString::fromUtf8("[" + kRecord + "," + foreign + "]"));
    QList<OrderedJsonObject> alarms = AlarmStore::load();
    QCOMPARE(alarms.size(), 2);
    QCOMPARE(alarms[0].keys(), (QStringList{u"Alarm_create_timestamp"_s, u"Alarm_Identifier"_s,
                                            u"Alarm_last_update_timestamp"_s, u"Alarm_title"_s, u"Alarm_isRepeat"_s,
                                            u"Alarm_weekdays"_s, u"AlarmDateTime"_s, u"AlarmTime"_s, u"Alarm_Sound"_s,
                                            u"Alarm_status"_s}));
    AlarmStore::save(alarms);
    // Loading and saving without a change must give back the same bytes, for the foreign record as
    // well.
    QCOMPARE(Prefs::instance().getString(u"MyAlarms"_s), std::optional(QString::fromUtf8("[" + kRecord + "," + foreign + "]")));
    // Deleting one rewrites the rest as they were.
    alarms.removeFirst();
    AlarmStore::save(alarms);
    QCOMPARE(Prefs::instance().getString(u"MyAlarms"_s), std::optional(QString::fromUtf8("[" + foreign + "]")));
    // Survives a new launch.
    dir.reopenPrefs();
    // Reads the list again after the preferences are reopened, so the record has to come from what
    // was stored and not from the list in memory.
    QCOMPARE(AlarmStore::load().first().toJson(), foreign);
}

void TestAlarmStore::alarmTime_data()
{
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("dateTime");
    QTest::newRow("05:07") << QTime(5, 7) << u"05:07 AM"_s << u"05.03.2026 05:07"_s;
    // The hour after midnight is written as 12 AM in the 12-hour text but stays 00 in the date
    // text.
    QTest::newRow("00:30") << QTime(0, 30) << u"12:30 AM"_s << u"05.03.2026 00:30"_s;
    // Noon is the other turn of the 12-hour clock: hour 12 keeps its number and takes PM.
    QTest::newRow("12:00") << QTime(12, 0) << u"12:00 PM"_s << u"05.03.2026 12:00"_s;
    QTest::newRow("23:59") << QTime(23, 59) << u"11:59 PM"_s << u"05.03.2026 23:59"_s;
}

void TestAlarmStore::alarmTime()
{
    QFETCH(QTime, time);
    QFETCH(QString, text);
    QFETCH(QString, dateTime);
    // In a locale with other digits and markers the texts stay the same.
    QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
    QCOMPARE(AlarmRecord::alarmTime(time), text);
    QCOMPARE(AlarmRecord::alarmDateTime(QDateTime(QDate(2026, 3, 5), time)), dateTime);
    // Parsing the text just written must give the same time back, also under the Arabic locale.
    QCOMPARE(AlarmRecord::parseAlarmTime(text), std::optional(time));
    // The default locale belongs to the whole process, so it is put back for the rows and tests
    // that follow.
    QLocale::setDefault(QLocale::c());
}

void TestAlarmStore::parseAlarmTime_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QTime>("time"); // invalid: does not parse
    QTest::newRow("one digit, lower case") << u"7:05 am"_s << QTime(7, 5);
    QTest::newRow("no blank, blanks around") << u"  11:45PM "_s << QTime(23, 45);
    // Hour 12 with AM means hour 0, so 12:00 AM is midnight and not noon.
    QTest::newRow("12 AM") << u"12:00 AM"_s << QTime(0, 0);
    // An hour above 12 is refused even where the marker would agree with it; 13:00 PM is not read
    // as 13:00.
    QTest::newRow("hour 13") << u"13:00 PM"_s << QTime();
    QTest::newRow("hour 0") << u"0:30 AM"_s << QTime();
    QTest::newRow("minute 60") << u"10:60 AM"_s << QTime();
    QTest::newRow("one-digit minute") << u"10:5 AM"_s << QTime();
    QTest::newRow("24-hour") << u"17:30"_s << QTime();
    QTest::newRow("empty") << QString() << QTime();
    // The same time in ASCII digits, 05:07 AM, does parse, so it is the script of the digits that
    // is refused.
    QTest::newRow("Arabic digits") << u"٠٥:٠٧ AM"_s << QTime();
}

void TestAlarmStore::parseAlarmTime()
{
    QFETCH(QString, text);
    QFETCH(QTime, time);
    const std::optional<QTime> parsed = AlarmRecord::parseAlarmTime(text);
    // An invalid QTime in the row stands for "no result", so this compares success with expected
    // success before the value is looked at.
    QCOMPARE(parsed.has_value(), time.isValid());
    if (parsed)
        QCOMPARE(*parsed, time);
}

void TestAlarmStore::identifiersAndStamps()
{
    const AlarmRecord::Values values{u"Fajr"_s, false, {u"1"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"1"_s},
                                     QDateTime(QDate(2026, 3, 5), QTime(5, 7)), u"Alarm4"_s};
    // One stamp in seconds fills both timestamps and the end of the identifier, and one QDateTime
    // gives both AlarmDateTime and AlarmTime. A new record starts with its status true.
    const OrderedJsonObject created = AlarmRecord::created(values, 1700000000);
    QCOMPARE(created.toJson(),
             QByteArray(R"({"Alarm_create_timestamp":"1700000000","Alarm_Identifier":"New ALARM_Fajr_1700000000","Alarm_last_update_timestamp":"1700000000","Alarm_title":"Fajr","Alarm_isRepeat":false,"Alarm_weekdays":["1","0","0","0","0","0","1"],"AlarmDateTime":"05.03.2026 05:07","AlarmTime":"05:07 AM","Alarm_Sound":"Alarm4","Alarm_status":true})"));
    // Editing 100 seconds later keeps the creation stamp but renews the update stamp. The
    // identifier is built again from the title and the new stamp, without the leading "New ", so
    // it differs from the one before the edit.
    const OrderedJsonObject edited = AlarmRecord::edited(created, values, 1700000100);
    QCOMPARE(AlarmRecord::identifier(edited), u"ALARM_Fajr_1700000100"_s);
    QCOMPARE(edited.value(u"Alarm_create_timestamp"_s), QVariant(u"1700000000"_s));
    QCOMPARE(edited.value(u"Alarm_last_update_timestamp"_s), QVariant(u"1700000100"_s));
    // A record without a creation stamp keeps null there.
    QVERIFY(AlarmRecord::edited(OrderedJsonObject(), values, 5).toJson().startsWith(R"({"Alarm_create_timestamp":null,)"));
    // The title goes in as it is, whatever its script.
    QCOMPARE(AlarmRecord::identifier(AlarmRecord::created({u"الفجر"_s, true, {}, {}, {}}, 9)), u"New ALARM_الفجر_9"_s);
    // Stamps round to the nearest second.
    QCOMPARE(AlarmRecord::stampOf(1700000000499), 1700000000);
    // The half second goes up: 1700000000500 ms gives 1700000001, while 499 ms above the full
    // second still gives 1700000000.
    QCOMPARE(AlarmRecord::stampOf(1700000000500), 1700000001);
    // stampNow() reads the faked time, 700 ms past the second, and must round it up in the same
    // way as stampOf().
    FakeClock clock(QDateTime::fromMSecsSinceEpoch(1700000000700, QTimeZone::utc()));
    QCOMPARE(AlarmRecord::stampNow(), 1700000001);
}

void TestAlarmStore::editorArgument_data()
{
    QTest::addColumn<QVariant>("argument");
    QTest::addColumn<QVariant>("index"); // invalid: a new alarm
    QTest::newRow("3") << QVariant(3) << QVariant(3);
    QTest::newRow("3.0 from JavaScript") << QVariant(3.0) << QVariant(3);
    QTest::newRow("map with index") << QVariant(QVariantMap{{u"index"_s, 3}}) << QVariant(3);
    // A null index counts as no index, so the editor opens for a new alarm.
    QTest::newRow("map with null index") << QVariant(QVariantMap{{u"index"_s, QVariant::fromValue(nullptr)}}) << QVariant();
    QTest::newRow("map without index") << QVariant(QVariantMap{{u"x"_s, 1}}) << QVariant();
    // A text is not converted, even when it spells a number.
    QTest::newRow("text") << QVariant(u"3"_s) << QVariant();
    QTest::newRow("nothing") << QVariant() << QVariant();
}

void TestAlarmStore::editorArgument()
{
    QFETCH(QVariant, argument);
    QFETCH(QVariant, index);
    const RoutePage page = AppRoutes::build(AppRoute::alarmAdd, argument);
    QCOMPARE(page.qmlFile, u"features/alarm/AlarmAddScreen.qml"_s);
    // value() gives an invalid QVariant for a missing key, so the rows for a new alarm pass
    // whether routeArgs is absent or holds nothing.
    QCOMPARE(page.properties.value(u"routeArgs"_s), index);
    // The alarm list route takes no argument: whatever the row passes, its page gets no
    // properties.
    QCOMPARE(AppRoutes::build(AppRoute::alarm, argument).properties, QVariantMap());
}

void TestAlarmStore::toneListArgument()
{
    // Declared before the script values so that it is destroyed after them; a QJSValue function
    // can't be called once its engine is gone.
    QJSEngine engine;
    const QJSValue one = engine.evaluate(u"(function (name) { return name })"_s);
    const QJSValue two = engine.evaluate(u"(function (a, b) { return a })"_s);
    // Taking a QVariant lets the checks below pass texts, numbers and maps directly.
    const auto parsed = [](const QVariant &argument) {
        return SoundListArgs::fromArgs(argument);
    };
    QCOMPARE(parsed(u"Alarm3"_s).selectedSoundName, std::optional(u"Alarm3"_s));
    // A number is not turned into a sound name; the name stays unset.
    QVERIFY(!parsed(7).selectedSoundName);
    const SoundListArgs fromMap = parsed(QVariantMap{{u"selectedSoundName"_s, u"Alarm9"_s}, {u"onSelected"_s, QVariant::fromValue(one)}});
    QCOMPARE(fromMap.selectedSoundName, std::optional(u"Alarm9"_s));
    QVERIFY(fromMap.onSelected.isCallable());
    // A function of two arguments, or a text, is no callback.
    QVERIFY(!parsed(QVariantMap{{u"onSelected"_s, QVariant::fromValue(two)}}).onSelected.isCallable());
    QVERIFY(!parsed(QVariantMap{{u"onSelected"_s, u"f"_s}}).onSelected.isCallable());
    // A null name in the map leaves the optional empty and does not become an empty text.
    QVERIFY(!parsed(QVariantMap{{u"selectedSoundName"_s, QVariant::fromValue(nullptr)}}).selectedSoundName);
    // The same map as it comes back from a QML property.
    QJSValue object = engine.newObject();
    object.setProperty(u"selectedSoundName"_s, u"Alarm5"_s);
    object.setProperty(u"onSelected"_s, one);
    // Here the QVariant wraps a JavaScript object and not a QVariantMap, so fromArgs has to read
    // both forms and give the same fields.
    const SoundListArgs fromQml = parsed(QVariant::fromValue(object));
    QCOMPARE(fromQml.selectedSoundName, std::optional(u"Alarm5"_s));
    QVERIFY(fromQml.onSelected.isCallable());
    QCOMPARE(parsed(QVariant::fromValue(QJSValue(u"Alarm6"_s))).selectedSoundName, std::optional(u"Alarm6"_s));
    // The route accepts the bare name, but the page receives a map with the name under
    // selectedSoundName.
    const RoutePage page = AppRoutes::build(AppRoute::soundList, u"Alarm3"_s);
    QCOMPARE(page.qmlFile, u"features/alarm/SoundListScreen.qml"_s);
    QCOMPARE(page.properties.value(u"routeArgs"_s).toMap().value(u"selectedSoundName"_s), QVariant(u"Alarm3"_s));
}

SUMAVEL_TEST_MAIN(TestAlarmStore)
#include "tst_alarm_store.moc"
