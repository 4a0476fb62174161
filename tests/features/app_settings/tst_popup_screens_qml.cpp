// The information, privacy, web, rating and update pages in the running
// application, headless: what they show, what their buttons do, the
// overlay and the forced update page that cannot be left.
#include "fakes/test_main.h"
#include "fakes/fake_app_info.h"
#include "fakes/fake_host_channels.h"
#include "fakes/fake_location_provider.h"
#include "fakes/fake_platform.h"
#include "fakes/fake_web_views.h"
#include "fakes/quick_support.h"
#include "fakes/test_support.h"

#include "app/app_main.h"
#include "app/app_root.h"
#include "core/l10n.h"
#include "core/prefs.h"
#include "features/app_settings/settings_log.h"
#include "services/pending_route.h"
#include "screens/dashboard/promo_popup_state.h"

#include <QFile>
#include <QQuickView>
#include <QtTest>

using namespace Qt::StringLiterals;

// Runs the whole root application in a QQuickView against fakes for the host channels, location,
// links, web views and app information. init() builds fresh fakes for each test or data row,
// open() loads the root and moves to one page, and the test then finds items by name, clicks them
// and compares what the fakes recorded. The fakes have to exist before the view, and cleanup()
// releases the view before it drops them.
class TestPopupScreens : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void privacyHeadingInEveryLanguage_data();
    void privacyHeadingInEveryLanguage();
    void webPageWithoutAddressShowsNoOverlay();
    void webPageEncodesItsAddress();
    void failedPageShowsTheReasonAndARetry_data();
    void failedPageShowsTheReasonAndARetry();
    void contactUs_data();
    void contactUs();
    void forcedUpdateCannotBeLeft();
    void promotionPopupOverTheDashboard();

private:
    // Gives null when the root fails to load, the home shell does not appear, the route is refused
    // or the page does not show, so callers wrap it in QVERIFY.
    QQuickItem *open(const QString &route, const QVariant &args, const QString &page);
    // Used for absence checks and inside QTRY macros, which do the polling; waitFor() is for an
    // item that has still to appear.
    QQuickItem *find(const QString &name) const { return findShown(m_view->rootObject(), name); }
    QQuickItem *waitFor(const QString &name) const { return waitForShown(m_view->rootObject(), name); }
    // A failed QVERIFY returns from this helper only, so with a null item the failure is recorded
    // but the calling test runs on to its next line.
    void click(QQuickItem *item)
    {
        QVERIFY(item);
        // The mouse event takes window coordinates, so the centre is mapped out of the item's own
        // system first.
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, centre.toPoint());
    }

    // init() creates the fakes from top to bottom and cleanup() drops them in reverse, starting
    // with the view.
    std::unique_ptr<TestDataDir> m_data;
    std::unique_ptr<FakeHostChannels> m_host;
    std::unique_ptr<FakeLocationProvider> m_location;
    std::unique_ptr<FakeExternalLinks> m_links;
    std::unique_ptr<FakeWebViews> m_web;
    std::unique_ptr<FakeAppInfo> m_info;
    std::unique_ptr<QQuickView> m_view;
};

void TestPopupScreens::init()
{
    m_data = std::make_unique<TestDataDir>();
    m_host = std::make_unique<FakeHostChannels>();
    // Set before a view exists, so that a call made while the root is still loading finds its
    // answer.
    m_host->answer(u"sumavel/widgets"_s, u"setThemeColor"_s, true);
    m_host->answer(u"sumavel/widgets"_s, u"updateLocation"_s, true);
    m_location = std::make_unique<FakeLocationProvider>();
    m_links = std::make_unique<FakeExternalLinks>();
    m_web = std::make_unique<FakeWebViews>();
    m_info = std::make_unique<FakeAppInfo>();
    // AppRoot and PendingRoute live as long as the process, so their state is put right by hand
    // before each test.
    AppRoot::instance().setHomeShown(true);
    // Taken and thrown away, so that a route left by an earlier test does not steer this one.
    PendingRoute::pending().take();
}

