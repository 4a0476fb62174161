import QtQuick
import Sumavel

// An alert with a title, a message and one button (made by
// Sheets.showSimpleAlert), on the same layer as every dialog. A tap outside
// does nothing; the button closes the alert, then runs the alert's action.
// The alert removes itself when its closing fade ends.
OverlayDialog {
    id: alert
    objectName: "simpleAlert"

    property string title
    property string message
    property string buttonText
    property var tapAction: null
    readonly property alias closing: sheet.closing

    moveToRootOverlay: false
    veil: "#66000000"
    z: 1001

    AlertBox {
        objectName: "alertBox"
        anchors.centerIn: parent
        scale: 1.1 - 0.1 * alert.progress
        title: alert.title
        message: alert.message
        buttons: [alert.buttonText]
        onChosen: sheet.choose(alert.tapAction)
    }

    // The keyboard's Back answers with the one button, as Return does.
    function keyBack() { sheet.choose(alert.tapAction) }

    SheetState {
        id: sheet
        // Nothing to fade when closed before its first frame.
        onCloseRequested: { alert.shown = false; if (alert.progress === 0) alert.destroy() }
    }

    onProgressChanged: if (progress === 0 && sheet.closing) alert.destroy()
    Component.onCompleted: { alert.shown = true; alert.forceActiveFocus() }
}
