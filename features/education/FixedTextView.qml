import QtQuick

// A white box of exactly its given height that cuts off what does not fit:
// its text sits at the top left, 5 points in from the sides and 8 from the top.
//   FixedTextView { height: 68; UIKitText { text: "..." } }
Rectangle {
    id: box
    default property alias content: holder.data
    readonly property real textWidth: holder.width

    color: "white"
    clip: true

    Item {
        id: holder
        x: 5
        y: 8
        width: box.width - 10
        height: childrenRect.height
    }
}
