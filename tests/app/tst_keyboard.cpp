// The keyboard as a desktop user drives the app, keys sent to the window:
// Tab through a form's fields and Return to submit it, Return on the alert
// it brings, Escape / Alt+Left / Backspace back from a pushed or presented
// page (Backspace edits a focused field instead), the arrow keys through
// the onboarding in both reading directions, Space on a counter, and a
// counter's Reset that Return does not confirm. Tab and Shift+Tab through
// every route, the tab bar and a sheet (each stop a shown control, in
// reading order, with the focus ring around it), Space and Return on the
// focused control, and Delete on a list's row, which asks first.
#include "fakes/test_main.h"
#include "fakes/explore_world.h"
#include "fakes/fake_clock.h"
#include "fakes/fake_host_channels.h"
#include "fakes/fake_location_provider.h"
#include "fakes/quick_support.h"
#include "fakes/explore_routes.h"
#include "fakes/tap_targets.h"
#include "fakes/test_support.h"

#include "app/app_root.h"
#include "core/l10n.h"
#include "core/navigation/app_route.h"
#include "core/navigation/app_routes.h"
#include "core/prefs.h"
#include "features/alarm/alarm_record.h"
#include "features/alarm/alarm_store.h"
#include "features/app_settings/theme_color_state.h"
#include "core/navigation/navigator.h"
#include "screens/dashboard/dashboard_state.h"
#include "services/tasbih_manager.h"
#include <qcoro/qcorotask.h>

#include <QAccessible>
#include <QImage>
#include <QQmlContext>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;

namespace {
QRectF rectOf(const QQuickItem *item)
{
    return QRectF(0, 0, item->width(), item->height());
}

bool scrollable(const QQuickItem *item)
{
    return item->inherits("QQuickFlickable") && item->property("interactive").toBool();
}

// Where a control lies, for the reading order: its rectangle in the window,
// or, inside views that scroll, the outermost view's rectangle in the
// window, then each inner view's (and at last the control's) in the content
// of the view around it. Scrolling moves no level against its neighbours.
struct Place
{
    QList<QRectF> levels;
};

Place placeOf(QQuickItem *item)
{
    QList<QQuickItem *> views; // the outermost first
    for (QQuickItem *it = item->parentItem(); it; it = it->parentItem()) {
        if (scrollable(it))
            views.prepend(it);
    }
    Place place;
    QQuickItem *around = nullptr;
    for (qsizetype level = 0; level <= views.size(); ++level) {
        QQuickItem *subject = level < views.size() ? views[level] : item;
        QQuickItem *content = around ? around->property("contentItem").value<QQuickItem *>() : nullptr;
        place.levels.append(content ? subject->mapRectToItem(content, rectOf(subject))
                                    : subject->mapRectToScene(rectOf(subject)));
        around = subject;
    }
    return place;
}

// Whether b comes after a in reading order: on a later line, or on the same
// line further in the reading direction, or inside a.
bool readsAfter(const Place &a, const Place &b, bool rightToLeft)
{
    qsizetype level = 0;
    while (level + 1 < a.levels.size() && level + 1 < b.levels.size() && a.levels[level] == b.levels[level])
        ++level;
    const QRectF first = a.levels[level];
    const QRectF next = b.levels[level];
    constexpr qreal slack = 1;
    if (first.adjusted(-slack, -slack, slack, slack).contains(next))
        return true;
    const bool sameLine = std::min(first.bottom(), next.bottom()) - std::max(first.top(), next.top()) > slack;
    if (!sameLine)
        return next.top() >= first.bottom() - slack;
    return rightToLeft ? next.center().x() < first.center().x() + slack
                       : next.center().x() > first.center().x() - slack;
}

// The controls a finger can tap on the window now, less the backdrops beside
// a sheet (a tap area over the whole window) and what screen readers are
// told to pass over, and gestures the keyboard has its own key for
// (KeyboardNavigation.skip): the keyboard must reach each of them.
QList<QPointer<QQuickItem>> keyboardControls(QQuickWindow *window)
{
    QList<QPointer<QQuickItem>> out;
    const QRectF whole(QPointF(0, 0), QSizeF(window->size()));
    for (QQuickItem *item : tapTargets(window)) {
        const QQmlProperty skip(item, u"KeyboardNavigation.skip"_s, qmlContext(item));
        if (!accessiblyIgnored(item) && !(skip.isValid() && skip.read().toBool())
            && !item->mapRectToScene(rectOf(item)).contains(whole))
            out.append(item);
    }
    return out;
}

// The part of the item inside the window.
QRectF onScreen(QQuickItem *item)
{
    QRectF rect = item->mapRectToScene(rectOf(item)) & QRectF(QPointF(0, 0), QSizeF(item->window()->size()));
    for (QQuickItem *it = item->parentItem(); it && !rect.isEmpty(); it = it->parentItem()) {
        if (it->clip())
            rect &= it->mapRectToScene(rectOf(it));
    }
    return rect;
}

double luminance(QRgb rgb)
{
    auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) + 0.0722 * channel(qBlue(rgb));
}

double contrast(QRgb a, QRgb b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
} // namespace

