#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

// One embedded web page, drawn by an item inside the screen that shows it.
class WebPage : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void load(const QUrl &url) = 0;
    virtual void setJavaScriptEnabled(bool enabled) = 0;
    virtual QQuickItem *item() const = 0;
    // History of the page's own navigations.
    virtual bool canGoBack() const { return false; }
    virtual bool canGoForward() const { return false; }
    virtual void goBack() {}
    virtual void goForward() {}
    virtual void reload() {}
    // The page's own process ended (it crashed or was killed): nothing is
    // shown until a load or a reload starts it anew. Pages drawn in the
    // app's process never stop.
    virtual bool stopped() const { return false; }

signals:
    // A page started loading (also a link followed inside the page).
    void pageStarted(const QUrl &url);
    // The page (and what it needs) has finished loading.
    void pageFinished(const QUrl &url);
    // Loading failed; the view keeps whatever it shows.
    void resourceFailed(const QUrl &url, const QString &error);
};

// The platform's embedded web view.
class WebViews
{
public:
    virtual ~WebViews() = default;
    // A new page drawn inside parent, owned by parent; nullptr when the
    // platform has no web view.
    virtual WebPage *create(QQuickItem *parent) = 0;

    static WebViews &instance();
    static void setInstance(WebViews *views);
};

// Desktop: each page is shown by a process of its own that runs Qt WebView
// (over QtWebEngine), as a phone's web view draws in the system's content
// process; the app's process never loads the web engine (ProcessWebPage).
class DesktopWebViews : public WebViews
{
public:
    WebPage *create(QQuickItem *parent) override;
};

// The place of a web page in a QML component (AppWebView):
//   WebViewSurface { url: ...; javaScriptEnabled: true
//                    onPageStarted: ...; onPageFinished: ...; onResourceFailed: ... }
// The page is made once, when the item is complete; each new url is loaded.
// An empty url loads nothing. After a failed load `failed` holds until a
// page starts loading again (retry(), a new url).
class WebViewSurface : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl url READ url WRITE setUrl NOTIFY urlChanged)
    Q_PROPERTY(bool javaScriptEnabled READ javaScriptEnabled WRITE setJavaScriptEnabled NOTIFY javaScriptEnabledChanged)
    Q_PROPERTY(bool available READ available NOTIFY availableChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY failedChanged)
    // The failure is the page's process that stopped, not the load.
    Q_PROPERTY(bool stopped READ stopped NOTIFY failedChanged)

public:
    explicit WebViewSurface(QQuickItem *parent = nullptr);

    QUrl url() const { return m_url; }
    void setUrl(const QUrl &url);
    bool javaScriptEnabled() const { return m_javaScript; }
    void setJavaScriptEnabled(bool enabled);
    bool available() const { return !m_page.isNull(); }
    // The page's last load failed (no network, a page process that could
    // not start) and nothing has started loading since.
    bool failed() const { return m_failed; }
    bool stopped() const { return m_failed && m_stopped; }
    WebPage *page() const { return m_page; }

    bool canGoBack() const { return m_page && m_page->canGoBack(); }
    bool canGoForward() const { return m_page && m_page->canGoForward(); }
    Q_INVOKABLE void goBack();
    Q_INVOKABLE void goForward();
    // Reloads the page; a page whose process stopped starts a new one.
    Q_INVOKABLE void reload();
    // Loads the address again after a failure (in a new process when the
    // page's process stopped).
    Q_INVOKABLE void retry();

signals:
    void pageStarted(const QUrl &url);
    void urlChanged();
    void javaScriptEnabledChanged();
    void availableChanged();
    void failedChanged();
    void pageFinished(const QUrl &url);
    void resourceFailed(const QUrl &url, const QString &error);

protected:
    void componentComplete() override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    QUrl m_url;
    bool m_javaScript = true;
    void setFailed(bool failed);

    QPointer<WebPage> m_page;
    bool m_failed = false;
    bool m_stopped = false;
};
