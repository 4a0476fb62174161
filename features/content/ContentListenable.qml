import QtQuick
import Sumavel

// Shows what its builder makes and makes it again whenever the theme colour
// or the language changes, so colours, texts and alignments follow at once.
Loader {
    id: root
    objectName: "contentListenable"
    property Component builder
    anchors.fill: parent
    sourceComponent: builder

    ContentListener {
        id: listener
        onGenerationChanged: {
            root.sourceComponent = null
            root.sourceComponent = root.builder
        }
    }
}
