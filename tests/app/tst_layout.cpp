// Every route as a reader sees it: in English, Arabic and Urdu, on a phone
// and a tablet, with 24- and 12-hour times, the shown texts and small
// pictures of the top page are walked. A row fails when a text is drawn over
// another text or a picture of its page, when a text is elided or cut by its
// box, a clipping parent or the window, or lies outside the window, unless
// the list below allows it with its reason. It also fails when a text is
// smaller than 11 px on a phone or 12 px on a tablet (or may shrink below
// that to fit its box), when it stands out less than 4.5:1 (3:1 from 18 px
// up) from what is drawn behind it, when its string mixes both reading
// directions without isolating one, and, right to left, when a text is held
// at the left of its box. Sizes and contrast are also measured for what
// scrolling each scroll view of the page brings into view. The home
// dashboard is walked in both of its modes.
//
// Each row opens its page on a fresh root application with a fresh data
// folder (a page's alerts and toasts stay with it). The rows are split over
// ctest entries by SUMAVEL_LAYOUT_SHARD ("index/count").
#include "fakes/test_main.h"
#include "fakes/explore_routes.h"
#include "fakes/explore_world.h"
#include "fakes/fake_clock.h"
#include "fakes/fake_cloud.h"
#include "fakes/fake_host_channels.h"
#include "fakes/fake_location_provider.h"
#include "fakes/fake_platform.h"
#include "fakes/fake_platform_views.h"
#include "fakes/fake_web_views.h"
#include "fakes/fixture_server.h"
#include "fakes/layout_walk.h"
#include "fakes/quick_support.h"
#include "fakes/settle_drawn.h"
#include "fakes/scroll_views.h"
#include "fakes/test_support.h"

#include "app/app_root.h"
#include "core/l10n.h"
#include "core/network_guard.h"
#include "core/prefs.h"
#include "platform/address_settings.h"
#include "platform/audio_player.h"

#include <QElapsedTimer>
#include <QQmlComponent>
#include <QQuickView>
#include <QRegularExpression>
#include <QtTest>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Texts that may be elided or stacked on purpose, each with its reason. A
// pattern is matched against "route/named/ancestors/of/the/item".
struct Allowed
{
    QRegularExpression pattern;
    const char *reason;
};

const QList<Allowed> &allowedToElide()
{
    static const QList<Allowed> list{
        {QRegularExpression(u"^duaDetail/.*/appBar/barMiddle/barTitle$"_s),
         "the bar shows a page's title on one line cut with an ellipsis; a long supplication category's title is cut there"},
    };
    return list;
}

// Right to left, pages that keep the left-to-right side on purpose.
const QList<Allowed> &allowedLeftToRight()
{
    static const QList<Allowed> list{
        {QRegularExpression(u"^(wudu|wuduDetail|salah|salahDetail)/"_s),
         "the wudu and salah guides are English texts, laid out left to right in every language"},
    };
    return list;
}

// Pairs drawn one on the other on purpose; matched against both items.
const QList<Allowed> &allowedStacked()
{
    static const QList<Allowed> list{
        {QRegularExpression(u"^wudu/.*/wuduTranslation"_s),
         "the heading's third line holds only the bullet, which stands before the translation's first line"},
    };
    return list;
}

bool matches(const QList<Allowed> &list, const QString &where)
{
    for (const Allowed &a : list) {
        if (a.pattern.match(where).hasMatch())
            return true;
    }
    return false;
}

// The rows' pages: the routes, then the home dashboard in its two modes.
struct Page
{
    QString name;
    int route = -1;          // index into exploreRoutes(), or -1 for the dashboard
    QString homeScreenType;  // the dashboard's mode
};

const QList<Page> &pagesToWalk()
{
    static const QList<Page> pages = [] {
        QList<Page> out{{u"home"_s, -1, u"1"_s}, {u"homeRamadan"_s, -1, u"0"_s}};
        const QList<ExploreRoute> &routes = exploreRoutes();
        for (int i = 0; i < routes.size(); ++i)
            out.append({appRouteName(routes[i].route), i, {}});
        return out;
    }();
    return pages;
}

