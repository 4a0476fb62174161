import QtQuick
import Sumavel

// The guides' default text: Roboto 17, black. Pages set what differs.
Text {
    font: AppFont.regular(17)
    color: "black"
}
