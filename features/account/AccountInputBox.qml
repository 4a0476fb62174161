import QtQuick
import Sumavel

// One field of the account forms: a 54-point row tinted with the theme
// colour, the catalogue image, the text field and, with `toggleable`, the
// eye that shows or hides an obscured text. The field takes Tab focus in
// the order of the form; Return in it emits accepted() (the form submits).
Rectangle {
    id: box
    property string imageName
    property alias text: input.text
    property string placeholder
    property bool obscured: false
    property bool toggleable: false
    property int maximumLength: 32767
    property real cornerRadius: 12
    readonly property alias input: input
    signal toggle()
    signal accepted()

    width: parent ? parent.width : 300
    height: 54
    radius: cornerRadius
    color: Qt.rgba(Prefs.themeColor.r, Prefs.themeColor.g, Prefs.themeColor.b, 0.05)
    border.width: 1
    border.color: AppColors.borderThemeColor(Prefs.themeColor)

    Row {
        anchors.fill: parent
        anchors.leftMargin: 20
        anchors.rightMargin: box.toggleable ? 20 : 8
        spacing: 10

        AppImage {
            anchors.verticalCenter: parent.verticalCenter
            name: box.imageName
            width: 24; height: 24
            color: Prefs.themeInk
        }
        TextInput {
            id: input
            objectName: box.objectName + "Input"
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 34 - (box.toggleable ? 42 : 0)
            // The row's full height, so that scripts with tall lines (Urdu)
            // are not cut by the field's clip.
            height: box.height - 2
            verticalAlignment: TextInput.AlignVCenter
            font: AppFont.regular(16)
            color: "black"
            clip: true
            echoMode: box.obscured ? TextInput.Password : TextInput.Normal
            passwordCharacter: "•"
            inputMethodHints: box.obscured ? (Qt.ImhNoPredictiveText | Qt.ImhSensitiveData | Qt.ImhNoAutoUppercase) : Qt.ImhNone
            cursorDelegate: Rectangle { width: 2; color: Prefs.themeInk; visible: input.cursorVisible }
            maximumLength: box.maximumLength
            activeFocusOnTab: true
            onAccepted: box.accepted()
            Accessible.role: Accessible.EditableText
            Accessible.name: box.placeholder
            horizontalAlignment: TextInput.AlignLeft
            Text {
                anchors.fill: parent
                visible: input.text.length === 0
                text: box.placeholder
                font: AppFont.light(16)
                color: "#FF6E6E73"
                horizontalAlignment: input.horizontalAlignment
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
            }
        }
        AppImage {
            objectName: box.objectName + "Eye"
            visible: box.toggleable
            anchors.verticalCenter: parent.verticalCenter
            name: box.obscured ? "password_hide" : "password_show"
            width: 24; height: 24
            color: Prefs.themeInk
            // Checked while the password is shown.
            Accessible.role: Accessible.CheckBox
            Accessible.name: L10n.tr("Show password")
            Accessible.checkable: true
            Accessible.checked: !box.obscured
            Accessible.onToggleAction: box.toggle()
            Accessible.onPressAction: box.toggle()
            MouseArea { anchors.fill: parent; anchors.margins: -8; onClicked: box.toggle() }
        }
    }
}