// The smallest text and the lowest contrast met, and the texts measured
// once scrolled into view.
struct Figures
{
    qreal smallest = 1000;
    qreal lowest = 21;
    int scrolled = 0;
};

// What scrolling brings into view: each scroll view of the page is moved to
// its end in a finger's flicks, and each text a step brings wholly into view
// (or, when longer than the view, that fills it) is measured: its size once,
// its contrast at the step it reads best (a button floating over a list
// covers a row at one step, not at the next). The texts seen at first were
// measured already.
QStringList belowTheFold(QQuickWindow *window, qreal smallest, const QList<layout::Drawn> &atFirst,
                         const std::function<void()> &settle, Figures *figures)
{
    QSet<QString> seenAtFirst;
    for (const layout::Drawn &d : atFirst) {
        if (!d.visible.isEmpty())
            seenAtFirst.insert(d.what);
    }
    struct Best
    {
        layout::Drawn drawn;
        qreal ratio = -1;
        qreal needed = 4.5;
    };
    QHash<QString, Best> best; // by text and place
    QStringList faults;
    for (const auto &[view, way] : scrollViews(window->contentItem(), window->size())) {
        const QPointer<QQuickItem> guard(view);
        // Wholly in view, or, for a text longer than the view, across all of it.
        const QRectF room = view->mapRectToScene(layout::boxOf(view)).intersected(QRectF(QPointF(0, 0), window->size()));
        const auto whole = [&room](const layout::Drawn &d) {
            return d.visible.width() >= std::min(d.painted.width(), room.width()) - 1.5
                   && d.visible.height() >= std::min(d.painted.height(), room.height()) - 1.5;
        };
        const char *position = way.across ? "contentX" : "contentY";
        const qreal start = view->property(position).toReal();
        for (int step = 1; guard && step <= kFlicks + 1 && scrollStep(view, way, step > kFlicks); ++step) {
            settle();
            QList<layout::Drawn> shown;
            for (const layout::Drawn &d : layout::gatherDrawn(window->contentItem(), window->size())) {
                if ((d.text || d.typed) && guard && view->isAncestorOf(d.item) && whole(d)
                    && !seenAtFirst.contains(d.what))
                    shown.append(d);
            }
            const QList<qreal> ratios = layout::contrasts(window, shown);
            for (qsizetype i = 0; i < shown.size(); ++i) {
                const layout::Drawn &d = shown[i];
                auto it = best.find(d.what);
                if (it == best.end()) {
                    faults += layout::smallTexts({d}, smallest);
                    figures->smallest = std::min(figures->smallest, layout::drawnSize(d.item));
                    it = best.insert(d.what, Best{d, -1, layout::neededContrast(layout::drawnSize(d.item))});
                }
                if (ratios[i] > it->ratio) {
                    it->ratio = ratios[i];
                    it->drawn = d;
                }
            }
        }
        if (guard)
            view->setProperty(position, start); // the next view as the page opened
        settle();
    }
    for (const Best &b : std::as_const(best)) {
        if (b.ratio < 0)
            continue;
        figures->lowest = std::min(figures->lowest, b.ratio);
        if (b.ratio < b.needed - 0.005)
            faults << layout::faintLine(b.drawn, b.ratio, b.needed);
    }
    figures->scrolled += int(best.size());
    return faults;
}

} // namespace

class TestLayout : public QObject
{
    Q_OBJECT

private slots:
    void walk_data();
    void walk();
    void theWalkFindsFaults_data();
    void theWalkFindsFaults();
    void cleanup();
    void cleanupTestCase();

private:
    void setUpWorld(const QString &language, int timeFormat, QSize window);
    void tearDownWorld();
    bool openFresh(const Page &page);
    void settle();

    std::unique_ptr<ExploreWorld> m_world;
    std::unique_ptr<QQuickView> m_view;
    int m_rows = 0;
    int m_items = 0;
    Figures m_figures;
};

