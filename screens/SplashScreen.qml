import QtQuick
import QtQuick.Controls
import Sumavel

// The launch screen: the logo on white while the next page's images are
// decoded; the state replaces it by the intro or the home shell.
Rectangle {
    id: splash
    objectName: "splashScreen"
    color: "white"

    SplashState {
        id: splashState
        page: splash
    }
    StackView.onRemoved: splashState.close()

    Image {
        objectName: "splashLogo"
        anchors.centerIn: parent
        width: 140
        height: 140
        fillMode: Image.PreserveAspectFit
        source: splashState.logo
        sourceSize: Qt.size(420, 420)
    }

    // Decodes the next page's images into the image cache.
    Repeater {
        model: splashState.imagesToDecode
        delegate: Image {
            visible: false
            asynchronous: true
            source: modelData
            onStatusChanged: if (status === Image.Ready || status === Image.Error) splashState.imageSettled()
        }
    }

    Component.onCompleted: splashState.startDecoding()
}
