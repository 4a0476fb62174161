#include "core/prefs.h"
#include "fakes/fake_host_channels.h"
#include "fakes/test_support.h"
#include "services/widget_bridge.h"
#include "base/typed_store_file.h"

#include <QFile>
#include <QDir>
#include <QSignalSpy>
#include <QtTest>

class TestPrefs : public QObject
{
    Q_OBJECT

private slots:
    void valuesKeepTheirTypeAcrossRestart_data();
    void valuesKeepTheirTypeAcrossRestart();
    void absentDiffersFromFalse();
    void readOfAnotherTypeGivesNothing();
    void writeIsVisibleAtOnceAndSavedOnNextTurn();
    void refusesValuesTheStoreCannotKeep();
    void corruptFileIsMovedAsideAndStoreStartsEmpty_data();
    void corruptFileIsMovedAsideAndStoreStartsEmpty();
    void damagedEntryIsDroppedOthersKept();
    void themeDefaults();
    void unknownThemeNameFallsBackToDefaultColour();
    void setThemeColorNameWritesTellsWidgetThenNotifies();
};

void TestPrefs::valuesKeepTheirTypeAcrossRestart_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("type");
    QTest::newRow("int") << QVariant(7) << int(QMetaType::Int);
    QTest::newRow("negative int") << QVariant(-3) << int(QMetaType::Int);
    QTest::newRow("int zero") << QVariant(0) << int(QMetaType::Int);
    QTest::newRow("bool false") << QVariant(false) << int(QMetaType::Bool);
    QTest::newRow("bool true") << QVariant(true) << int(QMetaType::Bool);
    QTest::newRow("whole real") << QVariant(5.0) << int(QMetaType::Double);
    QTest::newRow("real") << QVariant(5.5) << int(QMetaType::Double);
    QTest::newRow("text") << QVariant(QStringLiteral("51.5,-0.12")) << int(QMetaType::QString);
    QTest::newRow("empty text") << QVariant(QString()) << int(QMetaType::QString);
    QTest::newRow("list of one") << QVariant(QStringList{QStringLiteral("1:2")}) << int(QMetaType::QStringList);
    QTest::newRow("empty list") << QVariant(QStringList{}) << int(QMetaType::QStringList);
    QTest::newRow("list") << QVariant(QStringList{QStringLiteral("a"), QStringLiteral("b,c")}) << int(QMetaType::QStringList);
}

void TestPrefs::valuesKeepTheirTypeAcrossRestart()
{
    QFETCH(QVariant, value);
    QFETCH(int, type);
    TestDataDir dir;
    QVERIFY(Prefs::instance().setValue(QStringLiteral("k"), value));
    dir.reopenPrefs();
    const QVariant back = Prefs::instance().value(QStringLiteral("k"));
    QCOMPARE(back.metaType().id(), type);
    QCOMPARE(back, value);
}

void TestPrefs::absentDiffersFromFalse()
{
    TestDataDir dir;
    Prefs &p = Prefs::instance();
    QVERIFY(!p.getBool(QStringLiteral("flag")).has_value());
    p.setBool(QStringLiteral("flag"), false);
    dir.reopenPrefs();
    QCOMPARE(p.getBool(QStringLiteral("flag")), std::optional<bool>(false));
    p.remove(QStringLiteral("flag"));
    dir.reopenPrefs();
    QVERIFY(!p.contains(QStringLiteral("flag")));
}

void TestPrefs::readOfAnotherTypeGivesNothing()
{
    TestDataDir dir;
    Prefs &p = Prefs::instance();
    p.setString(QStringLiteral("n"), QStringLiteral("3"));
    QVERIFY(!p.getInt(QStringLiteral("n")).has_value());
    p.setInt(QStringLiteral("n"), 3);
    QVERIFY(!p.getDouble(QStringLiteral("n")).has_value());
    QVERIFY(!p.getBool(QStringLiteral("n")).has_value());
    QCOMPARE(*p.getInt(QStringLiteral("n")), 3);
}

void TestPrefs::writeIsVisibleAtOnceAndSavedOnNextTurn()
{
    TestDataDir dir;
    Prefs &p = Prefs::instance();
    p.setInt(QStringLiteral("a"), 1);
    p.setInt(QStringLiteral("b"), 2);
    QCOMPARE(*p.getInt(QStringLiteral("b")), 2); // the in-memory copy at once
    const QString path = p.path();
    QVERIFY(waitUntil([&] { return TypedStoreFile::load(path).values.size() == 2; }));
    const auto onDisk = TypedStoreFile::load(path);
    QCOMPARE(onDisk.values.value(QStringLiteral("a")), QVariant(1));
}

