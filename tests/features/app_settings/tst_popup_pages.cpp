// The information, rating, update and web pages without a window: the
// tolerant preference readers, version order, the store lookup on a local
// server, the star row, the mail and browser links, and what each button
// opens, stores and logs.
#include "fakes/test_main.h"
#include "fakes/fake_app_info.h"
#include "fakes/fake_clock.h"
#include "fakes/fake_clipboard.h"
#include "fakes/fake_host_channels.h"
#include "fakes/fake_web_views.h"
#include "fakes/log_capture.h"
#include "fakes/test_support.h"
#include "settings_fakes.h"

#include "build_settings.h"
#include "core/prefs.h"
#include "features/app_settings/app_update_manager.h"
#include "features/app_settings/app_update_state.h"
#include "features/app_settings/info_screen_state.h"
#include "features/app_settings/pref_values.h"
#include "features/app_settings/privacy_screen_state.h"
#include "features/app_settings/rate_app_state.h"
#include "features/app_settings/url_encoding.h"
#include "features/app_settings/web_view_screen_state.h"
#include "platform/address_settings.h"
#include "platform/clock.h"

#include <QHttpServer>
#include <QHttpServerResponse>
#include <QQmlParserStatus>
#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;

// QtTest runs the private slots in the order declared. A slot with a "_data" partner runs once for
// each row the partner adds, and init() and cleanup() run around every such row, so no row can
// build on what an earlier one stored, opened or logged.
class TestPopupPages : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void prefInt_data();
    void prefInt();
    void prefBool_data();
    void prefBool();
    void compareVersions_data();
    void compareVersions();
    void storeLookup_data();
    void storeLookup();
    void checkUpdateRunsOncePerLaunch();
    void updatePage();
    void ratingAtPosition_data();
    void ratingAtPosition();
    void ratingPopupFrequency_data();
    void ratingPopupFrequency();
    void ratingSubmit();
    void feedbackMail();
    void feedbackGoesToTheMailProgramOrTheOutbox_data();
    void feedbackGoesToTheMailProgramOrTheOutbox();
    void percentEncoding_data();
    void percentEncoding();
    void webPageLoadsAndFollowsHistory();
    void webPageWithoutAddressLoadsNothing_data();
    void webPageWithoutAddressLoadsNothing();
    void webPageMoreActionsUseTheGivenAddress();
    void webPageOpensOnlyWebAddresses_data();
    void webPageOpensOnlyWebAddresses();
    void privacyPageHidesItsOverlayOnce();
    void infoVersionAndSharing();
    void socialButtonsFallBackToTheWeb_data();
    void socialButtonsFallBackToTheWeb();

private:
    // The fakes are rebuilt for every row and read by the tests afterwards: m_links holds what was
    // opened or shared, m_analytics the events in order, and m_info the version and system details
    // the pages report.
    std::unique_ptr<TestDataDir> m_data;
    std::unique_ptr<RecordingAnalytics> m_analytics;
    std::unique_ptr<FakeExternalLinks> m_links;
    std::unique_ptr<FakeAppInfo> m_info;
};

// Runs before every data row. The "absent" rows depend on this: other rows of the same test store
// a value under the same key, and that value must be gone when the next row starts.
void TestPopupPages::init()
{
    m_data = std::make_unique<TestDataDir>();
    m_analytics = std::make_unique<RecordingAnalytics>();
    m_links = std::make_unique<FakeExternalLinks>();
    m_info = std::make_unique<FakeAppInfo>();
}

// Runs even after a failed comparison has left the test early, so the clean-up belongs here and
// not at the end of a test.
void TestPopupPages::cleanup()
{
    // storeLookup() points an address at a port that is only served while that test runs. An
    // override left in place would send later lookups there.
    AddressSettings::clearOverrides();
    m_info.reset();
    m_links.reset();
    m_analytics.reset();
    m_data.reset();
}

// A real loses its fraction towards zero, so -2.7 gives -2 and not -3. Text is trimmed and read as
// a real first, so " 7.9 " gives 7. Whatever cannot be read as a number, a list included, gives 0
// just like a missing key.
void TestPopupPages::prefInt_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("expected");
    QTest::newRow("int") << QVariant(3) << 3;
    QTest::newRow("real truncated") << QVariant(-2.7) << -2;
    QTest::newRow("true") << QVariant(true) << 1;
    QTest::newRow("false") << QVariant(false) << 0;
    QTest::newRow("text") << QVariant(u"12"_s) << 12;
    QTest::newRow("text real with spaces") << QVariant(u" 7.9 "_s) << 7;
    QTest::newRow("text not a number") << QVariant(u"often"_s) << 0;
    QTest::newRow("empty text") << QVariant(u""_s) << 0;
    QTest::newRow("list") << QVariant(QStringList{u"3"_s}) << 0;
    QTest::newRow("absent") << QVariant() << 0;
}

