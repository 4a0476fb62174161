import QtQuick
import QtQuick.Controls
import Sumavel

// One presented page over everything (made by Navigator.present): the page
// in its own StackView (so pages pushed from inside it stay inside it), with
// one of three presentations:
//  - slideUp (presentScreen): slides up from one page height below on an
//    ease-out curve; the pages below stay drawn;
//  - fullScreen (presentFullScreen): slides up (ease-out cubic) or, with
//    crossDissolve, fades in; 350 ms, or at once when not animated; closing
//    always takes 350 ms;
//  - pageSheet (presentPageSheet): a dim barrier (black at 40 %, not
//    dismissible) and the sheet sliding up over 350 ms, 10 points below the
//    top inset, with rounded top corners unless transparent.
// dismiss() plays the closing transition and then destroys the presentation
// with its page, which completes the page's ScreenResult.
Item {
    id: presentation
    objectName: "presentedScreen"

    property var screen
    property var screenProperties: ({})
    property int style: Navigator.slideUp
    property bool animated: true
    property bool crossDissolve: false
    property bool transparent: false
    readonly property int duration: 350
    // The presented page (the bottom page of the presentation's stack).
    property Item page: null
    readonly property alias stackView: stack
    property bool closing: false
    // 0 = hidden below, 1 = shown.
    property real progress: 0

    anchors.fill: parent
    z: 1000

    readonly property bool isSheet: style === Navigator.pageSheet
    readonly property real sheetTop: isSheet ? ScreenInsets.top + 10 : 0

    // Swallows touches meant for the pages below; a tap here closes nothing.
    MouseArea {
        anchors.fill: parent
        enabled: presentation.isSheet || presentation.style === Navigator.fullScreen
        acceptedButtons: Qt.AllButtons
        onWheel: (wheel) => wheel.accepted = true
    }

    Rectangle {
        objectName: "sheetBarrier"
        anchors.fill: parent
        visible: presentation.isSheet
        color: "#66000000"
        opacity: presentation.progress
        Accessible.name: "dismiss"
    }

    RoundedClip {
        id: frame
        objectName: "presentationFrame"
        x: 0
        width: parent.width
        height: parent.height - presentation.sheetTop
        readonly property real restY: presentation.sheetTop
        y: presentation.style === Navigator.fullScreen && presentation.crossDissolve
           ? restY : restY + (1 - presentation.progress) * parent.height
        opacity: presentation.style === Navigator.fullScreen && presentation.crossDissolve
                 ? presentation.progress : 1
        topRadius: presentation.isSheet && !presentation.transparent ? 10 : 0
        clipContent: !(presentation.isSheet && presentation.transparent)

        StackView {
            id: stack
            objectName: "presentationStack"
            property Item presentation: presentation
            anchors.fill: parent
            // A transparent sheet keeps the top inset in its layout.
            anchors.topMargin: presentation.isSheet && presentation.transparent ? -presentation.sheetTop : 0
        }
    }

    NumberAnimation {
        id: showAnimation
        target: presentation
        property: "progress"
        to: 1
        duration: presentation.duration
        easing.type: presentation.style === Navigator.slideUp ? Easing.OutQuad : Easing.OutCubic
    }

    NumberAnimation {
        id: hideAnimation
        target: presentation
        property: "progress"
        to: 0
        duration: presentation.duration
        easing.type: showAnimation.easing.type
        onFinished: presentation.destroy()
    }

    function dismiss() {
        if (closing)
            return
        closing = true
        showAnimation.stop()
        hideAnimation.start()
    }

    Component.onCompleted: {
        page = stack.push(screen, screenProperties, StackView.Immediate)
        if (animated)
            showAnimation.start()
        else
            progress = 1
    }
}
