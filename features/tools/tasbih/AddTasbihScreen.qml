import QtQuick
import QtQuick.Controls
import Sumavel

// The tasbih editor: title, target and type in one card, the type wheel
// over the bottom of the page, and the save button in the bar. The rules
// live in AddTasbihState.
AppScaffold {
    id: page
    objectName: "addTasbihScreen"

    property var routeArgs
    readonly property color theme: Prefs.themeInk
    // Right-aligned values; the app mirrors them to the left in Arabic and Urdu.
    readonly property int valueAlign: Text.AlignRight

    AddTasbihState {
        id: editor
        screen: page
        args: page.routeArgs
    }

    title: editor.editing ? L10n.tr("edit_tasbih") : L10n.tr("add_tasbih")
    showBack: false
    backgroundColor: AppColors.background
    actions: [
        AppBarButton {
            objectName: "tasbihSaveButton"
            name: "icon_True"
            label: L10n.tr("Save")
            size: 24
            color: "#FF0066CC"
            onPressed: editor.save()
        }
    ]
    Component.onCompleted: editor.start()

    // A tap beside the fields ends the editing; no control of its own.
    MouseArea {
        anchors.fill: parent
        Accessible.ignored: true
        onClicked: page.forceActiveFocus()
    }

    Rectangle {
        id: card
        objectName: "tasbihFormCard"
        x: 20
        y: 20
        width: parent.width - 40
        height: 180
        radius: 15
        color: ToolsColors.lightTheme
        border.width: 1
        border.color: ToolsColors.borderTheme

        Column {
            anchors.fill: parent

            Row {
                width: parent.width
                height: 60
                spacing: 5
                leftPadding: 15
                rightPadding: 15
                Text {
                    width: Math.max(100, implicitWidth)
                    height: parent.height
                    text: L10n.tr("title")
                    font: AppFont.medium(18)
                    color: "black"
                    verticalAlignment: Text.AlignVCenter
                }
                TextField {
                    id: titleField
                    objectName: "tasbihTitleField"
                    Accessible.name: L10n.tr("title")
                    width: parent.width - 150
                    height: parent.height
                    text: editor.titleField
                    placeholderText: L10n.tr("enter_tasbih_title")
                    placeholderTextColor: "#FF6E6E73"
                    font: AppFont.semiBold(18)
                    color: page.theme
                    horizontalAlignment: page.valueAlign
                    verticalAlignment: TextInput.AlignVCenter
                    background: null
                    inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
                    EnterKey.type: Qt.EnterKeyDone
                    // The editor's answer replaces the text, which would put the
                    // cursor at the end: it stays where the typing left it (or
                    // where the refused insertion began).
                    onTextEdited: cursorPosition = editor.editTitle(text, cursorPosition)
                    onAccepted: page.forceActiveFocus()
                    onActiveFocusChanged: activeFocus ? editor.pickerCancel() : editor.titleEditingEnded()
                }
            }
            Rectangle { width: parent.width; height: 1; color: ToolsColors.borderTheme }
            Row {
                width: parent.width
                height: 60
                spacing: 5
                leftPadding: 15
                rightPadding: 15
                Text {
                    width: Math.max(100, implicitWidth)
                    height: parent.height
                    text: L10n.tr("target")
                    font: AppFont.medium(18)
                    color: "black"
                    verticalAlignment: Text.AlignVCenter
                }
                TextField {
                    id: targetField
                    objectName: "tasbihTargetField"
                    Accessible.name: L10n.tr("target")
                    width: parent.width - 150
                    height: parent.height
                    text: editor.targetField
                    font: AppFont.semiBold(18)
                    color: page.theme
                    horizontalAlignment: page.valueAlign
                    verticalAlignment: TextInput.AlignVCenter
                    background: null
                    inputMethodHints: Qt.ImhDigitsOnly | Qt.ImhNoPredictiveText
                    EnterKey.type: Qt.EnterKeyDone
                    onTextEdited: editor.editTarget(text)
                    onAccepted: page.forceActiveFocus()
                    onActiveFocusChanged: activeFocus ? editor.pickerCancel() : editor.targetEditingEnded()
                }
            }
            Rectangle { width: parent.width; height: 1; color: ToolsColors.borderTheme }
            Item {
                objectName: "tasbihTypeRow"
                width: parent.width
                height: 58
                Row {
                    anchors.fill: parent
                    spacing: 5
                    leftPadding: 15
                    rightPadding: 15
                    Text {
                        width: Math.max(100, implicitWidth)
                        height: parent.height
                        text: L10n.tr("tasbih_type")
                        font: AppFont.medium(18)
                        color: "black"
                        verticalAlignment: Text.AlignVCenter
                    }
                    Text {
                        objectName: "tasbihTypeLabel"
                        width: parent.width - 150
                        height: parent.height
                        text: editor.typeLabel
                        font: AppFont.semiBold(18)
                        color: page.theme
                        horizontalAlignment: page.valueAlign
                        verticalAlignment: Text.AlignVCenter
                        elide: Text.ElideRight
                    }
                }
                Accessible.role: Accessible.ComboBox
                Accessible.name: editor.typeLabel
                Accessible.onPressAction: { page.forceActiveFocus(); editor.openPicker() }
                MouseArea {
                    anchors.fill: parent
                    onClicked: { page.forceActiveFocus(); editor.openPicker() }
                }
            }
        }
    }

    Rectangle {
        objectName: "tasbihTypePicker"
        visible: editor.pickerShown
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 210
        color: "white"

        ThemeToolbar {
            id: pickerBar
            width: parent.width
            leftTitle: L10n.tr("cancel")
            rightTitle: L10n.tr("done")
            onLeftTapped: editor.pickerCancel()
            onRightTapped: editor.pickerDone()
        }

        Loader {
            // A fresh wheel for every opening: it goes when the panel closes.
            anchors.top: pickerBar.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            active: editor.pickerShown
            sourceComponent: Tumbler {
                objectName: "tasbihTypeWheel"
                model: editor.typeLabels
                currentIndex: editor.pickerStartRow
                visibleItemCount: 5
                delegate: Text {
                    required property string modelData
                    required property int index
                    text: modelData
                    font: AppFont.system(21)
                    color: "black"
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    opacity: 1.0 - Math.abs(Tumbler.displacement) / 3
                }
                onMovingChanged: if (!moving) editor.pickerScrolled(currentIndex)
            }
        }
    }
}
