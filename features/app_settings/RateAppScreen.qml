import QtQuick
import QtQuick.Controls
import Sumavel

// The rating page: a header picture, the title and description above a row
// of five stars (or, after a low rating, a feedback field), "Submit" and
// "Maybe Later" at the bottom.
Rectangle {
    id: page
    objectName: "rateAppScreen"
    color: "white"

    RateAppState {
        id: rating
        screen: page
        feedbackText: feedbackField.text
    }

    Item {
        id: safe
        anchors.fill: parent
        anchors.topMargin: ScreenInsets.top
        anchors.bottomMargin: ScreenInsets.bottom

        Column {
            id: texts
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 24
            anchors.rightMargin: 24
            anchors.bottom: stars.top
            anchors.bottomMargin: 24
            spacing: 12
            AppImage {
                objectName: "rateHeader"
                anchors.horizontalCenter: parent.horizontalCenter
                width: parent.width
                height: 180
                name: rating.feedbackMode ? "feedback_header" : "ratingHeader"
            }
            Text {
                objectName: "rateTitle"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                // One line; a long translation shrinks to fit it whole.
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 12
                maximumLineCount: 1
                text: L10n.tr(rating.feedbackMode ? "feedback" : "rate_app_title")
                font: AppFont.system(24, { weight: 700 })
                color: "black"
            }
            Text {
                objectName: "rateDescription"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: L10n.tr(rating.feedbackMode ? "feedback_description" : "rate_app_description")
                font: AppFont.system(16)
                color: "#FF6D6D72"
            }
        }

        Item {
            id: stars
            objectName: "rateStars"
            anchors.horizontalCenter: parent.horizontalCenter
            y: parent.height / 2 + 75
            width: rating.feedbackMode ? parent.width - 48 : 245
            height: rating.feedbackMode ? 150 : 50
            LayoutMirroring.enabled: false
            LayoutMirroring.childrenInherit: true

            Row {
                visible: !rating.feedbackMode
                anchors.verticalCenter: parent.verticalCenter
                spacing: 15
                Repeater {
                    model: 5
                    delegate: AppImage {
                        required property int index
                        objectName: "rateStar" + index
                        width: 37
                        height: 37
                        name: index < rating.rating ? "start_filll" : "star_empty"
                    }
                }
            }
            MouseArea {
                objectName: "rateStarsTouch"
                Accessible.role: Accessible.Slider
                Accessible.name: L10n.tr("rate_this_app")
                Accessible.description: rating.rating + " / 5"
                Accessible.onIncreaseAction: rating.stepRating(1)
                Accessible.onDecreaseAction: rating.stepRating(-1)
                anchors.fill: parent
                enabled: !rating.feedbackMode
                onPressed: (mouse) => rating.setRatingAt(mouse.x)
                onPositionChanged: (mouse) => rating.setRatingAt(mouse.x)
            }
            Rectangle {
                visible: rating.feedbackMode
                anchors.fill: parent
                radius: 10
                color: "#FFF2F2F7"
                ScrollView {
                    anchors.fill: parent
                    anchors.margins: 8
                    TextArea {
                        id: feedbackField
                        objectName: "feedbackField"
                        wrapMode: TextEdit.Wrap
                        font: AppFont.system(16)
                        color: "black"
                        background: null
                    }
                }
            }
        }

        Column {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 24
            anchors.rightMargin: 24
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 16
            spacing: 8
            Rectangle {
                objectName: "rateSubmit"
                width: parent.width
                height: 50
                radius: 12
                color: AppColors.readable(rating.buttonColor, "white") // white reads on it
                Text {
                    anchors.centerIn: parent
                    text: L10n.tr("btn_submit")
                    font: AppFont.system(17, { weight: 600 })
                    color: "white"
                }
                Accessible.role: Accessible.Button
                Accessible.name: L10n.tr("btn_submit")
                Accessible.onPressAction: rating.submit()
                MouseArea { anchors.fill: parent; onClicked: rating.submit() }
            }
            Item {
                objectName: "rateMaybeLater"
                width: parent.width
                height: 44
                Text {
                    anchors.centerIn: parent
                    text: L10n.tr("maybe_later")
                    font: AppFont.system(16)
                    color: "#FF6D6D72"
                }
                Accessible.role: Accessible.Button
                Accessible.name: L10n.tr("maybe_later")
                Accessible.onPressAction: rating.maybeLater()
                MouseArea { anchors.fill: parent; onClicked: rating.maybeLater() }
            }
        }
    }

    Component.onCompleted: rating.open()
}
