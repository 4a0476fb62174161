import QtQuick
import Sumavel

// The partner's live score page in the app's web view.
AppScaffold {
    id: page
    objectName: "dorvexaScreen"

    DorvexaState {
        id: partner
        screen: page
    }

    title: "Live Score"
    backgroundColor: "white"

    AppWebView {
        objectName: "dorvexaWebView"
        anchors.fill: parent
        javaScriptEnabled: true
        url: partner.pageUrl
        onPageFinished: partner.pageFinished()
        onResourceFailed: partner.resourceFailed()
    }

    Component.onCompleted: partner.start()
}
