// The messages between the app and a web page's process: whole messages
// come out however the stream is cut; a stream that breaks the format stops
// at once, without allocating what its lengths claim.
#include "fakes/test_main.h"
#include "platform/web_page_channel.h"

#include <QtEndian>
#include <QtTest>

namespace Channel = WebPageChannel;

namespace {
// Builds a message by hand: four bytes of little-endian length, one byte of kind, then the body.
// The length counts the kind byte, so an honest one is 1 + body.size(); it is passed in so that a
// test can make it lie.
QByteArray raw(quint32 length, quint8 kind, const QByteArray &body = {})
{
    QByteArray out(5, Qt::Uninitialized);
    qToLittleEndian(length, out.data());
    out[4] = char(kind);
    return out + body;
}

// Width and height take four bytes each, then four bytes for each pixel. The pixel bytes are given
// apart from the size so that the two can disagree.
QByteArray frameBody(quint32 width, quint32 height, qsizetype pixelBytes)
{
    QByteArray out(8, Qt::Uninitialized);
    qToLittleEndian(width, out.data());
    qToLittleEndian(height, out.data() + 4);
    return out + QByteArray(pixelBytes, '\x7f');
}
} // namespace

// One half builds good streams with Channel::message() and frameMessage(), the other breaks them
// with raw() and frameBody(); both feed a Reader, which appends whole messages to the caller's
// list.
class TestWebPageChannel : public QObject
{
    Q_OBJECT
private slots:
    void messagesComeWholeHoweverCut_data();
    void messagesComeWholeHoweverCut();
    void malformedStreamsStop_data();
    void malformedStreamsStop();
    void commandsAreReadOnlyByThePage();
};

void TestWebPageChannel::messagesComeWholeHoweverCut_data()
{
    QTest::addColumn<int>("piece");
    QTest::newRow("at once") << 0;
    QTest::newRow("byte by byte") << 1;
    QTest::newRow("seven bytes at a time") << 7;
}

void TestWebPageChannel::messagesComeWholeHoweverCut()
{
    QFETCH(int, piece);
    QImage picture(3, 2, QImage::Format_ARGB32_Premultiplied);
    picture.fill(qRgba(10, 20, 30, 255));
    // The one odd pixel is the last of the last row, so a picture that is flipped, shifted or cut
    // short does not compare equal.
    picture.setPixel(2, 1, qRgba(200, 0, 0, 255));
    const QByteArray stream = Channel::message(Channel::Started, QStringLiteral("http://127.0.0.1/é"))
        + Channel::frameMessage(picture) + Channel::message(Channel::History, true, false)
        + Channel::message(Channel::Failed, QStringLiteral("http://127.0.0.1/x"), QStringLiteral("refused"));

    Channel::Reader reader(Channel::Reader::ReadsEvents);
    // Exactly the picture's size: a frame that just fills the limit must pass.
    reader.setFrameLimit(3, 2);
    QList<Channel::Message> messages;
    // A piece of 0 stands for the whole stream. With 1 or 7 the cuts fall inside headers and
    // bodies, so the reader has to keep an unfinished message from one feed() to the next.
    const qsizetype step = piece > 0 ? piece : stream.size();
    for (qsizetype at = 0; at < stream.size(); at += step)
        QVERIFY(reader.feed(stream.constData() + at, qMin(step, stream.size() - at), messages));

    QCOMPARE(messages.size(), 4);
    QString url, error;
    QVERIFY(Channel::read(messages[0].body, url));
    QCOMPARE(url, QStringLiteral("http://127.0.0.1/é"));
    QCOMPARE(messages[1].kind, Channel::Frame);
    QCOMPARE(Channel::frameImage(messages[1].body), picture);
    // Both start as the opposite of what is expected, so a read that leaves them untouched fails.
    bool back = false, forward = true;
    QVERIFY(Channel::read(messages[2].body, back, forward));
    QVERIFY(back && !forward);
    QVERIFY(Channel::read(messages[3].body, url, error));
    QCOMPARE(error, QStringLiteral("refused"));
    // A body read as more or fewer fields than it holds does not read.
    QVERIFY(!Channel::read(messages[2].body, back));
    QVERIFY(!Channel::read(messages[3].body, url, error, back));
}

