// The dashboard's launch pop-ups without a window: when the marketing
// pop-up and the announcement card are due, the campaign button, the colour
// parser and spring curve, the campaign image cache on a local server and
// the pop-up's single dismissal.
#include "fakes/test_main.h"
#include "app_settings/settings_fakes.h"
#include "fakes/fake_platform.h"
#include "fakes/log_capture.h"
#include "london_fixture.h"

#include "core/prefs.h"
#include "core/remote_config_service.h"
#include "screens/dashboard/dashboard_state.h"
#include "screens/dashboard/promo_image_cache.h"
#include "screens/dashboard/promo_popup_state.h"

#include <QFile>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

using namespace Qt::StringLiterals;

// promoColor_data() uses this type as a test column, and QtTest passes columns through the
// meta-type system. The macro has to stand outside any namespace and before that use.
Q_DECLARE_METATYPE(std::optional<QColor>)

namespace {
// Writes over existing keys and leaves others alone, so a second call can override part of the
// first. Values keep their variant type, which lets one map mix texts, integers and booleans.
void setTexts(const QVariantMap &values)
{
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        Prefs::instance().setValue(it.key(), it.value());
}

// Has what the pop-up needs except the launch count, which each test sets. popup_frequency is left
// out too, so the default of 3 applies unless a row stores its own.
const QVariantMap kCampaign{{u"popup_title"_s, u"Ramadan offer"_s},
                            {u"popup_buttonText"_s, u"Get it"_s},
                            {u"popup_buttonColor"_s, u"#00FF00"_s},
                            {u"popup_appURL"_s, u"https://example.org/campaign"_s}};

// A local image server: answers /img.png with the given status and body
// after an optional delay, counting requests.
struct ImageServer
{
    QHttpServer server;
    quint16 port = 0;
    int requests = 0;
    int status = 200;
    // The bytes need not form a real image, because the cache tests compare the file with them
    // byte for byte. The escape ends at P, which is not a hexadecimal digit.
    QByteArray body = "\x89PNG not really";
    // Read when a request arrives, whereas status and body are read when the answer is sent. A
    // change to those two during the delay therefore affects a request already counted.
    int delayMs = 0;

    // The route handler and its timer keep a pointer to this object, so it must outlive pending
    // answers. The tests wait for their fetches before it goes out of scope.
    ImageServer()
    {
        server.route(u"/img.png"_s, [this](QHttpServerResponder &&responder) {
            ++requests;
            // The responder belongs to the handler call, which returns before the timer fires.
            // Moving it to the heap keeps it alive until the answer is written, after which the
            // timer callback deletes it.
            auto *shared = new QHttpServerResponder(std::move(responder));
            QTimer::singleShot(delayMs, [this, shared] {
                shared->write(body, "image/png", QHttpServerResponder::StatusCode(status));
                delete shared;
            });
        });
        // With no port named the system picks a free one, so two servers can run side by side, as
        // imageFailures() needs.
        port = server.listen(QHostAddress::LocalHost);
    }
    QString url() const { return u"http://127.0.0.1:%1/img.png"_s.arg(port); }
};
} // namespace

// QtTest calls init() and cleanup() around each test function and also around each data row, so
// the recorded links and analytics events start empty for every row. The checks on exact counts
// rely on this.
class TestDashboardPopups : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void marketingPopupDue_data();
    void marketingPopupDue();
    void marketingPopupConfiguration();
    void campaignButton_data();
    void campaignButton();
    void announcementCard_data();
    void announcementCard();
    void cardFollowsRemoteConfiguration();
    void hexString();
    void promoColor_data();
    void promoColor();
    void springCurve();
    void titleShrinks();
    void popupDismissesOnce();
    void imageIsCachedAndShared();
    void imageFailures_data();
    void imageFailures();
    void emptyFileIsFetchedAgain();

private:
    std::unique_ptr<LondonFixture> m_f;
    std::unique_ptr<RecordingAnalytics> m_analytics;
    std::unique_ptr<FakeExternalLinks> m_links;
};

