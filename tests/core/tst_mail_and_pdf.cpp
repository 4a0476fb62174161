// FeedbackMail and PdfRenderer over the host's "sumavel/mail" and
// "sumavel/pdf" channels: what they send, what each answer gives, and that
// failures are logged and give the neutral value. The PDF pages also go
// through the desktop host's real renderer.
#include "fakes/test_main.h"
#include "fakes/fake_host_channels.h"
#include "fakes/log_capture.h"
#include "fakes/test_support.h"

#include "build_settings.h"
#include "core/feedback_mail.h"
#include "core/pdf_renderer.h"
#include "host_services.h"
#include "platform/desktop/desktop_host_channels.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestMailAndPdf : public QObject
{
    Q_OBJECT
private slots:
    void composeSendsTheLogAsAttachment();
    void composeWithoutLogSendsNoAttachment();
    void composeAnswers_data();
    void composeAnswers();
    void logPathOnlyWhenTheFileExists();
    void deviceModel_data();
    void deviceModel();
    void pageCountAnswers_data();
    void pageCountAnswers();
    void renderPageFailureGivesNothing();
    void desktopHostCountsAndRendersPages();
    void desktopHostMissingFileIsZeroWithOneLogLine();
};

void TestMailAndPdf::composeSendsTheLogAsAttachment()
{
    TestDataDir dir;
    FakeHostChannels host;
    host.answer(u"sumavel/mail"_s, u"compose"_s, true);
    const QString log = dir.documentsDir() + u"/log.txt"_s;
    QFile file(log);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("settings\n");
    file.close();

    QVERIFY(QCoro::waitFor(FeedbackMail::compose(FeedbackMail::logPath(), u"Body"_s, u"Subject"_s)));
    QCOMPARE(host.calls.size(), 1);
    const QVariantMap expected{{"to", QString::fromUtf8(BuildSettings::feedbackEmail)}, {"subject", "Subject"},
                               {"body", "Body"}, {"attachmentPath", log}, {"attachmentName", "log.txt"},
                               {"mimeType", "text/plain"}};
    QCOMPARE(host.calls.first().arguments.toMap(), expected);
}

void TestMailAndPdf::composeWithoutLogSendsNoAttachment()
{
    TestDataDir dir;
    FakeHostChannels host;
    host.answer(u"sumavel/mail"_s, u"compose"_s, true);
    QVERIFY(QCoro::waitFor(FeedbackMail::compose(FeedbackMail::logPath(), u"Body"_s, u"Subject"_s)));
    const QVariant path = host.calls.first().arguments.toMap().value(u"attachmentPath"_s);
    QVERIFY(path.isNull());
}

void TestMailAndPdf::composeAnswers_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("expected");
    QTest::addColumn<bool>("logged");
    QTest::newRow("shown") << "true" << true << false;
    QTest::newRow("not shown") << "false" << false << false;
    QTest::newRow("null answer") << "null" << false << false;
    QTest::newRow("host failed") << "fail" << false << true;
    QTest::newRow("no mail channel") << "missing" << false << true;
}

void TestMailAndPdf::composeAnswers()
{
    QFETCH(QString, kind);
    QFETCH(bool, expected);
    QFETCH(bool, logged);
    TestDataDir dir;
    FakeHostChannels host;
    if (kind == u"fail"_s)
        host.fail(u"sumavel/mail"_s, u"compose"_s, u"no accounts"_s);
    else if (kind != u"missing"_s)
        host.answer(u"sumavel/mail"_s, u"compose"_s, kind == u"null"_s ? QVariant() : QVariant(kind == u"true"_s));
    LogCapture log;
    QCOMPARE(QCoro::waitFor(FeedbackMail::compose(std::nullopt, u"b"_s, u"s"_s)), expected);
    QCOMPARE(log.lines().size(), logged ? 1 : 0);
    if (logged)
        QVERIFY2(log.lines().first().startsWith(u"FeedbackMail.compose: "_s), qPrintable(log.lines().first()));
}

void TestMailAndPdf::logPathOnlyWhenTheFileExists()
{
    TestDataDir dir;
    QVERIFY(!FeedbackMail::logPath());
    // A folder of that name is no log.
    QVERIFY(QDir().mkpath(dir.documentsDir() + u"/log.txt"_s));
    QVERIFY(!FeedbackMail::logPath());
}

