// sumavel-webpage: shows one web page for the app, in a process of its own,
// so that the app's process never loads the web engine (as a phone's web
// view draws its pages in a content process of the system's).
//
// Qt WebView (over QtWebEngine) runs in an offscreen window drawn by Qt
// Quick's software renderer. The app talks to it through the standard input
// (commands) and output (events and frames) only, in the messages of
// platform/web_page_channel.h; anything else the process or the engine
// writes goes to the standard error. It ends when its standard input closes:
// the page was destroyed, or the app is gone.
#include "platform/web_page_channel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSocketNotifier>
#include <QTimer>
#include <QUrl>
#include <QtMath>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

namespace Channel = WebPageChannel;

// A new frame at most this often.
constexpr int kFrameMs = 16;
// Time the engine gets to shut down once the app has gone.
constexpr unsigned kQuitSeconds = 10;

// Qt WebView's item, with its load requests turned into plain signals.
constexpr auto kViewQml = R"(import QtWebView
WebView {
    signal started(url address)
    signal finished(url address)
    signal failed(url address, string error)
    onLoadingChanged: (request) => {
        if (request.status === WebView.LoadStartedStatus)
            started(request.url)
        else if (request.status === WebView.LoadSucceededStatus)
            finished(request.url)
        else if (request.status === WebView.LoadFailedStatus)
            failed(request.url, request.errorString)
    }
}
)";

void note(const QString &text)
{
    std::fprintf(stderr, "sumavel-webpage: %s\n", qPrintable(text));
}

// Writes the channel's messages without blocking the page: what the pipe
// does not take now waits for it.
class Output : public QObject
{
    Q_OBJECT
public:
    explicit Output(int fd) : m_fd(fd), m_notifier(fd, QSocketNotifier::Write)
    {
        m_notifier.setEnabled(false);
        connect(&m_notifier, &QSocketNotifier::activated, this, &Output::flush);
    }
    void send(const QByteArray &message)
    {
        m_queue.append(message);
        flush();
    }
    bool idle() const { return m_queue.isEmpty(); }

signals:
    void drained();
    void broken();

private:
    void flush()
    {
        while (!m_queue.isEmpty()) {
            const QByteArray &next = m_queue.first();
            const ssize_t written = ::write(m_fd, next.constData() + m_offset, size_t(next.size() - m_offset));
            if (written < 0) {
                if (errno == EINTR)
                    continue;
                if (errno == EAGAIN || errno == EWOULDBLOCK) {
                    m_notifier.setEnabled(true);
                    return;
                }
                m_notifier.setEnabled(false);
                m_queue.clear();
                emit broken();
                return;
            }
            m_offset += written;
            if (m_offset == next.size()) {
                m_queue.removeFirst();
                m_offset = 0;
            }
        }
        m_notifier.setEnabled(false);
        emit drained();
    }

    int m_fd;
    QSocketNotifier m_notifier;
    QList<QByteArray> m_queue;
    qsizetype m_offset = 0;
};

// Reads the app's commands; closed() at the end of the stream or at the
// first malformed message (logged once).
class Input : public QObject
{
    Q_OBJECT
public:
    explicit Input(int fd) : m_fd(fd), m_notifier(fd, QSocketNotifier::Read)
    {
        connect(&m_notifier, &QSocketNotifier::activated, this, &Input::readMore);
    }
    void drop(const QString &why)
    {
        if (!m_notifier.isEnabled())
            return;
        note(QStringLiteral("a malformed command (%1): the app's stream is dropped").arg(why));
        m_notifier.setEnabled(false);
        emit closed();
    }

signals:
    void received(const WebPageChannel::Message &message);
    void closed();

private:
    void readMore()
    {
        char buffer[16 * 1024];
        for (;;) {
            const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return;
            if (got <= 0) {
                m_notifier.setEnabled(false);
                emit closed();
                return;
            }
            QList<Channel::Message> messages;
            const bool ok = m_reader.feed(buffer, got, messages);
            for (const Channel::Message &message : std::as_const(messages)) {
                if (!m_notifier.isEnabled())
                    return;
                emit received(message);
            }
            if (!ok) {
                drop(m_reader.error());
                return;
            }
        }
    }

    int m_fd;
    QSocketNotifier m_notifier;
    Channel::Reader m_reader{Channel::Reader::ReadsCommands};
};

bool finite(std::initializer_list<double> values)
{
    for (double value : values)
        if (!qIsFinite(value))
            return false;
    return true;
}