void TestDashboardPopups::init()
{
    m_f = std::make_unique<LondonFixture>();
    m_analytics = std::make_unique<RecordingAnalytics>();
    m_links = std::make_unique<FakeExternalLinks>();
}

// Also runs after a failed check. The fakes go in the reverse order of their creation, so the
// fixture is released last.
void TestDashboardPopups::cleanup()
{
    PromoImageCache::setDownloader(nullptr);
    m_links.reset();
    m_analytics.reset();
    m_f.reset();
}

// The pop-up is due when the launch count divides evenly by the frequency: 6 by 3 leaves 0, 7 by 3
// leaves 1. Title and button colour must not be empty, and the campaign's link must differ from
// the one last taken.
void TestDashboardPopups::marketingPopupDue_data()
{
    QTest::addColumn<QVariantMap>("extra");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("due");
    QTest::newRow("launch 6 of every 3") << QVariantMap{{u"popup_frequency"_s, u"3"_s}} << 6 << true;
    QTest::newRow("launch 7 of every 3") << QVariantMap{{u"popup_frequency"_s, u"3"_s}} << 7 << false;
    QTest::newRow("frequency absent counts as 3") << QVariantMap{} << 9 << true;
    // Ten launches tell the default of 3 from a frequency of 1, 2 or 5, which would make the
    // pop-up due.
    QTest::newRow("frequency unreadable counts as 3") << QVariantMap{{u"popup_frequency"_s, u"often"_s}} << 10 << false;
    QTest::newRow("frequency 0 never") << QVariantMap{{u"popup_frequency"_s, u"0"_s}} << 6 << false;
    // 6 divided by -3 also leaves no remainder, so the sign has to be checked as well as the
    // division.
    QTest::newRow("frequency negative never") << QVariantMap{{u"popup_frequency"_s, u"-3"_s}} << 6 << false;
    QTest::newRow("no title") << QVariantMap{{u"popup_title"_s, u""_s}} << 6 << false;
    QTest::newRow("no button colour") << QVariantMap{{u"popup_buttonColor"_s, u""_s}} << 6 << false;
    QTest::newRow("campaign taken")
        << QVariantMap{{u"MarketingPopupLastClickedCampaignUrl"_s, u"https://example.org/campaign"_s}} << 6 << false;
    QTest::newRow("new campaign after one taken")
        << QVariantMap{{u"MarketingPopupLastClickedCampaignUrl"_s, u"https://example.org/old"_s}} << 6 << true;
    // Both links are empty and therefore equal, yet the pop-up is due: an empty link never counts
    // as a campaign already taken.
    QTest::newRow("no link at all")
        << QVariantMap{{u"popup_appURL"_s, u""_s}, {u"MarketingPopupLastClickedCampaignUrl"_s, u""_s}} << 6 << true;
}

void TestDashboardPopups::marketingPopupDue()
{
    QFETCH(QVariantMap, extra);
    QFETCH(int, count);
    QFETCH(bool, due);
    setTexts(kCampaign);
    // Must follow the campaign values, so that a row can blank or replace one of them.
    setTexts(extra);
    Prefs::instance().setInt(u"App_Open_Count"_s, count);
    QCOMPARE(DashboardState::marketingPopupConfiguration().has_value(), due);
}

