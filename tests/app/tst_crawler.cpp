// Taps every control of every route as a finger would, in English with a
// sound device and in Arabic without one, and follows into the pages and
// sheets a tap opens (one level further). Each tap starts from a fresh copy
// of the route: the root application is loaded anew and the route opened.
// Below the window's edge too: each scroll view of the route's page is
// scrolled to its end, step by step as a finger's flicks would move it, and
// the controls each step brings into view are tapped (from a fresh copy
// scrolled by the same steps).
//
// A row also fails on a silent failure: a tap after which our code logs a
// failure (a line of one of our categories with "failed", "error", an SQL
// error, or a sound or download that did not happen) while the screen shows
// nothing new to tell the user.
//
// A row fails on a QML warning or error (the test main makes them fatal), on
// a control that changes nothing a user or the system could notice (what is
// drawn, the pages, the log, the data folder, the host channels, links,
// sounds and haptics), and on a page that a tap opened and no control of it
// closes, and on a control without an accessible name or role (what a
// screen reader says of it), and on a control reached by scrolling whose tap
// scrolls its view away from under the finger while no page opens (the next
// tap would land on another control). A crash ends the program. The rows are
// split over ctest entries by SUMAVEL_CRAWL_SHARD ("index/count").
#include "fakes/test_main.h"
#include "fakes/explore_routes.h"
#include "fakes/explore_world.h"
#include "fakes/fake_audio_player.h"
#include "fakes/fake_clock.h"
#include "fakes/fake_cloud.h"
#include "fakes/fake_haptics.h"
#include "fakes/fake_host_channels.h"
#include "fakes/fake_location_provider.h"
#include "fakes/fake_platform.h"
#include "fakes/fake_platform_views.h"
#include "fakes/fake_web_views.h"
#include "fakes/fixture_server.h"
#include "fakes/log_capture.h"
#include "fakes/quick_support.h"
#include "fakes/scroll_views.h"
#include "fakes/tap_targets.h"
#include "fakes/test_support.h"

#include "app/app_root.h"
#include "core/l10n.h"
#include "core/navigation/app_routes.h"
#include "core/network_guard.h"
#include "core/prefs.h"
#include "platform/address_settings.h"
#include "platform/audio_player.h"

#include <QAccessible>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QPointer>
#include <QQuickView>
#include <QRegularExpression>
#include <QtTest>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Controls that change nothing observable by design, each with its reason.
// A pattern is matched against "route/path-of-the-control".
struct Allowed
{
    QRegularExpression pattern;
    const char *reason;
};
const QList<Allowed> &allowedStill()
{
    static const QList<Allowed> list{
        {QRegularExpression(u"'edgeSwipe'"_s), "takes drags from the page's leading edge; a tap is no gesture"},
        {QRegularExpression(u"'zakatNisabGold'"_s), "gold is the selected nisab already; the silver segment beside it changes it"},
        {QRegularExpression(u"'settingsRow_5_0_segmented_segment0'"_s),
         "kilometres are the selected distance unit already; the miles segment beside it changes it"},
        {QRegularExpression(u"'calendarCell\\d+'"_s), "a tap on the day already selected (today) keeps it; other days change the page"},
        {QRegularExpression(u"'web(Back|Forward|Reload)_touch'"_s),
         "the test's web page records the call but navigates nowhere; the web view's own tests check the calls"},
    };
    return list;
}

// A logged failure: a line of our categories that says something failed.
bool isFailureLine(const QString &category, const QString &line)
{
    static const QRegularExpression failure(
        u"failed|error|not downloaded|not playing|no such (table|column)|has no column|constraint|database is locked|SQL"_s,
        QRegularExpression::CaseInsensitiveOption);
    return category.startsWith(u"sumavel."_s) && failure.match(line).hasMatch();
}

// Failure lines that are no failure of the user's action, each with its reason.
const QList<Allowed> &allowedFailureLines()
{
    static const QList<Allowed> list{};
    return list;
}

