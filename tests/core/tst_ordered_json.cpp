#include "base/ordered_json.h"

#include <QtTest>
#include <limits>

class TestOrderedJson : public QObject
{
    Q_OBJECT
private slots:
    void write_data();
    void write();
    void replacingKeepsPosition();
};

void TestOrderedJson::write_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QByteArray>("json");
    QTest::newRow("order kept") << QVariant::fromValue(OrderedJsonObject{{QStringLiteral("z"), 1}, {QStringLiteral("a"), 2}})
                                << QByteArray(R"({"z":1,"a":2})");
    QTest::newRow("nested null") << QVariant::fromValue(OrderedJsonObject{
        {QStringLiteral("identifier"), QStringLiteral("PRAYERTIMES_LASTREMINDER")},
        {QStringLiteral("category"), QVariant()},
        {QStringLiteral("userInfo"), QVariant::fromValue(OrderedJsonObject{})}})
                                 << QByteArray(R"({"identifier":"PRAYERTIMES_LASTREMINDER","category":null,"userInfo":{}})");
    QTest::newRow("escapes") << QVariant(QStringLiteral("a\"b\\c\n\u00e9\u0627")) << QByteArray("\"a\\\"b\\\\c\\n\xc3\xa9\xd8\xa7\"");
    QTest::newRow("list") << QVariant(QVariantList{1, true, QStringLiteral("x"), QVariantList{}}) << QByteArray(R"([1,true,"x",[]])");
    QTest::newRow("real") << QVariant(51.5) << QByteArray("51.5");
    QTest::newRow("shortest real") << QVariant(0.1) << QByteArray("0.1");
    QTest::newRow("whole real") << QVariant(3.0) << QByteArray("3");
    QTest::newRow("nan") << QVariant(std::numeric_limits<double>::quiet_NaN()) << QByteArray("null");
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

QTEST_GUILESS_MAIN(TestOrderedJson)
#include "tst_ordered_json.moc"
