import QtQuick
import QtQuick.Controls
import QtQuick.Shapes
import Sumavel

// The place search page: a search field in the theme-coloured header,
// suggestions as the user types, and the chosen place's details. It closes
// with a PickedPlace, or with nothing.
Rectangle {
    id: page
    objectName: "placeSearchScreen"
    color: "white"

    PlaceSearchState {
        id: search
        onCloseRequested: (place) => Navigator.closeScreen(page, place)
    }

    Rectangle {
        id: header
        objectName: "placeSearchHeader"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: ScreenInsets.top + 56
        color: Prefs.themeInk

        Row {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.leftMargin: 8
            height: 56
            spacing: 8

            Rectangle {
                id: fieldBox
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - cancelButton.width - 8 - 8
                height: 36
                radius: 10
                color: Qt.rgba(1, 1, 1, 0.2)

                Shape {
                    id: magnifier
                    anchors.left: parent.left
                    anchors.leftMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    width: 20
                    height: 20
                    opacity: 0.8
                    ShapePath {
                        strokeColor: "white"
                        strokeWidth: 2
                        fillColor: "transparent"
                        PathSvg { path: "M 8 2 A 6 6 0 1 1 7.99 2 Z M 12.5 12.5 L 18 18" }
                    }
                }

                TextField {
                    id: field
                    objectName: "placeSearchField"
                    anchors.left: magnifier.right
                    anchors.right: clearButton.left
                    anchors.verticalCenter: parent.verticalCenter
                    leftPadding: 6
                    rightPadding: 4
                    background: null
                    color: "white"
                    placeholderText: "Search"
                    placeholderTextColor: Qt.rgba(1, 1, 1, 0.7)
                    font: AppFont.system(17)
                    inputMethodHints: Qt.ImhNone
                    onTextChanged: search.textChanged(text)
                }

                Shape {
                    id: clearButton
                    objectName: "placeSearchClear"
                    anchors.right: parent.right
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    width: 20
                    height: 20
                    visible: field.activeFocus && field.text.length > 0
                    opacity: 0.8
                    ShapePath {
                        strokeColor: "transparent"
                        fillColor: "white"
                        PathSvg { path: "M 10 0 A 10 10 0 1 1 9.99 0 Z" }
                    }
                    ShapePath {
                        strokeColor: Prefs.themeInk
                        strokeWidth: 2
                        fillColor: "transparent"
                        PathSvg { path: "M 6 6 L 14 14 M 14 6 L 6 14" }
                    }
                    Accessible.role: Accessible.Button
                    Accessible.name: L10n.tr("Close")
                    Accessible.onPressAction: field.clear()
                    MouseArea { anchors.fill: parent; onClicked: field.clear() }
                }
            }

            Text {
                id: cancelButton
                objectName: "placeSearchCancel"
                anchors.verticalCenter: parent.verticalCenter
                leftPadding: 8
                rightPadding: 8
                height: 44
                verticalAlignment: Text.AlignVCenter
                text: L10n.tr("cancel")
                font: AppFont.system(17)
                color: "white"
                Accessible.role: Accessible.Button
                Accessible.name: text
                Accessible.onPressAction: search.cancel()
                MouseArea { anchors.fill: parent; onClicked: search.cancel() }
            }
        }
    }

    ProgressBar {
        id: progress
        objectName: "placeSearchProgress"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: header.bottom
        height: 2
        visible: search.loading
        indeterminate: true
    }

    ListView {
        id: list
        objectName: "placeSearchList"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: progress.visible ? progress.bottom : header.bottom
        anchors.bottom: footer.top
        clip: true
        visible: search.showsList
        model: search.suggestions
        boundsBehavior: Flickable.StopAtBounds
        delegate: Item {
            id: suggestion
            required property int index
            required property string mainText
            required property string secondaryText
            objectName: "placeSuggestion" + index
            width: ListView.view.width
            height: texts.implicitHeight + 20

            Column {
                id: texts
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.leftMargin: 16
                anchors.rightMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                Text {
                    objectName: suggestion.objectName + "_main"
                    width: parent.width
                    text: suggestion.mainText
                    textFormat: Text.PlainText // the places service's text, never markup
                    font: AppFont.system(17, { weight: 600 })
                    color: "black"
                    elide: Text.ElideRight
                }
                Text {
                    objectName: suggestion.objectName + "_secondary"
                    width: parent.width
                    visible: suggestion.secondaryText.length > 0
                    text: suggestion.secondaryText
                    textFormat: Text.PlainText
                    font: AppFont.system(13)
                    color: "#FF6C6C70"
                    elide: Text.ElideRight
                }
            }
            Rectangle {
                anchors.left: parent.left
                anchors.leftMargin: 16
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: 0.5
                color: "#FFC6C6C8"
            }
            Accessible.role: Accessible.Button
            // Named with its region and country: rows of one town's name differ.
            Accessible.name: suggestion.secondaryText.length > 0
                             ? suggestion.mainText + ", " + suggestion.secondaryText : suggestion.mainText
            Accessible.onPressAction: search.select(suggestion.index)
            MouseArea { anchors.fill: parent; onClicked: search.select(suggestion.index) }
        }
    }

    Text {
        objectName: "placeSearchError"
        anchors.centerIn: list
        visible: !search.showsList
        text: search.errorMessage
        font: AppFont.system(15)
        color: "#FF6C6C70"
    }

    Text {
        id: footer
        objectName: "placeSearchFooter"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: ScreenInsets.bottom + 8
        topPadding: 8
        // The gazetteer's names are GeoNames' (CC BY 4.0); its towns' zones
        // come from zone boundaries made of OpenStreetMap data (ODbL).
        text: search.offline ? "place names: GeoNames · zones: © OpenStreetMap" : "powered by Google"
        font: AppFont.system(12)
        color: "#FF6C6C70"
    }

    Component.onCompleted: search.start()
    // The keyboard focus once the first frame is drawn.
    Timer { interval: 0; running: true; onTriggered: field.forceActiveFocus() }
}
