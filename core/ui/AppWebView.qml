import QtQuick
import Sumavel

// The app's embedded web page (the platform's web view):
//   AppWebView {
//       url: "https://..."            // each new address is loaded
//       javaScriptEnabled: true
//       onPageStarted: (url) => ...   // a page started loading
//       onPageFinished: (url) => ...  // the page has loaded
//       onResourceFailed: (url, error) => ...
//   }
// Without a web view on the platform it stays empty (`available` false).
// With `retryOnFailure`, a page that failed to load is covered by its
// reason and a "Try Again" button that loads it again; a page whose own
// process stopped says so (not the connection) and Try Again starts it anew.
Item {
    id: web
    objectName: "appWebView"

    property alias url: surface.url
    property alias javaScriptEnabled: surface.javaScriptEnabled
    readonly property alias available: surface.available
    readonly property alias failed: surface.failed
    property bool retryOnFailure: false
    // The page itself, for a screen's state class (history, reload).
    readonly property alias surface: surface

    signal pageStarted(url url)
    signal pageFinished(url url)
    signal resourceFailed(url url, string error)

    WebViewSurface {
        id: surface
        objectName: "webViewSurface"
        anchors.fill: parent
        onPageStarted: (address) => web.pageStarted(address)
        onPageFinished: (address) => web.pageFinished(address)
        onResourceFailed: (address, error) => web.resourceFailed(address, error)
    }

    RetryPanel {
        objectName: "webRetry"
        anchors.fill: parent
        visible: web.retryOnFailure && surface.failed
        message: surface.stopped ? L10n.tr("The page stopped working. Try again to start it anew.")
                                 : L10n.tr("The page could not be loaded. Check your connection and try again.")
        onRetry: surface.retry()
    }
}
