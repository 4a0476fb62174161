// The book library headless against a local file host: a book downloaded
// once and kept, the answers that keep nothing (error status, empty, not a
// PDF, cut short, too slow, offline, no address), the card's Open and Share,
// and the page-by-page reader of a saved book.
#include "fakes/test_main.h"
#include "content_fixture.h"

#include "host_services.h"
#include "core/network_guard.h"
#include "features/content/book_screen.h"
#include "features/content/pdf_pages_view.h"
#include "platform/address_settings.h"
#include "platform/desktop/desktop_host_channels.h"
#include "platform/external_links.h"

#include <QPainter>
#include <QPdfWriter>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// A file host answering each book identifier with a raw HTTP answer; an
// empty answer keeps the connection open without a word (a slow host).
class BookHost : public QObject
{
public:
    // Each request is read in its socket's readyRead handler, on the test's own event loop. A test
    // must therefore wait with the loop running before an answer can arrive.
    BookHost()
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    const QByteArray head = socket->readAll();
                    const QByteArray line = head.left(head.indexOf("\r\n"));
                    // The request line is "GET <target> HTTP/1.1", so the second word is the path
                    // with its query.
                    const QByteArray target = line.split(' ').value(1);
                    // Noted before an answer is chosen, so silent and 404 requests count too.
                    requests << QString::fromLatin1(target);
                    const QByteArray id = QUrlQuery(QUrl(QString::fromLatin1(target)).query())
                                              .queryItemValue(u"id"_s).toLatin1();
                    // An identifier without an entry gets a 404. That differs from an entry
                    // holding an empty answer, which is the slow host below.
                    const QByteArray answer = answers.value(id, "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
                    // The socket stays open with nothing written, so only the client's own
                    // download limit ends the wait.
                    if (answer.isEmpty())
                        return;
                    socket->write(answer);
                    socket->flush();
                    if (rest.contains(id)) {
                        held = socket; // the rest follows with finish()
                        heldId = id;
                        return;
                    }
                    // Closes once the written bytes are sent. For an answer that promises more
                    // than it carries, this close is what cuts the body short.
                    socket->disconnectFromHost();
                });
            }
        });
        // No port is given, so the system picks a free one; baseUrl() is usable only after this
        // call.
        m_server.listen(QHostAddress::LocalHost);
    }
    QString baseUrl() const { return u"http://127.0.0.1:%1"_s.arg(m_server.serverPort()); }
    // Content-Length is taken from the body, so the answer is complete even for an empty body,
    // where it is 0.
    static QByteArray ok(const QByteArray &body, const QByteArray &type = "application/pdf")
    {
        return "HTTP/1.1 200 OK\r\nContent-Type: " + type + "\r\nContent-Length: " + QByteArray::number(body.size())
               + "\r\n\r\n" + body;
    }

    // Sends the rest of a held answer and closes its connection.
    void finish()
    {
        // Nothing was held back, or the client has already gone and the socket was deleted.
        if (!held)
            return;
        held->write(rest.value(heldId));
        held->flush();
        held->disconnectFromHost();
    }

    QHash<QByteArray, QByteArray> answers;
    // Answers sent in two parts: `answers` first, this after finish().
    QHash<QByteArray, QByteArray> rest;
    QStringList requests;
    // Becomes null when the socket is deleted. There is room for one held answer, so a later one
    // replaces it.
    QPointer<QTcpSocket> held;
    QByteArray heldId;

private:
    QTcpServer m_server;
};

// Builds the PDF in memory, large enough for the tests to tell it from a stub and to send it in
// parts.
QByteArray tenPagePdf()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A5));
    QPainter painter(&writer);
    for (int page = 0; page < 10; ++page) {
        // The writer starts on its first page, so newPage() comes only before the second and later
        // ones; calling it each time would give eleven pages.
        if (page > 0)
            writer.newPage();
        painter.drawText(200, 200, u"Page %1"_s.arg(page + 1));
    }
    // Ending the painter writes the closing part of the PDF. It has to happen before the bytes are
    // returned, or the document is incomplete.
    painter.end();
    return bytes;
}