class TestKeyboard : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void formTabOrder_data();
    void formTabOrder();
    void returnSubmitsAndConfirms_data();
    void returnSubmitsAndConfirms();
    void backKeys_data();
    void backKeys();
    void locationAlertAnswersBackKeys_data();
    void locationAlertAnswersBackKeys();
    void backspaceEditsAFocusedField();
    void arrowsPageTheOnboarding_data();
    void arrowsPageTheOnboarding();
    void spaceCountsOnTheCounter();
    void returnDoesNotConfirmAReset_data();
    void returnDoesNotConfirmAReset();
    void tabWalksEveryRoute_data();
    void tabWalksEveryRoute();
    void tabBarInReadingOrder_data();
    void tabBarInReadingOrder();
    void sheetKeepsTheFocus();
    void spaceAndReturnActivate_data();
    void spaceAndReturnActivate();
    void ringOnlyForTheKeyboard();
    void ringStandsOut_data();
    void ringStandsOut();
    void deleteAsksFirst_data();
    void deleteAsksFirst();
    void focusStaysOnARemadeRow();

private:
    bool show(bool introShown = true);
    QQuickItem *tabPage() const { return currentPageOf(m_view->rootObject(), u"tabNavigator0"_s); }
    // The name of the focused item or of its nearest named ancestor.
    QString focused() const;
    void click(QQuickItem *item)
    {
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    }
    QQuickItem *openRoute(const QString &route, bool present, const QVariant &args = {});
    QString count() const
    {
        QQuickItem *value = findShown(m_view->rootObject(), u"tasbihCountValue"_s);
        return value ? value->property("text").toString() : QString();
    }

    // The focused item's description, and what is wrong with it as a stop of
    // Tab: "" when it is a shown, enabled control on the screen with the
    // focus ring around it.
    QString stopProblem(QQuickItem *item) const;
    QQuickItem *ring() const { return findItem(m_view->contentItem(), u"focusRing"_s); }
    // Tab (or Shift+Tab) until the focus comes back to where it was first;
    // the stops in order. Stops after at most limit keys.
    // With names and places, the stops' descriptions and places as each was focused.
    QList<QPointer<QQuickItem>> tabRound(Qt::Key key, int limit, QStringList *problems, QStringList *names = nullptr,
                                         QList<Place> *places = nullptr);
    QQuickItem *tabTo(const QString &name, int limit = 200);
    // A point of the window where a click does nothing; null when none.
    QPoint inertPoint() const
    {
        for (int y = 5; y < m_view->height(); y += 10) {
            for (int x = 5; x < m_view->width(); x += 10) {
                QQuickItem *hit = itemAtScenePoint(m_view->contentItem(), QPointF(x, y));
                bool reacts = false;
                for (QQuickItem *it = hit; it && !reacts; it = it->parentItem())
                    reacts = reactsToTaps(it);
                if (!reacts)
                    return QPoint(x, y);
            }
        }
        return {};
    }
    bool openExplored(const ExploreRoute &route);

    std::unique_ptr<ExploreWorld> m_world;
    std::unique_ptr<LondonDevice> m_device;
    std::unique_ptr<QQuickView> m_view;
};

void TestKeyboard::init()
{
    if (QByteArray(QTest::currentTestFunction()) == "tabWalksEveryRoute") {
        m_world = std::make_unique<ExploreWorld>();
        QVERIFY(m_world->ready());
    } else {
        m_device = std::make_unique<LondonDevice>();
    }
}

void TestKeyboard::cleanup()
{
    releaseView(m_view);
    m_device.reset();
    m_world.reset();
    L10n::instance().setLanguage(u"en"_s);
}

bool TestKeyboard::show(bool introShown)
{
    if (introShown)
        Prefs::instance().setIntroShown();
    AppRoot::instance().setHomeShown(introShown); // else the splash, then the onboarding
    m_view = std::make_unique<QQuickView>();
    const QString error = showRootApp(*m_view);
    if (!error.isEmpty()) {
        qWarning("keyboard: the root application did not load: %s", qPrintable(error));
        return false;
    }
    m_view->requestActivate();
    return introShown ? waitForShown(m_view->rootObject(), u"homeShell"_s) != nullptr
                      : waitForShown(m_view->rootObject(), u"introScreen"_s, 10000) != nullptr;
}

// Opens the route over the first tab (pushed, or presented over everything)
// and returns its page once it stands still.
QQuickItem *TestKeyboard::openRoute(const QString &route, bool present, const QVariant &args)
{
    QQuickItem *tab = nullptr;
    if (!waitUntil([&] { return (tab = tabPage()) != nullptr; }))
        return nullptr;
    const AppRoute value = *appRouteFromName(route);
    if (present)
        AppRoutes::instance().present(tab, value, args);
    else
        AppRoutes::instance().open(tab, value, true, args);
    const QString screen = route + u"Screen"_s;
    QQuickItem *page = waitForShown(m_view->rootObject(), screen);
    waitForStill(m_view->rootObject());
    return page;
}

void TestKeyboard::formTabOrder_data()
{
    QTest::addColumn<QString>("route");
    QTest::addColumn<QStringList>("order");
    QTest::newRow("login") << u"login"_s
                           << QStringList{u"loginEmailInput"_s, u"loginPasswordInput"_s, u"loginPasswordEye"_s,
                                          u"loginForgotPassword"_s, u"loginButton"_s};
    QTest::newRow("signup") << u"signup"_s
                            << QStringList{u"signupFullNameInput"_s, u"signupEmailInput"_s, u"signupPasswordInput"_s,
                                           u"signupPasswordEye"_s, u"signupConfirmationInput"_s,
                                           u"signupConfirmationEye"_s, u"signupAgreeBox"_s, u"signupTermsLink"_s,
                                           u"signupPrivacyLink"_s, u"signupButton"_s};
    QTest::newRow("forgotPassword") << u"forgotPassword"_s << QStringList{u"forgotEmailInput"_s, u"forgotContinue"_s};
}