void TestDashboardPopups::marketingPopupConfiguration()
{
    setTexts(kCampaign);
    Prefs::instance().setString(u"popup_imageURL"_s, u"https://example.org/a.png"_s);
    // No frequency is stored, so the default of 3 applies and launch 3 is due.
    Prefs::instance().setInt(u"App_Open_Count"_s, 3);
    Prefs::instance().setThemeColorName(u"ThemeColor14"_s);
    const auto configuration = DashboardState::marketingPopupConfiguration();
    QVERIFY(configuration);
    QCOMPARE(configuration->title, u"Ramadan offer"_s);
    QCOMPARE(configuration->imageURL, u"https://example.org/a.png"_s);
    QCOMPARE(configuration->appURL, u"https://example.org/campaign"_s);
    // The button is drawn in the theme colour, whatever popup_buttonColor says.
    QCOMPARE(configuration->buttonColorHex, DashboardState::hexString(Prefs::instance().themeColor()));
    // Running the callback has to open the link and also mark the campaign as taken; the last
    // check depends on the second effect.
    configuration->onTap();
    QCOMPARE(m_links->opened, QList<QUrl>{QUrl(u"https://example.org/campaign"_s)});
    QVERIFY(!DashboardState::marketingPopupConfiguration()); // taken: never offered again
}

// Only http and https links open. The unparsable row has a space in its host name, which QUrl
// rejects.
void TestDashboardPopups::campaignButton_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("opens");
    QTest::newRow("https") << u"https://example.org/x?y=1"_s << true;
    QTest::newRow("http") << u"http://example.org"_s << true;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("file") << u"file:///etc/passwd"_s << false;
    QTest::newRow("other scheme") << u"javascript:alert(1)"_s << false;
    QTest::newRow("unparsable") << u"http://exa mple.org"_s << false;
}

void TestDashboardPopups::campaignButton()
{
    QFETCH(QString, link);
    QFETCH(bool, opens);
    DashboardState::marketingPopupButtonTap(link);
    // The three results go together. A link that opens is also stored as taken and logged as a
    // campaign click; a refused one stores nothing and is logged under the other event name.
    QCOMPARE(m_links->opened.size(), opens ? 1 : 0);
    QCOMPARE(Prefs::instance().contains(u"MarketingPopupLastClickedCampaignUrl"_s), opens);
    QCOMPARE(m_analytics->names(),
             QStringList{opens ? u"marketing_popup_clicked"_s : u"new_feature_popup_clicked"_s});
}

void TestDashboardPopups::announcementCard_data()
{
    QTest::addColumn<QVariantMap>("values");
    QTest::addColumn<bool>("shown");
    // All conditions hold here: 4 launches divide by 2, the type is "2" and a title key exists.
    // The title is empty on purpose, since its presence counts and not its content.
    const QVariantMap due{{u"offer_frequency"_s, u"2"_s}, {u"App_Open_Count"_s, 4}, {u"popup_Type"_s, u"2"_s},
                          {u"premium_offer_title"_s, u""_s}};
    // Each call changes its own copy of the due values. An invalid QVariant stands for removing
    // the key, which differs from storing an empty text.
    const auto with = [due](const QString &key, const QVariant &value) {
        QVariantMap m = due;
        if (value.isValid())
            m.insert(key, value);
        else
            m.remove(key);
        return m;
    };
    QTest::newRow("due") << due << true;
    QTest::newRow("count 5") << with(u"App_Open_Count"_s, 5) << false;
    QTest::newRow("popup_Type absent") << with(u"popup_Type"_s, QVariant()) << false;
    QTest::newRow("popup_Type 1") << with(u"popup_Type"_s, u"1"_s) << false;
    QTest::newRow("no offer title stored") << with(u"premium_offer_title"_s, QVariant()) << false;
    QTest::newRow("frequency 0") << with(u"offer_frequency"_s, u"0"_s) << false;
    QTest::newRow("frequency unreadable") << with(u"offer_frequency"_s, u"x"_s) << false;
    // The launch count and all other values still match; this flag alone holds the card back.
    QTest::newRow("after a theme change") << with(u"ReStartRoot"_s, true) << false;
}

