#include "fakes/test_main.h"
#include "build_settings.h"
#include "core/prefs.h"
#include "fakes/test_support.h"
#include "services/maps_key_service.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestMapsKeyService : public QObject
{
    Q_OBJECT

private slots:
    void storedKeyWinsUnlessEmpty_data();
    void storedKeyWinsUnlessEmpty();
};

void TestMapsKeyService::storedKeyWinsUnlessEmpty_data()
{
    QTest::addColumn<QVariant>("stored"); // invalid: absent
    QTest::addColumn<bool>("builtIn");
    QTest::newRow("remote key") << QVariant(u"remote-key-value"_s) << false;
    QTest::newRow("empty text") << QVariant(QString(u""_s)) << true;
    QTest::newRow("absent") << QVariant() << true;
    QTest::newRow("stored with another type") << QVariant(42) << true;
}

void TestMapsKeyService::storedKeyWinsUnlessEmpty()
{
    QFETCH(QVariant, stored);
    QFETCH(bool, builtIn);
    TestDataDir dir;
    if (stored.isValid())
        Prefs::instance().setValue(u"place_api_key_ios"_s, stored);
    QCOMPARE(MapsKeyService::builtInKey(), QString::fromUtf8(BuildSettings::placesApiKey));
    QCOMPARE(MapsKeyService::apiKey(), builtIn ? MapsKeyService::builtInKey() : stored.toString());
    // The same choice with a built-in key set by the build.
    const QString key = u"AIzaBuiltInKeyOfThirtyNineCharacters000"_s;
    QCOMPARE(MapsKeyService::_apiKey(key), builtIn ? key : stored.toString());
}

SUMAVEL_TEST_GUILESS_MAIN(TestMapsKeyService)
#include "tst_maps_key_service.moc"