// A click in the first field, then Tab to each next one; Shift+Tab goes back.
void TestKeyboard::formTabOrder()
{
    QFETCH(QString, route);
    QFETCH(QStringList, order);
    QVERIFY(show());
    QVERIFY2(openRoute(route, false), qPrintable(route + u" did not open"_s));
    QQuickItem *first = waitForShown(m_view->rootObject(), order.first());
    QVERIFY(first);
    click(first);
    QTRY_COMPARE(focused(), order.first());
    for (int i = 1; i < order.size(); ++i) {
        QTest::keyClick(m_view.get(), Qt::Key_Tab);
        QTRY_COMPARE(focused(), order[i]);
    }
    QTest::keyClick(m_view.get(), Qt::Key_Backtab, Qt::ShiftModifier);
    QTRY_COMPARE(focused(), order[order.size() - 2]);
}

void TestKeyboard::returnSubmitsAndConfirms_data()
{
    QTest::addColumn<QString>("route");
    QTest::addColumn<QString>("field");
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<QString>("message");
    QTest::newRow("login, Return in the password") << u"login"_s << u"loginPasswordInput"_s << Qt::Key_Return
                                                   << L10n::instance().tr(u"Please enter email and password."_s);
    QTest::newRow("login, Enter in the email") << u"login"_s << u"loginEmailInput"_s << Qt::Key_Enter
                                               << L10n::instance().tr(u"Please enter email and password."_s);
    QTest::newRow("forgot password") << u"forgotPassword"_s << u"forgotEmailInput"_s << Qt::Key_Return
                                     << L10n::instance().tr(u"Please enter your email."_s);
}

// Return in a field of an empty form submits it, which asks for the
// missing fields in an alert; Return again confirms the alert and closes it.
void TestKeyboard::returnSubmitsAndConfirms()
{
    QFETCH(QString, route);
    QFETCH(QString, field);
    QFETCH(Qt::Key, key);
    QFETCH(QString, message);
    QVERIFY(show());
    openRoute(route, false);
    QQuickItem *input = waitForShown(m_view->rootObject(), field);
    QVERIFY(input);
    click(input);
    QTRY_COMPARE(focused(), field);
    QTest::keyClick(m_view.get(), key);
    // The account alerts lie on the window, above the application's tree.
    QQuickItem *text = waitForShown(m_view->contentItem(), u"accountAlertMessage"_s);
    QVERIFY2(text, "no alert after Return");
    QCOMPARE(text->property("text").toString(), message);
    QTest::keyClick(m_view.get(), key);
    QTRY_VERIFY(!findShown(m_view->contentItem(), u"accountAlertMessage"_s));
    QVERIFY(findShown(m_view->rootObject(), field)); // the form stays
}

void TestKeyboard::backKeys_data()
{
    QTest::addColumn<bool>("present");
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    for (bool present : {false, true}) {
        const char *how = present ? "presented" : "pushed";
        QTest::addRow("%s, Escape", how) << present << Qt::Key_Escape << Qt::KeyboardModifiers();
        QTest::addRow("%s, Alt+Left", how) << present << Qt::Key_Left << Qt::KeyboardModifiers(Qt::AltModifier);
        QTest::addRow("%s, Backspace", how) << present << Qt::Key_Backspace << Qt::KeyboardModifiers();
    }
}

