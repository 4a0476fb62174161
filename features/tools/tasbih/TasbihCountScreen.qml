import QtQuick
import QtQuick.Controls
import Sumavel

// The counter page: the card with the title, the count, the round and the
// target above the string of beads. Counting, the store writes and the
// editor come from TasbihCountState and TasbihCounterState.
AppScaffold {
    id: page
    objectName: "tasbihCountScreen"

    property var routeArgs
    readonly property color theme: Prefs.themeInk
    readonly property var counterState: beads.state
    readonly property real cardHeight: counterState.cardHeight
    readonly property var sizes: counterState.card
    readonly property bool pad: counterState.sizeClass !== 0

    TasbihCountState {
        id: countState
        screen: page
        routeArgs: page.routeArgs
        counter: beads.state
    }

    title: L10n.tr("tasbih")
    onBack: Navigator.closeScreen(page)
    Component.onCompleted: countState.start()
    // The keyboard starts on the beads (Space counts), and comes back to them.
    StackView.onActivated: beads.forceActiveFocus()

    Item {
        id: area
        anchors.fill: parent
        LayoutMirroring.enabled: false
        LayoutMirroring.childrenInherit: true

        AppImage {
            objectName: "tasbihCountBackground"
            y: page.cardHeight + 40 - 100
            width: parent.width
            height: Math.max(0, parent.height - y)
            fit: TintedImage.Cover
            name: page.pad ? "Count_bg_ipad" : "Count_bg"
            color: Qt.rgba(page.theme.r, page.theme.g, page.theme.b, 0.5)
        }

        TasbihCounter {
            id: beads
            objectName: "tasbihCounter"
            // A counter deleted elsewhere counts no more.
            enabled: !countState.gone
            anchors.fill: parent
            topInset: ScreenInsets.top + 44
            screenSize: Qt.size(Window.width, Window.height)
            // The keyboard counts with Space; a screen reader presses it.
            focus: true
            activeFocusOnTab: true
            Keys.onSpacePressed: beads.state.countOne()
            Accessible.role: Accessible.Button
            Accessible.name: page.counterState.title + ", " + page.counterState.countText
            Accessible.onPressAction: beads.state.countOne()
        }

        SoftShadow {
            anchors.fill: card
            anchors.topMargin: 4
            anchors.bottomMargin: -4
            cornerRadius: 15
            blurRadius: 8
            color: "#1A000000"
        }

        Rectangle {
            id: card
            objectName: "tasbihCard"
            width: 0.85 * parent.width
            height: page.cardHeight
            x: (parent.width - width) / 2
            y: 40
            radius: 15
            color: AppColors.background

            readonly property real g: page.sizes.margin
            readonly property real e: page.sizes.buttonInset
            readonly property real b: page.sizes.buttonSize

            Rectangle {
                anchors.fill: parent
                radius: 15
                color: ToolsColors.lightTheme
                border.width: 1
                border.color: ToolsColors.borderTheme
            }

            Text {
                id: titleText
                objectName: "tasbihCountTitle"
                horizontalAlignment: L10n.isRTL ? Text.AlignRight : Text.AlignLeft // this page is not mirrored
                x: card.g
                y: card.g
                width: card.width - card.g - card.b - card.e - 5
                // Taller where its type needs more (the tablet's title ratio).
                height: Math.max(card.height * 0.160714, implicitHeight)
                text: page.counterState.title
                font: AppFont.bold(Math.max(1, card.height * page.sizes.titleRatio))
                color: page.theme
                elide: Text.ElideRight
                verticalAlignment: Text.AlignVCenter
            }

            ToolsCardButton {
                objectName: "tasbihEditButton"
                x: card.width - card.e - width
                y: titleText.y + (titleText.height - height) / 2
                size: card.b
                image: page.pad ? "icon_edit_ipad" : "icon_edit 1"
                enabled: !countState.gone
                onTapped: countState.edit()
                label: L10n.tr("Edit")
            }

            Text {
                objectName: "tasbihCountValue"
                horizontalAlignment: L10n.isRTL ? Text.AlignRight : Text.AlignLeft // this page is not mirrored
                x: card.g
                anchors.verticalCenter: parent.verticalCenter
                // Centred in the card, between the title and the bottom line:
                // where they leave less room than its type needs, it shrinks.
                height: 2 * Math.max(0, Math.min(card.height / 2 - titleText.y - titleText.height,
                                                 bottomLine.y - card.height / 2))
                verticalAlignment: Text.AlignVCenter
                fontSizeMode: Text.VerticalFit
                minimumPixelSize: page.pad ? 12 : 11
                text: page.counterState.countText
                font: AppFont.bold(Math.max(1, card.height * page.sizes.countRatio))
                color: page.theme
            }

            Row {
                id: bottomLine
                x: card.g
                y: card.height - card.g - height
                width: card.width - card.g - card.b - card.e
                height: card.height * 0.107143
                spacing: 40
                Text {
                    id: roundText
                    objectName: "tasbihCountRound"
                    height: parent.height
                    text: page.counterState.roundText
                    font: AppFont.regular(Math.max(1, card.height * page.sizes.lineRatio))
                    color: page.theme
                    verticalAlignment: Text.AlignVCenter
                }
                Text {
                    objectName: "tasbihCountTarget"
                    horizontalAlignment: L10n.isRTL ? Text.AlignRight : Text.AlignLeft // this page is not mirrored
                    width: Math.max(0, bottomLine.width - roundText.width - 40)
                    height: parent.height
                    text: page.counterState.targetText
                    font: AppFont.regular(Math.max(1, card.height * page.sizes.lineRatio))
                    color: page.theme
                    elide: Text.ElideRight
                    verticalAlignment: Text.AlignVCenter
                }
            }

            ToolsCardButton {
                objectName: "tasbihResetButton"
                x: card.width - card.e - width
                y: bottomLine.y + (bottomLine.height - height) / 2
                size: card.b
                image: page.pad ? "icon_reset_ipad" : "icon_reset 1"
                enabled: !countState.gone
                onTapped: page.counterState.resetTapped()
                label: L10n.tr("reset")
            }
        }

        Rectangle {
            objectName: "tasbihGoneNote"
            visible: countState.gone
            x: card.x
            y: card.y + card.height + 24
            width: card.width
            height: goneText.implicitHeight + 24
            radius: 12
            color: AppColors.background
            Text {
                id: goneText
                anchors.centerIn: parent
                width: parent.width - 24
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: L10n.tr("tasbih_deleted_elsewhere")
                font: AppFont.regular(16)
                color: page.theme
            }
        }
    }
}
