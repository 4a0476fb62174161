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
}
