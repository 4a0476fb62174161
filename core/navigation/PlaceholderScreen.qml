import QtQuick
import Sumavel

// The page of a route whose screen is not built yet: its name in the bar
// and, in the middle, the name and "not ported yet".
AppScaffold {
    id: page
    objectName: "placeholderScreen"
    property string name
    title: name

    Text {
        objectName: "placeholderText"
        anchors.centerIn: parent
        horizontalAlignment: Text.AlignHCenter
        text: page.name + "\nnot ported yet"
        font.pixelSize: 16
        color: Qt.rgba(0, 0, 0, 0.54)
    }
}
