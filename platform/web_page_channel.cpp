/*
 * Builds framed messages for a byte pipe and cuts the incoming stream back into them. The sending
 * side puts a five-byte header before a body; Reader::feed() takes chunks of whatever size, keeps
 * partial headers and bodies between calls, and checks a header before reserving memory for its
 * body. The first format error is final for that Reader.
 */
#include "web_page_channel.h"

#include <QtEndian>
#include <cstring>

namespace WebPageChannel {

namespace {
constexpr qsizetype kFrameHead = 8;
} // namespace

QByteArray header(Kind kind, qsizetype bodySize)
{
    QByteArray out(5, Qt::Uninitialized);
    // The length covers the kind byte as well, so a body of 9 bytes is announced as 10.
    qToLittleEndian(quint32(bodySize + 1), out.data());
    out[4] = char(kind);
    return out;
}

QByteArray frameMessage(const QImage &image)
{
    const QImage picture = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int width = picture.width();
    const int height = picture.height();
    const qsizetype row = qsizetype(width) * 4;
    // A 2 x 3 picture has rows of 8 bytes, so its body is 8 + 24 = 32 bytes and the whole message
    // 37.
    QByteArray out = header(Frame, kFrameHead + row * height);
    const qsizetype start = out.size();
    out.resize(start + kFrameHead + row * height);
    char *at = out.data() + start;
    qToLittleEndian(quint32(width), at);
    qToLittleEndian(quint32(height), at + 4);
    at += kFrameHead;
    for (int y = 0; y < height; ++y, at += row)
        std::memcpy(at, picture.constScanLine(y), size_t(row));
    return out;
}

QImage frameImage(const QByteArray &body)
{
    if (body.size() < kFrameHead)
        return {};
    const int width = int(qFromLittleEndian<quint32>(body.constData()));
    const int height = int(qFromLittleEndian<quint32>(body.constData() + 4));
    // The picture keeps its own reference to the bytes it shows.
    auto *keep = new QByteArray(body);
    // The image points into keep, past the width and height; the cleanup function frees keep when
    // the last image sharing the data is gone. The sides are not checked against the body here, so
    // it must have passed Reader::feed().
    return QImage(reinterpret_cast<const uchar *>(keep->constData() + kFrameHead), width, height, width * 4,
                  QImage::Format_ARGB32_Premultiplied, [](void *bytes) { delete static_cast<QByteArray *>(bytes); },
                  keep);
}

void Reader::setFrameLimit(int width, int height)
{
    m_frameWidth = qBound(0, width, kMaxSide);
    m_frameHeight = qBound(0, height, kMaxSide);
}

bool Reader::accepts(quint8 kind) const
{
    if (m_side == ReadsCommands)
        return kind >= Resize && kind <= Focus;
    return kind >= Started && kind <= Frame;
}

bool Reader::fail(const QString &error)
{
    // failed() tests for a non-empty text, so error must not be empty.
    m_error = error;
    m_body = QByteArray();
    return false;
}

bool Reader::feed(const char *data, qsizetype size, QList<Message> &out)
{
    if (failed())
        return false;
    while (size > 0) {
        if (m_bodySize < 0) {
            const qsizetype take = qMin<qsizetype>(5 - m_headerSize, size);
            std::memcpy(m_header + m_headerSize, data, size_t(take));
            m_headerSize += int(take);
            data += take;
            size -= take;
            if (m_headerSize < 5)
                break;
            m_headerSize = 0;
            const quint32 length = qFromLittleEndian<quint32>(m_header);
            const quint8 kind = quint8(m_header[4]);
            if (length == 0)
                return fail(QStringLiteral("a message of no length"));
            if (!accepts(kind))
                return fail(QStringLiteral("a message of unknown kind %1").arg(kind));
            const qint64 bodySize = qint64(length) - 1;
            // With a limit of 100 x 50, a frame body may take 8 + 20000 bytes.
            const qint64 allowed = kind == Frame
                ? kFrameHead + qint64(m_frameWidth) * m_frameHeight * 4
                : kMaxBody;
            if (bodySize > allowed)
                return fail(QStringLiteral("a message of kind %1 of %2 bytes (at most %3)").arg(kind).arg(bodySize).arg(allowed));
            m_kind = Kind(kind);
            m_bodySize = qsizetype(bodySize);
            m_body = QByteArray();
            m_body.reserve(m_bodySize);
        }
        // A body of no bytes completes in this same pass, without waiting for more input.
        const qsizetype take = qMin(m_bodySize - m_body.size(), size);
        m_body.append(data, take);
        data += take;
        size -= take;
        if (m_body.size() < m_bodySize)
            break;
        if (m_kind == Frame) {
            const quint32 width = m_body.size() >= kFrameHead ? qFromLittleEndian<quint32>(m_body.constData()) : 0;
            const quint32 height = m_body.size() >= kFrameHead ? qFromLittleEndian<quint32>(m_body.constData() + 4) : 0;
            // The sides are bounded before they are multiplied, which keeps the product small; the
            // size must then match exactly, which is what frameImage() relies on.
            if (width == 0 || height == 0 || width > quint32(m_frameWidth) || height > quint32(m_frameHeight)
                || m_body.size() != kFrameHead + qint64(width) * height * 4)
                return fail(QStringLiteral("a frame of %1 x %2 pixels in %3 bytes (at most %4 x %5)")
                                .arg(width).arg(height).arg(m_body.size()).arg(m_frameWidth).arg(m_frameHeight));
        }
        out.append({m_kind, std::move(m_body)});
        m_body = QByteArray();
        // Back to reading a header; bytes left in the chunk belong to the next message.
        m_bodySize = -1;
    }
    return true;
}

} // namespace WebPageChannel