void TestPopupPages::prefInt()
{
    QFETCH(QVariant, stored);
    QFETCH(int, expected);
    // An invalid QVariant marks the "absent" row. Nothing is stored for it, so the reader meets a
    // key that is really missing and not one holding an empty value.
    if (stored.isValid())
        Prefs::instance().setValue(u"key"_s, stored);
    QCOMPARE(PrefValues::prefInt(u"key"_s), expected);
}

// A number is true when it is not zero, without being cut to an integer first: 0.5 is true here
// although prefInt would read it as 0. Text is trimmed and matched without regard to case, and a
// text number such as "2" counts too.
void TestPopupPages::prefBool_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<bool>("expected");
    QTest::newRow("true") << QVariant(true) << true;
    QTest::newRow("zero") << QVariant(0) << false;
    QTest::newRow("real") << QVariant(0.5) << true;
    QTest::newRow("Yes") << QVariant(u"Yes"_s) << true;
    QTest::newRow("true text") << QVariant(u" TRUE "_s) << true;
    QTest::newRow("2") << QVariant(u"2"_s) << true;
    QTest::newRow("no") << QVariant(u"no"_s) << false;
    QTest::newRow("0") << QVariant(u"0"_s) << false;
    QTest::newRow("No") << QVariant(u"No"_s) << false;
    QTest::newRow("absent") << QVariant() << false;
}

void TestPopupPages::prefBool()
{
    QFETCH(QVariant, stored);
    QFETCH(bool, expected);
    if (stored.isValid())
        Prefs::instance().setValue(u"key"_s, stored);
    QCOMPARE(PrefValues::prefBool(u"key"_s), expected);
}

// The plain literals may be streamed into QString columns because QtTest has an overload that
// turns a const char * into a QString.
void TestPopupPages::compareVersions_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("expected");
    // Digit runs compare by value: 10 is greater than 9, so 1.10 is newer. Compared as text, the
    // "1" of "10" would sort before "9" and the update would be missed.
    QTest::newRow("numbers not texts") << "1.10" << "1.9" << 1;
    QTest::newRow("equal") << "2.0" << "2.0" << 0;
    QTest::newRow("more runs") << "2.0.1" << "2.0" << 1;
    // An empty version is not treated as 0. It has no runs at all, so it sorts below "0", in the
    // same way that "2.0" sorts below "2.0.1".
    QTest::newRow("empty is smaller") << "" << "0" << -1;
    QTest::newRow("store newer") << "3.1.0" << "3.0.9" << 1;
    QTest::newRow("older") << "3.1.0" << "3.1.1" << -1;
    QTest::newRow("text runs by code") << "2.0b" << "2.0a" << 1;
    // The first run has twenty nines, which is above the largest unsigned 64-bit value (about
    // 1.8e19). It must still win over 1, so a failed or wrapped integer conversion would show up
    // here.
    QTest::newRow("huge number") << "99999999999999999999.1" << "1.1" << 1;
}

void TestPopupPages::compareVersions()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, expected);
    QCOMPARE(AppUpdateManager::compareVersions(a, b), expected);
    // Swapping the arguments must flip the sign: 1.10 against 1.9 gives 1, and 1.9 against 1.10
    // gives -1. Equal versions stay 0 both ways.
    QCOMPARE(AppUpdateManager::compareVersions(b, a), -expected);
}

// "available" is relative to the installed version 3.0.9 that the test sets. An equal version is a
// good answer without an update, so its error stays empty. A body without a usable version text
// and a failed status share one error.
void TestPopupPages::storeLookup_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("available");
    QTest::addColumn<QString>("error");
    QTest::newRow("newer") << 200 << QByteArray(R"({"results":[{"version":"3.1.0"}]})") << true << QString();
    QTest::newRow("same") << 200 << QByteArray(R"({"results":[{"version":"3.0.9"}]})") << false << QString();
    QTest::newRow("empty results") << 200 << QByteArray(R"({"resultCount":0,"results":[]})") << false
                                   << u"invalidResponse"_s;
    QTest::newRow("version not a text") << 200 << QByteArray(R"({"results":[{"version":3}]})") << false
                                        << u"invalidResponse"_s;
    QTest::newRow("not JSON") << 200 << QByteArray("<html>") << false << u"invalidResponse"_s;
    QTest::newRow("server error") << 500 << QByteArray("oops") << false << u"invalidResponse"_s;
}

