#pragma once

#include "platform/web_page_channel.h"
#include "platform/web_view.h"

#include <QImage>
#include <QPointer>
#include <QQuickItem>

class QProcess;
class WebFrameItem;

// A web page shown by a process of its own (sumavel-webpage, next to the
// running program, or the one SUMAVEL_WEBPAGE_PROGRAM names): the app never
// loads the web engine. The page's item shows the process's latest frame
// and hands it the user's input; the page ends the process when it goes.
// A process that cannot start, ends or sends a malformed message is logged
// once, the page reports resourceFailed, shows nothing and reads as
// stopped(); the next load() or reload() starts a new process (with the
// JavaScript setting and size the page had) and loads the address in it.
class ProcessWebPage : public WebPage
{
    Q_OBJECT
public:
    explicit ProcessWebPage(QQuickItem *parent);
    ~ProcessWebPage() override;

    void load(const QUrl &url) override;
    void setJavaScriptEnabled(bool enabled) override;
    QQuickItem *item() const override;
    bool canGoBack() const override { return m_canGoBack; }
    bool canGoForward() const override { return m_canGoForward; }
    void goBack() override;
    void goForward() override;
    void reload() override;
    bool stopped() const override { return m_ended; }

    // For the item: a message to the process, and a new size to tell it.
    void send(const QByteArray &message);
    void sizeChanged();

    static QString program();

private:
    void startProcess();
    // Starts a new process when the last one has ended; true when it did.
    bool restartIfStopped();
    void sendSize();
    void readEvents();
    void handle(const WebPageChannel::Message &message);
    void end(const QString &why);

    QProcess *m_process = nullptr;
    QPointer<WebFrameItem> m_item;
    WebPageChannel::Reader m_reader{WebPageChannel::Reader::ReadsEvents};
    QUrl m_url;
    qreal m_startRatio = 1;
    int m_frameWidth = 0;
    int m_frameHeight = 0;
    bool m_sizePending = false;
    bool m_canGoBack = false;
    bool m_canGoForward = false;
    bool m_ended = false;
    bool m_javaScript = true;
    bool m_javaScriptSet = false;
    // Counts the processes ended, so that a late report of one is dropped
    // once a new one runs.
    int m_generation = 0;
};

// The page's place on screen: its latest frame, and the input it receives.
class WebFrameItem : public QQuickItem
{
    Q_OBJECT
public:
    WebFrameItem(ProcessWebPage *page, QQuickItem *parent);
    void show(const QImage &frame);
    void clear();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void hoverEnterEvent(QHoverEvent *event) override;
    void hoverMoveEvent(QHoverEvent *event) override;
    void hoverLeaveEvent(QHoverEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void mouse(WebPageChannel::MouseAction action, QMouseEvent *event);
    void hover(WebPageChannel::HoverAction action, QHoverEvent *event);
    void key(bool pressed, QKeyEvent *event);
    void send(const QByteArray &message);

    QPointer<ProcessWebPage> m_page;
    QImage m_frame;
    bool m_frameChanged = false;
};