// File identifiers "e0".."e10" and "u0".."u2".
QString fileIds()
{
    // Order matters, since the joined list carries nothing but positions: the first eleven belong
    // to the English books and the last three to the Urdu ones. English row 8 asks for e8, Urdu
    // row 1 for u1.
    QStringList ids;
    for (int i = 0; i < 11; ++i)
        ids << u"e%1"_s.arg(i);
    for (int i = 0; i < 3; ++i)
        ids << u"u%1"_s.arg(i);
    return ids.join(u',');
}

// Takes the place of the shared ShareSheet for as long as it lives, so a test keeps it as a local
// object and the place is cleared when the test returns.
class RecordingShareSheet : public ShareSheet
{
public:
    RecordingShareSheet() { ShareSheet::setInstance(this); }
    ~RecordingShareSheet() override { ShareSheet::setInstance(nullptr); }
    // Keeps only the files and the anchor, at matching positions in the two lists, and reports
    // success without showing anything.
    bool share(const QString &, const QStringList &files, const QString &, const std::optional<QRectF> &anchor) override
    {
        shared << files;
        anchors << anchor;
        return true;
    }
    QList<QStringList> shared;
    QList<std::optional<QRectF>> anchors;
};

} // namespace

// Runs the real book page in the root application, with the network check, the host address and
// the file identifiers replaced. Most tests prepare BookHost's answers, call openLibrary(), tap or
// select a row, then wait for the card, the overlay or the notice, because a download finishes on
// the event loop.
class TestBookScreen : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void answers_data();
    void answers();
    void offlineLeavesTheListUsable();
    void downloadShowsHowFarItIs();
    void noHostIsAnInvalidAddress();
    void urduBookIsSavedUnderItsStemAndLogged();
    void savedBookOpensTheCardWithoutARequest();
    void openShowsThePagesAndZoomStopsAtFour();
    void shareGivesTheSavedFileFromTheButton();

private:
    bool openLibrary();
    QString target(const QString &stem) const;

    std::unique_ptr<ContentFixture> m_f;
    std::unique_ptr<DesktopHostChannels> m_channels;
    std::unique_ptr<HostServices> m_services;
    std::unique_ptr<BookHost> m_host;
    // Read by the network check each time it runs, so a test can go offline and online again while
    // the page is open.
    bool m_online = true;
    // Belongs to the open page, not to the test; it is set by openLibrary() and is dangling once
    // the fixture is gone.
    BookScreenState *m_state = nullptr;
};

void TestBookScreen::init()
{
    // Comes first because it sets up the fresh data folder, whose root HostServices is given
    // below.
    m_f = std::make_unique<ContentFixture>();
    m_channels = std::make_unique<DesktopHostChannels>();
    m_services = std::make_unique<HostServices>(AppDirectories::instance().root());
    m_services->install(m_channels.get());
    HostChannels::setInstance(m_channels.get());
    m_host = std::make_unique<BookHost>();
    m_online = true;
    NetworkGuard::setCheck([this]() -> QCoro::Task<bool> { co_return m_online; });
    // The address contains the port, so the host must already be listening.
    AddressSettings::setOverride(QString::fromLatin1(AddressSettings::kBooksHost), m_host->baseUrl());
    AddressSettings::setOverride(QString::fromLatin1(AddressSettings::kBookFileIds), fileIds());
    // Short, so that the silent host in answers() ends after 1.5 seconds. A test that pauses a
    // download on purpose sets a longer limit.
    BookScreenState::setDownloadLimit(std::chrono::milliseconds(1500));
}

void TestBookScreen::cleanup()
{
    // The page goes first, while the channels, services and file host it may still be using exist.
    m_f.reset();
    NetworkGuard::dismiss();
    // The installed check captures this test object and reads m_online, so it is removed rather
    // than left for later code to call.
    NetworkGuard::setCheck({});
    AddressSettings::clearOverrides();
    BookScreenState::setDownloadLimit({});
    // The shared pointer is cleared before the channels it points to are destroyed.
    HostChannels::setInstance(nullptr);
    m_services.reset();
    m_channels.reset();
    m_host.reset();
}