void TestPopupPages::storeLookup()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, available);
    QFETCH(QString, error);
    QHttpServer server;
    QList<QUrl> asked;
    // The handler runs on this thread while QCoro::waitFor spins the event loop, so the locals it
    // captures by reference are still alive whenever it is called.
    server.route(u"/lookup"_s, [&](const QHttpServerRequest &request) {
        asked.append(request.url());
        return QHttpServerResponse("application/json", body, QHttpServerResponse::StatusCode(status));
    });
    // Without a port argument the system picks a free one, so parallel test runs do not collide.
    // listen() returns 0 when it fails.
    const quint16 port = server.listen(QHostAddress::LocalHost);
    QVERIFY(port);
    // The built-in address serves as the key of the override. The replacement has no path, yet the
    // server only answers "/lookup", so the manager has to add that path itself.
    AddressSettings::setOverride(QString::fromLatin1(AddressSettings::kStoreLookupUrl),
                                 u"http://127.0.0.1:%1"_s.arg(port));
    m_info->info.version = u"3.0.9"_s;
    QString got;
    QCOMPARE(QCoro::waitFor(AppUpdateManager::isUpdateAvailable(&got)), available);
    QCOMPARE(got, error);
    // Exactly one request, carrying the bundle id of the running app. This is checked before the
    // block below, which makes the manager ask again.
    QCOMPARE(asked.size(), 1);
    QCOMPARE(QUrlQuery(asked.first()).queryItemValue(u"bundleId"_s), m_info->info.bundleId);

    // The failing rows are run again through the check made at launch. It has no error output for
    // its caller, so the failure must appear as exactly one log line. The preference has to be
    // true, or the check would return without asking.
    if (!error.isEmpty()) {
        LogCapture log;
        Prefs::instance().setBool(u"Show_Update_Popup"_s, true);
        QCoro::waitFor(AppUpdateManager::checkUpdateIfNeeded(nullptr));
        QCOMPARE(log.lines(), QStringList{u"checkUpdate: invalidResponse"_s});
    }
}

void TestPopupPages::checkUpdateRunsOncePerLaunch()
{
    FakeHttpClient http;
    // Version 9 is newer than the fake app's 2.3.0, so the single request counted below is not
    // explained by there being no update to find.
    http.handler = [](const HttpRequest &) { return HttpResponse{200, R"({"results":[{"version":"9"}]})", {}}; };
    QCoro::waitFor(AppUpdateManager::checkUpdateIfNeeded(nullptr)); // absent: no check
    QCOMPARE(http.requests.size(), 0);
    // Stored as text on purpose: the gate reads the preference with the tolerant rules, where
    // "yes" is true.
    Prefs::instance().setValue(u"Show_Update_Popup"_s, u"yes"_s);
    QCoro::waitFor(AppUpdateManager::checkUpdateIfNeeded(nullptr));
    // The first call has already turned the preference off, so this one sends nothing and the
    // total stays at 1.
    QCoro::waitFor(AppUpdateManager::checkUpdateIfNeeded(nullptr));
    QCOMPARE(http.requests.size(), 1);
    QCOMPARE(http.requests.first().timeoutMs, 20000);
    // The text "yes" has been replaced by a real false. A removed key would give an empty optional
    // and fail here.
    QCOMPARE(Prefs::instance().getBool(u"Show_Update_Popup"_s), std::optional(false));
}

void TestPopupPages::updatePage()
{
    // A fixed time lets the stored date be compared as an exact text, and makes "today" the same
    // day for the page and for isToday().
    FakeClock clock(QDateTime(QDate(2026, 3, 5), QTime(15, 8, 30)));
    {
        AppUpdateState page;
        page.open();
        QVERIFY(!page.force());
        QCOMPARE(Prefs::instance().getString(u"DisplayUpadteAlertDate"_s), std::optional(u"2026-03-05T15:08:30.000"_s));
        QVERIFY(PrefValues::isToday(u"DisplayUpadteAlertDate"_s));
        page.updateNow();
        QCOMPARE(m_links->opened, QList<QUrl>{QUrl(QString::fromLatin1(BuildSettings::storePage))});
        // notNow() reports the close as an event. The forced page further down is judged by the
        // absence of that event.
        page.notNow();
        QCOMPARE(m_analytics->names(), (QStringList{u"app_update_page_visit"_s, u"app_update_button_click"_s,
                                                    u"app_update_close"_s}));
    }
    // Drops the events of the first page, so the list compared at the end holds those of the
    // forced page alone.
    m_analytics->events.clear();
    // Set before the second page is made and opened. The first page ran without this key and was
    // therefore not forced.
    Prefs::instance().setBool(u"isEnterdForceUpdate"_s, true);
    AppUpdateState forced;
    forced.open();
    QVERIFY(forced.force());
    forced.notNow(); // a forced page cannot be left
    QCOMPARE(m_analytics->names(), QStringList{u"app_update_page_visit"_s});
}

