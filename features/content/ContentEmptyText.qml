import QtQuick
import Sumavel

// The centred note of a content list that has nothing to show.
Text {
    objectName: "contentEmptyText"
    anchors.centerIn: parent
    width: parent.width - 40
    horizontalAlignment: Text.AlignHCenter
    wrapMode: Text.WordWrap
    text: L10n.tr("This content is not available yet.")
    font: AppFont.regular(16)
    color: "#993C3C43"
}
