// The rating page's feedback on the desktop host, tapped through as a user
// would: two stars, Submit, the text typed, Submit. The link goes to
// xdg-open (a stand-in on the PATH); when nothing takes it, the host's mail
// channel keeps the mail in outbox/ and the user is told so.
#include "fakes/test_main.h"
#include "host_services.h"

#include "fakes/fake_app_info.h"
#include "fakes/fake_location_provider.h"
#include "fakes/fake_url_launcher.h"
#include "fakes/quick_support.h"
#include "fakes/test_support.h"

#include "app/app_main.h"
#include "app/app_root.h"
#include "build_settings.h"
#include "core/l10n.h"
#include "platform/desktop/desktop_host_channels.h"
#include "services/pending_route.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickView>
#include <QtTest>

using namespace Qt::StringLiterals;

// Drives the real desktop channels and the root app in a window, with the location, app info and
// link launcher faked. Each data row gets a fresh data folder, because init() and cleanup() run
// around every row and not just once for the slot.
class TestFeedbackOutbox : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void feedbackIsSentOrKept_data();
    void feedbackIsSentOrKept();

private:
    QQuickItem *find(const QString &name) const { return findShown(m_view->rootObject(), name); }
    QQuickItem *waitFor(const QString &name) const { return waitForShown(m_view->rootObject(), name); }
    void tapAt(QQuickItem *item, QPointF local)
    {
        // A failed QVERIFY returns from this helper alone, so the calling test runs on until
        // QtTest sees the failure recorded or a later check stops it.
        QVERIFY(item);
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, item->mapToScene(local).toPoint());
    }
    void tap(QQuickItem *item)
    {
        QVERIFY(item);
        tapAt(item, QPointF(item->width() / 2, item->height() / 2));
    }
    // A folder that does not exist gives an empty list, so a run that kept no mail counts as zero
    // mails without a separate check.
    QStringList mails() const { return QDir(m_data->root() + u"/outbox"_s).entryList({u"*.eml"_s}, QDir::Files); }
    int eventCount(const QString &name) const;

    std::unique_ptr<TestDataDir> m_data;
    std::unique_ptr<DesktopHostChannels> m_channels;
    std::unique_ptr<HostServices> m_services;
    std::unique_ptr<FakeLocationProvider> m_location;
    std::unique_ptr<FakeAppInfo> m_info;
    std::unique_ptr<QQuickView> m_view;
};

// The channels are registered before the services are built and installed on them. The language,
// the home flag and the pending route live in process-wide objects, so they are set again for each
// row; take() drops a route an earlier row may have left behind.
void TestFeedbackOutbox::init()
{
    m_data = std::make_unique<TestDataDir>();
    m_channels = std::make_unique<DesktopHostChannels>();
    HostChannels::setInstance(m_channels.get());
    m_services = std::make_unique<HostServices>(m_data->root());
    m_services->install(m_channels.get());
    m_location = std::make_unique<FakeLocationProvider>();
    m_info = std::make_unique<FakeAppInfo>();
    L10n::instance().setLanguage(u"en"_s);
    AppRoot::instance().setHomeShown(true);
    PendingRoute::pending().take();
}

// Takes things down in the reverse direction: the view goes first, while what its page may use
// still exists. The global channel pointer is cleared before the channels are destroyed, so it
// never dangles, and the data folder goes last.
void TestFeedbackOutbox::cleanup()
{
    releaseView(m_view);
    m_info.reset();
    m_location.reset();
    HostChannels::setInstance(nullptr);
    m_services.reset();
    m_channels.reset();
    m_data.reset();
}

// Counts the lines of the event log, one JSON object each, whose name matches. The empty piece
// after the last newline parses to an empty object and adds 0, and a log that was never written
// gives 0.
int TestFeedbackOutbox::eventCount(const QString &name) const
{
    QFile file(m_data->root() + u"/analytics.jsonl"_s);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    int count = 0;
    for (const QByteArray &line : file.readAll().split('\n'))
        count += QJsonDocument::fromJson(line).object().value(u"name"_s).toString() == name;
    return count;
}

void TestFeedbackOutbox::feedbackIsSentOrKept_data()
{
    QTest::addColumn<int>("launcherExit"); // -1: no xdg-open on the PATH
    QTest::addColumn<bool>("outboxWritable");
    QTest::addColumn<QString>("outcome"); // "sent", "saved" or "error"
    // Exit code 0 means the link was taken. With 3, or with no launcher at all, the mail has to go
    // to the outbox, and only when that fails too does the user see an error.
    QTest::newRow("a mail program takes it") << 0 << true << "sent";
    QTest::newRow("no mail program") << 3 << true << "saved";
    QTest::newRow("no xdg-open") << -1 << true << "saved";
    QTest::newRow("no mail program, outbox not writable") << 3 << false << "error";
}