// The step from one star to two lies between x = 44 and x = 45. Positions outside the row are
// clamped, so -40 still gives 1 star and 900 gives 5; a drag past either end cannot produce 0 or
// 6.
void TestPopupPages::ratingAtPosition_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<int>("stars");
    QTest::newRow("0") << 0.0 << 1;
    QTest::newRow("44") << 44.0 << 1;
    QTest::newRow("45") << 45.0 << 2;
    QTest::newRow("96") << 96.0 << 2;
    QTest::newRow("245") << 245.0 << 5;
    QTest::newRow("left of the row") << -40.0 << 1;
    QTest::newRow("far right") << 900.0 << 5;
}

void TestPopupPages::ratingAtPosition()
{
    QFETCH(double, x);
    QFETCH(int, stars);
    QCOMPARE(RateAppState::ratingAt(x), stars);
    RateAppState state;
    QSignalSpy changed(&state, &RateAppState::ratingChanged);
    state.setRatingAt(x);
    QCOMPARE(state.rating(), stars);
    // A new state already has 5 stars. Rows that end at 5 therefore change nothing and must send
    // no signal, while all other rows send one.
    QCOMPARE(changed.size(), stars == 5 ? 0 : 1); // redrawn only on a change
}

// The popup is due when the launch count is a multiple of the frequency: 3 and 6 fit a frequency
// of 3, while 4 leaves a remainder of 1. A frequency that reads as 0 means no popup, which also
// keeps 0 from being used as a divisor.
void TestPopupPages::ratingPopupFrequency_data()
{
    QTest::addColumn<QVariant>("frequency");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("lastShown");
    QTest::addColumn<bool>("shown");
    QTest::newRow("3rd launch") << QVariant(u"3"_s) << 3 << QString() << true;
    QTest::newRow("6th launch") << QVariant(u"3"_s) << 6 << QString() << true;
    QTest::newRow("4th launch") << QVariant(u"3"_s) << 4 << QString() << false;
    QTest::newRow("shown today") << QVariant(u"3"_s) << 6 << u"2026-03-05T08:00:00"_s << false;
    // Calendar days count, not 24 hours. 23:59 on the 4th is only about 15 hours before the fixed
    // time, yet the popup may show again.
    QTest::newRow("shown yesterday") << QVariant(u"3"_s) << 6 << u"2026-03-04T23:59:00"_s << true;
    // A date that cannot be read counts as "not today", so a damaged value does not block the
    // popup.
    QTest::newRow("unreadable last date") << QVariant(u"3"_s) << 6 << u"yesterday"_s << true;
    QTest::newRow("0") << QVariant(u"0"_s) << 6 << QString() << false;
    QTest::newRow("empty") << QVariant(u""_s) << 6 << QString() << false;
    QTest::newRow("not a number") << QVariant(u"weekly"_s) << 6 << QString() << false;
}

void TestPopupPages::ratingPopupFrequency()
{
    QFETCH(QVariant, frequency);
    QFETCH(int, count);
    QFETCH(QString, lastShown);
    QFETCH(bool, shown);
    FakeClock clock(QDateTime(QDate(2026, 3, 5), QTime(15, 8, 30)));
    Prefs::instance().setValue(u"ios_app_rating_open_frequency"_s, frequency);
    Prefs::instance().setInt(u"App_Open_Count"_s, count);
    // With an empty column the key stays absent, which is the case of a popup that has not been
    // shown before.
    if (!lastShown.isEmpty())
        Prefs::instance().setString(u"RateAppAlert"_s, lastShown);
    QCOMPARE(RateAppState::showRateAppPopUpIfNeeded(nullptr), shown);
}

