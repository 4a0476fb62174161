#include "process_web_page.h"
#include "base/log_categories.h"

#include <QCoreApplication>
#include <QDebug>
#include <QGuiApplication>
#include <QProcess>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QTimer>
#include <QtMath>

#include <algorithm>

#include <sys/resource.h>

namespace Channel = WebPageChannel;

namespace {
// Time a page's process gets to end by itself once its page has gone.
constexpr int kEndMs = 5000;
// How far a page's process stands back from the app when both want the
// processor (a nice value): the web engine's start is a second of work,
// during which the app's UI thread goes first and keeps drawing.
constexpr int kPageNice = 10;
} // namespace

QString ProcessWebPage::program()
{
    const QString named = qEnvironmentVariable("SUMAVEL_WEBPAGE_PROGRAM");
    return named.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/sumavel-webpage") : named;
}

ProcessWebPage::ProcessWebPage(QQuickItem *parent) : WebPage(parent)
{
    m_item = new WebFrameItem(this, parent);
    m_startRatio = parent && parent->window() ? parent->window()->effectiveDevicePixelRatio()
                                              : qGuiApp->devicePixelRatio();
    startProcess();
}

void ProcessWebPage::startProcess()
{
    m_ended = false;
    m_reader = WebPageChannel::Reader(WebPageChannel::Reader::ReadsEvents);
    if (m_frameWidth > 0 && m_frameHeight > 0)
        m_reader.setFrameLimit(m_frameWidth, m_frameHeight);
    m_canGoBack = m_canGoForward = false;
    // Owned by the application, not the page: a page that goes lets its
    // process end by itself (see the destructor).
    m_process = new QProcess(QCoreApplication::instance());
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The page is drawn at the app's device pixel ratio.
    for (const char *name : {"QT_SCREEN_SCALE_FACTORS", "QT_ENABLE_HIGHDPI_SCALING", "QT_USE_PHYSICAL_DPI",
                             "QT_SCALE_FACTOR_ROUNDING_POLICY"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(m_startRatio));
    m_process->setProcessEnvironment(environment);
    connect(m_process, &QProcess::readyReadStandardOutput, this, &ProcessWebPage::readEvents);
    const QString path = program();
    connect(m_process, &QProcess::errorOccurred, this, [this, path](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            end(QStringLiteral("cannot start the page process %1: %2").arg(path, m_process->errorString()));
    });
    connect(m_process, &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
        end(status == QProcess::CrashExit ? QStringLiteral("the page process was ended by signal %1").arg(code)
                                          : QStringLiteral("the page process ended with exit code %1").arg(code));
    });
    // An app that ends before its page process gives it its time to end
    // (as a page that goes does) rather than leave it running or kill it.
    connect(QCoreApplication::instance(), &QObject::destroyed, m_process, [process = m_process] {
        process->disconnect();
        process->closeWriteChannel();
        if (!process->waitForFinished(kEndMs)) {
            process->kill();
            process->waitForFinished();
        }
    });
    m_process->start(path, {});
    // Set as soon as the program runs, before it loads the web engine and
    // starts its threads, which take its priority with them.
    if (const qint64 pid = m_process->processId(); pid > 0)
        ::setpriority(PRIO_PROCESS, id_t(pid), std::max(kPageNice, ::getpriority(PRIO_PROCESS, 0)));
    if (m_javaScriptSet)
        send(Channel::message(Channel::JavaScript, m_javaScript));
    sizeChanged();
}

bool ProcessWebPage::restartIfStopped()
{
    if (!m_ended)
        return false;
    qCInfo(lcPlatform).noquote() << "WebViews: starting a new page process for" << m_url.toString(QUrl::RemoveQuery);
    startProcess();
    return true;
}

ProcessWebPage::~ProcessWebPage()
{
    if (!m_process)
        return;
    disconnect(m_process, nullptr, this, nullptr);
    if (m_process->state() == QProcess::NotRunning) {
        m_process->deleteLater();
        return;
    }
    // The closed input ends the process; one that has not ended in time is killed.
    QProcess *process = m_process;
    connect(process, &QProcess::finished, process, &QObject::deleteLater);
    QTimer::singleShot(kEndMs, process, [process] { process->kill(); });
    process->closeWriteChannel();
}

QQuickItem *ProcessWebPage::item() const
{
    return m_item;
}

void ProcessWebPage::load(const QUrl &url)
{
    m_url = url;
    restartIfStopped(); // a page whose process died comes back with the load
    send(Channel::message(Channel::Load, url.toString(QUrl::FullyEncoded)));
}

void ProcessWebPage::setJavaScriptEnabled(bool enabled)
{
    m_javaScript = enabled;
    m_javaScriptSet = true;
    send(Channel::message(Channel::JavaScript, enabled));
}

void ProcessWebPage::goBack()
{
    send(Channel::message(Channel::Navigate, quint8(Channel::Back)));
}

void ProcessWebPage::goForward()
{
    send(Channel::message(Channel::Navigate, quint8(Channel::Forward)));
}

