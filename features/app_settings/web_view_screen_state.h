#pragma once

#include "app_settings_routes.h"

#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include "platform/web_view.h"

// The in-app browser: one address under a title, back, forward, reload and
// a "more" menu (open outside, mail the link, copy it), and the progress
// overlay while the first page loads.
class WebViewScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *screen MEMBER m_screen NOTIFY screenChanged)
    // The page's web view (AppWebView.surface).
    Q_PROPERTY(WebViewSurface *surface READ surface WRITE setSurface NOTIFY surfaceChanged)
    // The route's argument: {title, url}.
    Q_PROPERTY(QVariant routeArgs READ routeArgs WRITE setRouteArgs NOTIFY argsChanged)
    Q_PROPERTY(QString title READ title NOTIFY argsChanged)
    Q_PROPERTY(QString url READ url NOTIFY argsChanged)
    // What the web view loads: the address encoded, empty when unusable.
    Q_PROPERTY(QUrl pageUrl READ pageUrl NOTIFY pageUrlChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY buttonsChanged)
    Q_PROPERTY(bool canGoForward READ canGoForward NOTIFY buttonsChanged)

public:
    using QObject::QObject;

    WebViewSurface *surface() const { return m_surface; }
    void setSurface(WebViewSurface *surface);
    QVariant routeArgs() const { return m_routeArgs; }
    void setRouteArgs(const QVariant &args);
    QString title() const { return m_args.title; }
    QString url() const { return m_args.url; }
    QUrl pageUrl() const { return m_pageUrl; }
    bool loading() const { return m_loading; }
    bool canGoBack() const { return m_canGoBack; }
    bool canGoForward() const { return m_canGoForward; }

    // Loads the address once, with the overlay; an empty or unusable one
    // loads nothing.
    Q_INVOKABLE void start();
    Q_INVOKABLE void goBack();
    Q_INVOKABLE void goForward();
    Q_INVOKABLE void reload();
    // The "more" menu.
    Q_INVOKABLE void moreAction();
    // Its actions, on the address the page was opened with.
    Q_INVOKABLE void openInBrowser();
    Q_INVOKABLE void mailLink();
    Q_INVOKABLE void copyLink();

    // The address the web view gets for a given one; empty when unusable.
    static QUrl encodedUrl(const QString &url);

signals:
    void screenChanged();
    void surfaceChanged();
    void argsChanged();
    void pageUrlChanged();
    void loadingChanged();
    void buttonsChanged();

private:
    void updateButtons();
    void loadEnded();

    QPointer<QQuickItem> m_screen;
    QPointer<WebViewSurface> m_surface;
    QVariant m_routeArgs;
    WebViewArgs m_args;
    QUrl m_pageUrl;
    bool m_started = false;
    bool m_loading = false;
    bool m_canGoBack = false;
    bool m_canGoForward = false;
};
