// Right to left as an Arabic reader sees it: the home shell's dashboard,
// the daily timetable and the settings tab, walked item by item. No two
// shown texts or small pictures may overlap, and no picture that points the
// reading way (back, chevrons, arrows) may still point to the right. The
// same walk runs in left-to-right languages with long words or other scripts.
#include "fakes/test_main.h"
#include "fakes/explore_world.h"
#include "fakes/explore_routes.h"
#include "fakes/fake_clock.h"
#include "fakes/fake_host_channels.h"
#include "fakes/fake_location_provider.h"
#include "fakes/layout_walk.h"
#include "fakes/quick_support.h"
#include "fakes/test_support.h"

#include "app/app_root.h"
#include "core/l10n.h"
#include "core/navigation/app_route.h"
#include "core/prefs.h"

#include <QFont>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickView>
#include <QRegularExpression>
#include <QTest>
#include <QTextLayout>
#include <memory>

using namespace Qt::StringLiterals;

namespace {
// Pictures that point the reading way: drawn mirrored right to left.
const QStringList kDirectional{u"icon_GoBack"_s, u"icon_right"_s, u"icon_rightIpad"_s, u"icon_arrow"_s,
                               u"icon_GoRight"_s, u"arrow_right"_s};

// What is wrong on the screen under root, one line per fault: texts over
// texts or pictures, and pictures that point the wrong way.
QStringList faults(QQuickItem *root, const QSizeF &window)
{
    const QList<layout::Drawn> drawn = layout::gatherDrawn(root, window);
    QStringList out = layout::overlaps(drawn);
    for (const layout::Drawn &d : drawn) {
        if (L10n::instance().isRTL() && layout::isPicture(d.item)
            && kDirectional.contains(d.item->property("name").toString()) && !d.item->property("mirrored").toBool())
            out << d.what + u" points to the right"_s;
    }
    return out;
}
} // namespace

class TestRightToLeft : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void homeTimetableAndSettings_data();
    void homeTimetableAndSettings();
    void theWalkFindsFaults();

private:
    QQuickItem *tabPage(int tab) const;

    std::unique_ptr<LondonDevice> m_device;
    std::unique_ptr<QQuickView> m_view;
};

void TestRightToLeft::init()
{
    m_device = std::make_unique<LondonDevice>();
    Prefs::instance().setIntroShown();
    AppRoot::instance().setHomeShown(true);
}

void TestRightToLeft::cleanup()
{
    releaseView(m_view);
    m_device.reset();
    L10n::instance().setLanguage(u"en"_s);
}

QQuickItem *TestRightToLeft::tabPage(int tab) const
{
    return currentPageOf(m_view->rootObject(), u"tabNavigator"_s + QString::number(tab));
}

void TestRightToLeft::homeTimetableAndSettings_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("theme");
    QTest::addColumn<int>("timeFormat");
    QTest::addColumn<QSize>("window");
    const QSize phone(390, 844);
    QTest::newRow("Arabic") << u"ar"_s << u"ThemeColor1"_s << 0 << phone;
    QTest::newRow("Urdu, 12-hour") << u"ur"_s << u"ThemeColor5"_s << 1 << phone;
    QTest::newRow("English, 12-hour") << u"en"_s << u"ThemeColor5"_s << 1 << phone;
    QTest::newRow("German, 12-hour") << u"de"_s << u"ThemeColor1"_s << 1 << phone;
    QTest::newRow("Russian") << u"ru"_s << u"ThemeColor1"_s << 0 << phone;
    QTest::newRow("Hindi, 12-hour") << u"hi"_s << u"ThemeColor5"_s << 1 << phone;
    QTest::newRow("Arabic, tablet") << u"ar"_s << u"ThemeColor5"_s << 0 << QSize(1024, 1366);
    QTest::newRow("Turkish, small tablet, 12-hour") << u"tr"_s << u"ThemeColor1"_s << 1 << QSize(820, 1180);
}

