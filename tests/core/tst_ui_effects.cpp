#include "fakes/test_main.h"
#include "core/ui_effects.h"
#include "core/page_memory.h"

#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
// A window showing one TintedImage of the fixture (a red 20 x 20 square in
// the middle of a transparent 40 x 20 picture) on white.
struct ImageWindow
{
    QQuickWindow window;
    TintedImage *image = new TintedImage(window.contentItem());

    ImageWindow(QSizeF box, TintedImage::Fit fit, QColor tint = QColor())
    {
        window.setColor(Qt::white);
        window.resize(200, 100);
        image->setSize(box);
        image->setFit(fit);
        if (tint.isValid())
            image->setTint(tint);
        image->setSource(QUrl(QStringLiteral("qrc:/fixtures/inset_square.svg")));
        window.show();
    }
    QImage grab()
    {
        QCoreApplication::processEvents();
        return window.grabWindow();
    }
};

bool near(QRgb a, QRgb b, int tolerance = 8)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
           && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}
} // namespace

class TestUiEffects : public QObject
{
    Q_OBJECT

private slots:
    void placement_data();
    void placement();
    void tintKeepsCoverage();
    void tintedImageDrawsUnderTheSoftwareBackend();
    void containCoverFill_data();
    void containCoverFill();
    void unreadableSourceDrawsNothing();
    void fileNameNeedNotTellTheFormat_data();
    void fileNameNeedNotTellTheFormat();
    void releaseDropsOnlyPicturesNoItemShows_data();
    void releaseDropsOnlyPicturesNoItemShows();
    void shadowIsSoftSymmetricAndBounded();
};

void TestUiEffects::placement_data()
{
    QTest::addColumn<int>("fit");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<QRectF>("expected");
    // A 40 x 20 picture in a 100 x 100 box.
    QTest::newRow("contain, centre") << int(TintedImage::Contain) << int(Qt::AlignCenter) << QRectF(0, 25, 100, 50);
    QTest::newRow("contain, top") << int(TintedImage::Contain) << int(Qt::AlignTop | Qt::AlignHCenter)
                                  << QRectF(0, 0, 100, 50);
    QTest::newRow("contain, bottom") << int(TintedImage::Contain) << int(Qt::AlignBottom) << QRectF(0, 50, 100, 50);
    QTest::newRow("cover, centre") << int(TintedImage::Cover) << int(Qt::AlignCenter) << QRectF(-50, 0, 200, 100);
    QTest::newRow("cover, left") << int(TintedImage::Cover) << int(Qt::AlignLeft | Qt::AlignVCenter)
                                 << QRectF(0, 0, 200, 100);
    QTest::newRow("fill") << int(TintedImage::Fill) << int(Qt::AlignCenter) << QRectF(0, 0, 100, 100);
}

void TestUiEffects::placement()
{
    QFETCH(int, fit);
    QFETCH(int, alignment);
    QFETCH(QRectF, expected);
    QCOMPARE(TintedImage::placement(QSizeF(40, 20), QSizeF(100, 100), TintedImage::Fit(fit),
                                    Qt::Alignment(alignment)),
             expected);
    QVERIFY(TintedImage::placement(QSizeF(), QSizeF(100, 100), TintedImage::Contain, Qt::AlignCenter).isEmpty());
    QVERIFY(TintedImage::placement(QSizeF(40, 20), QSizeF(0, 100), TintedImage::Contain, Qt::AlignCenter).isEmpty());
}