// Follows both ways out of the popup. A high rating goes straight to the store's review page. A
// low one first asks for a text, and the next submit turns that text into a mail.
void TestPopupPages::ratingSubmit()
{
    FakeClock clock(QDateTime(QDate(2026, 3, 5), QTime(15, 8, 30)));
    RateAppState high;
    high.open();
    // open() stamps the same key that showRateAppPopUpIfNeeded() reads, and this is what holds
    // back a second popup on the same day.
    QVERIFY(PrefValues::isToday(u"RateAppAlert"_s));
    high.setRatingAt(200);
    high.submit();
    QCOMPARE(m_links->opened, QList<QUrl>{QUrl(QString::fromLatin1(BuildSettings::storeReviewPage))});
    QCOMPARE(m_analytics->events.last().name, u"review_complete"_s);
    // The parameter carries its own name as the value, not the number of stars chosen.
    QCOMPARE(m_analytics->events.last().parameters, (QVariantMap{{u"review_star"_s, u"review_star"_s}}));

    m_links->opened.clear();
    RateAppState low;
    low.setRatingAt(100);
    // Created after the rating is set, so it sees only the switch made by submit().
    QSignalSpy mode(&low, &RateAppState::feedbackModeChanged);
    // The first submit of a low rating only switches to feedback mode. Nothing is opened until the
    // second submit.
    low.submit();
    QVERIFY(low.feedbackMode());
    QCOMPARE(mode.size(), 1);
    QVERIFY(m_links->opened.isEmpty());
    // Sets the text by property name, as a QML binding does. The name must match the declared
    // property: for an unknown name Qt would add a dynamic property, and the text would not reach
    // the state.
    low.setProperty("feedbackText", u"Too slow"_s);
    low.submit();
    QCOMPARE(m_links->opened.size(), 1);
    QCOMPARE(m_links->opened.first().scheme(), u"mailto"_s);
    QCOMPARE(m_analytics->names().last(), u"review_feedback_send"_s);
    low.maybeLater();
    QCOMPARE(m_analytics->names().last(), u"review_feedback_cancel"_s);
}

void TestPopupPages::feedbackMail()
{
    m_info->info.version = u"2.3.0"_s;
    m_info->os = u"17.4.1"_s;
    // The typed "&" must become %26 and the "?" %3F. A bare "&" would end the body and start
    // another field of the mailto link, so the rest of the user's text would be lost.
    const QString link = RateAppState::feedbackMailLink(u"Hi & bye?"_s);
    QCOMPARE(link,
             u"mailto:"_s + QString::fromLatin1(BuildSettings::feedbackEmail)
                 + u"?subject=Feedback%20for%20App%20-%20Sumavel"
                   "&body=Hi%20%26%20bye%3F%20%0A%0A%20App%20Version%20-%202.3.0%0AOS%20Version%20-%2017.4.1"
                   "%0ADevice%20Model%20-%20ios"_s);
}

// Without a mail program the mail goes to the host's mail channel, which
// keeps it in the outbox; "review_feedback_send" only for a mail handed
// over or saved.
void TestPopupPages::feedbackGoesToTheMailProgramOrTheOutbox_data()
{
    // "saveAsked" tells whether the channel is called at all, "logged" whether the send event
    // follows. They differ in the last two rows, where the channel is asked but the mail is not
    // kept.
    QTest::addColumn<bool>("mailProgram");
    QTest::addColumn<QVariant>("saveAnswer"); // invalid: the channel fails
    QTest::addColumn<bool>("saveAsked");
    QTest::addColumn<bool>("logged");
    QTest::newRow("mail program") << true << QVariant(true) << false << true;
    QTest::newRow("saved to the outbox") << false << QVariant(true) << true << true;
    QTest::newRow("not saved") << false << QVariant(false) << true << false;
    QTest::newRow("mail channel fails") << false << QVariant() << true << false;
}

void TestPopupPages::feedbackGoesToTheMailProgramOrTheOutbox()
{
    QFETCH(bool, mailProgram);
    QFETCH(QVariant, saveAnswer);
    QFETCH(bool, saveAsked);
    QFETCH(bool, logged);
    FakeHostChannels host;
    // The invalid value of the last row selects an error from the channel. This is a different
    // case from a valid answer of false, though both must leave the send event out.
    if (saveAnswer.isValid())
        host.answer(u"sumavel/mail"_s, u"compose"_s, saveAnswer);
    else
        host.fail(u"sumavel/mail"_s, u"compose"_s, u"disk full"_s);
    // Starts without "mailto", so the rows without a mail program have a system that can still
    // open web pages but not mails.
    m_links->openableSchemes = {u"https"_s};
    if (mailProgram)
        m_links->openableSchemes << u"mailto"_s;
    m_info->info.version = u"2.3.0"_s;
    RateAppState state;
    // Position 0 is one star, low enough for the first submit to enter feedback mode. The second
    // submit sends the text.
    state.setRatingAt(0);
    state.submit();
    state.setProperty("feedbackText", u"Isha is late in Oslo"_s);
    state.submit();
    // The mailto link is tried once in all rows, also where it cannot be opened. The channel is
    // the second choice after that attempt, not a replacement for it.
    QCOMPARE(m_links->opened.size(), 1);
    QCOMPARE(m_links->opened.first().scheme(), u"mailto"_s);
    QCOMPARE(host.methodsCalled(u"sumavel/mail"_s).count(u"compose"_s), saveAsked ? 1 : 0);
    if (saveAsked) {
        // The channel takes the mail as separate plain values, without the percent encoding of the
        // mailto link.
        const QVariantMap mail = host.calls.last().arguments.toMap();
        QCOMPARE(mail.value(u"to"_s).toString(), QString::fromLatin1(BuildSettings::feedbackEmail));
        QCOMPARE(mail.value(u"subject"_s).toString(), u"Feedback for App - Sumavel"_s);
        QCOMPARE(mail.value(u"body"_s).toString(), RateAppState::feedbackBody(u"Isha is late in Oslo"_s));
        // Only the start is compared as literal text: the user's words, a blank, an empty line and
        // the version. The whole body was already matched against feedbackBody() above.
        QVERIFY(mail.value(u"body"_s).toString().startsWith(u"Isha is late in Oslo \n\n App Version - 2.3.0\n"_s));
        QVERIFY(mail.value(u"attachmentPath"_s).isNull());
    }
    QCOMPARE(m_analytics->names().count(u"review_feedback_send"_s), logged ? 1 : 0);
}