// The QML types of the routes' screens ("IslamicCalendarScreen").
const QSet<QString> &routeScreens()
{
    static const QSet<QString> types = [] {
        QSet<QString> out;
        for (const ExploreRoute &route : exploreRoutes())
            out.insert(AppRoutes::build(route.route, route.args).screenName());
        return out;
    }();
    return types;
}

bool allowedToDoNothing(const QString &where)
{
    for (const Allowed &a : allowedStill()) {
        if (a.pattern.match(where).hasMatch())
            return true;
    }
    return false;
}

// A path of the item from the window's root that names each step (class,
// objectName, place among its siblings), stable over fresh loads.
QString pathOf(QQuickItem *item)
{
    // A step's number counts only the siblings of its own kind before it, so
    // that a layer added beside it (a toast, an alert) does not renumber it.
    auto kind = [](QQuickItem *it) {
        const QString type = QString::fromLatin1(it->metaObject()->className()).section(u"_QML"_s, 0, 0);
        return it->objectName().isEmpty() ? type : type + u'\'' + it->objectName() + u'\'';
    };
    QStringList steps;
    for (QQuickItem *it = item; it && it->parentItem(); it = it->parentItem()) {
        const QString own = kind(it);
        int index = 0;
        for (QQuickItem *sibling : it->parentItem()->childItems()) {
            if (sibling == it)
                break;
            if (kind(sibling) == own)
                ++index;
        }
        steps.prepend(own + u'#' + QString::number(index));
    }
    return steps.join(u'/');
}

QString shortName(QQuickItem *item)
{
    if (!item)
        return u"(empty)"_s; // a stack with no page yet
    for (QQuickItem *it = item; it; it = it->parentItem()) {
        if (!it->objectName().isEmpty())
            return it->objectName();
    }
    return QString::fromLatin1(item->metaObject()->className());
}

void collectAll(QQuickItem *item, QList<QQuickItem *> *out)
{
    out->append(item);
    for (QQuickItem *child : item->childItems())
        collectAll(child, out);
}

void collectShown(QQuickItem *item, QList<QQuickItem *> *out)
{
    out->append(harness::shownItems(item));
}

// How many pages and layers a pages() text holds: the stacks' depths and
// the overlay's children.
int layers(const QString &pages)
{
    int count = 0;
    static const QRegularExpression depth(uR"(=(\d+):)"_s);
    for (auto it = depth.globalMatch(pages); it.hasNext();)
        count += it.next().captured(1).toInt();
    return count + int(pages.count(u"overlay:"_s));
}

QString roundText(qreal v)
{
    return QString::number(qRound(v * 2) / 2.0);
}

// The path with the places among siblings left out: what kind of control it
// is (the rows of a list share it).
QString kindOf(const QString &path)
{
    static const QRegularExpression index(u"#\\d+"_s);
    return QString(path).replace(index, u"#"_s);
}

// The kind with the numbers in names left out too: the rows of a list that
// names each row by its number ("quranRow_12") share it.
QString rowKindOf(const QString &path)
{
    static const QRegularExpression number(u"\\d+"_s);
    return kindOf(path).replace(number, u"#"_s);
}

// Controls reached by scrolling that may move their view by design, each
// with its reason; matched against "route/path-of-the-control".
const QList<Allowed> &allowedToScroll()
{
    static const QList<Allowed> list{};
    return list;
}

bool matchesAny(const QList<Allowed> &list, const QString &where)
{
    for (const Allowed &a : list) {
        if (a.pattern.match(where).hasMatch())
            return true;
    }
    return false;
}

} // namespace

class TestCrawler : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void crawl_data();
    void crawl();
    void cleanup();
    void cleanupTestCase();