void TestLayout::walk_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QSize>("window");
    QTest::addColumn<int>("timeFormat");
    int shard = 0, shards = 1;
    const QStringList share = qEnvironmentVariable("SUMAVEL_LAYOUT_SHARD").split(u'/'); // "index/count"
    if (share.size() == 2) {
        shard = share[0].toInt();
        shards = std::max(1, share[1].toInt());
    }
    const QList<Page> &pages = pagesToWalk();
    const int total = 3 * 2 * 2 * int(pages.size());
    const int from = total * shard / shards, to = total * (shard + 1) / shards;
    int row = 0;
    for (const QString &language : {u"en"_s, u"ar"_s, u"ur"_s}) {
        for (const QSize window : {QSize(390, 844), QSize(1024, 1366)}) {
            for (int format : {0, 1}) {
                for (int i = 0; i < pages.size(); ++i, ++row) {
                    if (row >= from && row < to)
                        QTest::addRow("%s-%s-%dx%d-%s", qPrintable(pages[i].name), qPrintable(language),
                                      window.width(), window.height(), format == 1 ? "12h" : "24h")
                            << i << language << window << format;
                }
            }
        }
    }
}

void TestLayout::setUpWorld(const QString &language, int timeFormat, QSize window)
{
    tearDownWorld();
    m_world = std::make_unique<ExploreWorld>();
    QVERIFY(m_world->ready());
    DesktopAudioPlayer::setOutputsForTesting(QList<QByteArray>{});
    Prefs::instance().setInt(u"Selected_Time_Format_Method"_s, timeFormat);
    L10n::instance().init(); // the English table, which English and every missing key read
    L10n::instance().setLanguage(language);
    m_view = std::make_unique<QQuickView>();
    m_view->resize(window);
}

void TestLayout::tearDownWorld()
{
    releaseView(m_view);
    DesktopAudioPlayer::setOutputsForTesting(std::nullopt);
    m_world.reset();
    L10n::instance().setLanguage(u"en"_s);
}

// Loads the root application and opens the page.
bool TestLayout::openFresh(const Page &page)
{
    if (!page.homeScreenType.isEmpty())
        Prefs::instance().setString(u"HomeScreenType"_s, page.homeScreenType);
    else
        Prefs::instance().setString(u"HomeScreenType"_s, u"1"_s);
    const ExploreRoute *route = page.route >= 0 ? &exploreRoutes().at(page.route) : nullptr;
    const QString error = openRoute(*m_view, route, m_view->size());
    if (!error.isEmpty()) {
        qWarning("layout: %s", qPrintable(error));
        return false;
    }
    // The dashboard shows the prayer rows, or its Ramadan mode.
    if (!route && !waitUntil([&] {
            return findShown(m_view->contentItem(), u"prayerRow4"_s) || findShown(m_view->contentItem(), u"ramadanMode"_s);
        })) {
        return false;
    }
    settle();
    return true;
}

void TestLayout::settle()
{
    settleDrawn(m_view.get());
}

