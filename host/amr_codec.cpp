// The AMR decoding itself, built as a module of its own: FFmpeg's libraries
// bring about a hundred more shared libraries with them, which the host
// would otherwise load (and relocate) before its first frame. The host loads
// this module the first time a recitation is decoded (amr_decoder.cpp).
#include "base/atomic_file.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
#include <libavutil/channel_layout.h>
}

namespace {

QString averror(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromUtf8(text);
}

// The libav free functions take the address of a pointer and set it to null. The deleter's
// parameter is a copy of the pointer, so its address can be handed over; the three closers below
// work the same way.
struct FormatCloser
{
    void operator()(AVFormatContext *c) const { avformat_close_input(&c); }
};
struct CodecCloser
{
    void operator()(AVCodecContext *c) const { avcodec_free_context(&c); }
};
struct PacketCloser
{
    void operator()(AVPacket *p) const { av_packet_free(&p); }
};
struct FrameCloser
{
    void operator()(AVFrame *f) const { av_frame_free(&f); }
};

// Scales a sample in -1 to 1 to 16 bits, clamping what lies outside: 0.5 gives 16383.5, rounded
// away from zero to 16384, and 2.0 gives 32767. NaN and infinities become silence, since they have
// no integer value to round to.
qint16 toS16(float v)
{
    if (!std::isfinite(v))
        return 0;
    return qint16(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
}

// Appends the frame's samples, interleaved, as little-endian 16-bit.
bool appendFrame(const AVFrame *frame, int channels, QByteArray *pcm)
{
    const auto format = AVSampleFormat(frame->format);
    const bool planar = av_sample_fmt_is_planar(format);
    for (int i = 0; i < frame->nb_samples; ++i) {
        for (int ch = 0; ch < channels; ++ch) {
            // Planar formats keep one buffer per channel, indexed by the sample; packed formats
            // keep all channels in buffer 0. With two channels, sample 3 of channel 1 is at index
            // 3 of plane 1, or at index 3 * 2 + 1 = 7 of plane 0.
            const int plane = planar ? ch : 0;
            const int at = planar ? i : i * channels + ch;
            qint16 s = 0;
            switch (format) {
            case AV_SAMPLE_FMT_S16:
            case AV_SAMPLE_FMT_S16P:
                s = reinterpret_cast<const qint16 *>(frame->extended_data[plane])[at];
                break;
            case AV_SAMPLE_FMT_FLT:
            case AV_SAMPLE_FMT_FLTP:
                s = toS16(reinterpret_cast<const float *>(frame->extended_data[plane])[at]);
                break;
            case AV_SAMPLE_FMT_DBL:
            case AV_SAMPLE_FMT_DBLP:
                s = toS16(float(reinterpret_cast<const double *>(frame->extended_data[plane])[at]));
                break;
            case AV_SAMPLE_FMT_S32:
            case AV_SAMPLE_FMT_S32P:
                // Keeps the upper half of the 32 bits, so 0x12345678 becomes 0x1234.
                s = qint16(reinterpret_cast<const qint32 *>(frame->extended_data[plane])[at] >> 16);
                break;
            default:
                // Samples of an unlisted format stop the decoding; drain reports this as
                // AVERROR_PATCHWELCOME.
                return false;
            }
            char bytes[2];
            qToLittleEndian<qint16>(s, bytes);
            pcm->append(bytes, 2);
        }
    }
    return true;
}

// Builds the 44 bytes that precede the samples in a 16-bit PCM WAV file. The numbers are written
// little-endian whatever the byte order of the machine, as appendFrame does for the samples.
QByteArray wavHeader(int rate, int channels, quint32 dataBytes)
{
    QByteArray h;
    auto u32 = [&h](quint32 v) {
        char b[4];
        qToLittleEndian<quint32>(v, b);
        h.append(b, 4);
    };
    auto u16 = [&h](quint16 v) {
        char b[2];
        qToLittleEndian<quint16>(v, b);
        h.append(b, 2);
    };
    h.append("RIFF");
    // This size leaves out "RIFF" and itself, 8 of the 44 header bytes: 1000 bytes of samples give
    // 1036.
    u32(36 + dataBytes);
    h.append("WAVEfmt ");
    u32(16);
    u16(1); // PCM
    u16(quint16(channels));
    u32(quint32(rate));
    // Bytes per second, then bytes for one sample of every channel: 8000 Hz mono gives 16000 and
    // 2.
    u32(quint32(rate * channels * 2));
    u16(quint16(channels * 2));
    u16(16);
    h.append("data");
    u32(dataBytes);
    return h;
}

} // namespace

// C linkage keeps the exported name unmangled, so the host can look it up as text. The samples are
// gathered in memory and the output is opened only after the whole input has been decoded, so a
// decoding failure leaves an existing output as it was.
extern "C" Q_DECL_EXPORT bool sumavelAmrDecodeToWav(const QString &input, const QString &output, QString *error)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (input.isEmpty() || output.isEmpty())
        return fail(QStringLiteral("no input or output path"));
    if (!QFile::exists(input))
        return fail(QStringLiteral("no file ") + input);