void TestDashboardPopups::announcementCard()
{
    QFETCH(QVariantMap, values);
    QFETCH(bool, shown);
    setTexts(values);
    DashboardState state;
    // The stored values are read here, so they have to be in place before the call.
    state.start();
    QCOMPARE(state.offerShown(), shown);
    if (!shown)
        return;
    // Created after start(), so it counts only the signal caused by the button.
    QSignalSpy changed(&state, &DashboardState::offerChanged);
    state.offerButton();
    QVERIFY(!state.offerShown());
    QCOMPARE(changed.size(), 1);
    // Nothing is stored: the next matching launch shows it again.
    DashboardState next;
    next.start();
    QVERIFY(next.offerShown());
    next.closeOffer();
    QVERIFY(!next.offerShown());
}

void TestDashboardPopups::cardFollowsRemoteConfiguration()
{
    // The launch count alone is not enough, so the card starts hidden and its later appearance
    // must come from the new configuration.
    Prefs::instance().setInt(u"App_Open_Count"_s, 4);
    DashboardState state;
    state.start();
    QVERIFY(!state.offerShown());
    setTexts({{u"offer_frequency"_s, u"2"_s}, {u"popup_Type"_s, u"2"_s}, {u"premium_offer_title"_s, u"Hello"_s}});
    // The bump makes the running state read the stored values again, so they must be written
    // first. No second start() is needed.
    RemoteConfigService::refreshRamadanDate().bump();
    QVERIFY(state.offerShown());
    QCOMPARE(state.offerTitle(), u"Hello"_s);
    // A card already on show is withdrawn once its type no longer matches.
    Prefs::instance().setString(u"popup_Type"_s, u"1"_s);
    RemoteConfigService::refreshRamadanDate().bump();
    QVERIFY(!state.offerShown());
}

void TestDashboardPopups::hexString()
{
    // 255, 130 and 71 become ff, 82 and 47. In the next check 10 and 1 are padded to 0a and 01,
    // and the alpha of 40 is dropped.
    QCOMPARE(DashboardState::hexString(QColor(255, 130, 71)), u"#ff8247"_s);
    QCOMPARE(DashboardState::hexString(QColor(0, 10, 1, 40)), u"#000a01"_s);
}

// After blanks and a leading # or 0x are removed, the rows accept six or eight characters and
// refuse four or seven.
void TestDashboardPopups::promoColor_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<QColor>>("expected");
    const QColor orange(0xF7, 0x82, 0x47);
    QTest::newRow("#F78247") << u"#F78247"_s << std::optional(orange);
    QTest::newRow("blanks") << u"  f78247 "_s << std::optional(orange);
    QTest::newRow("0x") << u"0xF78247"_s << std::optional(orange);
    // The last pair, 80, is the alpha. QColor's own eight-digit form puts alpha first, so it would
    // read this text differently.
    QTest::newRow("alpha last") << u"#F7824780"_s << std::optional(QColor(0xF7, 0x82, 0x47, 0x80));
    // The length of six is accepted, then reading stops at Z. The value is 0x12345, which fills
    // the three channels as 01, 23 and 45.
    QTest::newRow("digit run") << u"12345Z"_s << std::optional(QColor(0x01, 0x23, 0x45));
    QTest::newRow("4 characters") << u"#F782"_s << std::optional<QColor>();
    QTest::newRow("empty") << QString() << std::optional<QColor>();
    // The length is right, but the text does not begin with a digit, so there is no value to use.
    QTest::newRow("no digits") << u"zz1122"_s << std::optional<QColor>();
    QTest::newRow("7 characters") << u"F782471"_s << std::optional<QColor>();
}

void TestDashboardPopups::promoColor()
{
    QFETCH(QString, text);
    QFETCH(std::optional<QColor>, expected);
    QCOMPARE(PromoPopupState::promoColorFromHex(text), expected);
    PromoPopupState state;
    // The braces fill the fields by position: title, image link, campaign link, button text,
    // button colour and tap callback.
    state.setConfiguration({u"t"_s, {}, {}, u"b"_s, text, {}});
    // A text that gives no colour falls back to F78247, so the button always has one.
    QCOMPARE(state.buttonColor(), expected.value_or(QColor(0xF7, 0x82, 0x47)));
}

