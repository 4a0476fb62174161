import QtQuick
import Sumavel

// The assistant's chat room: the conversation as bubbles (questions on the
// right, answers typed out on the left with copy and share), the question
// field and its send button. Always left to right. Everything it does is in
// ChatRoomState.
Rectangle {
    id: page
    objectName: "chatRoomScreen"
    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: true
    color: QColors.quranAIBG

    property var routeArgs
    readonly property color theme: Prefs.themeInk
    readonly property bool pad: Device.isPad(Qt.size(width, height))
    readonly property bool keyboardUp: Qt.inputMethod.visible && field.activeFocus

    ChatRoomState {
        id: chat
        screen: page
        routeArgs: page.routeArgs
        onScrollToEnd: (animated) => animated ? scroller.restart() : list.positionViewAtEnd()
        onHideKeyboard: field.focus = false
        onFieldTextChanged: if (field.text !== chat.fieldText) field.text = chat.fieldText
    }

    // Animated scroll to the end, after the next frame.
    NumberAnimation {
        id: scrollAnimation
        target: list
        property: "contentY"
        duration: 300
        easing.type: Easing.InOutQuad
    }
    Timer {
        id: scroller
        interval: 0
        onTriggered: {
            const end = Math.max(list.originY, list.originY + list.contentHeight - list.height)
            scrollAnimation.stop()
            scrollAnimation.to = end
            scrollAnimation.start()
        }
    }

    Component.onCompleted: Qt.callLater(chat.start)

    QuranAINavigationView {
        id: bar
        y: ScreenInsets.top
        width: parent.width
        title: "Quran AI"
        showHistory: chat.showsHistoryButton
        onBack: chat.back()
        onHistory: chat.openHistory()
    }

    Rectangle {
        anchors.top: bar.bottom
        anchors.bottom: inputBar.top
        width: parent.width
        color: QColors.lightBackground

        ListView {
            id: list
            objectName: "chatRows"
            anchors.fill: parent
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            interactive: !chat.typing
            model: chat.rows
            delegate: Item {
                id: row
                required property int rowIndex
                required property bool isUser
                required property string rowText
                required property string shownText
                required property int animationKey
                required property string rowKey
                width: list.width
                height: cell.item ? cell.item.height : 0
                enabled: !chat.typing

                Loader {
                    id: cell
                    width: row.width
                    sourceComponent: row.isUser ? senderCell : receiverCell
                }
                Component {
                id: senderCell
                Item {
                    objectName: "chatSenderCell"
                    readonly property real iconSize: page.pad ? 65 : 45
                    width: row.width
                    height: Math.max(35, question.implicitHeight) + 50
                    AppImage {
                        x: 10
                        y: 20
                        width: parent.width - 10 - (parent.iconSize + 15)
                        height: parent.height - 30
                        fit: TintedImage.Fill
                        name: (Prefs.isDefaultTheme ? "QuestionBG" : "BoldQuestionBG") + (page.pad ? "Ipad" : "")
                        color: Prefs.isDefaultTheme ? undefined : page.theme
                    }
                    AppImage {
                        x: parent.width - parent.iconSize - 5
                        y: 5
                        width: parent.iconSize
                        height: parent.iconSize
                        name: (Prefs.isDefaultTheme ? "Icon-user" : "BoldIcon-user") + (page.pad ? "Ipad" : "")
                        color: Prefs.isDefaultTheme ? undefined : page.theme
                    }
                    Text {
                        id: question
                        objectName: "chatQuestionText"
                        x: 35
                        y: 30
                        width: parent.width - 35 - (parent.iconSize + 40)
                        text: row.shownText
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font: AppFont.regular(18)
                        color: "black"
                    }
                }
                }

                Component {
                id: receiverCell
                Item {
                    id: receiver
                    objectName: "chatReceiverCell"
                    width: row.width
                    height: bubble.height + 20

                    TypewriterState {
                        id: typewriter
                        room: chat
                        text: row.shownText
                        animationKey: row.animationKey
                    }

                    Rectangle {
                        x: 10
                        y: 10
                        width: 45
                        height: 45
                        radius: 22.5
                        color: "white"
                        AppImage { anchors.centerIn: parent; name: "icon-chat-white"; width: 40; height: 40; color: page.theme }
                    }
                    AppImage {
                        x: 60
                        y: 10
                        width: 11
                        height: 25
                        name: "bubbleEdge"
                        color: page.theme
                    }
                    Rectangle {
                        id: bubble
                        x: 71
                        y: 10
                        width: parent.width - 71 - 15
                        height: Math.max(70, answer.implicitHeight + 20) + 40
                        radius: 15
                        color: page.theme
                        Rectangle { width: 15; height: 15; color: page.theme } // the corner at the tail

                        TextEdit {
                            id: answer
                            objectName: "chatAnswerText"
                            x: 12
                            y: 10
                            width: parent.width - 24
                            readOnly: true
                            selectByMouse: true
                            textFormat: TextEdit.PlainText
                            wrapMode: TextEdit.Wrap
                            text: typewriter.shownText
                            font: AppFont.regular(16)
                            color: "white"
                        }

                        Row {
                            anchors.bottom: parent.bottom
                            anchors.horizontalCenter: parent.horizontalCenter
                            height: 40
                            QuranAISystemButton {
                                objectName: "chatCopyButton"
                                width: 150
                                height: 40
                                onClicked: chat.copy(row.rowIndex)
                                label: L10n.tr("Copy")
                                Row {
                                    anchors.centerIn: parent
                                    spacing: 6
                                    AppImage { name: "Icon-copy"; width: 16; height: 16; color: "white"; anchors.verticalCenter: parent.verticalCenter }
                                    Text { text: "Copy"; font: AppFont.regular(12); color: "white"; anchors.verticalCenter: parent.verticalCenter }
                                }
                            }
                            QuranAISystemButton {
                                objectName: "chatShareButton"
                                width: 150
                                height: 40
                                onClicked: chat.share(row.rowIndex)
                                label: L10n.tr("Share")
                                Row {
                                    anchors.centerIn: parent
                                    spacing: 6
                                    AppImage { name: "Icon-share"; width: 16; height: 16; color: "white"; anchors.verticalCenter: parent.verticalCenter }
                                    Text { text: "Share"; font: AppFont.regular(12); color: "white"; anchors.verticalCenter: parent.verticalCenter }
                                }
                            }
                        }
                    }
                }
            }
            }
        }
    }

    // What kept the message from being sent or answered, over the conversation.
    RetryPanel {
        objectName: "chatRoomRetry"
        anchors.top: bar.bottom
        anchors.bottom: inputBar.top
        width: parent.width
        visible: chat.failure !== ""
        color: QColors.lightBackground
        message: chat.failure
        onRetry: chat.retry()
    }

    Rectangle {
        id: inputBar
        anchors.bottom: filler.top
        width: parent.width
        height: 60
        color: QColors.quranAIBG

        Rectangle {
            x: 15
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 15 - 60
            height: 44
            radius: 22
            color: QColors.withAlpha(page.theme, 0.05)
            TextInput {
                id: field
                objectName: "chatQuestionField"
                horizontalAlignment: L10n.isRTL ? Text.AlignRight : Text.AlignLeft // this page is not mirrored
                activeFocusOnTab: true
                Accessible.role: Accessible.EditableText
                Accessible.name: "What would you like to ask?"
                anchors.fill: parent
                anchors.leftMargin: 16
                anchors.rightMargin: 16
                verticalAlignment: TextInput.AlignVCenter
                enabled: !chat.typing && !chat.fieldLocked
                clip: true
                font: AppFont.regular(15)
                color: "black"
                onTextEdited: {
                    chat.fieldText = text
                    if (text !== chat.fieldText) text = chat.fieldText
                }
                onAccepted: focus = false
                Text {
                    anchors.fill: parent
                    verticalAlignment: Text.AlignVCenter
                    horizontalAlignment: field.horizontalAlignment
                    visible: field.text.length === 0
                    text: "What would you like to ask?"
                    font: AppFont.regular(15)
                    color: "#FF6C6C70"
                }
            }
        }

        Item {
            x: parent.width - 52
            anchors.verticalCenter: parent.verticalCenter
            width: 40
            height: 40
            QuranAISystemButton {
                objectName: "chatSendButton"
                anchors.fill: parent
                visible: !chat.waiting
                enabled: !chat.typing
                opacity: chat.typing ? 0.4 : 1
                onClicked: chat.send()
                label: L10n.tr("Send")
                AppImage { name: "icon-send"; width: 40; height: 40; color: page.theme }
            }
            QuranAIActivityIndicator { anchors.centerIn: parent; visible: chat.waiting }
        }
    }

    Item {
        id: filler
        anchors.bottom: parent.bottom
        width: parent.width
        height: ScreenInsets.bottom + (page.keyboardUp
                 ? Qt.inputMethod.keyboardRectangle.height + 44 - (page.pad ? 0 : 30) : 0)
        onHeightChanged: if (page.keyboardUp) scroller.restart()
    }

    QuranAIKeyboardToolbar {
        visible: page.keyboardUp
        width: parent.width
        y: page.height - Qt.inputMethod.keyboardRectangle.height - height
        label: "What would you like to ask?"
        onDone: field.focus = false
    }
}
