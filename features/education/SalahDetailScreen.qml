import QtQuick
import QtQuick.Controls
import Sumavel

// The steps of one unit of rakaat as a horizontal pager: per page the step
// title, its picture on a card and the instructions with their fixed
// phrases in the medium weight.
AppScaffold {
    id: page
    objectName: "salahDetailScreen"

    property var routeArgs
    readonly property color theme: Prefs.themeInk

    SalahDetailState {
        id: detail
        args: page.routeArgs
    }

    Component.onCompleted: detail.opened()

    title: detail.title
    backgroundColor: AppColors.background

    ListView {
        id: pager
        objectName: "salahPager"
        anchors.fill: parent
        LayoutMirroring.enabled: false
        LayoutMirroring.childrenInherit: true
        layoutDirection: Qt.LeftToRight
        orientation: ListView.Horizontal
        snapMode: ListView.SnapOneItem
        highlightRangeMode: ListView.StrictlyEnforceRange
        boundsBehavior: Flickable.StopAtBounds
        cacheBuffer: 0
        clip: true
        model: detail.steps

        delegate: Flickable {
            id: stepPage
            required property int index
            required property string title
            required property string image
            required property string styled
            objectName: "salahPage_" + index
            width: pager.width
            height: pager.height
            contentWidth: width
            contentHeight: content.height
            flickableDirection: Flickable.VerticalFlick
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            Column {
                id: content
                width: stepPage.width
                topPadding: 20

                Item {
                    width: parent.width
                    height: 90
                    UIKitText {
                        objectName: "salahStepTitle"
                        x: 10
                        width: parent.width - 20
                        anchors.verticalCenter: parent.verticalCenter
                        text: stepPage.title
                        font: AppFont.medium(18)
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.WordWrap
                    }
                }

                Item {
                    width: parent.width
                    height: 310

                    SoftShadow {
                        anchors.fill: stepCard
                        cornerRadius: 20
                        offsetX: 1
                        offsetY: 1
                        blurRadius: EducationKit.shadowBlur(5)
                        color: EducationKit.shadowColor()
                    }
                    Rectangle {
                        id: stepCard
                        x: (parent.width - width) / 2 + 5
                        width: 310
                        height: 310
                        radius: 20
                        color: "white"

                        Rectangle {
                            anchors.fill: parent
                            anchors.margins: 20
                            radius: 20
                            color: Qt.rgba(page.theme.r, page.theme.g, page.theme.b, 0.05)

                            AppImage {
                                objectName: "salahStepImage"
                                anchors.fill: parent
                                name: stepPage.image
                            }
                        }
                    }
                }

                Item {
                    width: parent.width
                    height: 30
                }

                UIKitText {
                    objectName: "salahStepText"
                    x: 25
                    width: parent.width - 50
                    topPadding: 8
                    bottomPadding: 8
                    text: stepPage.styled
                    textFormat: Text.RichText
                    font: AppFont.regular(18)
                    wrapMode: Text.WordWrap
                }
            }
        }
    }
}