// The about page, pushed from the first tab or presented over everything,
// closes on each back key and leaves the dashboard on top; a further back
// key on the dashboard changes nothing.
void TestKeyboard::backKeys()
{
    QFETCH(bool, present);
    QFETCH(Qt::Key, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QVERIFY(show());
    QQuickItem *before = tabPage();
    QVERIFY2(openRoute(u"info"_s, present), "the page did not open");
    QTest::keyClick(m_view.get(), key, modifiers);
    QTRY_VERIFY(!findShown(m_view->rootObject(), u"infoScreen"_s));
    QTRY_COMPARE(tabPage(), before);
    waitForStill(m_view->rootObject());
    QTest::keyClick(m_view.get(), key, modifiers);
    waitForStill(m_view->rootObject());
    QCOMPARE(tabPage(), before);
    QVERIFY(findShown(m_view->rootObject(), u"homeShell"_s));
}

void TestKeyboard::locationAlertAnswersBackKeys_data()
{
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addRow("Escape") << Qt::Key_Escape << Qt::KeyboardModifiers();
    QTest::addRow("Alt+Left") << Qt::Key_Left << Qt::KeyboardModifiers(Qt::AltModifier);
    QTest::addRow("Backspace") << Qt::Key_Backspace << Qt::KeyboardModifiers();
}

// A first launch with location access refused: the location alert comes
// alone (the theme sheet waits for it), each back key answers it as its
// Cancel does, and only then the theme sheet comes.
void TestKeyboard::locationAlertAnswersBackKeys()
{
    QFETCH(Qt::Key, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    DashboardState::_forgetLocationAsked();
    m_device->location.permission = LocationPermission::DeniedForever;
    QVERIFY(show());
    QQuickItem *alert = waitForShown(m_view->rootObject(), u"locationAlert"_s);
    QVERIFY(alert);
    waitForStill(m_view->rootObject());
    QTest::qWait(ThemeColorSheet::kPopupDelayMs + 300);
    QVERIFY(!findShown(m_view->contentItem(), u"themeColorScreen"_s));
    Prefs::instance().remove(u"showThemePopup"_s); // a first run's sheet, still to come
    QTest::keyClick(m_view.get(), key, modifiers);
    QTRY_VERIFY(!alert->isVisible());
    QCOMPARE(m_device->location.settingsOpened, 0);
    QVERIFY(waitForShown(m_view->contentItem(), u"themeColorScreen"_s, 10000));
}

void TestKeyboard::backspaceEditsAFocusedField()
{
    QVERIFY(show());
    QVERIFY(openRoute(u"login"_s, false));
    QQuickItem *input = waitForShown(m_view->rootObject(), u"loginEmailInput"_s);
    QVERIFY(input);
    click(input);
    QTRY_COMPARE(focused(), u"loginEmailInput"_s);
    QTest::keyClick(m_view.get(), Qt::Key_A);
    QTest::keyClick(m_view.get(), Qt::Key_B);
    QTest::keyClick(m_view.get(), Qt::Key_Backspace);
    QCOMPARE(input->property("text").toString(), u"a"_s);
    waitForStill(m_view->rootObject());
    QVERIFY(findShown(m_view->rootObject(), u"loginScreen"_s));
    // Escape still goes back from the field.
    QTest::keyClick(m_view.get(), Qt::Key_Escape);
    QTRY_VERIFY(!findShown(m_view->rootObject(), u"loginScreen"_s));
}

void TestKeyboard::arrowsPageTheOnboarding_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<Qt::Key>("forward");
    QTest::addColumn<Qt::Key>("backward");
    QTest::newRow("en") << u"en"_s << Qt::Key_Right << Qt::Key_Left;
    QTest::newRow("ar") << u"ar"_s << Qt::Key_Left << Qt::Key_Right;
}

// Forward through the six pages to Start (no further), one back, forward
// again, and Return starts the app.
void TestKeyboard::arrowsPageTheOnboarding()
{
    QFETCH(QString, language);
    QFETCH(Qt::Key, forward);
    QFETCH(Qt::Key, backward);
    L10n::instance().setLanguage(language);
    QVERIFY(show(false));
    QQuickItem *start = findItem(m_view->rootObject(), u"introStart"_s);
    QVERIFY(start);
    QQuickItem *dots = findItem(m_view->rootObject(), u"introDots"_s);
    QVERIFY(dots);
    auto page = [&] {
        QQuickItem *intro = findShown(m_view->rootObject(), u"introScreen"_s);
        QQuickItem *pager = intro ? findItem(intro, u"introPager"_s) : nullptr;
        return pager ? pager->property("currentIndex").toInt() : -1;
    };
    QCOMPARE(page(), 0);
    for (int i = 1; i <= 6; ++i) {
        QTest::keyClick(m_view.get(), forward);
        QTRY_COMPARE(page(), std::min(i, 5));
    }
    QTRY_VERIFY(start->isEnabled());
    QTest::keyClick(m_view.get(), backward);
    QTRY_COMPARE(page(), 4);
    QTRY_VERIFY(!start->isEnabled());
    QTest::keyClick(m_view.get(), forward);
    QTRY_COMPARE(page(), 5);
    QTRY_VERIFY(start->isEnabled());
    QTest::keyClick(m_view.get(), Qt::Key_Return);
    QVERIFY2(waitForShown(m_view->rootObject(), u"homeShell"_s, 10000), "Return on the last page did not start");
}

// The first counter's page: Space counts, as a tap on the beads does.
void TestKeyboard::spaceCountsOnTheCounter()
{
    QVERIFY(show());
    QVERIFY(openRoute(u"tasbihCount"_s, false, QVariantMap{{u"indexTasbih"_s, 0}}));
    QTRY_VERIFY(!count().isEmpty());
    const int before = count().toInt();
    QTest::keyClick(m_view.get(), Qt::Key_Space);
    QTRY_COMPARE(count().toInt(), before + 1);
    QTest::keyClick(m_view.get(), Qt::Key_Space);
    QTRY_COMPARE(count().toInt(), before + 2);
}

void TestKeyboard::returnDoesNotConfirmAReset_data()
{
    QTest::addColumn<Qt::Key>("key");
    QTest::newRow("Return") << Qt::Key_Return;
    QTest::newRow("Enter") << Qt::Key_Enter;
    QTest::newRow("Escape") << Qt::Key_Escape;
}

// A counter's Reset asks first; Return, like Escape, answers Cancel: the
// count stays.
void TestKeyboard::returnDoesNotConfirmAReset()
{
    QFETCH(Qt::Key, key);
    QVERIFY(show());
    QVERIFY(openRoute(u"tasbihCount"_s, false, QVariantMap{{u"indexTasbih"_s, 0}}));
    QTRY_VERIFY(!count().isEmpty());
    QTest::keyClick(m_view.get(), Qt::Key_Space);
    QTRY_VERIFY(count().toInt() > 0);
    const QString before = count();
    QQuickItem *reset = waitForShown(m_view->rootObject(), u"tasbihResetButton"_s);
    QVERIFY(reset);
    click(reset);
    QVERIFY2(waitForShown(m_view->contentItem(), u"toolsAlert"_s), "Reset did not ask");
    QTest::keyClick(m_view.get(), key);
    QTRY_VERIFY(!findShown(m_view->contentItem(), u"toolsAlert"_s));
    waitForStill(m_view->rootObject());
    QCOMPARE(count(), before);
}

namespace {
// The name of the item or of its nearest named ancestor.
QString nameOf(const QQuickItem *item)
{
    for (const QQuickItem *it = item; it; it = it->parentItem()) {
        if (!it->objectName().isEmpty())
            return it->objectName();
    }
    return {};
}
} // namespace

QString TestKeyboard::focused() const
{
    return nameOf(m_view->activeFocusItem());
}

QString TestKeyboard::stopProblem(QQuickItem *item) const
{
    const QString what = describeControl(item);
    if (!shown(item))
        return what + u": hidden"_s;
    if (!item->isEnabled())
        return what + u": disabled"_s;
    const QRectF seen = onScreen(item);
    if (seen.isEmpty())
        return what + u": off the screen"_s;
    // A finger at its middle reaches it (texts and pictures over it aside).
    QQuickItem *hit = itemAtScenePoint(m_view->contentItem(), seen.center());
    while (hit && hit != item && !item->isAncestorOf(hit) && !hit->isAncestorOf(item) && !reactsToTaps(hit)
           && !hit->inherits("QQuickMouseArea"))
        hit = hit->parentItem();
    if (!hit || !(hit == item || item->isAncestorOf(hit) || hit->isAncestorOf(item)))
        return what + u": covered by "_s + (hit ? describeItem(hit) : u"nothing"_s);
    QQuickItem *frame = ring();
    if (!frame || !frame->isVisible())
        return what + u": no focus ring"_s;
    if (!frame->mapRectToScene(rectOf(frame)).contains(seen))
        return what + u": the focus ring is elsewhere"_s;
    return {};
}

QList<QPointer<QQuickItem>> TestKeyboard::tabRound(Qt::Key key, int limit, QStringList *problems, QStringList *names,
                                                   QList<Place> *places)
{
    QList<QPointer<QQuickItem>> round;
    QString first;
    for (int i = 0; i < limit; ++i) {
        QTest::keyClick(m_view.get(), key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        QQuickItem *focus = m_view->activeFocusItem();
        if (!focus) {
            problems->append(u"the focus went nowhere"_s);
            return round;
        }
        if (!round.isEmpty() && (round.first() == focus || (!round.first() && describeControl(focus) == first)))
            return round;
        if (round.isEmpty())
            first = describeControl(focus);
        QString problem = stopProblem(focus);
        // A stop is judged as the user sees it, in a drawn frame: rows a
        // list made for the key are laid out and placed before it (a busy
        // machine draws few frames between keys, and until then a new row
        // can stand over its neighbour).
        if (!problem.isEmpty() && waitForFrame(m_view.get())) {
            if (QQuickItem *now = m_view->activeFocusItem())
                focus = now;
            problem = stopProblem(focus);
        }
        if (!problem.isEmpty())
            problems->append(problem);
        round.append(focus);
        if (names)
            names->append(describeControl(focus));
        if (places)
            places->append(placeOf(focus));
    }
    problems->append(u"the focus did not come round in %1 keys"_s.arg(limit));
    return round;
}

QQuickItem *TestKeyboard::tabTo(const QString &name, int limit)
{
    for (int i = 0; i < limit; ++i) {
        QTest::keyClick(m_view.get(), Qt::Key_Tab);
        QQuickItem *focus = m_view->activeFocusItem();
        if (focus && nameOf(focus).startsWith(name))
            return focus;
    }
    return nullptr;
}

bool TestKeyboard::openExplored(const ExploreRoute &route)
{
    releaseView(m_view);
    m_view = std::make_unique<QQuickView>();
    const QString error = ::openRoute(*m_view, &route);
    if (!error.isEmpty()) {
        qWarning("keyboard: %s", qPrintable(error));
        return false;
    }
    m_view->requestActivate();
    QQuickItem *home = nullptr;
    waitUntil([&] { return (home = currentPageOf(m_view->rootObject(), u"tabNavigator0"_s)) != nullptr; });
    // The route's page is on top of the first tab, or presented over it.
    const bool opened = waitUntil([&] {
        return !findShown(m_view->rootObject(), u"dashboardScreen"_s) || Navigator::instance().modalLayer() != nullptr;
    });
    return opened && waitForStill(m_view->rootObject());
}

void TestKeyboard::tabWalksEveryRoute_data()
{
    QTest::addColumn<int>("route");
    QTest::addColumn<QString>("language");
    for (const QString &language : {u"en"_s, u"ar"_s}) {
        for (qsizetype i = 0; i < exploreRoutes().size(); ++i)
            QTest::addRow("%s %s", qPrintable(appRouteName(exploreRoutes()[i].route)), qPrintable(language))
                << int(i) << language;
    }
}

// Tab goes round every route: each stop a shown, enabled control on the
// screen with the ring around it, in reading order (right to left in
// Arabic), every control that can be tapped among them; Shift+Tab goes the
// same way back.
void TestKeyboard::tabWalksEveryRoute()
{
    QFETCH(int, route);
    QFETCH(QString, language);
    L10n::instance().setLanguage(language);
    QVERIFY2(openExplored(exploreRoutes()[route]), "the route did not open");
    // The mosque search answers after the page is still; its list (rows the
    // view makes and lets go of as it scrolls, then the load-more footer) is
    // what the walk is for.
    if (findShown(m_view->rootObject(), u"finderList"_s))
        QVERIFY(waitUntil([&] { return findShown(m_view->rootObject(), u"finderLoadMore"_s) != nullptr; }));
    // The assistant's chat sends its first question as it opens; the walk
    // starts once the answer (or the alert that says it failed) is in.
    if (findShown(m_view->rootObject(), u"chatRoomScreen"_s)) {
        QVERIFY(waitUntil([&] {
            return findShown(m_view->contentItem(), u"toolsAlert"_s) || findShown(m_view->rootObject(), u"chatAnswerText"_s)
                   || findShown(m_view->rootObject(), u"chatRoomRetry"_s);
        }));
    }
    QVERIFY(waitForStill(m_view->rootObject()));
    QStringList problems;
    QList<Place> places;
    QStringList names;
    QList<QPointer<QQuickItem>> controls;
    QList<QPointer<QQuickItem>> round;
    // An alert the page opened has the keyboard: Tab goes round its buttons,
    // Return answers it, and then the page under it is walked.
    if (QQuickItem *alert = findShown(m_view->contentItem(), u"toolsAlert"_s)) {
        controls = keyboardControls(m_view.get());
        controls.removeIf([&](const QPointer<QQuickItem> &control) { return !alert->isAncestorOf(control); });
        round = tabRound(Qt::Key_Tab, 800, &problems, &names, &places);
        for (const QPointer<QQuickItem> &control : std::as_const(controls)) {
            if (control && !round.contains(control))
                problems.append(u"never reached in the alert: "_s + describeControl(control));
        }
        QVERIFY2(!round.isEmpty() && problems.isEmpty(), qPrintable(problems.join(u"\n"_s)));
        QTest::keyClick(m_view.get(), Qt::Key_Return);
        QVERIFY2(waitUntil([&] { return !findShown(m_view->contentItem(), u"toolsAlert"_s); }),
                 "Return did not answer the alert");
        QVERIFY(waitForStill(m_view->rootObject()));
        names.clear();
        places.clear();
    }
    controls = keyboardControls(m_view.get());
    round = tabRound(Qt::Key_Tab, 800, &problems, &names, &places);
    QVERIFY2(!round.isEmpty(), "Tab reached no control");
    for (qsizetype i = 1; i < round.size(); ++i) {
        if (!readsAfter(places[i - 1], places[i], L10n::instance().isRTL()))
            problems.append(u"out of reading order: "_s + names[i - 1] + u" then "_s + names[i]);
    }
    for (const QPointer<QQuickItem> &control : controls) {
        if (control && !round.contains(control))
            problems.append(u"never reached: "_s + describeControl(control));
    }
    // Back the same way.
    for (qsizetype i = round.size() - 1; i >= 0 && problems.isEmpty(); --i) {
        QTest::keyClick(m_view.get(), Qt::Key_Backtab, Qt::ShiftModifier);
        QQuickItem *focus = m_view->activeFocusItem();
        const QString name = focus ? describeControl(focus) : QString();
        if (name != names[i])
            problems.append(u"Shift+Tab reached "_s + name + u" instead of "_s + names[i]);
    }
    qInfo("keyboard: %s in %s, %d stops", qPrintable(appRouteName(exploreRoutes()[route].route)),
          qPrintable(language), int(round.size()));
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u"\n"_s)));
}

