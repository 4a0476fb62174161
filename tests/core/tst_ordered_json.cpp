/*
 * Checks OrderedJson in both directions: variants are written as compact text, and text is read
 * and written back. Each data method fills rows that the test with the matching name fetches by
 * column, so a new case is one more row. The reader returns an optional value and explains a
 * refusal through its error string.
 */
#include "fakes/test_main.h"
#include "base/ordered_json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>
#include <limits>

class TestOrderedJson : public QObject
{
    Q_OBJECT
private slots:
    void write_data();
    void write();
    void replacingKeepsPosition();
    void readKeepsOrder_data();
    void readKeepsOrder();
    void readRefusesMalformed_data();
    void readRefusesMalformed();
};

void TestOrderedJson::write_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QByteArray>("json");
    QTest::newRow("order kept") << QVariant::fromValue(OrderedJsonObject{{QStringLiteral("z"), 1}, {QStringLiteral("a"), 2}})
                                << QByteArray(R"({"z":1,"a":2})");
    // An invalid QVariant is the way to write null, and an empty object still comes out as {}.
    QTest::newRow("nested null") << QVariant::fromValue(OrderedJsonObject{
        {QStringLiteral("identifier"), QStringLiteral("PRAYERTIMES_LASTREMINDER")},
        {QStringLiteral("category"), QVariant()},
        {QStringLiteral("userInfo"), QVariant::fromValue(OrderedJsonObject{})}})
                                 << QByteArray(R"({"identifier":"PRAYERTIMES_LASTREMINDER","category":null,"userInfo":{}})");
    // The quote, the backslash and the newline are escaped; the two non-ASCII letters leave as raw
    // UTF-8, c3 a9 and d8 a7.
    QTest::newRow("escapes") << QVariant(QStringLiteral("a\"b\\c\n\u00e9\u0627")) << QByteArray("\"a\\\"b\\\\c\\n\xc3\xa9\xd8\xa7\"");
    QTest::newRow("list") << QVariant(QVariantList{1, true, QStringLiteral("x"), QVariantList{}}) << QByteArray(R"([1,true,"x",[]])");
    QTest::newRow("real") << QVariant(51.5) << QByteArray("51.5");
    QTest::newRow("shortest real") << QVariant(0.1) << QByteArray("0.1");
    // The fraction goes, so the text no longer tells 3.0 from the integer 3.
    QTest::newRow("whole real") << QVariant(3.0) << QByteArray("3");
    QTest::newRow("nan") << QVariant(std::numeric_limits<double>::quiet_NaN()) << QByteArray("null");
    // QVariantMap sorts by key, so a comes before b whatever the insertion order; keeping that
    // order takes an OrderedJsonObject.
    QTest::newRow("map sorted") << QVariant(QVariantMap{{QStringLiteral("b"), 1}, {QStringLiteral("a"), 2}}) << QByteArray(R"({"a":2,"b":1})");
}

void TestOrderedJson::write()
{
    QFETCH(QVariant, value);
    QFETCH(QByteArray, json);
    QCOMPARE(OrderedJson::write(value), json);
}

void TestOrderedJson::replacingKeepsPosition()
{
    OrderedJsonObject o{{QStringLiteral("a"), 1}, {QStringLiteral("b"), 2}};
    o.insert(QStringLiteral("a"), 3);
    QCOMPARE(o.toJson(), QByteArray(R"({"a":3,"b":2})"));
}

// Text read and written back comes out as it went in (compact form).
void TestOrderedJson::readKeepsOrder_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QByteArray>("written");
    // An empty second column means that the text must come back byte for byte.
    QTest::newRow("record") << QByteArray(R"([{"Alarm_create_timestamp":"1700000000","Alarm_Identifier":"New ALARM_Fajr_1700000000","Alarm_isRepeat":true,"Alarm_weekdays":["1","0"],"Alarm_status":true}])")
                            << QByteArray();
    QTest::newRow("nested, blanks") << QByteArray("{ \"z\" : { \"y\": [ 1 , -2.5e3, null ] , \"b\":false }, \"a\":0.25 }")
                                    << QByteArray(R"({"z":{"y":[1,-2500,null],"b":false},"a":0.25})");
    QTest::newRow("escapes") << QByteArray(R"(["a\"b\\c\n\u00e9\u0627\/"])") << QByteArray("[\"a\\\"b\\\\c\\n\xc3\xa9\xd8\xa7/\"]");
    // The two halves join to U+1F550, whose UTF-8 form is f0 9f 95 90.
    QTest::newRow("surrogate pair") << QByteArray(R"("\ud83d\udd50")") << QByteArray("\"\xf0\x9f\x95\x90\"");
    // The number is above 9223372036854775807, the largest signed 64-bit integer, and comes back
    // as a rounded real.
    QTest::newRow("big number") << QByteArray("[12345678901234567890]") << QByteArray("[1.2345678901234567e+19]");
    QTest::newRow("duplicate key: last wins in place") << QByteArray(R"({"a":1,"b":2,"a":3})") << QByteArray(R"({"a":3,"b":2})");
}

void TestOrderedJson::readKeepsOrder()
{
    QFETCH(QByteArray, json);
    QFETCH(QByteArray, written);
    QString error;
    const auto value = OrderedJson::read(json, &error);
    QVERIFY2(value, qPrintable(error));
    QCOMPARE(OrderedJson::write(*value), written.isEmpty() ? json : written);
    // The plain form agrees with Qt's own reader.
    QCOMPARE(QJsonValue::fromVariant(OrderedJson::toPlain(*value)).toVariant(),
             QJsonDocument::fromJson("[" + json + "]").array().at(0).toVariant());
}

void TestOrderedJson::readRefusesMalformed_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("unterminated object") << QByteArray(R"({"a":1)");
    QTest::newRow("trailing comma") << QByteArray("[1,]");
    QTest::newRow("garbage after") << QByteArray("[] x");
    QTest::newRow("bare word") << QByteArray("nope");
    QTest::newRow("leading zero") << QByteArray("012");
    QTest::newRow("key not text") << QByteArray("{1:2}");
    QTest::newRow("raw newline in text") << QByteArray("\"a\nb\"");
    QTest::newRow("bad escape") << QByteArray(R"("\x")");
    // The brackets are balanced, so this row is refused for its depth alone.
    QTest::newRow("deep") << QByteArray(600, '[') + QByteArray(600, ']');
}

void TestOrderedJson::readRefusesMalformed()
{
    QFETCH(QByteArray, json);
    QString error;
    QVERIFY(!OrderedJson::read(json, &error));
    QVERIFY(!error.isEmpty());
}

SUMAVEL_TEST_GUILESS_MAIN(TestOrderedJson)
#include "tst_ordered_json.moc"
