import QtQuick
import QtQuick.Controls
import Sumavel

// The root application. The whole screen tree is rebuilt whenever the key
// (language and theme colour) changes, and then starts on the home shell.
Item {
    id: root
    objectName: "sumavelApp"

    // Right-to-left languages mirror the whole layout.
    readonly property bool mirrored: AppRoot.isRTL
    LayoutMirroring.enabled: mirrored
    LayoutMirroring.childrenInherit: true

    Rectangle {
        anchors.fill: parent
        color: "white"
    }

    Repeater {
        model: [AppRoot.rootKey]
        delegate: Item {
            objectName: "rootTree"
            width: root.width
            height: root.height

            // The root navigator: the splash, intro or home shell, and the
            // pages opened over the tabs.
            StackView {
                id: rootStack
                objectName: "rootNavigator"
                anchors.fill: parent
                function replaceAll(source, properties) { return rootStack.replace(null, source, properties, StackView.Immediate) }
                Component.onCompleted: rootStack.push(AppRoot.homePage.source, AppRoot.homePage.properties, StackView.Immediate)
            }
            // Presented pages, sheets and alerts.
            Item {
                id: overlay
                objectName: "overlay"
                anchors.fill: parent
            }
            Component.onCompleted: {
                Navigator.rootStack = rootStack
                Navigator.overlay = overlay
                AppRoutes.attachRoot(rootStack)
            }
        }
    }

    // The keyboard, for the whole window: Back closes the top sheet or
    // dialog, else goes back from the page on top (Backspace only outside
    // text fields, which keep it for editing); Return confirms a dialog
    // (a text field takes it first, for its form).
    Shortcut {
        sequences: ["Escape", "Alt+Left"]
        context: Qt.WindowShortcut
        onActivated: Navigator.goBack()
    }
    Shortcut {
        sequence: "Backspace"
        context: Qt.WindowShortcut
        enabled: !root.editing(root.Window.activeFocusItem)
        onActivated: Navigator.goBack()
    }
    Shortcut {
        sequences: ["Return", "Enter"]
        context: Qt.WindowShortcut
        enabled: !root.editing(root.Window.activeFocusItem)
        onActivated: Navigator.confirm()
    }
    function editing(item) {
        return item !== null && item !== undefined && item.cursorPosition !== undefined && item.readOnly !== true
    }

    // Tab and Shift+Tab through the controls, Space and Return on them,
    // Delete on a list's row, and the ring around the focused control.
    KeyboardNavigation { id: keyboard; target: root }
    FocusRing { navigation: keyboard; parent: root.Window.contentItem }

    // No scroll view of the application bounces past its ends.
    NoBounceScrollBehavior { target: root }

    // Every text of the window (the account alerts lie above the root)
    // reaches a screen reader.
    ReadableTexts { target: root.Window.contentItem }

    // Desktop notifications delivered while the application runs.
    NotificationBanner {}

    // While changes cannot be stored (a full disk), one notice over every
    // page, above the tab bar: the changes stay shown (they live in memory)
    // and are saved again by the store's own retries or by Try Again. It
    // goes once a save succeeds. Made only while shown, so that its texts
    // load no font before the first frame.
    Loader {
        objectName: "saveFailedNoticeLoader"
        active: Prefs.saveFailing
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 58
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(parent.width - 16, 420)
        z: 999
        sourceComponent: Rectangle {
            objectName: "saveFailedNotice"
            width: parent ? parent.width : 0
            height: noticeRow.implicitHeight + 24
            radius: 14
            color: "#F2FFFFFF"
            border.color: "#C62828"
            border.width: 1
            Accessible.role: Accessible.AlertMessage
            Accessible.name: noticeText.text

            // The page below gets no touch through the notice.
            MouseArea { anchors.fill: parent }

            Row {
                id: noticeRow
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                anchors.margins: 14
                spacing: 12

                Text {
                    id: noticeText
                    objectName: "saveFailedNoticeText"
                    width: parent.width - retry.width - parent.spacing
                    anchors.verticalCenter: parent.verticalCenter
                    text: L10n.tr("changes_not_saved_notice")
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: AppFont.medium(13)
                    color: "black"
                }
                Rectangle {
                    id: retry
                    objectName: "saveFailedRetryButton"
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(retryLabel.implicitWidth + 24, 130)
                    height: 34
                    radius: 17
                    color: Prefs.themeColor

                    Text {
                        id: retryLabel
                        anchors.centerIn: parent
                        width: Math.min(implicitWidth, parent.width - 16)
                        text: L10n.tr("Try Again")
                        elide: Text.ElideRight
                        font: AppFont.bold(13)
                        color: "white"
                    }
                    Accessible.role: Accessible.Button
                    Accessible.name: retryLabel.text
                    Accessible.onPressAction: Prefs.retrySave()
                    MouseArea { anchors.fill: parent; onClicked: Prefs.retrySave() }
                }
            }
        }
    }
}