void TestMailAndPdf::deviceModel_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("expected");
    QTest::newRow("model") << "iPhone15,2" << "iPhone15,2";
    QTest::newRow("empty") << "" << "ios";
    QTest::newRow("null") << "null" << "ios";
    QTest::newRow("number") << "number" << "ios";
    QTest::newRow("missing") << "missing" << "ios";
}

void TestMailAndPdf::deviceModel()
{
    QFETCH(QString, kind);
    QFETCH(QString, expected);
    FakeHostChannels host;
    if (kind == u"null"_s)
        host.answer(u"sumavel/mail"_s, u"deviceModel"_s, QVariant());
    else if (kind == u"number"_s)
        host.answer(u"sumavel/mail"_s, u"deviceModel"_s, 12);
    else if (kind != u"missing"_s)
        host.answer(u"sumavel/mail"_s, u"deviceModel"_s, kind);
    QCOMPARE(QCoro::waitFor(FeedbackMail::deviceModel()), expected);
}

void TestMailAndPdf::pageCountAnswers_data()
{
    QTest::addColumn<QVariant>("answer");
    QTest::addColumn<int>("expected");
    QTest::newRow("pages") << QVariant(12) << 12;
    QTest::newRow("null") << QVariant() << 0;
    QTest::newRow("negative") << QVariant(-3) << 0;
    QTest::newRow("not a number") << QVariant(u"many"_s) << 0;
}

void TestMailAndPdf::pageCountAnswers()
{
    QFETCH(QVariant, answer);
    QFETCH(int, expected);
    FakeHostChannels host;
    host.answer(u"sumavel/pdf"_s, u"pageCount"_s, answer);
    QCOMPARE(QCoro::waitFor(PdfRenderer::pageCount(u"/books/a.pdf"_s)), expected);
    QCOMPARE(host.calls.first().arguments.toMap(), (QVariantMap{{"path", "/books/a.pdf"}}));
}

void TestMailAndPdf::renderPageFailureGivesNothing()
{
    FakeHostChannels host;
    host.fail(u"sumavel/pdf"_s, u"renderPage"_s, u"broken file"_s);
    LogCapture log;
    QVERIFY(!QCoro::waitFor(PdfRenderer::renderPage(u"/books/a.pdf"_s, 2, 300)));
    QCOMPARE(log.lines(), QStringList{u"PdfRenderer.renderPage: broken file"_s});
    QCOMPARE(host.calls.first().arguments.toMap(), (QVariantMap{{"path", "/books/a.pdf"}, {"index", 2}, {"width", 300}}));
}

void TestMailAndPdf::desktopHostCountsAndRendersPages()
{
    TestDataDir dir;
    DesktopHostChannels channels;
    HostChannels::setInstance(&channels);
    HostServices services(dir.root());
    services.install(&channels);
    const QString path = dir.documentsDir() + u"/book.pdf"_s;
    {
        QPdfWriter writer(path);
        QPainter painter(&writer);
        painter.fillRect(QRect(0, 0, 400, 400), Qt::black);
        writer.newPage();
        writer.newPage();
    }
    QCOMPARE(QCoro::waitFor(PdfRenderer::pageCount(path)), 3);
    const auto bytes = QCoro::waitFor(PdfRenderer::renderPage(path, 0, 240));
    QVERIFY(bytes);
    const QImage page = QImage::fromData(*bytes);
    QCOMPARE(page.width(), 240);
    QVERIFY(page.height() > page.width()); // a portrait page
    QVERIFY(!QCoro::waitFor(PdfRenderer::renderPage(path, 3, 240))); // past the last page
    HostChannels::setInstance(nullptr);
}

void TestMailAndPdf::desktopHostMissingFileIsZeroWithOneLogLine()
{
    TestDataDir dir;
    DesktopHostChannels channels;
    HostChannels::setInstance(&channels);
    HostServices services(dir.root());
    services.install(&channels);
    LogCapture log;
    QCOMPARE(QCoro::waitFor(PdfRenderer::pageCount(dir.root() + u"/missing.pdf"_s)), 0);
    QCOMPARE(log.lines().size(), 1);
    QVERIFY2(log.lines().first().startsWith(u"PdfRenderer.pageCount: "_s), qPrintable(log.lines().first()));
    HostChannels::setInstance(nullptr);
}

SUMAVEL_TEST_MAIN(TestMailAndPdf)
#include "tst_mail_and_pdf.moc"