// Opens the page and fills m_state. A true result also means row 2 lies more than 200 below the
// top of the scene, so a tap on a row lands where the row really is.
bool TestBookScreen::openLibrary()
{
    if (!m_f->open(AppRoute::book, u"bookScreen"_s))
        return false;
    m_state = m_f->state<BookScreenState>(u"bookScreen"_s);
    // Rows are taken once the page has placed them below the segments.
    return m_state && waitUntil([&] {
        QQuickItem *row = m_f->find(u"bookRow_2"_s);
        return row && row->mapToScene(QPointF(0, 0)).y() > 200;
    });
}

// A saved book is named by its stem alone, so the tests can tell exactly which file should exist.
QString TestBookScreen::target(const QString &stem) const
{
    return AppDirectories::instance().documentsDir() + u'/' + stem + u".pdf"_s;
}

void TestBookScreen::answers_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("message"); // empty: the card; "offline": the no-connection notice
    const QByteArray pdf = tenPagePdf();
    QTest::newRow("pdf") << BookHost::ok(pdf) << QString();
    QTest::newRow("404") << QByteArray("HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found")
                         << u"Download error: HTTP 404"_s;
    // A 200 answer with no body is complete as far as HTTP goes, yet it must not leave an empty
    // file behind.
    QTest::newRow("empty") << BookHost::ok(QByteArray()) << u"Downloaded PDF is empty."_s;
    QTest::newRow("html with 200") << BookHost::ok("<html><body>Sign in</body></html>", "text/html")
                                   << u"Download error: not a PDF"_s;
    // The 500 bytes are a true beginning of a PDF, but 100000 were promised. The early close
    // counts as a lost connection, not as a bad file.
    QTest::newRow("cut short") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n") + pdf.left(500)
                               << u"offline"_s;
    // An empty answer makes BookHost stay silent, so this row runs into the download limit and
    // ends like a lost connection.
    QTest::newRow("slow") << QByteArray() << u"offline"_s;
}

// Runs each answer through one tap on English row 0. A PDF must end with the card and a saved
// file; the others must end with no file, no card and a usable list, and either the no-connection
// notice or an overlay message.
void TestBookScreen::answers()
{
    QFETCH(QByteArray, answer);
    QFETCH(QString, message);
    m_host->answers.insert("e0", answer);
    QVERIFY(openLibrary());
    m_f->click(m_f->find(u"bookRow_0"_s));
    // While the fetch runs, the overlay is up and the list takes no taps, so a second download
    // cannot be started from it.
    QVERIFY(m_state->overlayShown());
    QVERIFY(!m_state->listEnabled());
    QSignalSpy ended(m_state, &BookScreenState::fetchEnded);
    // Generous on purpose: the slowest row should end at the 1.5 second limit set in init().
    QVERIFY(ended.wait(30000));
    // One tap makes one request; a failed answer is not asked for again before fetchEnded.
    QCOMPARE(m_host->requests.size(), 1);
    QVERIFY(m_host->requests.first().startsWith(u"/u/0/uc?id=e0&export=download"_s));
    const QString file = target(u"Answer_to_an_Enemy_of_Islam"_s);
    if (message.isEmpty()) {
        QVERIFY(!m_state->cardHidden());
        QVERIFY(!m_state->overlayShown());
        QCOMPARE(m_state->savedFilePath(), file);
        QFile saved(file);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // Checks the file itself, not just its name: it starts with the PDF mark and has a real
        // document's size.
        QVERIFY(saved.read(5) == "%PDF-" && saved.size() > 1000);
        QVERIFY(m_f->analytics().names().contains(u"save_book_page_visit"_s));
        QVERIFY(m_f->find(u"bookCard"_s));
        return;
    }
    QVERIFY(!QFile::exists(file));
    // Also looks for other names containing "Answer", so a partly written file left beside the
    // final one would fail the test.
    QVERIFY(QDir(AppDirectories::instance().documentsDir()).entryList(QDir::Files).filter(u"Answer"_s).isEmpty());
    QVERIFY(m_state->cardHidden());
    QVERIFY(m_state->listEnabled());
    QVERIFY(!m_f->analytics().names().contains(u"save_book_page_visit"_s));
    if (message == u"offline"_s) {
        // A lost connection is told through the shared notice, so the book page's own overlay has
        // to be down already.
        QVERIFY(NetworkGuard::instance().noticeShowing());
        QCOMPARE(NetworkGuard::instance().noticeText(), L10n::instance().tr(u"No Internet Connection"_s));
        QVERIFY(!m_state->overlayShown());
        return;
    }
    QCOMPARE(m_state->overlayMessage(), message);
    QCOMPARE(m_f->textOf(m_f->find(u"bookOverlay"_s), u"bookOverlayMessage"_s), message);
    // The error message leaves by itself, without a tap.
    QVERIFY(waitUntil([&] { return !m_state->overlayShown(); }));
    QVERIFY(!m_f->find(u"bookOverlay"_s));
}