void TestPrefs::refusesValuesTheStoreCannotKeep()
{
    TestDataDir dir;
    Prefs &p = Prefs::instance();
    p.setInt(QStringLiteral("x"), 1);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Prefs: refused value"));
    QVERIFY(!p.setValue(QStringLiteral("x"), QVariantMap{{QStringLiteral("a"), 1}}));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Prefs: refused value"));
    QVERIFY(!p.setValue(QStringLiteral("x"), std::numeric_limits<double>::quiet_NaN()));
    QCOMPARE(*p.getInt(QStringLiteral("x")), 1);
}

void TestPrefs::corruptFileIsMovedAsideAndStoreStartsEmpty_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("truncated") << QByteArray("{\"format\":\"sumavel-store\",\"version\":1,\"values\":{\"a\":{\"int\":");
    QTest::newRow("not json") << QByteArray("\x00\x01garbage", 9);
    QTest::newRow("other json") << QByteArray("[1,2,3]");
    QTest::newRow("newer version") << QByteArray("{\"format\":\"sumavel-store\",\"version\":9,\"values\":{}}");
}

void TestPrefs::corruptFileIsMovedAsideAndStoreStartsEmpty()
{
    QFETCH(QByteArray, content);
    TestDataDir dir;
    const QString path = Prefs::instance().path();
    Prefs::instance().flush();
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Prefs: unreadable store .* moved to .*corrupt-"));
    Prefs::instance().init(path);
    QVERIFY(Prefs::instance().keys().isEmpty());
    const QStringList aside = QDir(QFileInfo(path).path()).entryList({QStringLiteral("preferences.json.corrupt-*")});
    QCOMPARE(aside.size(), 1);
    QFile kept(QFileInfo(path).path() + QLatin1Char('/') + aside.first());
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), content); // the damaged file is kept for inspection
}

void TestPrefs::damagedEntryIsDroppedOthersKept()
{
    const auto loaded = TypedStoreFile::parse(
        R"({"format":"sumavel-store","version":1,"values":{"good":{"int":4},"bad":{"int":"x"},"odd":{"colour":1},"frac":{"int":1.5}}})");
    QCOMPARE(loaded.status, TypedStoreFile::Status::Ok);
    QCOMPARE(loaded.values.value(QStringLiteral("good")), QVariant(4));
    QCOMPARE(loaded.values.size(), 1);
    QCOMPARE(loaded.skippedKeys.size(), 3);
}

void TestPrefs::themeDefaults()
{
    TestDataDir dir;
    Prefs &p = Prefs::instance();
    QCOMPARE(p.themeColorName(), QStringLiteral("ThemeColor14"));
    QCOMPARE(p.themeColor().rgba(), 0xFF007FFFu);
    QVERIFY(p.isDefaultTheme());
    const QColor light = p.lightThemeColor();
    QCOMPARE(light.red(), 0x00);
    QCOMPARE(light.green(), 0x7F);
    QCOMPARE(light.blue(), 0xFF);
    QCOMPARE(light.alpha(), 13);
}

void TestPrefs::unknownThemeNameFallsBackToDefaultColour()
{
    TestDataDir dir;
    Prefs &p = Prefs::instance();
    p.setString(QStringLiteral("Primary_Theme_Color"), QStringLiteral("themecolor3"));
    QCOMPARE(p.themeColorName(), QStringLiteral("themecolor3"));
    QCOMPARE(p.themeColor().rgba(), 0xFF007FFFu);
    QVERIFY(!p.isDefaultTheme());
}

void TestPrefs::setThemeColorNameWritesTellsWidgetThenNotifies()
{
    TestDataDir dir;
    FakeHostChannels channels;
    channels.answer(QStringLiteral("sumavel/widgets"), QStringLiteral("setThemeColor"), QVariant());
    Prefs &p = Prefs::instance();
    WidgetBridge::followThemeColor();
    const int before = p.themeChanged.value();
    QStringList seen;
    auto c = connect(&p.themeChanged, &CounterNotifier::changed, this, [&] {
        seen << p.getString(QStringLiteral("ThemeColor")).value_or(QString())
             << QString::number(p.themeColor().rgba(), 16) << QString::number(channels.calls.size());
    });
    p.setThemeColorName(QStringLiteral("ThemeColor1"));
    disconnect(c);
    QCOMPARE(p.themeChanged.value(), before + 1);
    QCOMPARE(seen, (QStringList{QStringLiteral("ThemeColor1"), QStringLiteral("ff69b31e"), QStringLiteral("1")}));
    const QVariantMap args = channels.calls.first().arguments.toMap();
    QCOMPARE(args.value(QStringLiteral("name")).toString(), QStringLiteral("ThemeColor1"));
    QCOMPARE(args.value(QStringLiteral("colorValue")).toLongLong(), qint64(0xFF69B31E));
}

QTEST_GUILESS_MAIN(TestPrefs)
#include "tst_prefs.moc"