void TestPopupScreens::cleanup()
{
    // First, because the items in the view can still reach the fakes while they are being torn
    // down.
    releaseView(m_view);
    // Some rows switch this process-wide object to Arabic or Urdu, which would carry over into the
    // next test.
    L10n::instance().setLanguage(u"en"_s);
    m_info.reset();
    m_web.reset();
    m_links.reset();
    m_location.reset();
    m_host.reset();
    m_data.reset();
}

QQuickItem *TestPopupScreens::open(const QString &route, const QVariant &args, const QString &page)
{
    m_view = std::make_unique<QQuickView>();
    const QString error = showRootApp(*m_view);
    // The text is empty on success. It is printed here because the caller sees only a null
    // pointer.
    if (!error.isEmpty()) {
        qWarning().noquote() << error;
        return nullptr;
    }
    // The order counts: the short circuit keeps openRoute() from being called before the home
    // shell is there.
    if (!waitFor(u"homeShell"_s) || !AppMain::openRoute(route, args))
        return nullptr;
    return waitFor(page);
}

void TestPopupScreens::privacyHeadingInEveryLanguage_data()
{
    // One language written left to right and one written right to left.
    QTest::addColumn<QString>("language");
    QTest::newRow("English") << u"en"_s;
    QTest::newRow("Arabic") << u"ar"_s;
}

void TestPopupScreens::privacyHeadingInEveryLanguage()
{
    QFETCH(QString, language);
    // Before open(), so the page is built in this language from the start.
    L10n::instance().setLanguage(language);
    QVERIFY(open(u"privacy"_s, {}, u"privacyScreen"_s));
    // The same English heading is expected in both rows, as this title is not translated.
    QCOMPARE(find(u"privacyTitle"_s)->property("text").toString(), u"Privacy Policy"_s);
    QVERIFY(find(u"privacyHud"_s));
    // The web page may be created a little after the screen shows, so the count is polled before
    // first() is used.
    QTRY_COMPARE(m_web->pages.size(), 1);
    FakeWebPage *page = m_web->pages.first();
    // value(0) gives an empty URL when nothing was loaded, which fails the comparison instead of
    // reading past the end. Only the path is compared, not the host.
    QCOMPARE(page->loaded.value(0).path(), u"/apps/apple/velquor/privacy.html"_s);
    page->fail(); // offline: the overlay goes once the load fails
    QTRY_VERIFY(!find(u"privacyHud"_s));
}

void TestPopupScreens::webPageWithoutAddressShowsNoOverlay()
{
    QVERIFY(open(u"webView"_s, {}, u"webViewScreen"_s));
    QVERIFY(!find(u"webViewHud"_s));
    QTRY_COMPARE(m_web->pages.size(), 1);
    // The web page exists but was never asked to load anything, so there is no load end that could
    // take an overlay away.
    QVERIFY(m_web->pages.first()->loaded.isEmpty());
    // With no history both arrows are dimmed; webPageEncodesItsAddress() sees the back arrow reach
    // 1.0 once there is a page to return to.
    QCOMPARE(find(u"webBack"_s)->opacity(), 0.35);
    QCOMPARE(find(u"webForward"_s)->opacity(), 0.35);
}

void TestPopupScreens::failedPageShowsTheReasonAndARetry_data()
{
    QTest::addColumn<QString>("route");
    QTest::addColumn<QVariant>("args");
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("language");
    // Shared by the English and the Urdu row, which then differ in language only.
    const QVariant page = QVariantMap{{u"title"_s, u"Hijri"_s}, {u"url"_s, u"https://en.wikipedia.org/wiki/Hijri_year"_s}};
    // The privacy route gets an invalid QVariant, since it needs no arguments.
    QTest::newRow("privacy") << u"privacy"_s << QVariant() << u"privacyScreen"_s << u"en"_s;
    QTest::newRow("web page") << u"webView"_s << page << u"webViewScreen"_s << u"en"_s;
    QTest::newRow("web page in Urdu") << u"webView"_s << page << u"webViewScreen"_s << u"ur"_s;
}