private:
    // A control to tap: one in the window as the route opens (only a path),
    // or one that scrolling a view of the page brings into view.
    struct Target
    {
        QString path;      // as found
        QString view;      // the path of the scroll view; empty when none
        ScrollWay way;
        int steps = 0;     // scroll steps from the opening position
        QString kind;      // kindOf(path)
        QPointF at;        // its centre in the view's content
    };

    void setUpWorld(const QString &language);
    bool openFresh(const ExploreRoute &route);
    QList<QQuickItem *> controls() const;
    QQuickItem *control(const QString &path) const;
    // The paths of the controls a finger reaches, inside `within` when given,
    // leaving out `known` ones and all but the first two of a list's rows of
    // one kind. Counts the covered ones; adds the kinds seen to `kinds`
    // (rowKindOf).
    QStringList reachable(QQuickItem *within, const QSet<QString> &known, int *covered,
                          QSet<QString> *kinds = nullptr) const;
    bool reachesCentre(QQuickItem *item) const;
    // The controls each scroll view of the page brings into view, step by
    // step to its end, of kinds not among `kinds` (two rows of a kind at
    // most, rows numbered in their names counted as one kind).
    QList<Target> scrolledInto(const ExploreRoute &route, const QSet<QString> &kinds);
    bool scroll(QQuickItem *view, ScrollWay way, int steps);
    QQuickItem *itemAt(const QString &path) const;
    QQuickItem *locate(QQuickItem *view, const Target &target) const;
    // The target's control in a fresh copy: scrolled into view first.
    QQuickItem *bringUp(const Target &target);
    QQuickItem *routePage() const;
    QHash<QString, QString> snapshot() const;
    QString effects() const;
    QString pages() const;
    void settle();
    void tap(QQuickItem *item, qreal across = 0.5);
    bool tapAndObserve(const std::function<QQuickItem *()> &find);
    // The texts shown now (every visible text item's text).
    QSet<QString> shownTexts() const;
    // After a tap: the failure lines logged since the line `from` when no
    // new text or layer tells the user, else empty.
    QStringList silentFailures(qsizetype from, const QSet<QString> &textsBefore, const QString &pagesBefore) const;

    std::unique_ptr<ExploreWorld> m_world;
    std::unique_ptr<FakeHaptics> m_haptics;
    std::unique_ptr<FakeAudioPlayers> m_audio;
    std::unique_ptr<LogCapture> m_log;
    std::unique_ptr<QQuickView> m_view;

    int m_routes = 0;
    int m_tapped = 0;
    int m_pages = 0;
    int m_covered = 0;
    int m_named = 0;
    int m_scrolled = 0;
};

void TestCrawler::initTestCase()
{
    startMediaBackend(); // its first use prints a line of its own
}

void TestCrawler::crawl_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("language");
    int shard = 0, shards = 1;
    const QStringList share = qEnvironmentVariable("SUMAVEL_CRAWL_SHARD").split(u'/'); // "index/count"
    if (share.size() == 2) {
        shard = share[0].toInt();
        shards = std::max(1, share[1].toInt());
    }
    const QList<ExploreRoute> &routes = exploreRoutes();
    int row = 0;
    for (const QString &language : {u"en"_s, u"ar"_s}) {
        for (int i = 0; i < routes.size(); ++i, ++row) {
            if (row % shards == shard)
                QTest::addRow("%s-%s", qPrintable(appRouteName(routes[i].route)), qPrintable(language)) << i << language;
        }
    }
}

void TestCrawler::setUpWorld(const QString &language)
{
    m_world = std::make_unique<ExploreWorld>();
    QVERIFY(m_world->ready());
    // As the desktop host does: a mail is composed.
    m_world->host.answer(u"sumavel/mail"_s, u"compose"_s, true);
    m_haptics = std::make_unique<FakeHaptics>();
    // English plays through a sound device; Arabic on a machine without one.
    if (language == u"en"_s)
        m_audio = std::make_unique<FakeAudioPlayers>();
    else
        DesktopAudioPlayer::setOutputsForTesting(QList<QByteArray>{});
    L10n::instance().setLanguage(language);
    m_log = std::make_unique<LogCapture>();
}

void TestCrawler::cleanup()
{
    releaseView(m_view);
    m_log.reset();
    m_audio.reset();
    DesktopAudioPlayer::setOutputsForTesting(std::nullopt);
    m_haptics.reset();
    m_world.reset();
    L10n::instance().setLanguage(u"en"_s);
}