void TestPopupPages::percentEncoding_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("encoded");
    QTest::newRow("blanks") << u"https://en.wikipedia.org/wiki/Islamic New Year"_s
                            << u"https://en.wikipedia.org/wiki/Islamic%20New%20Year"_s;
    QTest::newRow("non-ASCII") << u"https://x.org/wiki/Caf\u00e9"_s << u"https://x.org/wiki/Caf%C3%A9"_s;
    // The percent sign is encoded as well, so encoding twice changes the text: "a%20b" becomes
    // "a%2520b". Callers must pass the raw address.
    QTest::newRow("already encoded") << u"a%20b"_s << u"a%2520b"_s;
    // "#" becomes %23 and so turns into part of the path; the result no longer has a fragment.
    QTest::newRow("fragment") << u"https://x.org/p#top"_s << u"https://x.org/p%23top"_s;
    QTest::newRow("kept") << u"!$&'()*+,-./:;=?@_~"_s << u"!$&'()*+,-./:;=?@_~"_s;
}

void TestPopupPages::percentEncoding()
{
    QFETCH(QString, text);
    QFETCH(QString, encoded);
    QCOMPARE(UrlEncoding::addingPercentEncodingUrlQueryAllowed(text), encoded);
}

namespace {
// A web page surface made as QML would make it, on the fake web view.
std::unique_ptr<WebViewSurface> makeSurface()
{
    auto surface = std::make_unique<WebViewSurface>();
    // The QML engine makes these two calls around setting an item's first properties. An object
    // made in C++ does not get them, so they are made here through the interface and in the same
    // order.
    static_cast<QQmlParserStatus *>(surface.get())->classBegin();
    static_cast<QQmlParserStatus *>(surface.get())->componentComplete();
    return surface;
}
} // namespace

void TestPopupPages::webPageLoadsAndFollowsHistory()
{
    // Must exist before makeSurface(), because the surface takes its page from the fake views.
    // Being declared first, it is also destroyed after the surface.
    FakeWebViews views;
    auto surface = makeSurface();
    WebViewScreenState state;
    state.setSurface(surface.get());
    state.setRouteArgs(QVariantMap{{u"title"_s, u"Islamic New Year"_s},
                                   {u"url"_s, u"https://en.wikipedia.org/wiki/Islamic New Year"_s}});
    state.start();
    QVERIFY(state.loading());
    QCOMPARE(state.title(), u"Islamic New Year"_s);
    surface->setUrl(state.pageUrl()); // the view's binding
    FakeWebPage *page = views.pages.first();
    QCOMPARE(page->loaded.size(), 1);
    // The route gave the address with blanks; by the time it reaches the page they are %20.
    QCOMPARE(page->loaded.first().toEncoded(), QByteArray("https://en.wikipedia.org/wiki/Islamic%20New%20Year"));
    QVERIFY(page->javaScript);

    page->start();
    // The first load leaves no history in either direction, so both buttons stay off.
    QVERIFY(!state.canGoBack() && !state.canGoForward());
    page->finish();
    QVERIFY(!state.loading());
    // Following a link adds a second history entry, which makes going back possible. After
    // goBack() the position is the first entry again, so back turns off and forward turns on.
    page->follow(QUrl(u"https://en.wikipedia.org/wiki/Hijri_year"_s));
    QVERIFY(state.canGoBack());
    QVERIFY(!state.loading()); // later navigations show no overlay
    state.goBack();
    page->finish();
    QVERIFY(!state.canGoBack());
    QVERIFY(state.canGoForward());
    state.reload();
    QCOMPARE(page->reloads, 1);
}