// The page's window and the messages between it and the app.
class PageWindow : public QObject
{
    Q_OBJECT
public:
    PageWindow(int in, int out) : m_input(in), m_output(out)
    {
        QQmlComponent component(&m_engine);
        component.setData(kViewQml, QUrl());
        m_view = qobject_cast<QQuickItem *>(component.create());
        if (!m_view) {
            note(QStringLiteral("no web view: %1").arg(component.errorString().trimmed()));
            return;
        }
        m_view->setParent(m_window.contentItem());
        m_view->setParentItem(m_window.contentItem());
        connect(m_view, SIGNAL(started(QUrl)), this, SLOT(started(QUrl)));
        connect(m_view, SIGNAL(finished(QUrl)), this, SLOT(finished(QUrl)));
        connect(m_view, SIGNAL(failed(QUrl,QString)), this, SLOT(failed(QUrl,QString)));

        m_clock.start();
        m_pace.setSingleShot(true);
        connect(&m_pace, &QTimer::timeout, this, &PageWindow::sendFrame);
        connect(&m_window, &QQuickWindow::frameSwapped, this, [this] {
            if (m_grabbing)
                return;
            m_dirty = true;
            sendFrame();
        });
        connect(&m_output, &Output::drained, this, &PageWindow::sendFrame);
        connect(&m_output, &Output::broken, qApp, &QCoreApplication::quit);
        connect(&m_input, &Input::received, this, &PageWindow::command);
        connect(&m_input, &Input::closed, this, [] {
            // The engine gets a moment to shut down, not more.
            ::alarm(kQuitSeconds);
            QCoreApplication::quit();
        });
    }
    bool ready() const { return m_view; }

private slots:
    void started(const QUrl &url)
    {
        sendHistory();
        m_output.send(Channel::message(Channel::Started, url.toString()));
    }
    void finished(const QUrl &url)
    {
        sendHistory();
        m_output.send(Channel::message(Channel::Finished, url.toString()));
    }
    void failed(const QUrl &url, const QString &error)
    {
        sendHistory();
        m_output.send(Channel::message(Channel::Failed, url.toString(), error));
    }

private:
    void sendHistory()
    {
        const bool back = m_view->property("canGoBack").toBool();
        const bool forward = m_view->property("canGoForward").toBool();
        if (back == m_back && forward == m_forward)
            return;
        m_back = back;
        m_forward = forward;
        m_output.send(Channel::message(Channel::History, back, forward));
    }

    // The window as last drawn, once it has drawn something new, at most
    // one frame per kFrameMs and one at a time in the pipe.
    void sendFrame()
    {
        if (!m_dirty || !m_output.idle() || m_pace.isActive())
            return;
        if (m_lastFrame.isValid() && m_lastFrame.elapsed() < kFrameMs) {
            m_pace.start(int(kFrameMs - m_lastFrame.elapsed()));
            return;
        }
        m_dirty = false;
        m_grabbing = true;
        const QImage image = m_window.grabWindow();
        m_grabbing = false;
        m_lastFrame.start();
        if (!image.isNull())
            m_output.send(Channel::frameMessage(image));
    }

    void command(const Channel::Message &message)
    {
        switch (message.kind) {
        case Channel::Resize: {
            double width = 0, height = 0, ratio = 0;
            if (!Channel::read(message.body, width, height, ratio) || !finite({width, height, ratio}) || width < 0
                || height < 0 || width > Channel::kMaxSide || height > Channel::kMaxSide || ratio <= 0 || ratio > 16)
                return malformed(message);
            resize(QSize(qMax(1, qCeil(width)), qMax(1, qCeil(height))), ratio);
            return;
        }
        case Channel::Load: {
            QString url;
            if (!Channel::read(message.body, url))
                return malformed(message);
            m_view->setProperty("url", QUrl(url));
            return;
        }
        case Channel::JavaScript: {
            bool enabled = true;
            if (!Channel::read(message.body, enabled))
                return malformed(message);
            // Qt WebView enables JavaScript itself; later versions expose a setting.
            if (QObject *settings = m_view->property("settings").value<QObject *>())
                settings->setProperty("javaScriptEnabled", enabled);
            return;
        }
        case Channel::Navigate: {
            quint8 action = 0;
            if (!Channel::read(message.body, action) || action > Channel::Reload)
                return malformed(message);
            static const char *const methods[] = {"goBack", "goForward", "reload"};
            QMetaObject::invokeMethod(m_view, methods[action]);
            return;
        }
        case Channel::Mouse: {
            quint8 action = 0;
            double x = 0, y = 0;
            quint32 button = 0, buttons = 0, modifiers = 0;
            if (!Channel::read(message.body, action, x, y, button, buttons, modifiers) || action > Channel::DoubleClick
                || !finite({x, y}))
                return malformed(message);
            static const QEvent::Type types[] = {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                                 QEvent::MouseMove, QEvent::MouseButtonDblClick};
            const QPointF at(x, y);
            QMouseEvent event(types[action], at, at, m_window.mapToGlobal(at), Qt::MouseButton(button),
                              Qt::MouseButtons(buttons), Qt::KeyboardModifiers(modifiers));
            deliver(event);
            return;
        }
        case Channel::Wheel: {
            double x = 0, y = 0;
            qint32 pixelX = 0, pixelY = 0, angleX = 0, angleY = 0;
            quint32 buttons = 0, modifiers = 0;
            quint8 phase = 0;
            bool inverted = false;
            if (!Channel::read(message.body, x, y, pixelX, pixelY, angleX, angleY, buttons, modifiers, phase, inverted)
                || phase > Qt::ScrollMomentum || !finite({x, y}))
                return malformed(message);
            const QPointF at(x, y);
            QWheelEvent event(at, m_window.mapToGlobal(at), QPoint(pixelX, pixelY), QPoint(angleX, angleY),
                              Qt::MouseButtons(buttons), Qt::KeyboardModifiers(modifiers), Qt::ScrollPhase(phase),
                              inverted);
            deliver(event);
            return;
        }
        case Channel::Hover: {
            quint8 action = 0;
            double x = 0, y = 0;
            quint32 modifiers = 0;
            if (!Channel::read(message.body, action, x, y, modifiers) || action > Channel::Leave || !finite({x, y}))
                return malformed(message);
            const QPointF at(x, y);
            if (action == Channel::Enter) {
                QEnterEvent event(at, at, m_window.mapToGlobal(at));
                deliver(event);
            } else if (action == Channel::HoverMove) {
                QMouseEvent event(QEvent::MouseMove, at, at, m_window.mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                                  Qt::KeyboardModifiers(modifiers));
                deliver(event);
            } else {
                QEvent event(QEvent::Leave);
                QCoreApplication::sendEvent(&m_window, &event);
            }
            return;
        }
        case Channel::Key: {
            bool pressed = false, autoRepeat = false;
            qint32 key = 0;
            quint32 modifiers = 0, scanCode = 0, virtualKey = 0, nativeModifiers = 0;
            QString text;
            quint16 count = 1;
            if (!Channel::read(message.body, pressed, key, modifiers, text, autoRepeat, count, scanCode, virtualKey,
                               nativeModifiers))
                return malformed(message);
            QKeyEvent event(pressed ? QEvent::KeyPress : QEvent::KeyRelease, key, Qt::KeyboardModifiers(modifiers),
                            scanCode, virtualKey, nativeModifiers, text, autoRepeat, count);
            deliver(event);
            return;
        }
        case Channel::Focus: {
            bool in = false;
            if (!Channel::read(message.body, in))
                return malformed(message);
            if (in) {
                m_window.requestActivate();
                m_view->forceActiveFocus(Qt::OtherFocusReason);
            } else {
                m_window.contentItem()->forceActiveFocus(Qt::OtherFocusReason);
            }
            return;
        }
        default:
            return malformed(message);
        }
    }