void ProcessWebPage::reload()
{
    // A new process has no page to reload: it loads the last address.
    if (restartIfStopped()) {
        if (!m_url.isEmpty())
            send(Channel::message(Channel::Load, m_url.toString(QUrl::FullyEncoded)));
        return;
    }
    send(Channel::message(Channel::Navigate, quint8(Channel::Reload)));
}

void ProcessWebPage::send(const QByteArray &message)
{
    if (!m_ended && m_process)
        m_process->write(message);
}

// The item's size, told once the changes of one pass of the event loop are done.
void ProcessWebPage::sizeChanged()
{
    if (m_sizePending || m_ended)
        return;
    m_sizePending = true;
    QMetaObject::invokeMethod(this, &ProcessWebPage::sendSize, Qt::QueuedConnection);
}

void ProcessWebPage::sendSize()
{
    m_sizePending = false;
    if (!m_item || m_ended)
        return;
    const qreal ratio = m_item->window() ? m_item->window()->effectiveDevicePixelRatio() : m_startRatio;
    const QSizeF size = m_item->size();
    // Frames of this size, or of a size asked for before, may come; a
    // point more each way covers the process's rounding.
    const qreal drawn = qMax(ratio, m_startRatio);
    m_frameWidth = qMax(m_frameWidth, qCeil((qCeil(size.width()) + 1) * drawn));
    m_frameHeight = qMax(m_frameHeight, qCeil((qCeil(size.height()) + 1) * drawn));
    m_reader.setFrameLimit(m_frameWidth, m_frameHeight);
    send(Channel::message(Channel::Resize, size.width(), size.height(), double(ratio)));
}

void ProcessWebPage::readEvents()
{
    char buffer[64 * 1024];
    QList<Channel::Message> messages;
    bool ok = true;
    while (ok && m_process->bytesAvailable() > 0) {
        const qint64 got = m_process->read(buffer, sizeof buffer);
        if (got <= 0)
            break;
        ok = m_reader.feed(buffer, got, messages);
    }
    // Of the frames read at once only the last is shown.
    qsizetype lastFrame = -1;
    for (qsizetype i = 0; i < messages.size(); ++i)
        if (messages[i].kind == Channel::Frame)
            lastFrame = i;
    // A screen may let the page go on one of its signals.
    const QPointer<ProcessWebPage> alive(this);
    for (qsizetype i = 0; i < messages.size() && alive && !m_ended; ++i)
        if (messages[i].kind != Channel::Frame || i == lastFrame)
            handle(messages[i]);
    if (alive && !ok)
        end(QStringLiteral("the page process sent a malformed message (%1); it is stopped").arg(m_reader.error()));
}

void ProcessWebPage::handle(const Channel::Message &message)
{
    QString url, error;
    bool back = false, forward = false;
    switch (message.kind) {
    case Channel::Frame:
        if (m_item)
            m_item->show(Channel::frameImage(message.body));
        return;
    case Channel::Started:
        if (!Channel::read(message.body, url))
            break;
        m_url = QUrl(url);
        emit pageStarted(m_url);
        return;
    case Channel::Finished:
        if (!Channel::read(message.body, url))
            break;
        emit pageFinished(QUrl(url));
        return;
    case Channel::Failed:
        if (!Channel::read(message.body, url, error))
            break;
        emit resourceFailed(QUrl(url), error);
        return;
    case Channel::History:
        if (!Channel::read(message.body, back, forward))
            break;
        m_canGoBack = back;
        m_canGoForward = forward;
        return;
    default:
        break;
    }
    end(QStringLiteral("the page process sent a malformed message (a body of kind %1 that does not read); it is stopped")
            .arg(int(message.kind)));
}

// Once for each process: it is gone or no longer listened to. The page
// stays stopped until a load or a reload starts a new one.
void ProcessWebPage::end(const QString &why)
{
    if (m_ended)
        return;
    m_ended = true;
    const int generation = ++m_generation;
    qCWarning(lcPlatform).noquote() << "WebViews:" << why;
    m_canGoBack = m_canGoForward = false;
    if (m_item)
        m_item->clear();
    if (m_process) {
        disconnect(m_process, nullptr, this, nullptr);
        m_process->kill();
        // Reaped when it has ended, then deleted.
        connect(m_process, &QProcess::finished, m_process, &QObject::deleteLater);
        if (m_process->state() == QProcess::NotRunning)
            m_process->deleteLater();
        m_process = nullptr;
    }
    // After the signal that ended it, never inside the page's creation; not
    // when a new process has been started meanwhile.
    QMetaObject::invokeMethod(
        this,
        [this, why, generation] {
            if (m_ended && generation == m_generation)
                emit resourceFailed(m_url, why);
        },
        Qt::QueuedConnection);
}

WebFrameItem::WebFrameItem(ProcessWebPage *page, QQuickItem *parent) : QQuickItem(parent), m_page(page)
{
    setObjectName(QStringLiteral("webPageFrame"));
    setFlag(ItemHasContents);
    setAcceptedMouseButtons(Qt::AllButtons);
    setAcceptHoverEvents(true);
    // A touch reaches the page as the mouse events Qt Quick makes of it.
    setAcceptTouchEvents(false);
}