void TestKeyboard::tabBarInReadingOrder_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("en") << u"en"_s;
    QTest::newRow("ar") << u"ar"_s;
    QTest::newRow("ur") << u"ur"_s;
}

// The four tabs follow each other in reading order after the dashboard's
// controls, with the ring around each.
void TestKeyboard::tabBarInReadingOrder()
{
    QFETCH(QString, language);
    L10n::instance().setLanguage(language);
    QVERIFY(show());
    waitForStill(m_view->rootObject());
    QQuickItem *tab = tabTo(u"tabButton0"_s);
    QVERIFY2(tab, "Tab never reached the tab bar");
    qreal last = tab->mapToScene(QPointF(tab->width() / 2, 0)).x();
    QCOMPARE(stopProblem(tab), QString());
    for (int i = 1; i < 4; ++i) {
        QTest::keyClick(m_view.get(), Qt::Key_Tab);
        QQuickItem *focus = m_view->activeFocusItem();
        QVERIFY(focus);
        QCOMPARE(nameOf(focus), u"tabButton%1"_s.arg(i));
        QCOMPARE(stopProblem(focus), QString());
        const qreal x = focus->mapToScene(QPointF(focus->width() / 2, 0)).x();
        QVERIFY2(L10n::instance().isRTL() ? x < last : x > last, "the tabs are out of reading order");
        last = x;
    }
    QTest::keyClick(m_view.get(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(nameOf(m_view->activeFocusItem()), u"tabButton2"_s);
}

// The counter's Reset alert: Tab and Shift+Tab go round its two buttons and
// nothing of the page beneath; Escape closes it and Tab is back on the page.
void TestKeyboard::sheetKeepsTheFocus()
{
    QVERIFY(show());
    QVERIFY(openRoute(u"tasbihCount"_s, false, QVariantMap{{u"indexTasbih"_s, 0}}));
    QVERIFY2(tabTo(u"tasbihResetButton"_s), "Tab never reached Reset");
    QTest::keyClick(m_view.get(), Qt::Key_Return);
    QQuickItem *alert = waitForShown(m_view->contentItem(), u"toolsAlert"_s);
    QVERIFY2(alert, "Return on Reset did not ask");
    for (Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
        QStringList problems;
        const QList<QPointer<QQuickItem>> round = tabRound(key, 20, &problems);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u"\n"_s)));
        QCOMPARE(round.size(), 2);
        for (QQuickItem *stop : round)
            QVERIFY2(alert->isAncestorOf(stop), qPrintable(describeControl(stop) + u" lies outside the alert"_s));
    }
    QTest::keyClick(m_view.get(), Qt::Key_Escape);
    QTRY_VERIFY(!findShown(m_view->contentItem(), u"toolsAlert"_s));
    QTest::keyClick(m_view.get(), Qt::Key_Tab);
    QQuickItem *focus = m_view->activeFocusItem();
    QVERIFY(focus);
    QCOMPARE(stopProblem(focus), QString());
    QVERIFY(findShown(m_view->rootObject(), u"tasbihCountScreen"_s)->isAncestorOf(focus)
            || findShown(m_view->rootObject(), u"tabBar"_s)->isAncestorOf(focus));
}

