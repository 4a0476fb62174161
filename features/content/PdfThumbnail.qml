import QtQuick
import Sumavel

// The first page of a PDF file as a still preview, taking no input.
Item {
    id: root
    property string path
    enabled: false

    PdfThumbnailState {
        id: thumbnail
        path: root.path
        widthPixels: Math.round(root.width * Screen.devicePixelRatio)
    }
    PdfPageImage {
        objectName: "pdfThumbnailImage"
        anchors.fill: parent
        image: thumbnail.image
    }
}