// The arguments must be a map with a usable "url". A bare text is ignored even when it is a valid
// address, and words without a scheme count as no address.
void TestPopupPages::webPageWithoutAddressLoadsNothing_data()
{
    QTest::addColumn<QVariant>("args");
    QTest::newRow("none") << QVariant();
    QTest::newRow("a text") << QVariant(u"https://example.org"_s);
    QTest::newRow("empty url") << QVariant(QVariantMap{{u"title"_s, u"T"_s}, {u"url"_s, u""_s}});
    QTest::newRow("no scheme") << QVariant(QVariantMap{{u"url"_s, u"not an address"_s}});
}

void TestPopupPages::webPageWithoutAddressLoadsNothing()
{
    QFETCH(QVariant, args);
    FakeWebViews views;
    auto surface = makeSurface();
    WebViewScreenState state;
    state.setSurface(surface.get());
    state.setRouteArgs(args);
    state.start();
    // The overlay must not be shown here: with no load there is no finished page that would take
    // it away.
    QVERIFY(!state.loading());
    QVERIFY(state.pageUrl().isEmpty());
    surface->setUrl(state.pageUrl());
    QVERIFY(views.pages.first()->loaded.isEmpty());
}

// No surface is set, so these actions work from the route arguments alone. Each needs its own form
// of the address: the clipboard gets the exact text, the mail a fully encoded one, the browser a
// URL.
void TestPopupPages::webPageMoreActionsUseTheGivenAddress()
{
    FakeClipboard clipboard;
    WebViewScreenState state;
    const QString address = u"https://en.wikipedia.org/wiki/Eid al-Fitr?x=1&y=\u00e9"_s;
    state.setRouteArgs(QVariantMap{{u"title"_s, u"Eid al-Fitr"_s}, {u"url"_s, address}});
    state.start();
    state.copyLink();
    QCOMPARE(clipboard.copied, QStringList{address});
    // Inside the mail body ":", "/", "?", "=" and "&" are encoded too. Otherwise "&y=" would be
    // read as a new field of the mail link and cut the address short.
    state.mailLink();
    QCOMPARE(m_links->opened.last().toEncoded(),
             QByteArray("mailto:?body=https%3A%2F%2Fen.wikipedia.org%2Fwiki%2FEid%20al-Fitr%3Fx%3D1%26y%3D%C3%A9"));
    state.openInBrowser();
    QCOMPARE(m_links->opened.last(), QUrl(address));
}

// Only http and https reach the web view (and the outside browser): any
// other scheme leaves the page empty, with one line naming the scheme alone.
void TestPopupPages::webPageOpensOnlyWebAddresses_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("shown");
    QTest::newRow("https") << u"https://example.org/a"_s << true;
    QTest::newRow("http") << u"http://127.0.0.1:8765/page"_s << true;
    QTest::newRow("local file") << u"file:///etc/passwd"_s << false;
    // The scheme must be matched without regard to case, so capitals do not get a local file past
    // the check.
    QTest::newRow("file in capitals") << u"FILE:///home/secret.html"_s << false;
    QTest::newRow("app resource") << u"qrc:/qt/qml/Sumavel/app/SumavelApp.qml"_s << false;
    QTest::newRow("script") << u"javascript:alert(document.cookie)"_s << false;
    QTest::newRow("inline page") << u"data:text/html,<script>alert(1)</script>"_s << false;
    QTest::newRow("ftp") << u"ftp://example.org/secret"_s << false;
}

void TestPopupPages::webPageOpensOnlyWebAddresses()
{
    QFETCH(QString, address);
    QFETCH(bool, shown);
    FakeWebViews views;
    auto surface = makeSurface();
    WebViewScreenState state;
    state.setSurface(surface.get());
    // Starts before the arguments are set, so a refusal is caught whether it is logged then, at
    // start or when the browser is asked for.
    LogCapture log;
    state.setRouteArgs(QVariantMap{{u"title"_s, u"T"_s}, {u"url"_s, address}});
    state.start();
    surface->setUrl(state.pageUrl());
    // Called in the refused rows as well: the outside browser has to obey the same rule as the web
    // view, which the count of opened links checks.
    state.openInBrowser();
    QCOMPARE(state.loading(), shown);
    QCOMPARE(views.pages.first()->loaded.size(), shown ? 1 : 0);
    QCOMPARE(m_links->opened.size(), shown ? 1 : 0);
    const QStringList refused = log.lines().filter(u"WebViewScreen: refused"_s);
    QCOMPARE(refused.isEmpty(), shown);
    for (const QString &line : refused) {
        // QUrl turns the scheme into lower case, so the row in capitals expects "file" in the
        // line. The path must be missing from it, as an address can hold private names. A new
        // refused row needs a path that is not empty, since every text contains the empty one.
        QVERIFY2(line.contains(QUrl(address).scheme()), qPrintable(line));
        QVERIFY2(!line.contains(QUrl(address).path()), qPrintable(line));
    }
}

