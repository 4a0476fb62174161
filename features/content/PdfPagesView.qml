import QtQuick
import QtQuick.Controls
import Sumavel

// A PDF file page by page: each page rendered once as it first comes into
// view (a white sheet until then), zoomable up to four times.
Item {
    id: root
    property string path
    readonly property alias pages: pages

    PdfPagesModel {
        id: pages
        objectName: "pdfPagesModel"
        path: root.path
    }
    readonly property int pixelWidth: pages.pixelWidth(root.width, Screen.devicePixelRatio)

    BusyIndicator {
        objectName: "pdfPagesBusy"
        anchors.centerIn: parent
        visible: pages.count < 0
        running: visible
        width: 20
        height: 20
    }

    Rectangle {
        anchors.fill: parent
        visible: pages.count >= 0
        color: "#EEEEEE"

        ListView {
            id: list
            objectName: "pdfPagesList"
            anchors.fill: parent
            contentWidth: width * pages.zoom
            flickableDirection: Flickable.HorizontalAndVerticalFlick
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            model: pages

            delegate: Item {
                id: cell
                required property int page
                required property var image
                required property bool ready
                required property real heightRatio
                objectName: "pdfPage_" + page
                width: list.width * pages.zoom
                height: sheet.height + 4
                readonly property int pixelWidth: root.pixelWidth
                Component.onCompleted: pages.requestPage(page, pixelWidth)
                onPixelWidthChanged: pages.requestPage(page, pixelWidth)

                Rectangle {
                    id: sheet
                    objectName: "pdfPageSheet"
                    width: parent.width
                    height: width * cell.heightRatio
                    color: "white"
                    PdfPageImage {
                        objectName: "pdfPageImage"
                        anchors.fill: parent
                        visible: cell.ready
                        image: cell.image
                    }
                }
            }

            PinchHandler {
                target: null
                onActiveChanged: pages.pinchActive(active)
                onActiveScaleChanged: pages.pinchScale(activeScale)
            }
            WheelHandler {
                acceptedModifiers: Qt.ControlModifier
                onWheel: (event) => pages.zoomBy(event.angleDelta.y > 0 ? 1.25 : 0.8)
            }
        }
    }
}