void TestLayout::walk()
{
    QFETCH(int, page);
    QFETCH(QString, language);
    QFETCH(QSize, window);
    QFETCH(int, timeFormat);
    const Page &p = pagesToWalk().at(page);
    setUpWorld(language, timeFormat, window);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(openFresh(p), qPrintable(p.name + u" did not open"_s));
    ++m_rows;

    const QList<layout::Drawn> drawn = layout::gatherDrawn(m_view->contentItem(), m_view->size());
    const QString route = p.name + u'/';
    auto elideAllowed = [&](const layout::Drawn &d) { return matches(allowedToElide(), route + layout::namePath(d.item)); };
    auto stacked = [&](const layout::Drawn &a, const layout::Drawn &b) {
        return matches(allowedStacked(), route + layout::namePath(a.item))
               && matches(allowedStacked(), route + layout::namePath(b.item));
    };
    const qreal smallest = std::min(window.width(), window.height()) >= 600 ? 12 : 11; // a tablet, a phone
    QStringList faults = layout::overlaps(drawn, stacked) + layout::cuts(drawn, elideAllowed)
                         + layout::smallTexts(drawn, smallest) + layout::unisolated(drawn);
    if (L10n::instance().isRTL() && !matches(allowedLeftToRight(), route))
        faults += layout::wrongSide(drawn);
    for (const layout::Drawn &d : drawn) {
        if (d.text || d.typed)
            m_figures.smallest = std::min(m_figures.smallest, layout::drawnSize(d.item));
    }
    faults += layout::faintTexts(m_view.get(), drawn, &m_figures.lowest); // last: it hides the texts for a moment
    // Below the fold in one time format: the other changes only the times' words,
    // not their sizes (a shrinking text is held to its floor) nor their colours.
    if (timeFormat == 0)
        faults += belowTheFold(m_view.get(), smallest, drawn, [this] { settle(); }, &m_figures);
    m_items += int(drawn.size());
    qInfo("layout %s %s %dx%d %s: %d items checked", qPrintable(p.name), qPrintable(language), window.width(),
          window.height(), timeFormat == 1 ? "12h" : "24h", int(drawn.size()));
    QVERIFY2(!drawn.isEmpty(), "the walk sees the page's texts");
    // A counter's count is the largest text of its page: its title must not squeeze it.
    if (QQuickItem *count = findShown(m_view->contentItem(), u"tasbihCountValue"_s)) {
        QQuickItem *title = findShown(m_view->contentItem(), u"tasbihCountTitle"_s);
        if (title && count->property("contentHeight").toReal() <= title->property("contentHeight").toReal())
            faults << u"the count is drawn smaller than its title"_s;
    }
    for (const QString &fault : faults)
        qInfo("layout fault: %s", qPrintable(fault)); // the whole list; a failure message is cut short
    QVERIFY2(faults.isEmpty(), qPrintable(u"\n  "_s + faults.join(u"\n  "_s)));
}

