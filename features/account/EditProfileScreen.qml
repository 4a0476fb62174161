import QtQuick
import Sumavel

// Edits the full name, the user name and the photo.
AppScaffold {
    id: page
    objectName: "editProfileScreen"

    EditProfileState {
        id: edit
        screen: page
    }

    title: L10n.tr("edit_profile")

    // Made the first time the user chooses from the library, then kept.
    Loader {
        id: library
        active: false
        source: "PhotoLibraryDialog.qml"
        function open() {
            if (item)
                item.open()
            else
                active = true
        }
        onLoaded: item.open()
        Connections {
            target: library.item
            function onAccepted() { edit.photoPicked(library.item.selectedFile) }
        }
    }

    component Field: Column {
        id: field
        property string label
        property alias text: input.text
        property string placeholder
        property color ink: "black"
        property bool readOnly: false
        readonly property alias input: input
        width: parent ? parent.width : 300
        spacing: 6
        Text {
            width: parent.width
            text: field.label
            font: AppFont.medium(14)
            color: "#FF3C3C43"
            horizontalAlignment: Text.AlignLeft
        }
        Rectangle {
            width: parent.width
            height: 46
            radius: 12
            color: Qt.rgba(Prefs.themeColor.r, Prefs.themeColor.g, Prefs.themeColor.b, 0.05)
            TextInput {
                id: input
                objectName: field.objectName + "Input"
                anchors.fill: parent
                anchors.leftMargin: 14
                anchors.rightMargin: 14
                verticalAlignment: TextInput.AlignVCenter
                horizontalAlignment: TextInput.AlignLeft
                font: AppFont.regular(16)
                color: field.ink
                clip: true
                readOnly: field.readOnly
                enabled: !field.readOnly
                activeFocusOnPress: !field.readOnly
                activeFocusOnTab: !field.readOnly
                Accessible.role: Accessible.EditableText
                Accessible.name: field.label
                Text {
                    anchors.fill: parent
                    verticalAlignment: Text.AlignVCenter
                    horizontalAlignment: input.horizontalAlignment
                    visible: input.text.length === 0
                    text: field.placeholder
                    font: input.font
                    color: "#FF6E6E73"
                }
            }
        }
    }

    AccountFormBody {
        spacing: 16
        Item {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 100
            height: 100
            ProfilePhoto {
                objectName: "editProfilePhoto"
                url: edit.pickedPhotoUrl.toString().length > 0 ? edit.pickedPhotoUrl.toString() : edit.photoUrl
            }
            Rectangle {
                objectName: "editProfileCamera"
                x: 100 - 32; y: 100 - 32
                width: 32; height: 32; radius: 16
                color: "white"
                AppImage { anchors.centerIn: parent; name: "camera_icon"; width: 32; height: 32; color: Prefs.themeInk }
                MouseArea {
                    id: cameraTouch
                    Accessible.role: Accessible.Button
                    Accessible.name: L10n.tr("Change Profile Photo")
                    Accessible.onPressAction: cameraTouch.clicked(null)
                    anchors.fill: parent
                    onClicked: Sheets.showActionSheet(page, [edit.hasCamera ? [L10n.tr("Take Photo"), () => library.open()] : null, [L10n.tr("Choose from Library"), () => library.open()]], { title: L10n.tr("Change Profile Photo"), message: L10n.tr("Choose a source"), cancel: L10n.tr("Cancel") })
                }
            }
        }
        Field {
            objectName: "editFullName"
            label: L10n.tr("full_name")
            placeholder: "Enter Full Name"
            text: edit.fullName
            onTextChanged: edit.fullName = text
        }
        Field {
            objectName: "editUserName"
            label: L10n.tr("user_name")
            placeholder: "Enter Username"
            ink: "#FF3A3A3C"
            text: edit.userName
            onTextChanged: edit.userName = text
        }
        Field {
            objectName: "editEmail"
            label: L10n.tr("email_address")
            placeholder: "Enter Email"
            ink: "#FF6C6C70"
            readOnly: true
            text: edit.email
        }
        AccountPrimaryButton {
            objectName: "editSave"
            title: L10n.tr("save_changes")
            cornerRadius: 10
            onClicked: edit.save()
        }
    }

    Component.onCompleted: edit.start()
}