void TestBookScreen::downloadShowsHowFarItIs()
{
    const QByteArray pdf = tenPagePdf();
    const QByteArray full = BookHost::ok(pdf);
    // The length of the HTTP headers. The split has to be counted from the body's start, or the
    // headers would be taken for a part of the book.
    const qsizetype head = full.size() - pdf.size();
    // The headers and a quarter of the book, then a pause.
    m_host->answers.insert("e0", full.left(head + pdf.size() / 4));
    m_host->rest.insert("e0", full.mid(head + pdf.size() / 4));
    // Rounded down twice, as whole numbers. A body of 10001 bytes gives a first part of 2500, and
    // 250000 / 10001 is shown as 24%, not 25%.
    const QString quarter = QString::number(qint64(pdf.size() / 4) * 100 / pdf.size()) + u'%';
    BookScreenState::setDownloadLimit(std::chrono::milliseconds(10000)); // the pause is the test's
    QVERIFY(openLibrary());
    m_f->click(m_f->find(u"bookRow_0"_s));
    QVERIFY2(waitUntil([&] { return m_state->overlayProgress() == quarter; }), qPrintable(m_state->overlayProgress() + u" at "_s + QString::number(pdf.size())));
    QCOMPARE(m_f->textOf(m_f->find(u"bookOverlay"_s), u"bookOverlayProgress"_s), quarter);
    // Attached before the rest is sent, so the end of the download cannot be missed.
    QSignalSpy ended(m_state, &BookScreenState::fetchEnded);
    m_host->finish();
    QVERIFY(ended.wait(30000));
    QVERIFY(!m_state->cardHidden());
    QVERIFY(!m_state->overlayShown());
}

void TestBookScreen::offlineLeavesTheListUsable()
{
    m_online = false;
    // The answer is ready from the start, so the first tap fails only because of the network
    // check.
    m_host->answers.insert("e1", BookHost::ok(tenPagePdf()));
    QVERIFY(openLibrary());

    m_f->click(m_f->find(u"bookRow_1"_s));
    QVERIFY(waitUntil([&] { return NetworkGuard::instance().noticeShowing(); }));
    QVERIFY(m_state->listEnabled());
    QVERIFY(!m_state->overlayShown());
    // The check comes before the download: while offline, the host is not contacted at all.
    QVERIFY(m_host->requests.isEmpty());
    // The list takes the next tap.
    m_online = true;
    m_f->click(m_f->find(u"bookRow_1"_s));
    QVERIFY(waitUntil([&] { return !m_state->cardHidden(); }));
}

void TestBookScreen::noHostIsAnInvalidAddress()
{
    AddressSettings::setOverride(QString::fromLatin1(AddressSettings::kBooksHost), QString());
    QVERIFY(openLibrary());
    m_f->click(m_f->find(u"bookRow_2"_s));
    // Read straight after the tap, without waiting: the address is refused before any request goes
    // out.
    QCOMPARE(m_state->overlayMessage(), u"Invalid URL."_s);
    QVERIFY(m_state->listEnabled());
    QVERIFY(m_host->requests.isEmpty());
    // A file: address is no address either.
    AddressSettings::setOverride(QString::fromLatin1(AddressSettings::kBooksHost), u"file:///etc"_s);
    // The catalogue itself rejects the scheme, so a changed setting cannot make a book come from
    // the local disk.
    QVERIFY(!BookCatalog::url(u"English"_s, 2).isValid());
}