void TestKeyboard::spaceAndReturnActivate_data()
{
    QTest::addColumn<QString>("route");
    QTest::addColumn<QString>("control");
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<QString>("shows");
    QTest::newRow("tab bar, Return") << QString() << u"tabButton2"_s << Qt::Key_Return << u"quranScreen"_s;
    QTest::newRow("tab bar, Space") << QString() << u"tabButton3"_s << Qt::Key_Space << u"settingsScreen"_s;
    QTest::newRow("list row, Space") << u"quran"_s << u"quranRow_1"_s << Qt::Key_Space << u"quranDetailScreen"_s;
    QTest::newRow("bar button, Return") << u"quran"_s << u"quranFavoritesButton"_s << Qt::Key_Return
                                        << u"quranDetailScreen"_s;
}

// Tab to a control, then Space or Return does what a tap on it does.
void TestKeyboard::spaceAndReturnActivate()
{
    QFETCH(QString, route);
    QFETCH(QString, control);
    QFETCH(Qt::Key, key);
    QFETCH(QString, shows);
    QVERIFY(show());
    if (!route.isEmpty())
        QVERIFY(openRoute(route, false));
    waitForStill(m_view->rootObject());
    QVERIFY2(tabTo(control), qPrintable(u"Tab never reached "_s + control));
    QVERIFY(!findShown(m_view->contentItem(), shows));
    QTest::keyClick(m_view.get(), key);
    QVERIFY2(waitForShown(m_view->contentItem(), shows), qPrintable(shows + u" did not show"_s));
}