void TestDashboardPopups::springCurve()
{
    // QCOMPARE on doubles allows a relative tolerance, which shrinks to nothing at zero, so the
    // start must be exactly 0.
    QCOMPARE(PromoPopupState::spring(0), 0.0);
    QCOMPARE(PromoPopupState::spring(1), 1.0);
    QCOMPARE(PromoPopupState::slideCurve().valueForProgress(1.0), 1.0);
    double peak = 0;
    // Samples 0.01 to 0.99 and leaves out the ends, so a peak above 1 shows that the curve passes
    // its target before settling.
    for (int i = 1; i < 100; ++i)
        peak = std::max(peak, PromoPopupState::spring(i / 100.0));
    QVERIFY2(peak > 1.0 && peak < 1.1, qPrintable(QString::number(peak))); // a small overshoot
    // A tenth of the time already covers more than a fifth of the way, so the motion starts fast.
    QVERIFY(PromoPopupState::spring(0.1) > 0.2);
}

void TestDashboardPopups::titleShrinks()
{
    QCOMPARE(PromoPopupState::titleSize(u"Eid"_s, 300), 20.0);
    const QString longer = u"A much longer campaign title that will not fit"_s;
    const double size = PromoPopupState::titleSize(longer, 300);
    QVERIFY(size < 20 && size >= 10);
    // Twice a multiple of 0.5 is a whole number: 17.5 gives 35 with no remainder, while 17.3 would
    // give 34.6 and leave 0.6.
    QCOMPARE(std::fmod(size * 2, 1.0), 0.0); // steps of 0.5
    // Five copies of the text are still too wide at the smallest size, so shrinking stops at 10.
    QCOMPARE(PromoPopupState::titleSize(longer.repeated(5), 300), 10.0);
}

void TestDashboardPopups::popupDismissesOnce()
{
    int taps = 0;
    PromoPopupState state;
    // The callback holds a reference to the counter, which is declared before the state and so
    // outlives it.
    state.setConfiguration({u"Title"_s, {}, u"https://example.org"_s, u"Go"_s, {}, [&taps] { ++taps; }});
    QVERIFY(state.showsGetItNow());
    QCOMPARE(state.imageState(), u"grey"_s); // no image link: the grey fill
    state.start();
    // The entrance is animated, so the check keeps the event loop running until progress reaches
    // 1.
    QTRY_COMPARE(state.progress(), 1.0);
    QCOMPARE(state.slide(), 1.0);
    // The first tap runs the callback and begins the dismissal. The second tap and the explicit
    // dismiss() find it under way and must not run the callback again.
    state.tapButton();
    state.tapButton();
    state.dismiss();
    QCOMPARE(taps, 1);
    QVERIFY(state.dismissed());
    // dismissed() is true at once, while progress runs back to 0 over time and has to be waited
    // for.
    QTRY_COMPARE(state.progress(), 0.0);
    QCOMPARE(state.dim(), 0.0);
}

void TestDashboardPopups::imageIsCachedAndShared()
{
    ImageServer server;
    // The delay keeps the first request open long enough for the second fetch and isFetching() to
    // find it.
    server.delayMs = 200;
    // Two fetches before the first completes share one request.
    auto first = PromoImageCache::fetch(server.url());
    auto second = PromoImageCache::fetch(server.url());
    QVERIFY(PromoImageCache::isFetching(server.url()));
    const auto a = QCoro::waitFor(std::move(first));
    const auto b = QCoro::waitFor(std::move(second));
    QCOMPARE(server.requests, 1);
    QVERIFY(a && b && *a == *b);
    // The path does not depend on the link: there is one image file, and the stored link tells
    // which campaign it belongs to.
    QCOMPARE(*a, PromoImageCache::filePath());
    QFile file(*a);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), server.body);
    QVERIFY(!QFile::exists(*a + u".download"_s));
    // The next launch reads the file and asks nothing.
    Prefs::instance().setString(u"popup_imageURL"_s, server.url());
    QCoro::waitFor(PromoImageCache::prefetch());
    QCOMPARE(server.requests, 1);
    // A new campaign's image replaces the old one.
    server.body = "second image";
    // The added query reaches the same route but makes a different link, so the saved file no
    // longer matches and a second request follows.
    const QString other = server.url() + u"?v=2"_s;
    Prefs::instance().setString(u"popup_imageURL"_s, other);
    QCoro::waitFor(PromoImageCache::prefetch());
    QCOMPARE(server.requests, 2);
    QCOMPARE(Prefs::instance().getString(u"PromoPopupSavedImageUrl"_s), std::optional(other));
    // The file still exists but now holds the other image, so asking for the old link must give
    // nothing.
    QVERIFY(!PromoImageCache::savedFile(server.url()));
}

