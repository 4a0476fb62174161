import QtQuick
import QtQuick.Controls
import Sumavel

// The salah guide: the five prayers as segments and the chosen prayer's
// units of rakaat, each opening its step pager. Left to right in every
// language; the prayer and unit names are not translated.
AppScaffold {
    id: page
    objectName: "salahScreen"

    readonly property color theme: Prefs.themeInk

    SalahState {
        id: salah
        screen: page
    }

    title: L10n.tr("Salah")
    backgroundColor: "white"

    Item {
        anchors.fill: parent
        LayoutMirroring.enabled: false
        LayoutMirroring.childrenInherit: true

        FluidSegmentedControl {
            id: segments
            objectName: "salahSegments"
            x: 20
            y: 20
            width: parent.width - 40
            labels: salah.prayers
            selectedColor: page.theme
            initialIndex: 0
            onChanged: (index) => salah.selectPrayer(index)
        }

        ListView {
            id: rows
            objectName: "salahRows"
            anchors.top: segments.bottom
            anchors.topMargin: 20
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: salah.rows

            delegate: Item {
                id: row
                required property int index
                required property string unit
                required property string kind
                objectName: "salahRow_" + index
                width: ListView.view.width
                height: 94

                Rectangle {
                    id: card
                    x: 20
                    y: 7
                    width: parent.width - 40
                    height: parent.height - 14
                    radius: 15
                    color: Qt.rgba(page.theme.r, page.theme.g, page.theme.b, 0.05)
                    border.width: 1
                    border.color: Qt.rgba(page.theme.r, page.theme.g, page.theme.b, 0.15)

                    readonly property real inner: height - 2

                    Column {
                        x: 30
                        y: 1 + 10
                        width: card.width - 30 - 10 - 12 - 30
                        UIKitText {
                            objectName: "salahUnit"
                            width: parent.width
                            height: (card.inner - 20) * 23.4375 / 42.1875
                            text: row.unit
                            font: AppFont.medium(20)
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            verticalAlignment: Text.AlignVCenter
                        }
                        UIKitText {
                            objectName: "salahKind"
                            width: parent.width
                            height: (card.inner - 20) * (1 - 23.4375 / 42.1875)
                            text: row.kind
                            font: AppFont.regular(16)
                            color: "#6B6B6B"
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            verticalAlignment: Text.AlignVCenter
                        }
                    }

                    AppImage {
                        x: card.width - 30 - 12
                        anchors.verticalCenter: parent.verticalCenter
                        width: 12
                        height: 20
                        name: "btnRightArrow"
                        color: page.theme
                    }
                }

                MouseArea {
                    Accessible.role: Accessible.Button
                    Accessible.name: row.unit + ", " + row.kind
                    Accessible.onPressAction: salah.openRow(row.index)
                    anchors.fill: parent
                    onClicked: salah.openRow(row.index)
                }
            }
        }
    }
}