    AVFormatContext *raw = nullptr;
    const QByteArray path = QFile::encodeName(input);
    if (const int rc = avformat_open_input(&raw, path.constData(), nullptr, nullptr); rc < 0)
        return fail(QStringLiteral("cannot read ") + input + QStringLiteral(": ") + averror(rc));
    // Ownership is taken only after a successful open; a failed avformat_open_input leaves no
    // context to close.
    std::unique_ptr<AVFormatContext, FormatCloser> format(raw);
    if (const int rc = avformat_find_stream_info(format.get(), nullptr); rc < 0)
        return fail(QStringLiteral("no stream information: ") + averror(rc));
    const AVCodec *codec = nullptr;
    // Chooses the audio stream and, through codec, a decoder for it. The index is needed again in
    // the reading loop, which skips packets of other streams.
    const int stream = av_find_best_stream(format.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (stream < 0 || !codec)
        return fail(QStringLiteral("no audio stream in ") + input);
    std::unique_ptr<AVCodecContext, CodecCloser> context(avcodec_alloc_context3(codec));
    if (!context)
        return fail(QStringLiteral("out of memory"));
    avcodec_parameters_to_context(context.get(), format->streams[stream]->codecpar);
    if (const int rc = avcodec_open2(context.get(), codec, nullptr); rc < 0)
        return fail(QStringLiteral("cannot open the decoder: ") + averror(rc));
    // A decoder that reports no channels counts as mono and one without a rate as 8000 Hz, so
    // neither header field is zero.
    const int channels = std::max(1, context->ch_layout.nb_channels);
    const int rate = context->sample_rate > 0 ? context->sample_rate : 8000;

    std::unique_ptr<AVPacket, PacketCloser> packet(av_packet_alloc());
    std::unique_ptr<AVFrame, FrameCloser> frame(av_frame_alloc());
    QByteArray pcm;
    // Takes every frame the decoder has ready and appends it to pcm. EAGAIN (more input needed)
    // and EOF (fully flushed) are the normal ends and give 0; a negative result is a real failure.
    // One packet may yield no frame or several, hence the loop.
    auto drain = [&]() -> int {
        for (;;) {
            const int rc = avcodec_receive_frame(context.get(), frame.get());
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF)
                return 0;
            if (rc < 0)
                return rc;
            if (!appendFrame(frame.get(), channels, &pcm))
                return AVERROR_PATCHWELCOME;
            av_frame_unref(frame.get());
        }
    };
    while (av_read_frame(format.get(), packet.get()) >= 0) {
        if (packet->stream_index == stream) {
            const int sent = avcodec_send_packet(context.get(), packet.get());
            if (sent < 0 && sent != AVERROR(EAGAIN)) {
                av_packet_unref(packet.get());
                return fail(QStringLiteral("undecodable audio: ") + averror(sent));
            }
            if (const int rc = drain(); rc < 0) {
                av_packet_unref(packet.get());
                return fail(QStringLiteral("undecodable audio: ") + averror(rc));
            }
        }
        // The packet holds a reference to its data after each read, so it is released before the
        // next one, also when it belongs to another stream.
        av_packet_unref(packet.get());
    }
    // A null packet tells the decoder that the input has ended; the drain after it collects frames
    // still held back.
    avcodec_send_packet(context.get(), nullptr);
    if (const int rc = drain(); rc < 0)
        return fail(QStringLiteral("undecodable audio: ") + averror(rc));
    // Without this check, input that yields no samples would end as a WAV file with nothing but a
    // header.
    if (pcm.isEmpty())
        return fail(QStringLiteral("no audio decoded from ") + input);

    // Written under a temporary name, every write checked: a full disk
    // leaves no short WAV file behind.
    AtomicFile file(output);
    if (!file.open() || !file.write(wavHeader(rate, channels, quint32(pcm.size()))) || !file.write(pcm)
        || !file.commit())
        return fail(QStringLiteral("cannot write ") + output + QStringLiteral(": ") + file.errorString());
    return true;
}
