#include "web_view.h"
#include "base/log_categories.h"
#include "platform_slot.h"

#include <QDebug>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>

namespace {
using WebViewsSlot = PlatformSlot<WebViews, DesktopWebViews>;

// Qt WebView's item, with its load requests turned into two plain signals.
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

class QtWebViewPage : public WebPage
{
    Q_OBJECT
public:
    QtWebViewPage(QQuickItem *view, QObject *parent) : WebPage(parent), m_view(view)
    {
        connect(view, SIGNAL(started(QUrl)), this, SIGNAL(pageStarted(QUrl)));
        connect(view, SIGNAL(finished(QUrl)), this, SIGNAL(pageFinished(QUrl)));
        connect(view, SIGNAL(failed(QUrl,QString)), this, SIGNAL(resourceFailed(QUrl,QString)));
    }
    void load(const QUrl &url) override { m_view->setProperty("url", url); }
    void setJavaScriptEnabled(bool enabled) override
    {
        // Qt WebView enables JavaScript itself; later versions expose a setting.
        if (QObject *settings = m_view->property("settings").value<QObject *>())
            settings->setProperty("javaScriptEnabled", enabled);
    }
    QQuickItem *item() const override { return m_view; }
    bool canGoBack() const override { return m_view->property("canGoBack").toBool(); }
    bool canGoForward() const override { return m_view->property("canGoForward").toBool(); }
    void goBack() override { QMetaObject::invokeMethod(m_view, "goBack"); }
    void goForward() override { QMetaObject::invokeMethod(m_view, "goForward"); }
    void reload() override { QMetaObject::invokeMethod(m_view, "reload"); }

private:
    QQuickItem *m_view;
};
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
    QQmlEngine *engine = nullptr;
    for (QQuickItem *item = parent; item && !engine; item = item->parentItem())
        engine = qmlEngine(item);
    if (!engine)
        return nullptr;
    QQmlComponent component(engine);
    component.setData(kViewQml, QUrl());
    auto *view = qobject_cast<QQuickItem *>(component.create(engine->rootContext()));
    if (!view) {
        qCWarning(lcPlatform).noquote() << "WebViews: no web view:" << component.errorString().trimmed();
        return nullptr;
    }
    QQmlEngine::setObjectOwnership(view, QQmlEngine::CppOwnership);
    view->setParent(parent);
    view->setParentItem(parent);
    return new QtWebViewPage(view, parent);
}

WebViewSurface::WebViewSurface(QQuickItem *parent) : QQuickItem(parent) {}

void WebViewSurface::setUrl(const QUrl &url)
{
    if (url == m_url)
        return;
    m_url = url;
    emit urlChanged();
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
    connect(m_page, &WebPage::pageStarted, this, &WebViewSurface::pageStarted);
    connect(m_page, &WebPage::pageFinished, this, &WebViewSurface::pageFinished);
    connect(m_page, &WebPage::resourceFailed, this, &WebViewSurface::resourceFailed);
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
    if (m_page)
        m_page->reload();
}

void WebViewSurface::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (m_page && m_page->item())
        m_page->item()->setSize(newGeometry.size());
}

#include "web_view.moc"