void TestRightToLeft::homeTimetableAndSettings()
{
    QFETCH(QString, language);
    QFETCH(QString, theme);
    QFETCH(int, timeFormat);
    QFETCH(QSize, window);
    L10n::instance().setLanguage(language);
    Prefs::instance().setThemeColorName(theme);
    Prefs::instance().setInt(u"Selected_Time_Format_Method"_s, timeFormat);
    m_view = std::make_unique<QQuickView>();
    const QString error = showRootApp(*m_view, window);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QQuickItem *root = m_view->rootObject();

    QVERIFY(waitForShown(root, u"prayerRow4"_s));
    QVERIFY(waitForStill(root));
    const QList<layout::Drawn> walked = layout::gatherDrawn(root, window);
    QVERIFY2(walked.size() > 30, "the walk sees the dashboard's texts and pictures");
    // A page that is still settling (slide, fade) is looked at again until it has settled.
    QStringList found;
    waitUntil([&] { found = faults(root, window); return found.isEmpty(); });
    QVERIFY2(found.isEmpty(), qPrintable(u"dashboard:\n"_s + found.join(u'\n')));
    // The cards start at the reading side: the calendar card's lines, and
    // the location pill with the assistant button beyond its end.
    const auto sceneRect = [](QQuickItem *item) { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); };
    const QRectF card = sceneRect(findShown(root, u"calendarCard"_s));
    const bool rtl = L10n::instance().isRTL();
    for (const QString &line : {u"dateText"_s, u"hijriText"_s, u"sunLine"_s}) {
        QQuickItem *item = findShown(root, line);
        QVERIFY2(item, qPrintable(line));
        const QRectF painted = item->objectName() == u"sunLine"_s ? sceneRect(item) : layout::paintedRect(item);
        const qreal edge = card.width() * 0.1;
        QVERIFY2(rtl ? painted.right() > card.right() - edge : painted.left() < card.left() + edge, qPrintable(line));
    }
    // Sunrise is read first; the Qibla card's lines start at the title's side.
    const QRectF sunrise = sceneRect(findShown(root, u"sunriseText"_s));
    const QRectF sunset = sceneRect(findShown(root, u"sunsetText"_s));
    QVERIFY(rtl ? sunrise.left() > sunset.right() : sunrise.right() < sunset.left());
    // Within the line the label comes first left to right, the time first
    // right to left: either way the time is drawn right of the label.
    QQuickItem *sunriseText = findShown(root, u"sunriseText"_s);
    const QString line = sunriseText->property("text").toString();
    QTextLayout lineLayout(line, sunriseText->property("font").value<QFont>());
    lineLayout.beginLayout();
    const QTextLine drawnLine = lineLayout.createLine();
    lineLayout.endLayout();
    const int timeAt = int(line.indexOf(QRegularExpression(u"[0-9]"_s))), labelAt = int(line.indexOf(u"Sunrise"_s));
    QVERIFY2(timeAt >= 0 && labelAt >= 0, qPrintable(line));
    QVERIFY2(drawnLine.cursorToX(timeAt) > drawnLine.cursorToX(labelAt), qPrintable(line));
    QQuickItem *qibla = findShown(root, u"qiblaText"_s);
    QVERIFY(qibla);
    QCOMPARE(qibla->property("effectiveHorizontalAlignment").toInt(), int(rtl ? Qt::AlignRight : Qt::AlignLeft));
    // The tab bar: the label under its icon on a phone, beside it in a larger size on a tablet.
    const bool pad = window.width() >= 768;
    QQuickItem *tabLabel = findShown(root, u"tabLabel0"_s);
    const QRectF label = sceneRect(tabLabel), icon = sceneRect(findShown(root, u"tabIcon0"_s));
    QVERIFY(pad ? label.center().y() > icon.top() && label.center().y() < icon.bottom() : label.top() >= icon.bottom());
    QVERIFY(tabLabel->property("font").value<QFont>().pixelSize() >= (pad ? 13 : 10));
    // The five rows share the prayer card's height, on tablets too.
    const QRectF times = sceneRect(findShown(root, u"prayerTimesCard"_s));
    QVERIFY(sceneRect(findShown(root, u"prayerRow4"_s)).bottom() > times.bottom() - times.height() * 0.1);
    if (QQuickItem *assistant = findShown(root, u"assistantButton"_s)) {
        const QRectF pill = sceneRect(findShown(root, u"locationPill"_s));
        QVERIFY(rtl ? sceneRect(assistant).right() < pill.left() : sceneRect(assistant).left() > pill.right());
    }

    QVERIFY(openRoute(root, AppRoute::prayerTimings));
    QVERIFY(waitForShown(root, u"soundButton4"_s));
    // A page that is still settling (slide, fade) is looked at again until it has settled.
    waitUntil([&] { found = faults(root, window); return found.isEmpty(); });
    QVERIFY2(found.isEmpty(), qPrintable(u"daily timetable:\n"_s + found.join(u'\n')));

    // The settings tab, from a fresh shell.
    QQuickItem *settingsTab = findShown(root, u"tabButton3"_s);
    if (!settingsTab) {
        QList<QQuickItem *> backs;
        collect(root, u"backButton"_s, &backs);
        for (QQuickItem *back : backs) {
            if (shown(back)) {
                const QPointF c = back->mapToScene({back->width() / 2, back->height() / 2});
                QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, c.toPoint());
                break;
            }
        }
        settingsTab = waitForShown(root, u"tabButton3"_s);
    }
    QVERIFY(settingsTab);
    const QPointF c = settingsTab->mapToScene({settingsTab->width() / 2, settingsTab->height() / 2});
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, c.toPoint());
    QVERIFY(waitUntil([&] { return tabPage(3) && shown(tabPage(3)); }));
    // A page that is still settling (slide, fade) is looked at again until it has settled.
    waitUntil([&] { found = faults(root, window); return found.isEmpty(); });
    QVERIFY2(found.isEmpty(), qPrintable(u"settings:\n"_s + found.join(u'\n')));
    // The location's value starts at the reading side, as the other values do.
    QQuickItem *location = waitForShown(root, u"settingsRow_3_0_value"_s);
    QVERIFY(location);
    QCOMPARE(location->property("effectiveHorizontalAlignment").toInt(), int(rtl ? Qt::AlignRight : Qt::AlignLeft));
}