void TestFeedbackOutbox::feedbackIsSentOrKept()
{
    QFETCH(int, launcherExit);
    QFETCH(bool, outboxWritable);
    QFETCH(QString, outcome);
    // xdg-open answers only when the test lets it, after a second tap.
    FakeUrlLauncher launcher(launcherExit < 0 ? std::nullopt : std::optional<int>(launcherExit),
                             FakeUrlLauncher::kUntilReleased);
    // A plain file in the way keeps the folder from being created even for root, whom permission
    // bits would not stop.
    if (!outboxWritable) {
        QFile blocker(m_data->root() + u"/outbox"_s); // a file where the folder should be
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }
    m_view = std::make_unique<QQuickView>();
    const QString error = showRootApp(*m_view);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(waitFor(u"homeShell"_s));
    QVERIFY(AppMain::openRoute(u"rateApp"_s));
    QVERIFY(waitFor(u"rateAppScreen"_s));

    // Two stars (the second star's centre), Submit: the feedback form.
    QQuickItem *stars = waitFor(u"rateStarsTouch"_s);
    tapAt(stars, QPointF(70, stars->height() / 2));
    // The star names count from 0, so rateStar1 is the second star and rateStar2 the third: filled
    // and then empty means a rating of exactly two.
    QVERIFY(waitUntil([&] { return find(u"rateStar1"_s)->property("name") == u"start_filll"_s; }));
    QVERIFY(find(u"rateStar2"_s)->property("name") == u"star_empty"_s);
    tap(find(u"rateSubmit"_s));
    QQuickItem *field = waitFor(u"feedbackField"_s);
    QVERIFY(field);
    tap(field);
    // Key events go to the window's focus item, so typing before the field has focus would lose
    // the first letters.
    QVERIFY(waitUntil([&] { return field->hasActiveFocus(); }));
    // The "&" matters: unescaped in the mailto link it would end the body parameter, and the check
    // on the link's body below would find the text cut after "Oslo ".
    const QString typed = u"Isha is 5 min late in Oslo & the athan is quiet?"_s;
    for (const QChar c : typed)
        QTest::keyClick(m_view.get(), c.toLatin1());
    QCOMPARE(field->property("text").toString(), typed);

    // Submit, and again at once while xdg-open is still answering.
    tap(find(u"rateSubmit"_s));
    // This tap must not send again. A second send would show up below as a second link, a second
    // mail or a second review_feedback_send event.
    tap(find(u"rateSubmit"_s));
    launcher.release();

    if (outcome == u"sent"_s) {
        QVERIFY(waitUntil([&] { return !find(u"rateAppScreen"_s); }));
    } else {
        QQuickItem *title = waitFor(u"alertTitle"_s);
        QVERIFY(title);
        const bool saved = outcome == u"saved"_s;
        QCOMPARE(title->property("text").toString(), saved ? u"Feedback Saved"_s : u"Error"_s);
        QCOMPARE(find(u"alertMessage"_s)->property("text").toString(),
                 saved ? u"No mail app took your feedback, so it was saved as an email in the outbox folder."_s
                       : u"Your device is not configured to send emails."_s);
        tap(find(u"alertButton"_s));
        QVERIFY(waitUntil([&] { return !find(u"simpleAlert"_s); }));
        // Saved, the page goes; not saved, it stays with the text for another try.
        if (saved)
            QVERIFY(waitUntil([&] { return !find(u"rateAppScreen"_s); }));
        else
            QCOMPARE(find(u"feedbackField"_s)->property("text").toString(), typed);
    }

    // The link went to xdg-open once, with the typed text in its body.
    if (launcherExit >= 0) {
        QCOMPARE(launcher.links().size(), 1);
        // The link is parsed in its encoded form and decoded only when the query is read, so an
        // escaped "&" comes back as part of the text.
        const QUrl link = QUrl::fromEncoded(launcher.links().first().toLatin1());
        QCOMPARE(link.scheme(), u"mailto"_s);
        QVERIFY(link.query(QUrl::FullyDecoded).contains(u"body="_s + typed + u" \n\n App Version - 2.3.0\n"_s));
    }

    const QStringList written = outboxWritable ? mails() : QStringList();
    QCOMPARE(written.size(), outcome == u"saved"_s ? 1 : 0);
    if (!written.isEmpty()) {
        QFile file(m_data->root() + u"/outbox/"_s + written.first());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray eml = file.readAll();
        QVERIFY(eml.contains("To: " + QByteArray(BuildSettings::feedbackEmail) + "\r\n"));
        QVERIFY(eml.contains("Subject: Feedback for App - Sumavel\r\n"));
        // The text part, base64 in lines, up to the next boundary.
        const qsizetype start = eml.indexOf("Content-Transfer-Encoding: base64\r\n\r\n");
        QVERIFY(start > 0);
        const qsizetype from = start + qstrlen("Content-Transfer-Encoding: base64\r\n\r\n");
        // The base64 alphabet has no "-", so the first "--" after the part's headers can only be
        // the boundary that ends it.
        const QByteArray part = eml.mid(from, eml.indexOf("--", from) - from);
        const QString body = QString::fromUtf8(QByteArray::fromBase64(QByteArray(part).replace("\r\n", "")));
        QVERIFY2(body.startsWith(typed + u" \n\n App Version - 2.3.0\nOS Version - 17.4.1\n"_s), qPrintable(body));
    }
    // Kept mail counts as sent feedback: one event for "sent" and for "saved", despite the two
    // taps, and none for "error".
    QCOMPARE(eventCount(u"review_feedback_send"_s), outcome == u"error"_s ? 0 : 1);
}

SUMAVEL_TEST_MAIN(TestFeedbackOutbox)
#include "tst_feedback_outbox.moc"