void TestBookScreen::urduBookIsSavedUnderItsStemAndLogged()
{
    // Only u1 has an answer. If the segment were ignored, row 1 would ask for e1 and get a 404.
    m_host->answers.insert("u1", BookHost::ok(tenPagePdf()));
    QVERIFY(openLibrary());
    m_state->segmentChanged(1);
    // Row 2 with no row 3 is the sign that the three Urdu books have replaced the longer English
    // list. Row 2 alone would already be true before the switch.
    QVERIFY(waitUntil([&] { return m_f->find(u"bookRow_2"_s) && !m_f->find(u"bookRow_3"_s); }));
    QCOMPARE(m_f->textOf(m_f->find(u"bookRow_1"_s), u"bookRowTitle"_s), u"Blessings of Sayyida Fatima Al-Zahra (RA)"_s);
    m_f->click(m_f->find(u"bookRow_1"_s));
    QVERIFY(waitUntil([&] { return !m_state->cardHidden(); }));
    // The stem is not the title: it has underscores, also for the hyphen in "Al-Zahra", and no
    // "(RA)". The event and the card below use the title.
    QVERIFY(QFile::exists(target(u"Blessings_of_Sayyida_Fatima_Al_Zahra"_s)));
    const auto &events = m_f->analytics().events;
    const auto saved = std::find_if(events.cbegin(), events.cend(),
                                    [](const auto &e) { return e.name == u"save_book_page_visit"_s; });
    // Must hold before the iterator is read in the next check.
    QVERIFY(saved != events.cend());
    QCOMPARE(saved->parameters, (QVariantMap{{u"Book_Language"_s, u"Urdu"_s},
                                             {u"Book_Name"_s, u"Blessings of Sayyida Fatima Al-Zahra (RA)"_s}}));
    QCOMPARE(m_f->textOf(m_f->find(u"bookCard"_s), u"bookCardTitle"_s), u"Blessings of Sayyida Fatima Al-Zahra (RA)"_s);
    // Another segment hides the card.
    m_state->segmentChanged(0);
    QVERIFY(m_state->cardHidden());
    QVERIFY(m_state->listEnabled());
}

void TestBookScreen::savedBookOpensTheCardWithoutARequest()
{
    // The data folder is new, so the documents folder may not exist yet, and opening a file does
    // not create it.
    QDir().mkpath(AppDirectories::instance().documentsDir());
    QFile saved(target(u"Why_do_we_Pray"_s));
    QVERIFY(saved.open(QIODevice::WriteOnly));
    saved.write(tenPagePdf());
    // Closing writes out what is still buffered, so the page finds a complete book.
    saved.close();
    QVERIFY(openLibrary());
    // Calls the row's handler directly, so the test does not depend on row 6 being within view.
    m_state->didSelectRow(6);
    QVERIFY(waitUntil([&] { return !m_state->cardHidden(); }));
    QVERIFY(m_host->requests.isEmpty());
    // The save event belongs to a new download, not to opening a book that is already there.
    QVERIFY(!m_f->analytics().names().contains(u"save_book_page_visit"_s));
    // The thumbnail shows the first page.
    QVERIFY(waitUntil([&] {
        QQuickItem *image = m_f->find(u"pdfThumbnailImage"_s);
        return image && !image->property("image").value<QImage>().isNull();
    }));
    m_f->click(m_f->find(u"bookCardClose"_s));
    QVERIFY(m_state->cardHidden());
    QVERIFY(m_state->listEnabled());
}

