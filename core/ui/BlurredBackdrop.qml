import QtQuick
import Qt5Compat.GraphicalEffects
import Sumavel

// What lies beneath a dialog layer (the root stack), blurred. A shader
// effect, made only where the scene graph runs shaders: under the software
// scene graph neither this file nor the effects' module is loaded.
Item {
    id: backdrop

    ShaderEffectSource {
        id: beneath
        anchors.fill: parent
        sourceItem: backdrop.visible ? Navigator.rootStack : null
        visible: false
    }
    FastBlur {
        anchors.fill: parent
        source: beneath
        radius: 32
    }
}