// The ring shows once Tab moves the focus, goes at a click, and comes back
// with the next Tab.
void TestKeyboard::ringOnlyForTheKeyboard()
{
    QVERIFY(show());
    waitForStill(m_view->rootObject());
    QVERIFY(ring());
    QVERIFY(!ring()->isVisible());
    QTest::keyClick(m_view.get(), Qt::Key_Tab);
    QVERIFY(m_view->activeFocusItem());
    QCOMPARE(stopProblem(m_view->activeFocusItem()), QString());
    const QPoint nowhere = inertPoint();
    QVERIFY(!nowhere.isNull());
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, nowhere);
    QTRY_VERIFY(!ring()->isVisible());
    QTest::keyClick(m_view.get(), Qt::Key_Tab);
    QTRY_VERIFY(ring()->isVisible());
    QCOMPARE(stopProblem(m_view->activeFocusItem()), QString());
}

void TestKeyboard::ringStandsOut_data()
{
    QTest::addColumn<QString>("route");
    QTest::newRow("settings") << u"settings"_s;
    QTest::newRow("dashboard") << QString();
    QTest::newRow("tasbih") << u"tasbih"_s;
}

// Along its sides the ring changes what is drawn at 3:1 or more: at nearly
// every point of its long sides one of its two bands contrasts that much
// with what is drawn there without it (the ring hidden by a click where
// nothing reacts).
void TestKeyboard::ringStandsOut()
{
    QFETCH(QString, route);
    QVERIFY(show());
    if (!route.isEmpty())
        QVERIFY(openRoute(route, false));
    waitForStill(m_view->rootObject());
    const QPoint nowhere = inertPoint();
    QVERIFY(!nowhere.isNull());
    for (int k = 0; k < 6; ++k) {
        QTest::keyClick(m_view.get(), Qt::Key_Tab);
        QTRY_VERIFY(ring()->isVisible());
        const QImage with = m_view->grabWindow();
        const QRect frame = ring()->mapRectToScene(rectOf(ring())).toRect();
        const QString what = describeControl(m_view->activeFocusItem());
        // The ring's corners, read while it is shown (a hidden ring has none).
        const qreal radius = ring()->childItems().value(0) ? ring()->childItems().first()->property("radius").toReal() : 0;
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, nowhere);
        QTRY_VERIFY(!ring()->isVisible());
        const QImage without = m_view->grabWindow();
        const qreal dpr = with.devicePixelRatio();
        auto pixel = [&](const QImage &image, qreal x, qreal y) {
            return image.pixel(QPoint(int(x * dpr), int(y * dpr)));
        };
        const QRectF window(QPointF(0, 0), QSizeF(m_view->size()));
        int weak = 0;
        int points = 0;
        // Where one of the two bands lies, depth points in from the ring's
        // outer edge: the best change of the two.
        auto measure = [&](qreal x, qreal y, qreal dx, qreal dy) {
            double best = 0;
            for (qreal depth : {0.5, 1.5, 2.5, 3.5}) {
                const QPointF at(x + dx * depth, y + dy * depth);
                if (window.contains(at))
                    best = std::max(best, contrast(pixel(with, at.x(), at.y()), pixel(without, at.x(), at.y())));
            }
            if (best > 0) {
                ++points;
                weak += best < 3.0;
            }
        };
        // The straight parts of the sides and their middles (where a round
        // ring touches its box).
        const QRectF box(frame);
        // Four points in from the corners, the other side's bands end.
        const qreal inX = std::max(4.0, std::min(radius, box.width() / 2));
        const qreal inY = std::max(4.0, std::min(radius, box.height() / 2));
        QList<qreal> xs{box.center().x()};
        for (qreal x = box.left() + inX; x < box.right() - inX; x += 3)
            xs.append(x);
        QList<qreal> ys{box.center().y()};
        for (qreal y = box.top() + inY; y < box.bottom() - inY; y += 3)
            ys.append(y);
        for (qreal x : xs) {
            measure(x, box.top(), 0, 1);
            measure(x, box.bottom(), 0, -1);
        }
        for (qreal y : ys) {
            measure(box.left(), y, 1, 0);
            measure(box.right(), y, -1, 0);
        }
        QVERIFY2(points > 0, qPrintable(u"no side of the ring around "_s + what + u" to measure"_s));
        QVERIFY2(weak * 20 <= points, qPrintable(u"%1 of %2 points along the ring around %3 change by less than 3:1"_s
                                                     .arg(weak).arg(points).arg(what)));
    }
}

