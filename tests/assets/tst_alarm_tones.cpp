// The eleven alarm tones decode, through the same backend the app plays
// them with, to sound that is not silent, and no two are alike.
#include "fakes/test_main.h"
#include "platform/audio_player.h"

#include <QAudioBuffer>
#include <QAudioDecoder>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

struct Decoded
{
    // Empty means success; the test checks it before it looks at the samples.
    QString error;
    QList<double> samples; // mono, -1..1
    // Taken from the delivered buffers, so it stays 0 when none arrives. The test rejects 0 before
    // dividing by it.
    int rate = 0;
};

// Turns the decoder's signals into a plain call: the handlers fill the locals by reference while
// the wait below runs the event loop.
Decoded decode(const QString &resource)
{
    Decoded out;
    // Qt 6.4's FFmpeg decoder reads files, not resources: decode a copy.
    QTemporaryDir dir;
    // The folder is declared before the decoder and so destroyed after it: the copy exists as long
    // as the decoder does.
    const QString copy = dir.filePath(QFileInfo(resource).fileName());
    if (!QFile::copy(resource, copy)) {
        out.error = u"cannot copy "_s + resource;
        return out;
    }
    QAudioDecoder decoder;
    QAudioFormat format;
    format.setSampleFormat(QAudioFormat::Int16);
    format.setChannelCount(1);
    format.setSampleRate(22050);
    decoder.setAudioFormat(format);
    decoder.setSource(QUrl::fromLocalFile(copy));
    bool finished = false;
    QObject::connect(&decoder, &QAudioDecoder::bufferReady, [&] {
        const QAudioBuffer buffer = decoder.read();
        const QAudioFormat f = buffer.format();
        out.rate = f.sampleRate();
        // At least 1, because the channel count is a divisor below.
        const int channels = std::max(1, f.channelCount());
        for (qsizetype frame = 0; frame < buffer.frameCount(); ++frame) {
            double sum = 0;
            for (int c = 0; c < channels; ++c) {
                // Samples of a frame lie side by side: in stereo, frame 2 of channel 1 is at index
                // 2 * 2 + 1 = 5.
                const qsizetype i = frame * channels + c;
                // Integers are divided by their full scale, so -16384 in Int16 becomes -0.5. A
                // format not listed adds nothing and reads as silence, which the loudness check
                // rejects.
                if (f.sampleFormat() == QAudioFormat::Int16)
                    sum += buffer.constData<qint16>()[i] / 32768.0;
                else if (f.sampleFormat() == QAudioFormat::Float)
                    sum += buffer.constData<float>()[i];
                else if (f.sampleFormat() == QAudioFormat::Int32)
                    sum += buffer.constData<qint32>()[i] / 2147483648.0;
            }
            out.samples << sum / channels;
        }
    });
    QObject::connect(&decoder, &QAudioDecoder::finished, [&] { finished = true; });
    // An error ends the wait too, so a bad file is reported at once and not after 20 seconds.
    QObject::connect(&decoder, qOverload<QAudioDecoder::Error>(&QAudioDecoder::error), [&] {
        out.error = decoder.errorString();
        finished = true;
    });
    decoder.start();
    QTest::qWaitFor([&] { return finished; }, 20000);
    if (!finished && out.error.isEmpty())
        out.error = u"decoding did not finish"_s;
    return out;
}

// Loudness of each 50 ms slice: the melody's outline.
QList<double> envelope(const Decoded &d)
{
    QList<double> out;
    // 22050 Hz gives 1102 samples a slice. The lower bound of 1 keeps the loop moving when the
    // rate is below 20.
    const qsizetype slice = std::max(1, d.rate / 20);
    // A last part shorter than a slice is dropped: 3000 samples give two slices of 1102 and leave
    // out 796.
    for (qsizetype start = 0; start + slice <= d.samples.size(); start += slice) {
        double sum = 0;
        for (qsizetype i = start; i < start + slice; ++i)
            sum += d.samples[i] * d.samples[i];
        // Root mean square, so positive and negative samples do not cancel out: a slice swinging
        // between -0.5 and 0.5 gives 0.5.
        out << std::sqrt(sum / double(slice));
    }
    return out;
}

} // namespace

class TestAlarmTones : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before the test, so the backend is chosen before the first decoder is created.
    void initTestCase() { DesktopAudioPlayer::selectBackend(); }
    void everyToneDecodesToItsOwnMelody();
};

void TestAlarmTones::everyToneDecodesToItsOwnMelody()
{
    QList<QList<double>> outlines;
    for (int n = 0; n <= 10; ++n) {
        const QString resource = u":/assets/sounds/alarm/Alarm%1.mp3"_s.arg(n);
        QVERIFY2(QFile::exists(resource), qPrintable(resource));
        const Decoded d = decode(resource);
        QVERIFY2(d.error.isEmpty(), qPrintable(resource + u": "_s + d.error));
        QVERIFY(d.rate > 0);
        const double seconds = double(d.samples.size()) / d.rate;
        // The lower bound also keeps the outline from being empty, which max_element below needs:
        // at 22050 Hz, 1.5 s fills 30 slices.
        QVERIFY2(seconds > 1.5 && seconds < 6, qPrintable(u"%1: %2 s"_s.arg(resource).arg(seconds)));
        const QList<double> outline = envelope(d);
        const double loudest = *std::max_element(outline.cbegin(), outline.cend());
        QVERIFY2(loudest > 0.1, qPrintable(u"%1 is nearly silent (%2)"_s.arg(resource).arg(loudest)));
        outlines << outline;
    }
    // Compares each pair once: 11 tones make 55 pairs.
    for (int a = 0; a < outlines.size(); ++a) {
        for (int b = a + 1; b < outlines.size(); ++b) {
            const qsizetype n = std::min(outlines[a].size(), outlines[b].size());
            // Each slice that only one outline has counts as 1, so 60 against 58 slices starts at
            // 2 and passes by length alone. With equal lengths the melodies must differ: 40 slices
            // that are 0.03 apart add up to 1.2.
            double difference = std::abs(double(outlines[a].size() - outlines[b].size()));
            for (qsizetype i = 0; i < n; ++i)
                difference += std::abs(outlines[a][i] - outlines[b][i]);
            QVERIFY2(difference > 1.0, qPrintable(u"Alarm%1 and Alarm%2 sound alike"_s.arg(a).arg(b)));
        }
    }
}

SUMAVEL_TEST_MAIN(TestAlarmTones)
#include "tst_alarm_tones.moc"