bool TestCrawler::openFresh(const ExploreRoute &route)
{
    releaseView(m_view);
    m_view = std::make_unique<QQuickView>();
    const QString error = openRoute(*m_view, &route);
    if (!error.isEmpty()) {
        qWarning("crawler: %s", qPrintable(error));
        return false;
    }
    settle();
    return true;
}

// Waits until page transitions end and two looks a moment apart agree.
void TestCrawler::settle()
{
    waitForStill(m_view->contentItem());
    QElapsedTimer clock;
    clock.start();
    QHash<QString, QString> last = snapshot();
    int still = 0; // looks in a row that agree
    // A page whose own animation never ends is taken as it is after 5 s; a
    // flick's glide or a page's slide is waited for much longer, as both
    // advance per drawn frame and a busy machine draws few.
    const auto gliding = [this] { return anyFlickMoving(m_view->contentItem()) || anyStackBusy(m_view->contentItem()); };
    while (clock.elapsed() < 5000 || (clock.elapsed() < 30000 && gliding())) {
        QTest::qWait(40);
        QHash<QString, QString> now = snapshot();
        still = now == last && !anyStackBusy(m_view->contentItem()) ? still + 1 : 0;
        if (still == 2)
            return;
        last = std::move(now);
    }
}

QList<QQuickItem *> TestCrawler::controls() const
{
    return tapTargets(m_view.get());
}

QQuickItem *TestCrawler::control(const QString &path) const
{
    for (QQuickItem *item : controls()) {
        if (pathOf(item) == path)
            return item;
    }
    return nullptr;
}

bool TestCrawler::reachesCentre(QQuickItem *item) const
{
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QQuickItem *hit = itemAtScenePoint(m_view->contentItem(), centre);
    return hit == item || item->isAncestorOf(hit);
}

QStringList TestCrawler::reachable(QQuickItem *within, const QSet<QString> &known, int *covered,
                                   QSet<QString> *seenKinds) const
{
    QHash<QString, int> kinds;
    QStringList out;
    for (QQuickItem *item : controls()) {
        if (within && !within->isAncestorOf(item))
            continue;
        const QString path = pathOf(item);
        if (known.contains(path))
            continue;
        if (!reachesCentre(item)) {
            if (covered)
                ++*covered; // under another layer or control: no finger reaches it there
            continue;
        }
        const QString kind = kindOf(path);
        if (seenKinds)
            seenKinds->insert(rowKindOf(path));
        if (++kinds[kind] > 2)
            continue;
        out << path;
    }
    return out;
}

QQuickItem *TestCrawler::itemAt(const QString &path) const
{
    QList<QQuickItem *> shownItems;
    collectShown(m_view->contentItem(), &shownItems);
    for (QQuickItem *item : std::as_const(shownItems)) {
        if (pathOf(item) == path)
            return item;
    }
    return nullptr;
}

// Scrolls the view by the steps, each as a finger's flick leaves it (the
// last of many goes to the end at once), and waits for the page to settle.
bool TestCrawler::scroll(QQuickItem *view, ScrollWay way, int steps)
{
    for (int step = 1; step <= steps; ++step) {
        if (!scrollStep(view, way, step > kFlicks))
            return false;
        settle();
    }
    return true;
}