void TestDashboardPopups::imageFailures_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("logged");
    // An empty link stands for the test's own server, whose port is unknown until it starts
    // listening.
    QTest::newRow("404") << QString() << 404 << QByteArray("missing") << u"Promo image download failed: HTTP 404"_s;
    // A success status is not enough: an answer without bytes counts as a failed download.
    QTest::newRow("empty body") << QString() << 200 << QByteArray() << u"Promo image download failed: HTTP 200"_s;
    QTest::newRow("file scheme") << u"file:///etc/hostname"_s << 200 << QByteArray("x")
                                 << u"Promo image download failed: refused address scheme: file"_s;
    // The empty expected text means that nothing may be logged; the link is refused silently.
    QTest::newRow("no scheme") << u"example.org/a.png"_s << 200 << QByteArray("x") << QString();
}

void TestDashboardPopups::imageFailures()
{
    QFETCH(QString, link);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, logged);
    // A separate server gives the earlier image a link of its own. It must be fetched successfully
    // first, or there would be nothing for a failed download to destroy.
    ImageServer previous;
    const QString old = previous.url();
    QVERIFY(QCoro::waitFor(PromoImageCache::fetch(old)));
    ImageServer server;
    server.status = status;
    server.body = body;
    // Starts after the successful fetch, so the captured lines come from the failing one.
    LogCapture log;
    const QString asked = link.isEmpty() ? server.url() : link;
    QVERIFY(!QCoro::waitFor(PromoImageCache::fetch(asked)));
    if (logged.isEmpty())
        QVERIFY(log.lines().isEmpty());
    else
        QVERIFY2(log.lines().contains(logged), qPrintable(log.lines().join(u" | "_s)));
    // A failure must also clear the in-progress mark, or later fetches of this link would wait on
    // a download that has ended.
    QVERIFY(!PromoImageCache::isFetching(asked));
    // The previous campaign's image and its link stay.
    QCOMPARE(PromoImageCache::savedFile(old), std::optional(PromoImageCache::filePath()));
    // The grey fill in the pop-up.
    PromoPopupState state;
    state.setConfiguration({u"t"_s, asked, {}, u"b"_s, {}, {}});
    state.start();
    QTRY_COMPARE(state.imageState(), u"grey"_s);
}

void TestDashboardPopups::emptyFileIsFetchedAgain()
{
    ImageServer server;
    QVERIFY(QCoro::waitFor(PromoImageCache::fetch(server.url())));
    QFile file(PromoImageCache::filePath());
    // Empties the file but leaves the stored link in place, so a check of the link alone would
    // still take the image as saved.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.close();
    QVERIFY(!PromoImageCache::savedFile(server.url()));
    QVERIFY(QCoro::waitFor(PromoImageCache::fetch(server.url())));
    // One request for the first fetch and one after the file was emptied; a count of 1 would mean
    // the empty file had been reused.
    QCOMPARE(server.requests, 2);
    QVERIFY(QFileInfo(PromoImageCache::filePath()).size() > 0);
}

SUMAVEL_TEST_MAIN(TestDashboardPopups)
#include "tst_dashboard_popups.moc"
