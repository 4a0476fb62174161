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
// with its page, which completes the page's ScreenResult. Every presentation
// can be left: the keyboard's Back (Escape), or a downward drag from its top (the bar area) of
// more than 100 points, closes its top page (Navigator.closeScreen), unless
// that page says `canLeave: false` (a forced update).
Item {
    id: presentationRoot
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
    readonly property alias closing: transition.closing
    readonly property alias transitioning: transition.running
    // 0 = hidden below, 1 = shown.
    readonly property alias progress: transition.progress

    anchors.fill: parent
    z: 1000

    readonly property bool isSheet: style === Navigator.pageSheet
    readonly property real sheetTop: isSheet ? ScreenInsets.top + 10 : 0

    // Swallows touches meant for the pages below; a tap here closes nothing.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        onWheel: (wheel) => wheel.accepted = true
    }

    Rectangle {
        objectName: "sheetBarrier"
        anchors.fill: parent
        visible: presentationRoot.isSheet
        color: "#66000000"
        opacity: presentationRoot.progress
        Accessible.ignored: true // a dimming, not a way out
    }

    RoundedClip {
        id: frame
        objectName: "presentationFrame"
        x: 0
        width: parent.width
        height: parent.height - presentationRoot.sheetTop
        readonly property real restY: presentationRoot.sheetTop
        y: presentationRoot.style === Navigator.fullScreen && presentationRoot.crossDissolve
           ? restY : restY + (1 - presentationRoot.progress) * parent.height
        opacity: presentationRoot.style === Navigator.fullScreen && presentationRoot.crossDissolve
                 ? presentationRoot.progress : 1
        topRadius: presentationRoot.isSheet && !presentationRoot.transparent ? 10 : 0
        clipContent: !(presentationRoot.isSheet && presentationRoot.transparent)

        // A downward pull that starts on the bar area closes the top page;
        // controls and lists below keep their own gestures.
        DragHandler {
            objectName: "presentationPull"
            target: null
            xAxis.enabled: false
            grabPermissions: PointerHandler.ApprovesTakeOverByAnything
            onActiveChanged: if (!active && translation.y > 100 && centroid.pressPosition.y < ScreenInsets.top + 56 && stack.currentItem.canLeave !== false) Navigator.closeScreen(stack.currentItem)
        }

        StackView {
            id: stack
            objectName: "presentationStack"
            property Item presentation: presentationRoot
            // The sheet's margin already keeps clear of the top inset.
            readonly property bool consumesTopInset: presentationRoot.isSheet && !presentationRoot.transparent
            anchors.fill: parent
            // A transparent sheet keeps the top inset in its layout.
            anchors.topMargin: presentationRoot.isSheet && presentationRoot.transparent ? -presentationRoot.sheetTop : 0
        }
    }

    OverlayTransition {
        id: transition
        owner: presentationRoot
        showDuration: presentationRoot.duration
        showEasing: presentationRoot.style === Navigator.slideUp ? Easing.OutQuad : Easing.OutCubic
    }

    // The keyboard's Back (see Navigator.goBack): back from the top page.
    function keyBack() { Navigator.goBackFrom(stack.currentItem) }

    function dismiss() { transition.close() }

    Component.onCompleted: {
        page = stack.push(screen, screenProperties, StackView.Immediate)
        transition.start(animated)
        presentationRoot.forceActiveFocus()
    }
}