QList<TestCrawler::Target> TestCrawler::scrolledInto(const ExploreRoute &route, const QSet<QString> &kinds)
{
    QList<Target> out;
    QHash<QString, int> newKinds;
    QList<QPair<QString, ScrollWay>> views;
    for (const auto &[view, way] : scrollViews(routePage(), m_view->size()))
        views.append({pathOf(view), way});
    for (int i = 0; i < views.size(); ++i) {
        // Each view from a fresh copy: scrolling one may move or drop another.
        if (i > 0 && !openFresh(route))
            break;
        const auto &[viewPath, way] = views.at(i);
        const QPointer<QQuickItem> view(itemAt(viewPath));
        QSet<QString> seen; // kind and place in the content
        for (int step = 0; view; ++step) {
            if (step > 0) {
                if (!scrollStep(view, way, step > kFlicks))
                    break;
                settle();
            }
            auto *content = view ? view->property("contentItem").value<QQuickItem *>() : nullptr;
            if (view && qEnvironmentVariableIsSet("SUMAVEL_CRAWL_DEBUG"))
                qInfo() << "scrolled" << shortName(view) << (way.across ? "across" : "down") << "step" << step << "to"
                        << view->property(way.across ? "contentX" : "contentY").toReal();
            for (QQuickItem *item : controls()) {
                if (!view || !content || !view->isAncestorOf(item) || !reachesCentre(item))
                    continue;
                const QString path = pathOf(item);
                const QString kind = kindOf(path);
                const QPointF at = item->mapToItem(content, QPointF(item->width() / 2, item->height() / 2));
                const QString key = kind + u'@' + roundText(at.x()) + u',' + roundText(at.y());
                if (seen.contains(key))
                    continue;
                seen.insert(key);
                const QString rowKind = rowKindOf(path);
                if (step == 0 || kinds.contains(rowKind) || ++newKinds[rowKind] > 2)
                    continue;
                out.append(Target{path, viewPath, way, step, kind, at});
            }
            if (step > kFlicks)
                break;
        }
    }
    return out;
}

QQuickItem *TestCrawler::locate(QQuickItem *view, const Target &target) const
{
    auto *content = view ? view->property("contentItem").value<QQuickItem *>() : nullptr;
    if (!content)
        return nullptr;
    // The control of the kind nearest to where it was found: an earlier tap
    // of the row may have stored something that adds or drops rows above it.
    QQuickItem *nearest = nullptr;
    qreal distance = 0;
    for (QQuickItem *item : controls()) {
        if (!view->isAncestorOf(item) || kindOf(pathOf(item)) != target.kind || !reachesCentre(item))
            continue;
        const QPointF at = item->mapToItem(content, QPointF(item->width() / 2, item->height() / 2));
        const qreal d = QLineF(at, target.at).length();
        if (!nearest || d < distance) {
            nearest = item;
            distance = d;
        }
    }
    return nearest;
}

QQuickItem *TestCrawler::bringUp(const Target &target)
{
    if (target.view.isEmpty())
        return control(target.path);
    QQuickItem *view = itemAt(target.view);
    if (!view || !scroll(view, target.way, target.steps))
        return nullptr;
    return locate(itemAt(target.view), target);
}

// The route's page: the top page of the stack that took it.
QQuickItem *TestCrawler::routePage() const
{
    QQuickItem *best = nullptr;
    QList<QQuickItem *> shown;
    collectShown(m_view->contentItem(), &shown);
    for (QQuickItem *item : std::as_const(shown)) {
        if (item->inherits("QQuickStackView") && item->property("depth").toInt() > 1)
            best = item->property("currentItem").value<QQuickItem *>();
        else if (item->parentItem() && item->parentItem()->objectName() == u"overlay"_s)
            best = item; // a presented route
    }
    return best;
}

QHash<QString, QString> TestCrawler::snapshot() const
{
    QHash<QString, QString> look;
    QList<QQuickItem *> shown;
    collectShown(m_view->contentItem(), &shown);
    for (QQuickItem *item : std::as_const(shown)) {
        const QPointF at = item->mapToScene(QPointF(0, 0));
        QString value = roundText(at.x()) + u',' + roundText(at.y()) + u' ' + roundText(item->width()) + u'x'
                        + roundText(item->height()) + u" o"_s + roundText(item->opacity());
        for (const char *name : {"text", "checked", "currentIndex", "source", "activeFocus", "color", "value", "position"}) {
            const QVariant v = item->property(name);
            if (v.isValid())
                value += u' ' + QString::fromLatin1(name) + u'=' + v.toString();
        }
        look.insert(pathOf(item), value);
    }
    return look;
}