void TestUiEffects::tintKeepsCoverage()
{
    QImage picture(3, 1, QImage::Format_ARGB32);
    picture.setPixel(0, 0, qRgba(255, 0, 0, 255));
    picture.setPixel(1, 0, qRgba(0, 255, 0, 128));
    picture.setPixel(2, 0, qRgba(0, 0, 0, 0));
    const QImage out = TintedImage::tinted(picture, QColor(0, 0, 255)).convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(out.pixel(0, 0), qRgba(0, 0, 255, 255));
    QCOMPARE(qAlpha(out.pixel(1, 0)), 128);
    QVERIFY(qBlue(out.pixel(1, 0)) >= 250 && qRed(out.pixel(1, 0)) == 0 && qGreen(out.pixel(1, 0)) == 0);
    QCOMPARE(qAlpha(out.pixel(2, 0)), 0);
}

void TestUiEffects::tintedImageDrawsUnderTheSoftwareBackend()
{
    ImageWindow w(QSizeF(80, 40), TintedImage::Contain, QColor(0, 0, 255));
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    QTRY_VERIFY(w.image->ready());
    QCOMPARE(w.image->naturalSize(), QSize(40, 20));
    const QImage shot = w.grab();
    QVERIFY(near(shot.pixel(40, 20), qRgb(0, 0, 255))); // the square, tinted
    QVERIFY(near(shot.pixel(5, 20), qRgb(255, 255, 255))); // transparent margin
    QVERIFY(near(shot.pixel(150, 20), qRgb(255, 255, 255))); // outside the item

    // A new tint replaces the picture; the previous one stays until then.
    w.image->setTint(QColor(0, 160, 0));
    QVERIFY(w.image->ready());
    QTRY_VERIFY(near(w.grab().pixel(40, 20), qRgb(0, 160, 0)));
    w.image->resetTint();
    QTRY_VERIFY(near(w.grab().pixel(40, 20), qRgb(255, 0, 0)));
}

void TestUiEffects::containCoverFill_data()
{
    QTest::addColumn<int>("fit");
    QTest::addColumn<QPoint>("red");   // a point that shows the square
    QTest::addColumn<QPoint>("white"); // a point that does not
    // The picture in a 40 x 40 box: contain shows it 40 x 20 in the middle,
    // cover 80 x 40 (only the square's middle part shows), fill 40 x 40.
    QTest::newRow("contain") << int(TintedImage::Contain) << QPoint(20, 20) << QPoint(20, 5);
    QTest::newRow("cover") << int(TintedImage::Cover) << QPoint(2, 5) << QPoint(60, 20);
    QTest::newRow("fill") << int(TintedImage::Fill) << QPoint(20, 5) << QPoint(5, 20);
}

void TestUiEffects::containCoverFill()
{
    QFETCH(int, fit);
    QFETCH(QPoint, red);
    QFETCH(QPoint, white);
    ImageWindow w(QSizeF(40, 40), TintedImage::Fit(fit));
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    QTRY_VERIFY(w.image->ready());
    const QImage shot = w.grab();
    QVERIFY2(near(shot.pixel(red), qRgb(255, 0, 0)), qPrintable(QString::number(shot.pixel(red), 16)));
    QVERIFY2(near(shot.pixel(white), qRgb(255, 255, 255)), qPrintable(QString::number(shot.pixel(white), 16)));
}

// A picture decoded for an item comes from the cache while any item shows
// it; once none does, a release drops it and the next item decodes the file
// anew (seen here through a file that changed in between).
void TestUiEffects::releaseDropsOnlyPicturesNoItemShows_data()
{
    QTest::addColumn<bool>("firstStillShown");
    QTest::addColumn<QRgb>("secondShows");
    QTest::newRow("shown: kept") << true << qRgb(255, 0, 0);
    QTest::newRow("gone: dropped") << false << qRgb(0, 0, 255);
}