void TestBookScreen::openShowsThePagesAndZoomStopsAtFour()
{
    m_host->answers.insert("e8", BookHost::ok(tenPagePdf()));
    QVERIFY(openLibrary());
    m_state->didSelectRow(8);
    QVERIFY(waitUntil([&] { return !m_state->cardHidden(); }));
    m_f->click(m_f->find(u"bookOpenButton"_s));
    // Opening the book also puts the card away, as sharing does, so it is not left over the list
    // on return.
    QVERIFY(m_state->cardHidden());
    QVERIFY(m_f->analytics().names().contains(u"read_book_page_visit"_s));
    QVERIFY(waitForShown(m_f->view()->contentItem(), u"pdfViewerScreen"_s));
    QQuickItem *view = m_f->find(u"pdfPagesView"_s);
    auto *pages = view->property("pages").value<PdfPagesModel *>();
    QVERIFY(pages);
    // The pages are counted only after the document has loaded, so the model may still be empty
    // when the viewer appears.
    QVERIFY(waitUntil([&] { return pages->count() == 10; }));
    // A white sheet in the 500 : 707 ratio until its page is drawn, then the page.
    QQuickItem *sheet = nullptr;
    QVERIFY(waitUntil([&] { return (sheet = findItem(view, u"pdfPageSheet"_s)) != nullptr; }));
    QVERIFY(waitUntil([&] { return pages->data(pages->index(0), PdfPagesModel::ReadyRole).toBool(); }));
    const QImage first = pages->data(pages->index(0), PdfPagesModel::ImageRole).value<QImage>();
    // Pages are drawn for the view's width in device pixels, so they stay sharp on dense screens.
    QCOMPARE(first.width(), PdfPagesModel::pixelWidth(view->width(), m_f->view()->devicePixelRatio()));
    const int requests = pages->renderRequests();
    // At most one drawing for each of the ten pages. The exact number depends on how many sheets
    // the view has asked for by now.
    QVERIFY(requests >= 1 && requests <= 10);
    pages->requestPage(0, 100); // asked again: not drawn twice
    QCOMPARE(pages->renderRequests(), requests);

    // For review: SUMAVEL_SHOT_DIR=<folder> keeps a picture of the reader.
    if (const QString shots = qEnvironmentVariable("SUMAVEL_SHOT_DIR"); !shots.isEmpty()) {
        // Waits for the second page too, since the view may show part of it in the picture.
        QVERIFY(waitUntil([&] { return pages->data(pages->index(1), PdfPagesModel::ReadyRole).toBool(); }));
        QTest::qWait(200);
        m_f->view()->grabWindow().save(shots + u"/pdf_viewer.png"_s);
    }

    pages->zoomBy(3);
    QCOMPARE(pages->zoom(), 3.0);
    // 3 times 3 would be 9, so the zoom is held at the upper limit.
    pages->zoomBy(3);
    QCOMPARE(pages->zoom(), PdfPagesModel::kMaxZoom);
    pages->pinchActive(true);
    // A tenth of the current zoom would be below 1, so it is held at 1, the page's normal size.
    pages->pinchScale(0.1);
    QCOMPARE(pages->zoom(), 1.0);
}

void TestBookScreen::shareGivesTheSavedFileFromTheButton()
{
    // Made before the page opens, so the tap on Share cannot reach the platform's own sheet.
    RecordingShareSheet sheet;
    m_host->answers.insert("e4", BookHost::ok(tenPagePdf()));
    QVERIFY(openLibrary());
    // A file that merely carries the stem is not the book.
    QDir().mkpath(AppDirectories::instance().documentsDir());
    // Its name has text before and after the stem, so a search by part of the name would find it.
    // The book must still be downloaded as e4 and saved under its exact name.
    QFile other(AppDirectories::instance().documentsDir() + u"/Old_The_Path_Of_Islam_copy.pdf"_s);
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.close();
    m_state->didSelectRow(4);
    QVERIFY(waitUntil([&] { return !m_state->cardHidden(); }));
    QQuickItem *button = m_f->find(u"bookShareButton"_s);
    m_f->click(button);
    // One share with one file: the outer list holds the calls, the inner one the files of that
    // call.
    QCOMPARE(sheet.shared, QList<QStringList>{{target(u"The_Path_Of_Islam"_s)}});
    // The anchor is in global coordinates. A point 5 in from the button's corner must lie inside
    // it, which places the sheet at the button rather than at the page.
    QVERIFY(sheet.anchors.value(0)->contains(button->mapToGlobal(QPointF(5, 5))));
    QVERIFY(m_state->cardHidden());
}

SUMAVEL_TEST_MAIN(TestBookScreen)
#include "tst_book_screen.moc"
