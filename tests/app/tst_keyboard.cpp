// The keyboard as a desktop user drives the app, keys sent to the window:
// Tab through a form's fields and Return to submit it, Return on the alert
// it brings, Escape / Alt+Left / Backspace back from a pushed or presented
// page (Backspace edits a focused field instead), the arrow keys through
// the onboarding in both reading directions, Space on a counter, and a
// counter's Reset that Return does not confirm.
#include "fakes/test_main.h"
#include "fakes/explore_world.h"
#include "fakes/fake_clock.h"
#include "fakes/fake_host_channels.h"
#include "fakes/fake_location_provider.h"
#include "fakes/quick_support.h"
#include "fakes/test_support.h"

#include "app/app_root.h"
#include "core/l10n.h"
#include "core/navigation/app_route.h"
#include "core/navigation/app_routes.h"
#include "core/prefs.h"
#include "features/app_settings/theme_color_state.h"
#include "screens/dashboard/dashboard_state.h"

#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;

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

private:
    bool show(bool introShown = true);
    QQuickItem *tabPage() const { return currentPageOf(m_view->rootObject(), u"tabNavigator0"_s); }
    QString focused() const
    {
        QQuickItem *item = m_view->activeFocusItem();
        return item ? item->objectName() : QString();
    }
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

    std::unique_ptr<LondonDevice> m_device;
    std::unique_ptr<QQuickView> m_view;
};

void TestKeyboard::init()
{
    m_device = std::make_unique<LondonDevice>();
}

void TestKeyboard::cleanup()
{
    m_view.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_device.reset();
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
    QTest::newRow("login") << u"login"_s << QStringList{u"loginEmailInput"_s, u"loginPasswordInput"_s, u"loginButton"_s};
    QTest::newRow("signup") << u"signup"_s
                            << QStringList{u"signupFullNameInput"_s, u"signupEmailInput"_s, u"signupPasswordInput"_s,
                                           u"signupConfirmationInput"_s, u"signupButton"_s};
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

SUMAVEL_TEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
