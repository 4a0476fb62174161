/*
 * Checks how a window size is sorted into device classes and when the stored setting turns the
 * Quran AI off. The size is passed in as a plain value, so no window is needed, while the switch
 * is read back through Prefs.
 */
#include "fakes/test_main.h"
#include "core/device.h"
#include "core/prefs.h"
#include "core/quran_ai_switch.h"
#include "fakes/test_support.h"

#include <QtTest>

class TestDevice : public QObject
{
    Q_OBJECT

private slots:
    void classes_data();
    void classes();
    void quranAISwitch_data();
    void quranAISwitch();
};

// The rows fix the limits on the shorter side: from 640 a size counts as a pad, and from 640 up to
// but not including 744 also as an open duo. That is why 844x390 stays a phone in spite of its
// width.
void TestDevice::classes_data()
{
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<bool>("pad");
    QTest::addColumn<bool>("duoOpen");
    QTest::addColumn<bool>("duoLandscape");
    QTest::newRow("phone 390x844") << QSizeF(390, 844) << false << false << false;
    QTest::newRow("phone landscape 844x390") << QSizeF(844, 390) << false << false << false;
    QTest::newRow("639x1000") << QSizeF(639, 1000) << false << false << false;
    // Sizes are not rounded before the comparison: 639.9 would become 640 and count as a pad. The
    // row with 743.5 guards the upper limit in the same way.
    QTest::newRow("639.9x1000") << QSizeF(639.9, 1000) << false << false << false;
    QTest::newRow("640x1000") << QSizeF(640, 1000) << true << true << false;
    QTest::newRow("700x1000 split view") << QSizeF(700, 1000) << true << true << false;
    QTest::newRow("1000x700 split view landscape") << QSizeF(1000, 700) << true << true << true;
    QTest::newRow("743.5x1000") << QSizeF(743.5, 1000) << true << true << false;
    QTest::newRow("744x1000") << QSizeF(744, 1000) << true << false << false;
    QTest::newRow("full tablet 1024x1366") << QSizeF(1024, 1366) << true << false << false;
    // Landscape holds for a full tablet too, so duoLandscape can be true while duoOpen is false.
    QTest::newRow("full tablet landscape 1366x1024") << QSizeF(1366, 1024) << true << false << true;
    // Landscape needs a width greater than the height; equal sides do not count.
    QTest::newRow("square 700x700") << QSizeF(700, 700) << true << true << false;
    // A default QSizeF is -1 by -1, which must fall into no class.
    QTest::newRow("empty") << QSizeF() << false << false << false;
}

void TestDevice::classes()
{
    QFETCH(QSizeF, size);
    QFETCH(bool, pad);
    QFETCH(bool, duoOpen);
    QFETCH(bool, duoLandscape);
    QCOMPARE(Device::isPad(size), pad);
    QCOMPARE(Device::isDuoOpen(size), duoOpen);
    QCOMPARE(Device::isDuoLandscape(size), duoLandscape);
}

// Just the exact text "YES" disables the feature; other text, another type or no value leaves it
// on.
void TestDevice::quranAISwitch_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<bool>("disabled");
    QTest::newRow("absent") << QVariant() << false;
    QTest::newRow("YES") << QVariant(QStringLiteral("YES")) << true;
    QTest::newRow("yes") << QVariant(QStringLiteral("yes")) << false;
    QTest::newRow("YES and a space") << QVariant(QStringLiteral("YES ")) << false;
    QTest::newRow("NO") << QVariant(QStringLiteral("NO")) << false;
    QTest::newRow("empty") << QVariant(QString()) << false;
    QTest::newRow("bool true") << QVariant(true) << false;
}

void TestDevice::quranAISwitch()
{
    QFETCH(QVariant, stored);
    QFETCH(bool, disabled);
    TestDataDir dir;
    // An invalid variant marks the row where the key is not written at all, which differs from
    // storing an empty string.
    if (stored.isValid())
        QVERIFY(Prefs::instance().setValue(QStringLiteral("DisableQuranAI"), stored));
    // The rows share one process and expect different answers, so the result has to follow the
    // value stored now.
    QCOMPARE(QuranAISwitch::isDisabled(), disabled);
}

SUMAVEL_TEST_GUILESS_MAIN(TestDevice)
#include "tst_device.moc"