void TestLayout::theWalkFindsFaults_data()
{
    QTest::addColumn<QByteArray>("qml");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("rightToLeft");
    QTest::newRow("text over text") << QByteArray("Text { x: 10; y: 10; text: \"one\" }\n"
                                                  "Text { x: 14; y: 12; text: \"two\" }")
                                    << u"overlaps"_s << false;
    QTest::newRow("text over an icon") << QByteArray("Text { x: 10; y: 10; text: \"one\" }\n"
                                                     "AppImage { x: 12; y: 8; width: 18; height: 18; name: \"icon_right\" }")
                                       << u"overlaps"_s << false;
    QTest::newRow("elided") << QByteArray("Text { width: 30; elide: Text.ElideRight; text: \"a rather long line\" }")
                            << u"is elided"_s << false;
    QTest::newRow("cut by its box") << QByteArray("Text { width: 30; clip: true; text: \"a rather long line\" }")
                                    << u"is cut by its own box"_s << false;
    QTest::newRow("cut by a parent") << QByteArray("Item { objectName: \"box\"; width: 40; height: 40; clip: true\n"
                                                   "  Text { text: \"a rather long line\" } }")
                                     << u"is cut by QQuickItem 'box'"_s << false;
    QTest::newRow("outside the window") << QByteArray("Text { x: 360; text: \"a rather long line\" }")
                                        << u"runs outside the window"_s << false;
    QTest::newRow("beyond a view's content")
        << QByteArray("Flickable { objectName: \"view\"; width: 200; height: 100; clip: true; contentHeight: 300\n"
                      "  Text { y: 290; text: \"a line\" } }")
        << u"cannot be scrolled into view in 'view'"_s << false;
    QTest::newRow("taller than its view, beyond the content")
        << QByteArray("Flickable { objectName: \"view\"; width: 200; height: 100; clip: true; contentHeight: 300\n"
                      "  Text { y: 150; width: 190; wrapMode: Text.WordWrap; font.pixelSize: 20\n"
                      "    text: \"a line\\nanother\\na third\\na fourth\\na fifth\\na sixth\\na seventh\" } }")
        << u"cannot be scrolled into view in 'view'"_s << false;
    QTest::newRow("taller than its view, read while scrolling is fine")
        << QByteArray("Flickable { width: 200; height: 100; clip: true; contentHeight: 400\n"
                      "  Text { y: 150; width: 190; wrapMode: Text.WordWrap; font.pixelSize: 20\n"
                      "    text: \"a line\\nanother\\na third\\na fourth\\na fifth\\na sixth\\na seventh\" } }")
        << QString() << false;
    QTest::newRow("scrolled out of view is fine")
        << QByteArray("Flickable { width: 200; height: 100; clip: true; contentHeight: 300\n"
                      "  Text { y: 20; text: \"one\" }\n  Text { y: 150; text: \"two\" }\n"
                      "  Text { x: 100; y: 95; text: \"three\" } }")
        << QString() << false;
    QTest::newRow("hidden and transparent are fine")
        << QByteArray("Text { text: \"one\" }\nText { text: \"two\"; visible: false }\n"
                      "Text { text: \"three\"; opacity: 0 }\nText { x: 400; text: \"four\"; visible: false }")
        << QString() << false;
    // Legibility: size (the floor a text shrinks to included) and contrast
    // against what is drawn behind, placeholders included.
    QTest::newRow("small") << QByteArray("Text { text: \"small\"; font.pixelSize: 9 }") << u"is drawn at 9.0 px"_s
                           << false;
    QTest::newRow("scaled down") << QByteArray("Text { scale: 0.5; text: \"small\"; font.pixelSize: 20 }")
                                 << u"is drawn at 10.0 px"_s << false;
    QTest::newRow("may shrink too far")
        << QByteArray("Text { width: 200; text: \"fits\"; font.pixelSize: 16; fontSizeMode: Text.HorizontalFit\n"
                      "  minimumPixelSize: 8 }")
        << u"is drawn at 8.0 px"_s << false;
    QTest::newRow("faint") << QByteArray("Text { text: \"faint grey\"; font.pixelSize: 15; color: \"#999999\" }")
                           << u"stands out 2.85:1"_s << false;
    QTest::newRow("large and grey is fine")
        << QByteArray("Text { text: \"large grey\"; font.pixelSize: 20; color: \"#888888\" }") << QString() << false;
    QTest::newRow("faded") << QByteArray("Text { opacity: 0.4; text: \"faded\"; font.pixelSize: 15 }")
                           << u"stands out"_s << false;
    QTest::newRow("faint placeholder")
        << QByteArray("TextField { width: 200; font.pixelSize: 16; placeholderText: \"Name\"\n"
                      "  placeholderTextColor: \"#C4C4C6\"; background: null }")
        << u"\"Name\""_s << false;
    QTest::newRow("white over a light picture")
        << QByteArray("Rectangle { width: 200; height: 60; color: \"#F4A460\"\n"
                      "  Rectangle { x: 30; width: 12; height: 60; color: \"white\" }\n"
                      "  Text { text: \"over a picture\"; font.pixelSize: 16; color: \"white\" } }")
        << u"stands out 1.00:1"_s << false;
    QTest::newRow("over a scrim is fine")
        << QByteArray("Rectangle { width: 200; height: 60; color: \"#F4A460\"\n"
                      "  Rectangle { anchors.fill: parent; color: \"#99000000\" }\n"
                      "  Text { text: \"over a scrim\"; font.pixelSize: 16; color: \"white\" } }")
        << QString() << false;
    // Below the fold: what scrolling brings into view is measured too, at
    // the step it reads best.
    QTest::newRow("faint below the fold")
        << QByteArray("Flickable { width: 200; height: 100; clip: true; contentHeight: 400\n"
                      "  Text { y: 300; text: \"faint below\"; font.pixelSize: 15; color: \"#999999\" } }")
        << u"text \"faint below\" () stands out 2.85:1"_s << false;
    QTest::newRow("below the fold, under a floating button at one step, is fine")
        << QByteArray("Flickable { width: 200; height: 100; clip: true; contentHeight: 400\n"
                      "  Text { y: 150; text: \"a row\"; font.pixelSize: 15 } }\n"
                      "Rectangle { y: 50; width: 200; height: 30; color: \"#444444\" }")
        << QString() << false;
    // Right to left: mixed directions without isolation, and texts at the
    // wrong side of their row.
    QTest::newRow("mixed directions")
        << QByteArray("Text { text: \"\u0627\u0644\u0634\u0631\u0648\u0642 = 06:37 Sunrise\" }")
        << u"mixes both reading directions"_s << false;
    QTest::newRow("isolated is fine")
        << QByteArray("Text { text: \"\u0627\u0644\u0634\u0631\u0648\u0642 \u2068Sunrise\u2069 = 06:37\" }")
        << QString() << false;
    QTest::newRow("aligned left, right to left")
        << QByteArray("Text { x: 20; width: 300; horizontalAlignment: Text.AlignLeft; text: \"\u0639\u0646\u0648\u0627\u0646\" }")
        << u"is aligned to the left in a right-to-left row"_s << true;
    QTest::newRow("mirrored to the left, ending its row, is fine")
        << QByteArray("Item { width: 390; height: 40; LayoutMirroring.enabled: true; LayoutMirroring.childrenInherit: true\n"
                      "  Text { x: 16; width: 200; horizontalAlignment: Text.AlignRight; text: \"12\" }\n"
                      "  Text { x: 300; text: \"\u0639\u0646\u0648\u0627\u0646\" } }")
        << QString() << true;
    QTest::newRow("right to left rows read from the right are fine")
        << QByteArray("Text { anchors.right: parent.right; anchors.rightMargin: 16; text: \"\u0639\u0646\u0648\u0627\u0646\" }\n"
                      "Text { y: 40; x: 16; text: \"12\" }\n"
                      "Text { y: 40; anchors.right: parent.right; anchors.rightMargin: 16; text: \"\u0639\u0646\u0648\u0627\u0646\" }\n"
                      "Text { y: 80; anchors.horizontalCenter: parent.horizontalCenter; text: \"\u0639\u0646\u0648\u0627\u0646\" }")
        << QString() << true;
}

