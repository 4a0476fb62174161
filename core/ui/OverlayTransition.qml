import QtQuick
import Sumavel

// The show and close transitions of an overlay (a presented page, a sheet,
// an alert): `progress` runs from 0 to 1 on start() (at once when not
// animated) and back to 0 on close() or choose(); the `owner` is destroyed
// when the closing transition ends. Closing itself is SheetState's: once,
// with a chosen action run after the close was asked for.
SheetState {
    id: transition

    property Item owner
    property real progress: 0
    property int showDuration: 350
    property int hideDuration: showDuration
    property int showEasing: Easing.OutCubic
    property int hideEasing: showEasing
    readonly property bool running: showAnimation.running || hideAnimation.running

    function start(animated) {
        if (animated === false)
            progress = 1
        else
            showAnimation.start()
    }

    property NumberAnimation showAnimation: NumberAnimation {
        target: transition
        property: "progress"
        to: 1
        duration: transition.showDuration
        easing.type: transition.showEasing
    }

    property NumberAnimation hideAnimation: NumberAnimation {
        target: transition
        property: "progress"
        to: 0
        duration: transition.hideDuration
        easing.type: transition.hideEasing
        onFinished: if (transition.owner) transition.owner.destroy()
    }

    onCloseRequested: {
        showAnimation.stop()
        hideAnimation.start()
    }
}