// The overlay is up from the start, before any load is reported. Later calls of hideHud() find it
// hidden already and send no further signal.
void TestPopupPages::privacyPageHidesItsOverlayOnce()
{
    PrivacyScreenState state;
    QVERIFY(state.loading());
    QCOMPARE(state.pageUrl().path(), u"/apps/apple/velquor/privacy.html"_s);
    QCOMPARE(state.pageUrl().scheme(), u"https"_s);
    QSignalSpy changed(&state, &PrivacyScreenState::loadingChanged);
    state.hideHud();
    state.hideHud();
    QVERIFY(!state.loading());
    QCOMPARE(changed.size(), 1);
}

void TestPopupPages::infoVersionAndSharing()
{
    InfoScreenState info;
    QCOMPARE(info.versionText(), QString());
    // A failed read leaves the text empty rather than half filled. The next open() reads again, so
    // the page recovers once the error is gone.
    m_info->error = u"no package"_s;
    info.open();
    QCOMPARE(info.versionText(), QString());
    m_info->error.clear();
    info.open();
    QCOMPARE(info.versionText(), u"App Version: 2.3.0 (41)"_s);
    QCOMPARE(m_analytics->names().first(), u"info_page_visit"_s);
    info.shareApp();
    QCOMPARE(m_links->shared.size(), 1);
    QCOMPARE(m_links->shared.first().text,
             u"\nSumavel \n#Sumavel \n"_s + QString::fromLatin1(BuildSettings::storeShortLink));
    QCOMPARE(m_links->shared.first().subject, u"Sumavel"_s);
    // The expected text names three values that are all passed in, so the wording is checked
    // without depending on the fake app's details. This layout differs from the body of the rating
    // mail.
    QCOMPARE(InfoScreenState::feedbackBody(u"2.3.0"_s, u"17.4.1"_s, u"ios"_s),
             u"\n\nApp Name: Sumavel\nApp Version: 2.3.0\nOS Version: 17.4.1\nDevice Model: ios\n"_s);
    info.moreApps();
    // The expected address is looked up through AddressSettings like the page's own, so the test
    // holds the page to the setting and not to a fixed text.
    QCOMPARE(m_links->opened.last(), QUrl(AddressSettings::value(AddressSettings::kDeveloperPage)));
    info.openWebsite();
    QCOMPARE(m_links->opened.last(), QUrl(AddressSettings::value(AddressSettings::kAboutUsUrl)));
}

// The app link is chosen when its scheme can be opened, otherwise the web address. The Twitter row
// leaves out "https" to show that the app link does not depend on it.
void TestPopupPages::socialButtonsFallBackToTheWeb_data()
{
    QTest::addColumn<int>("social");
    QTest::addColumn<QStringList>("openable");
    QTest::addColumn<QString>("opened");
    QTest::newRow("facebook app") << int(InfoScreenState::Facebook) << QStringList{u"fb"_s, u"https"_s}
                                  << QString::fromLatin1(AddressSettings::kFacebookAppLink);
    QTest::newRow("facebook web") << int(InfoScreenState::Facebook) << QStringList{u"https"_s}
                                  << QString::fromLatin1(AddressSettings::kFacebookUrl);
    QTest::newRow("instagram web") << int(InfoScreenState::Instagram) << QStringList{u"https"_s}
                                   << QString::fromLatin1(AddressSettings::kInstagramUrl);
    QTest::newRow("twitter app") << int(InfoScreenState::Twitter) << QStringList{u"twitter"_s}
                                 << QString::fromLatin1(AddressSettings::kTwitterAppLink);
}

void TestPopupPages::socialButtonsFallBackToTheWeb()
{
    QFETCH(int, social);
    QFETCH(QStringList, openable);
    QFETCH(QString, opened);
    m_links->openableSchemes = openable;
    InfoScreenState info;
    info.openSocial(social);
    // The row holds the built-in address, and value() turns it into the one in force.
    QCOMPARE(m_links->opened.last(), QUrl(AddressSettings::value(opened)));
    // Only the application opens when it can.
    QCOMPARE(m_links->opened.size(), 1);
}

// The .moc file below must be included here because the class with Q_OBJECT is declared in this
// source file and not in a header.
SUMAVEL_TEST_MAIN(TestPopupPages)
#include "tst_popup_pages.moc"
