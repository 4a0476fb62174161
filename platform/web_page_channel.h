#pragma once

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>
#include <QImage>
#include <QList>
#include <QString>

// The pipe between the app and the process that shows one web page
// (sumavel-webpage): the app writes commands to the process's standard
// input, the process writes events and frames to its standard output.
//
// A message is its length (4 bytes, little-endian, counting the kind and
// the body), its kind (1 byte) and its body. Bodies are QDataStream fields
// (version 6.4) as listed below, except a frame's: its width and height in
// device pixels (4 bytes each, little-endian), then the rows of the picture,
// premultiplied ARGB32, width * 4 bytes each, without padding.
namespace WebPageChannel {

enum Kind : quint8 {
    // To the page.
    Resize = 1,      // double width, double height (points), double device pixel ratio
    Load = 2,        // QString url
    JavaScript = 3,  // bool enabled
    Navigate = 4,    // quint8 Navigation
    Mouse = 5,       // quint8 MouseAction, double x, double y, quint32 button, quint32 buttons, quint32 modifiers
    Wheel = 6,       // double x, double y, qint32 pixel dx, dy, qint32 angle dx, dy, quint32 buttons,
                     // quint32 modifiers, quint8 phase, bool inverted
    Hover = 7,       // quint8 HoverAction, double x, double y, quint32 modifiers
    Key = 8,         // bool pressed, qint32 key, quint32 modifiers, QString text, bool autoRepeat, quint16 count,
                     // quint32 scan code, quint32 virtual key, quint32 native modifiers
    Focus = 9,       // bool in
    // From the page.
    Started = 32,    // QString url
    Finished = 33,   // QString url
    Failed = 34,     // QString url, QString error
    History = 35,    // bool canGoBack, bool canGoForward
    Frame = 36,      // see above
};

enum Navigation : quint8 { Back, Forward, Reload };
enum MouseAction : quint8 { Press, Release, Move, DoubleClick };
enum HoverAction : quint8 { Enter, HoverMove, Leave };

// Largest body of any message but a frame.
constexpr qsizetype kMaxBody = 64 * 1024;
// Largest side of a page, in points or pixels.
constexpr int kMaxSide = 16384;

inline QDataStream &setUp(QDataStream &stream)
{
    stream.setVersion(QDataStream::Qt_6_4);
    stream.setByteOrder(QDataStream::LittleEndian);
    return stream;
}

QByteArray header(Kind kind, qsizetype bodySize);

// A whole message of the given fields.
template <typename... Fields>
QByteArray message(Kind kind, const Fields &...fields)
{
    QByteArray body;
    {
        QDataStream stream(&body, QIODevice::WriteOnly);
        (setUp(stream) << ... << fields);
    }
    return header(kind, body.size()) + body;
}

// Reads a body made by message(); false when it is short, long or
// otherwise unreadable.
template <typename... Fields>
bool read(const QByteArray &body, Fields &...fields)
{
    QDataStream stream(body);
    (setUp(stream) >> ... >> fields);
    return stream.status() == QDataStream::Ok && stream.atEnd();
}

// A frame message of the picture (converted to premultiplied ARGB32).
QByteArray frameMessage(const QImage &image);
// The picture of a frame body the reader accepted, sharing its bytes.
QImage frameImage(const QByteArray &body);

struct Message
{
    Kind kind;
    QByteArray body;
};

// Cuts a stream into messages. A stream that breaks the format (a length
// or kind that is not one of this side's, a body larger than allowed, a
// frame larger than the page) fails at once: nothing more is read from it,
// and nothing larger than allowed is ever allocated.
class Reader
{
public:
    enum Side { ReadsCommands, ReadsEvents };
    explicit Reader(Side side) : m_side(side) {}

    // Frames of at most this many device pixels each way are accepted
    // (none before it is set).
    void setFrameLimit(int width, int height);

    // Takes the next bytes of the stream and appends the messages they
    // complete; false once the stream has failed.
    bool feed(const char *data, qsizetype size, QList<Message> &out);
    bool failed() const { return !m_error.isEmpty(); }
    QString error() const { return m_error; }

private:
    bool accepts(quint8 kind) const;
    bool fail(const QString &error);

    Side m_side;
    int m_frameWidth = 0;
    int m_frameHeight = 0;
    char m_header[5] = {};
    int m_headerSize = 0;
    Kind m_kind = Resize;
    QByteArray m_body;
    qsizetype m_bodySize = -1; // -1: reading a header
    QString m_error;
};

} // namespace WebPageChannel
