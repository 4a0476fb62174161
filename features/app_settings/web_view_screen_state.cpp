/*
 * Turns the route's arguments into an address the web view may load, and follows that view's
 * history and loading. Once arguments and surface are set, start publishes pageUrl a single time;
 * the surface's signals then update the buttons and end the overlay. The menu actions work on the
 * address as given, not on the encoded one or on a page the user has since moved to.
 */
#include "web_view_screen_state.h"
#include "base/log_categories.h"

#include "url_encoding.h"
#include "core/l10n.h"
#include "core/navigation/navigator.h"
#include "platform/clipboard.h"
#include "platform/external_links.h"
#include "platform/web_view.h"

#include <QDebug>
#include <QJSEngine>
#include <QQmlEngine>

namespace {
// The in-app browser shows web pages only: a local file, a resource of the
// app or a script address would run with the page's rights inside the app.
bool isWebAddress(const QUrl &url)
{
    return url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
}
} // namespace

void WebViewScreenState::setRouteArgs(const QVariant &args)
{
    // The address is read only once, by start, so arguments set after it change the title and the
    // menu's address but not the page being loaded.
    m_routeArgs = args;
    m_args = WebViewArgs::fromArgs(args);
    emit argsChanged();
}

void WebViewScreenState::setSurface(WebViewSurface *surface)
{
    if (surface == m_surface)
        return;
    // The old view must stop reporting here, or its page events would end the overlay of the new
    // one.
    if (m_surface)
        disconnect(m_surface, nullptr, this, nullptr);
    m_surface = surface;
    if (m_surface) {
        connect(m_surface, &WebViewSurface::pageStarted, this, &WebViewScreenState::updateButtons);
        connect(m_surface, &WebViewSurface::pageFinished, this, &WebViewScreenState::loadEnded);
        connect(m_surface, &WebViewSurface::resourceFailed, this, &WebViewScreenState::loadEnded);
    }
    emit surfaceChanged();
}

QUrl WebViewScreenState::encodedUrl(const QString &url)
{
    if (url.isEmpty())
        return {};
    // Encoding comes first because strict parsing rejects a raw space: "a b" becomes "a%20b". Text
    // without a scheme parses as a relative address and is refused.
    const QUrl parsed(UrlEncoding::addingPercentEncodingUrlQueryAllowed(url), QUrl::StrictMode);
    if (!parsed.isValid() || parsed.scheme().isEmpty())
        return {};
    if (!isWebAddress(parsed)) {
        // The scheme only: the rest of an address may hold a private path.
        qCWarning(lcSettings).noquote() << "WebViewScreen: refused an address of scheme" << parsed.scheme()
                             << "(only http and https are shown)";
        return {};
    }
    return parsed;
}

void WebViewScreenState::start()
{
    if (m_started)
        return;
    m_started = true;
    m_pageUrl = encodedUrl(m_args.url);
    if (m_pageUrl.isEmpty())
        return;
    // Raised before the address is announced, so a load that ends at once still finds the flag set
    // and clears it.
    m_loading = true;
    emit loadingChanged();
    emit pageUrlChanged();
}

void WebViewScreenState::updateButtons()
{
    if (!m_surface)
        return;
    const bool back = m_surface->canGoBack();
    const bool forward = m_surface->canGoForward();
    if (back == m_canGoBack && forward == m_canGoForward)
        return;
    m_canGoBack = back;
    m_canGoForward = forward;
    emit buttonsChanged();
}

void WebViewScreenState::loadEnded()
{
    updateButtons();
    if (!m_loading)
        return;
    // Only start raises this flag, so later navigation in the page does not bring the overlay
    // back.
    m_loading = false;
    emit loadingChanged();
}

void WebViewScreenState::goBack()
{
    if (m_surface && m_canGoBack)
        m_surface->goBack();
}

void WebViewScreenState::goForward()
{
    if (m_surface && m_canGoForward)
        m_surface->goForward();
}

void WebViewScreenState::reload()
{
    if (m_surface)
        m_surface->reload();
}

void WebViewScreenState::openInBrowser()
{
    // Handed on only what the page itself would have shown.
    if (encodedUrl(m_args.url).isEmpty())
        return;
    // Passed on unencoded: QUrl's tolerant parsing keeps escapes already in the address, which
    // encodedUrl would encode a second time.
    ExternalLinks::instance().openUrl(QUrl(m_args.url));
}

void WebViewScreenState::mailLink()
{
    // Encoding as a component turns & into %26, so a query in the address stays inside the body
    // instead of starting another mail field.
    ExternalLinks::instance().openUrl(
        QUrl::fromEncoded("mailto:?body=" + UrlEncoding::uriComponent(m_args.url).toLatin1()));
}

void WebViewScreenState::copyLink()
{
    Clipboard::instance().setText(m_args.url);
}

void WebViewScreenState::moreAction()
{
    QJSEngine *engine = qjsEngine(this);
    if (!engine || !m_screen)
        return;
    const L10n &l10n = L10n::instance();
    const QJSValue self = engine->toScriptValue(this);
    const QList<std::pair<QString, const char *>> actions{
        {l10n.tr(QStringLiteral("Open in Safari")), "openInBrowser"},
        {l10n.tr(QStringLiteral("Mail Link to This Page")), "mailLink"},
        {l10n.tr(QStringLiteral("Copy Link")), "copyLink"},
    };
    QJSValue list = engine->newArray(actions.size());
    for (qsizetype i = 0; i < actions.size(); ++i) {
        QJSValue row = engine->newArray(2);
        row.setProperty(0, actions[i].first);
        // Looks the method up by name on this object's script wrapper; a name that is not
        // invokable would give undefined instead of a function.
        row.setProperty(1, self.property(QString::fromLatin1(actions[i].second)));
        list.setProperty(quint32(i), row);
    }
    QJSValue options = engine->newObject();
    options.setProperty(QStringLiteral("cancel"), l10n.tr(QStringLiteral("Cancel")));
    Navigator::instance().showActionSheet(m_screen, list, options);
}
