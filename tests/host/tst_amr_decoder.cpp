// The host's answer on quran/amr_audio: AMR-NB recitations decoded into
// 16-bit PCM WAV files; unreadable input answers false with one log line.
#include "fakes/test_main.h"
#include "fakes/file_size_limit.h"
#include "fakes/test_support.h"

#include "amr_decoder.h"
#include "host_services.h"
#include "platform/desktop/desktop_host_channels.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>
#include <qcoro/qcorotask.h>

using namespace Qt::StringLiterals;

// Two of the tests take their rows from the _data slot of the same name; Qt Test runs such a test
// once per row.
class TestAmrDecoder : public QObject
{
    Q_OBJECT

private slots:
    void decodesFixturesIntoPcmWav_data();
    void decodesFixturesIntoPcmWav();
    void channelAnswersTrueOrFalse_data();
    void channelAnswersTrueOrFalse();
    void fullDiskKeepsThePreviousFile();
};

void TestAmrDecoder::decodesFixturesIntoPcmWav_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("1:1") << u"S001A001.amr"_s;
    QTest::newRow("2:255") << u"S002A255.amr"_s;
    QTest::newRow("2:256") << u"S002A256.amr"_s;
}

void TestAmrDecoder::decodesFixturesIntoPcmWav()
{
    QFETCH(QString, name);
    QTemporaryDir dir;
    const QString input = sourceDir() + u"/tests/fixtures/quran/"_s + name;
    const QString output = dir.filePath(u"out.wav"_s);
    QString error;
    QVERIFY2(AmrDecoder::decodeToWav(input, output, &error), qPrintable(error));
    QFile wav(output);
    QVERIFY(wav.open(QIODevice::ReadOnly));
    const QByteArray bytes = wav.readAll();
    // Checked before the fixed offsets below are read: the header fills 44 bytes, so a longer file
    // also holds sound data and no header read passes the end.
    QVERIFY(bytes.size() > 44);
    const char *h = bytes.constData();
    QCOMPARE(bytes.left(4), QByteArray("RIFF"));
    // RIFF counts what follows its first eight bytes: a file of 16044 bytes stores 16036 here and
    // 16000 as the data length.
    QCOMPARE(qFromLittleEndian<quint32>(h + 4), quint32(bytes.size() - 8));
    QCOMPARE(bytes.mid(8, 8), QByteArray("WAVEfmt "));
    QCOMPARE(qFromLittleEndian<quint16>(h + 20), quint16(1));     // PCM
    QCOMPARE(qFromLittleEndian<quint16>(h + 22), quint16(1));     // mono
    QCOMPARE(qFromLittleEndian<quint32>(h + 24), quint32(8000));  // AMR-NB's rate
    QCOMPARE(qFromLittleEndian<quint16>(h + 34), quint16(16));
    QCOMPARE(bytes.mid(36, 4), QByteArray("data"));
    const quint32 data = qFromLittleEndian<quint32>(h + 40);
    QCOMPARE(data, quint32(bytes.size() - 44));
    // AMR-NB frames are 20 ms (160 samples); the speech is about a second.
    const quint32 samples = data / 2;
    QCOMPARE(samples % 160, 0u);
    // At 8000 samples a second these bounds mean between 0.5 and 5 seconds.
    QVERIFY2(samples > 4000 && samples < 40000, qPrintable(QString::number(samples)));
    // Speech, not silence.
    qint32 peak = 0;
    // Samples start at byte 44, two bytes each. The absolute value is taken as an int, so -32768
    // gives 32768, which qint16 could not hold.
    for (quint32 i = 0; i < samples; ++i)
        peak = std::max<qint32>(peak, std::abs(qFromLittleEndian<qint16>(h + 44 + 2 * i)));
    QVERIFY2(peak > 1000, qPrintable(QString::number(peak)));
}

void TestAmrDecoder::channelAnswersTrueOrFalse_data()
{
    QTest::addColumn<QByteArray>("input"); // empty: the fixture
    QTest::addColumn<bool>("decoded");
    QTest::newRow("recitation") << QByteArray() << true;
    QTest::newRow("not audio") << QByteArray("plain text, not a recitation\n") << false;
    // A right signature with no frame behind it must also fail, not give an empty WAV file.
    QTest::newRow("AMR header only") << QByteArray("#!AMR\n") << false;
}

void TestAmrDecoder::channelAnswersTrueOrFalse()
{
    QFETCH(QByteArray, input);
    QFETCH(bool, decoded);
    QTemporaryDir dir;
    HostServices services(dir.path());
    DesktopHostChannels channels;
    services.install(&channels);
    QString path = sourceDir() + u"/tests/fixtures/quran/S002A255.amr"_s;
    if (!input.isEmpty()) {
        path = dir.filePath(u"S002A255.wav"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The file is closed, and so flushed, at the end of this block, before the decoder opens
        // it.
        file.write(input);
    }
    const QString output = dir.filePath(u"quran_decoded_S002A255.wav"_s);
    // Announced before the call; Qt Test fails the row if the warning does not come.
    if (!decoded)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^HostServices: decodeAmrToWav: "_s));
    const ChannelReply reply = QCoro::waitFor(channels.invokeMethod(
        u"quran/amr_audio"_s, u"decodeAmrToWav"_s, QVariantMap{{u"input"_s, path}, {u"output"_s, output}}));
    // Input that cannot be decoded is an ordinary answer of false, not a channel error.
    QVERIFY2(reply.ok(), qPrintable(reply.error));
    // toBool() alone would take an empty reply for false, so the type is checked first.
    QCOMPARE(reply.value.typeId(), int(QMetaType::Bool));
    QCOMPARE(reply.value.toBool(), decoded);
    QCOMPARE(QFile::exists(output), decoded);
}

// The decoding is written whole or not at all: a short write (a full disk)
// fails and leaves the file that was there.
void TestAmrDecoder::fullDiskKeepsThePreviousFile()
{
    QTemporaryDir dir;
    const QString output = dir.filePath(u"out.wav"_s);
    {
        QFile old(output);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("previous decoding");
    }
    const QString input = sourceDir() + u"/tests/fixtures/quran/S001A001.amr"_s;
    QString error;
    {
        // The limit is held for this block only. Without the isActive() check, a limit that did
        // not take hold would look like a decoder fault.
        FileSizeLimit limit(4096); // the WAV file is some tens of kilobytes
        QVERIFY(limit.isActive());
        QVERIFY(!AmrDecoder::decodeToWav(input, output, &error));
    }
    // The prefix shows that the writing failed, not the reading of the fixture.
    QVERIFY2(error.startsWith(u"cannot write "_s), qPrintable(error));
    QFile kept(output);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("previous decoding"));
    // A visible partial or temporary file left beside the old one would show up here.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{u"out.wav"_s});
}

// The moc output is included below because the Q_OBJECT class is defined in this source file, not
// in a header.
SUMAVEL_TEST_MAIN(TestAmrDecoder)
#include "tst_amr_decoder.moc"
