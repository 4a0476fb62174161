import QtQuick
import QtQuick.Controls
import Sumavel

// The page of a route whose screen is not built yet: its name in the bar
// and, in the middle, the name and "not ported yet". Pushed over another
// page or presented over the tabs, its back button always leads out.
AppScaffold {
    id: page
    objectName: "placeholderScreen"
    property string name
    title: name
    showBack: StackView.view !== null && (StackView.view.depth > 1 || StackView.view.presentation !== undefined)
    onBack: Navigator.closeScreen(page)

    Text {
        objectName: "placeholderText"
        anchors.centerIn: parent
        horizontalAlignment: Text.AlignHCenter
        text: page.name + "\nnot ported yet"
        font.pixelSize: 16
        color: Qt.rgba(0, 0, 0, 0.54)
    }
}