void TestWebPageChannel::malformedStreamsStop_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<QString>("error");
    const QByteArray valid = Channel::message(Channel::Finished, QStringLiteral("http://127.0.0.1/"));
    QTest::newRow("no length") << valid + raw(0, Channel::Started) << "no length";
    QTest::newRow("a command's kind") << raw(2, Channel::Load, "x") << "unknown kind 2";
    QTest::newRow("an unknown kind") << valid + raw(1, 200) << "unknown kind 200";
    // The error gives the body's size, the length less the kind byte: 4294967295 - 1. Only the
    // header is in the stream, so the reader has to refuse it without waiting for the body.
    QTest::newRow("a length of 4 GB") << raw(0xffffffffu, Channel::Started) << "4294967294 bytes";
    // One byte over the limit: 65538 - 1 = 65537, against 65536.
    QTest::newRow("a body over 64 KiB") << raw(64 * 1024 + 2, Channel::Started) << "65537 bytes";
    // A 10 x 10 page allows 8 + 400 = 408 bytes; this claims 409.
    QTest::newRow("a frame over the page's bytes") << raw(1 + 8 + 10 * 10 * 4 + 1, Channel::Frame) << "409 bytes";
    // 11 x 9 makes 8 + 396 = 404 bytes, within the 408 allowed, so only the check of the width
    // itself can catch it.
    QTest::newRow("a frame wider than the page") << raw(1 + 8 + 11 * 9 * 4, Channel::Frame, frameBody(11, 9, 11 * 9 * 4))
                                              << "11 x 9 pixels";
    // No pixel bytes agree with 0 x 10, so the empty side has to be refused for itself.
    QTest::newRow("a frame of no width") << raw(1 + 8, Channel::Frame, frameBody(0, 10, 0)) << "0 x 10 pixels";
    // 2 x 2 needs 16 bytes of pixels and gets 12; the 20 in the error includes the 8 of the size.
    QTest::newRow("a frame short of its pixels") << raw(1 + 8 + 12, Channel::Frame, frameBody(2, 2, 12))
                                              << "2 x 2 pixels in 20 bytes";
    QTest::newRow("a frame shorter than its size") << raw(1 + 4, Channel::Frame, QByteArray(4, '\1')) << "in 4 bytes";
}

void TestWebPageChannel::malformedStreamsStop()
{
    QFETCH(QByteArray, stream);
    QFETCH(QString, error);
    Channel::Reader reader(Channel::Reader::ReadsEvents);
    reader.setFrameLimit(10, 10);
    QList<Channel::Message> messages;
    QVERIFY(!reader.feed(stream.constData(), stream.size(), messages));
    QVERIFY(reader.failed());
    QVERIFY2(reader.error().contains(error), qPrintable(reader.error()));
    // Only what came whole before the fault was read, and nothing after it.
    for (const Channel::Message &message : std::as_const(messages))
        QCOMPARE(message.kind, Channel::Finished);
    // A failed reader stays failed: once a length or kind is wrong, nothing tells where the next
    // message begins, so even a good one is refused and adds nothing.
    const QByteArray next = Channel::message(Channel::Finished, QStringLiteral("http://127.0.0.1/"));
    const qsizetype before = messages.size();
    QVERIFY(!reader.feed(next.constData(), next.size(), messages));
    QCOMPARE(messages.size(), before);
}

void TestWebPageChannel::commandsAreReadOnlyByThePage()
{
    const QByteArray resize = Channel::message(Channel::Resize, 390.0, 600.0, 2.0);
    QList<Channel::Message> messages;
    Channel::Reader page(Channel::Reader::ReadsCommands);
    QVERIFY(page.feed(resize.constData(), resize.size(), messages));
    QCOMPARE(messages.size(), 1);
    double width = 0, height = 0, ratio = 0;
    QVERIFY(Channel::read(messages[0].body, width, height, ratio));
    QCOMPARE(ratio, 2.0);
    // Events and frames are no commands.
    const QByteArray frame = raw(1 + 8 + 4, Channel::Frame, frameBody(1, 1, 4));
    // The frame is well formed, 1 x 1 with its 4 bytes, and the same reader has just taken a good
    // command, so it is refused for its direction alone.
    QVERIFY(!page.feed(frame.constData(), frame.size(), messages));
    QVERIFY(page.error().contains(QStringLiteral("unknown kind 36")));
}

SUMAVEL_TEST_GUILESS_MAIN(TestWebPageChannel)
#include "tst_web_page_channel.moc"