void TestLayout::theWalkFindsFaults()
{
    QFETCH(QByteArray, qml);
    QFETCH(QString, fault);
    QFETCH(bool, rightToLeft);
    QQuickView view;
    view.engine()->addImportPath(u"qrc:/qt/qml"_s);
    QQmlComponent component(view.engine());
    component.setData("import QtQuick\nimport QtQuick.Controls\nimport Sumavel\nItem { width: 390; height: 200\n" + qml
                          + "\n}",
                      QUrl(u"qrc:/qt/qml/Sumavel/probe.qml"_s));
    std::unique_ptr<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    auto *item = qobject_cast<QQuickItem *>(object.get());
    view.resize(390, 200);
    item->setParentItem(view.contentItem());
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const QList<layout::Drawn> drawn = layout::gatherDrawn(item, QSizeF(390, 200));
    QStringList found = layout::overlaps(drawn) + layout::cuts(drawn) + layout::smallTexts(drawn, 11)
                        + layout::unisolated(drawn);
    if (rightToLeft)
        found += layout::wrongSide(drawn);
    found += layout::faintTexts(&view, drawn);
    Figures figures;
    found += belowTheFold(&view, 11, drawn, [] {}, &figures);
    item->setParentItem(nullptr);
    if (fault.isEmpty()) {
        QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));
    } else {
        // The fault, first; a text over an icon is also read against the icon.
        QVERIFY2(!found.isEmpty() && found.size() <= 2, qPrintable(found.join(u'\n')));
        QVERIFY2(found.first().contains(fault), qPrintable(found.first()));
    }
}

void TestLayout::cleanup()
{
    tearDownWorld();
}

void TestLayout::cleanupTestCase()
{
    qInfo("layout: %d pages walked, %d items checked, %d texts measured below the fold", m_rows, m_items,
          m_figures.scrolled);
    if (m_rows > 0)
        qInfo("layout: smallest text %.1f px, lowest contrast %.2f:1", m_figures.smallest, m_figures.lowest);
}

SUMAVEL_TEST_MAIN(TestLayout)
#include "tst_layout.moc"
