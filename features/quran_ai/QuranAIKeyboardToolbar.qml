import QtQuick
import Sumavel

// The bar over the keyboard: two inert chevrons, the label in the middle
// and "Done", which runs `done`.
Rectangle {
    id: toolbar
    objectName: "quranAIKeyboardToolbar"
    property string label
    signal done()

    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: true
    height: 44
    color: "#FFF0F1F2"

    Rectangle { width: parent.width; height: 0.5; color: "#FFB2B2B2" }

    Row {
        id: chevrons
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 20
        Repeater {
            model: ["\u2303", "\u2304"]
            Text {
                required property var modelData
                text: modelData
                font: AppFont.system(20)
                color: "#FFC7C7CC"
            }
        }
    }

    Text {
        anchors.left: chevrons.right
        anchors.right: doneText.left
        anchors.margins: 8
        anchors.verticalCenter: parent.verticalCenter
        horizontalAlignment: Text.AlignHCenter
        text: toolbar.label
        elide: Text.ElideRight
        maximumLineCount: 1
        font: AppFont.system(13)
        color: "#FF6C6C70"
    }

    Text {
        id: doneText
        objectName: "quranAIKeyboardDone"
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        text: "Done"
        font: AppFont.system(17, { weight: 600 })
        color: "#FF0066CC"
        Accessible.role: Accessible.Button
        Accessible.name: text
        Accessible.onPressAction: toolbar.done()
        MouseArea { anchors.fill: parent; anchors.margins: -8; onClicked: toolbar.done() }
    }
}