// What a tap may do besides the screen: log lines, host calls, links and
// shares, sounds, haptics, files in the data folder.
QString TestCrawler::effects() const
{
    QString files;
    QDirIterator it(m_world->data.root(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        files += it.filePath() + u':' + QString::number(it.fileInfo().size()) + u':'
                 + QString::number(it.fileInfo().lastModified().toMSecsSinceEpoch()) + u';';
    }
    return QString::number(m_log->lines().size()) + u'|' + QString::number(m_world->host.calls.size()) + u'|'
           + QString::number(m_world->links.opened.size() + m_world->links.shared.size()) + u'|'
           + QString::number(m_audio ? m_audio->calls().size() : 0) + u'|' + QString::number(m_haptics->impacts.size())
           + u'|' + QString::number(qHash(files));
}

// The pages and layers shown: every stack's depth and the overlay's children.
QString TestCrawler::pages() const
{
    QStringList parts;
    QList<QQuickItem *> all;
    collectAll(m_view->contentItem(), &all);
    for (QQuickItem *item : std::as_const(all)) {
        if (item->inherits("QQuickStackView") && !item->objectName().isEmpty())
            parts << item->objectName() + u'=' + item->property("depth").toString() + u':'
                         + shortName(item->property("currentItem").value<QQuickItem *>());
        else if (item->parentItem() && item->parentItem()->objectName() == u"overlay"_s && shown(item))
            parts << u"overlay:"_s + shortName(item);
    }
    return parts.join(u' ');
}

QSet<QString> TestCrawler::shownTexts() const
{
    QSet<QString> texts;
    QList<QQuickItem *> shownItems;
    collectShown(m_view->contentItem(), &shownItems);
    for (QQuickItem *item : std::as_const(shownItems)) {
        const QVariant text = item->property("text");
        if (text.typeId() == QMetaType::QString && !text.toString().trimmed().isEmpty() && item->opacity() > 0)
            texts.insert(text.toString());
    }
    return texts;
}

QStringList TestCrawler::silentFailures(qsizetype from, const QSet<QString> &textsBefore, const QString &pagesBefore) const
{
    QStringList failures;
    const QStringList &lines = m_log->lines();
    const QStringList &categories = m_log->categories();
    for (qsizetype i = from; i < lines.size(); ++i) {
        if (isFailureLine(categories.value(i), lines[i]) && !matchesAny(allowedFailureLines(), lines[i]))
            failures << lines[i];
    }
    if (failures.isEmpty())
        return {};
    // Told: a layer opened (an alert, a sheet) or a text appeared.
    if (layers(pages()) > layers(pagesBefore) || !(shownTexts() - textsBefore).isEmpty())
        return {};
    return failures;
}

void TestCrawler::tap(QQuickItem *item, qreal across)
{
    const QPointF point = item->mapToScene(QPointF(item->width() * across, item->height() / 2));
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, point.toPoint());
    settle();
}

// Taps the control at its centre; a wide control that shows no change
// there (a segmented control on its selected segment) is tapped again near
// each end. True when something changed.
bool TestCrawler::tapAndObserve(const std::function<QQuickItem *()> &find)
{
    const QString pagesBefore = pages();
    for (qreal across : {0.5, 0.15, 0.85}) {
        QQuickItem *item = find();
        if (!item || (across != 0.5 && item->width() < 2 * item->height()))
            return false;
        const QHash<QString, QString> before = snapshot();
        const QString effectsBefore = effects();
        tap(item, across); // the item may be gone afterwards
        if (snapshot() != before || effects() != effectsBefore || pages() != pagesBefore)
            return true;
    }
    return false;
}