void TestKeyboard::deleteAsksFirst_data()
{
    QTest::addColumn<QString>("route");
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("list");
    QTest::addColumn<QList<Qt::Key>>("answer");
    QTest::addColumn<bool>("deleted");
    const struct
    {
        const char *name;
        QString route, row, list;
    } lists[] = {
        {"alarms", u"alarm"_s, u"alarmCell"_s, u"alarmList"_s},
        {"tasbih counters", u"tasbih"_s, u"tasbihCard"_s, u"tasbihList"_s},
    };
    for (const auto &each : lists) {
        QTest::addRow("%s, Return", each.name) << each.route << each.row << each.list << QList<Qt::Key>{Qt::Key_Return} << false;
        QTest::addRow("%s, Escape", each.name) << each.route << each.row << each.list << QList<Qt::Key>{Qt::Key_Escape} << false;
        QTest::addRow("%s, Delete chosen", each.name)
            << each.route << each.row << each.list << QList<Qt::Key>{Qt::Key_Tab, Qt::Key_Return} << true;
    }
}

// Delete on a focused row asks first: Return and Escape answer Cancel and
// the row stays; Tab to Delete and Return removes it.
void TestKeyboard::deleteAsksFirst()
{
    QFETCH(QString, route);
    QFETCH(QString, row);
    QFETCH(QString, list);
    QFETCH(QList<Qt::Key>, answer);
    QFETCH(bool, deleted);
    QList<OrderedJsonObject> alarms;
    for (int i = 0; i < 2; ++i) {
        alarms << AlarmRecord::created({i ? u"Isha"_s : u"Fajr"_s, true, QStringList(7, u"1"_s),
                                        QDateTime(QDate(2026, 3, 5), QTime(5 + 14 * i, 7)), u"Alarm1"_s},
                                       1772700000 + i);
    }
    AlarmStore::save(alarms);
    for (const QString &title : {u"Subhan Allah"_s, u"Alhamdulillah"_s}) {
        const TasbihModel counter = TasbihModel::create(title, 33, {}, 0, 1, u"Tasbih"_s, 0, u"05-Mar-2026"_s, 0.0);
        QVERIFY(QCoro::waitFor(TasbihManager::shared().addTasbih(counter)));
    }
    QVERIFY(show());
    QVERIFY(openRoute(route, false));
    QQuickItem *view = waitForShown(m_view->rootObject(), list);
    QVERIFY(view);
    QTRY_VERIFY(view->property("count").toInt() >= 1);
    const int before = view->property("count").toInt();
    QVERIFY2(tabTo(row), qPrintable(u"Tab never reached "_s + row));
    QTest::keyClick(m_view.get(), Qt::Key_Delete);
    QVERIFY2(waitForShown(m_view->contentItem(), u"toolsAlert"_s), "Delete did not ask");
    // The question takes the keyboard on its first button, Cancel, ringed.
    QVERIFY2(waitUntil([&] { return focused() == u"toolsAlertButton_0"_s && ring()->isVisible(); }),
             qPrintable(u"the focus is on "_s + focused()));
    QCOMPARE(stopProblem(m_view->activeFocusItem()), QString());
    for (Qt::Key key : answer)
        QTest::keyClick(m_view.get(), key);
    QTRY_VERIFY(!findShown(m_view->contentItem(), u"toolsAlert"_s));
    if (deleted)
        QTRY_COMPARE(view->property("count").toInt(), before - 1);
    else
        QCOMPARE(view->property("count").toInt(), before);
}

// A list that makes its rows anew (a reload) keeps the keyboard's place: the
// focus goes to the same row of the new ones, with the ring, and Tab goes on
// from there; it does not stay on the list.
void TestKeyboard::focusStaysOnARemadeRow()
{
    QVERIFY(show());
    QVERIFY(openRoute(u"quran"_s, false));
    QQuickItem *list = waitForShown(m_view->rootObject(), u"quranList"_s);
    QVERIFY(list);
    QVERIFY(waitUntil([&] { return list->property("count").toInt() > 3; }));
    const QPointer<QQuickItem> before = tabTo(u"quranRow_2"_s);
    QVERIFY2(before, "Tab never reached the third row");
    const QVariant model = list->property("model");
    list->setProperty("model", QVariant());
    list->setProperty("model", model);
    QVERIFY2(waitUntil([&] {
                 QQuickItem *focus = m_view->activeFocusItem();
                 return focus && focus != before.data() && nameOf(focus) == u"quranRow_2"_s;
             }),
             qPrintable(u"the focus is on "_s + focused()));
    QCOMPARE(stopProblem(m_view->activeFocusItem()), QString());
    QTest::keyClick(m_view.get(), Qt::Key_Tab);
    QCOMPARE(focused(), u"quranRow_3"_s);
}

SUMAVEL_TEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
