/*
 * Connects a QML item to an embedded web page made by the platform. The item holds the url and
 * script setting until it is complete, then creates the page, applies them and loads. Afterwards
 * setters and commands go on to the page, while its signals come back through the item, which
 * keeps the failure state in step.
 */
#include "web_view.h"
#include "platform_slot.h"
#include "process_web_page.h"

namespace {
using WebViewsSlot = PlatformSlot<WebViews, DesktopWebViews>;
} // namespace

WebViews &WebViews::instance()
{
    return WebViewsSlot::get();
}

void WebViews::setInstance(WebViews *views)
{
    WebViewsSlot::set(views);
}

WebPage *DesktopWebViews::create(QQuickItem *parent)
{
    return new ProcessWebPage(parent);
}

WebViewSurface::WebViewSurface(QQuickItem *parent) : QQuickItem(parent) {}

void WebViewSurface::setUrl(const QUrl &url)
{
    if (url == m_url)
        return;
    m_url = url;
    emit urlChanged();
    // A new address drops the old failure, even when it is empty and nothing is loaded.
    setFailed(false);
    if (m_page && !m_url.isEmpty())
        m_page->load(m_url);
}

void WebViewSurface::setFailed(bool failed)
{
    if (failed == m_failed)
        return;
    m_failed = failed;
    emit failedChanged();
}

void WebViewSurface::retry()
{
    setFailed(false);
    if (m_page && !m_url.isEmpty())
        m_page->load(m_url);
}

void WebViewSurface::setJavaScriptEnabled(bool enabled)
{
    if (enabled == m_javaScript)
        return;
    m_javaScript = enabled;
    emit javaScriptEnabledChanged();
    if (m_page)
        m_page->setJavaScriptEnabled(enabled);
}

void WebViewSurface::componentComplete()
{
    QQuickItem::componentComplete();
    m_page = WebViews::instance().create(this);
    if (!m_page)
        return;
    if (QQuickItem *view = m_page->item()) {
        view->setPosition({0, 0});
        view->setSize(size());
    }
    connect(m_page, &WebPage::pageStarted, this, [this](const QUrl &url) {
        setFailed(false);
        emit pageStarted(url);
    });
    connect(m_page, &WebPage::pageFinished, this, &WebViewSurface::pageFinished);
    connect(m_page, &WebPage::resourceFailed, this, [this](const QUrl &url, const QString &error) {
        const bool stopped = m_page && m_page->stopped();
        // failedChanged also notifies stopped. setFailed(true) emits nothing when the item has
        // already failed, so a change of stopped alone, such as a failed load followed by the
        // process ending, is announced here.
        if (m_failed && stopped != m_stopped) {
            m_stopped = stopped;
            emit failedChanged();
        }
        // Stored before setFailed(), so handlers of failedChanged read the new value of stopped.
        m_stopped = stopped;
        setFailed(true);
        emit resourceFailed(url, error);
    });
    // Passed on before the first load, so that load already runs under the setting.
    m_page->setJavaScriptEnabled(m_javaScript);
    emit availableChanged();
    if (!m_url.isEmpty())
        m_page->load(m_url);
}

void WebViewSurface::goBack()
{
    if (m_page)
        m_page->goBack();
}

void WebViewSurface::goForward()
{
    if (m_page)
        m_page->goForward();
}

void WebViewSurface::reload()
{
    if (!m_page)
        return;
    // With a stopped process the failure is cleared at once; otherwise it holds until the page
    // reports a start.
    if (m_page->stopped())
        setFailed(false);
    m_page->reload();
}

void WebViewSurface::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (m_page && m_page->item())
        m_page->item()->setSize(newGeometry.size());
}