void TestCrawler::crawl()
{
    QFETCH(int, index);
    QFETCH(QString, language);
    const ExploreRoute route = exploreRoutes().at(index);
    const QString name = appRouteName(route.route);
    setUpWorld(language);
    QVERIFY2(openFresh(route), qPrintable(name + u" did not open"_s));
    ++m_routes;
    const QString basePages = pages();
    QSet<QString> baseAll;
    for (QQuickItem *item : controls())
        baseAll.insert(pathOf(item));

    // The home shell around the route (its tab bar) is the same on every
    // route: its controls are tapped on the first route only.
    QQuickItem *page = routePage();
    QVERIFY2(page, qPrintable(name + u": no page on top"_s));
    int covered = 0;
    QSet<QString> kinds;
    const QStringList paths = reachable(index == 0 ? nullptr : page, {}, &covered, &kinds);
    m_covered += covered;
    QStringList unnamed;
    int named = 0;
    auto checkName = [&](QQuickItem *item, const QString &path) {
        QAccessible::setActive(true); // as a screen reader would: the Controls made since name themselves
        if (item && !accessiblyIgnored(item)) {
            ++named;
            const QString gap = accessibilityGap(item);
            if (!gap.isEmpty())
                unnamed << name + u": "_s + describeControl(item) + u" ("_s + gap + u") "_s + path;
        }
    };
    auto checkNames = [&](const QStringList &found) {
        for (const QString &path : found)
            checkName(control(path), path);
    };
    checkNames(paths);
    // SUMAVEL_CRAWL_NAMES_ONLY: the names and roles of the route's own
    // controls only, without taps (a quick look while naming controls).
    if (qEnvironmentVariableIsSet("SUMAVEL_CRAWL_NAMES_ONLY")) {
        m_named += named;
        qInfo("checked %s in %s: %d controls for a name and role", qPrintable(name), qPrintable(language), named);
        QVERIFY2(unnamed.isEmpty(), qPrintable(u"controls without an accessible name or role:\n  "_s + unnamed.join(u"\n  "_s)));
        return;
    }

    // Then what scrolling the page's views brings into view.
    QList<Target> targets;
    for (const QString &path : paths)
        targets.append(Target{path, {}, {}, 0, kindOf(path), {}});
    const QList<Target> scrolled = scrolledInto(route, kinds);
    targets += scrolled;

    QStringList stillControls;
    QStringList silent; // taps whose failure the user is not told of
    QStringList stuckPages;
    QStringList movedViews;
    QStringList scrolledLabels;
    QSet<QString> explored;
    int tapped = 0, reached = 0;
    for (const Target &target : std::as_const(targets)) {
        const QString &path = target.path;
        QVERIFY(openFresh(route));
        QQuickItem *item = bringUp(target);
        if (!item)
            continue; // this copy of the route does not show it (a time-dependent control)
        const QString label = name + u'/' + shortName(item) + u" ("_s + path + u')';
        QPointer<QQuickItem> view;
        QSet<QString> inView; // what the scrolled page shows before the tap
        qreal viewAt = 0;
        const char *position = target.way.across ? "contentX" : "contentY";
        if (!target.view.isEmpty()) {
            checkName(item, path);
            scrolledLabels << describeControl(item);
            view = itemAt(target.view);
            viewAt = view ? view->property(position).toReal() : 0;
            for (QQuickItem *shownControl : controls())
                inView.insert(pathOf(shownControl));
        }
        const QString pagesBefore = pages();
        const qsizetype logBefore = m_log->lines().size();
        const QSet<QString> textsBefore = shownTexts();
        const bool changed = tapAndObserve([&] {
            return target.view.isEmpty() ? control(path) : locate(view, target);
        });
        ++tapped;
        for (const QString &line : silentFailures(logBefore, textsBefore, pagesBefore))
            silent << label + u": "_s + line;
        if (QTest::currentTestFailed())
            QFAIL(qPrintable(u"after tapping "_s + label));
        const QString afterPages = pages();
        if (!changed && !allowedToDoNothing(name + u'/' + path)) {
            stillControls << label;
        }
        // A control reached by scrolling keeps its view where the finger
        // left it, unless the tap took the user elsewhere.
        if (view && afterPages == pagesBefore && std::abs(view->property(position).toReal() - viewAt) > 1
            && !matchesAny(allowedToScroll(), name + u'/' + path)) {
            movedViews << label + u": from "_s + roundText(viewAt) + u" to "_s
                              + roundText(view->property(position).toReal());
        }
        if (layers(afterPages) <= layers(basePages) || explored.contains(afterPages))
            continue; // nothing opened (or back out of the route)
        // A page or layer opened: tap each of its controls once, from a fresh
        // copy, unless it is a route's own screen, which has its own row.
        explored.insert(afterPages);
        ++reached;
        if (QQuickItem *top = routePage()) {
            const QString type = QString::fromLatin1(top->metaObject()->className()).section(u"_QML"_s, 0, 0);
            if (top != page && routeScreens().contains(type))
                continue;
        }
        // Only what the new page or layer brought: the rest was tapped above.
        const QStringList childPaths
            = reachable(nullptr, QSet<QString>(paths.cbegin(), paths.cend()) + baseAll + inView, nullptr);
        checkNames(childPaths);
        bool left = false;
        const int openedDepth = layers(afterPages);
        if (qEnvironmentVariableIsSet("SUMAVEL_CRAWL_DEBUG"))
            qInfo() << "reached" << afterPages << "with" << childPaths;
        for (const QString &childPath : std::as_const(childPaths)) {
            QVERIFY(openFresh(route));
            QQuickItem *again = bringUp(target);
            if (!again)
                continue;
            tap(again);
            QQuickItem *child = control(childPath);
            if (!child)
                continue;
            const QString childLabel = label + u" > "_s + shortName(child) + u" ("_s + childPath + u')';
            const QString childPagesBefore = pages();
            const qsizetype childLogBefore = m_log->lines().size();
            const QSet<QString> childTextsBefore = shownTexts();
            const bool childChanged = tapAndObserve([&] { return control(childPath); });
            ++tapped;
            for (const QString &line : silentFailures(childLogBefore, childTextsBefore, childPagesBefore))
                silent << childLabel + u": "_s + line;
            if (QTest::currentTestFailed())
                QFAIL(qPrintable(u"after tapping "_s + childLabel));
            // A closing page may still be sliding away when the screen looks
            // still for a moment (frames come slowly on a loaded machine).
            if (childChanged && waitUntil([&] { return layers(pages()) < openedDepth; }, 1500))
                left = true;
            if (!childChanged && !allowedToDoNothing(name + u'/' + childPath))
                stillControls << childLabel;
        }
        if (!left)
            stuckPages << name + u": "_s + afterPages;
    }
    m_tapped += tapped;
    m_pages += reached;
    m_named += named;
    m_scrolled += int(scrolledLabels.size());
    qInfo("crawled %s in %s: %d controls tapped (%d reached by scrolling), %d pages reached, %d covered, %d checked "
          "for a name and role",
          qPrintable(name), qPrintable(language), tapped, int(scrolledLabels.size()), reached, covered, named);
    if (!scrolledLabels.isEmpty())
        qInfo("reached by scrolling in %s: %s", qPrintable(name), qPrintable(scrolledLabels.join(u"; "_s)));
    QVERIFY2(unnamed.isEmpty(), qPrintable(u"controls without an accessible name or role:\n  "_s + unnamed.join(u"\n  "_s)));
    QVERIFY2(stillControls.isEmpty(), qPrintable(u"controls that change nothing:\n  "_s + stillControls.join(u"\n  "_s)));
    QVERIFY2(silent.isEmpty(), qPrintable(u"taps that fail without telling the user:\n  "_s + silent.join(u"\n  "_s)));
    QVERIFY2(stuckPages.isEmpty(), qPrintable(u"pages that cannot be left:\n  "_s + stuckPages.join(u"\n  "_s)));
    QVERIFY2(movedViews.isEmpty(),
             qPrintable(u"controls whose tap scrolls their view away from the finger:\n  "_s + movedViews.join(u"\n  "_s)));
}

void TestCrawler::cleanupTestCase()
{
    qInfo("crawler: %d routes opened, %d controls tapped (%d reached by scrolling), %d pages reached, %d controls "
          "covered, %d checked for a name and role",
          m_routes, m_tapped, m_scrolled, m_pages, m_covered, m_named);
}

SUMAVEL_TEST_MAIN(TestCrawler)
#include "tst_crawler.moc"
