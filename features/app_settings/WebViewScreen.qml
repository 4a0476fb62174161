import QtQuick
import Sumavel

// The in-app browser: the page under its title, a toolbar in the theme
// colour (back, forward, reload, more) and the progress overlay while the
// first page loads.
AppScaffold {
    id: page
    objectName: "webViewScreen"

    property var routeArgs

    WebViewScreenState {
        id: browser
        screen: page
        routeArgs: page.routeArgs
        surface: web.surface
    }

    title: browser.title
    backgroundColor: AppColors.named("ColorBackground")

    Item {
        anchors.fill: parent

        Rectangle {
            // The page's background before and around the content.
            anchors.fill: web
            visible: browser.pageUrl.toString() !== ""
            color: "#FF333333"
        }
        AppWebView {
            id: web
            objectName: "webViewPage"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.bottom: toolbar.top
            javaScriptEnabled: true
            retryOnFailure: true
            url: browser.pageUrl
        }
        Rectangle {
            id: toolbar
            objectName: "webViewToolbar"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 44
            color: Prefs.themeInk
            Row {
                anchors.fill: parent
                readonly property real gap: (width - 4 * 48) / 5
                leftPadding: gap
                spacing: gap
                WebToolbarButton { objectName: "webBack"; glyph: "back"; label: L10n.tr("Back"); active: browser.canGoBack; onTapped: browser.goBack() }
                WebToolbarButton { objectName: "webForward"; glyph: "forward"; label: L10n.tr("Forward"); active: browser.canGoForward; onTapped: browser.goForward() }
                WebToolbarButton { objectName: "webReload"; glyph: "reload"; label: L10n.tr("Reload"); onTapped: browser.reload() }
                WebToolbarButton { objectName: "webMore"; glyph: "share"; label: L10n.tr("Share"); onTapped: browser.moreAction() }
            }
        }
        ProgressHud {
            objectName: "webViewHud"
            anchors.fill: parent
            visible: browser.loading
        }
    }

    Component.onCompleted: browser.start()
}