// Offline, the page's load fails: in place of a blank page the reason and a
// "Try Again" button, which loads the page again and goes when it starts.
void TestPopupScreens::failedPageShowsTheReasonAndARetry()
{
    QFETCH(QString, route);
    QFETCH(QVariant, args);
    QFETCH(QString, screen);
    QFETCH(QString, language);
    L10n::instance().setLanguage(language);
    QVERIFY(open(route, args, screen));
    QTRY_COMPARE(m_web->pages.size(), 1);
    FakeWebPage *page = m_web->pages.first();
    QTRY_COMPARE(page->loaded.size(), 1);
    QVERIFY(!find(u"webRetry"_s));
    // The network error's own name is not shown to the user; the message compared below is the
    // application's.
    page->fail(u"net::ERR_INTERNET_DISCONNECTED"_s);
    QQuickItem *panel = waitFor(u"webRetry"_s);
    QVERIFY(panel);
    const QString message = findShown(panel, u"retryMessage"_s)->property("text").toString();
    // Both sides go through the same tables, so a missing translation would still pass here. The
    // next check closes that gap.
    QCOMPARE(message, L10n::instance().tr(u"The page could not be loaded. Check your connection and try again."_s));
    // True must meet true for "en" and false must meet false for "ur": an Urdu page that fell back
    // to the English text fails.
    QCOMPARE(language == u"en"_s, message.startsWith(u"The page"_s));
    QQuickItem *retry = findShown(panel, u"retryButton"_s);
    QVERIFY(retry);
    // A button that is shown may not yet take a click, so this waits, and describes the item if it
    // never does.
    QVERIFY2(waitForTappable(retry), qPrintable(describeItem(retry)));
    click(retry);
    QTRY_COMPARE(page->loaded.size(), 2);
    // The retry goes to the same web page object, so its list grows from one to two, and the
    // address has to be unchanged.
    QCOMPARE(page->loaded.last(), page->loaded.first());
    // The panel is gone as soon as the new load is asked for, before start() reports anything.
    QVERIFY(!find(u"webRetry"_s));
    page->start();
    page->finish();
    QVERIFY(!find(u"webRetry"_s));
}

void TestPopupScreens::webPageEncodesItsAddress()
{
    const QVariantMap args{{u"title"_s, u"Islamic New Year"_s},
                           {u"url"_s, u"https://en.wikipedia.org/wiki/Islamic New Year"_s}};
    QVERIFY(open(u"webView"_s, args, u"webViewScreen"_s));
    QVERIFY(find(u"webViewHud"_s));
    QTRY_COMPARE(m_web->pages.size(), 1);
    FakeWebPage *page = m_web->pages.first();
    QTRY_COMPARE(page->loaded.size(), 1);
    // Compared in encoded form, since a URL's readable form shows spaces again. The two spaces of
    // the title must arrive as two %20.
    QCOMPARE(page->loaded.first().toEncoded(), QByteArray("https://en.wikipedia.org/wiki/Islamic%20New%20Year"));
    page->finish();
    QTRY_VERIFY(!find(u"webViewHud"_s));
    // Following a link gives the history a second entry, which is what lights the back arrow.
    page->follow(QUrl(u"https://en.wikipedia.org/wiki/Hijri_year"_s));
    QTRY_COMPARE(find(u"webBack"_s)->opacity(), 1.0);
    // Called by name, so this check does not depend on where the arrow lies in the window.
    QMetaObject::invokeMethod(find(u"webBack"_s), "tapped");
    QCOMPARE(page->position, 0);
}

// The rows vary two things: whether the host answers the mail call, and whether a log file is
// there beforehand.
void TestPopupScreens::contactUs_data()
{
    QTest::addColumn<bool>("mailWorks");
    QTest::addColumn<bool>("withLog");
    // The settings page never closed: the log is written before the mail.
    QTest::newRow("an old log rewritten") << true << true;
    QTest::newRow("no log yet") << true << false;
    QTest::newRow("no mail channel") << false << false;
}

