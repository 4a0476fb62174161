import QtQuick
import Sumavel

// The assistant's start page: groups of suggested questions, the question
// box and its send button, the history button. Always left to right; only
// the box's text follows the language. Everything it does is in
// QuranAIScreenState.
Rectangle {
    id: page
    objectName: "quranAIScreen"
    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: true
    color: QColors.quranAIBG

    readonly property color theme: Prefs.themeInk
    readonly property bool keyboardUp: Qt.inputMethod.visible && field.activeFocus

    QuranAIScreenState {
        id: aiState
        screen: page
        onReleaseFocus: field.focus = false
    }

    Component.onCompleted: aiState.start()

    QuranAINavigationView {
        id: bar
        y: ScreenInsets.top
        width: parent.width
        title: "Quran AI"
        showHistory: true
        onBack: aiState.back()
        onHistory: aiState.openHistory()
    }

    ListView {
        id: suggestions
        objectName: "quranAISuggestions"
        anchors.top: bar.bottom
        anchors.bottom: box.top
        anchors.bottomMargin: 5
        width: parent.width
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: aiState.groups

        delegate: Column {
            id: group
            required property int index
            required property string title
            required property var items
            width: suggestions.width

            Item {
                width: parent.width
                height: 75
                Item {
                    y: 15
                    width: parent.width
                    height: 45
                    // Square at the start, rounded (radius 20) at the end.
                    Rectangle {
                        width: parent.width - 20
                        height: parent.height
                        color: page.theme
                    }
                    Rectangle {
                        anchors.right: parent.right
                        width: 40
                        height: parent.height
                        radius: 20
                        color: page.theme
                    }
                    Text {
                        objectName: "quranAIGroupTitle"
                        x: 10
                        width: parent.width - 30
                        height: parent.height
                        verticalAlignment: Text.AlignVCenter
                        horizontalAlignment: L10n.isRTL ? Text.AlignRight : Text.AlignLeft // this page is not mirrored
                        text: group.title
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font: AppFont.bold(18)
                        color: "white"
                    }
                }
            }

            Rectangle {
                visible: group.items.length > 0
                x: 20
                width: parent.width - 40
                height: questions.height
                radius: 10
                clip: true
                color: AppColors.named("lightBackgroundColor")
                Column {
                    id: questions
                    width: parent.width
                    Repeater {
                        model: group.items
                        Item {
                            required property string modelData
                            objectName: "quranAIQuestionCell"
                            width: questions.width
                            height: 75
                            Rectangle {
                                anchors.fill: parent
                                anchors.leftMargin: 30
                                anchors.rightMargin: 30
                                anchors.topMargin: 10
                                anchors.bottomMargin: 10
                                radius: 10
                                color: QColors.withAlpha(page.theme, 0.05)
                                border.color: QColors.withAlpha(page.theme, 0.5)
                                Text {
                                    objectName: "quranAIQuestionText"
                                    anchors.fill: parent
                                    // Room for two whole lines of the 55-point box.
                                    anchors.leftMargin: 6; anchors.rightMargin: 6
                                    anchors.topMargin: 2; anchors.bottomMargin: 2
                                    horizontalAlignment: Text.AlignHCenter
                                    verticalAlignment: Text.AlignVCenter
                                    text: modelData
                                    textFormat: Text.PlainText
                                    wrapMode: Text.WordWrap
                                    maximumLineCount: 2
                                    elide: Text.ElideRight
                                    font: AppFont.medium(16)
                                    color: "black"
                                }
                            }
                            Accessible.role: Accessible.Button
                            Accessible.name: modelData
                            Accessible.onPressAction: aiState.didSelect(modelData)
                            MouseArea { anchors.fill: parent; onClicked: aiState.didSelect(modelData) }
                        }
                    }
                }
            }
            Item { width: 1; height: 1 }
        }
    }

    // What kept the question from being sent, over the suggestions.
    RetryPanel {
        objectName: "quranAIRetry"
        anchors.top: bar.bottom
        anchors.bottom: box.top
        width: parent.width
        visible: aiState.failure !== ""
        color: QColors.quranAIBG
        message: aiState.failure
        onRetry: aiState.retry()
    }

    Rectangle {
        id: box
        anchors.bottom: filler.top
        width: parent.width
        height: 65
        radius: 30
        color: QColors.quranAIBG

        Rectangle {
            id: pill
            x: 20
            y: 5
            width: parent.width - 40 - 45
            height: 55
            radius: 27.5
            color: QColors.withAlpha(page.theme, 0.05)

            Text {
                objectName: "quranAIQuestionLabel"
                anchors.fill: parent
                anchors.leftMargin: 20
                anchors.rightMargin: 20
                verticalAlignment: Text.AlignVCenter
                horizontalAlignment: aiState.rightAligned ? Text.AlignRight : Text.AlignLeft
                visible: field.text.length === 0
                text: aiState.labelText.length > 0 ? aiState.labelText : aiState.placeholder
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font: AppFont.regular(15)
                color: aiState.labelText.length > 0 ? AppColors.named("AIBottomViewColor") : "#FF6C6C70"
            }

            TextEdit {
                id: field
                objectName: "quranAIQuestionField"
                activeFocusOnTab: true
                Accessible.role: Accessible.EditableText
                Accessible.name: aiState.placeholder
                anchors.fill: parent
                anchors.leftMargin: 20
                anchors.rightMargin: 20
                topPadding: Math.max(0, (height - contentHeight) / 2)
                horizontalAlignment: aiState.rightAligned ? Text.AlignRight : Text.AlignLeft
                wrapMode: TextEdit.Wrap
                textFormat: TextEdit.PlainText
                font: AppFont.system(14)
                color: "black"
                cursorDelegate: Rectangle { width: 2; color: page.theme }
                inputMethodHints: Qt.ImhNone
                text: aiState.question
                onTextChanged: aiState.question = text
                onActiveFocusChanged: aiState.focusChanged(activeFocus)
            }
        }

        Item {
            x: parent.width - 20 - 40
            y: 12.5
            width: 40
            height: 40
            QuranAISystemButton {
                objectName: "quranAISendButton"
                anchors.fill: parent
                visible: !aiState.sending
                onClicked: aiState.sendClicked()
                label: L10n.tr("Send")
                AppImage { name: "icon-send"; width: 40; height: 40; color: page.theme }
            }
            QuranAIActivityIndicator {
                anchors.centerIn: parent
                visible: !aiState.ready
            }
        }
    }

    Item {
        id: filler
        anchors.bottom: parent.bottom
        width: parent.width
        height: ScreenInsets.bottom + (page.keyboardUp
                 ? Qt.inputMethod.keyboardRectangle.height + 44 - (Device.isPad(Qt.size(page.width, page.height)) ? 0 : 30)
                 : 0)
    }

    QuranAIKeyboardToolbar {
        visible: page.keyboardUp
        width: parent.width
        y: page.height - Qt.inputMethod.keyboardRectangle.height - height
        onDone: field.focus = false
    }
}