void WebFrameItem::show(const QImage &frame)
{
    m_frame = frame;
    m_frameChanged = true;
    update();
}

void WebFrameItem::clear()
{
    m_frame = QImage();
    m_frameChanged = true;
    update();
}

QSGNode *WebFrameItem::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    auto *node = static_cast<QSGImageNode *>(old);
    if (m_frame.isNull() || width() <= 0 || height() <= 0) {
        delete node;
        m_frameChanged = false;
        return nullptr;
    }
    if (!node) {
        node = window()->createImageNode();
        node->setOwnsTexture(true);
        node->setFiltering(QSGTexture::Linear);
        m_frameChanged = true;
    }
    if (m_frameChanged) {
        // The node deletes the texture it showed before.
        node->setTexture(window()->createTextureFromImage(m_frame));
        m_frameChanged = false;
    }
    node->setRect(boundingRect());
    node->setSourceRect(QRectF(QPointF(), node->texture()->textureSize()));
    return node;
}

void WebFrameItem::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size() && m_page)
        m_page->sizeChanged();
}

void WebFrameItem::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    if ((change == ItemSceneChange || change == ItemDevicePixelRatioHasChanged) && m_page)
        m_page->sizeChanged();
}

void WebFrameItem::send(const QByteArray &message)
{
    if (m_page)
        m_page->send(message);
}

void WebFrameItem::mouse(Channel::MouseAction action, QMouseEvent *event)
{
    const QPointF at = event->position();
    event->accept();
    if (!qIsFinite(at.x()) || !qIsFinite(at.y())) {
        // Qt Quick moves a finger's mouse off to infinity once the finger
        // has lifted: the page's pointer leaves.
        if (action == Channel::Move)
            send(Channel::message(Channel::Hover, quint8(Channel::Leave), 0.0, 0.0, quint32(event->modifiers())));
        return;
    }
    send(Channel::message(Channel::Mouse, quint8(action), at.x(), at.y(), quint32(event->button()),
                          quint32(event->buttons()), quint32(event->modifiers())));
}

void WebFrameItem::mousePressEvent(QMouseEvent *event)
{
    forceActiveFocus(Qt::MouseFocusReason);
    mouse(Channel::Press, event);
}

void WebFrameItem::mouseMoveEvent(QMouseEvent *event)
{
    mouse(Channel::Move, event);
}

void WebFrameItem::mouseReleaseEvent(QMouseEvent *event)
{
    mouse(Channel::Release, event);
}

void WebFrameItem::mouseDoubleClickEvent(QMouseEvent *event)
{
    mouse(Channel::DoubleClick, event);
}

void WebFrameItem::hover(Channel::HoverAction action, QHoverEvent *event)
{
    const QPointF at = event->position();
    event->accept();
    const bool away = !qIsFinite(at.x()) || !qIsFinite(at.y());
    send(Channel::message(Channel::Hover, quint8(away ? Channel::Leave : action), away ? 0.0 : at.x(),
                          away ? 0.0 : at.y(), quint32(event->modifiers())));
}

void WebFrameItem::hoverEnterEvent(QHoverEvent *event)
{
    hover(Channel::Enter, event);
}

void WebFrameItem::hoverMoveEvent(QHoverEvent *event)
{
    hover(Channel::HoverMove, event);
}

void WebFrameItem::hoverLeaveEvent(QHoverEvent *event)
{
    hover(Channel::Leave, event);
}

void WebFrameItem::wheelEvent(QWheelEvent *event)
{
    const QPointF at = event->position();
    if (!qIsFinite(at.x()) || !qIsFinite(at.y()))
        return;
    send(Channel::message(Channel::Wheel, at.x(), at.y(), qint32(event->pixelDelta().x()),
                          qint32(event->pixelDelta().y()), qint32(event->angleDelta().x()),
                          qint32(event->angleDelta().y()), quint32(event->buttons()), quint32(event->modifiers()),
                          quint8(event->phase()), event->inverted()));
    event->accept();
}

void WebFrameItem::key(bool pressed, QKeyEvent *event)
{
    send(Channel::message(Channel::Key, pressed, qint32(event->key()), quint32(event->modifiers()), event->text(),
                          event->isAutoRepeat(), quint16(event->count()), quint32(event->nativeScanCode()),
                          quint32(event->nativeVirtualKey()), quint32(event->nativeModifiers())));
    event->accept();
}

void WebFrameItem::keyPressEvent(QKeyEvent *event)
{
    key(true, event);
}

void WebFrameItem::keyReleaseEvent(QKeyEvent *event)
{
    key(false, event);
}

void WebFrameItem::focusInEvent(QFocusEvent *event)
{
    QQuickItem::focusInEvent(event);
    send(Channel::message(Channel::Focus, true));
}

void WebFrameItem::focusOutEvent(QFocusEvent *event)
{
    QQuickItem::focusOutEvent(event);
    send(Channel::message(Channel::Focus, false));
}
