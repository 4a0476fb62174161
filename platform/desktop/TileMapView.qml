import QtQuick
import Sumavel

// The desktop map view: tiles, or a plain grid when there are none, the
// pins, the selected pin's callout and a scale bar. TileMapState decides
// what goes where; this file only draws it. A drag pans the map.
Item {
    id: map
    objectName: "tileMapView"
    clip: true

    readonly property alias mapState: mapState

    TileMapState {
        id: mapState
        viewWidth: map.width
        viewHeight: map.height
    }

    Rectangle {
        anchors.fill: parent
        color: "#EDEAE2"
    }

    Repeater {
        objectName: "mapTiles"
        model: mapState.tiles
        delegate: Item {
            required property real tileX
            required property real tileY
            required property url source
            x: tileX
            y: tileY
            width: 256
            height: 256
            // The plain grid, drawn under every tile.
            Rectangle {
                anchors.fill: parent
                color: "transparent"
                border.width: 0.5
                border.color: "#C9C5BA"
            }
            Image {
                objectName: "mapTileImage"
                anchors.fill: parent
                source: parent.source
                visible: status === Image.Ready
                asynchronous: true
                smooth: false
            }
        }
    }

    DragHandler {
        id: drag
        target: null
        property point last: Qt.point(0, 0)
        onActiveChanged: last = Qt.point(0, 0)
        onTranslationChanged: {
            mapState.panBy(translation.x - last.x, translation.y - last.y)
            last = Qt.point(translation.x, translation.y)
        }
    }

    // A tap on the bare map closes the callout. The pins' and the callout's
    // own handlers see the same tap (a tap handler only watches, it does not
    // take the press away from the items below), so a tap that lands on
    // either is left to them.
    TapHandler {
        onTapped: (eventPoint) => {
            const at = map.mapFromItem(null, eventPoint.scenePosition)
            const hit = map.childAt(at.x, at.y)
            if (!hit || !(hit === callout || hit.isMapPin === true))
                mapState.selectPin(-1)
        }
    }

    Repeater {
        objectName: "mapPins"
        model: mapState.pins
        delegate: Item {
            id: pin
            required property real pinX
            required property real pinY
            required property int index
            objectName: "mapPin_" + index
            readonly property bool isMapPin: true
            x: pinX - width / 2
            y: pinY - height
            width: 28
            height: 40

            Rectangle {
                id: head
                width: 28
                height: 28
                radius: 14
                color: mapState.selected === pin.index ? "#C62828" : "#E53935"
                border.width: 2
                border.color: "white"
                Rectangle {
                    anchors.centerIn: parent
                    width: 9
                    height: 9
                    radius: 4.5
                    color: "white"
                }
            }
            Rectangle {
                x: 12.5
                y: 26
                width: 3
                height: 14
                radius: 1.5
                color: head.color
            }
            TapHandler {
                onTapped: mapState.selectPin(pin.index)
            }
        }
    }

    // The callout of the selected pin.
    Rectangle {
        id: callout
        objectName: "mapCallout"
        visible: mapState.selected >= 0
        width: Math.min(map.width - 20, calloutRow.implicitWidth + 24)
        height: calloutRow.implicitHeight + 16
        x: Math.max(10, Math.min(map.width - width - 10, mapState.calloutX - width / 2))
        y: Math.max(10, mapState.calloutY - 48 - height)
        radius: 10
        color: "white"
        border.width: 0.5
        border.color: "#D0D0D0"

        Row {
            id: calloutRow
            anchors.centerIn: parent
            spacing: 10
            Column {
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(Math.max(calloutTitle.implicitWidth, calloutSubtitle.implicitWidth), map.width - 100)
                Text {
                    id: calloutTitle
                    objectName: "mapCalloutTitle"
                    width: parent.width
                    text: mapState.calloutTitle
                    elide: Text.ElideRight
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                    color: "black"
                }
                Text {
                    id: calloutSubtitle
                    objectName: "mapCalloutSubtitle"
                    width: parent.width
                    visible: mapState.hasCalloutSubtitle
                    text: mapState.calloutSubtitle
                    elide: Text.ElideRight
                    font.pixelSize: 13
                    color: "#6D6D72"
                }
            }
            // The directions button: an arrow in a circle.
            Rectangle {
                objectName: "mapCalloutButton"
                visible: mapState.calloutButton
                anchors.verticalCenter: parent.verticalCenter
                width: 30
                height: 30
                radius: 15
                color: "#007AFF"
                Text {
                    anchors.centerIn: parent
                    text: "\u27A4"
                    font.pixelSize: 15
                    color: "white"
                }
                TapHandler {
                    onTapped: mapState.tapCallout()
                }
            }
        }
    }

    // Scale bar.
    Item {
        objectName: "mapScaleBar"
        x: 12
        y: map.height - 34
        width: mapState.scaleWidth
        height: 22
        Text {
            objectName: "mapScaleText"
            text: mapState.scaleText
            font.pixelSize: 11
            color: "#333333"
        }
        Rectangle {
            y: 16
            width: parent.width
            height: 3
            color: "#333333"
        }
    }

    Rectangle {
        objectName: "mapUnavailable"
        visible: !mapState.tilesAvailable
        anchors.horizontalCenter: parent.horizontalCenter
        y: 16
        width: unavailable.implicitWidth + 24
        height: unavailable.implicitHeight + 12
        radius: height / 2
        color: Qt.rgba(1, 1, 1, 0.9)
        Text {
            id: unavailable
            objectName: "mapUnavailableText"
            anchors.centerIn: parent
            text: mapState.unavailableText
            font.pixelSize: 13
            color: "#444444"
        }
    }
}