void TestUiEffects::releaseDropsOnlyPicturesNoItemShows()
{
    QFETCH(bool, firstStillShown);
    QFETCH(QRgb, secondShows);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("square.png"));
    const auto paint = [&](QColor color) {
        QImage picture(20, 20, QImage::Format_ARGB32);
        picture.fill(color);
        QVERIFY(picture.save(path));
    };
    paint(Qt::red);
    QQuickWindow window;
    window.setColor(Qt::white);
    window.resize(100, 40);
    auto *first = new TintedImage(window.contentItem());
    first->setSize(QSizeF(20, 20));
    first->setSource(QUrl::fromLocalFile(path));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY(first->ready());
    if (!firstStillShown) {
        delete first;
        QCoreApplication::processEvents();
    }
    PageMemory::instance().release();
    paint(Qt::blue);
    auto *second = new TintedImage(window.contentItem());
    second->setX(40);
    second->setSize(QSizeF(20, 20));
    second->setSource(QUrl::fromLocalFile(path));
    QTRY_VERIFY(second->ready());
    QTRY_VERIFY(near(window.grabWindow().pixel(50, 10), secondShows));
}

void TestUiEffects::unreadableSourceDrawsNothing()
{
    QQuickWindow window;
    auto *image = new TintedImage(window.contentItem());
    image->setSource(QUrl(QStringLiteral("qrc:/fixtures/missing.png")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^TintedImage: cannot read :/fixtures/missing.png")));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_COMPARE(image->implicitWidth(), 0.0);
    QVERIFY(!image->ready());
    QCOMPARE(image->implicitHeight(), 0.0);
}

// The format is taken from the file's suffix; a picture whose name says
// nothing or the wrong thing about its format is still read by its content.
void TestUiEffects::fileNameNeedNotTellTheFormat_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::newRow("suffix tells") << u"picture.png"_s;
    QTest::newRow("suffix of no format") << u"picture.img"_s;
    QTest::newRow("suffix of another format") << u"picture.jpg"_s;
    QTest::newRow("no suffix") << u"picture"_s;
}

void TestUiEffects::fileNameNeedNotTellTheFormat()
{
    QFETCH(QString, fileName);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QImage picture(30, 10, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    const QString path = dir.filePath(fileName);
    QVERIFY(picture.save(path, "PNG"));
    QQuickWindow window;
    window.setColor(Qt::white);
    window.resize(100, 50);
    auto *image = new TintedImage(window.contentItem());
    image->setSize(QSizeF(30, 10));
    image->setSource(QUrl::fromLocalFile(path));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY(image->ready());
    QCOMPARE(image->naturalSize(), QSize(30, 10));
    QCoreApplication::processEvents();
    QVERIFY(near(window.grabWindow().pixel(15, 5), qRgb(255, 0, 0)));
}

void TestUiEffects::shadowIsSoftSymmetricAndBounded()
{
    int margin = 0;
    const QColor color(0, 0, 0, 51);
    const QImage img = SoftShadow::render(QSizeF(100, 100), 14, 10, 0, color, 1.0, &margin);
    QVERIFY(margin >= 18); // 3 sigma of blur radius 10
    QCOMPARE(img.size(), QSize(100 + 2 * margin, 100 + 2 * margin));
    const auto alpha = [&](int x, int y) { return qAlpha(img.pixel(x, y)); };
    const int c = img.width() / 2;
    QVERIFY(std::abs(alpha(c, c) - 51) <= 1);       // full colour inside the shape
    QCOMPARE(alpha(0, 0), 0);                       // fades out within the margin
    QVERIFY(alpha(margin, c) > 10 && alpha(margin, c) < 45); // soft at the edge
    QCOMPARE(alpha(margin - 5, c), alpha(img.width() - margin + 4, c)); // symmetric
    QVERIFY(alpha(margin + 2, margin + 2) < alpha(margin + 2, c)); // rounded corner

    QVERIFY(SoftShadow::render(QSizeF(0, 40), 4, 10, 0, color, 1.0, &margin).isNull());
    QVERIFY(SoftShadow::render(QSizeF(40, 40), 4, 10, 0, Qt::transparent, 1.0, &margin).isNull());
}

SUMAVEL_TEST_MAIN(TestUiEffects)
#include "tst_ui_effects.moc"