void TestRightToLeft::theWalkFindsFaults()
{
    // The walk itself: two texts on one spot, and a chevron not mirrored.
    L10n::instance().setLanguage(u"ar"_s);
    m_view = std::make_unique<QQuickView>();
    m_view->engine()->addImportPath(u"qrc:/qt/qml"_s);
    m_view->setSource(QUrl(u"data:text/plain,"_s));
    QQmlComponent component(m_view->engine());
    component.setData("import QtQuick\nimport Sumavel\nItem { width: 390; height: 200\n"
                      "  Text { x: 10; y: 10; text: \"one\" }\n"
                      "  Text { x: 14; y: 12; text: \"two\" }\n"
                      "  AppImage { x: 200; y: 10; width: 18; height: 18; name: \"icon_right\" } }",
                      QUrl(u"qrc:/qt/qml/Sumavel/probe.qml"_s));
    std::unique_ptr<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    auto *item = qobject_cast<QQuickItem *>(object.get());
    const QStringList found = faults(item, QSizeF(390, 200));
    QVERIFY2(found.size() == 2, qPrintable(found.join(u'\n')));
    QVERIFY(found.at(0).contains(u"overlaps"_s));
    QVERIFY(found.at(1).contains(u"points to the right"_s));
}

SUMAVEL_TEST_MAIN(TestRightToLeft)
#include "tst_right_to_left.moc"