void TestPopupScreens::contactUs()
{
    QFETCH(bool, mailWorks);
    QFETCH(bool, withLog);
    // Without this answer the compose call is still made and recorded, but fails, which leads to
    // the alert at the end.
    if (mailWorks)
        m_host->answer(u"sumavel/mail"_s, u"compose"_s, true);
    m_host->answer(u"sumavel/mail"_s, u"deviceModel"_s, u"iPhone15,2"_s);
    const QString log = m_data->documentsDir() + u"/log.txt"_s;
    // The old content begins differently from the new, so the startsWith() check below fails if
    // the log is appended to or left alone.
    if (withLog) {
        QFile file(log);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("settings");
    }
    QVERIFY(open(u"info"_s, {}, u"infoScreen"_s));
    QTRY_COMPARE(find(u"versionText"_s)->property("text").toString(), u"App Version: 2.3.0 (41)"_s);
    // A manual place; the settings page has not shown its address.
    Prefs::instance().setBool(u"isAutolocation"_s, false);
    Prefs::instance().setString(u"ManualLocationAddress"_s, u"Karachi, Pakistan"_s);
    // SettingsLog keeps the address in static state that outlives a test. Once forgotten, the log
    // has to take it from the stored manual place.
    SettingsLog::forgetAddress();
    click(find(u"infoContactUs_touch"_s));
    QTRY_VERIFY(m_host->methodsCalled(u"sumavel/mail"_s).contains(u"compose"_s));
    // Keeps the arguments of the last compose call, or an empty map if there was none.
    QVariantMap sent;
    for (const auto &call : m_host->calls)
        if (call.method == u"compose"_s)
            sent = call.arguments.toMap();
    // The attachment is the same path in all three rows, also when no log existed before the
    // click.
    QCOMPARE(sent.value(u"attachmentPath"_s), QVariant(log));
    QFile written(log);
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(written.readAll());
    QVERIFY2(text.startsWith(u"App Language = English\nHijri Adjustment = 0\npreferred Address = Karachi, Pakistan\n"_s),
             qPrintable(text));
    QVERIFY2(text.contains(u"Device TimeZone = "_s), qPrintable(text));
    QVERIFY(sent.value(u"body"_s).toString().contains(u"Device Model: iPhone15,2\n"_s));
    if (mailWorks) {
        // An alert that should not come gives nothing to wait for, so it is allowed 100 ms to show
        // up.
        QTest::qWait(100);
        QVERIFY(!find(u"simpleAlert"_s));
    } else {
        QTRY_VERIFY(waitFor(u"simpleAlert"_s));
    }
}

void TestPopupScreens::forcedUpdateCannotBeLeft()
{
    // Stored before the page opens; with it the page leaves out its "not now" button.
    Prefs::instance().setBool(u"isEnterdForceUpdate"_s, true);
    QVERIFY(open(u"appUpdate"_s, {}, u"appUpdateScreen"_s));
    QVERIFY(!find(u"appUpdateNotNow"_s));
    click(find(u"appUpdateNow"_s));
    QCOMPARE(m_links->opened.size(), 1);
    QVERIFY(find(u"appUpdateScreen"_s)); // the page stays
}

void TestPopupScreens::promotionPopupOverTheDashboard()
{
    m_view = std::make_unique<QQuickView>();
    QVERIFY(showRootApp(*m_view).isEmpty());
    QQuickItem *dashboard = waitFor(u"dashboardScreen"_s);
    QVERIFY(dashboard);
    // The popup's callback holds a reference to this local, so it must not run after the test
    // returns.
    int taps = 0;
    QVERIFY(PromoPopupState::showPromoPopup(dashboard, {u"Ramadan Timetable"_s, {}, u"https://example.org"_s,
                                                        u"Get it now"_s, u"#F78247"_s, [&taps] { ++taps; }}));
    QVERIFY(waitFor(u"promoCard"_s));
    QCOMPARE(find(u"promoTitle"_s)->property("text").toString(), u"Ramadan Timetable"_s);
    QVERIFY(find(u"promoGetItNow"_s));
    // The card rises into place.
    QQuickItem *button = find(u"promoButton"_s);
    // Waits until the lower edge of the button is inside the view. A click sent earlier could land
    // below the window and hit nothing.
    QTRY_VERIFY2(button->mapToScene({0, button->height()}).y() < m_view->height(),
                 qPrintable(QString::number(button->mapToScene({0, 0}).y())));
    click(button);
    // Compared without waiting: the callback runs within the click itself.
    QCOMPARE(taps, 1);
    QTRY_VERIFY(!find(u"promoPopup"_s));
}

SUMAVEL_TEST_MAIN(TestPopupScreens)
#include "tst_popup_screens_qml.moc"
