import QtQuick
import Sumavel

// The card of every content row: the theme colour at 5 % as fill and a
// 1-point border (the theme colour at 15 % unless one is given).
Rectangle {
    property color borderColor: ContentStyle.cardBorder(Prefs.themeColor)
    color: ContentStyle.cardFill(Prefs.themeColor)
    border.width: 1
    border.color: borderColor
}