    void resize(const QSize &size, double ratio)
    {
        if (!qFuzzyCompare(ratio, m_window.devicePixelRatio()) && !m_ratioNoted) {
            // The ratio is the one the process started with (QT_SCALE_FACTOR).
            note(QStringLiteral("the page stays drawn at %1 device pixels per point, not %2")
                     .arg(m_window.devicePixelRatio())
                     .arg(ratio));
            m_ratioNoted = true;
        }
        m_window.resize(size);
        m_view->setSize(size);
        if (!m_window.isVisible()) {
            m_window.show();
            m_window.requestActivate();
        }
    }

    void deliver(QInputEvent &event)
    {
        event.setTimestamp(quint64(m_clock.elapsed()));
        QCoreApplication::sendEvent(&m_window, &event);
    }

    void malformed(const Channel::Message &message)
    {
        m_input.drop(QStringLiteral("a body of kind %1 that does not read or holds a value out of range")
                         .arg(int(message.kind)));
    }

    Input m_input;
    Output m_output;
    QQmlEngine m_engine;
    QQuickWindow m_window;
    QPointer<QQuickItem> m_view;
    QElapsedTimer m_clock;
    QElapsedTimer m_lastFrame;
    QTimer m_pace;
    bool m_dirty = false;
    bool m_grabbing = false;
    bool m_back = false;
    bool m_forward = false;
    bool m_ratioNoted = false;
};

bool nonBlocking(int fd)
{
    const int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

} // namespace

int main(int argc, char *argv[])
{
    // The channel's two ends are kept apart from the standard streams: the
    // standard output becomes the standard error, so that no line of Qt or
    // of the engine (or of the processes it starts) can enter a message,
    // and the standard input reads nothing.
    const int in = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 3);
    const int out = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (in < 0 || out < 0 || ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0 || !nonBlocking(in) || !nonBlocking(out)) {
        note(QStringLiteral("no channel to the app on the standard input and output"));
        return 1;
    }
    const int nothing = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (nothing >= 0) {
        ::dup2(nothing, STDIN_FILENO);
        ::close(nothing);
    }
    // A write to an app that has gone fails (and ends the page) instead of
    // killing the process.
    std::signal(SIGPIPE, SIG_IGN);

    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_BACKEND", "software");
    // The engine's renderer sandbox refuses to run as root (containers, CI),
    // which would end the whole process: only then is it turned off.
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // Qt WebEngine shares its OpenGL contexts; set before the application.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QGuiApplication app(argc, argv);
    // The names the app's web pages have always had their storage under.
    QGuiApplication::setApplicationName(QStringLiteral("Sumavel"));
    QGuiApplication::setOrganizationName(QStringLiteral("Sumavel"));

    PageWindow page(in, out);
    if (!page.ready())
        return 1;
    return app.exec();
}

#include "web_page_main.moc"
