import QtQuick
import Sumavel

// A saved book, full screen, page by page.
AppScaffold {
    id: page
    objectName: "pdfViewerScreen"

    property string path

    title: L10n.tr("Book Library")
    backgroundColor: AppColors.background

    PdfPagesView {
        objectName: "pdfPagesView"
        anchors.fill: parent
        path: page.path
    }
}
