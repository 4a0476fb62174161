/*
 * Checks that the prayer banner pictures are decoded ahead of use and at a bounded size. A
 * QQuickView is built around an empty root item, precacheAll attaches its decoders to that root,
 * and each decoder is polled until its image is ready. The decoded size is then compared with the
 * one QImageReader reads from the same resource.
 */
#include "fakes/test_main.h"
#include "core/app_image.h"
#include "features/prayer/prayer_calc.h"

#include <QImageReader>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

using namespace Qt::StringLiterals;

// The banners decoded ahead of need: every one ends decoded, at the
// window's width when it is larger, keeping its proportions.
class TestPrayerBanners : public QObject
{
    Q_OBJECT
private slots:
    void decodedAtMostAtTheWindowsWidth_data();
    void decodedAtMostAtTheWindowsWidth();
};

void TestPrayerBanners::decodedAtMostAtTheWindowsWidth_data()
{
    QTest::addColumn<int>("windowWidth");
    QTest::newRow("phone") << 390;
    QTest::newRow("wider than the pictures") << 1400;
}

void TestPrayerBanners::decodedAtMostAtTheWindowsWidth()
{
    QFETCH(int, windowWidth);
    QQuickView view;
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    QQmlComponent component(view.engine());
    component.setData("import QtQuick\nItem {}", QUrl());
    auto *root = qobject_cast<QQuickItem *>(component.create());
    QVERIFY(root);
    view.setContent(QUrl(), &component, root);
    view.resize(windowWidth, 844);

    PrayerBanners::precacheAll(root);
    const QHash<QString, QQuickItem *> decoders = PrayerBanners::decoders(root);
    // Compared before the loop, which would silently pass over a banner that has no decoder.
    QCOMPARE(decoders.size(), PrayerBanners::all().size());
    for (auto it = decoders.cbegin(); it != decoders.cend(); ++it) {
        QQuickItem *image = it.value();
        // Image.Ready is 1.
        QTRY_COMPARE_WITH_TIMEOUT(image->property("status").toInt(), 1, 20000);
        const QSize natural = QImageReader(u":/"_s + AppImage::provider(it.key())).size();
        QVERIFY(natural.isValid());
        // A picture is not enlarged: one 1200 wide is expected at 390 in the phone window but
        // stays at 1200 in the 1400 one.
        const int expected = std::min(natural.width(), windowWidth);
        QCOMPARE(qRound(image->implicitWidth()), expected);
        QCOMPARE(qRound(image->implicitHeight()), qRound(natural.height() * double(expected) / natural.width()));
    }
}

SUMAVEL_TEST_MAIN(TestPrayerBanners)
#include "tst_prayer_banners.moc"
